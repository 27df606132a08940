#include "console/match_words.h"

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

const std::string ERROR_110 = padded(" ERROR #110: Command not recognized.", 93);
const char* const TRY_AGAIN = "  Try again; type $LIST for a list of valid names.";
const char* const SERIOUS = " Serious Input Error. Try again.";
const char* const TOO_LONG = " A word exceeds the maximum number of characters,   8";

std::string no_match(const std::string& word) { return " No match found for " + padded(word, 45); }

// The matcher over a list of names, with its flags and results.
struct Matcher {
  std::vector<std::string> names;
  bool pick[8] = {};
  bool rev[8] = {};
  int npick = 0;
  bool ierr = true;
  bool retry = true;
  bool all = false;
  std::string saveline;

  explicit Matcher(std::vector<std::string> n) : names(std::move(n)) {
    for (std::string& s : names) s = padded(s, 8);
  }
  void run(const std::string& line, int idv = 0, int mode = 4, bool quietempty = false, bool trunc = false,
           int siglen = 0, int pagelen = 30) {
    std::string buffer = padded(line, 1055);
    INNERCHOOSE(pick, static_cast<int>(names.size()), names, ierr, idv, rev, 8, mode, all, pagelen, npick,
                /*MAXLEN=*/8, quietempty, saveline, retry, buffer, static_cast<int>(line.size()), trunc, siglen, " ,",
                2);
  }
  std::vector<int> picked() const {
    std::vector<int> p;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (pick[i]) p.push_back(static_cast<int>(i) + 1);
    }
    return p;
  }
  std::vector<int> reversed() const {
    std::vector<int> p;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (pick[i] && rev[i]) p.push_back(static_cast<int>(i) + 1);
    }
    return p;
  }
};

class MatchWords : public ::testing::Test {
 protected:
  void SetUp() override {
    DIALOGUE_MEMORY.reset();
    reset_all_options();
  }
};

// Names: 1 AGE, 2 SEX, 3 INCOME, 4 CLOSE, 5 EX; the dependent variable is SEX where a case says so.
TEST_F(MatchWords, WordsChooseNamesInModeFour) {
  struct Case {
    const char* line;
    int idv;
    std::vector<int> picked;
    std::vector<int> reversed;
    int npick;
    bool retry;
    Lines screen;  // the log gets the echo, then these lines less the try-again line
  };
  const Case cases[] = {
      {"AGE SEX", 0, {1, 2}, {}, 2, false, {}},
      {"AGE,SEX", 0, {1, 2}, {}, 2, false, {}},
      {"age, sex", 0, {1, 2}, {}, 2, false, {}},
      {"AGE* SEX", 0, {1, 2}, {1}, 2, false, {}},
      {"AGE*SEX", 0, {1, 2}, {1}, 2, false, {}},   // the character after the mark is read
      {"AGE*,SEX", 0, {1, 2}, {1}, 2, false, {}},  // a separator after the mark is passed over
      {"AGE,", 0, {1}, {}, 1, false, {}},
      {"AGE AGE", 0, {1}, {}, 1, false, {}},
      {"AGE* AGE", 0, {1}, {}, 1, false, {}},  // the last occurrence sets the mark
      {"  INCOME   CLOSE  ", 0, {3, 4}, {}, 2, false, {}},
      {"SEX", 2, {}, {}, 0, false, {" Can't include DV as IV"}},
      {"SEX*", 2, {2}, {2}, 1, false, {}},
      {"SEX* SEX", 2, {}, {}, 0, false, {" Can't include DV as IV"}},
      {"AGE,,SEX", 0, {1}, {}, 1, true, {ERROR_110, no_match(",SEX"), TRY_AGAIN}},
      {"AGE EXIT", 0, {1}, {}, 1, true, {ERROR_110, no_match("EXIT"), TRY_AGAIN}},
      {"LONGNAME9", 0, {}, {}, 0, true, {TOO_LONG, SERIOUS}},
      // After a name was chosen the rest of the line is ignored and the line
      // asked again, as after a word that matches nothing: the names before
      // stay chosen, and the list is never run cut short. A refused DV
      // chose nothing.
      {"AGE LONGNAME9 SEX", 0, {1}, {}, 1, true, {TOO_LONG, SERIOUS}},
      {"AGE* INCOME LONGNAME9", 0, {1, 3}, {1}, 2, true, {TOO_LONG, SERIOUS}},
      {"SEX LONGNAME9", 2, {}, {}, 0, true, {" Can't include DV as IV", TOO_LONG, SERIOUS}},
      {"LONGNAME9* AGE", 0, {}, {}, 0, true, {TOO_LONG, SERIOUS}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptConsole script;
    Matcher m({"AGE", "SEX", "INCOME", "CLOSE", "EX"});
    m.run(c.line, c.idv);
    EXPECT_EQ(m.picked(), c.picked);
    EXPECT_EQ(m.reversed(), c.reversed);
    EXPECT_EQ(m.npick, c.npick);
    EXPECT_FALSE(m.ierr);
    EXPECT_EQ(m.retry, c.retry);
    EXPECT_EQ(script.screen_lines(), c.screen);
    Lines log = {std::string("  > ") + c.line};
    for (const std::string& s : c.screen) {
      if (s != TRY_AGAIN) log.push_back(s);
    }
    EXPECT_EQ(script.log_lines(), log);
    std::string upper = c.line;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(m.saveline, padded(upper, 1055));
  }
}

TEST_F(MatchWords, ATooLongWordAfterEarlierLinesChoseAsksAgain) {
  // NPICK comes in at 1 from a line before: the too-long first word leaves
  // the choice as it was, and the line is asked again.
  ScriptConsole script;
  Matcher m({"AGE", "SEX"});
  m.pick[1] = true;
  m.npick = 1;
  m.run("LONGNAME9 AGE");
  EXPECT_EQ(m.picked(), std::vector<int>{2});
  EXPECT_EQ(m.npick, 1);
  EXPECT_FALSE(m.ierr);
  EXPECT_TRUE(m.retry);
  EXPECT_EQ(script.screen_lines(), (Lines{TOO_LONG, SERIOUS}));
}

TEST_F(MatchWords, KeywordsAndEmptyLines) {
  {
    ScriptConsole script;
    Matcher m({"AGE", "SEX"});
    m.run("EXIT");
    EXPECT_TRUE(m.ierr);
    EXPECT_FALSE(m.retry);
    EXPECT_EQ(script.screen_text(), "");
    EXPECT_EQ(script.log_lines(), Lines{"  > EXIT"});
  }
  {
    ScriptConsole script("\n");
    Matcher m({"AGE", "SEX", "INCOME"});
    m.run("$list", 0, 4, false, false, 0, /*pagelen=*/3);
    EXPECT_FALSE(m.ierr);
    EXPECT_TRUE(m.retry);
    EXPECT_TRUE(m.picked().empty());
    EXPECT_EQ(script.screen_lines(), (Lines{"AGE", "SEX", " Press <CR> to continue...", "INCOME", " "}));
    EXPECT_EQ(script.log_lines(), (Lines{"  > $list", " "}));
  }
  {
    // The page length setting serves when none is passed.
    MODOPTS.PAGELEN = 2;
    ScriptConsole script("\n\n");
    Matcher m({"AGE", "SEX"});
    m.run("$LIST", 0, 4, false, false, 0, PAGELEN_SETTING);
    EXPECT_EQ(script.screen_lines(),
              (Lines{"AGE", " Press <CR> to continue...", "SEX", " Press <CR> to continue...", " "}));
  }
  {
    ScriptConsole script;
    Matcher m({"AGE"});
    m.run("", 0, 4, /*quietempty=*/false);
    EXPECT_TRUE(m.ierr);
    EXPECT_TRUE(m.retry);
    EXPECT_EQ(script.screen_lines(), Lines{" You must say something!"});
    EXPECT_EQ(script.log_lines(), Lines{" You must say something!"});
  }
  {
    ScriptConsole script;
    Matcher m({"AGE"});
    m.run("", 0, 4, /*quietempty=*/true);
    EXPECT_FALSE(m.ierr);
    EXPECT_FALSE(m.retry);
    EXPECT_EQ(script.screen_text(), "");
    EXPECT_EQ(script.log_text(), "");
  }
}

TEST_F(MatchWords, ChoicesAccumulateOverLines) {
  ScriptConsole script;
  Matcher m({"AGE", "SEX", "INCOME"});
  m.run("AGE");
  m.run("AGE INCOME");
  EXPECT_EQ(m.picked(), (std::vector<int>{1, 3}));
  EXPECT_EQ(m.npick, 2);
}

TEST_F(MatchWords, ModeFiveTruncatesAbbreviatesAndTakesEvery) {
  {
    ScriptConsole script;
    Matcher m({"RECIPROC", "RECENT", "AGE"});
    m.run("every", 0, /*mode=*/5, false, true, 5);
    EXPECT_TRUE(m.all);
    EXPECT_EQ(m.npick, 3);
  }
  {
    // Truncated to 5: RECIPRO stands for RECIPROC; RECIX abbreviates it on 4.
    ScriptConsole script;
    Matcher m({"RECIPROC", "RECENT", "AGE"});
    m.run("RECIPRO AGE", 0, 5, false, true, 5);
    EXPECT_EQ(m.picked(), (std::vector<int>{1, 3}));
    Matcher m2({"RECIPROC", "RECENT", "AGE"});
    m2.run("RECIX", 0, 5, false, true, 5);
    EXPECT_EQ(m2.picked(), (std::vector<int>{1}));
    EXPECT_FALSE(m2.ierr);
    EXPECT_EQ(script.screen_text(), "");
  }
  {
    ScriptConsole script;
    Matcher m({"RECIPROC", "RECENT", "AGE"});
    m.run("RECXX", 0, 5, false, true, 5);
    EXPECT_TRUE(m.ierr);
    EXPECT_FALSE(m.retry);
    EXPECT_EQ(m.picked(), (std::vector<int>{1, 2}));  // the candidates stay flagged
    const Lines lines = {" Couldn't decide among the following:", " RECIPROC", " RECENT  "};
    EXPECT_EQ(script.screen_lines(), lines);
  }
  {
    // "*" is an ordinary character outside mode 4; EVERY only in mode 5.
    ScriptConsole script;
    Matcher m({"AGE", "EVERY"});
    m.run("EVERY", 0, /*mode=*/0);
    EXPECT_FALSE(m.all);
    EXPECT_EQ(m.picked(), (std::vector<int>{2}));
    m.run("AGE*", 0, 0);
    EXPECT_TRUE(m.retry);
  }
}

}  // namespace
}  // namespace kebo
