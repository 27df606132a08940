#include "platform/console.h"

#include <gtest/gtest.h>

namespace kebo {
namespace {

using Lines = std::vector<std::string>;

TEST(Console, ReadsLinesWithoutCarriageReturnAndEndsWithInputEnded) {
  ScriptConsole script("42\r\n\nabcdef\nx\n");
  EXPECT_EQ(con().read_line(), "42");
  EXPECT_EQ(con().read_char(), ' ');      // an empty line gives a blank
  EXPECT_EQ(con().read_text(3), "abc");   // cut
  EXPECT_EQ(con().read_text(4), "x   ");  // padded
  EXPECT_THROW(con().read_line(), InputEnded);
  EXPECT_THROW(con().read_char(), InputEnded);
}

TEST(Console, ScreenAndLogReceiveWhatEachCallNames) {
  ScriptConsole script("answer\n");
  con().both("both");
  con().screen("screen only");
  con().log("log only");
  con().screen_open(" ? ");
  con().log_then_screen("after");
  con().both(edit("(1X,'a',/,1X,'b',$)"));
  con().pause("Press <CR> to continue...");
  EXPECT_EQ(script.screen_lines(), (Lines{"both", "screen only", " ? after", " a", " bPress <CR> to continue..."}));
  EXPECT_EQ(script.log_lines(), (Lines{"both", "log only", "after", " a", " b"}));
  EXPECT_THROW(con().read_line(), InputEnded);  // the pause consumed the answer
}

TEST(Console, EndScreenLineFinishesOnlyAnOpenLine) {
  ScriptConsole script("answer\n");
  con().end_screen_line();  // nothing written yet
  con().screen("whole");
  con().end_screen_line();
  con().screen_open(" ? ");
  con().end_screen_line();
  con().end_screen_line();
  con().both(edit("(1X,'a',$)"));  // an edit list left open
  con().end_screen_line();
  con().screen_open("text\n");  // ends its own line
  con().end_screen_line();
  con().screen_open(" ? ");
  con().read_line();  // the answer's Enter ended the prompt's line
  con().end_screen_line();
  con().screen_open(" ? ");
  EXPECT_THROW(con().read_line(), InputEnded);  // nothing typed: still open
  con().end_screen_line();
  EXPECT_EQ(script.screen_text(), "whole\n ? \n a\ntext\n ?  ? \n");
}

TEST(Console, AlarmsAreCountedAndSilentOffATerminal) {
  ScriptConsole script;
  const Tone tones[] = {{100, 10}, {80, 10}};
  con().play(tones);
  con().play(tones);
  EXPECT_EQ(con().tones_played(), 4);
  ASSERT_EQ(con().last_alarm().size(), 2u);
  EXPECT_EQ(con().last_alarm()[1].hz, 80);
  EXPECT_EQ(script.screen_text(), "");  // no bell character
}

TEST(Console, TerminalAlarmRingsTheBellOnce) {
  std::istringstream in;
  std::ostringstream screen;
  Console c(in, screen, /*terminal=*/true);
  const Tone tones[] = {{100, 10}, {80, 10}, {100, 10}};
  c.play(tones);
  EXPECT_EQ(screen.str(), "\a");
}

TEST(Console, LogOutputIsDroppedUntilALogIsAttached) {
  std::istringstream in;
  std::ostringstream screen, log;
  Console c(in, screen, false);
  c.both("before");
  c.attach_log(log);
  c.both("after");
  c.close_log();
  c.log("closed");
  EXPECT_EQ(screen.str(), "before\nafter\n");
  EXPECT_EQ(log.str(), "after\n");
}

TEST(Console, ScopedConsoleRestoresThePreviousOne) {
  ScriptConsole outer;
  Console* before = &con();
  {
    ScriptConsole inner;
    EXPECT_NE(&con(), before);
  }
  EXPECT_EQ(&con(), before);
}

}  // namespace
}  // namespace kebo
