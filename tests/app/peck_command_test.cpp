// The PECK command's result-file names (the dialogue itself is tested in
// tests/sessions/peck_session_test.cpp).
#include "app/peck_command.h"

#include <gtest/gtest.h>

namespace kebo::testing {
namespace {

TEST(PeckCommand, ResultFilesAreNamedAfterTheVariable) {
  struct Case {
    const char* caps;
    const char* results;
    const char* scores;
  };
  const Case cases[] = {
      {"RANK    ", "RANK-Results.Dat", "RANK.Ind"},  // trailing blanks left off
      {"A/B*C", "A_B_C-Results.Dat", "A_B_C.Ind"},   // characters unfit for a file name
      {"M12APARM", "M12APARM-Results.Dat", "M12APARM.Ind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caps);
    EXPECT_EQ(peck_results_name(c.caps), c.results);
    EXPECT_EQ(peck_scores_name(c.caps), c.scores);
  }
}

}  // namespace
}  // namespace kebo::testing
