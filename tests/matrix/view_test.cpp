/*
 * Checks the index arithmetic of MatrixView and VectorView, which lay one-based, column-major
 * access over an array they share with the caller. A view may carry extents as well as a leading
 * dimension; these do not move any element and serve the bounds checks. Those checks exist only in
 * builds without NDEBUG, so the death tests skip themselves otherwise.
 */
#include "matrix/view.h"

#include <gtest/gtest.h>

#include <vector>

namespace kebo {
namespace {

TEST(View, ElementsAreColumnMajorFromOne) {
  double a[6] = {1, 2, 3, 4, 5, 6};  // leading dimension 3: columns (1,2,3), (4,5,6)
  MatrixView<double> m(a, 3);
  EXPECT_EQ(m(1, 1), 1);
  EXPECT_EQ(m(3, 1), 3);
  EXPECT_EQ(m(1, 2), 4);
  EXPECT_EQ(m(2, 2), 5);
  // Element (r, c) sits at offset (r - 1) + (c - 1) * 3, so (3, 2) is a[5]. The write must show in
  // the array and in the views made below.
  m(3, 2) = 9;
  EXPECT_EQ(a[5], 9);
  MatrixView<const double> c = m;  // read-only view of the same array
  EXPECT_EQ(c(3, 2), 9);
  VectorView<double> v(a);
  EXPECT_EQ(v(1), 1);
  EXPECT_EQ(v(6), 9);
}

TEST(View, ExtentsLeaveTheElementsAsTheyAre) {
  std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8};  // LD 4: a 3 x 2 matrix in a 4 x 2 array
  MatrixView<double> m(a.data(), 4, 3, 2);
  EXPECT_EQ(m(3, 1), 3.0);
  EXPECT_EQ(m(1, 2), 5.0);
  // The step between columns is the leading dimension 4, not the 3 rows: 2 + 1 * 4 = 6, which
  // holds 7.
  EXPECT_EQ(m(3, 2), 7.0);
  MatrixView<const double> c = m;  // keeps the extents
  EXPECT_EQ(c(2, 2), 6.0);
  VectorView<double> v(a.data(), 8);
  EXPECT_EQ(v(8), 8.0);
}

TEST(ViewDeathTest, OutOfBoundsAccessDiesInADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds do not check view bounds";
#else
  // Makes the child process run the test binary afresh up to the death statement instead of only
  // forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<double> a(8, 0.0);
  MatrixView<double> m(a.data(), 4, 3, 2);
  MatrixView<const double> c = m;
  MatrixView<double> loose(a.data(), 4);  // no extents: indices from 1 within the leading dimension
  VectorView<double> v(a.data(), 8);
  VectorView<double> open(a.data());
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer. All take the
    // same five views and use one, which lets a single table cover every kind of view.
    void (*access)(const MatrixView<double>&, const MatrixView<const double>&, const MatrixView<double>&,
                   const VectorView<double>&, const VectorView<double>&);
    // Matched as a regular expression, hence the escaped parentheses and question marks in the
    // table.
    const char* message;
  };
  const Case cases[] = {
      {"row beyond the extent", [](auto& m, auto&, auto&, auto&, auto&) { m(4, 1) = 1.0; },
       "MatrixView: index \\(4, 1\\) outside the extent 3 x 2 \\(leading dimension 4\\)"},
      {"column beyond the extent", [](auto& m, auto&, auto&, auto&, auto&) { m(1, 3) = 1.0; },
       "index \\(1, 3\\) outside the extent 3 x 2"},
      {"row 0", [](auto& m, auto&, auto&, auto&, auto&) { m(0, 1) = 1.0; }, "index \\(0, 1\\)"},
      {"const view keeps the extents", [](auto&, auto& c, auto&, auto&, auto&) { (void)c(2, 3); },
       "index \\(2, 3\\) outside the extent 3 x 2"},
      {"no extents: row beyond the leading dimension", [](auto&, auto&, auto& l, auto&, auto&) { l(5, 1) = 1.0; },
       "index \\(5, 1\\) outside the extent \\? x \\? \\(leading dimension 4\\)"},
      {"no extents: column 0", [](auto&, auto&, auto& l, auto&, auto&) { l(1, 0) = 1.0; }, "index \\(1, 0\\)"},
      {"vector beyond its length", [](auto&, auto&, auto&, auto& v, auto&) { v(9) = 1.0; },
       "VectorView: index 9 outside the length 8"},
      {"vector without length at 0", [](auto&, auto&, auto&, auto&, auto& o) { o(0) = 1.0; },
       "VectorView: index 0 outside the length \\?"},
  };
  for (const Case& c2 : cases) {
    SCOPED_TRACE(c2.name);
    // The access runs in a child process, so this process goes on to the next case.
    EXPECT_DEATH(c2.access(m, c, loose, v, open), c2.message);
  }
  // Within bounds nothing happens, the last element included.
  m(3, 2) = 2.0;
  // (4, 2) and the open vector's element 8 are both a[7]; the later write wins, so the check
  // expects 4.
  loose(4, 2) = 3.0;
  open(8) = 4.0;
  EXPECT_EQ(a[7], 4.0);
#endif
}

TEST(ViewDeathTest, AnExtentWithMoreRowsThanTheLeadingDimensionDies) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds do not check view bounds";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<double> a(8, 0.0);
  // The constructor itself must fail, before any element is accessed: 5 rows would run into the
  // next column.
  EXPECT_DEATH(MatrixView<double>(a.data(), 4, 5, 1), "extent 5 x 1 has more rows than the leading dimension 4");
#endif
}

}  // namespace
}  // namespace kebo
