/*
 * Drives CHOOSE1VO with scripted answers and checks the one-based index it picks, its error and
 * logged flags, and the exact screen and log text. DIALOGUE_MEMORY carries the last choice from
 * one call to the next, so the fixture clears it before a test, and loops over cases reset or
 * overwrite it themselves. A ScriptConsole is set up before the chooser runs, because it supplies
 * the answers and captures the output. The screen shows prompts and messages, while the log also
 * holds the typed answers.
 */
#include "console/choose_var.h"

#include <gtest/gtest.h>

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

const std::string PROMPT = " " + padded("Select a dependent variable to use.", 42);
const char* const OFFER = " Press <CR> to re-use the following (or enter new):";
const char* const TRY_AGAIN = "  Try again; type $LIST for a list of valid names.";
const std::string ERROR_163 = padded(" ERROR #163: Variable or command name too long for program", 93);

std::string no_match(const std::string& answer) { return " No match found for " + padded(answer, 60); }
// An empty answer still produces a log line, so echo("") marks an Enter in the expected logs.
std::string echo(const std::string& answer) { return "  > " + padded(answer, 17); }

// The starting values are chosen to show what the call did: 77 is no valid index, so finding it
// afterwards means the choice was left alone, and ierr starts true so that a false must come from
// the call.
struct Choice {
  int ichoice = 77;
  bool ierr = true;
  bool logged = false;
};

// A fresh Choice is used for every call, so anything that carries over between two calls comes
// through DIALOGUE_MEMORY and not through these variables.
Choice choose(bool slot2 = false) {
  const std::vector<std::string> names = {"AGE     ", "SEX     ", "INCOME  "};
  Choice c;
  CHOOSE1VO(names, c.ichoice, c.ierr, 3, padded("dependent", 12), c.logged, slot2);
  return c;
}

class ChooseVar : public ::testing::Test {
 protected:
  void SetUp() override {
    DIALOGUE_MEMORY.reset();
    reset_all_options();
  }
};

// The blocks depend on their order, since each one starts from what the earlier ones left
// remembered.
TEST_F(ChooseVar, ChoicesAreRememberedPerSlotWithOneSharedLoggedFlag) {
  {
    ScriptConsole script("age\n");
    Choice c = choose();
    EXPECT_EQ(c.ichoice, 1);
    EXPECT_FALSE(c.ierr);
    EXPECT_FALSE(c.logged);
    EXPECT_EQ(script.screen_lines(), (Lines{PROMPT, " ", " > "}));
    EXPECT_EQ(script.log_lines(), (Lines{PROMPT, echo("age")}));
  }
  {
    // The $LN( prefix asks for the logged form and is taken off before the name is matched, so
    // INCOME gives 3 with logged set. No closing parenthesis is typed.
    ScriptConsole script("$LN(INCOME\n");
    Choice c = choose();
    EXPECT_EQ(c.ichoice, 3);
    EXPECT_TRUE(c.logged);
    EXPECT_EQ(script.screen_lines(), (Lines{PROMPT, OFFER, " " + padded("AGE", 60), " ", " > "}));
    EXPECT_EQ(script.log_lines(), (Lines{PROMPT, OFFER, " " + padded("AGE", 60), echo("$LN(INCOME")}));
  }
  {
    // An empty answer takes the remembered choice in its logged form.
    ScriptConsole script("\n");
    Choice c = choose();
    EXPECT_EQ(c.ichoice, 3);
    EXPECT_TRUE(c.logged);
    EXPECT_EQ(script.screen_lines(), (Lines{PROMPT, OFFER, " " + padded("INCOME", 60), " (logged form)", " ", " > "}));
  }
  {
    // Nothing remembered in the second slot: an empty answer asks again,
    // without a no-match line.
    ScriptConsole script("\nsex\n");
    Choice c = choose(/*slot2=*/true);
    EXPECT_EQ(c.ichoice, 2);
    EXPECT_FALSE(c.logged);
    // Typed text does not appear on the captured screen, so after the empty answer the repeated
    // prompt continues on the same line as " > ".
    EXPECT_EQ(script.screen_lines(), (Lines{PROMPT, " ", " > " + PROMPT, " ", " > "}));
    EXPECT_EQ(script.log_lines(), (Lines{PROMPT, echo(""), PROMPT, echo("sex")}));
  }
  {
    // The first slot still offers INCOME, but the shared flag now says unlogged.
    ScriptConsole script("\n");
    // Choosing sex in the second slot cleared the logged flag, so INCOME is offered here without
    // the " (logged form)" line that followed it two blocks earlier.
    Choice c = choose();
    EXPECT_EQ(c.ichoice, 3);
    EXPECT_FALSE(c.logged);
    EXPECT_EQ(script.screen_lines(), (Lines{PROMPT, OFFER, " " + padded("INCOME", 60), " ", " > "}));
  }
}

TEST_F(ChooseVar, FailedAnswersAskAgainAndOnlyTheFirstNoMatchIsShown) {
  // A closing parenthesis stays part of the word, so INCOME) matches nothing. AG fails too, as a
  // shortened name is not accepted, but it only brings the prompt back. EXIT then ends the call
  // with ierr set and the index untouched.
  ScriptConsole script("$LN(INCOME)\nAG\nEXIT\n");
  Choice c = choose();
  EXPECT_TRUE(c.ierr);
  EXPECT_EQ(c.ichoice, 77);
  EXPECT_EQ(script.screen_lines(),
            (Lines{PROMPT, " ", " > " + no_match("INCOME)"), TRY_AGAIN, PROMPT, " ", " > " + PROMPT, " ", " > "}));
  EXPECT_EQ(script.log_lines(),
            (Lines{PROMPT, echo("$LN(INCOME)"), no_match("INCOME)"), PROMPT, echo("AG"), PROMPT, echo("EXIT")}));
  EXPECT_EQ(DIALOGUE_MEMORY.variable_slot[0], padded("", 60));  // nothing remembered
}

TEST_F(ChooseVar, LongWordsAndListingsArePrintedOnEveryAttempt) {
  // The lower-case $ln( is not taken as the prefix, so the whole ten-character word counts as a
  // name and is too long. Its error appears although xyz had already failed, unlike a second
  // no-match.
  ScriptConsole script("xyz\n$ln(INCOME\n$LIST\nsex\n");
  Choice c = choose();
  EXPECT_EQ(c.ichoice, 2);
  EXPECT_EQ(script.screen_lines(),
            (Lines{PROMPT, " ", " > " + no_match("XYZ"), TRY_AGAIN, PROMPT, " ", " > " + ERROR_163, TRY_AGAIN, PROMPT,
                   " ", " > AGE", "SEX", "INCOME", " ", PROMPT, " ", " > "}));
}

// A word the load renamed (cut, or equal case aside to a name taken before,
// or holding a character a name may not) says the name it has here when it
// chooses nothing; an answer longer than the 17 characters read is refused
// whole rather than cut.
TEST_F(ChooseVar, ARenamedWordSaysItsNameHereAndALongAnswerIsRefused) {
  // Each pair holds the word from the file and then its name here. The lookup ignores case and
  // comes after $LN( is removed, so $LN(FRIENDSHIP2 still reports friendship2.
  const std::vector<NameAlias> aliases = {{"friendship2", "INCOME"}, {"$pay", "SEX"}, {"gone_one", "GONE"}};
  const std::string LONG_REFUSED = " An answer here may have at most 17 characters; this one has 18.";
  struct Case {
    const char* typed;
    int ichoice;
    Lines log;
  };
  const Case cases[] = {
      {"friendship2\nincome\n", 3, {PROMPT, echo("friendship2"), ERROR_163, " friendship2 is called INCOME here.",
                                      PROMPT, echo("income")}},
      {"$pay\nSEX\n", 2, {PROMPT, echo("$pay"), no_match("$PAY"), " $pay is called SEX here.", PROMPT, echo("SEX")}},
      {"$LN(FRIENDSHIP2\nAGE\n", 1, {PROMPT, echo("$LN(FRIENDSHIP2"), ERROR_163,
                                       " friendship2 is called INCOME here.", PROMPT, echo("AGE")}},
      // A header name whose variable is not among the names says nothing more.
      {"gone_one\nAGE\n", 1, {PROMPT, echo("gone_one"), no_match("GONE_ONE"), PROMPT, echo("AGE")}},
      // AGE and then SEX past column 17: cut, the answer would choose AGE.
      {"AGE              X\nSEX\n", 2, {PROMPT, echo("AGE              X"), LONG_REFUSED, PROMPT, echo("SEX")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Without this reset, the choice of the previous case would be offered and its lines would
    // appear in the log.
    DIALOGUE_MEMORY.reset();
    ScriptConsole script(c.typed);
    const std::vector<std::string> names = {"AGE     ", "SEX     ", "INCOME  "};
    Choice ch;
    CHOOSE1VO(names, ch.ichoice, ch.ierr, 3, padded("dependent", 12), ch.logged, false,
              Choose1Offer{.ALIASES = aliases});
    EXPECT_FALSE(ch.ierr);
    EXPECT_EQ(ch.ichoice, c.ichoice);
    EXPECT_EQ(script.log_lines(), c.log);
  }
}

TEST_F(ChooseVar, ARememberedNameThatCannotAnswerIsNotOffered) {
  struct Case {
    const char* what;
    std::string remembered;
    Choose1Offer offer;
    bool offered;
  };
  // The flags run parallel to the names. They limit what is offered and not what may be typed:
  // with SEX remembered, the offer is withheld, yet age is still accepted as 1.
  const bool only_income[] = {false, false, true};
  const std::vector<Case> cases = {
      {"in the list", "SEX", {}, true},
      {"dropped since (not in the list)", "EGOPAID", {}, false},
      {"an effect name, not a variable", "TRANSIT", {}, false},
      {"in the list but not valid here", "SEX", {.VALID = only_income}, false},
      {"valid here", "INCOME", {.VALID = only_income}, true},
      {"a deleting command remembers nothing", "SEX", {.REMEMBER = false}, false},
  };
  const std::vector<std::string> names = {"AGE", "SEX", "INCOME"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Writing the slot directly replaces whatever the previous case remembered, and allows names
    // such as EGOPAID that no answer could have stored.
    DIALOGUE_MEMORY.variable_slot[0] = padded(k.remembered, 60);
    // Enter, then a name: Enter takes the offer, or asks again in silence.
    ScriptConsole script("\nage\n");
    Choice c;
    CHOOSE1VO(names, c.ichoice, c.ierr, 3, "dependent", c.logged, false, k.offer);
    EXPECT_FALSE(c.ierr);
    const std::string log = script.log_text();
    EXPECT_EQ(log.find("No match found"), std::string::npos);
    if (k.offered) {
      // When the offer is made, Enter settles the call and the scripted age is left unread, so the
      // log ends at the empty echo.
      EXPECT_EQ(script.log_lines(), (Lines{PROMPT, OFFER, " " + padded(k.remembered, 60), echo("")}));
      EXPECT_EQ(c.ichoice, k.remembered == "SEX" ? 2 : 3);
    } else {
      EXPECT_EQ(script.log_lines(), (Lines{PROMPT, echo(""), PROMPT, echo("age")}));
      EXPECT_EQ(c.ichoice, 1);
    }
    // Only a chooser that remembers replaces the remembered name.
    const bool replaced = k.offer.REMEMBER;
    // For example, EGOPAID is not offered, so age is chosen and AGE replaces it; with REMEMBER
    // false, age is also chosen but SEX stays in the slot.
    EXPECT_EQ(DIALOGUE_MEMORY.variable_slot[0],
              padded(replaced ? (k.offered ? k.remembered : std::string("AGE")) : k.remembered, 60));
  }
}

TEST_F(ChooseVar, AnEmptyAnswerCanLeaveWhenNothingIsOffered) {
  DIALOGUE_MEMORY.variable_slot[0] = padded("SEX", 60);
  ScriptConsole script("\n");
  const std::vector<std::string> names = {"AGE", "SEX", "INCOME"};
  Choice c;
  // REMEMBER = false suppresses the offer of SEX, so Enter has nothing to take, and EMPTY_LEAVES
  // makes it end the call with ierr set instead of asking again.
  CHOOSE1VO(names, c.ichoice, c.ierr, 3, "unneeded", c.logged, false, {.REMEMBER = false, .EMPTY_LEAVES = true});
  EXPECT_TRUE(c.ierr);
  EXPECT_EQ(c.ichoice, 77);  // as the caller set it
  EXPECT_EQ(script.log_lines(), (Lines{" " + padded("Select a unneeded variable to use.", 42), echo("")}));
}

TEST_F(ChooseVar, TheRoleIsTheFirstWordOfTheLabel) {
  ScriptConsole script("SEX\n");
  const std::vector<std::string> names = {"AGE", "SEX X"};  // a name counts by its first word
  Choice c;
  // The role stops at the first blank, which is also why the padded and the bare "dependent" lead
  // to the same prompt in the tests above.
  CHOOSE1VO(names, c.ichoice, c.ierr, 2, "main effect", c.logged, false);
  EXPECT_EQ(c.ichoice, 2);
  EXPECT_EQ(script.screen_lines()[0], " " + padded("Select a main variable to use.", 42));
}

}  // namespace
}  // namespace kebo
