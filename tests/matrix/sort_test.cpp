/*
 * Runs the sorting routines on small lists worked out by hand and compares whole results, so a
 * change in the order of equal keys fails as surely as a wrong sort. Pair lists are written as
 * rows and flattened by pairs() before the call, while matrices go through from_rows and to_rows,
 * which hide the column-major layout. Where a lookup array is filled, it is indexed by the old
 * position and holds the new one.
 */
#include "matrix/sort.h"

#include <gtest/gtest.h>

#include "matrix_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Rows;
using testing::to_rows;

// Pair lists as (identifier, key) pairs, one pair a column.
std::vector<double> pairs(const Rows<double>& list) {
  // Pair k, counted from 0, lands at offsets 2k and 2k + 1: {{1, 0.5}, {2, 0.5}} becomes 1, 0.5,
  // 2, 0.5.
  std::vector<double> v;
  for (const auto& p : list) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TEST(Sort, PairsByKeyInTheSelectionOrder) {
  struct Case {
    Rows<double> in, out;
  };
  const Case cases[] = {
      // Equal keys 2.0 come out reversed: the first smallest is exchanged
      // into place each time (an order-preserving sort would give 3, 1, 2).
      {{{1, 2.0}, {2, 2.0}, {3, 1.0}}, {{3, 1.0}, {2, 2.0}, {1, 2.0}}},
      {{{1, 0.5}, {2, 0.5}}, {{1, 0.5}, {2, 0.5}}},
      {{{1, 0.3}, {2, 0.1}, {3, 0.2}}, {{2, 0.1}, {3, 0.2}, {1, 0.3}}},
      // Ties among many: pair 2 goes first, then pair 4 takes position 2 and
      // pair 1 lands behind pair 3.
      {{{1, 0.7}, {2, 0.2}, {3, 0.7}, {4, 0.2}, {5, 0.7}}, {{2, 0.2}, {4, 0.2}, {3, 0.7}, {1, 0.7}, {5, 0.7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.size());
    std::vector<double> list = pairs(c.in);
    REALSORT2(list.data(), static_cast<int>(c.in.size()));
    EXPECT_EQ(list, pairs(c.out));
  }
}

TEST(Sort, ByRowOneAndWithLookup) {
  std::vector<double> list = pairs({{3, 7.0}, {1, 8.0}, {2, 9.0}});
  // Orders by the identifier, not the key; 7.0 travels to the end with identifier 3.
  REALSORT2A(list.data(), 3);
  EXPECT_EQ(list, pairs({{1, 8.0}, {2, 9.0}, {3, 7.0}}));

  std::vector<double> l3 = pairs({{1, 0.3}, {2, 0.1}, {3, 0.2}});
  int lookup[3] = {};
  REALSORT3(l3.data(), lookup, 3);
  EXPECT_EQ(l3, pairs({{2, 0.1}, {3, 0.2}, {1, 0.3}}));
  // Pair 1 moved to position 3, pair 2 to 1 and pair 3 to 2. Listing the identifiers in sorted
  // order would give 2, 3, 1 instead.
  EXPECT_EQ(std::vector<int>(lookup, lookup + 3), (std::vector<int>{3, 1, 2}));

  std::vector<int> il = {1, 5, 2, 5, 3, 1};
  int ilook[3] = {};
  LINTSORT(il.data(), ilook, 3);
  // (3, 1) changes places with (1, 5), which leaves the two pairs with key 5 reversed.
  EXPECT_EQ(il, (std::vector<int>{3, 1, 2, 5, 1, 5}));
  EXPECT_EQ(std::vector<int>(ilook, ilook + 3), (std::vector<int>{3, 2, 1}));
}

TEST(Sort, CopyingSorts) {
  const int in[4] = {5, -1, 5, 0};
  int out[4] = {};
  INTSORT(in, out, 4);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{-1, 0, 5, 5}));
  EXPECT_EQ(in[0], 5);  // the source is kept

  double same[3] = {3, 1, 2};
  // Source and destination may be the same array.
  REALSORT(same, same, 3);
  EXPECT_EQ(std::vector<double>(same, same + 3), (std::vector<double>{1, 2, 3}));
  double one[1] = {4}, copy[1] = {0};
  REALSORT(one, copy, 1);
  EXPECT_EQ(copy[0], 4);
  // Nothing is checked afterwards: a count of 0 only has to return.
  REALSORT(one, copy, 0);

  const int pin[6] = {1, 2, 2, 2, 3, 1};
  int pout[6] = {};
  INTSORT2(pin, pout, 3);
  EXPECT_EQ(std::vector<int>(pout, pout + 6), (std::vector<int>{3, 1, 2, 2, 1, 2}));
}

TEST(Sort, MatrixRowsByACompositeKey) {
  ScriptConsole script;
  std::vector<double> x = from_rows<double>(4, 3, {{1, 5}, {2, 0}, {1, 0}});
  int ncol = 2;
  const bool chosen[2] = {true, true};
  int lookup[3] = {};
  // Column 2 decides and column 1 breaks its ties, so (1, 0) precedes (2, 0) and (1, 5) comes
  // last. ncol goes in by reference and grows to 3 because a group number is appended, so the
  // array needs that spare column.
  REAL_MATSORT(x.data(), 4, 3, ncol, chosen, true, false, lookup);
  // Keys 99.99999, 9.999999 and 0 (column 2 weighs 10): by hand.
  EXPECT_EQ(ncol, 3);
  EXPECT_EQ(to_rows(x.data(), 4, 3, 3), (Rows<double>{{1, 0, 1}, {2, 0, 2}, {1, 5, 3}}));
  EXPECT_EQ(std::vector<int>(lookup, lookup + 3), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(script.log_text(), "");
}

TEST(Sort, MatrixSortWithAConstantColumnOrdersByTheOthers) {
  std::vector<double> x = from_rows<double>(3, 3, {{4, 2}, {4, 1}, {4, 2}});
  int ncol = 2;
  const bool chosen[2] = {true, true};
  int lookup[3] = {};
  REAL_MATSORT(x.data(), 3, 3, ncol, chosen, true, false, lookup);
  // The equal rows share group number 2, and the constant first column adds nothing to the order.
  EXPECT_EQ(to_rows(x.data(), 3, 3, 3), (Rows<double>{{4, 1, 1}, {4, 2, 2}, {4, 2, 2}}));
  EXPECT_EQ(std::vector<int>(lookup, lookup + 3), (std::vector<int>{2, 1, 3}));

  // Only the chosen columns order the rows and mark the groups.
  std::vector<double> y = from_rows<double>(3, 2, {{3, 9}, {1, 8}, {2, 9}});
  // Set back to 2 because the call above appended its group column.
  ncol = 2;
  const bool second[2] = {false, true};
  REAL_MATSORT(y.data(), 3, 3, ncol, second, false, false, lookup);
  EXPECT_EQ(ncol, 2);
  // The tie on 9 is not broken by the unchosen column 1: (3, 9) stays ahead of (2, 9).
  EXPECT_EQ(to_rows(y.data(), 3, 3, 2), (Rows<double>{{1, 8}, {3, 9}, {2, 9}}));
}

TEST(Sort, MatrixSortDebugTrace) {
  ScriptConsole script;
  std::vector<double> x = from_rows<double>(2, 2, {{2}, {1}});
  int ncol = 1;
  const bool chosen[1] = {true};
  int lookup[2] = {};
  REAL_MATSORT(x.data(), 2, 2, ncol, chosen, false, true, lookup);
  const std::vector<std::string> log = script.log_lines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], " Sorting using column  1");
  EXPECT_EQ(log[1], " Weighted Y matrix in Real_Matsort:");
  // Only the first two trace lines are tied to a position; these need merely occur somewhere.
  EXPECT_NE(std::find(log.begin(), log.end(), " List before sort:"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), " List after sort:"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), " Sorted Matrix Form:"), log.end());
  EXPECT_EQ(script.screen_text(), "");
}

}  // namespace
}  // namespace kebo
