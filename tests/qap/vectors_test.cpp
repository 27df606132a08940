/*
 * Checks three vector routines: the range of a vector, the share of each integer value in a range,
 * and a copy from double to single precision. Expected values are compared exactly, and filler
 * values reveal which elements a routine writes.
 */
#include "qap/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kebo {
namespace {

TEST(Vectors, LowHi) {
  struct Case {
    const char* name;
    std::vector<double> v;
    double low, high;
  };
  // With no usable number the starting values come back, low above high. Values beyond those
  // starting values must still give the true extremes.
  const Case cases[] = {{"empty", {}, 99999999.0, -9999999.0},
                        {"one value", {3.5}, 3.5, 3.5},
                        {"all below -9999999", {-2e7, -3e7}, -3e7, -2e7},
                        {"all above 99999999", {2e8, 1e8}, 1e8, 2e8},
                        {"not numbers passed over", {NAN, 2.0, NAN, -1.0}, -1.0, 2.0},
                        {"only not numbers", {NAN}, 99999999.0, -9999999.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double low = 0, high = 0;
    LOWHI(c.v.data(), static_cast<int>(c.v.size()), low, high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
}

TEST(Vectors, RelativeFrequencies) {
  struct Case {
    const char* name;
    std::vector<double> v;
    double low, high;
    std::vector<double> table;
  };
  // By hand: counts over N.
  const Case cases[] = {{"0 0 1 3", {0, 0, 1, 3}, 0, 3, {0.5, 0.25, 0.0, 0.25}},
                        {"one value", {5}, 5, 5, {1.0}},
                        {"negative", {-2, -1, -1}, -2, -1, {1.0 / 3.0, 2.0 / 3.0, 0.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> v = c.v;
    // The table replaces the data in place, which is why a copy is passed. For -2, -1, -1 the
    // range has two slots, and the third element is expected to be 0.
    CUMINTVEC(v.data(), static_cast<int>(v.size()), c.low, c.high);
    EXPECT_EQ(std::vector<double>(v.begin(), v.begin() + static_cast<long>(c.table.size())), c.table);
  }
  // The vector needs a slot for each value from 0 to 1000, though only 3 are data; the leftover 7s
  // must be cleared.
  std::vector<double> v(1001, 7.0);
  v[0] = 0;
  v[1] = 1000;
  v[2] = 1000;
  CUMINTVEC(v.data(), 3, 0, 1000);
  EXPECT_EQ(v[0], 1.0 / 3.0);
  EXPECT_EQ(v[1000], 2.0 / 3.0);
  for (int p = 1; p < 1000; ++p) EXPECT_EQ(v[p], 0.0);
}

TEST(Vectors, SinglePrecisionCopy) {
  const std::vector<double> a = {0.1, 0.2, 9.0, 0.3, 0.4, 9.0};
  std::vector<float> b(6, -1.0f);
  // The sizes are truncated, not rounded: stride 3, 2 rows, 2 columns. Elements 2 and 5 lie below
  // the copied rows and keep -1.
  DBLE2SING(a.data(), 3.7f, 2.2f, 2.9f, b.data());
  EXPECT_EQ(b, (std::vector<float>{0.1f, 0.2f, -1.0f, 0.3f, 0.4f, -1.0f}));
}

}  // namespace
}  // namespace kebo
