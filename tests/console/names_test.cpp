/*
 * Checks the lookup of a typed word in a list of names, and the paged listing of those names. The
 * tests go through the getname helper, which fills in the arguments that seldom change and gathers
 * the three results in an Outcome. GETNAME works on the caller's strings in place: it upper-cases
 * the answer and the list entries it examines, so tests that depend on the original spelling build
 * fresh ones. DIALOGUE_MEMORY and the options are shared by the whole program and are reset before
 * each test.
 */
#include "console/names.h"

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

// Pads every entry to 60 characters, the same width as the typed answers. The width shows in the
// output, since GETNAME prints names and answers with their trailing blanks.
std::vector<std::string> names60(std::vector<std::string> names) {
  for (std::string& n : names) n = padded(n, 60);
  return names;
}

std::vector<std::string> command_words() {
  return names60({"MAKE", "STRUCTURE", "IMPORT", "CREATE", "HELP", "DROP", "DESCRIBE", "SAVE", "NEW", "LIST", "DOS",
                  "ENTER", "EXIT", "PECK", "QAP", "SET", "FAKE", "CHECK", "VIEW"});
}

const std::string ERROR_163 = padded(" ERROR #163: Variable or command name too long for program", 93);
const char* const TRY_AGAIN = "  Try again; type $LIST for a list of valid names.";

class Names : public ::testing::Test {
 protected:
  // The "$list" case passes no page length, so a setting left behind by another test could change
  // where a listing pauses.
  void SetUp() override {
    DIALOGUE_MEMORY.reset();
    reset_all_options();
  }
};

struct Outcome {
  bool ierr;
  int ichoice;
  bool retry;
};

Outcome getname(std::string& answer, std::vector<std::string>& names, bool abbrev, bool blankok, bool silent = false,
                int maxsig = 3) {
  // The flag is an input as well as a result: true on entry asks GETNAME to keep quiet about a
  // failed match. 77 is no valid position in these lists, so finding it afterwards means that no
  // choice was written. Retry starts true so that a test can see it being cleared.
  Outcome o{silent, 77, true};
  GETNAME(answer, names, o.ierr, o.ichoice, static_cast<int>(names.size()), abbrev, maxsig, 8, blankok, o.retry);
  return o;
}

TEST_F(Names, GetNameMatchesCommandWordsExactlyThenByAbbreviation) {
  struct Case {
    const char* typed;
    int ichoice;  // 77: kept
    bool ierr;
  };
  // Abbreviations are decided on the first three letters (maxsig): STRX finds STRUCTURE through
  // STR, and MAKEFILE finds MAKE through MAK. ST is shorter than that and matches nothing. "exit"
  // is an ordinary choice here because EXIT is in the list, so retry stays true.
  const Case cases[] = {
      {"STRUCTUR", 2, false}, {"structur", 2, false}, {"str", 2, false},  {"STRX", 2, false}, {"MAKEFILE", 1, false},
      {"EXITNOW", 13, false}, {"exit", 13, false},    {"qap", 15, false}, {"ST", 77, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script;
    // Rebuilt for each case, because GETNAME may change the entries and one case must not affect
    // the next.
    std::vector<std::string> words = command_words();
    std::string answer = padded(c.typed, 60);
    Outcome o = getname(answer, words, /*abbrev=*/true, /*blankok=*/true);
    EXPECT_EQ(o.ichoice, c.ichoice);
    EXPECT_EQ(o.ierr, c.ierr);
    EXPECT_TRUE(o.retry);
    std::string upper = c.typed;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(answer, padded(upper, 60));
    if (c.ierr) {
      const std::string no_match = " No match found for " + padded(upper, 60);
      EXPECT_EQ(script.screen_lines(), (Lines{no_match, TRY_AGAIN}));
      // The hint to try again is for the screen only and is not logged.
      EXPECT_EQ(script.log_lines(), Lines{no_match});
    } else {
      EXPECT_EQ(script.screen_text(), "");
    }
  }
}

TEST_F(Names, GetNameRefusesATooLongWordEvenWhenSilent) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    ScriptConsole script;
    std::vector<std::string> words = command_words();
    // Nine letters against the limit of 8 that getname passes. STRUCTUR, with eight, is accepted
    // in the test above.
    std::string answer = padded("structure", 60);
    Outcome o = getname(answer, words, true, true, silent);
    EXPECT_TRUE(o.ierr);
    EXPECT_EQ(o.ichoice, 77);
    EXPECT_EQ(answer, padded("structure", 60));  // not upper-cased
    EXPECT_EQ(script.screen_lines(), (Lines{ERROR_163, TRY_AGAIN}));
    EXPECT_EQ(script.log_lines(), Lines{ERROR_163});
  }
}

TEST_F(Names, GetNameListsTheCandidatesOfAnUndecidableAbbreviation) {
  ScriptConsole script;
  std::vector<std::string> names = names60({"agency", "AGENT", "SEX"});
  std::string answer = padded("AGE", 60);
  Outcome o = getname(answer, names, true, true);
  EXPECT_TRUE(o.ierr);
  // AGENCY and AGENT share the letters AGE, so neither wins. The choice is overwritten all the
  // same, which means a caller must look at ierr before using ichoice.
  EXPECT_EQ(o.ichoice, 2);  // the last candidate
  EXPECT_TRUE(o.retry);
  const Lines lines = {" Couldn't decide among the following:", " " + padded("AGENCY", 60), " " + padded("AGENT", 60)};
  EXPECT_EQ(script.screen_lines(), lines);
  EXPECT_EQ(script.log_lines(), lines);
  EXPECT_EQ(names[0], padded("AGENCY", 60));  // the exact pass upper-cases the entries it examines
}

TEST_F(Names, GetNameKeywordsBlankAnswersAndSilence) {
  std::vector<std::string> names = names60({"AGE", "SEX"});
  {
    ScriptConsole script;
    std::string answer = padded("exit", 60);
    // EXIT is not among these names, so it acts as a keyword: ierr is set and retry cleared, which
    // tells the caller to stop asking. "$list" below also sets ierr but leaves retry true.
    Outcome o = getname(answer, names, true, true);
    EXPECT_TRUE(o.ierr);
    EXPECT_FALSE(o.retry);
    EXPECT_EQ(script.screen_text(), "");
  }
  {
    ScriptConsole script;
    std::string answer = padded("$list", 60);
    Outcome o = getname(answer, names, true, true);
    EXPECT_TRUE(o.ierr);
    EXPECT_TRUE(o.retry);
    EXPECT_EQ(script.screen_lines(), (Lines{"AGE", "SEX", " "}));
    EXPECT_EQ(script.log_lines(), Lines{" "});
  }
  // An answer that starts with a blank counts as blank even if a name follows, so " AGE" does not
  // choose AGE.
  for (const char* typed : {"", " AGE"}) {
    SCOPED_TRACE(typed);
    ScriptConsole script;
    std::string answer = padded(typed, 60);
    Outcome o = getname(answer, names, true, /*blankok=*/true);
    EXPECT_FALSE(o.ierr);
    EXPECT_EQ(o.ichoice, 77);
    EXPECT_EQ(script.screen_text(), "");
    answer = padded(typed, 60);
    o = getname(answer, names, true, /*blankok=*/false);
    EXPECT_TRUE(o.ierr);
    // These lines all come from the second call; the first, with blankok true, printed nothing to
    // the same console.
    EXPECT_EQ(script.screen_lines(), (Lines{" No match found for " + padded(typed, 60), TRY_AGAIN}));
  }
  {
    ScriptConsole script;
    std::string answer = padded("XYZ", 60);
    // Silence hides the messages but not the failure: ierr is still true on return.
    Outcome o = getname(answer, names, true, true, /*silent=*/true);
    EXPECT_TRUE(o.ierr);
    EXPECT_EQ(script.screen_text(), "");
    EXPECT_EQ(script.log_text(), "");
  }
  {
    // Without abbreviations, a part of a name matches nothing.
    ScriptConsole script;
    std::vector<std::string> incomes = names60({"INCOME"});
    std::string answer = padded("INC", 60);
    Outcome o = getname(answer, incomes, /*abbrev=*/false, false);
    EXPECT_TRUE(o.ierr);
    EXPECT_EQ(o.ichoice, 77);
  }
}

TEST_F(Names, ListVarsPausesAfterEachPageOfPagelenMinusOneNames) {
  std::vector<std::string> names;
  for (int i = 1; i <= 30; ++i) names.push_back(padded("V" + std::to_string(i), 8));
  const std::string pause = " Press <CR> to continue...";
  {
    ScriptConsole script("\n");
    LISTVARS(names, 29, 30);
    Lines want(names.begin(), names.begin() + 29);
    // Names are listed without their padding. The longest, V30, leaves five blanks in a width of
    // 8, so find() always has a blank to return.
    for (std::string& w : want) w.erase(w.find(' '));
    want.push_back(pause);
    EXPECT_EQ(script.screen_lines(), want);
    EXPECT_EQ(script.log_text(), "");
  }
  {
    ScriptConsole script("\n");
    LISTVARS(names, 30, 30);
    Lines lines = script.screen_lines();
    ASSERT_EQ(lines.size(), 31u);
    // A page length of 30 gives 29 names and then the pause. V30 starts a second page that is not
    // full, so no pause follows it and one scripted key press is enough.
    EXPECT_EQ(lines[29], pause);
    EXPECT_EQ(lines[30], "V30");
  }
  {
    // A page length of 2 or less pauses after every name; a name shows its first word.
    ScriptConsole script("\n\n");
    LISTVARS(names60({"AB CD", "EF"}), 2, 2);
    EXPECT_EQ(script.screen_lines(), (Lines{"AB", pause, "EF", pause}));
  }
  ScriptConsole script;
  LISTVARS(names, 0, 30);
  EXPECT_EQ(script.screen_text(), "");
}

}  // namespace
}  // namespace kebo
