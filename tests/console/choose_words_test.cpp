#include "console/choose_words.h"

#include <gtest/gtest.h>

#include <algorithm>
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

const char* const OFFER = " Press <CR> to re-use the following (or enter new):";
const char* const OFFER_LOG = " Press\t <CR> to re-use the following (or enter new):";
const char* const ASK1 = " Input variables by name; separate with blanks; ";
const char* const ASK2 = " ignore end of line (don't press <CR> until done).";

// The re-ask after a refusal that had taken NAMES.
std::string taken(const std::string& names) {
  return " Taken so far: " + names + "; type the rest, or the whole list again, or <CR> for these alone.";
}

// The word chooser over names 1 AGE, 2 SEX, 3 INCOME, 4 CLOSE, 5 PAGE.
struct Words {
  std::vector<std::string> names = {"AGE     ", "SEX     ", "INCOME  ", "CLOSE   ", "PAGE    "};
  bool pick[8] = {true, true, true, true, true, true, true, true};
  bool rev[8] = {};
  int npick = -1;
  bool ierr = false;
  bool haveprev = true;
  bool all = true;

  void run(bool slot2 = false, int idv = 0, int mode = 4) {
    CHOOSEWORDS(pick, static_cast<int>(names.size()), names, ierr, idv, haveprev, rev, 8, mode, all, 30, npick, " ,", 2,
                /*MAXLEN=*/8, /*QUIETEMPTY=*/false, slot2);
  }
  std::vector<int> picked() const {
    std::vector<int> p;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (pick[i]) p.push_back(static_cast<int>(i) + 1);
    }
    return p;
  }
};

std::string remembered(int slot = 0) {
  const std::string& s = DIALOGUE_MEMORY.words_slot[static_cast<std::size_t>(slot)];
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

void remember(const std::string& answer, int slot = 0) {
  DIALOGUE_MEMORY.words_slot[static_cast<std::size_t>(slot)] = padded(answer, 1055);
}

class ChooseWords : public ::testing::Test {
 protected:
  void SetUp() override {
    DIALOGUE_MEMORY.reset();
    reset_all_options();
  }
};

TEST_F(ChooseWords, RepliesToTheOffer) {
  struct Case {
    const char* reply;
    std::vector<int> picked;
    const char* remembered;
  };
  const Case cases[] = {
      {"", {1, 2, 3}, "AGE SEX INCOME"}, {"+CLOSE", {1, 2, 3, 4}, "AGE SEX INCOME CLOSE"},
      {"-SEX", {1, 3}, "AGE INCOME"},    {"-income", {1, 2}, "AGE SEX"},
      {"CLOSE", {4}, "CLOSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    DIALOGUE_MEMORY.reset();
    remember("AGE SEX INCOME");
    ScriptConsole script(std::string(c.reply) + "\n");
    Words w;
    w.run();
    EXPECT_EQ(w.picked(), c.picked);
    EXPECT_EQ(w.npick, static_cast<int>(c.picked.size()));
    EXPECT_FALSE(w.ierr);
    EXPECT_FALSE(w.all);
    EXPECT_TRUE(w.haveprev);
    EXPECT_EQ(remembered(), c.remembered);
    EXPECT_EQ(script.screen_lines(), (Lines{OFFER, " AGE SEX INCOME", " ", " > "}));
    Lines log = {OFFER_LOG, " AGE SEX INCOME"};
    if (c.reply[0] == '-') log.push_back(std::string("  > ") + (c.reply + 1));  // the take-out line
    const char* processed = c.reply[0] == '\0'  ? "AGE SEX INCOME"
                            : c.reply[0] == '+' ? "AGE SEX INCOME CLOSE"
                            : c.reply[0] == '-' ? c.remembered
                                                : c.reply;
    if (c.reply[0] == '+') {
      // The remembered list and the names added are matched as two lines.
      log.push_back("  > AGE SEX INCOME");
      log.push_back("  > CLOSE");
    } else {
      log.push_back(std::string("  > ") + processed);
    }
    EXPECT_EQ(script.log_lines(), log);
  }
}

// A line of a list longer than the 1055 characters a line holds is refused
// whole with the limit and asked again: cut, a word across the limit would
// be matched cut (XZ as X), and the words after it dropped. The names of
// earlier lines stay; a list longer than a line goes on over continuation
// lines, and a "+" reply adds to a remembered list without a limit on the
// two together.
TEST_F(ChooseWords, ALineLongerThanALineHoldsIsRefusedWhole) {
  const std::string REFUSED_HEAD = " A line of a list may have at most 1055 characters; this one has ";
  const std::string REFUSED_TAIL =
      ". Nothing of it was taken: type it again, or end a line with \\ and go on on the next one.";
  auto refused = [&](std::size_t n) { return REFUSED_HEAD + std::to_string(n) + REFUSED_TAIL; };
  const std::string past = "AGE" + std::string(1053, ' ') + "CLOSE";     // CLOSE wholly past column 1055
  const std::string across = "AGE" + std::string(1050, ' ') + "INCOME";  // INCOME across it
  const std::string at_limit = "AGE" + std::string(1049, ' ') + "SEX";   // exactly 1055: taken
  struct Case {
    std::string typed;
    std::vector<int> picked;
    Lines log;
  };
  const Case cases[] = {
      {past + "\nSEX\n", {2}, {ASK1, ASK2, refused(past.size()), "  > SEX"}},
      {across + "\nPAGE\n", {5}, {ASK1, ASK2, refused(across.size()), "  > PAGE"}},
      {at_limit + "\n", {1, 2}, {ASK1, ASK2, "  > " + at_limit}},
      // Trailing blanks do not count against the limit.
      {"SEX" + std::string(1100, ' ') + "\n", {2}, {ASK1, ASK2, "  > SEX"}},
      // A continuation line past the limit is asked again; the first line stays.
      {"AGE \\\n" + across + "\nCLOSE\n", {1, 4}, {ASK1, ASK2, "  > AGE ", refused(across.size()), "  > CLOSE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 20));
    DIALOGUE_MEMORY.reset();
    ScriptConsole script(c.typed);
    Words w;
    w.haveprev = false;
    w.run();
    EXPECT_EQ(w.picked(), c.picked);
    EXPECT_EQ(w.npick, static_cast<int>(c.picked.size()));
    EXPECT_FALSE(w.ierr);
    EXPECT_EQ(script.log_lines(), c.log);
  }
  {
    // At the offer a reply past the limit is refused and the offer made again.
    remember("AGE SEX");
    ScriptConsole script("+" + across + "\n\n");
    Words w;
    w.run();
    EXPECT_EQ(w.picked(), (std::vector<int>{1, 2}));
    EXPECT_EQ(script.log_lines(), (Lines{OFFER_LOG, " AGE SEX", refused(across.size() + 1), OFFER_LOG, " AGE SEX",
                                         "  > AGE SEX"}));
  }
  {
    // "+" with a remembered list: the two are matched as two lines, so that
    // a remembered list and an addition of 1,000 characters each are taken
    // whole.
    remember("AGE SEX");
    const std::string added = std::string(1000, ' ') + "CLOSE PAGE";
    ScriptConsole script("+" + added + "\n");
    Words w;
    w.run();
    EXPECT_EQ(w.picked(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(remembered(), "AGE SEX CLOSE PAGE");
  }
}

// A word naming a name already in the list, or the dependent variable
// without its mark, is said (with the name the file's word has here when the
// load renamed it) and the list asked again: never run shorter than typed.
TEST_F(ChooseWords, ANameTypedTwiceOrTheDependentVariableIsSaidAndAskedAgain) {
  // The file had Age (AGE here) and age, which the load called SEX, and
  // $pay, which it called PAGE.
  const std::vector<NameAlias> aliases = {{"age", "SEX"}, {"$pay", "PAGE"}};
  struct Case {
    const char* typed;
    int idv;
    std::vector<int> picked;
    Lines log;
  };
  const Case cases[] = {
      {"SEX sex\nAGE\n", 0, {1, 2},
       {ASK1, ASK2, "  > SEX sex", " sex is SEX, already in the list.", taken("SEX"), ASK1, ASK2, "  > AGE"}},
      {"AGE age\nSEX\n", 0, {1, 2},
       {ASK1, ASK2, "  > AGE age", " age is AGE, already in the list; the file's age is called SEX here.",
        taken("AGE"), ASK1, ASK2, "  > SEX"}},
      {"CLOSE AGE* AGE\n\n", 0, {1, 4},
       {ASK1, ASK2, "  > CLOSE AGE* AGE", " AGE is AGE, already in the list.", taken("CLOSE AGE*"), ASK1, ASK2}},
      // The dependent variable (INCOME) without its mark is left out, the
      // names besides it kept and named; with the mark, it is taken.
      {"AGE INCOME SEX\n\n", 3, {1, 2},
       {ASK1, ASK2, "  > AGE INCOME SEX", " Can't include DV as IV", taken("AGE SEX"), ASK1, ASK2}},
      {"INCOME AGE SEX CLOSE\nPAGE\n", 3, {1, 2, 4, 5},
       {ASK1, ASK2, "  > INCOME AGE SEX CLOSE", " Can't include DV as IV", taken("AGE SEX CLOSE"), ASK1, ASK2,
        "  > PAGE"}},
      {"AGE INCOME SEX XYZ\n\n", 3, {1, 2},
       {ASK1, ASK2, "  > AGE INCOME SEX XYZ", " Can't include DV as IV",
        padded(" ERROR #110: Command not recognized.", 93), " No match found for " + padded("XYZ", 45),
        taken("AGE SEX"), ASK1, ASK2}},
      {"age\nINCOME*\n", 1, {3},
       {ASK1, ASK2, "  > age", " Can't include DV as IV",
        " age is AGE, the dependent variable; the file's age is called SEX here.", ASK1, ASK2, "  > INCOME*"}},
      // A word the load renamed without a cut matches nothing: its name here is said.
      {"AGE $pay\nPAGE\n", 0, {1, 5},
       {ASK1, ASK2, "  > AGE $pay", padded(" ERROR #110: Command not recognized.", 93),
        " No match found for " + padded("$PAY", 45), " $pay is called PAGE here.", taken("AGE"), ASK1, ASK2,
        "  > PAGE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DIALOGUE_MEMORY.reset();
    ScriptConsole script(c.typed);
    Words w;
    w.haveprev = false;
    CHOOSEWORDS(w.pick, 5, w.names, w.ierr, c.idv, w.haveprev, w.rev, 8, /*MODE=*/4, w.all, 30, w.npick, " ,", 2,
                /*MAXLEN=*/8, /*QUIETEMPTY=*/false, /*SLOT2=*/false, aliases);
    EXPECT_EQ(w.picked(), c.picked);
    EXPECT_EQ(w.npick, static_cast<int>(c.picked.size()));
    EXPECT_FALSE(w.ierr);
    EXPECT_EQ(script.log_lines(), c.log);
  }
}

// After a refusal, an answer that begins with the names taken so far, in
// their order (a reversal mark aside), is the whole list typed again: it
// replaces them and is checked as any list is. Any other answer is the rest.
TEST_F(ChooseWords, AListTypedAgainWholeAfterARefusalReplacesTheNamesTaken) {
  const std::string e110 = padded(" ERROR #110: Command not recognized.", 93);
  auto no_match = [](const std::string& word) { return " No match found for " + padded(word, 45); };
  struct Case {
    const char* typed;
    int idv;
    std::vector<int> picked;
    const char* remembered;  // "" after Enter, which takes the names without remembering them
    Lines log;
  };
  const Case cases[] = {
      {"AGE XYZ\nAGE SEX\n", 0, {1, 2}, "AGE SEX",
       {ASK1, ASK2, "  > AGE XYZ", e110, no_match("XYZ"), taken("AGE"), ASK1, ASK2, "  > AGE SEX"}},
      {"age, sex xyz\nAGE,SEX CLOSE\n", 0, {1, 2, 4}, "AGE SEX CLOSE",
       {ASK1, ASK2, "  > age, sex xyz", e110, no_match("XYZ"), taken("AGE SEX"), ASK1, ASK2, "  > AGE,SEX CLOSE"}},
      // The mark as typed the second time.
      {"AGE* XYZ\nAGE SEX\n", 0, {1, 2}, "AGE SEX",
       {ASK1, ASK2, "  > AGE* XYZ", e110, no_match("XYZ"), taken("AGE*"), ASK1, ASK2, "  > AGE SEX"}},
      // A name typed twice in the list typed again is still refused.
      {"SEX XYZ\nSEX AGE AGE\n\n", 0, {1, 2}, "",
       {ASK1, ASK2, "  > SEX XYZ", e110, no_match("XYZ"), taken("SEX"), ASK1, ASK2, "  > SEX AGE AGE",
        " AGE is AGE, already in the list.", taken("SEX AGE"), ASK1, ASK2}},
      // Another order is the rest: its first name is already in the list.
      {"AGE SEX XYZ\nSEX AGE CLOSE\n\n", 0, {1, 2}, "",
       {ASK1, ASK2, "  > AGE SEX XYZ", e110, no_match("XYZ"), taken("AGE SEX"), ASK1, ASK2, "  > SEX AGE CLOSE",
        " SEX is SEX, already in the list.", taken("AGE SEX"), ASK1, ASK2}},
      // Some of the names taken, not all, typed again alone: the rest, whose
      // name is already in the list; the other names taken stay.
      {"AGE SEX XYZ\nAGE\n\n", 0, {1, 2}, "",
       {ASK1, ASK2, "  > AGE SEX XYZ", e110, no_match("XYZ"), taken("AGE SEX"), ASK1, ASK2, "  > AGE",
        " AGE is AGE, already in the list.", taken("AGE SEX"), ASK1, ASK2}},
      // The rest after the names taken, as before.
      {"AGE XYZ\nCLOSE\n", 0, {1, 4}, "AGE CLOSE",
       {ASK1, ASK2, "  > AGE XYZ", e110, no_match("XYZ"), taken("AGE"), ASK1, ASK2, "  > CLOSE"}},
      // The whole list again over two lines: the first holds the first names taken.
      {"AGE SEX CLOSE XYZ\nAGE SEX\\\nCLOSE PAGE\n", 0, {1, 2, 4, 5}, "AGE SEX CLOSE PAGE",
       {ASK1, ASK2, "  > AGE SEX CLOSE XYZ", e110, no_match("XYZ"), taken("AGE SEX CLOSE"), ASK1, ASK2, "  > AGE SEX",
        "  > CLOSE PAGE"}},
      // The dependent variable left out; the list typed again without it.
      {"AGE INCOME SEX\nAGE SEX CLOSE\n", 3, {1, 2, 4}, "AGE SEX CLOSE",
       {ASK1, ASK2, "  > AGE INCOME SEX", " Can't include DV as IV", taken("AGE SEX"), ASK1, ASK2,
        "  > AGE SEX CLOSE"}},
      // Refused again: the names of the second line alone are taken.
      {"AGE SEX XYZ\nAGE SEX PAGE QQQ\n\n", 0, {1, 2, 5}, "",
       {ASK1, ASK2, "  > AGE SEX XYZ", e110, no_match("XYZ"), taken("AGE SEX"), ASK1, ASK2, "  > AGE SEX PAGE QQQ",
        e110, no_match("QQQ"), taken("AGE SEX PAGE"), ASK1, ASK2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DIALOGUE_MEMORY.reset();
    ScriptConsole script(c.typed);
    Words w;
    w.haveprev = false;
    w.ierr = false;
    w.run(/*slot2=*/false, c.idv);
    EXPECT_EQ(w.picked(), c.picked);
    EXPECT_EQ(w.npick, static_cast<int>(c.picked.size()));
    EXPECT_FALSE(w.ierr);
    EXPECT_EQ(remembered(), c.remembered);
    EXPECT_EQ(script.log_lines(), c.log);
  }
}

// Generated lists over the five names: a line refused after K names, then
// either those K names again with others after them (the whole list, which
// runs as typed the second time) or other names only (the rest, which joins
// them). Separators, case and marks vary.
TEST_F(ChooseWords, RetypedOrContinuedListsOnGeneratedCases) {
  const std::vector<std::string> base = {"AGE", "SEX", "INCOME", "CLOSE", "PAGE"};
  unsigned state = 71;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % n);
  };
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<int> order = {1, 2, 3, 4, 5};
    for (int i = 4; i > 0; --i) {
      std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(next(i + 1))]);
    }
    const int k = 1 + next(3);  // names before the refused word
    const bool whole = next(2) == 0;
    auto word = [&](int index, bool mark) {
      std::string w = base[static_cast<std::size_t>(index - 1)];
      if (next(2) == 0) w[0] = static_cast<char>(w[0] - 'A' + 'a');
      return w + (mark ? "*" : "");
    };
    auto separator = [&] { return next(3) == 0 ? std::string(",") : std::string(" "); };
    std::string first, second, expected;
    std::vector<int> picked;
    for (int i = 0; i < k; ++i) first += word(order[static_cast<std::size_t>(i)], false) + separator();
    first += "XYZ " + word(order[4], false);
    const int extra = next(5 - k);  // further names in the second line
    std::vector<int> second_names;
    if (whole) {
      for (int i = 0; i < k + extra; ++i) second_names.push_back(order[static_cast<std::size_t>(i)]);
    } else {
      for (int i = 0; i < k; ++i) picked.push_back(order[static_cast<std::size_t>(i)]);
      for (int i = k; i < k + std::max(extra, 1); ++i) second_names.push_back(order[static_cast<std::size_t>(i)]);
    }
    for (std::size_t i = 0; i < second_names.size(); ++i) {
      const bool mark = next(4) == 0;
      second += (i ? separator() : std::string()) + word(second_names[i], mark);
      picked.push_back(second_names[i]);
    }
    for (int index : picked) {
      if (!expected.empty()) expected += ' ';
      expected += base[static_cast<std::size_t>(index - 1)];
    }
    SCOPED_TRACE(first + " / " + second);
    DIALOGUE_MEMORY.reset();
    ScriptConsole script(first + "\n" + second + "\n");
    Words w;
    w.haveprev = false;
    w.ierr = false;
    w.run();
    std::vector<int> sorted = picked;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(w.picked(), sorted);
    EXPECT_FALSE(w.ierr);
    EXPECT_EQ(script.log_text().find("already in the list"), std::string::npos);
    // The remembered answer: the names in the order they were taken, marks aside.
    std::string kept = remembered();
    kept.erase(std::remove(kept.begin(), kept.end(), '*'), kept.end());
    EXPECT_EQ(kept, expected);
  }
}

TEST_F(ChooseWords, TakingOutANameThatIsNotListedOffersAgain) {
  remember("AGE SEX INCOME");
  ScriptConsole script("-XYZ\n\n");
  Words w;
  w.run();
  EXPECT_EQ(w.picked(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(remembered(), "AGE SEX INCOME");
  const std::string e110 = padded(" ERROR #110: Command not recognized.", 93);
  const std::string e161 = padded(" ERROR #161: You must enter at least one effect or independent variable.", 93);
  const std::string no_match = " No match found for " + padded("XYZ", 45);
  EXPECT_EQ(script.screen_lines(),
            (Lines{OFFER, " AGE SEX INCOME", " ", " > " + e110, no_match,
                   "  Try again; type $LIST for a list of valid names.", e161, OFFER, " AGE SEX INCOME", " ", " > "}));
  EXPECT_EQ(script.log_lines(), (Lines{OFFER_LOG, " AGE SEX INCOME", "  > XYZ", e110, no_match, e161, OFFER_LOG,
                                       " AGE SEX INCOME", "  > AGE SEX INCOME"}));
}

TEST_F(ChooseWords, TakingOutRemovesWholeNamesOnly) {
  struct Case {
    const char* before;
    const char* reply;
    const char* edited;  // the answer as edited, echoed into the log
    const char* after;   // the choice remembered
    std::vector<int> picked;
  };
  const Case cases[] = {
      {"AGE PAGE SEX", "-AGE", "PAGE SEX", "PAGE SEX", {2, 5}},
      {"AGE,SEX", "-age", "SEX", "SEX", {2}},
      {"SEX,AGE,INCOME", "-AGE", "SEX,INCOME", "SEX INCOME", {2, 3}},
      {"AGE* SEX", "-AGE", "SEX", "SEX", {2}},
      {"SEX AGE*", "-AGE", "SEX", "SEX", {2}},
      {"AGE SEX AGE", "-AGE", "SEX", "SEX", {2}},
      {"AGE SEX INCOME", "-AGE,INCOME", "SEX", "SEX", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + c.reply);
    DIALOGUE_MEMORY.reset();
    remember(c.before);
    ScriptConsole script(std::string(c.reply) + "\n");
    Words w;
    w.run();
    EXPECT_EQ(w.picked(), c.picked);
    EXPECT_EQ(script.log_lines().back(), std::string("  > ") + c.edited);
    EXPECT_EQ(remembered(), c.after);
  }
}

TEST_F(ChooseWords, NewAnswersAndContinuationLines) {
  {
    // A backslash continues the answer; the matcher sees each line.
    ScriptConsole script("AGE SEX\\\nINCOME\n");
    Words w;
    w.haveprev = false;
    w.run();
    EXPECT_EQ(w.picked(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(w.haveprev);
    EXPECT_EQ(remembered(), "AGE SEX INCOME");
    EXPECT_EQ(script.screen_lines(), (Lines{ASK1, ASK2, " >  > "}));
    EXPECT_EQ(script.log_lines(), (Lines{ASK1, ASK2, "  > AGE SEX", "  > INCOME"}));
  }
  {
    // An empty line after a backslash ends the call without remembering.
    remember("CLOSE");
    ScriptConsole script("AGE\\\n\n");
    Words w;
    w.haveprev = false;
    w.run();
    EXPECT_EQ(w.picked(), (std::vector<int>{1}));
    EXPECT_FALSE(w.haveprev);
    EXPECT_EQ(remembered(), "CLOSE");
  }
  {
    // An empty first answer chooses nothing and leaves the flag as it came.
    remember("X");  // one character: not offered
    ScriptConsole script("\n");
    Words w;
    w.ierr = true;
    w.run();
    EXPECT_TRUE(w.picked().empty());
    EXPECT_EQ(w.npick, 0);
    EXPECT_TRUE(w.ierr);
    EXPECT_EQ(script.screen_lines(), (Lines{ASK1, ASK2, " If you want to get out of here, type EXIT", " > "}));
  }
}

TEST_F(ChooseWords, WhatIsRememberedIsTheChoiceMade) {
  {
    // A retry keeps AGE; the remembered answer holds both names.
    ScriptConsole script("AGE XYZ\nSEX\n");
    Words w;
    w.run();
    EXPECT_EQ(w.picked(), (std::vector<int>{1, 2}));
    EXPECT_EQ(w.npick, 2);
    EXPECT_EQ(remembered(), "AGE SEX");
    ScriptConsole again("\n");
    Words w2;
    w2.run();
    EXPECT_EQ(w2.picked(), (std::vector<int>{1, 2}));
  }
  {
    // Reversal marks are kept; a refused dependent variable is not
    // remembered (the list is asked again, and the next line adds to it).
    DIALOGUE_MEMORY.reset();
    ScriptConsole script("age* INCOME sex\nCLOSE\n");
    Words w;
    w.run(false, /*idv=*/2);
    EXPECT_EQ(w.picked(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(remembered(), "AGE* INCOME CLOSE");
  }
  {
    // EXIT leaves the remembered answer and HAVEPREV as they were.
    DIALOGUE_MEMORY.reset();
    remember("AGE SEX");
    ScriptConsole script("EXIT\n");
    Words w;
    w.run();
    EXPECT_TRUE(w.ierr);
    EXPECT_TRUE(w.picked().empty());
    EXPECT_EQ(remembered(), "AGE SEX");
    Words w2;
    w2.haveprev = false;
    ScriptConsole again("EXIT\n");
    w2.run();
    EXPECT_FALSE(w2.haveprev);
  }
}

TEST_F(ChooseWords, ALongWordIsAskedAgainNamingTheNamesTaken) {
  // A word longer than a name matches nothing: the line is asked again and
  // the names before it stay taken, named in one line, so the list that runs
  // is the one typed. A header name the load cut (friendship1, here INCOME)
  // says its name here; one whose variable is gone (dropped_one) does not.
  const char* const TOO_LONG = " A word exceeds the maximum number of characters,   8";
  const char* const SERIOUS = " Serious Input Error. Try again.";
  const std::vector<NameAlias> aliases = {{"friendship1", "INCOME"}, {"dropped_one", "GONE"}};
  struct Case {
    const char* typed;
    std::vector<int> picked;
    bool ierr;
    const char* remembered;  // "" when the answer is not remembered
    Lines log;
  };
  const Case cases[] = {
      {"AGE LONGNAME9 SEX\nSEX\n",
       {1, 2},
       false,
       "AGE SEX",
       {ASK1, ASK2, "  > AGE LONGNAME9 SEX", TOO_LONG, SERIOUS, taken("AGE"), ASK1, ASK2, "  > SEX"}},
      {"age friendship1 sex\nINCOME SEX\n",
       {1, 2, 3},
       false,
       "AGE INCOME SEX",
       {ASK1, ASK2, "  > age friendship1 sex", TOO_LONG, " friendship1 is called INCOME here.", SERIOUS, taken("AGE"),
        ASK1, ASK2, "  > INCOME SEX"}},
      {"FRIENDSHIP1* AGE\nINCOME*\n",
       {3},
       false,
       "INCOME*",
       {ASK1, ASK2, "  > FRIENDSHIP1* AGE", TOO_LONG, " friendship1 is called INCOME here.", SERIOUS, ASK1, ASK2,
        "  > INCOME*"}},
      {"AGE DROPPED_ONE\nCLOSE\n",
       {1, 4},
       false,
       "AGE CLOSE",
       {ASK1, ASK2, "  > AGE DROPPED_ONE", TOO_LONG, SERIOUS, taken("AGE"), ASK1, ASK2, "  > CLOSE"}},
      // Enter after the retry runs the names taken, as the line said.
      {"SEX,AGE LONGNAME9\n\n",
       {1, 2},
       false,
       "",
       {ASK1, ASK2, "  > SEX,AGE LONGNAME9", TOO_LONG, SERIOUS, taken("SEX AGE"), ASK1, ASK2}},
      {"AGE LONGNAME9\nEXIT\n",
       {1},
       true,
       "",
       {ASK1, ASK2, "  > AGE LONGNAME9", TOO_LONG, SERIOUS, taken("AGE"), ASK1, ASK2, "  > EXIT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DIALOGUE_MEMORY.reset();
    ScriptConsole script(c.typed);
    Words w;
    w.haveprev = false;
    w.ierr = false;
    CHOOSEWORDS(w.pick, 5, w.names, w.ierr, 0, w.haveprev, w.rev, 8, /*MODE=*/4, w.all, 30, w.npick, " ,", 2,
                /*MAXLEN=*/8, /*QUIETEMPTY=*/false, /*SLOT2=*/false, aliases);
    EXPECT_EQ(w.picked(), c.picked);
    EXPECT_EQ(w.npick, static_cast<int>(c.picked.size()));
    EXPECT_EQ(w.ierr, c.ierr);
    EXPECT_EQ(remembered(), c.remembered);
    EXPECT_EQ(script.log_lines(), c.log);
  }
  {
    // A take-out list with a long word takes nothing out: the offer again.
    remember("AGE SEX INCOME");
    ScriptConsole script("-AGE LONGNAME9\n\n");
    Words w;
    w.run();
    EXPECT_EQ(w.picked(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(remembered(), "AGE SEX INCOME");
    EXPECT_EQ(script.log_lines(), (Lines{OFFER_LOG, " AGE SEX INCOME", "  > AGE LONGNAME9", TOO_LONG, SERIOUS,
                                         OFFER_LOG, " AGE SEX INCOME", "  > AGE SEX INCOME"}));
  }
}

TEST_F(ChooseWords, SlotsAreSeparateAndModeFiveNeverOffers) {
  remember("AGE SEX", 0);
  remember("INCOME CLOSE", 1);
  {
    ScriptConsole script("\n");
    Words w;
    w.run(/*slot2=*/true);
    EXPECT_EQ(w.picked(), (std::vector<int>{3, 4}));
    EXPECT_EQ(script.screen_lines()[1], " INCOME CLOSE");
  }
  {
    ScriptConsole script("every\n");
    Words w;
    w.run(false, 0, /*mode=*/5);
    EXPECT_TRUE(w.haveprev);
    EXPECT_TRUE(w.all);
    EXPECT_EQ(w.npick, 5);
    EXPECT_EQ(script.screen_lines(), (Lines{" > "}));  // two separators: no separator line
  }
  EXPECT_EQ(remembered(0), "AGE SEX INCOME CLOSE PAGE");
  EXPECT_EQ(remembered(1), "INCOME CLOSE");
}

TEST_F(ChooseWords, OneSeparatorIsNamedOutsideModeFour) {
  ScriptConsole script("age,sex\n");
  Words w;
  w.haveprev = false;
  CHOOSEWORDS(w.pick, 5, w.names, w.ierr, 0, w.haveprev, w.rev, 8, /*MODE=*/0, w.all, 30, w.npick, ",", 1, 8, false,
              false);
  EXPECT_EQ(w.picked(), (std::vector<int>{1, 2}));
  EXPECT_EQ(script.screen_lines(), (Lines{" (Be sure to separate values with ',')", " > "}));
  EXPECT_EQ(script.log_lines(), (Lines{" (Be sure to separate values with ',')", "  > age,sex"}));
}

}  // namespace
}  // namespace kebo
