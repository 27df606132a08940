#include "fit/gamma_integral.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;

TEST(GammaIntegral, AlgAgreesWithTheLogGammaFunctionToSinglePrecision) {
  // R lgamma(x); ALG's partial sums are single precision (about 1e-7).
  struct Case {
    float x;
    double want;
  };
  const Case cases[] = {{0.5f, 0.57236494292470008},
                        {1.0f, 0.0},
                        {2.0f, 0.0},
                        {3.0f, 0.69314718055994529},
                        {6.9f, 6.3927444564055955},
                        {7.0f, 6.5792512120101012},  // 7: no recursion
                        {7.5f, 7.5343642367587327},
                        {12.25f, 18.115669505710894},
                        {100.0f, 359.1342053695754},
                        {0.01f, 4.5994798780420219}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    int ifault = 9;
    EXPECT_TRUE(near(ALG(c.x, ifault), c.want, 3e-7));
    EXPECT_EQ(ifault, 0);
  }
}

TEST(GammaIntegral, AlgRefusesNonPositiveArguments) {
  for (float x : {0.0f, -1.5f}) {
    SCOPED_TRACE(x);
    int ifault = 0;
    ALG(x, ifault);
    EXPECT_EQ(ifault, 2);
  }
}

TEST(GammaIntegral, GamainAgreesWithTheIncompleteGammaRatio) {
  // R pgamma(x, shape = p); single precision throughout (a few 1e-6: ln
  // Gamma(p) is handed over in single precision). The
  // first case (x = 1, p = 0.5) takes the series, as does x < p; the others
  // the continued fraction.
  struct Case {
    double x;
    float p;
    double want;
  };
  const Case cases[] = {{1.0, 0.5f, 0.84270079294971556},     {3.0, 2.0f, 0.80085172652854419},
                        {10.0, 3.0f, 0.9972306042844884},     {12.0, 10.0f, 0.75760783832948764},
                        {5.5, 5.0f, 0.64248199757207447},     {3.0, 0.5f, 0.98569412156457037},
                        {60.0, 50.0f, 0.91559331890630813},   {0.5, 2.0f, 0.090204010431049877},
                        {5.0, 20.0f, 3.4521358209144608e-07}, {30.0, 7.5f, 0.99999974779149214}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    int ifault = 9;
    const float g = static_cast<float>(std::lgamma(static_cast<double>(c.p)));
    const float value = GAMAIN(c.x, c.p, g, ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_NEAR(value, c.want, 5e-6 * c.want);
  }
}

TEST(GammaIntegral, GamainFaultsAndLimits) {
  int ifault = 9;
  EXPECT_EQ(GAMAIN(0.0, 2.0f, 0.0f, ifault), 0.0f);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(GAMAIN(1.0, 0.0f, 0.0f, ifault), 0.0f);
  EXPECT_EQ(ifault, 1);
  EXPECT_EQ(GAMAIN(-1.0, 2.0f, 0.0f, ifault), 0.0f);
  EXPECT_EQ(ifault, 2);
  EXPECT_EQ(GAMAIN(-1.0, 0.0f, 0.0f, ifault), 0.0f);  // both wrong: 2
  EXPECT_EQ(ifault, 2);
  // An upper limit that is not a finite number ends with a value that is not
  // a number instead of an endless continued fraction.
  EXPECT_TRUE(std::isnan(GAMAIN(std::nan(""), 2.0f, 0.0f, ifault)));
  EXPECT_TRUE(std::isnan(GAMAIN(HUGE_VAL, 2.0f, 0.0f, ifault)));
}

}  // namespace
}  // namespace kebo
