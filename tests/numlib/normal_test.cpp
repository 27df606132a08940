#include "numlib/normal.h"

#include <gtest/gtest.h>

namespace kebo {
namespace {

TEST(Normal, InitdsCountsTermsFromTheTail) {
  // Tail sums by hand: from the last term 0.001, 0.011, 0.111, 1.111.
  const double os[4] = {1.0, -0.1, 0.01, -0.001};
  struct Case {
    float eta;
    int want;
  };
  const Case cases[] = {
      {0.0005f, 4},  // the last term alone exceeds it: the series may be too short
      {0.005f, 3},   {0.05f, 2}, {0.5f, 1},
      {2.0f, 1},     // the whole sum stays below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eta);
    EXPECT_EQ(INITDS(os, 4, c.eta), c.want);
  }
  // A tail sum equal to eta does not exceed it (exact binary values): the
  // sums are 0.125, 0.375, 0.875.
  const double halves[4] = {1.0, -0.5, 0.25, -0.125};
  EXPECT_EQ(INITDS(halves, 4, 0.375f), 2);
  EXPECT_EQ(INITDS(os, 0, 0.1f), 0);
}

}  // namespace
}  // namespace kebo
