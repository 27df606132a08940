/*
 * Exercises the routines that delete, insert, copy, append and extract rows, columns and list
 * elements inside storage of fixed size. The routines change the row, column or element counts
 * through their arguments and move values, but the vectors here never grow, so cells past the new
 * count keep old contents that the tests also check. Where a routine ends in a flag for direction,
 * true means rows and false means columns. Many calls continue from the counts and cells left by
 * the call before, so their order matters.
 */
#include "matrix/edit.h"

#include <gtest/gtest.h>

#include "matrix_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Rows;
using testing::to_rows;

TEST(Edit, DeleteMovesLaterRowsUpAndLeavesTheStorageBehind) {
  std::vector<double> x = from_rows<double>(4, 2, {{1, 2}, {3, 4}, {5, 6}});
  int nrow = 3, ncol = 2;
  // Deletes one row starting at row 2: row 3 is copied up, and its old cells still hold 5, 6
  // although nrow is now 2.
  DELETERCREAL(x.data(), 4, 2, nrow, ncol, 2, 1, true);
  EXPECT_EQ(nrow, 2);
  EXPECT_EQ(ncol, 2);
  EXPECT_EQ(to_rows(x.data(), 4, 3, 2), (Rows<double>{{1, 2}, {5, 6}, {5, 6}}));
  // The last row: nothing moves, the count falls; NDEL = 0 changes nothing.
  DELETERCREAL(x.data(), 4, 2, nrow, ncol, 2, 1, true);
  EXPECT_EQ(nrow, 1);
  EXPECT_EQ(to_rows(x.data(), 4, 2, 2), (Rows<double>{{1, 2}, {5, 6}}));
  DELETERCREAL(x.data(), 4, 2, nrow, ncol, 1, 0, true);
  EXPECT_EQ(nrow, 1);

  std::vector<int> ix = from_rows<int>(2, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  int inrow = 2, incol = 4;
  // Deletes columns 1 and 2; columns 3 and 4 move left and their old cells stay, giving 3, 4, 3,
  // 4.
  DELETERCINT(ix.data(), 2, 4, inrow, incol, 1, 2, false);
  EXPECT_EQ(incol, 2);
  EXPECT_EQ(to_rows(ix.data(), 2, 2, 4), (Rows<int>{{3, 4, 3, 4}, {7, 8, 7, 8}}));
}

TEST(Edit, InsertOpensRowsThatStillHoldTheMovedValues) {
  std::vector<double> x = from_rows<double>(6, 1, {{1}, {2}, {3}});
  int nrow = 3, ncol = 1;
  // Opens two rows at row 2, so rows 2 and 3 move to 4 and 5. The opened rows are not cleared, and
  // the caller has to fill them.
  INSERTRCREAL(x.data(), 6, 1, nrow, ncol, 2, 2, true);
  EXPECT_EQ(nrow, 5);
  EXPECT_EQ(to_rows(x.data(), 6, 5, 1), (Rows<double>{{1}, {2}, {3}, {2}, {3}}));
  // At the end: only the count rises.
  INSERTRCREAL(x.data(), 6, 1, nrow, ncol, 6, 1, true);
  EXPECT_EQ(nrow, 6);
  EXPECT_EQ(x[5], -7.0);

  std::vector<double> c = from_rows<double>(2, 4, {{1, 2, 3}, {4, 5, 6}});
  int crow = 2, ccol = 3;
  // Old column 3 moves to column 4 and leaves its values behind, hence 3, 3 and 6, 6.
  INSERTRCREAL(c.data(), 2, 4, crow, ccol, 3, 1, false);
  EXPECT_EQ(ccol, 4);
  EXPECT_EQ(to_rows(c.data(), 2, 2, 4), (Rows<double>{{1, 2, 3, 3}, {4, 5, 6, 6}}));
}

TEST(Edit, InsertIntChecksTheCapacity) {
  ScriptConsole script;
  std::vector<int> x(15000, 0);
  for (int j = 0; j < 14980; ++j) x[j] = j + 1;
  int nrow = 1, ncol = 14980;
  bool ierr = false;
  // 14980 + 20 = 15000 fills the storage exactly and is still accepted. The former first element
  // lands at index 20 and the last at 14999.
  INSERTRCINT(x.data(), 1, 15000, nrow, ncol, 1, 20, false, ierr);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(ncol, 15000);
  EXPECT_EQ(x[20], 1);
  EXPECT_EQ(x[14999], 14980);
  EXPECT_EQ(script.log_text(), "");

  std::vector<int> before(15000, 3);
  std::vector<int> y = before;
  // 14990 + 20 = 15010 is too many, so the call must refuse before it moves or counts anything.
  ncol = 14990;
  INSERTRCINT(y.data(), 1, 15000, nrow, ncol, 1, 20, false, ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(ncol, 14990);
  EXPECT_EQ(y, before);
  EXPECT_EQ(testing::trimmed_lines(script.log_lines()),
            (std::vector<std::string>{" ERROR #180: Squaring matrix will exceed KEBOs current capacity."}));

  // By rows the leading dimension is the capacity.
  std::vector<int> r = from_rows<int>(3, 1, {{1}, {2}});
  nrow = 2;
  ncol = 1;
  bool rerr = false;
  INSERTRCINT(r.data(), 3, 1, nrow, ncol, 1, 2, true, rerr);
  EXPECT_TRUE(rerr);
  EXPECT_EQ(nrow, 2);
  // 2 + 1 = 3 rows just fit, so the insertion is made although rerr is still true from the
  // refusal. A caller has to clear the flag before each call to learn anything from it.
  INSERTRCINT(r.data(), 3, 1, nrow, ncol, 1, 1, true, rerr);
  EXPECT_EQ(nrow, 3);
  EXPECT_TRUE(rerr);  // never cleared
  EXPECT_EQ(r, (std::vector<int>{1, 1, 2}));
}

TEST(Edit, CopyAppendAndExtract) {
  std::vector<double> x = from_rows<double>(4, 3, {{1, 2}, {3, 4}, {5, 6}});
  int nrow = 3, ncol = 2;
  COPYRCREAL(x.data(), 4, 3, nrow, ncol, 2, true);
  EXPECT_EQ(nrow, 4);
  EXPECT_EQ(to_rows(x.data(), 4, 4, 2), (Rows<double>{{1, 2}, {3, 4}, {5, 6}, {3, 4}}));
  COPYRCREAL(x.data(), 4, 3, nrow, ncol, 1, false);
  EXPECT_EQ(ncol, 3);
  EXPECT_EQ(to_rows(x.data(), 4, 4, 3)[3], (std::vector<double>{3, 4, 3}));

  std::vector<double> a = from_rows<double>(3, 3, {{1, 2}, {3, 4}});
  int arow = 2, acol = 2;
  const double v[2] = {8, 9};
  ADDCOL(a.data(), v, 3, arow, acol, 1, true);  // N shorter than the new row
  EXPECT_EQ(arow, 3);
  EXPECT_EQ(to_rows(a.data(), 3, 3, 2)[2], (std::vector<double>{8, -7}));
  // Here N = 2 reaches rows 1 and 2 only, so the new cell in row 3 keeps its -7.
  ADDCOL(a.data(), v, 3, arow, acol, 2, false);
  EXPECT_EQ(acol, 3);
  EXPECT_EQ(to_rows(a.data(), 3, 3, 3), (Rows<double>{{1, 2, 8}, {3, 4, 9}, {8, -7, -7}}));

  std::vector<double> m = from_rows<double>(3, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  std::vector<double> vec(5, 0.0);
  // A row gives 4 values to a vector of 5, and its last element ends as 0.
  EXTRACT(vec.data(), m.data(), 3, 4, 3, 5, 2, true);
  EXPECT_EQ(vec, (std::vector<double>{5, 6, 7, 8, 0}));
  std::vector<double> col(5, 0.0);
  EXTRACT(col.data(), m.data(), 3, 4, 3, 5, 3, false);
  EXPECT_EQ(col, (std::vector<double>{3, 7, 11, 0, 0}));
}

TEST(Edit, ZeroOutDeletesEveryRowWithZeroInTheColumn) {
  // Rows 1 and 2 both go, one straight after the other: once row 1 is deleted, the next row to
  // test stands in its place, and stepping past it would miss a zero.
  std::vector<double> x = from_rows<double>(5, 3, {{1, 0, 1}, {2, -0.0, 2}, {3, 7, 3}, {4, 0, 4}});
  int nrow = 3;  // row 4 is beyond the rows in use
  ZEROUT(x.data(), 5, nrow, 3, 2);
  EXPECT_EQ(nrow, 1);
  EXPECT_EQ(to_rows(x.data(), 5, 1, 3), (Rows<double>{{3, 7, 3}}));
}

TEST(Edit, DeleteIntElDropsEveryEqualElement) {
  std::vector<int> in{5, 3, 5, 7};
  std::vector<int> out(4, 0);
  int n = 4;
  DELETEINTEL(in.data(), 5, out.data(), n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(out, (std::vector<int>{3, 7, 0, 0}));
  // In place, with VAL taken from the list itself.
  n = 4;
  // The first value kept, 3, overwrites in[0]. Were VAL read again from there, the second 5 would
  // no longer match and would stay, giving 3 elements instead of 2.
  DELETEINTEL(in.data(), in[0], in.data(), n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(in[0], 3);
  EXPECT_EQ(in[1], 7);
  int m = 2;
  DELETEINTEL(in.data(), 9, in.data(), m);
  EXPECT_EQ(m, 2);
}

TEST(Edit, InsertIntElKeepsTheListsOrder) {
  struct Case {
    std::vector<int> list;
    int val;
    std::vector<int> expected;
  };
  // In 4, 4, 6, 9 the first two elements do not show a direction, yet 5 must go after both 4s. In
  // the descending 9, 7, 2 the new 7 goes beside its equal.
  const Case cases[] = {
      {{1, 3, 5}, 4, {1, 3, 4, 5}},
      {{4, 4, 6, 9}, 5, {4, 4, 5, 6, 9}},
      {{9, 7, 2}, 7, {9, 7, 7, 2}},
      {{1, 3, 5}, 9, {1, 3, 5, 9}},
      {{1, 3, 5}, 0, {0, 1, 3, 5}},  // nothing precedes it: it goes first
      {{4, 4}, 2, {2, 4, 4}},        // no direction: ascending
      {{}, 6, {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.val);
    std::vector<int> list = c.list;
    // One spare slot, since the insertion lengthens the list by one within the storage it is
    // given.
    list.push_back(-1);
    int n = static_cast<int>(c.list.size());
    INSERTINTEL(list.data(), c.val, n);
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
    EXPECT_EQ(list, c.expected);
  }
}

}  // namespace
}  // namespace kebo
