/*
 * Tests how the console reads typed lines, sends text to the screen, the log or both, and sounds
 * alarms. A ScriptConsole becomes the console that con() returns, answers reads from its string
 * and keeps what reaches screen and log. Tests that need a terminal or a log of their own build a
 * Console on local streams instead.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace kebo {
namespace {

using Lines = std::vector<std::string>;

TEST(Console, ReadsLinesWithoutCarriageReturnAndEndsWithInputEnded) {
  // Each successful read uses up one whole line: read_text(3) drops the "def" of "abcdef", so the
  // next read gets "x".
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
  // screen_open() and the $ in the edit list leave the screen line open, so "after" lands behind "
  // ? " and the pause text behind " b". The log gets neither prompt, so "after" is a line of its
  // own there.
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
  // The last two prompts run together because an answered prompt gets no line break from the
  // console; the typed Enter supplies it on a terminal.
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

// A log that takes `room` characters and fails on every one after them, as a
// file on a full disk does.
class FullDisk : public std::streambuf {
 public:
  explicit FullDisk(int room) : room_(room) {}
  std::string text;

 protected:
  // No put area is set, so each character arrives here singly and room_ counts exactly. Returning
  // eof marks the stream on top as failed.
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    if (room_ <= 0) return traits_type::eof();
    --room_;
    text += traits_type::to_char_type(ch);
    return ch;
  }

 private:
  int room_;
};

TEST(Console, AFailedLogWriteIsSaidOnceOnTheScreenAndTheSessionGoesOn) {
  // Writes of 4 + 6 + 5 characters: "one\n", "two\n" (both), "three" (an
  // open line), then "four\n".
  const std::string said = " The log file KEBO x.log could not be written from here on.";
  struct Case {
    int room;
    std::vector<std::string> screen;
    std::string log;
  };
  // The notice follows the screen line whose log write failed: room 4 takes "one\n" and fails at
  // the "t" of "two". With room 9 the failure falls in log_open("three"), which shows nothing on
  // the screen, so the notice precedes "four".
  const std::vector<Case> cases = {
      {0, {"one", said, "two", "four"}, ""},
      {2, {"one", said, "two", "four"}, "on"},
      {4, {"one", "two", said, "four"}, "one\n"},  // fails with the second line's first character
      {9, {"one", "two", said, "four"}, "one\ntwo\nt"},
      {13, {"one", "two", "four", said}, "one\ntwo\nthree"},  // fails with the last line's
      {100, {"one", "two", "four"}, "one\ntwo\nthreefour\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    std::istringstream in;
    std::ostringstream screen;
    Console con_(in, screen, false);
    auto buf = std::make_unique<FullDisk>(c.room);
    // std::ostream does not own its buffer, so buf keeps it alive, and disk still reaches it after
    // the stream has moved into the console.
    FullDisk* disk = buf.get();
    auto log = std::make_unique<std::ostream>(disk);
    con_.attach_log(std::move(log), "KEBO x.log");
    con_.both("one");
    con_.both("two");
    con_.log_open("three");
    con_.both("four");
    con_.flush();
    // The four writes come to 4 + 4 + 5 + 5 = 18 characters, so any smaller room must fail.
    EXPECT_EQ(con_.log_failed(), c.room < 18);
    con_.close_log();
    std::vector<std::string> lines;
    std::istringstream s(screen.str());
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    EXPECT_EQ(lines, c.screen);
    EXPECT_EQ(disk->text, c.log);
  }
}

TEST(Console, ScopedConsoleRestoresThePreviousOne) {
  ScriptConsole outer;
  Console* before = &con();
  {
    // inner takes over con() for this block only; its destructor puts outer back.
    ScriptConsole inner;
    EXPECT_NE(&con(), before);
  }
  EXPECT_EQ(&con(), before);
}

}  // namespace
}  // namespace kebo
