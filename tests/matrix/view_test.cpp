#include "matrix/view.h"

#include <gtest/gtest.h>

namespace kebo {
namespace {

TEST(View, ElementsAreColumnMajorFromOne) {
  double a[6] = {1, 2, 3, 4, 5, 6};  // leading dimension 3: columns (1,2,3), (4,5,6)
  MatrixView<double> m(a, 3);
  EXPECT_EQ(m(1, 1), 1);
  EXPECT_EQ(m(3, 1), 3);
  EXPECT_EQ(m(1, 2), 4);
  EXPECT_EQ(m(2, 2), 5);
  m(3, 2) = 9;
  EXPECT_EQ(a[5], 9);
  MatrixView<const double> c = m;  // read-only view of the same array
  EXPECT_EQ(c(3, 2), 9);
  VectorView<double> v(a);
  EXPECT_EQ(v(1), 1);
  EXPECT_EQ(v(6), 9);
}

}  // namespace
}  // namespace kebo
