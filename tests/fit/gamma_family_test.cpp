/*
 * Checks gamma-function routines that hand their value back through a reference and return a
 * SpecialStatus, and a log gamma that simply returns its value. The digamma and trigamma table
 * runs under one ScriptConsole that must stay empty, so a refused argument shows up in the results
 * and not as a message. Expected values come from R, closed forms or hand calculation.
 */
#include "fit/gamma_family.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/console.h"

namespace kebo {
namespace {

TEST(GammaFamily, StatusesOfDigammaAndTrigamma) {
  struct Case {
    const char* name;
    bool trigamma;
    double x;
    SpecialStatus status;
    bool near;     // digamma's closeness to a negative integer
    double value;  // checked on OK when finite
  };
  const double unchecked = std::nan("");
  const Case cases[] = {
      {"digamma(1)", false, 1.0, SpecialStatus::OK, false, -0.57721566490153287},  // R digamma(1)
      {"digamma(15)", false, 15.0, SpecialStatus::OK, false, 2.6743466616607696},  // R digamma(15)
      {"digamma at 0", false, 0.0, SpecialStatus::ZERO, false, 0.0},
      {"digamma at -2", false, -2.0, SpecialStatus::NEGATIVE_INTEGER, false, 0.0},
      {"digamma at -12", false, -12.0, SpecialStatus::NEGATIVE_INTEGER, false, 0.0},
      {"digamma near -2", false, -2.0000000001, SpecialStatus::OK, true, unchecked},
      {"trigamma(1)", true, 1.0, SpecialStatus::OK, false, std::numbers::pi * std::numbers::pi / 6.0},
      {"trigamma at 0", true, 0.0, SpecialStatus::NOT_POSITIVE, false, 0.0},
      {"trigamma below 0", true, -1.5, SpecialStatus::NOT_POSITIVE, false, 0.0},
  };
  ScriptConsole script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh DigammaSaved for each case lets the NTPSI check below show that this very call
    // filled it, even one refused at 0 or -2.
    DigammaSaved saved;
    double value = -1.0;
    bool near = false;
    const SpecialStatus status = c.trigamma ? trigamma(c.x, value) : digamma(c.x, saved, value, near);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(near, c.near);
    if (c.status != SpecialStatus::OK) {
      EXPECT_EQ(value, 0.0);
    }
    if (c.status == SpecialStatus::OK && !std::isnan(c.value)) {
      EXPECT_NEAR(value, c.value, 1e-8);
    }
    if (!c.trigamma) {
      EXPECT_EQ(saved.NTPSI, 23);  // set on the first call, whatever the outcome
    }
  }
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

TEST(GammaFamily, ChebyshevSumStatuses) {
  const double cs[2] = {2.0, 1.0};  // 2/2 + 1 * T1(x) = 1 + x, by hand
  struct Case {
    double x;
    int n;
    SpecialStatus status;
    double value;
  };
  const Case cases[] = {
      {0.5, 2, SpecialStatus::OK, 1.5},
      {1.5, 2, SpecialStatus::X_OUT_OF_RANGE, 2.5},  // the sum is still given
      {0.5, 0, SpecialStatus::TERMS_OUT_OF_RANGE, 0.0},
      {0.5, 1001, SpecialStatus::TERMS_OUT_OF_RANGE, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.n));
    // Starting from -1 shows that refused counts write 0 themselves. Since cs holds two
    // coefficients, a count of 1001 has to be refused before the array is read.
    double value = -1.0;
    EXPECT_EQ(chebyshev_sum(c.x, cs, c.n, value), c.status);
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

TEST(GammaFamily, LogGammaTakesZeroAsTheSmallStandIn) {
  // Compared without a tolerance: zero has to give exactly the result of GAMMLN_ZERO.
  EXPECT_EQ(log_gamma(0.0), log_gamma(GAMMLN_ZERO));
  EXPECT_NEAR(log_gamma(5.0), std::log(24.0), 1e-9);  // ln 4!
}

}  // namespace
}  // namespace kebo
