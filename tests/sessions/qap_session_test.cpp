// The QAP command as a user meets it, on a data file of three groups of 6, 7
// and 8 persons with missing values (data/qap_groups.dat): each model's
// printed estimates against R's on the same rows, each permutation p-value
// against an independent permutation test in R (persons relabelled within
// groups, 10000 permutations), the WRITE file, the Monte Carlo mode, and a run
// that repeats exactly under a fixed clock.
//
// Every expected number comes from tests/sessions/qap_reference.R, whose
// output is data/qap_reference.txt. A p-value after n permutations must lie
// within 4 sqrt(p(1-p)/n) + 1/n of R's p.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

Lines lines_of(const std::string& text) {
  Lines out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// A run that loads the fixture under the given settings (the beep off), types
// `typed` after QAP has chosen all groups, and leaves the program; `typed`
// ends at the analysis menu unless `at_main_menu`.
SessionResult qap_run(const std::function<void()>& settings, const std::string& typed, bool at_main_menu = false) {
  Session s;
  s.files = {{"qap_groups.dat", session_data("qap_groups.dat")}, {"KEBO.STS", settings_file([&] {
                                                               MAINOPTS.BEEP = false;
                                                               settings();
                                                             })}};
  s.input = "n\nqap_groups.dat\n\nQAP\nn\n" + typed + (at_main_menu ? "" : "X\n") + "EXIT\n\n\n";
  return run_session(s);
}

// The lines after the last line equal to `heading` (none without one).
Lines after_last(const std::string& text, const std::string& heading) {
  Lines all = lines_of(text);
  std::size_t from = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == heading) from = i + 1;
  }
  return Lines(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
}

// The number in the `width` characters after `key` in the first of `lines`
// that begins with `prefix` (the key looked for from the prefix's end on);
// NaN when there is none.
double field(const Lines& lines, const std::string& prefix, const std::string& key, std::size_t width) {
  for (const std::string& l : lines) {
    if (l.rfind(prefix, 0) != 0) continue;
    const std::size_t at = l.find(key, prefix.size());
    if (at == std::string::npos) continue;
    try {
      return std::stod(l.substr(at + key.size(), width));
    } catch (...) {
      return NONE;
    }
  }
  return NONE;
}

// Permutations made: the fixed number, or what the variable rule reports.
int permutations_made(const std::string& log, int fixed, int maximum) {
  for (const std::string& l : lines_of(log)) {
    if (l.rfind(" Converged at permutation ", 0) == 0) return std::stoi(l.substr(26));
    if (l == " Exceeded maximum number of permutations") return maximum;
  }
  return fixed;
}

::testing::AssertionResult p_within(double printed, double p_r, int n) {
  const double allowed = 4.0 * std::sqrt(p_r * (1.0 - p_r) / n) + 1.0 / n;
  if (std::fabs(printed - p_r) <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "p-value " << printed << " after " << n << " permutations, R's " << p_r
                                       << " (allowed " << allowed << ")";
}

::testing::AssertionResult estimate_within(double printed, double r, double allowed) {
  if (std::fabs(printed - r) <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "printed " << printed << ", R's " << r << " (allowed " << allowed << ")";
}

// Half a unit of the last printed decimal, and a little for the binary value.
double rounding(int decimals) { return 0.5 * std::pow(10.0, -decimals) + 1e-9; }

// One line of a results block: its beginning as printed (" X1       " is the
// name in 8 columns and the blank that marks a variable not reversed), R's
// estimate and R's p-value.
struct Coef {
  std::string label;
  double estimate;
  double p;
};

// Estimates print with 5 decimals: exact fits agree to rounding; iterative
// fits, which stop at the convergence criterion 0.001, to 2 units of the last
// decimal.
const double EXACT = rounding(5);
constexpr double ITERATIVE = 2e-5;

struct DvCase {
  const char* what;
  void (*settings)();
  const char* typed;  // from the analysis menu's letter to the end of the analysis
  std::vector<Coef> coefs;
  int valid_n;     // R: rows of the design
  double allowed;  // for the estimates
  double loglik;   // R: logLik of the fit, NaN when not checked
};

void no_change() {}
void variable_rule() { MAINOPTS.VARPERM = true; }
void two_tailed() { MAINOPTS.TWO_TAIL = true; }
void frequency_weights() { MAINOPTS.AGGREGATED = false; }

// The defaults dialogue from the analysis menu, every answer kept but "Do
// some Double Semi-Partiallying?" (yes) and "Do DSP for only one variable at a
// time?" (no), then all groups again.
std::string dsp_on() { return "D\n" + std::string(15, '\n') + "y\nn\n" + std::string(18, '\n') + "n\n"; }

const std::vector<DvCase>& dv_cases() {
  static const std::string dsp = dsp_on() + "R\n\nLIKING\nX2 EXPO\nEXPO\n\n";
  static const std::vector<DvCase> cases = {
      // R: lm.fit(cbind(X1, X2, X3[rev], 1), SCORE) on the rows with SCORE,
      // X1, X2 and X3 at the reverse record present.
      {"OLS, fixed rule, X3 from the reverse dyad",
       no_change,
       "R\n\nSCORE\nX1 X2 X3*\n\n",
       {{" X1       ", 0.85488717, 0.0000},
        {" X2       ", 0.63510872, 0.0294},
        {" X3      *", 0.22312873, 0.1468},
        {" constant", 1.12126072, 0.9915}},
       107,
       EXACT,
       NONE},
      // The same model, the permutations counted in absolute value.
      {"OLS, two-tailed",
       two_tailed,
       "R\n\nSCORE\nX1 X2 X3*\n\n",
       {{" X1       ", 0.85488717, 0.0000},
        {" X2       ", 0.63510872, 0.0420},
        {" X3      *", 0.22312873, 0.2477},
        {" constant", 1.12126072, 0.9915}},
       107,
       EXACT,
       NONE},
      // R: lm.fit(cbind(X1, LIKING, 1, group == 1, group == 2), SCORE): group
      // 3, chosen last, is the reference.
      {"OLS with fixed effects",
       no_change,
       "R\n\nSCORE\nX1 LIKING\ny\n",
       {{" X1       ", 0.70445741, 0.0000}, {" LIKING   ", 0.15879926, 0.1451}, {" constant", 1.41287119, 0.9480}},
       112,
       EXACT,
       NONE},
      // R: lm.fit(cbind(X2, EXPO, 1), LIKING); a permutation keeps LIKING and
      // puts in EXPO's column the residual of lm.fit(cbind(X2, 1), EXPO) at
      // the permuted record.
      {"OLS with double semi-partialling, pivot EXPO",
       no_change,
       dsp.c_str(),
       {{" X2       ", 0.31116389, 0.4754}, {" EXPO     ", 0.01685091, 0.5738}, {" constant", 0.31178100, 0.8208}},
       128,
       EXACT,
       NONE},
      // R: glm.fit(cbind(X1, X2, 1), TIE, family = binomial()); logLik.
      {"logit, variable rule",
       variable_rule,
       "L\n\nTIE\nX1 X2\n\nn\nn\n",
       {{" X1       ", 1.26395175, 0.0000}, {" X2       ", 0.83218276, 0.0221}, {" constant", -0.67387525, 0.0003}},
       113,
       ITERATIVE,
       -62.99143},
      // R: glm.fit(cbind(X1, X2, 1), COUNT, family = poisson()); logLik.
      {"Poisson, variable rule",
       variable_rule,
       "S\n\nCOUNT\nX1 X2\n\nn\nn\n",
       {{" X1       ", 0.55673848, 0.0000}, {" X2       ", 0.17505571, 0.3032}, {" constant", 0.69618907, 0.9876}},
       112,
       ITERATIVE,
       -276.2889},
      // R: glm.nb(COUNT ~ X1 + X2); the overdispersion line shows ln alpha =
      // -log(theta).
      {"negative binomial, variable rule",
       variable_rule,
       "N\n\nCOUNT\nX1 X2\n\nn\nn\n",
       {{" X1       ", 0.57487003, 0.0000},
        {" X2       ", 0.20903225, 0.2491},
        {" constant", 0.67413431, 0.9907},
        {" Kappa overdispersion parameter", -0.26710795, 0.0000}},
       112,
       ITERATIVE,
       -231.9332},  // R: logLik(glm.nb(COUNT ~ X1 + X2))
      // R: glm.fit(cbind(X1, X2, 1), COUNT, family = poisson(), offset = EXPO,
      // weights = WT): the weights count rows (not aggregated).
      {"Poisson with an offset and frequency weights",
       frequency_weights,
       "S\n\nCOUNT\nX1 X2\n\ny\nEXPO\ny\nWT\n",
       {{" X1       ", 0.47106852, 0.0000}, {" X2       ", 0.24230240, 0.2303}, {" constant", 0.36814047, 0.9597}},
       112,
       ITERATIVE,
       NONE},
      // R: glm.nb(COUNT ~ X1 + X2 + offset(EXPO)).
      {"negative binomial with an offset",
       no_change,
       "N\n\nCOUNT\nX1 X2\n\ny\nEXPO\nn\n",
       {{" X1       ", 0.52344872, 0.0000},
        {" X2       ", 0.25765260, 0.2381},
        {" constant", 0.30161296, 0.9992},
        {" Kappa overdispersion parameter", -0.82258424, 0.0000}},
       112,
       ITERATIVE,
       NONE},
  };
  return cases;
}

TEST(Qap, EachModelsEstimatesAndPValuesAgreeWithR) {
  const MainOpts defaults;
  for (const DvCase& c : dv_cases()) {
    SCOPED_TRACE(c.what);
    SessionResult r = qap_run(c.settings, c.typed);
    EXPECT_EQ(r.status, 0);
    const Lines block = after_last(r.log(), "  *** REGRESSION PARAMETERS ***");
    const int n = permutations_made(r.log(), defaults.NFIXPERM, defaults.MAXPERM);
    for (const Coef& k : c.coefs) {
      SCOPED_TRACE(k.label);
      // (1X,A8,A1,' coefficient=',F12.5,'  p-value=',F7.5), and for the
      // overdispersion (1X,'Kappa overdispersion parameter=',F12.5,'.  p-value=',F7.5).
      const bool kappa = k.label.find("Kappa") != std::string::npos;
      EXPECT_TRUE(estimate_within(field(block, k.label, kappa ? "=" : " coefficient=", 12), k.estimate, c.allowed));
      EXPECT_TRUE(p_within(field(block, k.label, kappa ? "p-value=" : "  p-value=", 7), k.p, n));
    }
    EXPECT_EQ(field(block, " Valid N:", "", 5), c.valid_n);
    // Under double semi-partialling one line under the table (screen and
    // log) says that only the pivotal variable's p-value is a test.
    const std::string note =
        " Double semi-partialling: only the p-value of the pivotal variable, EXPO, is a permutation test.";
    const bool dsp = std::string(c.what).find("double semi-partialling") != std::string::npos;
    EXPECT_EQ(std::find(block.begin(), block.end(), note) != block.end(), dsp);
    EXPECT_EQ(r.screen.find(note) != std::string::npos, dsp);
    if (!std::isnan(c.loglik)) {
      EXPECT_TRUE(estimate_within(field(block, " Final Likelihood:", "", 20), c.loglik, 1e-4));
    }
  }
}

// One association model: the variables, and per pair (in the order (1,2),
// (1,3), ... (2,3), ...) R's statistic and p-value.
struct AssocCase {
  const char* what;
  const char* typed;
  std::vector<std::string> vars;
  std::vector<double> stat;
  std::vector<double> p;
  int decimals;  // of the printed statistic
};

TEST(Qap, AssociationMatricesAndPValuesAgreeWithR) {
  const AssocCase cases[] = {
      // R: cor(x_j, x_k[permuted]) over the rows where both are present.
      {"correlations",
       "C\n\nSCORE X1 LIKING EXPO\n",
       {"SCORE", "X1", "LIKING", "EXPO"},
       {0.55352807, 0.40590623, 0.01972449, 0.57125756, 0.09262109, 0.00168226},
       {0.0000, 0.0000, 0.4840, 0.0000, 0.2025, 0.5921},
       3},
      // R: chisq.test(table(x_j, x_k), correct = FALSE)$statistic.
      {"Pearson chi-square",
       "I\nP\n\nTIE X3 ADVICE\n",
       {"TIE", "X3", "ADVICE"},
       {1.21574656, 1.79903382, 1.73177598},
       {0.5378, 0.1853, 0.3901},
       2},
      // R: 2 * sum(O * log(O / E)) over the cells with O > 0.
      {"likelihood-ratio chi-square",
       "I\nL\n\nTIE X3 ADVICE\n",
       {"TIE", "X3", "ADVICE"},
       {1.21963243, 1.80469146, 1.77092238},
       {0.5432, 0.1907, 0.3820},
       2},
      // R: log(n11 n00 / (n01 n10) + 1e-8).
      {"log odds ratios",
       "O\n\nTIE X2 ADVICE\n",
       {"TIE", "X2", "ADVICE"},
       {0.33219291, 0.51725652, 1.68340158},
       {0.2174, 0.1007, 0.0000},
       2},
  };
  const int n = MainOpts{}.NFIXPERM;
  for (const AssocCase& c : cases) {
    SCOPED_TRACE(c.what);
    SessionResult r = qap_run(no_change, c.typed);
    EXPECT_EQ(r.status, 0);
    // Row j of the matrix: the name in 8 columns and the values; the next
    // line "  p-val:" and the p-values.
    const Lines log = lines_of(r.log());
    auto row = [&](const std::string& name, bool pvalues) {
      std::vector<double> values;
      for (std::size_t i = 0; i + 1 < log.size(); ++i) {
        if (log[i].rfind(padded(name, 8), 0) != 0 || log[i + 1].rfind("  p-val:", 0) != 0) continue;
        std::istringstream in(pvalues ? log[i + 1].substr(8) : log[i].substr(8));
        double v = 0;
        while (in >> v) values.push_back(v);
      }
      return values;
    };
    std::size_t pair = 0;
    for (std::size_t j = 0; j < c.vars.size(); ++j) {
      const std::vector<double> stats = row(c.vars[j], false), ps = row(c.vars[j], true);
      ASSERT_EQ(stats.size(), c.vars.size());
      ASSERT_EQ(ps.size(), c.vars.size());
      for (std::size_t k = j + 1; k < c.vars.size(); ++k, ++pair) {
        SCOPED_TRACE(c.vars[j] + " " + c.vars[k]);
        EXPECT_TRUE(estimate_within(stats[k], c.stat[pair], rounding(c.decimals)));
        EXPECT_TRUE(p_within(ps[k], c.p[pair], n));
      }
    }
  }
}

TEST(Qap, WriteFileHoldsTheDesignRowsResponseFirst) {
  // SCORE on X1 and X2: the 112 rows where all three are present, each line
  // the response, X1, X2 and the constant in (  4(F15.5,1x)); the file is
  // named after the dependent variable and the clock. Expected lines: R's
  // sprintf("%15.5f ", c(SCORE, X1, X2, 1)) per row without the blank after
  // the last value, which positions nothing (data/qap_write_score.txt).
  SessionResult r = qap_run(no_change, "W\nSCORE\nX1 X2\n\nn\nn\n");
  EXPECT_EQ(r.status, 0);
  const std::string name = "SCORE    05-Mar-09--- 2-07 PM.dat";
  ASSERT_EQ(r.files.count(name), 1u);
  EXPECT_EQ(lines_of(r.files[name]), lines_of(session_data("qap_write_score.txt")));
  // No permutation question and no permutations for WRITE.
  EXPECT_EQ(r.log().find("QAP modeling done by default"), std::string::npos);
}

TEST(Qap, MonteCarloProportionsAgreeWithR) {
  // The OLS design of SCORE on X1, X2 and X3 (reversed), fitted without
  // permutations; then the Monte Carlo mode with all four estimates set to 0
  // and 40 trials of 90 permutations. A coefficient's trial p-value is below
  // .05 when at most 4 of 90 permuted estimates lie below 0. R: q = mean(t <
  // 0) over 10000 permutations is 0.4333, 0.4161, 0.4501 and 0.0000, so
  // pbinom(4, 90, q) is 0.0000 for the variables and 1.0000 for the constant.
  SessionResult r =
      qap_run([] { MAINOPTS.NFIXPERM = 90; }, "R\nN\nSCORE\nX1 X2 X3*\n\nR\nM\n4\n40\n\n\n", /*at_main_menu=*/true);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(
      r.log(),
      {{" *** MONTE CARLO RESULTS ***", " Proportion p<.05 was 0.000000 of        40 trials.",
        " Proportion p<.05 was 0.000000 of        40 trials.", " Proportion p<.05 was 0.000000 of        40 trials.",
        " Proportion p<.05 was 1.000000 of        40 trials."}}));
}

TEST(Qap, MonteCarloAsksAgainForMoreCoefficientsThanTheModelHas) {
  // SCORE on X1 and X2 has three coefficients with the constant: 5 as the
  // number of independent variables is refused with the model's limit and
  // the question comes again; with 3 the report has three lines, none for a
  // coefficient the model lacks.
  SessionResult r =
      qap_run([] { MAINOPTS.NFIXPERM = 90; }, "R\nN\nSCORE\nX1 X2\n\nR\nM\n5\n3\n1\n\n\n", /*at_main_menu=*/true);
  EXPECT_EQ(r.status, 0);
  const std::string question = "Current number of independent variables:";
  EXPECT_TRUE(has_blocks(r.log(), {{question, "Press <CR> to keep current value of 0...", "  ? " + padded("5", 80),
                                    " The number must lie between 0 and 3; the current value is kept.", question,
                                    "Press <CR> to keep current value of 0...", "  ? " + padded("3", 80)}}))
      << r.log();
  const Lines report = after_last(r.log(), " *** MONTE CARLO RESULTS ***");
  ASSERT_GE(report.size(), 4u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(report[k] == " Proportion p<.05 was 0.000000 of         1 trials." ||
                report[k] == " Proportion p<.05 was 1.000000 of         1 trials.");
  }
  EXPECT_FALSE(report[3].starts_with(" Proportion"));
  std::size_t on_screen = 0;
  for (std::size_t at = r.screen.find("Proportion p<.05"); at != std::string::npos;
       at = r.screen.find("Proportion p<.05", at + 1))
    ++on_screen;
  EXPECT_EQ(on_screen, 3u);
}

// A run of the fixture with the group question and everything after it typed.
SessionResult typed_run(const std::string& typed) {
  Session s;
  s.files = {{"qap_groups.dat", session_data("qap_groups.dat")}, {"KEBO.STS", settings_file([] { MAINOPTS.BEEP = false; })}};
  s.input = "n\nqap_groups.dat\n\nQAP\n" + typed + "X\nEXIT\n\n\n";
  return run_session(s);
}

TEST(Qap, ExitAtTheGroupListAsksAgainAndNoFitsEveryGroup) {
  // EXIT at the typed group list, at the start and after G: error 192 and
  // "Do only some groups?" again; no chooses all three groups, and least
  // squares of COUNT on X1 is R's on all of them. R: coef(lm(COUNT ~ X1))
  // over the 112 records with COUNT and X1 present (-99 missing) gives
  // 1.498380676 and 2.548037970.
  const std::string fit = "R\nN\nCOUNT\nX1\n\n";
  SessionResult r = typed_run("y\nEXIT\nn\n" + fit + "G\ny\nEXIT\nn\n" + fit);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> again = {" ignore end of line (don't press <CR> until all done).", numbered_line(192, "Group entry error."),
                                          padded("Do only some groups?", 80)};
  EXPECT_TRUE(has_blocks(r.log(), {again, {"  *** REGRESSION PARAMETERS ***"}, {" > G"}, again,
                                   {"  *** REGRESSION PARAMETERS ***"}}))
      << r.log();
  EXPECT_EQ(r.log().find("ERROR #142"), std::string::npos);
  EXPECT_EQ(r.log().find("ERROR #143"), std::string::npos);
  const std::string log = r.log();
  const std::size_t second = log.rfind("  *** REGRESSION PARAMETERS ***");
  for (const std::string& part : {log.substr(0, second), log.substr(second)}) {
    const Lines block = after_last(part, "  *** REGRESSION PARAMETERS ***");
    EXPECT_TRUE(estimate_within(field(block, " X1       ", " coefficient=", 12), 1.498380676, EXACT));
    EXPECT_TRUE(estimate_within(field(block, " constant", " coefficient=", 12), 2.548037970, EXACT));
    EXPECT_EQ(field(block, " Valid N:", "", 5), 112);
  }
}

TEST(Qap, ADependentVariableTheModelRefusesIsNotOffered) {
  // After least squares of COUNT, the logit's dependent-variable question
  // does not offer COUNT (a count, not 0/1): Enter cannot loop on error 167.
  // COUNT typed there is refused, and the question comes again without an
  // offer; TIE is taken, and the next logit offers it.
  const std::string select = " " + padded("Select a dependent variable to use.", 42);
  const std::string reuse = " Press <CR> to re-use the following (or enter new):";
  auto chosen = [](const std::string& name) { return "  > " + padded(name, 17); };
  SessionResult r = typed_run("n\nR\nN\nCOUNT\nX1\n\nL\nN\nCOUNT\nTIE\nX1\n\nn\nn\nL\nN\n\nX1\n\nn\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{select, chosen("COUNT")},
                                   {" > L"},
                                   {select, chosen("COUNT"),
                                    numbered_line(167, "This variable has too many values for the current model."),
                                    select, chosen("TIE")},
                                   {" > L"},
                                   {select, reuse, " " + padded("TIE", 60), chosen("")}}))
      << r.log();
}

TEST(Qap, AFixedClockRepeatsARunExactly) {
  // Two runs of the logit model under the variable rule make the same
  // permutations: the same p-values after the same number of permutations.
  auto results = [] {
    SessionResult r = qap_run(variable_rule, "L\n\nTIE\nX1 X2\n\nn\nn\n");
    Lines kept;
    for (const std::string& l : lines_of(r.log())) {
      if (l.find("p-value=") != std::string::npos || l.find("Converged") != std::string::npos) kept.push_back(l);
    }
    return kept;
  };
  const Lines first = results();
  EXPECT_EQ(first.size(), 4u);  // the convergence line and 3 coefficients
  EXPECT_EQ(results(), first);
}

}  // namespace
}  // namespace kebo::testing
