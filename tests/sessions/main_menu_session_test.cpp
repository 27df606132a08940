#include <gtest/gtest.h>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::string E110 = numbered(" ERROR #110: Command not recognized.");
const std::string E113 = numbered(" ERROR #113: This command requires an active data file.");
const std::string TRY_AGAIN = "  Try again; type $LIST for a list of valid names.";
const std::vector<std::string> MENU_TOP = {"  ", " *** MAIN MENU ***", "  ", "  ", "  "};

// A run without data and without the path in the prompt, ending with EXIT.
SessionResult without_data(const std::string& commands) {
  Session s;
  s.files["KEBO.STS"] = settings_file([] { MAINOPTS.PATHPROMPT = false; });
  s.input = "$NONE\n" + commands + "EXIT\n\n";
  return run_session(s);
}

std::string typed(const std::string& line) {
  std::string s = ">" + line;
  s.resize(46, ' ');
  return s;
}

TEST(MainMenu, ShowsItsBannerAndHintAndEndsWithExit) {
  SessionResult r = without_data("");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> top = MENU_TOP;
  top.insert(top.end(), {" Enter HELP for a list of commands.", "  ", "  ", typed("EXIT")});
  EXPECT_TRUE(has_blocks(r.log(), {top, {" Session ended relatively normally"}}));
}

TEST(MainMenu, WordsAreMatchedOrRefused) {
  struct Case {
    const char* line;
    std::vector<std::string> log;  // what the log shows after the typed line
  };
  const Case cases[] = {
      {"qap", {E113}},  // needs data
      {"help", {E113}},
      {"LIST", {E113}},
      {"   ", {E113}},  // a blank line names no command
      {"QA", {" No match found for QA" + std::string(58, ' '), E110}},
      {"xyz", {" No match found for XYZ" + std::string(57, ' '), E110}},
      {"STRUCTURE", {numbered(" ERROR #163: Variable or command name too long for program"), E110}},
      {"$list", {" ", E110}},
      // SET runs without data (it takes EXIT as its line: nothing named).
      {"set", {"  > EXIT", E110}},
      {"SETTLE", {"  > EXIT", E110}},  // extra letters ignored
      {"imp", {" Please enter a name for the new output file you will save."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SessionResult r = without_data(std::string(c.line) + "\n");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> block = {typed(c.line)};
    block.insert(block.end(), c.log.begin(), c.log.end());
    EXPECT_TRUE(has_blocks(r.log(), {block}));
  }
}

TEST(MainMenu, RefusalsReturnToThePromptWithoutTheBanner) {
  SessionResult r = without_data("qap\nxyz\nset\nDS_TOL\n\n");
  // The banner shows at the start and after SET, not after the refusals.
  EXPECT_TRUE(has_blocks(r.log(), {MENU_TOP,
                                   {typed("qap"), E113, " Enter HELP for a list of commands."},
                                   {typed("set"), "  > DS_TOL", " Current default for DS_TOL              0.000000000010000000",
                                    " New value of DS_TOL"},
                                   MENU_TOP,
                                   {typed("EXIT")}}));
  EXPECT_EQ(r.log().find(" Enter HELP", r.log().find(typed("set"))), std::string::npos);  // hint gone
  EXPECT_NE(r.screen.find(TRY_AGAIN), std::string::npos);                                 // after the no-match line
}

TEST(MainMenu, ListWordsWithDollarList) {
  SessionResult r = without_data("$list\n");
  // Typed answers are not echoed on the screen, so the listing follows the
  // prompt; the names start in the first column.
  EXPECT_TRUE(has_blocks(
      r.screen, {{">MAKE", "STRUCTURE", "IMPORT", "CREATE", "HELP", "DROP", "DESCRIBE", "SAVE",  "NEW",  "LIST",
                  "DOS",   "ENTER",     "EXIT",   "PECK",   "QAP",  "SET",  "FAKE",     "CHECK", "VIEW", " "}}));
}

TEST(MainMenu, ExitAnsweredWithQReturnsToTheMenu) {
  SessionResult r = without_data("EXIT\nq\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{typed("EXIT")}, MENU_TOP, {typed("EXIT"), " Session ended relatively normally"}}));
}

TEST(MainMenu, DosDialogueEndsOnlyWithExitInCapitals) {
  // No line reaches a shell: EXIT ends the dialogue at once.
  SessionResult r = without_data("DOS\nEXIT\n");
  EXPECT_TRUE(has_blocks(
      r.screen, {{"> All typing will be passed on to a DOS interpreter,", " Until you type EXIT (all caps)."}}));
  EXPECT_TRUE(has_blocks(r.log(), {{typed("DOS")}, MENU_TOP, {typed("EXIT")}}));
}

// "touch NAME" lines of LENGTH characters, NAME unique to the length.
std::string touch_line(std::size_t length) {
  const std::string tag = "f" + std::to_string(length);
  return "touch " + std::string(length - 6 - tag.size(), 'x') + tag;
}
std::string touched(std::size_t length) { return touch_line(length).substr(6); }

TEST(MainMenu, DosLinesLongerThanTheFieldAreRefusedWholeAndNothingRuns) {
  // Lines of 40 to 50 characters; one of them the shape a user meets: a
  // 48-character name, then "&& echo made" (cut, it would make a file of
  // another name and never echo).
  std::string lines;
  for (std::size_t n = 40; n <= 50; ++n) lines += touch_line(n) + "\n";
  const std::string long_name = std::string(48, 'n');
  lines += "touch " + long_name + " && echo made > made.txt\n";
  SessionResult r = without_data("DOS\n" + lines + "EXIT\n");
  EXPECT_EQ(r.status, 0);
  for (std::size_t n = 40; n <= 50; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(r.files.count(touched(n)), n <= 45 ? 1U : 0U);
    const std::string refusal = " A DOS line may have at most 45 characters; this one has " + std::to_string(n) +
                                ". It was not run.";
    EXPECT_EQ(r.screen.find(refusal) != std::string::npos, n > 45);
  }
  EXPECT_EQ(r.files.count("made.txt"), 0U);
  for (const auto& [name, text] : r.files) EXPECT_EQ(name.find("nnnnnnnnnn"), std::string::npos) << name;
  // Nothing of the DOS dialogue goes to the log.
  EXPECT_EQ(r.log().find("may have at most"), std::string::npos);
}

TEST(MainMenu, CommandLinesLongerThanTheFieldAreRefusedWhole) {
  // With "Assume unrecognized command is DOS?" on, a line that begins with a
  // blank goes to the shell: up to 45 characters whole, a longer one not at
  // all. A longer command line is refused in the same way.
  Session s;
  s.files["fix.dat"] = "$NVAR:  1\nGroup Ego Alter Y\n1 1 2 1\n1 1 3 0\n1 2 1 1\n1 2 3 0\n1 3 1 1\n1 3 2 0\n";
  s.files["KEBO.STS"] = settings_file([] {
    MAINOPTS.PATHPROMPT = false;
    MAINOPTS.ASSUMEDOS = true;
    DATASET.DATANAME = "fix.dat";
  });
  const std::string list_line = "LIST" + std::string(42, ' ') + "x";  // 47 characters
  s.input = "\n\n " + touch_line(44) + "\n " + touch_line(45) + "\n " + touch_line(46) + "\n" + list_line + "\nEXIT\n\nn\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.count(touched(44)), 1U);  // 45 characters with the blank
  EXPECT_EQ(r.files.count(touched(45)), 0U);
  EXPECT_EQ(r.files.count(touched(46)), 0U);
  const std::string E = " A command line may have at most 45 characters; this one has ";
  EXPECT_TRUE(has_blocks(r.log(), {{"> " + touch_line(45), E + "46. Nothing was run."},
                                   {"> " + touch_line(46), E + "47. Nothing was run."},
                                   {">" + list_line, E + "47. Nothing was run."}}));
}

TEST(MainMenu, AnInterruptDuringADosCommandEndsTheCommandOnly) {
  // A Ctrl-C reaches the terminal's whole process group: here the shell
  // sends it to its own group, which is kebo's. The shell ends; kebo goes
  // on with the next line and ends normally.
  Session s;
  s.own_process_group = true;
  s.files["KEBO.STS"] = settings_file([] { MAINOPTS.PATHPROMPT = false; });
  s.input = "$NONE\nDOS\nkill -INT 0; touch not_reached\ntouch after\nEXIT\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.count("not_reached"), 0U);
  EXPECT_EQ(r.files.count("after"), 1U);
  EXPECT_TRUE(has_blocks(r.log(), {{typed("DOS")}, MENU_TOP, {typed("EXIT"), " Session ended relatively normally"}}));
}

TEST(MainMenu, EndOfInputAtThePromptEndsWithStatusZero) {
  Session s;
  s.input = "$NONE\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" *** MAIN MENU ***"}, {" Input ended."}}));
  // The screen says it too, on a line of its own after the unanswered prompt.
  EXPECT_TRUE(r.screen.ends_with(">\n Input ended.\n"));
}

TEST(MainMenu, PromptShowsTheCurrentFolderByDefault) {
  Session s;
  s.input = "$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  std::size_t at = r.log().find(">EXIT");
  ASSERT_NE(at, std::string::npos);
  std::size_t line_start = r.log().rfind('\n', at) + 1;
  EXPECT_EQ(r.log().substr(line_start, 5), "/tmp/");
}

}  // namespace
}  // namespace kebo::testing
