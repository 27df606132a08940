/*
 * Feeds scripted answers to the GETBINFO dialogue and checks the options it leaves in PARTOPTS,
 * the echoes in the log and the questions on the screen. Answers are kept per question group,
 * joined into one input text and handed to a console that must exist before GETBINFO runs. Because
 * some options survive an empty answer while others are cleared, many cases set a value beforehand
 * to tell the two apart. The last test covers apply_ratios, which later turns the ratios entered
 * here into sizes for a given number of persons.
 */
#include "lines/partopts.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/session.h"

namespace kebo {
namespace {

using testing::has_blocks;

// The answers of one dialogue, one entry per question group in order:
// stopping, starting maximum, undersized lines, Q* bound, least Q*,
// verbosity, logical relations, union limit. Each entry holds the answer and
// the answers to its follow-up questions.
using Slots = std::array<std::string, 8>;

// Each entry gets one closing newline, so an empty entry is a bare Enter and "y\n5\n" becomes
// three answers: y, 5 and an empty one. An entry with too few or too many answers would shift
// every later group.
std::string script(const Slots& s) {
  std::string text;
  for (const std::string& a : s) text += a + "\n";
  return text;
}

// A plain "n" opens no follow-up question in any group, so eight answers complete the dialogue,
// and a test can replace one entry without touching the rest.
Slots all_no() { return {"n", "n", "n", "n", "n", "n", "n", "n"}; }

class PartOptsDialogue : public ::testing::Test {
 protected:
  // Several options keep their old value when the answer is Enter, so settings from an earlier
  // test would otherwise show up in the next one.
  void SetUp() override { PARTOPTS.reset(); }
};

// Later cases lean on these values: the Enter case for stopping, for instance, expects NSTOPLIN to
// be still 2.
TEST_F(PartOptsDialogue, StartValues) {
  const PartOpts& o = PARTOPTS;
  EXPECT_FALSE(o.STOPATN);
  EXPECT_EQ(o.MAXLINES, 0);
  EXPECT_EQ(o.NSTOPLIN, 2);
  EXPECT_TRUE(o.RESTUNI);
  EXPECT_EQ(o.UNILEVEL, 5);
  EXPECT_FALSE(o.NOFITRED);
  EXPECT_FALSE(o.COLLMIN || o.QBOUND || o.MINQAGG || o.PTVERBOS || o.IGNLOGIC || o.RULEGIVN);
}

// Every case answers one group differently and leaves the others at "n", so a changed option can
// be traced to that group. Where an answer should clear or keep something, the case first sets it
// to a value that would reveal the opposite result.
TEST_F(PartOptsDialogue, EachAnswerSetsItsMembersAndLogsItsEcho) {
  struct Case {
    const char* name;
    int slot;            // the question group answered differently from "n"
    std::string answer;  // with its follow-ups
    // Runs after the reset and before the dialogue, to plant old values.
    std::function<void(PartOpts&)> before;
    std::function<void(const PartOpts&)> check;
    // An empty list skips the log check.
    std::vector<std::string> log;  // consecutive log lines expected
  };
  auto none = [](PartOpts&) {};
  const std::vector<Case> cases = {
      {"stop at 5, empty fitting answer means no",
       0,
       "y\n5\n",
       none,
       [](const PartOpts& o) {
         EXPECT_TRUE(o.STOPATN);
         EXPECT_EQ(o.NSTOPLIN, 5);
         // The entry's own trailing newline plus the one added by script() supplies the empty
         // fitting answer, which counts as no. NOFITRED is the negated form, so no sets it.
         EXPECT_TRUE(o.NOFITRED);
       },
       {" Continuing reduction to  5lines of power.", " Should fitting occur after each reduction?  "}},
      {"stop at 3 with fitting",
       0,
       "y\n3\ny",
       [](PartOpts& o) { o.NOFITRED = true; },
       [](const PartOpts& o) {
         EXPECT_TRUE(o.STOPATN);
         EXPECT_FALSE(o.NOFITRED);
       },
       {" Continuing reduction to  3lines of power.", " Should fitting occur after each reduction? y"}},
      {"stop at 100 widens the field",
       0,
       "Y\n100\nN",
       none,
       [](const PartOpts& o) {
         EXPECT_EQ(o.NSTOPLIN, 100);
         EXPECT_TRUE(o.NOFITRED);
       },
       {" Continuing reduction to 100lines of power.", " Should fitting occur after each reduction? N"}},
      {"Enter keeps STOPATN and asks nothing more",
       0,
       "",
       [](PartOpts& o) { o.STOPATN = true; },
       [](const PartOpts& o) {
         // The flag survives, but the line count is not asked for again: the log goes straight
         // from the heading to the next group.
         EXPECT_TRUE(o.STOPATN);
         EXPECT_EQ(o.NSTOPLIN, 2);
       },
       {" Criteria for stopping/starting partitioning:", " Start from some maximum number of lines? n"}},
      {"absolute maximum",
       1,
       "y\na\n7",
       [](PartOpts& o) { o.MAXRATIO = 2.0; },
       [](const PartOpts& o) {
         EXPECT_EQ(o.MAXLINES, 7);
         // The old ratio has to go, because apply_ratios would otherwise replace the 7 with a size
         // computed from it.
         EXPECT_EQ(o.MAXRATIO, 0.0);
         // An absolute maximum alone does not count as a rule, whereas a relative one does; the
         // batch test below depends on this.
         EXPECT_FALSE(o.RULEGIVN);
       },
       {" Start from some maximum number of lines? y", " Relative (R) or Absolute (A) Number? a",
        " Number of Maximum Lines? 7"}},
      {"relative maximum by default gives a rule",
       1,
       "y\n\n3.5",
       none,
       [](const PartOpts& o) {
         EXPECT_EQ(o.MAXRATIO, 3.5);
         // The dialogue itself puts 99 here, since the start value is 0; the real maximum follows
         // from the ratio once apply_ratios knows the number of persons.
         EXPECT_EQ(o.MAXLINES, 99);
         EXPECT_TRUE(o.RULEGIVN);
       },
       {" Relative (R) or Absolute (A) Number?  ", " Enter Ratio of N to Maximum Lines 3.5"}},
      {"no maximum clears an old ratio",
       1,
       "",
       [](PartOpts& o) { o.MAXRATIO = 3.0; },
       [](const PartOpts& o) {
         // Unlike the yes/no flags that Enter preserves, the ratio does not survive an empty
         // answer.
         EXPECT_EQ(o.MAXRATIO, 0.0);
         EXPECT_EQ(o.MAXLINES, 99);
       },
       {" Start from some maximum number of lines?  ", " Collapse lines under some minimum N n"}},
      {"absolute minimum clears an old ratio",
       2,
       "y\nA\n3\ny",
       [](PartOpts& o) { o.MINRATIO = 5.0; },
       [](const PartOpts& o) {
         EXPECT_TRUE(o.COLLMIN);
         EXPECT_EQ(o.MINSIZE, 3);
         EXPECT_EQ(o.MINRATIO, 0.0);
         EXPECT_TRUE(o.COLLEND);
         EXPECT_TRUE(o.RULEGIVN);
       },
       {" Collapse lines under some minimum N y", " Relative (R) or Absolute (A) Number? A",
        " Minimum Number of Persons in a Line? 3", " Do this only at end of routine (Y) or at any stage (N) y"}},
      {"relative minimum, at any stage",
       2,
       "y\nr\n5\nn",
       [](PartOpts& o) { o.COLLEND = true; },
       [](const PartOpts& o) {
         EXPECT_EQ(o.MINRATIO, 5.0);
         // The size stays 0 until apply_ratios computes it from the ratio.
         EXPECT_EQ(o.MINSIZE, 0);
         EXPECT_FALSE(o.COLLEND);
       },
       {" Relative (R) or Absolute (A) Number? r", " Enter Ratio of Total N to Minimum Number 5",
        " Do this only at end of routine (Y) or at any stage (N) n"}},
      {"empty collapse answer keeps COLLMIN but clears MINSIZE",
       2,
       "",
       [](PartOpts& o) {
         o.COLLMIN = true;
         o.MINSIZE = 4;
       },
       [](const PartOpts& o) {
         EXPECT_TRUE(o.COLLMIN);
         // A kept COLLMIN therefore comes with a minimum size of 0, not the earlier 4.
         EXPECT_EQ(o.MINSIZE, 0);
       },
       {" Collapse lines under some minimum N  "}},
      {"no collapse",
       2,
       "N",
       [](PartOpts& o) { o.COLLMIN = true; },
       [](const PartOpts& o) { EXPECT_FALSE(o.COLLMIN); },
       {" Collapse lines under some minimum N N"}},
      {"Q* bound",
       3,
       "y\n2.5",
       none,
       [](const PartOpts& o) {
         EXPECT_TRUE(o.QBOUND);
         EXPECT_EQ(o.QSTARMAX, 2.5);
         EXPECT_TRUE(o.RULEGIVN);
       },
       {" Collapse all with Q* less than some number? y", " Maximum Q* to AVOID aggregation= 2.5"}},
      {"Enter clears the bound",
       3,
       "",
       [](PartOpts& o) {
         o.QBOUND = true;
         o.QSTARMAX = 4.0;
       },
       [](const PartOpts& o) {
         // Enter acts as no here, in contrast to COLLMIN, MINQAGG and PTVERBOS, which keep their
         // value.
         EXPECT_FALSE(o.QBOUND);
         EXPECT_EQ(o.QSTARMAX, 0.0);
       },
       {" Collapse all with Q* less than some number?  "}},
      {"least Q*",
       4,
       "Y",
       none,
       [](const PartOpts& o) { EXPECT_TRUE(o.MINQAGG && o.RULEGIVN); },
       {" Always aggregate lines with minimum Q*? Y"}},
      {"least Q* kept by Enter",
       4,
       "",
       [](PartOpts& o) { o.MINQAGG = true; },
       [](const PartOpts& o) { EXPECT_TRUE(o.MINQAGG); },
       {" Always aggregate lines with minimum Q*?  "}},
      {"verbose",
       5,
       "y",
       none,
       [](const PartOpts& o) { EXPECT_TRUE(o.PTVERBOS); },
       {" Print out lots of information at each step? y"}},
      {"verbose kept",
       5,
       "",
       [](PartOpts& o) { o.PTVERBOS = true; },
       [](const PartOpts& o) { EXPECT_TRUE(o.PTVERBOS); },
       {" Print out lots of information at each step?  "}},
      {"ignore logic and unions",
       6,
       "y\ny",
       none,
       [](const PartOpts& o) {
         EXPECT_TRUE(o.IGNLOGIC);
         // The second y answers the follow-up about unions, which is asked only after logical
         // relations are ignored and leaves no echo in the log.
         EXPECT_TRUE(o.IGNUNION);
       },
       {" Ignore logical relations when partitioning? y"}},
      {"ignore logic keeps IGNUNION on Enter",
       6,
       "y\n",
       [](PartOpts& o) { o.IGNUNION = true; },
       [](const PartOpts& o) { EXPECT_TRUE(o.IGNLOGIC && o.IGNUNION); },
       {" Ignore logical relations when partitioning? y"}},
      {"ignore-logic kept on Enter",
       6,
       "",
       [](PartOpts& o) { o.IGNLOGIC = true; },
       [](const PartOpts& o) { EXPECT_TRUE(o.IGNLOGIC); },
       {" Ignore logical relations when partitioning?  "}},
      {"restrict unions to 8",
       7,
       "y\n8",
       [](PartOpts& o) { o.RESTUNI = false; },
       [](const PartOpts& o) {
         EXPECT_TRUE(o.RESTUNI);
         EXPECT_EQ(o.UNILEVEL, 8);
       },
       {" Ignore logical relations when partitioning? n", " Restricting unions to level  8"}},
      {"no restriction", 7, "n", none, [](const PartOpts& o) { EXPECT_FALSE(o.RESTUNI); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so each case in the loop needs its own reset, and it
    // must come before the planted values.
    PARTOPTS.reset();
    c.before(PARTOPTS);
    Slots s = all_no();
    s[static_cast<std::size_t>(c.slot)] = c.answer;
    ScriptConsole con(script(s));
    GETBINFO(10);
    c.check(PARTOPTS);
    if (!c.log.empty()) {
      // Only the listed lines are compared, as one unbroken run; the rest of the log may differ.
      EXPECT_TRUE(has_blocks(con.log_text(), {c.log}));
    }
  }
}

TEST_F(PartOptsDialogue, ScreenOfAFullDialogue) {
  // Answers yes wherever a yes leads to further questions, so that all follow-ups appear except
  // the absolute maximum and the relative minimum, which exclude the branches chosen here.
  ScriptConsole con(script({"y\n4\ny", "y\nr\n2", "y\na\n2\nn", "y\n1.5", "n", "n", "y\nn", "y\n3"}));
  GETBINFO(10);
  // Typed answers are not part of the screen text, which is why each " ? " prompt is followed
  // directly by the next question on the same line.
  EXPECT_EQ(con.screen_text(),
            " Enter criteria for stopping/starting partitioning\n"
            " Continue reduction to some number of lines of power?\n"
            " ?  And how many lines should algorithm stop at?\n"
            " ?  Should fitting occur after each reduction?\n"
            " (default=No)\n"
            " ?  Start from some maximum number of lines? (def=n)\n"
            " ?  Relative (R) or Absolute (A) Number? (def=R)\n"
            " ?  Enter Ratio of Total N to Maximum Lines\n"
            " (EX:  3.5 means that 4 lines will only be\n"
            " looked for in communes n > 13) \n"
            " ?  Collapse lines under some minimum N? (def=n)\n"
            " ?  Relative (R) or Absolute (A) Number? (def=R)\n"
            " ?  Minimum Number of Persons in a Line?\n"
            " ?  Do this only at end of routine (Y) or at any stage (N)?\n"
            " ?  Collapse all with Q* less than some number?\n"
            " (Default=No)\n"
            " ?  What is the maximum Q* to AVOID aggregation?\n"
            " ?  Select lines with minimum Q* to aggregate?\n"
            " (Other methods take precedence over this when specified)\n"
            " ?  Print out lots of information at each step?\n"
            " ?  Ignore logical relations when partitioning?\n"
            " ?  Even ignore Unions? (def=No)\n"
            " ?  Restrict Union Search to Maximum Number?\n"
            " ?  And what number is that?\n"
            " ? ");
  // The log words several questions differently from the screen and records the stopping and union
  // limits as statements, so the two texts have to be changed separately.
  EXPECT_EQ(con.log_text(),
            " Criteria for stopping/starting partitioning:\n"
            " Continuing reduction to  4lines of power.\n"
            " Should fitting occur after each reduction? y\n"
            " Start from some maximum number of lines? y\n"
            " Relative (R) or Absolute (A) Number? r\n"
            " Enter Ratio of N to Maximum Lines 2\n"
            " Collapse lines under some minimum N y\n"
            " Relative (R) or Absolute (A) Number? a\n"
            " Minimum Number of Persons in a Line? 2\n"
            " Do this only at end of routine (Y) or at any stage (N) n\n"
            " Collapse all with Q* less than some number? y\n"
            " Maximum Q* to AVOID aggregation= 1.5\n"
            " Always aggregate lines with minimum Q*? n\n"
            " Print out lots of information at each step? n\n"
            " Ignore logical relations when partitioning? y\n"
            " Restricting unions to level  3\n");
  const PartOpts& o = PARTOPTS;
  EXPECT_TRUE(o.STOPATN && !o.NOFITRED && o.IGNLOGIC && !o.IGNUNION && o.RULEGIVN);
  EXPECT_EQ(o.NSTOPLIN, 4);
  EXPECT_EQ(o.MAXRATIO, 2.0);
  EXPECT_EQ(o.MINSIZE, 2);
  EXPECT_EQ(o.UNILEVEL, 3);
}

TEST_F(PartOptsDialogue, BatchWithoutARuleAsksAgainWithoutResettingMaxlines) {
  PARTOPTS.PTBATCH = true;
  Slots first = all_no();
  // The 7 serves two purposes: it gives no rule, which forces the redo, and it shows whether the
  // second round resets MAXLINES.
  first[1] = "y\na\n7";
  Slots second = all_no();
  second[4] = "y";
  // The second set of answers is read only if the dialogue starts over; its yes to the least Q*
  // question supplies the missing rule and ends the loop.
  ScriptConsole con(script(first) + script(second));
  GETBINFO(10);
  EXPECT_TRUE(has_blocks(con.screen_text(),
                         {{" ?  Algorithm can't fucntion without more direction", " when using series list....redo.",
                           " Enter criteria for stopping/starting partitioning"}}));
  EXPECT_EQ(PARTOPTS.MAXLINES, 7);  // the redo starts at the heading, not at MAXLINES = 99
  EXPECT_TRUE(PARTOPTS.MINQAGG);
  EXPECT_TRUE(PARTOPTS.RULEGIVN);
  // Without the batch flag the same answers return at once.
  PARTOPTS.reset();
  ScriptConsole again(script(all_no()));
  GETBINFO(10);
  EXPECT_FALSE(PARTOPTS.RULEGIVN);
  EXPECT_EQ(again.screen_text().find("redo"), std::string::npos);
}

TEST_F(PartOptsDialogue, RatiosGiveSizesAtTheDriverStart) {
  struct Case {
    int n;
    double minratio, maxratio;
    int minsize, maxlines;  // by hand: whole parts of n / ratio
  };
  // A ratio of 0 means none was given, so the 9 set beforehand must remain. Otherwise the quotient
  // is cut, not rounded: 14 / 5 = 2.8 gives 2. This matches the screen's example, where 13 / 3.5
  // stays below 4 and 14 / 3.5 reaches it.
  const std::vector<Case> cases = {
      {14, 0.0, 3.5, 9, 4},  // 14 / 3.5 = 4
      {15, 0.0, 4.0, 9, 3},  // 15 / 4 = 3.75
      {14, 5.0, 0.0, 2, 9},  // 14 / 5 = 2.8
      {12, 4.0, 4.0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // A local object is enough, because apply_ratios works on the options passed to it.
    PartOpts o;
    o.MINSIZE = 9;
    o.MAXLINES = 9;
    o.MINRATIO = c.minratio;
    o.MAXRATIO = c.maxratio;
    apply_ratios(o, c.n);
    EXPECT_EQ(o.MINSIZE, c.minsize);
    EXPECT_EQ(o.MAXLINES, c.maxlines);
  }
}

}  // namespace
}  // namespace kebo
