// The STRUCTURE command as a user meets it: p* models of FRIEND on SAMESEX and
// the structural effects RECIP and TWOPATH by the three routes, pooled and
// group by group with the results file; an effect written into the data; the
// effects menu file shortened and restored.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// Three groups of 6, 7 and 8 persons: FRIEND, a 0/1 tie with two missing
// values per group, and SAMESEX, 1 for a pair of the same sex (every pair of
// group 1). Ego-major records.
const std::string NETWORK =
    "$NVAR:  2\n"
    "Group Ego Alter FRIEND SAMESEX\n"
    "1 1 2 1 1\n1 1 3 1 1\n1 1 4 1 1\n1 1 5 1 1\n1 1 6 1 1\n1 2 1 1 1\n1 2 3 1 1\n1 2 4 1 1\n1 2 5 0 1\n1 2 6 1 1\n1 3 "
    "1 1 1\n1 3 2 1 1\n"
    "1 3 4 0 1\n1 3 5 0 1\n1 3 6 -99 1\n1 4 1 1 1\n1 4 2 1 1\n1 4 3 0 1\n1 4 5 1 1\n1 4 6 1 1\n1 5 1 1 1\n1 5 2 1 1\n1 "
    "5 3 0 1\n1 5 4 -99 1\n"
    "1 5 6 0 1\n1 6 1 0 1\n1 6 2 1 1\n1 6 3 1 1\n1 6 4 1 1\n1 6 5 1 1\n2 7 8 1 1\n2 7 9 0 0\n2 7 10 1 0\n2 7 11 0 1\n2 "
    "7 12 0 0\n2 7 13 0 1\n"
    "2 8 7 1 1\n2 8 9 0 0\n2 8 10 0 0\n2 8 11 0 1\n2 8 12 0 0\n2 8 13 1 1\n2 9 7 0 0\n2 9 8 0 0\n2 9 10 1 1\n2 9 11 0 "
    "0\n2 9 12 1 1\n2 9 13 0 0\n"
    "2 10 7 0 0\n2 10 8 0 0\n2 10 9 1 1\n2 10 11 0 0\n2 10 12 1 1\n2 10 13 -99 0\n2 11 7 1 1\n2 11 8 -99 1\n2 11 9 1 "
    "0\n2 11 10 1 0\n2 11 12 1 0\n2 11 13 0 1\n"
    "2 12 7 1 0\n2 12 8 1 0\n2 12 9 1 1\n2 12 10 1 1\n2 12 11 1 0\n2 12 13 0 0\n2 13 7 1 1\n2 13 8 0 1\n2 13 9 0 0\n2 "
    "13 10 0 0\n2 13 11 1 1\n2 13 12 0 0\n"
    "3 14 15 0 1\n3 14 16 0 0\n3 14 17 0 0\n3 14 18 -99 1\n3 14 19 1 1\n3 14 20 0 1\n3 14 21 0 0\n3 15 14 0 1\n3 15 16 "
    "0 0\n3 15 17 0 0\n3 15 18 1 1\n3 15 19 1 1\n"
    "3 15 20 0 1\n3 15 21 1 0\n3 16 14 1 0\n3 16 15 1 0\n3 16 17 1 1\n3 16 18 0 0\n3 16 19 1 0\n3 16 20 1 0\n3 16 21 1 "
    "1\n3 17 14 1 0\n3 17 15 0 0\n3 17 16 1 1\n"
    "3 17 18 0 0\n3 17 19 0 0\n3 17 20 1 0\n3 17 21 1 1\n3 18 14 1 1\n3 18 15 1 1\n3 18 16 1 0\n3 18 17 0 0\n3 18 19 0 "
    "1\n3 18 20 1 1\n3 18 21 0 0\n3 19 14 1 1\n"
    "3 19 15 1 1\n3 19 16 0 0\n3 19 17 0 0\n3 19 18 0 1\n3 19 20 1 1\n3 19 21 1 0\n3 20 14 0 1\n3 20 15 1 1\n3 20 16 1 "
    "0\n3 20 17 0 0\n3 20 18 1 1\n3 20 19 1 1\n"
    "3 20 21 0 0\n3 21 14 0 0\n3 21 15 0 0\n3 21 16 1 1\n3 21 17 1 1\n3 21 18 -99 0\n3 21 19 1 0\n3 21 20 0 0\n";

// RECIP is FRIEND transposed, TWOPATH FRIEND times FRIEND, RT both.
std::string menu_record(const std::string& name, const std::string& label, const std::string& prog) {
  return padded(name, 8) + padded(label, 45) + prog + "\n";
}
const std::string MENU = menu_record("RECIP", "Reciprocated tie", "$$T!") +
                         menu_record("TWOPATH", "Two-paths", "$$D*!") +
                         menu_record("RT", "Reciprocity and two-paths", "%RECIP,TWOPATH");

// The answers of the D dialogue.
struct Defaults {
  bool split = false;
  bool altlog = false;
  bool resfile = false;
  bool simplex = false;
  std::string convtol{};  // empty keeps 0.001
  std::string ds_tol{};   // the simplex's tolerance; empty keeps 1E-11
  std::string ds_iter{};  // the simplex's evaluation limit; empty keeps 3000
};
std::string defaults_answers(const Defaults& d) {
  auto yes = [](bool b) { return std::string(b ? "y\n" : "\n"); };
  std::string a = "D\n\n" + yes(d.split) + "\n\n\n" + d.convtol + "\n\n\n" + yes(d.altlog) + "\n\n\n" + yes(d.resfile) +
                  "\n\n" + yes(d.simplex);
  if (d.simplex) a += d.ds_tol + "\n" + d.ds_iter + "\n\n\n\n\n";  // the simplex defaults, last vertex, quiet
  return a + "\n\n\n\n\n";                                         // four debug switches, fixed effects
}

Session structure_session(const std::string& typed) {
  Session s;
  s.files = {{"net.dat", NETWORK}, {"kebo.mnu", MENU}};
  s.input = "net.dat\n\nSTRUCTUR\n" + typed;
  return s;
}

// The numbers after each "=" of the first line that begins with `head`.
std::vector<double> numbers_after(const std::string& text, const std::string& head) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(head)) continue;
    std::vector<double> v;
    for (std::size_t k = line.find('='); k != std::string::npos; k = line.find('=', k + 1)) {
      v.push_back(std::strtod(line.c_str() + k + 1, nullptr));
    }
    return v;
  }
  return {};
}

// R: glm(FRIEND ~ SAMESEX + RECIP + TWOPATH, family = binomial) on the 67
// complete rows, RECIP = t(F) and TWOPATH = F %*% F per group (NA spreading).
// Estimate and standard error per line; the constant last.
const std::vector<std::string> LABELS = {" SAMESEX ", " RECIP   ", " TWOPATH ", " constant"};
const std::vector<std::vector<double>> POOLED = {{1.57031726200, 0.6549547562},
                                                 {0.61244919242, 0.5991740459},
                                                 {-0.34855836347, 0.2794618173},
                                                 {-0.07122960614, 0.5689689317}};
// R: the same standard errors times sqrt(max(phi, 1)), phi = the Pearson
// chi-square over the residual df (1.057316855), as the logistic module scales them.
const std::vector<double> MODULE_SE = {0.6734632131, 0.6161061880, 0.2873591674, 0.5850475033};

TEST(StructureCommand, PooledFitByEachRoute) {
  struct Case {
    const char* name;
    Defaults d;
    std::string effects;  // typed at the effects question
    double tol_estimate;  // absolute
    bool se;              // standard errors printed
    bool module_se;       // scaled as the logistic module scales them
  };
  const std::vector<Case> cases = {
      {"library, combination", {}, "RT", 1e-5, true, false},
      {"library, both effects named", {}, "TWOPATH RECIP", 1e-5, true, false},
      {"logistic module", {.altlog = true}, "RT", 1e-5, true, true},
      // The simplex's own settings at their defaults reach the maximum
      // (with the logit criterion 0.001 as its tolerance it stopped at
      // -logLik 38.6550; see SimplexShortOfTheMaximumSaysSo).
      {"simplex", {.simplex = true}, "RT", 1e-5, false, false},
      // The alternative logistic routine's forced-off constant belongs to the
      // logistic module: the simplex fits the user's constant.
      {"simplex with the alternative logistic routine on", {.altlog = true, .simplex = true}, "RT", 1e-5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string typed = defaults_answers(c.d) + "M\n\nFRIEND\nSAMESEX\n" + c.effects + "\n";
    if (c.d.simplex) typed += "\n";  // "Restart algorithm?"
    SessionResult r = run_session(structure_session(typed + "X\nLIST\nEXIT\n\nn\n"));
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    for (std::size_t k = 0; k < LABELS.size(); ++k) {
      SCOPED_TRACE(LABELS[k]);
      const std::vector<double> got = numbers_after(log, LABELS[k]);
      ASSERT_FALSE(got.empty());
      EXPECT_NEAR(got[0], POOLED[k][0], c.tol_estimate);
      if (c.se) {
        const double se = c.module_se ? MODULE_SE[k] : POOLED[k][1];
        // The module's dispersion comes from its last step, within 1e-3 of R's Pearson ratio.
        EXPECT_NEAR(got[1], se, c.module_se ? 1e-3 * se : 1e-5);
      } else {
        EXPECT_EQ(got.size(), 1u);
      }
    }
    // R: logLik(fit) = -38.59851638 (the simplex's too, far within 1e-6 relative).
    EXPECT_TRUE(has_blocks(log, {{" Final Likelihood:           -38.598516"}, {" Valid N:   67"}}));
    EXPECT_EQ(log.find("The simplex stopped"), std::string::npos);
    EXPECT_EQ(log.find("Note:"), std::string::npos);
    if (c.d.simplex) {
      // R: the estimates with F7.3, and -logLik with F10.4.
      EXPECT_TRUE(
          has_blocks(log, {{" Parameter # 1:       1.570", " Parameter # 2:       0.612", " Parameter # 3:      -0.349",
                            " Parameter # 4:      -0.071", " Log-likelihood:    38.5985"}}));
    }
    // The effect variables are gone: LIST shows the data's two variables.
    EXPECT_TRUE(has_blocks(r.screen, {{"SAMESEX", "  ", " *** MAIN MENU ***"}}));
  }
}

// R: the same model per group (group 1 without SAMESEX, constant there): per
// coefficient estimate, standard error, z, p; then -2 logLik and the rows.
struct GroupFit {
  std::vector<std::vector<double>> coef;  // SAMESEX, RECIP, TWOPATH, constant; empty: eliminated
  double m2ll;
  int rows;
};
const std::vector<GroupFit> GROUPS = {
    {{{},
      {3.673573807, 3.025063063, 1.214379248, 0.22460293628},
      {-2.176802825, 1.244476734, -1.749171170, 0.08026143599},
      {4.353605650, 3.414676697, 1.274968624, 0.20232034772}},
     7.885421888,
     12},
    {{{3.0979965302, 1.4093596969, 2.1981588780, 0.02793778596},
      {-0.3359026437, 1.2965755547, -0.2590690858, 0.79558193663},
      {0.6011789741, 0.8908164451, 0.6748629051, 0.49976287004},
      {-1.4830250051, 1.1023178111, -1.3453697202, 0.17850586861}},
     18.932139898,
     20},
    {{{0.9005047643, 0.8864807489, 1.0158198758, 0.3097151694},
      {0.6782185907, 0.8614051488, 0.7873398384, 0.4310829546},
      {-0.6228946855, 0.4377028117, -1.4230995753, 0.1547072915},
      {0.9583271279, 0.9739256995, 0.9839838177, 0.3251234696}},
     39.8954528,
     35},
};

TEST(StructureCommand, EachGroupSeparatelyWithTheResultsFile) {
  struct Case {
    const char* name;
    Defaults d;
    double tol_estimate;  // relative
    double tol_rest;      // relative, standard errors, z and p
  };
  const std::vector<Case> cases = {
      // The library's table comes from its last step, within 1e-3 of R's.
      {"library", {.split = true, .resfile = true}, 1e-5, 1e-3},
      // The library at the simplex estimates gives the table.
      {"simplex", {.split = true, .resfile = true, .simplex = true}, 1e-5, 1e-3},
      {"simplex with the alternative logistic routine on",
       {.split = true, .altlog = true, .resfile = true, .simplex = true},
       1e-5,
       1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionResult r =
        run_session(structure_session(defaults_answers(c.d) + "M\n\nFRIEND\nSAMESEX\nRT\nX\nEXIT\n\nn\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(
        has_blocks(r.log(), {{
                                 " Analysis of group #  1",
                                 " Variable number  1 was constant and  had to be eliminated in analysis of group #  1",
                             },
                             {" SAMESEX  variable eliminated for lack of variance."},
                             {" Analysis of group #  2"},
                             {" Analysis of group #  3"}}));
    const std::string file = r.files["FRIEND   05-Mar-09--- 2-07 PM.col"];
    std::istringstream in(file);
    std::string line;
    for (const char* head : {"Group   ", "Line    ", "SAMESEX ", "RECIP   ", "TWOPATH ", "Constant", "-2LL     "}) {
      std::getline(in, line);
      EXPECT_EQ(line, head);
    }
    for (int g = 1; g <= 3; ++g) {
      const GroupFit& want = GROUPS[static_cast<std::size_t>(g - 1)];
      for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("group " + std::to_string(g) + " line " + std::to_string(k));
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream fields(line);
        int group = 0, number = 0;
        fields >> group >> number;
        EXPECT_EQ(group, g);
        EXPECT_EQ(number, k);
        for (const std::vector<double>& co : want.coef) {
          double v = 0;
          fields >> v;
          if (co.empty()) {
            EXPECT_EQ(v, -99.0);
          } else {
            const double w = co[static_cast<std::size_t>(k - 1)];
            EXPECT_NEAR(v, w, (k == 1 ? c.tol_estimate : c.tol_rest) * std::max(1.0, std::fabs(w)));
          }
        }
        // The extra value: -2LL, the group's rows, the effects sent, the coefficients estimated.
        const int ncoef = g == 1 ? 3 : 4;
        const double extra[] = {want.m2ll, static_cast<double>(want.rows), static_cast<double>(ncoef),
                                static_cast<double>(ncoef)};
        double v = 0;
        fields >> v;
        EXPECT_NEAR(v, extra[k - 1], 1e-6 * extra[k - 1]);  // -2LL within 1e-6 of R's, the simplex's too
        EXPECT_FALSE(fields >> v);
      }
    }
    EXPECT_FALSE(std::getline(in, line));
  }
}

TEST(StructureCommand, SimplexShortOfTheMaximumSaysSo) {
  struct Case {
    const char* name;
    Defaults d;
    std::string keep_going;  // answers to "Keep going?"
    const char* loglik;      // the simplex's last value
  };
  const std::vector<Case> cases = {
      // The logit criterion's default as the simplex's tolerance: the route
      // used it and stopped here, while R's -logLik is 38.5985.
      {"tolerance 0.001", {.simplex = true, .ds_tol = "0.001"}, "", " Log-likelihood:    38.6550"},
      // Stopped by the user at a limit of 20 evaluations.
      {"iteration limit 20", {.simplex = true, .ds_iter = "20"}, "n\n", " Log-likelihood:    38.6585"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string typed = defaults_answers(c.d) + "M\n\nFRIEND\nSAMESEX\nRT\n" + c.keep_going + "\nX\nEXIT\n\nn\n";
    SessionResult r = run_session(structure_session(typed));
    EXPECT_EQ(r.status, 0);
    const char* line = " The simplex stopped before the maximum; the estimates are not reliable.";
    // Said once after the simplex, and the table marked.
    EXPECT_TRUE(has_blocks(
        r.log(), {{c.loglik, line}, {" Note: the simplex stopped before the maximum; these are not ML estimates."}}));
    EXPECT_EQ(r.log().find(line), r.log().rfind(line));
    EXPECT_TRUE(has_blocks(r.screen, {{c.loglik, line}}));
  }
}

TEST(StructureCommand, DefaultsKeepTheUsersConstant) {
  // D turns the alternative logistic routine on, the next D turns it off and
  // takes the offered constant with Enter: the constant stays on, in the
  // settings saved as well.
  const std::string d = "D\n\n\n\n\n\n\n\n\n";  // up to the alternative logistic routine
  const std::string rest = "\n\n\n\n\n\n\n\n\n\n\n\n\n";
  SessionResult r = run_session(structure_session(d + "y" + rest + d + "n" + rest + "X\nEXIT\n\nn\n"));
  SessionResult plain = run_session(structure_session("X\nEXIT\n\nn\n"));
  EXPECT_EQ(r.status, 0);
  const std::string question = "Automatically include constant (equivalent to choice parameter)?";
  const std::size_t second = r.screen.find(question, r.screen.find(question) + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_TRUE(r.screen.substr(r.screen.find('\n', second) + 1).starts_with(" (default=yes)"));
  EXPECT_EQ(r.files["KEBO.STS"], plain.files["KEBO.STS"]);
}

// The saved file's values of variable column v (from 1), record by record.
std::vector<double> saved_column(const std::string& file, int v) {
  std::istringstream in(file);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> values;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double g, e, a, x = 0;
    fields >> g >> e >> a;
    for (int k = 1; k <= v; ++k) fields >> x;
    values.push_back(x);
  }
  return values;
}

TEST(StructureCommand, AFailedFitLeavesTheStoreAndWWritesAnEffect) {
  // SAMESEX on its own transpose separates completely: the fit fails.
  const std::string typed =
      "M\n\nSAMESEX\n\nRECIP\nX\nLIST\n"
      "STRUCTUR\nW\nFRIEND\nRECIP\n\nX\nLIST\nEXIT\n\n\n";
  SessionResult r = run_session(structure_session(typed));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      has_blocks(r.log(), {{" The fit failed (some estimates are infinite); no results.", " *** STRUCTURE MENU ***"},
                           {" Press <CR> to accept <FRIRECIP> as variable name,", " Otherwise, enter new name"}}));
  EXPECT_TRUE(has_blocks(r.screen, {{"SAMESEX", "  ", " *** MAIN MENU ***"}, {"SAMESEX", "FRIRECIP", "  "}}));
  // EXIT offered to save the changed data; the new variable is FRIEND
  // transposed (R: t(F) per group; a missing tie leaves its reverse missing).
  const std::string saved = r.files["net.dat"];
  EXPECT_TRUE(saved.starts_with("$NVAR:  3\nGroup    Ego      Alter    FRIEND   SAMESEX  FRIRECIP"));
  const std::vector<double> recip = {
      1, 1, 1, 1, 0,   1,   1, 1,   1, 1, 1,   1, 0, 0, 1, 1, 1, 0, -99, 1, 1, 0, 0, 1, 1, 1, 1, -99, 1, 0, 1, 0,
      0, 1, 1, 1, 1,   0,   0, -99, 1, 0, 0,   0, 1, 1, 1, 0, 1, 0, 1,   1, 1, 0, 0, 0, 0, 0, 1, 1,   0, 0, 1, 1,
      1, 0, 0, 1, 0,   -99, 0, 0,   0, 1, 1,   1, 1, 0, 0, 0, 1, 0, 1,   1, 1, 0, 0, 0, 1, 1, 0, 1,   1, 0, 0, 1,
      0, 0, 0, 1, -99, 1,   0, 0,   0, 1, -99, 1, 1, 1, 0, 0, 1, 1, 0,   0, 1, 1, 1, 1, 0, 0, 1, 1,   1, 0, 1, 0};
  EXPECT_EQ(saved_column(saved, 3), recip);
}

TEST(StructureCommand, ExitAtTheNameOfAWrittenEffectMakesNothing) {
  // W: EXIT at the name question leaves W with nothing made (the variable
  // computed is not kept); a second W taking the proposed name then makes
  // the third variable, FRIRECIP, and no variable is named EXIT.
  const std::string typed = "W\nFRIEND\nRECIP\nEXIT\nW\nFRIEND\nRECIP\n\nX\nLIST\nEXIT\n\n\n";
  SessionResult r = run_session(structure_session(typed));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" Press <CR> to accept <FRIRECIP> as variable name,", " Otherwise, enter new name",
                                    "  ", "  > EXIT", " No variable was made.", " *** STRUCTURE MENU ***"},
                                   {" Press <CR> to accept <FRIRECIP> as variable name,"}}))
      << r.log();
  EXPECT_TRUE(has_blocks(r.screen, {{"SAMESEX", "FRIRECIP", "  "}}));
  EXPECT_TRUE(r.files["net.dat"].starts_with("$NVAR:  3\nGroup    Ego      Alter    FRIEND   SAMESEX  FRIRECIP"));
}

TEST(StructureCommand, ExitAtTheGroupListAsksAgain) {
  // M: EXIT at the typed group list gives error 192 and the group question
  // again; no chooses every group and the model input goes on.
  SessionResult r = run_session(structure_session("M\ny\nEXIT\nn\nEXIT\nX\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" Begin input of model...."},
                                   {" ignore end of line (don't press <CR> until all done).", numbered_line(192, "Group entry error."), padded("Do only some groups?", 80)},
                                   {padded(" Select a dependent variable to use.", 43)},
                                   {" *** STRUCTURE MENU ***"}}))
      << r.log();
}

TEST(StructureCommand, MessagesNameTheEffectThatFailed) {
  // BAD loads a variable the data do not have; W is asked for the combination RT.
  Session s = structure_session("M\n\nFRIEND\nSAMESEX\nRECIP BAD TWOPATH\nW\nFRIEND\nRT\nX\nEXIT\n\n");
  s.files["kebo.mnu"] = MENU + menu_record("BAD", "Names a missing variable", "$NOPE}!");
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string not_saved = " Because of error, new variable not saved.";
  EXPECT_TRUE(
      has_blocks(r.log(), {{numbered(" ERROR #164: The variable name specified could not be found."), not_saved,
                            " Effect BAD is left out of the model: its program names NOPE, which was not found."},
                           {" RT is a combination of effects; a combination cannot be written as one variable.",
                            not_saved, numbered(" ERROR #165: This variable could not be created.")}}))
      << r.log();
  EXPECT_EQ(r.log().find("ERROR #203"), std::string::npos);
  // The model goes on without BAD: the pooled fit of R above.
  for (std::size_t k = 0; k < LABELS.size(); ++k) {
    SCOPED_TRACE(LABELS[k]);
    const std::vector<double> got = numbers_after(r.log(), LABELS[k]);
    ASSERT_FALSE(got.empty());
    EXPECT_NEAR(got[0], POOLED[k][0], 1e-5);
  }
}

TEST(StructureCommand, SubtractAndRestoreTheMenuFile) {
  const std::string shortened = menu_record("RECIP", "Reciprocated tie", "$$T!") +
                                menu_record("RT", "Reciprocity and two-paths", "%RECIP,TWOPATH");
  struct Case {
    const char* typed;
    std::string menu, backup;
  };
  const std::vector<Case> cases = {
      {"S\nTWOPATH\n", shortened, MENU},
      {"S\nTWOPATH\nR\n", MENU, shortened},
      {"S\nTWOPATH\nR\nR\n", shortened, MENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SessionResult r = run_session(structure_session(std::string(c.typed) + "X\nEXIT\n\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files["kebo.mnu"], c.menu);
    EXPECT_EQ(r.files["KEBOMNU.BAK"], c.backup);
    EXPECT_TRUE(has_blocks(r.log(), {{" Enter the structures to delete:"}, {" Old menu file changed to KEBOMNU.BAK"}}));
  }
}

TEST(StructureCommand, AddRefusesEffectNamesThatNoListOrProgramCanUse) {
  // $X, A,B and $$ are refused with their reason and asked again; MUTUAL is
  // taken and added to the menu file.
  SessionResult r =
      run_session(structure_session("A\n$X\nA,B\n$$\nMUTUAL\n$$\nT\nEND\nMutual tie\nX\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0);
  const std::string what = "; type another name for the new effect.";
  EXPECT_TRUE(has_blocks(
      r.log(),
      {{padded(" Variable Name: $X", 24), " The name $X starts with $, which marks a variable in a program" + what,
        padded(" Variable Name: A,B", 24), " The name A,B holds a comma, so no list of names can choose it" + what,
        padded(" Variable Name: $$", 24), " The name $$ starts with $, which marks a variable in a program" + what,
        padded(" Variable Name: MUTUAL", 24), " Begin instructions; terminate with END"}}))
      << r.log();
  EXPECT_TRUE(r.files["kebo.mnu"].starts_with(MENU + "MUTUAL  Mutual tie"));
  EXPECT_EQ(r.files["kebo.mnu"].find("$X"), std::string::npos);
}

TEST(StructureCommand, ACombinationNamingADeletedEffectIsSaidBySubtractAndModel) {
  struct Case {
    const char* deleted;
    std::string said;  // "" for none
  };
  const Case cases[] = {
      {"RECIP", " The combination RT still names RECIP, which kebo.mnu no longer holds; M cannot use RT until it is back."},
      {"RECIP TWOPATH",
       " The combination RT still names RECIP and TWOPATH, which kebo.mnu no longer holds; M cannot use RT until they "
       "are back."},
      {"RECIP RT", ""},  // the combination went too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    SessionResult r = run_session(structure_session("S\n" + std::string(c.deleted) + "\nX\nEXIT\n\n"));
    EXPECT_EQ(r.status, 0);
    if (c.said.empty()) {
      EXPECT_EQ(r.log().find("still names"), std::string::npos);
    } else {
      EXPECT_TRUE(has_blocks(r.log(), {{" Deleted " + std::string(c.deleted == std::string("RECIP") ? "RECIP" : "RECIP, TWOPATH") +
                                            " from kebo.mnu; R brings " + (c.deleted == std::string("RECIP") ? "it" : "them") +
                                            " back.",
                                        c.said}}))
          << r.log();
      EXPECT_EQ(r.screen.find(c.said), r.screen.rfind(c.said));
      EXPECT_NE(r.screen.find(c.said), std::string::npos);
    }
  }
  // M with RT after RECIP went: which effect it lacks, and the effects are
  // asked again; TWOPATH alone is then fitted.
  SessionResult r = run_session(structure_session("S\nRECIP\nM\n\nFRIEND\nSAMESEX\nRT\nTWOPATH\nX\nEXIT\n\nn\n"));
  EXPECT_EQ(r.status, 0);
  const std::string lacks =
      " The combination RT names RECIP, which the effects menu does not hold; choose the effects again.";
  EXPECT_TRUE(has_blocks(r.log(), {{lacks, " Input variables by name; separate with blanks; ",
                                    " ignore end of line (don't press <CR> until done).", "  > TWOPATH"}}))
      << r.log();
  // TWOPATH's estimate follows (a results line that begins with its name).
  EXPECT_NE(r.log().find("\n TWOPATH ", r.log().find(lacks)), std::string::npos) << r.log();
  EXPECT_EQ(r.log().find("No match found"), std::string::npos);
}

TEST(StructureCommand, EnterAtTheDeleteQuestionAfterAModelDeletesNothing) {
  // M chose RECIP (its fit fails); S answered with Enter takes no
  // remembered answer: the menu file stays and no backup is made.
  SessionResult r = run_session(structure_session("M\n\nSAMESEX\n\nRECIP\nS\n\nX\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["kebo.mnu"], MENU);
  EXPECT_EQ(r.files.count("KEBOMNU.BAK"), 0u);
  EXPECT_TRUE(has_blocks(r.log(), {{" The fit failed (some estimates are infinite); no results."},
                                   {" Enter the structures to delete:"},
                                   {" *** STRUCTURE MENU ***"}}))
      << r.log();
  EXPECT_EQ(r.log().find("Old menu file changed"), std::string::npos);
}

TEST(StructureCommand, QapBuildsTheEffectsForOneAnalysis) {
  // QAP with structural effects enabled: least squares of FRIEND on SAMESEX
  // and the effects of RT, observed data only, then LIST.
  Session s = structure_session("");
  s.files["KEBO.STS"] = settings_file([] {
    MAINOPTS.USESTRUCT = true;
    DATASET.DATANAME = "net.dat";
  });
  s.input = "\n\nQAP\n\nR\nN\nFRIEND\nSAMESEX\nRT\n\nX\nLIST\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  // R: coef(lm(FRIEND ~ SAMESEX + RECIP + TWOPATH)) on the 67 complete rows.
  EXPECT_TRUE(has_blocks(r.log(), {{" SAMESEX   coefficient=     0.33270", " RECIP     coefficient=     0.13364",
                                    " TWOPATH   coefficient=    -0.06576", " constant coefficient=     0.46533"}}));
  // The effect variables are gone afterwards.
  EXPECT_TRUE(has_blocks(r.screen, {{"SAMESEX", "  ", " *** MAIN MENU ***"}}));
}

}  // namespace
}  // namespace kebo::testing

namespace kebo::testing {
namespace {

// With the README's three-line menu: A refuses TWOPATH, C refuses RECIP
// (a combination of that name would list itself) and RT; the free names
// typed next are taken, and the menu keeps one record of each name.
TEST(StructureCommand, AddAndCombineRefuseANameTheMenuHolds) {
  SessionResult r =
      run_session(structure_session("A\nTWOPATH\nSHARED\n$$\nT\n$$\n*\nEND\nShared senders\n"
                                    "C\nRECIP\nrt\nRT2\nRECIP TWOPATH\n\nX\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(
      r.log(), {{padded(" Variable Name: TWOPATH", 24),
                 " The name TWOPATH is that of effect 2 of kebo.mnu already; type another name for the new effect.",
                 padded(" Variable Name: SHARED", 24), " Begin instructions; terminate with END"},
                {padded(" Combination Name: RECIP", 27),
                 " The name RECIP is that of effect 1 of kebo.mnu already; type another name for the new combination.",
                 padded(" Combination Name: rt", 27),
                 " The name rt is that of combination 3 of kebo.mnu already; type another name for the new "
                 "combination.",
                 padded(" Combination Name: RT2", 27)}}))
      << r.log();
  // The three records as they were, then one of each new name.
  const std::string& menu = r.files["kebo.mnu"];
  ASSERT_TRUE(menu.starts_with(MENU)) << menu;
  std::istringstream added(menu.substr(MENU.size()));
  std::string line;
  std::vector<std::string> names;
  while (std::getline(added, line)) names.push_back(line.substr(0, 53) + trimmed(line.substr(53)));
  EXPECT_EQ(names, (std::vector<std::string>{padded("SHARED", 8) + padded("Shared senders", 45) + "$$T$$*!",
                                             padded("RT2", 8) + padded("", 45) + "%RECIP,TWOPATH"}));
}

}  // namespace
}  // namespace kebo::testing
