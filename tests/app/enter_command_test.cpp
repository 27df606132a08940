#include "app/enter_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/keywords.h"
#include "app/qap_state.h"
#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "platform/console.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::numbered_line;

const std::string E110 = numbered_line(110, "Command not recognized.");

class Enter : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_options();
    DATASET.reset();
    MAIN.reset();
    QAP.reset();
    LOADCOM();
  }
  void TearDown() override {
    reset_all_options();
    DATASET.reset();
    MAIN.reset();
    QAP.reset();
  }
  testing::TempFolder folder{"enter"};
};

bool contains(const Lines& lines, const std::string& line) {
  const Lines t = testing::trimmed_lines(lines);
  return std::find(t.begin(), t.end(), testing::trimmed(line)) != t.end();
}

int count_of(const Lines& lines, const std::string& line) {
  const Lines t = testing::trimmed_lines(lines);
  return static_cast<int>(std::count(t.begin(), t.end(), testing::trimmed(line)));
}

TEST_F(Enter, SenseOfALine) {
  // +1 set, -1 clear, 0 ask: odd sense words reverse, each counted once;
  // FIXED reverses the whole line, SHOW asks.
  struct Case {
    const char* line;
    int sense;
  };
  const Case cases[] = {{"BEEP", 1},
                        {"NO BEEP", -1},
                        {"NO NOT BEEP", 1},
                        {"NOT NOT BEEP", -1},
                        {"DON'T USE CONSTANT", -1},
                        {"CANCEL BEEP", -1},
                        {"FIXED", -1},
                        {"NOT FIXED", 1},
                        {"SHOW NO BEEP", 0},
                        {"YES DO ARE IS ON SET USE BEEP", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptConsole script;
    const KeywordLine line = match_keywords(c.line);
    EXPECT_FALSE(line.UNMATCHED);
    EXPECT_EQ(line_sense(line), c.sense);
  }
}

TEST_F(Enter, WordsMatchOnFourCharactersAndShortWordsWhole) {
  struct Case {
    const char* word;
    int entry;  // 0: no match
  };
  const Case cases[] = {{"SET", 4},     {"CON", 0},   {"CONS", 16},   {"CONF", 27}, {"CONSTANTLY", 16},
                        {"CANCEL", 3},  {"DO", 14},   {"DONE", 20},   {"DOS", 17},  {"*MAKE", 43},
                        {"node_n", 38}, {"VARI", 37}, {"FIXALL", 45}, {"FIXE", 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ScriptConsole script;
    const KeywordLine line = match_keywords(c.word);
    EXPECT_EQ(line.UNMATCHED, c.entry == 0);
    for (int k = 1; k <= NKEYWORDS; ++k) EXPECT_EQ(line.DEFPICK[k], k == c.entry) << k;
  }
}

TEST_F(Enter, WorkedLinesChangeTheSettingsTheRulesGive) {
  // One ENTER dialogue, line by line; the settings after each as worked by hand.
  MAINOPTS.DROP_VAR = true;
  const std::string typed =
      "NOT\n"                // sense word alone: nothing changes, no error
      "NO NOT BEEP\n"        // BEEP on
      "NOT NOT BEEP\n"       // BEEP off (NOT counted once)
      "FIXED BEEP\n"         // the whole line reversed: VARPERM off, BEEP off
      "NOT FIXED\n"          // VARPERM on
      "NOINFIN SYMMETRIC\n"  // INFOPT 1, SYMMETRIC off
      "CONFIDENCE\n"         // CONFIDENCE on, so DROP_VAR off
      "CHANGE\n"             // accepted, nothing changes
      "BEEP SAVE DONE\n";    // BEEP on, settings saved, ENTER ends
  MAINOPTS.SYMMETRIC = true;
  MAINOPTS.BEEP = true;
  ScriptConsole script(typed);
  ENTER("", false);
  EXPECT_TRUE(MAINOPTS.BEEP);
  EXPECT_TRUE(MAINOPTS.VARPERM);
  EXPECT_EQ(GLMOPTS.INFOPT, 1);
  EXPECT_FALSE(MAINOPTS.SYMMETRIC);
  EXPECT_TRUE(MAINOPTS.CONFIDENCE);
  EXPECT_FALSE(MAINOPTS.DROP_VAR);
  const Lines screen = script.screen_lines();
  EXPECT_EQ(screen.front(), " Type Done to exit back to main menu.");
  EXPECT_EQ(count_of(screen, E110), 0);  // every line was understood
  EXPECT_EQ(count_of(script.log_lines(), " Turning off removal of unidentified variables."), 1);
  // The settings file holds the values of the moment of SAVE.
  std::ifstream in(SETTINGS_FILE);
  ASSERT_TRUE(in.is_open());
  reset_all_options();
  EXPECT_EQ(read_settings(in).read, SettingsRead::Complete);
  EXPECT_TRUE(MAINOPTS.BEEP);
  EXPECT_TRUE(MAINOPTS.VARPERM);
  EXPECT_EQ(GLMOPTS.INFOPT, 1);
  EXPECT_FALSE(MAINOPTS.SYMMETRIC);
  EXPECT_FALSE(MAINOPTS.DROP_VAR);
}

TEST_F(Enter, KeywordsApplyInTheirOwnOrderNotTheLines) {
  // SYMMETRIC NOINFIN gives what NOINFIN SYMMETRIC gives; a keyword before
  // NOINFIN in the fixed order keeps the line's own sense.
  for (const char* line : {"NOINFIN SYMMETRIC BEEP", "SYMMETRIC BEEP NOINFIN"}) {
    SCOPED_TRACE(line);
    reset_all_options();
    MAINOPTS.SYMMETRIC = true;
    MAINOPTS.BEEP = false;
    ScriptConsole script;
    ENTER(line, true);
    EXPECT_EQ(GLMOPTS.INFOPT, 1);
    EXPECT_FALSE(MAINOPTS.SYMMETRIC);
    EXPECT_TRUE(MAINOPTS.BEEP);
  }
}

TEST_F(Enter, ShowAsksEachSettingInTurn) {
  MAINOPTS.BEEP = true;
  INVOPTS.WARN = false;
  ScriptConsole script("n\ny\n");
  ENTER("SHOW BEEP WARN", true);
  EXPECT_FALSE(MAINOPTS.BEEP);
  EXPECT_TRUE(INVOPTS.WARN);
  const Lines screen = testing::trimmed_lines(script.screen_lines());
  EXPECT_EQ(screen, (Lines{" If you want to change this, go ahead.", " (current value=yes)",
                           " ?  If you want to change this, go ahead.", " (current value=no)", " ?"}));
  // No "Type Done" line and no prompt with a tail.
}

TEST_F(Enter, SwitchesWithoutASavedSetting) {
  ScriptConsole script;
  ENTER("*MAKEXY BLANKALL", true);
  EXPECT_TRUE(QAP.DEBUGMAT);
  EXPECT_TRUE(BLANKALL);
  ENTER("NO *MAKEXY", true);
  EXPECT_FALSE(QAP.DEBUGMAT);
}

TEST_F(Enter, NameRecomputesTheEffectiveChoiceByName) {
  MAINOPTS.BYNAME = false;
  MAIN.BYNAME = false;
  for (bool names : {false, true}) {
    SCOPED_TRACE(names);
    DATASET.HAVENAMES = names;
    ScriptConsole script;
    ENTER("NAME", true);
    EXPECT_TRUE(MAINOPTS.BYNAME);
    EXPECT_EQ(MAIN.BYNAME, names);
  }
}

TEST_F(Enter, LinesThatCountAsUnmatchedChangeNothing) {
  struct Case {
    const char* typed;
    std::vector<std::string> log;  // after the logged line
  };
  const std::string no_match = " No match found for FROB" + std::string(41, ' ');
  const Case cases[] = {
      // An unknown word after a keyword: the matcher's error, then ENTER's.
      {"BEEP FROB\nDONE\n", {E110, no_match, E110}},
      {"CONSTANTINOPLE\nDONE\n",
       {" A word exceeds the maximum number of characters,  10", " Serious Input Error. Try again.", E110}},
      {"$LIST\n\nDONE\n", {" ", E110}},
      {"\nDONE\n", {" You must say something!", E110}},
      {"EXIT BEEP\nDONE\n", {E110}},  // EXIT first: quietly unmatched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    reset_all_options();
    MAINOPTS.BEEP = false;
    MODOPTS.CONSTANT = false;
    ScriptConsole script(c.typed);
    ENTER("", false);
    EXPECT_FALSE(MAINOPTS.BEEP);
    EXPECT_FALSE(MODOPTS.CONSTANT);
    const Lines log = script.log_lines();
    auto it = std::search(log.begin(), log.end(), c.log.begin(), c.log.end());
    EXPECT_NE(it, log.end());
  }
}

TEST_F(Enter, ALineWithATooLongWordChangesNothing) {
  // NOT and BEEP come before the 12-character word, which matches no
  // keyword: the line is not used in part (BEEP stays on, CONSTANT off), and
  // it is refused as a line that names something unknown is.
  MAINOPTS.BEEP = true;
  MODOPTS.CONSTANT = false;
  ScriptConsole script;
  ENTER("NOT BEEP CONSTANTINOP CONSTANT", true);
  EXPECT_TRUE(MAINOPTS.BEEP);
  EXPECT_FALSE(MODOPTS.CONSTANT);
  EXPECT_EQ(script.log_lines(),
            (Lines{"  > NOT BEEP CONSTANTINOP CONSTANT", " A word exceeds the maximum number of characters,  10",
                   " Serious Input Error. Try again.", E110}));
}

TEST_F(Enter, CheckShowsTheNamedSettingsInTheirFormats) {
  SIMPOPTS.DS_ITER = 3000;
  SIMPOPTS.DS_TOL = 0.25;
  ScriptConsole script;
  SETORSHOW("DS_TOL DS_ITER", true, /*SHOW=*/true, 25, " ", 1);
  // Table order, whatever the line's order; F20.18 by hand: 0.25 with 18 decimals.
  EXPECT_EQ(script.log_lines(), (Lines{"  > DS_TOL DS_ITER", " Current default for DS_ITER                   3000",
                                       " Current default for DS_TOL              0.250000000000000000"}));
  EXPECT_FALSE(std::filesystem::exists(SETTINGS_FILE));  // CHECK writes nothing
}

TEST_F(Enter, CheckOfTooShortANameIsNotRecognised) {
  ScriptConsole script("DS\n");
  SETORSHOW("", false, /*SHOW=*/true, 25, " ", 1);
  EXPECT_TRUE(contains(script.log_lines(), E110));
  EXPECT_EQ(script.screen_lines().front().substr(0, 1), "]");
}

TEST_F(Enter, SetAsksAndAlwaysRewritesTheSettings) {
  struct Case {
    const char* tail;
    const char* typed;
    int iter;
    double tol;
    bool error;
  };
  const Case cases[] = {
      {"DS_ITER", "500\n", 500, 1.0E-11, false},
      {"DS_I DS_T", "\n0.5\n", 3000, 0.5, false},   // empty answer keeps DS_ITER
      {"DS_ITER", "many\n", 3000, 1.0E-11, false},  // unreadable: kept
      {"", "\n", 3000, 1.0E-11, true},              // nothing said
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::filesystem::remove(SETTINGS_FILE);
    reset_all_options();
    SIMPOPTS.DS_TOL = 1.0E-11;
    ScriptConsole script(c.typed);
    SETORSHOW(c.tail, c.tail[0] != '\0', /*SHOW=*/false, 25, " ", 1);
    EXPECT_EQ(SIMPOPTS.DS_ITER, c.iter);
    EXPECT_DOUBLE_EQ(SIMPOPTS.DS_TOL, c.tol);
    EXPECT_EQ(contains(script.log_lines(), E110), c.error);
    if (c.error) {
      EXPECT_TRUE(contains(script.log_lines(), " You must say something!"));
    }
    ASSERT_TRUE(std::filesystem::exists(SETTINGS_FILE));
    std::ifstream in(SETTINGS_FILE);
    reset_all_options();
    read_settings(in);
    EXPECT_EQ(SIMPOPTS.DS_ITER, c.iter);
  }
}

TEST_F(Enter, SetShowsTheValueAndRefusesOneOutOfRange) {
  // Each named setting with a zero, a negative, a positive, an empty and an
  // unreadable answer, and the count past its limit. The count and the
  // tolerance of the simplex are sound only above zero, and the count only
  // up to 10000000: anything else read is refused and the value kept.
  const char* const POS = " The number must be positive; the current value is kept.";
  const char* const MOST = " The number must be at most 10000000; the current value is kept.";
  struct Case {
    const char* tail;
    const char* typed;
    int iter;             // DS_ITER afterwards (starts at 3000)
    double tol;           // DS_TOL afterwards (starts at 0.25)
    const char* refusal;  // nullptr: none
  };
  const Case cases[] = {
      {"DS_ITER", "-5\n", 3000, 0.25, POS},
      {"DS_ITER", "0\n", 3000, 0.25, POS},
      {"DS_ITER", "1\n", 1, 0.25, nullptr},
      {"DS_ITER", "10000000\n", 10000000, 0.25, nullptr},
      {"DS_ITER", "10000001\n", 3000, 0.25, MOST},
      {"DS_ITER", "2147483647\n", 3000, 0.25, MOST},
      {"DS_ITER", "\n", 3000, 0.25, nullptr},
      {"DS_ITER", "lots\n", 3000, 0.25, nullptr},
      {"DS_TOL", "-0.5\n", 3000, 0.25, POS},
      {"DS_TOL", "0\n", 3000, 0.25, POS},
      {"DS_TOL", "0.0\n", 3000, 0.25, POS},
      {"DS_TOL", "1.5E-9\n", 3000, 1.5E-9, nullptr},
      {"DS_TOL", "\n", 3000, 0.25, nullptr},
      {"DS_I DS_T", "0\n0.01\n", 3000, 0.01, POS},  // the second is taken, the first refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + " " + c.typed);
    reset_all_options();
    SIMPOPTS.DS_ITER = 3000;
    SIMPOPTS.DS_TOL = 0.25;
    ScriptConsole script(c.typed);
    SETORSHOW(c.tail, true, /*SHOW=*/false, 25, " ", 1);
    EXPECT_EQ(SIMPOPTS.DS_ITER, c.iter);
    EXPECT_DOUBLE_EQ(SIMPOPTS.DS_TOL, c.tol);
    const Lines log = script.log_lines();
    std::string screen;
    for (const std::string& l : script.screen_lines()) screen += l + "\n";
    for (const char* line : {POS, MOST}) {
      const bool said = c.refusal != nullptr && std::string(line) == c.refusal;
      EXPECT_EQ(contains(log, line), said) << line;
      EXPECT_EQ(screen.find(line) != std::string::npos, said) << line;
    }
    // The current value (the CHECK line) comes before the question.
    const bool iter = std::string(c.tail).starts_with("DS_I");
    const std::string current = iter ? " Current default for DS_ITER                   3000"
                                     : " Current default for DS_TOL              0.250000000000000000";
    const std::string asked = iter ? " New value of DS_ITER" : " New value of DS_TOL";
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], current);
    EXPECT_EQ(log[2], asked);
    // What was kept or taken reaches the settings file.
    std::ifstream in(SETTINGS_FILE);
    reset_all_options();
    read_settings(in);
    EXPECT_EQ(SIMPOPTS.DS_ITER, c.iter);
  }
}

}  // namespace
}  // namespace kebo
