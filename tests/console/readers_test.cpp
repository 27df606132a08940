/*
 * Feeds typed lines or ready answer strings to the number readers through a scripted console and
 * checks the resulting values, counts, flags and exact output. The screen and the log are compared
 * separately because they differ: the log repeats the accepted line after its prompt, while the
 * screen shows the bare prompt, so a refusal lands on the prompt's own line there. READREALS also
 * keeps its last complete line in DIALOGUE_MEMORY, so what it prints first depends on the calls
 * before it. Tests of that memory therefore run their blocks in a fixed order or reset it between
 * cases.
 */
#include "console/readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "console/dialogue_memory.h"
#include "options.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::padded;

// The saved line in DIALOGUE_MEMORY outlives a single reader call, so a test starting without a
// reset could be offered numbers typed in another one.
class Readers : public ::testing::Test {
 protected:
  void SetUp() override {
    DIALOGUE_MEMORY.reset();
    reset_all_options();
  }
  // Clearing again afterwards keeps the last saved line from reaching tests that do not use this
  // fixture.
  void TearDown() override { DIALOGUE_MEMORY.reset(); }
};

// The value is 5 before the call, so a wanted 5 means it was kept. An empty answer keeps it
// silently, an unreadable one keeps it with a message, and that message goes to the screen only,
// which is why the log must stay empty.
TEST_F(Readers, ReadIntTakesAWholeIntegerOrKeepsTheValue) {
  struct Case {
    std::string answer;
    int want;
    bool message;  // " ERROR: Value unchanged." on the screen
  };
  const Case cases[] = {
      {"42", 42, false},
      {"-7", -7, false},
      {"  12", 12, false},
      {"", 5, false},
      {"2.5", 5, true},
      {"abc", 5, true},
      {"1E3", 5, true},
      // Only the first 45 columns count: the 2 in column 46 is not read.
      {std::string(44, ' ') + "12", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptConsole script;
    int value = 5;
    READINT(value, c.answer);
    EXPECT_EQ(value, c.want);
    EXPECT_EQ(script.screen_lines(), c.message ? Lines{" ERROR: Value unchanged."} : Lines{});
    EXPECT_EQ(script.log_text(), "");
  }
}

// A whole number such as "3" is read without a point, but an exponent needs one: "1.5E3" gives
// 1500 while "1E3" is refused and leaves 9. As with READINT, the log stays empty even when the
// screen carries the message.
TEST_F(Readers, ReadRealNeedsAPointForDecimalsAndExponents) {
  struct Case {
    const char* answer;
    double want;
    bool message;  // " INPUT ERROR:  value unchanged." on the screen
  };
  const Case cases[] = {
      {"3", 3.0, false}, {".5", 0.5, false}, {"1.5E3", 1500.0, false}, {"-2.25", -2.25, false}, {"12.5", 12.5, false},
      {"", 9.0, false},  {"1E3", 9.0, true}, {"1.2.3", 9.0, true},     {"x", 9.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptConsole script;
    double value = 9.0;
    READREAL(value, c.answer);
    EXPECT_EQ(value, c.want);  // exact: each is a short decimal read once
    EXPECT_EQ(script.screen_lines(), c.message ? Lines{" INPUT ERROR:  value unchanged."} : Lines{});
    EXPECT_EQ(script.log_text(), "");
  }
}

TEST_F(Readers, ReadWithinARangeRefusesAValueOutsideIt) {
  // Each range with values below, inside and above it; the refusal line of
  // each kind, by hand. An empty or unreadable answer keeps the value and is
  // not a refusal. MAXRUNCOUNT is 10000000.
  const NumberRange CYCLES{0.0, 999.0};
  // With no finite upper end only the lower bound can be broken, so the refusal says "at least 2"
  // instead of naming two limits.
  const NumberRange AT_LEAST_TWO{2.0, HUGE_VAL, false};
  struct Case {
    const char* what;
    NumberRange range;
    bool integer;
    const char* answer;
    double want;         // the value afterwards (starts at 5)
    const char* refusal; // "" when the value is not refused
  };
  const char* const POS = " The number must be positive; the current value is kept.";
  const Case cases[] = {
      {"count 0", RUN_COUNT, true, "0", 5, POS},
      {"count -5", RUN_COUNT, true, "-5", 5, POS},
      {"count 1", RUN_COUNT, true, "1", 1, ""},
      {"count at its limit", RUN_COUNT, true, "10000000", 10000000, ""},
      {"count past its limit", RUN_COUNT, true, "10000001", 5,
       " The number must be at most 10000000; the current value is kept."},
      {"count of the largest int", RUN_COUNT, true, "2147483647", 5,
       " The number must be at most 10000000; the current value is kept."},
      {"count empty", RUN_COUNT, true, "", 5, ""},
      {"count unreadable", RUN_COUNT, true, "many", 5, ""},
      {"tolerance 0", POSITIVE, false, "0", 5, POS},
      {"tolerance 0.0", POSITIVE, false, "0.0", 5, POS},
      {"tolerance negative", POSITIVE, false, "-1.0E-6", 5, POS},
      {"tolerance tiny", POSITIVE, false, "1.0E-300", 1.0E-300, ""},
      {"tolerance huge", POSITIVE, false, "1.0E300", 1.0E300, ""},
      {"probability -0.5", PROBABILITY, false, "-0.5", 5,
       " The number must lie between 0 and 1; the current value is kept."},
      {"probability 1.5", PROBABILITY, false, "1.5", 5,
       " The number must lie between 0 and 1; the current value is kept."},
      {"probability 0", PROBABILITY, false, "0", 0, ""},
      {"probability 1", PROBABILITY, false, "1.0", 1, ""},
      {"exponent -1", NOT_NEGATIVE, false, "-1.0", 5, " The number must not be negative; the current value is kept."},
      {"exponent 0", NOT_NEGATIVE, false, "0", 0, ""},
      {"cycles -1", CYCLES, true, "-1", 5, " The number must lie between 0 and 999; the current value is kept."},
      {"cycles 1000", CYCLES, true, "1000", 5, " The number must lie between 0 and 999; the current value is kept."},
      {"at least two, 1.5", AT_LEAST_TWO, false, "1.5", 5, " The number must be at least 2; the current value is kept."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptConsole script;
    bool taken = false;
    double got = 0.0;
    // The same table serves both readers. Widening an int to double is exact, so one comparison on
    // got covers either branch, even for 10000000.
    if (c.integer) {
      int value = 5;
      taken = READINT(value, c.answer, c.range);
      got = value;
    } else {
      double value = 5.0;
      taken = READREAL(value, c.answer, c.range);
      got = value;
    }
    EXPECT_EQ(got, c.want);
    const bool refused = c.refusal[0] != '\0';
    // The result means "not refused", not "changed": an empty answer and the unreadable "many"
    // both return true with the value still 5. A loop that repeats on false therefore ends when
    // the user just presses Enter.
    EXPECT_EQ(taken, !refused);
    EXPECT_EQ(script.log_lines(), refused ? Lines{c.refusal} : Lines{});
    // The screen is compared only after a refusal, because an unreadable answer is not refused yet
    // can still put a message of its own there.
    if (refused) {
      EXPECT_EQ(script.screen_lines(), Lines{c.refusal});
    }
  }
}

TEST_F(Readers, AskWithinAsksUntilTheAnswerIsNotRefused) {
  // Two refused answers, then one taken; the question comes three times.
  ScriptConsole script("0\n-5\n25\n");
  int asked = 0;
  int value = 3000;
  // The callback puts the question and returns the raw answer; ask_within reads it into value
  // under the range and calls back after a refusal. Here 0 and -5 are below the range, so the
  // third call supplies 25.
  ask_within(
      [&] {
        ++asked;
        return con().read_text(READER_ANSWER_WIDTH);
      },
      value, RUN_COUNT);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(value, 25);
}

// INPUT_ALL opens a READREALS question when no saved line is offered, and comes again after a
// refused line. OFFER takes its place when there is a saved line, and EXIT_HINT follows INPUT_ALL
// once a line has been refused.
const char* const INPUT_ALL = " Input all values separated with blanks, no more than 18 digits.";
const char* const OFFER = " Press <CR> to re-use the following (or enter new):";
const char* const EXIT_HINT = " If you want to get out of here, type EXIT";

// The four blocks depend on their order: each one is offered the line that the block before it
// left in DIALOGUE_MEMORY.
TEST_F(Readers, ReadRealsRemembersTheLastLineAndOffersIt) {
  double values[20] = {};
  int n = 0;
  {
    ScriptConsole script("0.05 0.01\n");
    READREALS(values, 20, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(values[0], 0.05);
    EXPECT_EQ(values[1], 0.01);
    EXPECT_EQ(script.screen_lines(), (Lines{INPUT_ALL, " > "}));
    EXPECT_EQ(script.log_lines(), (Lines{INPUT_ALL, "  > 0.05 0.01"}));
  }
  {
    // An empty reply re-uses the line.
    ScriptConsole script("\n");
    // Zeroing the count shows that the 2 found afterwards comes from the re-used line and not from
    // the first call.
    n = 0;
    READREALS(values, 20, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(values[1], 0.01);
    EXPECT_EQ(script.screen_lines(), (Lines{OFFER, " 0.05 0.01", "  ", " > "}));
    // The log holds the line that took effect, not the empty reply, so a reader of the log sees
    // the numbers used. The blank line before the prompt is on the screen only.
    EXPECT_EQ(script.log_lines(), (Lines{OFFER, " 0.05 0.01", "  > 0.05 0.01"}));
  }
  {
    // "+" extends it; each value comes once.
    ScriptConsole script("+0.1\n");
    READREALS(values, 20, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(values[0], 0.05);
    EXPECT_EQ(values[1], 0.01);
    EXPECT_EQ(values[2], 0.1);
    // The reply "+0.1" is joined to the saved text with a blank and the plus sign dropped, and the
    // joined line is what gets logged.
    EXPECT_EQ(script.log_lines().back(), "  > 0.05 0.01 0.1");
  }
  {
    // Anything else replaces it.
    ScriptConsole script("0.2\n");
    READREALS(values, 20, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(values[0], 0.2);
    // The offer shows three numbers, so the line extended with "+" was itself saved, not just the
    // part typed.
    EXPECT_EQ(script.screen_lines()[1], " 0.05 0.01 0.1");
  }
}

TEST_F(Readers, ReadRealsAsksAgainAfterAnUnreadableWord) {
  double values[20] = {};
  // A starting count of 7 differs from any count these two lines could give, so the 1 must have
  // been written by the call. The readable 0.05 before the bad word is dropped with its line.
  int n = 7;
  ScriptConsole script("0.05 x\n0.1\n");
  READREALS(values, 20, n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(values[0], 0.1);
  const std::string refusal = " ERROR: could not read " + padded("x", 20);
  EXPECT_EQ(script.screen_lines(), (Lines{INPUT_ALL, " > " + refusal, INPUT_ALL, EXIT_HINT, " > "}));
  EXPECT_EQ(script.log_lines(), (Lines{INPUT_ALL, "  > 0.05 x", refusal, INPUT_ALL, EXIT_HINT, "  > 0.1"}));
}

// A line of values longer than the 1055 characters a line holds is refused
// whole with the limit, never cut: cut, 0.125 across the limit would be read
// as 0.1, and the values after it dropped. A "+" reply that makes such a
// line is refused the same way.
TEST_F(Readers, ReadRealsRefusesALineLongerThanALineHolds) {
  auto refused = [](std::size_t n) {
    return " A line of values may have at most 1055 characters; this one has " + std::to_string(n) +
           ". Nothing of it was taken: type it again.";
  };
  const std::string across = "0.5" + std::string(1049, ' ') + "0.125";  // 0.125 in columns 1053 to 1057
  // The line is 3 + 1060 + 4 = 1067 characters, with the second number wholly beyond column 1055,
  // so cutting would lose it without a trace.
  const std::string past = "0.5" + std::string(1060, ' ') + "0.25";
  struct Case {
    std::string typed;
    std::vector<double> want;
  };
  const Case cases[] = {
      {across + "\n0.5 0.125\n", {0.5, 0.125}},
      {past + "\n0.25\n", {0.25}},
      {"0.5" + std::string(1049, ' ') + "0.1\n", {0.5, 0.1}},  // 1055 characters: taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.size());
    DIALOGUE_MEMORY.reset();
    double values[20] = {};
    int n = 0;
    ScriptConsole script(c.typed);
    READREALS(values, 20, n);
    // A wrong count must stop the test here, since the loop below would otherwise index past the
    // end of want.
    ASSERT_EQ(n, static_cast<int>(c.want.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(values[i], c.want[static_cast<std::size_t>(i)]);
    // The position of the first newline equals the length of the first typed line. The case of
    // exactly 1055 characters is not refused and so skips the log check.
    const std::size_t first_line = c.typed.find('\n');
    if (first_line > 1055) {
      // The refused line is not copied to the log; only its length is reported. The substr takes
      // the second line without either newline: for 1057 characters followed by "0.5 0.125" that
      // is 1068 - 1057 - 2 = 9 characters.
      EXPECT_EQ(script.log_lines(), (Lines{INPUT_ALL, refused(first_line), INPUT_ALL, EXIT_HINT,
                                           "  > " + c.typed.substr(first_line + 1, c.typed.size() - first_line - 2)}));
    }
  }
  {
    DIALOGUE_MEMORY.reset();
    // The saved line is planted directly, padded with blanks to full width the way a fixed-length
    // line would be, with 1007 characters of real content.
    DIALOGUE_MEMORY.readreals_line = padded("0.5" + std::string(1000, ' ') + "0.25", 1055);
    DIALOGUE_MEMORY.readreals_saved = true;
    double values[20] = {};
    int n = 0;
    ScriptConsole script("+" + std::string(60, ' ') + "0.75\n0.75\n");
    READREALS(values, 20, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(values[0], 0.75);
    // Trailing blanks of the saved line do not count: 1007 characters, one joining blank, then 60
    // blanks and "0.75" make 1072. Entries 0 and 1 of the log are the offer and the saved line.
    EXPECT_EQ(script.log_lines()[2], refused(3 + 1000 + 4 + 1 + 60 + 4));
  }
}

TEST_F(Readers, ReadRealsWithARangeRefusesALineHoldingAValueOutsideIt) {
  // Critical p-values: above 0, at most 1. The first value outside names the
  // rule; the line is refused and asked again, values and count untouched.
  const std::string POS = " The number must be positive; the current value is kept.";
  const std::string MOST = " The number must be at most 1; the current value is kept.";
  struct Case {
    const char* typed;
    std::vector<std::string> refusals;
    int n;  // starts at 2 (0.05 0.01)
    double first;
  };
  // Values are checked from left to right and the first bad one decides the message: "-0.01 2"
  // breaks both limits but reports only the lower. The upper limit is inclusive, so 1 is accepted.
  const Case cases[] = {
      {"0.05 0\n0.1 1\n", {POS}, 2, 0.1},
      {"-0.01 2\n1.5\n0.001\n", {POS, MOST}, 1, 0.001},
      {"0.05 0.01 0.001\n", {}, 3, 0.05},
      {"1\n", {}, 1, 1.0},
      {"2\nEXIT\n", {MOST}, 2, 0.05},  // refused, then left: as they were
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DIALOGUE_MEMORY.reset();
    double values[20] = {0.05, 0.01};
    int n = 2;
    ScriptConsole script(c.typed);
    READREALS(values, 20, n, CRITICAL_VALUE);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(values[0], c.first);
    // Only the range refusals are collected, in order, so prompts and echoed answers in the log do
    // not disturb the comparison.
    Lines refused;
    for (const std::string& l : script.log_lines()) {
      if (l.starts_with(" The number must")) refused.push_back(l);
    }
    EXPECT_EQ(refused, c.refusals);
    const Lines screen = script.screen_lines();
    // The hint about EXIT is shown once for each refusal and not at the first prompt, so its count
    // must equal the number of refusals.
    EXPECT_EQ(std::count(screen.begin(), screen.end(), EXIT_HINT), static_cast<long>(c.refusals.size()));
  }
}

TEST_F(Readers, ReadRealsAbandonedLinesLeaveValuesAndTheSavedLine) {
  struct Case {
    const char* typed;
    const char* why;
  };
  const Case cases[] = {
      {"EXIT\n", "EXIT in capitals"},
      {"EXITED\n", "a line beginning EXIT"},
      {"\n", "an empty line at the prompt"},
      {"exit\nEXIT\n", "exit in lower case is a word that cannot be read"},
      {"0.05 x\n\n", "a refused line, then an empty one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DIALOGUE_MEMORY.reset();
    {
      // This call saves "1.5 2.5" so that the next one has a line to offer. Answering that offer
      // with the unreadable "new" matters: an empty reply to the offer would re-use the line,
      // while at the plain prompt that follows it abandons the question.
      ScriptConsole first("1.5 2.5\n");
      double v[20] = {};
      int m = 0;
      READREALS(v, 20, m);
    }
    // Three values of 4.0 match neither the saved pair nor anything typed, so a partial write,
    // such as the 0.05 before the bad word, would show.
    double values[20] = {4.0, 4.0, 4.0};
    int n = 3;
    // The offer is answered with a word that cannot be read, then the case.
    ScriptConsole script(std::string("new\n") + c.typed);
    READREALS(values, 20, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(values[0], 4.0);
    EXPECT_EQ(values[2], 4.0);
    // The line offered next time is still the last line read completely.
    ScriptConsole again("\n");
    READREALS(values, 20, n);
    EXPECT_EQ(again.screen_lines()[1], " 1.5 2.5");
    EXPECT_EQ(n, 2);
  }
}

TEST_F(Readers, ReadRealsRefusesLongWordsAndTooManyWordsAndAsksAgain) {
  {
    // 20 characters are read; 21 are refused and the question comes again.
    ScriptConsole script("1.0000000000000000000\n1.000000000000000000\n");
    // The limit counts the point as well as the digits: the first line is "1." with 19 zeros, 21
    // characters, and the second has 18 zeros, 20 characters.
    double values[20] = {};
    int n = 0;
    READREALS(values, 20, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(script.screen_lines(), (Lines{INPUT_ALL, " >  Number of digits exceeds 20",
                                            " Serious Input Error. Try again.", INPUT_ALL, EXIT_HINT, " > "}));
    // The two copies of the message are not identical: the log's ends in a full stop, the screen's
    // does not.
    EXPECT_EQ(script.log_lines(),
              (Lines{INPUT_ALL, "  > 1.0000000000000000000", " Number of digits exceeds 20.",
                     " Serious Input Error. Try again.", INPUT_ALL, EXIT_HINT, "  > 1.000000000000000000"}));
  }
  {
    // More words than places: refused, nothing written past the places.
    DIALOGUE_MEMORY.reset();
    ScriptConsole script("1 2 3 4\n1 2 3\n");
    // The span passed below covers three places; the fourth holds -1.0 as a marker that would
    // change if a fourth word were stored.
    double values[4] = {0, 0, 0, -1.0};
    int n = 0;
    READREALS(std::span<double>(values, 3), 3, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(values[3], -1.0);
    // The indexes differ because the refusal shares the prompt's line on the screen, while in the
    // log the echoed answer has a line of its own before it.
    EXPECT_EQ(script.screen_lines()[1], " >  Too many values; no more than 3 can be entered.");
    EXPECT_EQ(script.log_lines()[2], " Too many values; no more than 3 can be entered.");
  }
}

TEST_F(Readers, ReadRealsDoesNotOfferASavedLineOfOneCharacter) {
  double values[20] = {};
  int n = 0;
  {
    ScriptConsole script("5\n");
    READREALS(values, 20, n);
    EXPECT_EQ(n, 1);
  }
  ScriptConsole script("7\n");
  READREALS(values, 20, n);
  // The "5" was read and counted, yet the second call opens with the plain prompt and no offer,
  // just as if nothing had been entered before.
  EXPECT_EQ(script.screen_lines(), (Lines{INPUT_ALL, " > "}));
  EXPECT_EQ(values[0], 7.0);
}

TEST_F(Readers, ReadIntErrChecksDigitsReadabilityAndSize) {
  struct Case {
    const char* answer;
    int limit;
    int mode;
    int want;
    bool ierr;
    const char* message;  // screen and log; "" for none
  };
  // The mode decides what limit means: in mode 1 the exact number of digits, in mode 2 the largest
  // value, and in mode 0 it plays no part in the result shown. "1x3" has the right length and so
  // fails only on being read. "60" is stored even though it exceeds 50, so a caller must look at
  // ierr before using the value.
  const Case cases[] = {
      {"123", 3, 1, 123, false, ""},
      {"12", 3, 1, 10, true, " ERROR:  Wrong number of digits entered."},
      {"1x3", 3, 1, 10, true, " Input ERROR"},
      {"abc", 0, 0, 10, true, " Input ERROR"},
      {"40", 50, 2, 40, false, ""},
      {"60", 50, 2, 60, true, " ERROR:  Value too big."},
      {"", 50, 2, 10, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptConsole script;
    int value = 10;
    // The flag starts true so that a good or empty answer has to clear it.
    bool ierr = true;
    READINTERR(value, c.answer, c.limit, c.mode, ierr);
    EXPECT_EQ(value, c.want);
    EXPECT_EQ(ierr, c.ierr);
    Lines want = *c.message ? Lines{c.message} : Lines{};
    EXPECT_EQ(script.screen_lines(), want);
    EXPECT_EQ(script.log_lines(), want);
  }
}

TEST_F(Readers, ReadIntsErrReadsNumbersAndRanges) {
  struct Case {
    const char* answer;
    int capacity;
    int mode;
    std::vector<int> want;
    const char* message;  // screen and log; "" for none
  };
  // A minus sign after a number makes a range, so "3-5" gives 3, 4, 5, while a leading one is a
  // sign, as in "-5 2". A falling range such as "5-3" yields no numbers and no error. Mode 1 wants
  // exactly NDIGITS digits in each number and mode 2 compares with MAXVAL. After an error the
  // count is 0, even if earlier numbers were readable.
  const Case cases[] = {
      {"1 3-5,7", 10, 0, {1, 3, 4, 5, 7}, ""},
      {"1+2", 10, 0, {1, 2}, ""},
      {"-5 2", 10, 0, {-5, 2}, ""},
      {"5-3", 10, 0, {}, ""},
      {"1,", 10, 0, {}, " Serious Input Error. Try again."},
      {"1 123456789", 10, 0, {}, " Serious Input Error. Try again."},
      {"1 x", 10, 0, {}, " Serious Input Error. Try again."},
      {"12 3", 10, 1, {}, " Wrong number of digits"},
      {"12 34", 10, 1, {12, 34}, ""},
      {"5 11", 10, 2, {}, " ERROR:  Number exceeds maximum plausible value"},
      {"1-5", 3, 0, {}, " ERROR:  Too many numbers; at most 3 can be entered."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptConsole script;
    std::vector<int> vector(static_cast<std::size_t>(c.capacity), 0);
    // The count works both ways: it carries the number of places in and the number of values out,
    // so it must be set again before every call.
    int n = c.capacity;
    bool ierr = true;
    READINTSERR(vector, n, c.answer, ierr, /*NDIGITS=*/2, /*MAXVAL=*/10, c.mode);
    EXPECT_EQ(ierr, *c.message != '\0');
    // Stopping here on a wrong count keeps the range built from begin() + n inside the vector.
    ASSERT_EQ(n, static_cast<int>(c.want.size()));
    EXPECT_EQ(std::vector<int>(vector.begin(), vector.begin() + n), c.want);
    Lines want = *c.message ? Lines{c.message} : Lines{};
    EXPECT_EQ(script.screen_lines(), want);
    EXPECT_EQ(script.log_lines(), want);
  }
  // An empty answer gives no numbers and leaves the flag alone.
  ScriptConsole script;
  int vector[3] = {};
  int n = 3;
  // READINTERR clears its flag on an empty answer but this reader does not, so a caller has to set
  // the flag before the call.
  bool ierr = true;
  READINTSERR(vector, n, "", ierr, 2, 10, 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(ierr);
}

TEST_F(Readers, GetIntReadsDigitsForwardOrBackward) {
  struct Case {
    int start;
    bool forward;
    int bound;
    std::optional<int> value;
    int endpos;
  };
  // "AB123CD45678901234": 123 at 3..5, 45678901234 (11 digits) at 8..18.
  const std::string text = "AB123CD45678901234";
  // Positions count from 1, and bound is the last position, in the reading direction, that may
  // still hold a digit. Reading backward from 5 gives 123, not 321, with endpos at the leftmost
  // digit. With bound 4 the number at 3 to 5 is refused whole instead of being cut to 12, and
  // endpos still reports 5.
  const Case cases[] = {
      {3, true, 18, 123, 5},           {5, false, 1, 123, 3},
      {2, true, 18, 123, 5},                                            // a non-digit start moves one step on
      {6, false, 1, 123, 3},           {3, true, 4, std::nullopt, 5},   // a digit beyond the bound
      {5, false, 4, std::nullopt, 3},  {1, true, 18, std::nullopt, 2},  // no digit at the start or the next position
      {8, true, 18, std::nullopt, 18},                                  // more than 9 digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + (c.forward ? " forward" : " backward"));
    ScriptConsole script;
    int value = -1;
    int endpos = 0;
    bool ierr = false;
    GETINT(text, static_cast<int>(text.size()), c.start, c.forward, value, ierr, endpos, c.bound);
    EXPECT_EQ(ierr, !c.value.has_value());
    EXPECT_EQ(endpos, c.endpos);
    if (c.value) {
      EXPECT_EQ(value, *c.value);
      EXPECT_EQ(script.screen_text(), "");
    } else {
      // Digits alone cannot produce -1, so finding it here shows that a failed call leaves value
      // untouched, although endpos is still set.
      EXPECT_EQ(value, -1);
      EXPECT_EQ(script.screen_lines(), Lines{" Unable to extract integer value"});
      EXPECT_EQ(script.log_lines(), Lines{" Unable to extract integer value"});
    }
  }
}

}  // namespace
}  // namespace kebo
