// Groups the load eliminates are in no analysis. The usable groups are those
// of data/qap_groups.dat (groups 1, 2 and 3); a group 4 follows them that the
// load eliminates, in each way it can: one record missing and Enter (no) at
// "Do you want to have KEBO try to turn this into a square data matrix?"
// (data/qap_groups_elim.dat), or 121 persons, one over the limit. Group 4's
// values pull every model another way. A file whose group 1 comes back after
// group 3 with a record it holds already: group 1 is gathered and eliminated
// (one record more than its pairs), and groups 2 and 3 are usable. Every
// command of the table runs on
// each file, "Do only some groups?" answered no, and must print R's numbers
// over the usable groups; a store whose only group is eliminated ends QAP at
// "No valid groups selected for analysis.".
//
// The expected numbers come from tests/sessions/eliminated_groups_reference.R,
// which finds the usable groups by the load's rule and fits each model over
// them (and, to show what the test would catch, over every group: least
// squares of SCORE then gives X1 0.16400 with 135 rows where the usable groups
// give 0.85489 with 107). The usable groups are the records of
// qap_groups.dat, so the permutation p-values are those of
// tests/sessions/qap_reference.R on that file (10000 permutations); a p-value
// after n permutations must lie within 4 sqrt(p(1-p)/n) + 1/n of R's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

Lines lines_of(const std::string& text) {
  Lines out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Group 4 of 121 persons (identifiers 22 to 142) after the fixture's three
// groups: 14520 records whose values run against the usable groups' (SCORE
// falls with X1, TIE is 1 where X1 is negative, COUNT is large), so that any
// of its records in a design moves every estimate.
std::string over_the_limit() {
  std::string text = session_data("qap_groups.dat");
  std::ostringstream more;
  for (int e = 22; e <= 142; ++e) {
    for (int a = 22; a <= 142; ++a) {
      if (a == e) continue;
      const double x1 = ((e * 7 + a * 3) % 11 - 5) / 2.0;
      const int x2 = (e + a) % 2;
      more << "4 " << e << ' ' << a << ' ' << 12 - 3 * x1 - 2 * x2 << ' ' << (x1 < 0 ? 1 : 0) << ' '
           << (x1 < 0 ? 30 : 25) << ' ' << x1 << ' ' << x2 << ' ' << (e * a) % 3 << ' ' << 1 - x2 << ' ' << -2 * x1
           << " 0.1 1\n";
    }
  }
  return text + more.str();
}

struct EliminatedFile {
  const char* what;
  std::string data;
  const char* answers;      // typed after the file name, up to the main menu
  const char* elimination;  // the load's line that eliminates group 4
};

// The lines after the first line equal to `heading` at or after `from`
// (advanced past it), up to the next analysis menu.
Lines section(const Lines& log, std::size_t& from, const std::string& heading) {
  while (from < log.size() && log[from] != heading) ++from;
  Lines out;
  for (++from; from < log.size() && log[from] != " *** ANALYSIS MENU *** "; ++from) out.push_back(log[from]);
  return out;
}

// The number in `width` characters after `key` in the first line of `lines`
// that begins with `prefix`; NaN when there is none.
double field(const Lines& lines, const std::string& prefix, const std::string& key, std::size_t width) {
  for (const std::string& l : lines) {
    if (l.rfind(prefix, 0) != 0) continue;
    const std::size_t at = l.find(key, prefix.size());
    if (at == std::string::npos) continue;
    try {
      return std::stod(l.substr(at + key.size(), width));
    } catch (...) {
      return std::nan("");
    }
  }
  return std::nan("");
}

// The values of the matrix row of `name` (the name in 8 columns).
std::vector<double> matrix_row(const Lines& lines, const std::string& name) {
  std::vector<double> values;
  for (const std::string& l : lines) {
    if (l.rfind(padded(name, 8), 0) != 0) continue;
    std::istringstream in(l.substr(8));
    double v = 0;
    while (in >> v) values.push_back(v);
    break;
  }
  return values;
}

::testing::AssertionResult near(double printed, double r, double allowed) {
  if (std::fabs(printed - r) <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "printed " << printed << ", R's " << r << " (allowed " << allowed << ")";
}

double rounding(int decimals) { return 0.5 * std::pow(10.0, -decimals) + 1e-9; }
const double EXACT = rounding(5);
constexpr double ITERATIVE = 2e-5;  // fits that stop at the convergence criterion

struct Estimate {
  std::string prefix;  // the line's beginning
  std::string key;     // the text before the number
  double r;            // R's value
};

struct ModelCase {
  const char* what;
  const char* typed;  // from the analysis menu's letter to the end of the analysis
  std::vector<Estimate> estimates;
  double allowed;
  int valid_n;                 // R: rows of the design
  std::vector<double> p_of_r;  // R's permutation p-values, when the test permutes
};

const std::string COEF = " coefficient=";

const std::vector<ModelCase>& model_cases() {
  static const std::vector<ModelCase> cases = {
      // R: lm.fit(cbind(X1, X2, X3[rev], 1), SCORE); p-values: qap_reference.R.
      {"least squares, permutation test",
       "R\n\nSCORE\nX1 X2 X3*\n\n",
       {{" X1       ", COEF, 0.85488717},
        {" X2       ", COEF, 0.63510872},
        {" X3      *", COEF, 0.22312873},
        {" constant", COEF, 1.12126072}},
       EXACT,
       107,
       {0.0000, 0.0294, 0.1468, 0.9915}},
      // R: glm.fit(cbind(X1, X2, 1), TIE, family = binomial()).
      {"logit",
       "L\nN\nTIE\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 1.26395175}, {" X2       ", COEF, 0.83218276}, {" constant", COEF, -0.67387525}},
       ITERATIVE,
       113,
       {}},
      // R: glm.fit(cbind(X1, X2, 1), TIE, family = binomial(link = "probit")).
      {"probit",
       "P\nN\nTIE\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 0.77764392}, {" X2       ", COEF, 0.50936167}, {" constant", COEF, -0.41472474}},
       ITERATIVE,
       113,
       {}},
      // R: glm.fit(cbind(X1, X2, 1), COUNT, family = poisson()).
      {"Poisson",
       "S\nN\nCOUNT\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 0.55673848}, {" X2       ", COEF, 0.17505571}, {" constant", COEF, 0.69618907}},
       ITERATIVE,
       112,
       {}},
      // R: glm.fit(cbind(X1, X2, 1), COUNT, family = negative.binomial(1)):
      // the distribution constant kept at 1.
      {"discrete negative binomial",
       "B\nN\nCOUNT\n\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 0.57686072}, {" X2       ", COEF, 0.21444003}, {" constant", COEF, 0.67105262}},
       ITERATIVE,
       112,
       {}},
      // R: glm.nb(COUNT ~ X1 + X2); the logged parameter is -log(theta).
      {"negative binomial",
       "N\nN\nCOUNT\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 0.57487003},
        {" X2       ", COEF, 0.20903225},
        {" constant", COEF, 0.67413431},
        {" Distribution parameter (logged)", "=", -0.26710795}},
       ITERATIVE,
       112,
       {}},
  };
  return cases;
}

struct MatrixCase {
  const char* what;
  const char* typed;
  const char* heading;
  std::vector<std::string> vars;
  std::vector<double> r;  // pairs (1,2), (1,3), (2,3)
  int decimals;
};

const std::vector<MatrixCase>& matrix_cases() {
  static const std::vector<MatrixCase> cases = {
      // R: cor(x_j, x_k) over the rows where both are present.
      {"correlations",
       "C\nN\nSCORE X1 LIKING\n",
       " *** CORRELATION MATRIX ***",
       {"SCORE", "X1", "LIKING"},
       {0.55352807, 0.40590623, 0.57125756},
       3},
      // R: chisq.test(table(x_j, x_k), correct = FALSE)$statistic.
      {"Pearson chi-square",
       "I\nP\nN\nTIE X3 ADVICE\n",
       " *** Chi-Squares ***",
       {"TIE", "X3", "ADVICE"},
       {1.21574656, 1.79903382, 1.73177598},
       2},
      // R: log(n11 n00 / (n01 n10) + 1e-8).
      {"log odds ratios",
       "O\nN\nTIE X2 ADVICE\n",
       " *** Log-Odds Ratios ***",
       {"TIE", "X2", "ADVICE"},
       {0.33219291, 0.51725652, 1.68340158},
       2},
  };
  return cases;
}

SessionResult run_on(const EliminatedFile& f, const std::string& typed) {
  Session s;
  s.files = {{"elim.dat", f.data}, {"KEBO.STS", settings_file([] { MAINOPTS.BEEP = false; })}};
  s.input = std::string("n\nelim.dat\n\n") + f.answers + typed;
  return run_session(s);
}

// Every command of the table in one session: QAP with all groups, each
// model and association analysis, WRITE, then DESCRIBE's mean of SCORE.
std::string every_command(const std::vector<ModelCase>& models, const std::vector<MatrixCase>& matrices) {
  std::string typed = "QAP\nn\n";
  for (const ModelCase& c : models) typed += c.typed;
  for (const MatrixCase& c : matrices) typed += c.typed;
  typed += "W\nSCORE\nX1 X2\n\nn\nn\n";
  return typed + "X\nDESCRIBE\nM\nn\nSCORE\nX\nEXIT\n\n\n";
}

// The results of every_command against R's.
void expect_results(const Lines& log, const std::vector<ModelCase>& models, const std::vector<MatrixCase>& matrices) {
  std::size_t at = 0;
  for (const ModelCase& c : models) {
    SCOPED_TRACE(c.what);
    const Lines block = section(log, at, "  *** REGRESSION PARAMETERS ***");
    for (const Estimate& e : c.estimates) {
      SCOPED_TRACE(e.prefix);
      EXPECT_TRUE(near(field(block, e.prefix, e.key, 12), e.r, c.allowed));
    }
    EXPECT_EQ(field(block, " Valid N:", "", 5), c.valid_n);
    const int n = MainOpts{}.NFIXPERM;
    for (std::size_t k = 0; k < c.p_of_r.size(); ++k) {
      const double p = field(block, c.estimates[k].prefix, "  p-value=", 7), pr = c.p_of_r[k];
      EXPECT_TRUE(near(p, pr, 4.0 * std::sqrt(pr * (1.0 - pr) / n) + 1.0 / n)) << c.estimates[k].prefix;
    }
  }
  for (const MatrixCase& c : matrices) {
    SCOPED_TRACE(c.what);
    const Lines block = section(log, at, c.heading);
    std::size_t pair = 0;
    for (std::size_t j = 0; j < c.vars.size(); ++j) {
      const std::vector<double> row = matrix_row(block, c.vars[j]);
      ASSERT_EQ(row.size(), c.vars.size()) << c.vars[j];
      for (std::size_t k = j + 1; k < c.vars.size(); ++k, ++pair) {
        SCOPED_TRACE(c.vars[j] + " " + c.vars[k]);
        EXPECT_TRUE(near(row[k], c.r[pair], rounding(c.decimals)));
      }
    }
  }
}

TEST(EliminatedGroups, EveryCommandAnalysesTheUsableGroupsOnly) {
  const EliminatedFile files[] = {
      {"one record missing, not made square", session_data("qap_groups_elim.dat"), "\n",
       " Group # 4 is eliminated from further analysis."},
      {"121 persons", over_the_limit(), "", " Group # 4 eliminated."},
  };
  for (const EliminatedFile& f : files) {
    SCOPED_TRACE(f.what);
    SessionResult r = run_on(f, every_command(model_cases(), matrix_cases()));
    EXPECT_EQ(r.status, 0);
    const Lines log = lines_of(r.log());
    EXPECT_NE(std::find(log.begin(), log.end(), f.elimination), log.end());
    expect_results(log, model_cases(), matrix_cases());
    // WRITE: the rows of SCORE on X1 and X2 over the usable groups, as R
    // wrote them (data/qap_write_score.txt, made by qap_reference.R).
    const std::string name = "SCORE    05-Mar-09--- 2-07 PM.dat";
    ASSERT_EQ(r.files.count(name), 1u);
    EXPECT_EQ(lines_of(r.files[name]), lines_of(session_data("qap_write_score.txt")));
    // DESCRIBE: R's length, mean(s) and sd(s) of SCORE's values present in
    // the usable groups (117 of 128 records).
    EXPECT_TRUE(
        has_blocks(r.log(), {{" Mean:                       1.633376", " Standard Deviation:         1.513088"},
                             {" Number of valid cases:    117; number of missing values:     11; total:    128"}}));
  }
}

TEST(EliminatedGroups, AGroupThatComesBackIsJudgedWholeAndTheOtherGroupsAreUsed) {
  // Groups 1 to 3 of the fixture, group 1's first record once more, then
  // group 4: with that record twice group 1 holds one record more than its
  // pairs and is eliminated, its records left where the file has them; the check
  // goes on, so group 3 is usable and group 4 (short, Enter at the squaring
  // question) is eliminated. Groups 2 and 3 are analysed. R:
  // eliminated_groups_reference.R's report over groups 2 and 3 (the same
  // calls as for the usable groups, on their 98 records).
  const std::string base = session_data("qap_groups.dat");
  const Lines base_lines = lines_of(base), elim = lines_of(session_data("qap_groups_elim.dat"));
  std::string data = base + base_lines[2] + "\n";
  for (std::size_t i = base_lines.size(); i < elim.size(); ++i) data += elim[i] + "\n";
  const EliminatedFile f{"group 1 comes back", data, "\n", " Group # 4 is eliminated from further analysis."};
  const std::vector<ModelCase> models = {
      {"least squares",
       "R\nN\nSCORE\nX1 X2 X3*\n\n",
       {{" X1       ", COEF, 0.84640880},
        {" X2       ", COEF, 0.72493250},
        {" X3      *", COEF, 0.25350866},
        {" constant", COEF, 1.10164223}},
       EXACT,
       82,
       {}},
      {"logit",
       "L\nN\nTIE\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 1.26963455}, {" X2       ", COEF, 0.80014578}, {" constant", COEF, -0.80049603}},
       ITERATIVE,
       88,
       {}},
      {"probit",
       "P\nN\nTIE\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 0.78692643}, {" X2       ", COEF, 0.49929721}, {" constant", COEF, -0.49918732}},
       ITERATIVE,
       88,
       {}},
      {"Poisson",
       "S\nN\nCOUNT\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 0.59296558}, {" X2       ", COEF, 0.23026080}, {" constant", COEF, 0.64973586}},
       ITERATIVE,
       86,
       {}},
      {"discrete negative binomial",
       "B\nN\nCOUNT\n\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 0.64505440}, {" X2       ", COEF, 0.35028049}, {" constant", COEF, 0.56953073}},
       1e-4,
       86,
       {}},
      {"negative binomial",
       "N\nN\nCOUNT\nX1 X2\n\nn\nn\n",
       {{" X1       ", COEF, 0.64477078},
        {" X2       ", COEF, 0.34919332},
        {" constant", COEF, 0.57014146},
        {" Distribution parameter (logged)", "=", -0.01960650}},
       ITERATIVE,
       86,
       {}},
  };
  const std::vector<MatrixCase> matrices = {
      {"correlations",
       "C\nN\nSCORE X1 LIKING\n",
       " *** CORRELATION MATRIX ***",
       {"SCORE", "X1", "LIKING"},
       {0.55763022, 0.39067176, 0.56393012},
       3},
      {"log odds ratios",
       "O\nN\nTIE X2 ADVICE\n",
       " *** Log-Odds Ratios ***",
       {"TIE", "X2", "ADVICE"},
       {0.21341215, 0.89527137, 2.07384556},
       2},
  };
  SessionResult r = run_on(f, every_command(models, matrices));
  EXPECT_EQ(r.status, 0);
  const Lines log = lines_of(r.log());
  EXPECT_NE(std::find(log.begin(), log.end(), f.elimination), log.end());
  EXPECT_TRUE(has_blocks(r.log(), {{" Number of rows of data for group # 1 does not match group size.",
                                    " Do you have duplicate records for the same dyads?"},
                                   {" KEBO can't fix this.", " Group # 1 is eliminated from further analysis."}}))
      << r.log();
  expect_results(log, models, matrices);
  // WRITE: R's 85 rows of SCORE, X1 and X2 present in groups 2 and 3.
  const std::string name = "SCORE    05-Mar-09--- 2-07 PM.dat";
  ASSERT_EQ(r.files.count(name), 1u);
  EXPECT_EQ(lines_of(r.files[name]).size(), 85u);
  // DESCRIBE: R's mean(s) and sd(s) of the 88 values of SCORE in groups 2 and 3.
  EXPECT_TRUE(
      has_blocks(r.log(), {{" Mean:                       1.721955", " Standard Deviation:         1.554683"},
                           {" Number of valid cases:     88; number of missing values:     10; total:     98"}}));
}

TEST(EliminatedGroups, ANumberForTwoGroupsIsLeftOutAndTheGroupsAfterItAreAnalysed) {
  // Group 1's number for two classes of 20 persons (1-20 and 21-40), their
  // records alternating with group 3's (28 persons, 41-68), then group 2
  // (persons 69-72). Group 1 is named and left out; QAP's least squares of
  // Y on X with permutations runs over groups 2 and 3, whose case numbers
  // lie inside the store (this test runs in the sanitizer build, which
  // stops a write past the permutation's table). R:
  // tests/sessions/split_number_reference.R (X 0.00997757, constant
  // 0.64648443 on 768 rows; p 0.1383 after 10000 permutations).
  auto x_of = [](int e, int a) { return ((e * 7 + a * 3) % 11 - 5) / 2.0; };
  auto y_of = [&](int e, int a) { return ((e * a) % 7) / 4.0 + 0.01 * x_of(e, a); };
  auto pairs = [](int g, int first, int last) {
    std::vector<std::array<int, 3>> out;
    for (int e = first; e <= last; ++e)
      for (int a = first; a <= last; ++a)
        if (a != e) out.push_back({g, e, a});
    return out;
  };
  std::vector<std::array<int, 3>> one = pairs(1, 1, 20), three = pairs(3, 41, 68), records;
  for (const auto& r : pairs(1, 21, 40)) one.push_back(r);
  for (std::size_t k = 0; k < std::max(one.size(), three.size()); ++k) {
    if (k < one.size()) records.push_back(one[k]);
    if (k < three.size()) records.push_back(three[k]);
  }
  for (const auto& r : pairs(2, 69, 72)) records.push_back(r);
  std::ostringstream text;
  text << "$NVAR:  2\nGroup Ego Alter Y X\n";
  for (const auto& [g, e, a] : records) text << g << ' ' << e << ' ' << a << ' ' << y_of(e, a) << ' ' << x_of(e, a) << '\n';
  Session s;
  s.files = {{"split.dat", text.str()}, {"KEBO.STS", settings_file([] { MAINOPTS.BEEP = false; })}};
  s.input = "n\nsplit.dat\n\nQAP\n\nR\n\nY\nX\n\n\n\nX\nEXIT\n\nn\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read  1528 dyads from  3 groups of split.dat.",
                                    " Group 1's number stands for 2 groups with no person in common: lines 3, 5, 7 and "
                                    "377 more places (20 persons, 1 to 20) and lines 763, 765, 767 and 374 more places "
                                    "(20 persons, 21 to 40); renumber one of them to use it.",
                                    " Group # 1 is eliminated from further analysis."}}))
      << r.log();
  std::size_t from = 0;
  const Lines block = section(lines_of(r.log()), from, "  *** REGRESSION PARAMETERS ***");
  EXPECT_TRUE(near(field(block, " X        ", COEF, 12), 0.00997757, EXACT));
  EXPECT_TRUE(near(field(block, " constant", COEF, 12), 0.64648443, EXACT));
  EXPECT_EQ(field(block, " Valid N:", "", 5), 768);
  const int n = MainOpts{}.NFIXPERM;
  const double p = field(block, " X        ", "  p-value=", 7), pr = 0.1383;
  EXPECT_TRUE(near(p, pr, 4.0 * std::sqrt(pr * (1.0 - pr) / n) + 1.0 / n));
}

TEST(EliminatedGroups, AStoreWithoutAUsableGroupEndsQapAtTheChoice) {
  // One group only, eliminated: QAP says so and the main menu returns; no
  // analysis menu, no fit, no permutation.
  std::string small = "$NVAR:  1\nGroup Ego Alter FREQ\n1 1 2 1\n1 1 3 0\n1 2 1 1\n1 2 3 0\n1 3 1 1\n";
  std::string big = "$NVAR:  1\nGroup Ego Alter FREQ\n";
  for (int e = 1; e <= 121; ++e) {
    for (int a = 1; a <= 121; ++a) {
      if (a != e) big += "1 " + std::to_string(e) + " " + std::to_string(a) + " " + std::to_string((e * a) % 3) + "\n";
    }
  }
  const EliminatedFile files[] = {
      {"one record missing, not made square", small, "\n", " Group # 1 is eliminated from further analysis."},
      {"121 persons", big, "", " Group # 1 eliminated."},
  };
  for (const EliminatedFile& f : files) {
    SCOPED_TRACE(f.what);
    SessionResult r = run_on(f, "QAP\nEXIT\n\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(
        has_blocks(r.log(), {{f.elimination}, {" No valid groups selected for analysis.", "  ", " *** MAIN MENU ***"}}))
        << r.log();
    EXPECT_EQ(r.log().find("ANALYSIS MENU"), std::string::npos);
    EXPECT_EQ(r.log().find("Do only some groups?"), std::string::npos);
  }
}

}  // namespace
}  // namespace kebo::testing
