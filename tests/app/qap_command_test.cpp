#include "app/qap_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kebo {
namespace {

TEST(QapCommand, OffsetAndWeightsOnlyForFittersThatTakeThem) {
  struct Case {
    int model;
    bool glmflag;
    bool altlog;
    bool offered;
  };
  const Case cases[] = {
      {0, true, false, true},    // Poisson
      {1, true, false, true},    // discrete negative binomial
      {3, true, false, true},    // logit by the library's fitter
      {3, true, true, false},    // the alternate logistic takes neither
      {4, true, true, true},     // probit: ALTLOG concerns the logit only
      {11, true, false, true},   // negative binomial
      {12, true, false, true},   // WRITE
      {13, true, false, false},  // the alternate Poisson takes neither
      {6, false, false, false},  // OLS
      {7, false, false, false},  // correlations
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model) + (c.altlog ? " ALTLOG" : ""));
    EXPECT_EQ(offers_offset_and_weights(c.model, c.glmflag, c.altlog), c.offered);
  }
}

TEST(QapCommand, CombinationWordsSplitIntoKnownAndUnknownVariables) {
  const std::vector<std::string> names = {"TRUST   ", "LIKE    ", "AGE DIFF"};
  struct Case {
    std::string program;
    std::string known;
    std::vector<std::string> unknown;
  };
  const Case cases[] = {
      {" TRUST LIKE", "TRUST LIKE ", {}},
      {" like,trust*", "like trust* ", {}},           // commas, lower case, the reversal mark
      {" TRUST GONE LIKE", "TRUST LIKE ", {"GONE"}},  // a dropped variable leaves the others
      {" AGE", "AGE ", {}},                           // a name counts by its first word
      {" GONE", "", {"GONE"}},
      {std::string(20, ' '), "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::string known;
    std::vector<std::string> unknown;
    split_combination(c.program, names, 3, known, unknown);
    EXPECT_EQ(known, c.known);
    EXPECT_EQ(unknown, c.unknown);
  }
  // Only the first N names count.
  std::string known;
  std::vector<std::string> unknown;
  split_combination(" LIKE", names, 1, known, unknown);
  EXPECT_EQ(unknown, std::vector<std::string>{"LIKE"});
}

}  // namespace
}  // namespace kebo
