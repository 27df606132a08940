// One tolerance for numerical checks: relative, and absolute near zero.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

namespace kebo::testing {

// True when `actual` agrees with `expected` to `rel` relative error, or to
// `rel` absolutely when |expected| is below 1.
inline ::testing::AssertionResult near(double actual, double expected, double rel = 1e-10) {
  double scale = std::fabs(expected) < 1.0 ? 1.0 : std::fabs(expected);
  if (std::fabs(actual - expected) <= rel * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "actual " << actual << " expected " << expected << " (difference "
                                       << actual - expected << ", allowed " << rel * scale << ")";
}

}  // namespace kebo::testing
