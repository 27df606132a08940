/*
 * Tests the gamma-function routines that report trouble as numbered messages on the screen and in
 * the log, most of them with an error flag as well. Results are compared with R, Python or hand
 * calculation, and a ScriptConsole captures the messages so that both their text and their absence
 * can be checked. DIGAMMA keeps its term counts in the global DIGAMMA_SAVED, so the tests that
 * call it use a fixture that resets this state around each one.
 */
#include "fit/gamma_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/messages.h"
#include "platform/console.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;

// The line ERRMESS writes for message n.
std::string message_line(int n) {
  std::string prefix = n < 100 ? " WARNING #" : " ERROR #";
  std::string number = std::to_string(n);
  // Right-aligns the number in three columns: 64 gives " WARNING # 64: " and 213 gives " ERROR
  // #213: ". The number must have at most three digits, because 3 - size is unsigned and would
  // wrap for a longer one.
  number.insert(0, 3 - number.size(), ' ');
  return prefix + number + ": " + message_text(n);
}

// Clears the saved digamma state on both sides of a test. One test leaves NTPSI at 10, and without
// the reset a later digamma call would sum too few terms to meet the 1e-13 tolerance.
class Gamma : public ::testing::Test {
 protected:
  void SetUp() override { DIGAMMA_SAVED.reset(); }
  void TearDown() override { DIGAMMA_SAVED.reset(); }
};

TEST(Special, GammlnAgreesWithTheLogGammaFunction) {
  // Python math.lgamma; the six-term Lanczos series is good to about 2e-10.
  struct Case {
    double x, want;
  };
  const Case cases[] = {{0.5, 0.5723649429247004},
                        {1.0, 0.0},
                        {1.5, -0.12078223763524543},
                        {10.3, 13.48203678613836},
                        {100.0, 359.1342053695754}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_TRUE(near(GAMMLN(c.x, false), c.want, 2e-10));
  }
}

TEST(Special, GammlnOfZeroUsesASmallValueAndWarnsOnlyWhenAsked) {
  ScriptConsole script;
  double x = 0.0;
  EXPECT_TRUE(near(GAMMLN(x, false), 23.025850929882736, 1e-10));  // math.lgamma(1e-10)
  EXPECT_EQ(x, 0.0);                                               // the caller's value is not changed
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_TRUE(near(GAMMLN(x, true), 23.025850929882736, 1e-10));
  std::string warning = " WARNING # 65: Gammln given zero argument; replaced with small value.";
  // The line is padded with blanks to 95 characters: 15 for the prefix up to the blank after the
  // colon, and 80 for the text. It is spelled out here instead of built by message_line, so the
  // layout is checked independently.
  warning.resize(95, ' ');
  EXPECT_EQ(script.screen_lines(), std::vector<std::string>{warning});
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{warning});
}

// The third argument is the log gamma of the second parameter, worked out by the caller: for
// B(2,3) it is GAMMLN(3), or ln 2.
TEST(Special, BetaFunctionFromLogGammas) {
  // B(2,3) = 1!2!/4! = 1/12; B(0.5,0.5) = pi.
  EXPECT_TRUE(near(BETAFCTN(2.0, 3.0, GAMMLN(3.0, false), false), 1.0 / 12.0, 1e-9));
  EXPECT_TRUE(near(BETAFCTN(0.5, 0.5, GAMMLN(0.5, false), false), 3.141592653589793, 1e-9));
}

TEST(Special, CombCountsInFourByteIntegers) {
  EXPECT_EQ(COMB(5, 2), 10);
  EXPECT_EQ(COMB(5, 0), 1);
  EXPECT_EQ(COMB(5, -1), 1);
  EXPECT_EQ(COMB(3, 5), 0);
  EXPECT_EQ(COMB(12, 6), 924);
  // 34! contains 17 + 8 + 4 + 2 + 1 = 32 factors of two, so its low 32 bits are all zero, while
  // 33! has only 31 such factors. The true count, 3838380, would fit in four bytes; it is the
  // factorial that does not.
  EXPECT_EQ(COMB(40, 34), 0);  // 34! wraps to 0: no quotient, and no crash
}

TEST_F(Gamma, DigammaAgreesWithR) {
  // R 4.x digamma(x), printed with 17 digits.
  struct Case {
    double x, want;
  };
  // The entries for -0.5 and 1.5 agree to about 2e-16 because psi(1 - x) = psi(x) + pi cot(pi x),
  // and the cotangent is zero at x = 1.5.
  const Case cases[] = {
      {1.0, -0.57721566490153231},  {0.5, -1.9635100260214231},   {10.0, 2.2517525890667214},
      {10.5, 2.3030010342976861},   {-0.5, 0.036489973978577089}, {-10.5, 2.3982391295357801},
      {0.001, -1000.5755719318104}, {1.5, 0.036489973978576895},  {2.0, 0.42278433509846747},
      {3.7, 1.1671535393615113},    {9.999, 2.251647417205735},   {10.0001, 2.2517631056450402},
      {25.0, 3.198742512851974},    {1000.0, 6.907255195648812},  {1.0e6, 13.81551005796419},
      {-2.5, 1.1031566406452442},   {-7.3, 4.3373073055100599},   {-9.99, -97.6162986808841},
      {-10.01, 102.31980295404145}, {-123.4, 5.8402428335229919},
  };
  ScriptConsole script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double psi = 99.0;
    bool ierr = true;  // cleared on entry
    DIGAMMA(psi, c.x, ierr, true);
    EXPECT_FALSE(ierr);
    EXPECT_TRUE(near(psi, c.want, 1e-13));
  }
  // Warnings were asked for in every call, so an empty screen also shows that -9.99 and -10.01 do
  // not count as near a negative integer.
  EXPECT_EQ(script.screen_text(), "");
}

TEST_F(Gamma, DigammaRefusesZeroAndNegativeIntegers) {
  struct Case {
    double x;
    int message;
  };
  const Case cases[] = {{-3.0, 213}, {-1.0, 213}, {-12.0, 213}, {-10.0, 213}, {0.0, 214}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ScriptConsole script;
    double psi = 99.0;
    bool ierr = false;
    // The message appears although the last argument is false: that argument silences the
    // near-pole warning, not these errors. The 99 in psi must be replaced by 0.
    DIGAMMA(psi, c.x, ierr, false);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(psi, 0.0);
    EXPECT_EQ(script.screen_lines(), std::vector<std::string>{message_line(c.message)});
    EXPECT_EQ(script.log_lines(), std::vector<std::string>{message_line(c.message)});
  }
}

TEST_F(Gamma, DigammaWarnsNearANegativeIntegerOnlyWhenAsked) {
  // R: digamma(-2.0000000001) = 10000004619.581264; the recurrence loses
  // digits this close to the pole.
  for (bool warn : {false, true}) {
    SCOPED_TRACE(warn);
    ScriptConsole script;
    double psi = 0.0;
    bool ierr = false;
    DIGAMMA(psi, -2.0000000001, ierr, warn);
    EXPECT_FALSE(ierr);
    // Just below the pole at -2, psi is about -1/(x + 2), here 1/1e-10 = 1e10. Closeness alone is
    // no failure, so the flag stays false with or without the warning.
    EXPECT_TRUE(near(psi, 10000004619.581264, 1e-6));
    std::vector<std::string> want;
    if (warn) want.push_back(message_line(64));
    EXPECT_EQ(script.screen_lines(), want);
    EXPECT_EQ(script.log_lines(), want);
  }
}

TEST_F(Gamma, DigammaSetsItsTermCountsOnceForTheRun) {
  ScriptConsole script;
  double psi = 0.0;
  bool ierr = false;
  DIGAMMA(psi, 3.0, ierr, false);
  EXPECT_EQ(DIGAMMA_SAVED.NTPSI, 23);
  EXPECT_EQ(DIGAMMA_SAVED.NTAPSI, 6);
  EXPECT_DOUBLE_EQ(DIGAMMA_SAVED.XBIG, 1.0 / std::sqrt(1.11048E-16));
  EXPECT_DOUBLE_EQ(DIGAMMA_SAVED.DXREL, std::sqrt(2.22096E-16));
  // A later call sums as many terms as the saved count says: with 10 terms
  // psi(1) is off by about the 11th coefficient (3e-8).
  DIGAMMA_SAVED.NTPSI = 10;
  DIGAMMA(psi, 1.0, ierr, false);
  EXPECT_EQ(DIGAMMA_SAVED.NTPSI, 10);
  // The lower bound shows that the shortened count was really used, since the full sum comes
  // within 1e-13 of this value. The upper bound allows only the small loss from the dropped terms.
  EXPECT_GT(std::fabs(psi - -0.57721566490153231), 1e-9);
  EXPECT_LT(std::fabs(psi - -0.57721566490153231), 1e-6);
}

TEST(Special, ChebyshevSumAndItsChecks) {
  // 2/2 + 3 T1(x) + 4 T2(x), with T1 = x and T2 = 2x^2 - 1: by hand 0.5 at
  // x = 0.5 and 12.12 at x = 1.2.
  const double cs[3] = {2.0, 3.0, 4.0};
  ScriptConsole script;
  double result = 0.0;
  bool ierr = true;
  MYDCSEVL(0.5, cs, 3, ierr, result);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(near(result, 0.5, 1e-15));
  EXPECT_EQ(script.screen_text(), "");

  MYDCSEVL(1.2, cs, 3, ierr, result);  // outside: reported, and still summed
  EXPECT_TRUE(ierr);
  EXPECT_TRUE(near(result, 12.12, 1e-14));
  EXPECT_EQ(script.screen_lines(), std::vector<std::string>{message_line(220)});

  for (int n : {0, 1001}) {
    SCOPED_TRACE(n);
    script.clear_output();
    // Unlike an x outside the range, a bad count yields no sum: the 7 planted here must come back
    // as 0.
    result = 7.0;
    ierr = false;
    MYDCSEVL(0.5, cs, n, ierr, result);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(result, 0.0);
    EXPECT_EQ(script.log_lines(), std::vector<std::string>{message_line(219)});
  }
}

TEST(Special, TrigammaAgreesWithR) {
  // R trigamma(x). The asymptotic series of AS 121 is good to about 1.4e-9
  // (at x = 1 it gives 1.644934065473, the formula evaluated with mpmath).
  struct Case {
    double x, want;
  };
  // The 2.0e-4 entry must not be answered with plain 1/x^2, which gives 25000000 and misses the
  // true value by about 1.64, or pi^2/6.
  const Case cases[] = {{1.0, 1.6449340668482264},   {2.0e-4, 25000001.644453369}, {0.5, 4.934802200544679},
                        {3.0, 0.39493406684822635},  {4.999, 0.22137175618561894}, {5.0, 0.22132295573711527},
                        {7.25, 0.14787923315893214}, {50.0, 0.020201333226697128}, {10000.0, 0.00010000500016666658}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double result = 0.0;
    // Has to start false, because TRIGAMMA only ever sets the flag; DIGAMMA, by contrast, clears
    // it on entry.
    bool ierr = false;
    TRIGAMMA(c.x, result, ierr);
    EXPECT_FALSE(ierr);
    EXPECT_TRUE(near(result, c.want, 2e-9));
  }
  double result = 0.0;
  bool ierr = false;
  TRIGAMMA(1.0, result, ierr);
  EXPECT_TRUE(near(result, 1.64493406547304265, 1e-14));  // AS 121 as carried, mpmath
  TRIGAMMA(1.0E-4, result, ierr);
  EXPECT_EQ(result, 1.0E8);  // 1/x^2 below the small-argument bound (R: 100000001.64)
}

// Since a good call leaves the flag alone, one flag can gather failures over several TRIGAMMA
// calls, but the caller must clear it before the first. The value is still computed when the flag
// was already set.
TEST(Special, TrigammaRefusesNonPositiveArgumentsAndNeverClearsTheFlag) {
  for (double x : {0.0, -1.0}) {
    SCOPED_TRACE(x);
    ScriptConsole script;
    double result = 5.0;
    bool ierr = false;
    TRIGAMMA(x, result, ierr);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(result, 0.0);
    EXPECT_EQ(script.screen_lines(), std::vector<std::string>{message_line(215)});
    EXPECT_EQ(script.log_lines(), std::vector<std::string>{message_line(215)});
  }
  double result = 0.0;
  bool ierr = true;  // an earlier failure survives a good call
  TRIGAMMA(2.0, result, ierr);
  EXPECT_TRUE(ierr);
  EXPECT_TRUE(near(result, 0.64493406684822641, 2e-9));  // R trigamma(2)
}

}  // namespace
}  // namespace kebo
