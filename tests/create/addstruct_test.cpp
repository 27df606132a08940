// The effect builder: combinations expanded once each, wherever they stand,
// reverse marks kept apart from the data variables', effects built in menu
// order, and a choice the store cannot hold refused before anything is built.
#include "create/addstruct.h"

#include <gtest/gtest.h>

#include "console/dialogue_memory.h"
#include "create_testing.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// RECIP and TWOPATH are programs; RT, BOTH, SELF and BAD are combinations.
// BOTH names RT, which stands before it, and RECIP again.
MenuTables effects_menu() {
  return menu_of({{"RECIP", "$$T!"},
                  {"RT", "%RECIP,TWOPATH"},
                  {"TWOPATH", "$$D*!"},
                  {"BOTH", "%RT,RECIP"},
                  {"SELF", "%SELF,TWOPATH"},
                  {"BAD", "%NOPE"}});
}

class EffectBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fill_fixture();
    DIALOGUE_MEMORY.reset();
  }
};

TEST_F(EffectBuilderTest, CombinationsExpandOnceEachIntoTheirMembers) {
  struct Case {
    const char* name;
    std::vector<int> chosen;    // menu positions chosen directly
    std::vector<int> reversed;  // of those, typed with "*"
    std::vector<int> built;     // positions marked after the expansion
    std::vector<int> marks;     // of those, reversed
    bool bad = false;
  };
  const std::vector<Case> cases = {
      {"a combination gives its members", {2}, {}, {1, 3}, {}},
      {"a reversed combination reverses its members", {2}, {2}, {1, 3}, {1, 3}},
      {"a member chosen directly keeps its own mark", {1, 2}, {2}, {1, 3}, {3}},
      {"a combination before the one naming it is expanded too", {4}, {}, {1, 3}, {}},
      {"a combination naming itself is expanded once", {5}, {}, {3}, {}},
      {"a list that does not match", {6}, {}, {}, {}, true},
  };
  const MenuTables T = effects_menu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    EffectBuilder W;
    for (int i : c.chosen) W.MENUDO[static_cast<std::size_t>(i)] = true;
    for (int i : c.reversed) W.EFFREV[static_cast<std::size_t>(i)] = true;
    bool varprev = true;
    EffectPlan plan;
    expand_combinations(W, T, NAMELEN, varprev, plan);
    EXPECT_EQ(plan.BAD, c.bad);
    EXPECT_FALSE(varprev);
    if (c.bad) continue;
    std::vector<int> built, marks;
    for (int i = 1; i <= T.NMENU; ++i) {
      if (!W.MENUDO[static_cast<std::size_t>(i)]) continue;
      built.push_back(i);
      if (W.EFFREV[static_cast<std::size_t>(i)]) marks.push_back(i);
    }
    EXPECT_EQ(built, c.built);
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(plan.NEFFECTS, static_cast<int>(c.built.size()));
  }
}

// ADDSTRUCT over the fixture with X as the dependent variable; `typed` is the
// answer to the effects question.
struct Built {
  bool ierr = false;
  int firstnew = -1;
  int niv = 0;
  VarFlags ivdo{}, reverse{};
  std::vector<std::string> screen;
};
Built add(const std::string& typed, int niv, VarFlags reverse = {}) {
  ScriptConsole script(typed + "\n");
  EffectBuilder W;
  const MenuTables T = effects_menu();
  bool haveprev = true, varprev = true;
  Built b;
  b.niv = niv;
  b.reverse = reverse;
  GroupFlags groups{};
  groups[1] = groups[2] = true;
  ADDSTRUCT(W, T, haveprev, varprev, b.reverse, NAMELEN, b.ivdo, b.niv, /*DVVAR=*/1, groups, false, DATASET.VARNAME,
            b.ierr, b.firstnew, false);
  b.screen = script.screen_lines();
  return b;
}

TEST_F(EffectBuilderTest, EffectsAreBuiltInMenuOrderWithTheirOwnMarks) {
  VarFlags data_marks{};
  data_marks[2] = true;  // Y was chosen from the reverse dyad
  const Built b = add("twopath recip*", 1, data_marks);
  EXPECT_FALSE(b.ierr);
  EXPECT_EQ(b.firstnew, 3);
  EXPECT_EQ(b.niv, 3);
  ASSERT_EQ(DYADSTOR.NVARS, 5);
  EXPECT_EQ(DATASET.VARNAME[4], "RECIP   ");
  EXPECT_EQ(DYADSTOR.CAPSNAME[5], "TWOPATH ");
  EXPECT_TRUE(b.ivdo[4] && b.ivdo[5]);
  EXPECT_TRUE(b.reverse[4]);  // typed with RECIP
  EXPECT_FALSE(b.reverse[5]);
  EXPECT_TRUE(b.reverse[2]);   // a data variable's mark stays
  EXPECT_FALSE(b.reverse[1]);  // menu position 1 is not variable 1
  // By hand: t(X) per group; X(2,1) of group 1 is 3.
  EXPECT_EQ(group_values(4, 1), (std::vector<std::vector<double>>{{0, 3, 5}, {1, 0, 6}, {2, 4, 0}}));
}

TEST_F(EffectBuilderTest, EmptyAnswersAndAFullStore) {
  {
    SCOPED_TRACE("nothing chosen, but a variable was");
    const Built b = add("", 1);
    EXPECT_FALSE(b.ierr);
    EXPECT_EQ(b.firstnew, 3);
    EXPECT_EQ(DYADSTOR.NVARS, 3);
  }
  {
    SCOPED_TRACE("nothing chosen at all");
    const Built b = add("", 0);
    EXPECT_TRUE(b.ierr);
    // The message follows the answer's prompt on its screen line.
    EXPECT_TRUE(
        b.screen.back().ends_with(numbered_line(161, "You must enter at least one effect or independent variable.")));
  }
  {
    SCOPED_TRACE("two effects with room for one");
    DYADSTOR.NVARS = MAXVARS - 1;
    const Built b = add("RT", 1);
    EXPECT_TRUE(b.ierr);
    EXPECT_EQ(DYADSTOR.NVARS, MAXVARS - 1);
    EXPECT_EQ(b.screen.back(), " Choose fewer effects or drop some variables first.");
  }
}

}  // namespace
}  // namespace kebo::testing
