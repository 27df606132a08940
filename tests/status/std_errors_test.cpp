#include "status/std_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

TEST(StdErrors, StddevHasDivisorN) {
  struct Case {
    std::vector<double> v;
    double want;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, std::sqrt(1.25)},  // by hand: 1.118034
      {{2.5}, 0.0},
      {{}, 0.0},  // no values
      // 2.3 seven times: Q/7 - (S/7)^2 comes out -1.8e-15 by rounding (python3).
      {{2.3, 2.3, 2.3, 2.3, 2.3, 2.3, 2.3}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.size());
    double sd = -1.0;
    STDDEV(c.v.data(), static_cast<int>(c.v.size()), sd);
    EXPECT_TRUE(near(sd, c.want, 1e-15));
  }
  double sd = -1.0;
  STDDEV(nullptr, -3, sd);
  EXPECT_EQ(sd, 0.0);
}

}  // namespace
}  // namespace kebo
