/*
 * Checks the translation between a StatusParams record and the flat vector of free parameters, for
 * models 0 to 9. PARAMFOLD writes the record into the vector; PARAMUNFOLD reads it back and puts 1
 * where a status is fixed and has no entry. Neither call is passed the persons, groups or model,
 * which are shared state, so each test sets the persons, then the model, and only then packs. A
 * first packing also sets NFREE and starting values and may speak to a FoldDialogue, which a
 * recording one stands in for here.
 */
#include "status/paramvec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "status_testing.h"

namespace kebo {
namespace {

using testing::first_pack;
using testing::set_groups;
using testing::set_model;
using testing::StatusTest;

// Records what a first-call packing tells, and answers model 3's question.
class RecordingDialogue : public FoldDialogue {
 public:
  std::vector<std::string> lines;
  double answer = 0.0;
  // Counted so that a test can tell one question from none or from a repeated one.
  int asked = 0;
  // Copies the text, since a string_view does not keep its characters alive after the call.
  void opening_line(std::string_view text) override { lines.emplace_back(text); }
  double fixed_b() override {
    ++asked;
    return answer;
  }
};

class ParamVec : public StatusTest {
 protected:
  // N persons in the given groups.
  void persons(const std::vector<int>& codes) {
    // Taken from the length of the codes, so the person count and the groups cannot disagree.
    PECKCOM.NPERS = static_cast<int>(codes.size());
    set_groups(codes);
  }
};

TEST_F(ParamVec, NfreeOfEveryModel) {
  // Seven persons in three groups: N = 7, G = 3 (by the layout table).
  persons({1, 1, 2, 2, 2, 3, 3});
  // Models 0, 3 and 5 have N-1 statuses and b: 6 + 1 = 7. Model 1 adds c (8), model 2 has a b per
  // person (6 + 7 = 13), model 6 adds G-1 slopes (9). Model 7 has G group b's in place of b (6 + 3
  // = 9), models 8 and 9 two such sets (12). Model 4 has N-G within statuses, b and N-1 between
  // statuses: 4 + 1 + 6 = 11.
  const int want[10] = {7, 8, 13, 7, 11, 7, 9, 9, 12, 12};
  for (int model = 0; model <= 9; ++model) {
    SCOPED_TRACE("model " + std::to_string(model));
    set_model(model);
    EXPECT_EQ(first_pack(), want[model]);
  }
}

TEST_F(ParamVec, UnpackThenPackReturnsTheVector) {
  struct Case {
    const char* name;
    std::vector<int> groups;
  };
  // The last persons of the groups are what model 4 fixes, so the cases vary where they sit: in
  // the third case they are persons 4, 5 and 6, and no group is contiguous.
  const Case cases[] = {
      {"three groups", {1, 1, 2, 2, 2, 3, 3}},
      {"one-person group first", {1, 2, 2, 3, 3}},
      {"groups out of order", {2, 1, 3, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    for (int model = 0; model <= 9; ++model) {
      SCOPED_TRACE(std::string(c.name) + ", model " + std::to_string(model));
      persons(c.groups);
      set_model(model);
      const int nfree = first_pack();
      std::vector<double> v(PARAM_DIM, 0.0);
      // Gives every entry its own value, so two swapped entries would show: entry 1 is 0.48, entry
      // 2 is 0.59, entry 3 is 0.70 - 2 = -1.30.
      for (int k = 1; k <= nfree; ++k) v[k - 1] = 0.37 + 0.11 * k - (k % 3 == 0 ? 2.0 : 0.0);
      StatusParams p;
      PARAMUNFOLD(p, v.data());
      std::vector<double> out(PARAM_DIM, 0.0);
      PARAMFOLD(p, out.data(), false);
      // Compared exactly, without a tolerance: the round trip must not change a value by even a
      // rounding.
      EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + nfree),
                std::vector<double>(v.begin(), v.begin() + nfree));
      EXPECT_EQ(PECKCOM.NFREE, nfree);
    }
  }
}

TEST_F(ParamVec, WithinBetweenLayoutOfSevenPersonsInThreeGroups) {
  // The groups' last persons at 2, 5 and 7: persons 1, 3, 4, 6 take entries
  // 1-4, b is entry 5, the between statuses B(1..6) entries 6-11.
  persons({1, 1, 2, 2, 2, 3, 3});
  set_model(4);
  ASSERT_EQ(first_pack(), 11);
  std::vector<double> v = {11, 13, 14, 16, 0.5, 21, 22, 23, 24, 25, 26};
  StatusParams p;
  PARAMUNFOLD(p, v.data());
  // PLACE holds the entry number, counted from 1, of a person's within status; 0 marks a group's
  // last person, whose status is fixed at 1.
  EXPECT_EQ(std::vector<int>(p.PLACE.begin(), p.PLACE.begin() + 7), (std::vector<int>{1, 0, 2, 3, 0, 4, 0}));
  EXPECT_EQ(std::vector<double>(p.APARAM.begin(), p.APARAM.begin() + 7),
            (std::vector<double>{11, 1, 13, 14, 1, 16, 1}));
  EXPECT_EQ(p.BINT, 0.5);
  EXPECT_EQ(std::vector<double>(p.BTWNPARAM.begin(), p.BTWNPARAM.begin() + 7),
            (std::vector<double>{21, 22, 23, 24, 25, 26, 1}));
}

// A group of one has no free within status, so only persons 2 and 4 take entries. With b and four
// between statuses that makes 2 + 1 + 4 = 7, and b moves up to entry 3.
TEST_F(ParamVec, OnePersonGroupFirstIsFixed) {
  persons({1, 2, 2, 3, 3});  // last persons 1, 3, 5
  set_model(4);
  ASSERT_EQ(first_pack(), 7);
  std::vector<double> v = {12, 14, -0.25, 31, 32, 33, 34};
  StatusParams p;
  PARAMUNFOLD(p, v.data());
  EXPECT_EQ(std::vector<double>(p.APARAM.begin(), p.APARAM.begin() + 5), (std::vector<double>{1, 12, 1, 14, 1}));
  EXPECT_EQ(std::vector<int>(p.PLACE.begin(), p.PLACE.begin() + 5), (std::vector<int>{0, 1, 0, 2, 0}));
  EXPECT_EQ(p.BINT, -0.25);
}

TEST_F(ParamVec, FirstCallSetsStartingValuesAndTellsTheOpeningLine) {
  persons({1, 1, 2, 2, 3});
  struct Case {
    int model;
    const char* line;  // nullptr: none
  };
  // Model 3 is left out because its first packing also asks for b; it has a test of its own.
  const Case cases[] = {
      {0, "Fitting Symmetric Model...."},
      {1, nullptr},
      {2, nullptr},
      {4, nullptr},
      {5, "Fitting Symmetric Model...."},
      {6, nullptr},
      {7, "Fitting group-differential b model...."},
      {8, "Fitting group-differential b and c model...."},
      {9, "Fitting within/between group-differential b model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    set_model(c.model);
    StatusParams p;
    for (int i = 0; i < 5; ++i) p.APARAM[i] = 0.5 * i;
    p.BINT = 0.5;
    p.CASYM = -0.75;
    p.BPARAM = {0.1, 0.2, 0.3, 0.4, 0.5};
    std::vector<double> out(PARAM_DIM, 0.0);
    RecordingDialogue d;
    PARAMFOLD(p, out.data(), true, &d);
    // Compares the whole list, so a surplus line fails as well as a wrong or absent one.
    EXPECT_EQ(d.lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    const int N = 5;
    const int G = 3;
    switch (c.model) {
      case 1:
        // The -0.75 set above is overwritten by the start value 1, whereas model 8 below spreads
        // the same -0.75 over its groups.
        EXPECT_EQ(p.CASYM, 1.0);
        EXPECT_EQ(out[N], 1.0);      // c entry N+1
        EXPECT_EQ(out[N - 1], 0.5);  // b entry N
        break;
      case 2:
        for (int i = 1; i <= N; ++i) EXPECT_EQ(out[N - 2 + i], p.BPARAM[i - 1]);  // the individual b as they stand
        break;
      case 4:
        for (int i = 0; i < N; ++i) EXPECT_EQ(p.BTWNPARAM[i], p.APARAM[i]);
        break;
      case 6:
        EXPECT_EQ(p.GPM[0], 1.0);
        EXPECT_EQ(p.GPM[1], 1.0);
        EXPECT_EQ(p.GPM[2], 0.0);  // the last group's slope is not in the vector
        break;
      case 7:
        for (int g = 0; g < G; ++g) EXPECT_EQ(p.GPB[g], 0.5);
        break;
      case 8:
        for (int g = 0; g < G; ++g) {
          EXPECT_EQ(p.GPB[g], 0.5);
          EXPECT_EQ(p.GPC[g], -0.75);
        }
        break;
      case 9:
        for (int g = 0; g < G; ++g) {
          EXPECT_EQ(p.GPB[g], 0.5);
          EXPECT_EQ(p.WINGPB[g], 0.5);
        }
        break;
      default:
        break;
    }
  }
}

TEST_F(ParamVec, ModelThreePutsTheTypedNumberInTheBEntry) {
  persons({1, 1, 1});
  set_model(3);
  StatusParams p;
  p.BINT = 0.5;
  std::vector<double> out(PARAM_DIM, 0.0);
  RecordingDialogue d;
  d.answer = 2.25;
  PARAMFOLD(p, out.data(), true, &d);
  EXPECT_EQ(d.asked, 1);
  EXPECT_EQ(PECKCOM.NFREE, 3);
  // Two free statuses come first, so b is entry 3. It holds the answer 2.25 instead of the 0.5 in
  // BINT, and NFREE counts it although it is fixed.
  EXPECT_EQ(out[2], 2.25);
  EXPECT_EQ(d.lines, std::vector<std::string>{"Fitting Symmetric Model...."});
}

TEST_F(ParamVec, LaterPackingsTellNothingAndKeepNfree) {
  persons({1, 1, 2});
  set_model(3);
  // A first packing would set 3 here, so 42 survives only if the later packing leaves NFREE alone.
  PECKCOM.NFREE = 42;
  StatusParams p;
  std::vector<double> out(PARAM_DIM, 0.0);
  RecordingDialogue d;
  // The dialogue is passed on purpose: the silence must come from the false flag, not from having
  // nobody to tell.
  PARAMFOLD(p, out.data(), false, &d);
  EXPECT_EQ(PECKCOM.NFREE, 42);
  EXPECT_TRUE(d.lines.empty());
  EXPECT_EQ(d.asked, 0);
}

TEST_F(ParamVec, GroupSlopesWithOneGroupEqualModelZero) {
  persons({1, 1, 1, 1});
  set_model(6);
  ASSERT_EQ(first_pack(), 4);
  std::vector<double> v = {0.3, -0.2, 0.9, 0.4};
  StatusParams p;
  PARAMUNFOLD(p, v.data());
  // The only group is also the last one, whose slope has no entry; unpacking sets it to 1, leaving
  // three statuses and b as in model 0.
  EXPECT_EQ(p.GPM[0], 1.0);
  EXPECT_EQ(p.BINT, 0.4);
  EXPECT_EQ(p.APARAM[3], 1.0);
}

TEST_F(ParamVec, GroupBModelsLeaveBintAndCasymAlone) {
  persons({1, 2, 2});
  for (int model : {7, 8, 9}) {
    SCOPED_TRACE("model " + std::to_string(model));
    set_model(model);
    const int nfree = first_pack();
    std::vector<double> v(static_cast<std::size_t>(nfree), 0.25);
    StatusParams p;
    // Values that differ from the 0.25 in every entry, so a write to either field from the vector
    // would show.
    p.BINT = 8.0;
    p.CASYM = 9.0;
    PARAMUNFOLD(p, v.data());
    EXPECT_EQ(p.BINT, 8.0);
    EXPECT_EQ(p.CASYM, 9.0);
    EXPECT_EQ(p.APARAM[2], 1.0);
  }
}

}  // namespace
}  // namespace kebo
