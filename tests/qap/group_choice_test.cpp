/*
 * Plays typed answers to OUTERCHOOSE through a scripted console and checks which groups it takes
 * and what it says. The groups can be taken all together, one question at a time, or from a typed
 * list, and the byname argument picks between the last two. A round that ends without a group
 * leads back to the first question as long as usable groups exist. The chosen numbers come back in
 * gpstack in typed order, with matching flags in dogroup.
 */
#include "qap/group_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "platform/console.h"

namespace kebo {
namespace {

// Arguments of one OUTERCHOOSE call: groupin marks the groups that may be chosen, while dogroup,
// gpstack and ngpdo receive the choice.
struct Choice {
  GroupFlags dogroup{}, groupin{};
  GroupList gpstack{};
  int ngpdo = -1;
  bool ierr = false;
  bool somegps = true;
  explicit Choice(const std::vector<int>& usable) {
    for (int g : usable) groupin[g] = true;
  }
  std::vector<int> list() const {
    // Entries start at index 1. The count starts at -1, so it is clamped to keep the range valid
    // if the call leaves it unset.
    return std::vector<int>(gpstack.begin() + 1, gpstack.begin() + 1 + std::max(ngpdo, 0));
  }
};

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(GroupChoice, Outcomes) {
  struct Case {
    const char* name;
    // Given apart from the usable list and not always equal to its length; at 1 the question is
    // skipped.
    int ngroups;
    std::vector<int> usable;
    bool byname;
    std::string input;
    std::vector<int> chosen;
    bool ierr;
  };
  // In the first per-group case y asks for some groups, y takes 3, the empty line passes over 5, y
  // takes 7, and d stops before 9.
  const Case cases[] = {
      {"one group: no question", 1, {4}, false, "", {4}, false},
      {"all groups", 3, {2, 5, 7}, false, "n\n", {2, 5, 7}, false},
      {"per group, y y then done", 4, {3, 5, 7, 9}, false, "y\ny\n\ny\nd\n", {3, 7}, false},
      {"per group, x ends the questions, the groups chosen stay", 4, {3, 5, 7, 9}, false, "y\ny\nx\n", {3}, true},
      {"per group, x with none chosen: asked again", 4, {3, 5}, false, "y\nx\nn\n", {3, 5}, true},
      {"typed list with a range", 5, {3, 7, 10, 12}, true, "y\n7 3 10-12\n", {7, 3, 10, 12}, false},
      // A group typed twice, or again in a range, is listed once, at its
      // first place; so is one taken before a refusal and typed again after.
      {"a group typed twice", 5, {3, 7, 10, 12}, true, "y\n7 3 7 12 3\n", {7, 3, 12}, false},
      {"a range over groups typed before", 5, {3, 7, 10, 12}, true, "y\n10 3-12 7\n", {10, 3, 7, 12}, false},
      {"typed again after a refusal", 5, {3, 7, 10, 12}, true, "y\n3 7 x\n7 12\n", {3, 7, 12}, false},
      // EXIT in the typed list: error 192 and the question again; no there
      // chooses every group, a later typed list clears the error.
      {"EXIT, then no: every group", 5, {3, 7}, true, "y\nEXIT\nn\n", {3, 7}, true},
      {"EXIT twice, then a typed list", 5, {3, 7, 9}, true, "y\nEXIT\n\nEXIT\ny\n9 3\n", {9, 3}, false},
      {"nothing chosen, asked again", 2, {3, 7}, false, "y\n\n\ny\n\ny\n", {7}, false},
      {"no usable group leaves", 2, {}, false, "n\n", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole sc(c.input);
    Choice ch(c.usable);
    OUTERCHOOSE(c.ngroups, ch.somegps, c.byname, ch.dogroup, ch.groupin, ch.gpstack, ch.ngpdo, ch.ierr, false);
    EXPECT_EQ(ch.list(), c.chosen);
    EXPECT_EQ(ch.ierr, c.ierr);
    // All numbers are walked, not just the usable ones, so a flag left over from an abandoned
    // round is caught.
    for (int g = 1; g <= MAXGROUPS; ++g) {
      const bool listed = std::find(c.chosen.begin(), c.chosen.end(), g) != c.chosen.end();
      if (c.ngroups > 1) {
        EXPECT_EQ(ch.dogroup[g], listed) << g;
      }
    }
  }
}

TEST(GroupChoice, AGroupTheLoadEliminatedIsSaidAsSuch) {
  // The store's records are of groups 1, 2 and 3; the load eliminated 3.
  DYADSTOR.reset();
  DYADSTOR.NDYADS = 3;
  // Group 3 has a record here but is missing from the usable groups {1, 2}, which brings the
  // elimination message; group 5 is in neither, so it is reported as not entered.
  for (int r = 1; r <= 3; ++r) DYADSTOR.COMID[static_cast<std::size_t>(r)] = r;
  const std::string gone = " group 3 was eliminated when the data were loaded; it is in no analysis.";
  struct Case {
    const char* input;
    std::vector<int> chosen;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"y\n3 1\n", {1}, {gone, " Taken: group 1."}},
      {"y\n5 2\n", {2}, {" group    5 not entered in data set.", " Taken: group 2."}},
      // Group 3 alone: nothing chosen, so the question again.
      {"y\n3\ny\n2\n", {2}, {gone, " No valid groups selected for analysis."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ScriptConsole sc(c.input);
    Choice ch({1, 2});
    OUTERCHOOSE(3, ch.somegps, true, ch.dogroup, ch.groupin, ch.gpstack, ch.ngpdo, ch.ierr, false);
    EXPECT_EQ(ch.list(), c.chosen);
    for (const std::string& line : c.said) EXPECT_TRUE(has_line(sc.log_lines(), line)) << line;
  }
  DYADSTOR.reset();
}

TEST(GroupChoice, ExitInTheTypedListShowsError192AndAsksAgain) {
  ScriptConsole sc("y\nEXIT\nn\n");
  Choice ch({2, 4, 6});
  OUTERCHOOSE(3, ch.somegps, true, ch.dogroup, ch.groupin, ch.gpstack, ch.ngpdo, ch.ierr, false);
  const std::vector<std::string> log = sc.log_lines();
  // The typed list is not echoed when it is EXIT; error 192 follows it.
  const auto exit_at = std::find(log.begin(), log.end(), " ignore end of line (don't press <CR> until all done).");
  ASSERT_NE(exit_at, log.end());
  // Each search starts where the last one ended, which proves the order; the repeated question is
  // looked for after the error because the first one stands before it.
  const auto error_at = std::find(exit_at + 1, log.end(), " ERROR #192: Group entry error." + std::string(62, ' '));
  ASSERT_NE(error_at, log.end());
  EXPECT_NE(std::find(error_at, log.end(), "Do only some groups?" + std::string(60, ' ')), log.end());
  EXPECT_EQ(ch.list(), (std::vector<int>{2, 4, 6}));
}

TEST(GroupChoice, PerGroupDialogueLines) {
  ScriptConsole sc("y\ny\nd\n");
  Choice ch({3, 7, 9});
  OUTERCHOOSE(3, ch.somegps, false, ch.dogroup, ch.groupin, ch.gpstack, ch.ngpdo, ch.ierr, false);
  EXPECT_NE(sc.screen_text().find(" For each group, <CR> means exclude, Y include.\n"), std::string::npos);
  EXPECT_TRUE(has_line(sc.log_lines(), " Include Group  7 in analysis?"));
  EXPECT_TRUE(has_line(sc.log_lines(), "  ? y"));
  // This heading goes to the screen alone, unlike the questions and answers.
  EXPECT_FALSE(has_line(sc.log_lines(), " For each group, <CR> means exclude, Y include."));
}

TEST(GroupChoice, EmptyTypedLineWithEmptyAllMarksUsableGroupsAndAsksAgain) {
  ScriptConsole sc("y\n\nn\n");
  Choice ch({3, 7});
  // The empty line leaves the list without a group, so the first question returns and n takes
  // both.
  OUTERCHOOSE(2, ch.somegps, true, ch.dogroup, ch.groupin, ch.gpstack, ch.ngpdo, ch.ierr, true);
  EXPECT_TRUE(has_line(sc.log_lines(), " No valid groups selected for analysis."));
  EXPECT_EQ(ch.list(), (std::vector<int>{3, 7}));
}

}  // namespace
}  // namespace kebo
