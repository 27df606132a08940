/*
 * Checks that CHECKDV copies the dependent variable out of the record store, finds its range and
 * refuses values that the chosen model cannot take. check() builds a small store, calls the
 * routine and returns its outputs with the log. With the logged option the copy holds logarithms
 * while the range stays that of the raw values.
 */
#include "qap/check_dv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kebo {
namespace {

constexpr double MISS = -99.0;
constexpr int LDV = 3;  // variables
constexpr int DVVAR = 2;

struct Outcome {
  bool ierr, binary;
  double dvmin, dvmax;
  std::vector<double> dv;
  std::string log;
};

Outcome check(const std::vector<double>& values, int model, bool logged = false) {
  const int n = static_cast<int>(values.size());
  // The store has one record more than the n to be read, and every other variable is 5. Reading
  // the wrong variable or the extra record would push the maximum of the 0/1 rows up to 5.
  std::vector<double> vars(static_cast<std::size_t>(LDV) * (n + 1), 5.0);
  for (int i = 0; i < n; ++i) vars[static_cast<std::size_t>(DVVAR - 1 + i * LDV)] = values[i];
  Outcome o;
  o.dv.assign(static_cast<std::size_t>(n) + 1, 123.0);
  ScriptConsole sc;
  // The flag starts true, so a false result shows that the call itself cleared it.
  o.ierr = true;
  CHECKDV(vars.data(), LDV, n + 1, o.dv.data(), DVVAR, MISS, n, model, logged, o.ierr, o.binary, o.dvmin, o.dvmax);
  o.log = sc.log_text();
  return o;
}

TEST(CheckDv, ModelTests) {
  struct Case {
    const char* name;
    std::vector<double> values;
    int model;
    bool ierr, binary;
    double dvmin, dvmax;
    int message;  // 0 none
  };
  // In these rows binary is true where the range is exactly 1, so 1/2 and 0/0.5/1 count as binary
  // but are still refused for logit or probit with error 167. Models 0, 11 and 1 refuse negative
  // values with 168, while 6 and 13 accept them.
  const std::vector<Case> cases = {
      {"0/1 for logit", {0, 1, MISS, 1}, 3, false, true, 0, 1, 0},
      {"1/2 for logit: refused", {1, 2, 2}, 3, true, true, 1, 2, 167},
      {"0, 0.5, 1 for probit: refused", {0, 0.5, 1}, 4, true, true, 0, 1, 167},
      {"0/2 for logit", {0, 2}, 3, true, false, 0, 2, 167},
      {"no value for logit", {MISS, MISS}, 3, true, false, DV_MIN_START, DV_MAX_START, 167},
      {"no value for Poisson", {MISS}, 0, false, false, DV_MIN_START, DV_MAX_START, 0},
      {"negative for Poisson", {-1, 3}, 0, true, false, -1, 3, 168},
      {"negative for negative binomial", {-1, 3}, 11, true, false, -1, 3, 168},
      {"negative for discrete", {-2, 0}, 1, true, false, -2, 0, 168},
      {"anything for OLS", {-5, 0.5, 7}, 6, false, false, -5, 7, 0},
      {"negative for the alternate Poisson", {-1, 3}, 13, false, false, -1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = check(c.values, c.model);
    EXPECT_EQ(o.ierr, c.ierr);
    EXPECT_EQ(o.binary, c.binary);
    EXPECT_EQ(o.dvmin, c.dvmin);
    EXPECT_EQ(o.dvmax, c.dvmax);
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(o.dv[i], c.values[i]);
    EXPECT_EQ(o.dv[c.values.size()], 123.0);  // beyond NDYADS: untouched
    EXPECT_EQ(o.log.find("ERROR #167") != std::string::npos, c.message == 167);
    EXPECT_EQ(o.log.find("ERROR #168") != std::string::npos, c.message == 168);
  }
}

TEST(CheckDv, Logged) {
  // Both 0 and -1 have no logarithm and become the floor, yet they cause a single warning.
  Outcome o = check({0, MISS, 10, -1, 1}, 6, true);
  EXPECT_EQ(o.dv[0], DV_LOG_FLOOR);
  EXPECT_EQ(o.dv[1], MISS);
  EXPECT_EQ(o.dv[2], std::log(10.0));
  EXPECT_EQ(o.dv[3], DV_LOG_FLOOR);
  EXPECT_EQ(o.dv[4], 0.0);
  EXPECT_EQ(o.dvmin, -1.0);  // raw values
  EXPECT_EQ(o.dvmax, 10.0);
  EXPECT_FALSE(o.ierr);
  const std::string warning = "WARNING # 60: Not all DV values >0; Replaced.";
  const std::size_t first = o.log.find(warning);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(o.log.find(warning, first + 1), std::string::npos);  // once per call
  // The missing code is itself negative but must not count as a value to replace.
  EXPECT_EQ(check({MISS, 2}, 6, true).log.find(warning), std::string::npos);
}

}  // namespace
}  // namespace kebo
