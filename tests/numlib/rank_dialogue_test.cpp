#include "numlib/rank_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/arrays.h"
#include "support/failing_allocations.h"
#include "support/text.h"

namespace kebo {
namespace {

using Lines = std::vector<std::string>;

// DGRAM prints only the report of a failed allocation, on the screen and in
// the log as ALLERR writes it, and sets IERR for every failure.
TEST(RankDialogue, DgramReportsOnlyAFailedAllocation) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> cols;
    int failing_allocations;
    bool ierr;
    int rank;
    Lines screen, log;
  };
  const Case cases[] = {
      {"rank 1 of 2", {{1, 2}, {2, 4}}, 0, false, 1, {}, {}},
      {"a zero column", {{0, 0}}, 0, true, 99, {}, {}},
      {"work tables not had",
       {{1, 0}, {0, 1}},
       1,
       true,
       99,
       {testing::numbered_line(324, "Out of heap space to allocate array."),
        " Routine Gram-Schmidt may be skipped or impaired."},
       {" Routine Gram-Schmidt may be skipped or impaired."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    std::vector<double> a = testing::from_columns(2, c.cols);
    int rank = 99;
    bool ierr = !c.ierr;
    {
      testing::FailingAllocations failing(c.failing_allocations);
      DGRAM(a.data(), 2, 2, static_cast<int>(c.cols.size()), rank, ierr);
    }
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(rank, c.rank);
    EXPECT_EQ(script.screen_lines(), c.screen);
    EXPECT_EQ(script.log_lines(), c.log);
  }
}

}  // namespace
}  // namespace kebo
