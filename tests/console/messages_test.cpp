/*
 * Checks how numbered messages, allocation errors and alarm tones come out. Each test sets up a
 * ScriptConsole, calls a message routine, then reads back the captured screen and log lines or,
 * through con(), the tones. The error flag goes in by reference, so a test gives it a starting
 * value first, to tell a flag that was raised from one that was left alone.
 */
#include "console/messages.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace kebo {
namespace {

using Lines = std::vector<std::string>;

TEST(Messages, NumberedLinesGoToScreenThenLogAndErrorsSetTheFlag) {
  struct Case {
    int number;
    const char* line;  // the line without the blanks that fill the text to 80 characters
    bool error;
  };
  // 99 and 100 are the border pair: 99 prints as a warning and leaves the flag clear, 100 prints
  // as an error and raises it. The text of 186 ends in "spac" because only 80 characters of a
  // message are shown.
  const Case cases[] = {
      {73, " WARNING # 73: Settings file not found; defaults used.", false},
      {110, " ERROR #110: Command not recognized.", true},
      {99, " WARNING # 99: Miscellaneous Error.", false},
      {100, " ERROR #100: Miscellaneous Error.", true},
      {40, " WARNING # 40: ID numbers are greater than maximum number analyzable, which can cause problems.", false},
      {186, " ERROR #186: Unable to read data file.  Look for paragraph or tab marks and replace with spac", true},
      {135, " ERROR #135: More than the maximum KEBO handles; reduced.", true},
      {178, " ERROR #178: Something is wrong with the shape of this  data file.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ScriptConsole script;
    bool ierr = false;
    ERRMESS(c.number, ierr);
    // The text fills 80 columns: 95 in all for a warning, 93 for an error.
    std::string expected = c.line;
    // The prefix " WARNING # 73: " takes 15 characters and " ERROR #110: " takes 13, hence 15 + 80
    // = 95 and 13 + 80 = 93.
    expected.resize(c.error ? 93 : 95, ' ');
    EXPECT_EQ(script.screen_lines(), Lines{expected});
    EXPECT_EQ(script.log_lines(), Lines{expected});
    EXPECT_EQ(ierr, c.error);
    EXPECT_EQ(con().tones_played(), 20);
  }
}

TEST(Messages, AWarningLeavesASetFlagSet) {
  ScriptConsole script;
  bool ierr = true;
  ERRMESS(73, ierr);
  EXPECT_TRUE(ierr);
}

TEST(Messages, AlarmsHaveTheirTones) {
  ScriptConsole script;
  ERRBEEP();
  ASSERT_EQ(con().last_alarm().size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(con().last_alarm()[i].hz, i % 2 == 0 ? 100 : 80);
    EXPECT_EQ(con().last_alarm()[i].ms, 10);
  }
  CUTEBEEP();
  // 31 rather than 20 + 31 = 51: last_alarm() holds the tones of the latest alarm only.
  ASSERT_EQ(con().last_alarm().size(), 31u);
  EXPECT_EQ(con().last_alarm().front().hz, 50);
  EXPECT_EQ(con().last_alarm().back().hz, 20);
  EXPECT_EQ(con().last_alarm().back().ms, 5);
}

TEST(Messages, AllocationErrorsAreChosenByStatusAndShownOnTheScreenOnly) {
  struct Case {
    int status;
    const char* line;
  };
  // Four statuses have a message of their own; the other four rows, among them 6315 right beside
  // 6316, fall back to 325.
  const Case cases[] = {
      {6018, " ERROR #324: Out of heap space to allocate array."},
      {6700, " ERROR #323: Allocation lead to unexpected heap error."},
      {6316, " ERROR #316: An attempt was made to reallocate  an already allocated array."},
      {6320, " ERROR #320: Miscellaneous Error."},
      {6325, " ERROR #325: Miscellaneous memory management error."},
      {41, " ERROR #325: Miscellaneous memory management error."},
      {6315, " ERROR #325: Miscellaneous memory management error."},
      {7000, " ERROR #325: Miscellaneous memory management error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ScriptConsole script;
    bool ierr = false;
    ALLERR(c.status, ierr, "matrix op.          ");
    const std::string routine = " Routine matrix op. may be skipped or impaired.";
    std::string numbered = c.line;
    numbered.resize(93, ' ');
    EXPECT_EQ(script.screen_lines(), (Lines{numbered, routine}));
    // The numbered line must stay out of the log, while the routine line goes to both. The blanks
    // that pad the routine name are dropped before "may".
    EXPECT_EQ(script.log_lines(), Lines{routine});
    EXPECT_TRUE(ierr);
  }
}

TEST(Messages, AllocationErrorWithBlankRoutineLeavesTwoBlanks) {
  ScriptConsole script;
  bool ierr = false;
  ALLERR(6018, ierr, "                    ");
  EXPECT_EQ(script.log_lines(), Lines{" Routine  may be skipped or impaired."});
}

}  // namespace
}  // namespace kebo
