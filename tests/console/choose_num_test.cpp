#include "console/choose_num.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/dialogue_memory.h"
#include "options.h"
#include "platform/console.h"

namespace kebo {
namespace {

using Lines = std::vector<std::string>;

const char* const ASK1 = " Input all groups by number; separate with blanks; ";
const char* const ASK2 = " ignore end of line (don't press <CR> until all done).";
const char* const REFUSED = " Serious Input Error. Try again.";
const char* const TAKEN_1 = " Taken so far: 1; type the rest, or the whole list again, or <CR> for these alone.";

// Groups 1..100 of which 1..20 exist (less any named absent); the chooser's
// tables and results, with one spare STACK entry after the 100 to catch a
// write past the end.
struct Groups {
  std::array<bool, 100> numin{};
  std::array<bool, 100> donum{};
  std::array<int, 101> stack{};
  int nchosen = -1;
  bool ierr = true;
  bool allchosen = true;

  explicit Groups(std::vector<int> absent = {}) {
    for (int g = 1; g <= 20; ++g) numin[static_cast<std::size_t>(g - 1)] = true;
    for (int g : absent) numin[static_cast<std::size_t>(g - 1)] = false;
    stack.fill(-1);
  }
  void choose(bool emptyall = false) {
    CHOOSE_NUM(donum, numin, std::span<int>(stack.data(), 100), nchosen, ierr, 100, "group", emptyall, allchosen);
  }
  std::vector<int> stacked() const { return std::vector<int>(stack.begin(), stack.begin() + std::max(nchosen, 0)); }
  std::vector<int> marked() const {
    std::vector<int> m;
    for (int g = 1; g <= 100; ++g) {
      if (donum[static_cast<std::size_t>(g - 1)]) m.push_back(g);
    }
    return m;
  }
};

class ChooseNum : public ::testing::Test {
 protected:
  void SetUp() override {
    DIALOGUE_MEMORY.reset();
    reset_all_options();
  }
};

TEST_F(ChooseNum, NumbersAndRangesAreChosenInTheOrderTyped) {
  struct Case {
    const char* typed;
    std::vector<int> stack;
    std::vector<int> marks;
  };
  const Case cases[] = {
      {"1 3 5", {1, 3, 5}, {1, 3, 5}},
      {"2-4,7", {2, 3, 4, 7}, {2, 3, 4, 7}},
      {"4-2", {}, {}},
      {"1-2-3", {2, 3}, {2, 3}},  // the second hyphen starts a new range
      {"3 3", {3, 3}, {3}},
      {"7,1", {7, 1}, {1, 7}},
      {"+3", {3}, {3}},
      {"1-100", {}, {}},  // filled in below: every group that exists
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(std::string(c.typed) + "\n");
    Groups g;
    g.choose();
    std::vector<int> stack = c.stack;
    std::vector<int> marks = c.marks;
    if (std::string(c.typed) == "1-100") {
      for (int k = 1; k <= 20; ++k) stack.push_back(k);
      marks = stack;
    }
    EXPECT_FALSE(g.ierr);
    EXPECT_FALSE(g.allchosen);
    EXPECT_EQ(g.stacked(), stack);
    EXPECT_EQ(g.marked(), marks);
    EXPECT_EQ(script.screen_lines(), (Lines{ASK1, ASK2, " > "}));
    EXPECT_EQ(script.log_lines(), (Lines{ASK1, ASK2, std::string("  > ") + c.typed}));
  }
}

TEST_F(ChooseNum, AbsentAndOutOfRangeNumbersAreReportedAloneAndSkippedInRanges) {
  ScriptConsole script("17 15-18 0 500 -3 250-9999\n");
  Groups g({17});
  g.choose();
  EXPECT_EQ(g.stacked(), (std::vector<int>{15, 16, 18}));
  EXPECT_EQ(g.marked(), (std::vector<int>{15, 16, 18}));
  EXPECT_EQ(g.stack[3], -1);
  const Lines notes = {" group   17 not entered in data set.", " group    0 not entered in data set.",
                       " group  500 not entered in data set.", " group   -3 not entered in data set.",
                       " Taken: groups 15 16 18."};
  Lines screen = {ASK1, ASK2, " > " + notes[0]};
  screen.insert(screen.end(), notes.begin() + 1, notes.end());
  EXPECT_EQ(script.screen_lines(), screen);
  Lines log = {ASK1, ASK2, "  > 17 15-18 0 500 -3 250-9999"};
  log.insert(log.end(), notes.begin(), notes.end());
  EXPECT_EQ(script.log_lines(), log);
}

TEST_F(ChooseNum, AnEliminatedGroupIsSaidAsSuch) {
  // Groups 3 and 17 were eliminated by the load (absent from NUMIN, marked
  // ELIMINATED); 40 was never in the data.
  struct Case {
    const char* typed;
    Lines notes;
    std::vector<int> stack;
  };
  const std::string gone = " was eliminated when the data were loaded; it is in no analysis.";
  const Case cases[] = {
      {"3", {" group 3" + gone}, {}},
      {"1 17 2", {" group 17" + gone, " Taken: groups 1 2."}, {1, 2}},
      // A number typed twice is entered twice but taken once: named once.
      {"2 1 17 2 1", {" group 17" + gone, " Taken: groups 2 1."}, {2, 1, 2, 1}},
      {"40 3", {" group   40 not entered in data set.", " group 3" + gone}, {}},
      {"2-4", {}, {2, 4}},  // inside a range, skipped as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(std::string(c.typed) + "\n");
    Groups g({3, 17});
    std::array<bool, 100> eliminated{};
    eliminated[2] = eliminated[16] = true;
    CHOOSE_NUM(g.donum, g.numin, std::span<int>(g.stack.data(), 100), g.nchosen, g.ierr, 100, "group", false,
               g.allchosen, eliminated);
    EXPECT_EQ(g.stacked(), c.stack);
    Lines log = {ASK1, ASK2, std::string("  > ") + c.typed};
    log.insert(log.end(), c.notes.begin(), c.notes.end());
    EXPECT_EQ(script.log_lines(), log);
  }
}

TEST_F(ChooseNum, RefusedAnswersAskAgainAndKeepWhatWasChosen) {
  struct Case {
    const char* first;
    std::vector<int> stack;  // after the refusal and the answer 2
  };
  const Case cases[] = {
      {"1,", {1, 2}}, {"5-", {2}}, {"x", {2}}, {"exit", {2}}, {"123456789", {2}}, {"1 ,2", {1, 2}}, {"-", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    ScriptConsole script(std::string(c.first) + "\n2\n");
    Groups g;
    g.choose();
    EXPECT_EQ(g.stacked(), c.stack);
    Lines screen = script.screen_lines();
    // A refused answer that had taken a group says so before the question.
    const bool took = c.stack.size() > 1;
    ASSERT_EQ(screen.size(), took ? 7u : 6u);
    EXPECT_EQ(screen[2], std::string(" > ") + REFUSED);
    if (took) {
      EXPECT_EQ(screen[3], TAKEN_1);
    }
    EXPECT_EQ(screen[took ? 4 : 3], ASK1);
    EXPECT_EQ(script.log_lines()[3], REFUSED);
  }
}

// The marks, the stack and the count of a refused answer stay, and the next
// answer adds to them; an answer whose numbers begin with those taken, in
// their order, is the whole list again and replaces them.
TEST_F(ChooseNum, AfterARefusalTheRestOrTheWholeListAgain) {
  struct Case {
    const char* typed;
    std::vector<int> stack;
    std::vector<int> marks;
  };
  const Case cases[] = {
      {"1 2 x\n3 4\n", {1, 2, 3, 4}, {1, 2, 3, 4}},          // the rest
      {"1 2 x\n1 2 3\n", {1, 2, 3}, {1, 2, 3}},              // the whole list again
      {"1 2 x\n1-3\n", {1, 2, 3}, {1, 2, 3}},                // a range holds the numbers taken
      {"2-4 x\n2 3 4 9\n", {2, 3, 4, 9}, {2, 3, 4, 9}},      // and the taken may be a range
      {"1 25 2 x\n1 2 5\n", {1, 2, 5}, {1, 2, 5}},          // 25 (absent) was never taken
      {"1 2 x\n2 1 5\n", {1, 2, 2, 1, 5}, {1, 2, 5}},        // another order: the rest
      {"1 2 x\n1 2 y\n\n", {1, 2}, {1, 2}},                 // refused again: 1 2 once
      {"1 2 x\n1 x\n3\n", {1, 2, 1, 3}, {1, 2, 3}},          // only the first: the rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(c.typed);
    Groups g;
    g.choose();
    EXPECT_EQ(g.stacked(), c.stack);
    EXPECT_EQ(g.marked(), c.marks);
  }
  // The re-ask names what was taken and both ways on.
  ScriptConsole script("1 3 x\n1 3 5\n");
  Groups g;
  g.choose();
  EXPECT_EQ(script.log_lines(),
            (Lines{ASK1, ASK2, "  > 1 3 x", REFUSED,
                   " Taken so far: 1 3; type the rest, or the whole list again, or <CR> for these alone.", ASK1, ASK2,
                   "  > 1 3 5"}));
}

// A line longer than the 1055 characters a line holds is refused whole with
// the limit, and the question asked again: cut, "1" + 1060 blanks + "2"
// would analyse group 1 alone, and a number across the limit would be read
// cut (12 as 1). The groups of earlier refused answers stay, and are said.
TEST_F(ChooseNum, ALineLongerThanALineHoldsIsRefusedWhole) {
  auto refused = [](std::size_t n) {
    return " A line of a list may have at most 1055 characters; this one has " + std::to_string(n) +
           ". Nothing of it was taken: type it again.";
  };
  const std::string past = "1" + std::string(1060, ' ') + "2";    // 2 wholly past column 1055
  const std::string across = "3" + std::string(1053, ' ') + "12";  // 12 across it (columns 1055 and 1056)
  const std::string at_limit = "3" + std::string(1052, ' ') + "4";  // 1054 characters: taken whole
  struct Case {
    std::string typed;
    std::vector<int> stack;
    Lines log;
  };
  const Case cases[] = {
      {past + "\n1 2\n", {1, 2}, {ASK1, ASK2, refused(past.size()), ASK1, ASK2, "  > 1 2"}},
      {across + "\n5\n", {5}, {ASK1, ASK2, refused(across.size()), ASK1, ASK2, "  > 5"}},
      {at_limit + "\n", {3, 4}, {ASK1, ASK2, "  > " + at_limit}},
      {"7" + std::string(2000, ' ') + "\n", {7}, {ASK1, ASK2, "  > 7"}},
      // The group of an earlier refused answer stays; Enter takes it alone.
      {"1 x\n" + past + "\n\n",
       {1},
       {ASK1, ASK2, "  > 1 x", REFUSED, TAKEN_1, ASK1, ASK2, refused(past.size()), TAKEN_1, ASK1, ASK2, "  > "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 10));
    ScriptConsole script(c.typed);
    Groups g;
    g.choose(/*emptyall=*/true);
    EXPECT_EQ(g.stacked(), c.stack);
    EXPECT_FALSE(g.allchosen);
    EXPECT_EQ(script.log_lines(), c.log);
  }
}

TEST_F(ChooseNum, ATokenOfFiveToEightCharactersEndsTheCall) {
  ScriptConsole script("1 12345 2\n");
  Groups g;
  g.choose();
  const char* note = " group numbers limited to four digits in this method";
  EXPECT_EQ(script.screen_lines(), (Lines{ASK1, ASK2, std::string(" > ") + note}));
  EXPECT_EQ(script.log_lines(), (Lines{ASK1, ASK2, "  > 1 12345 2", note}));
  EXPECT_EQ(g.nchosen, 0);
  EXPECT_FALSE(g.ierr);
  EXPECT_EQ(g.marked(), (std::vector<int>{1}));  // the mark already made stays
}

TEST_F(ChooseNum, ExitAndEmptyAnswers) {
  for (const char* typed : {"EXIT", "EXITNOW"}) {
    SCOPED_TRACE(typed);
    ScriptConsole script(std::string(typed) + "\n");
    Groups g;
    g.choose();
    EXPECT_TRUE(g.ierr);
    EXPECT_EQ(g.nchosen, 0);
    EXPECT_EQ(script.log_lines(), (Lines{ASK1, ASK2}));  // no echo
  }
  {
    ScriptConsole script("\n");
    Groups g({3});
    g.choose(/*emptyall=*/true);
    EXPECT_TRUE(g.allchosen);
    EXPECT_FALSE(g.ierr);
    EXPECT_EQ(g.nchosen, 0);
    EXPECT_EQ(g.stack[0], -1);
    std::vector<int> all;
    for (int k = 1; k <= 20; ++k) {
      if (k != 3) all.push_back(k);
    }
    EXPECT_EQ(g.marked(), all);
    EXPECT_EQ(script.log_lines(), (Lines{ASK1, ASK2, "  > "}));
  }
  ScriptConsole script("\n");
  Groups g;
  g.choose(/*emptyall=*/false);
  EXPECT_FALSE(g.allchosen);
  EXPECT_EQ(g.nchosen, 0);
  EXPECT_TRUE(g.marked().empty());
}

TEST_F(ChooseNum, AFullStackEndsTheScanWithoutWritingPastIt) {
  ScriptConsole script("1-20 1-20 1-20 1-20 1-20 1-20\n");
  Groups g;
  g.choose();
  EXPECT_EQ(g.nchosen, 100);
  EXPECT_EQ(g.stack[99], 20);
  EXPECT_EQ(g.stack[100], -1);
  const char* note = " group list is full: no more than 100 entries can be taken; the rest of the line is ignored.";
  EXPECT_EQ(script.screen_lines().back(), std::string(" > ") + note);
  EXPECT_EQ(script.log_lines().back(), note);
}

}  // namespace
}  // namespace kebo
