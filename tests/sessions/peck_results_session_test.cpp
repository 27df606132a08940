// The results of a status-model fit as a user meets them: the fit statistics,
// the covariance matrix with the standard errors of the un-normed and the
// normed parameters, the record of the group results file, and the
// derivative listing. Expected values come from R (optim with hessian=TRUE,
// solve, pchisq; tests/sessions/reference/peck_results.R) or by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

constexpr int M = -99;

// The 4-person network: 1 row person above, 2 equal, 3 column person above.
const std::vector<std::vector<int>> FOUR = {{M, 1, 1, 2}, {2, M, 2, 1}, {3, 1, M, 3}, {3, 2, 2, M}};

std::string data(const std::vector<std::vector<int>>& net, int first_id = 11) {
  std::ostringstream out;
  out << "$NVAR:  1\nGroup Ego Alter RANK\n";
  const int n = static_cast<int>(net.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) out << 1 << ' ' << first_id + i << ' ' << first_id + j << ' ' << net[i][j] << '\n';
  return out.str();
}

// Network 2 of the results file's fixture: the 4-person network with a
// fifth person, second in order, whose cells are all missing.
std::vector<std::vector<int>> with_absent_second() {
  const std::vector<int> order = {0, -1, 1, 2, 3};
  std::vector<std::vector<int>> net(5, std::vector<int>(5, M));
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 5; ++b)
      if (a != b && order[a] >= 0 && order[b] >= 0) net[a][b] = FOUR[order[a]][order[b]];
  return net;
}

std::string data_two(const std::vector<std::vector<int>>& one, const std::vector<std::vector<int>>& two) {
  std::string d = data(one);
  std::string second = data(two, 21);
  second = second.substr(second.find('\n', second.find('\n') + 1) + 1);
  for (std::size_t at = 0; at < second.size(); at = second.find('\n', at) + 1) second[at] = '2';
  return d + second;
}

SessionResult peck(const std::string& dat, const std::string& typed, const std::string& settings = "") {
  Session s;
  s.files = {{"four.dat", dat}};
  if (!settings.empty()) s.files["KEBO.STS"] = settings;
  s.input = (settings.empty() ? "" : "n\n") + std::string("four.dat\n\nPECK\n") + typed + "EXIT\n\n";
  return run_session(s);
}

// Model 0 on the 4-person network alone: not unusual, no partition, conjugate gradients.
const std::string MODEL_ZERO = "RANK\nn\n0\n\n\n\nC\n";

// The standard errors of the lines after `header` (number, then the value).
std::vector<double> standard_errors(const std::string& log, const std::string& header, int n) {
  std::vector<double> v;
  std::size_t at = log.find(header);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << header;
    return v;
  }
  at = log.find("------------------------------------", at);
  at = log.find('\n', at) + 1;
  for (int k = 0; k < n; ++k) {
    std::istringstream line(log.substr(at, log.find('\n', at) - at));
    int i = 0;
    double se = NAN;
    line >> i >> se;
    EXPECT_EQ(i, k + 1);
    v.push_back(se);
    at = log.find('\n', at) + 1;
  }
  return v;
}

TEST(PeckResults, ModelZeroOnTheFourPersonNetworkMatchesR) {
  SessionResult r = peck(data(FOUR), MODEL_ZERO);
  const std::string log = r.log();
  // R: peck_results.R, model 0 (optim, LLNULL = -13.00234946, pchisq upper tails).
  EXPECT_TRUE(
      has_blocks(log, {{" Checking for identifiability....", " Rank of matrix:  4",
                        " Chi-square difference with null model:    5.75095 at   3 degrees of freedom.",
                        " Probability of Likelihood Chi-Sq: .12438",
                        " Chi-square difference with saturated model:   20.25375 at  20 degrees of freedom.",
                        " Probability of Likelihood Chi-Sq: .44216",
                        " Chi-square difference of null with saturated model:   26.00470 at  23 degrees of freedom.",
                        " Probability of Likelihood Chi-Sq: .30064", "   ", " Null Model:  Raftery's BIC:     -31.15",
                        "   ", " Tested Model:  Raftery's BIC:     -29.44",
                        " Pseduo-r-sq: % of deviations from null explained by main: .22115"}}));
  // The BIC lines also reach the screen, the first on a line of its own
  // after the conjugate gradients' row of progress marks.
  const std::size_t null_bic = r.screen.find(" Null Model:  Raftery's BIC:     -31.15\n");
  ASSERT_NE(null_bic, std::string::npos);
  ASSERT_GE(null_bic, 2U);
  EXPECT_EQ(r.screen.substr(null_bic - 2, 2), ".\n");  // the last mark, a line-search step
  EXPECT_NE(r.screen.find("\n Tested Model:  Raftery's BIC:     -29.44\n", null_bic), std::string::npos);
  // R: sqrt(diag(solve(optim's hessian))); correlations from cov2cor.
  const std::vector<double> se = standard_errors(log, "Unnormed Parameters:", 4);
  const double want[] = {1.043863, 0.785373, 0.802902, 0.740930};
  ASSERT_EQ(se.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(se[static_cast<std::size_t>(k)], want[k], 6e-5) << k;
  EXPECT_TRUE(has_blocks(log, {{"  1      1.0897     0.3084     0.2350     0.3783 ",
                                "  2      0.3762     0.6168     0.3084     0.0000 "}}));
  // R: delta method with a numerical Jacobian of (A - mean(A)) / m and m; N + 1 lines.
  const std::vector<double> normed = standard_errors(log, " Normed Parameters:", 5);
  const double want_normed[] = {0.05245442, 0.30310576, 0.27685236, 0.30310576, 0.84312997};
  ASSERT_EQ(normed.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(normed[static_cast<std::size_t>(k)], want_normed[k], 6e-5) << k;
  EXPECT_TRUE(
      has_blocks(log, {{" Note that last value is SE of m parameter.", " ",
                        " Note that covariances and Std. Errors are in terms", " of the UN-normed parameters."}}));
}

TEST(PeckResults, RecordsOfAnIdentifiedAndAnUnderidentifiedFit) {
  // Two networks in a batch run, the results file on; network 2 has a person
  // without a counted pair, so its status cannot be identified.
  SessionResult r = peck(data_two(FOUR, with_absent_second()), "RANK\nn\nn\nn\ny\n0\n\n\n");
  const std::string log = r.log();
  std::size_t two = log.find(" Analysis of network number  2");
  ASSERT_NE(two, std::string::npos);
  EXPECT_NE(log.find(" Model underidentified.\n Skipping estimation of covariance matrix\n", two), std::string::npos);
  EXPECT_EQ(log.find("Assuming full rank"), std::string::npos);
  EXPECT_NE(log.find(" Rank of matrix:  4", two), std::string::npos);
  ASSERT_EQ(r.files.count("RANK-Results.Dat"), 1u);
  std::istringstream file(r.files["RANK-Results.Dat"]);
  // R: peck_results.R, model 0; BIC = X2 - df ln(12) by hand; network 2 has
  // the same fit, rank 4 of 5 parameters, the degrees of freedom adjusted
  // (ADJDF on), IDENTIFIED 0, 8 of 20 ordered pairs missing.
  const std::vector<std::vector<double>> want = {{1, 5.750947, 3, 0.124376, -31.148200, 20.253752, 20, 0.442160,
                                                  -29.444382, 0, 4, 26.004699, 23, 0.300644, 0.221150, -1, 24, 0},
                                                 {2, 5.750947, 3, 0.124376, -31.148200, 20.253752, 20, 0.442160,
                                                  -29.444382, 0, 5, 26.004699, 23, 0.300644, 0.221150, 0, 24, 40}};
  std::string line;
  for (const auto& rec : want) {
    SCOPED_TRACE(rec[0]);
    ASSERT_TRUE(std::getline(file, line));
    std::istringstream in(line);
    std::vector<double> got;
    for (double v; in >> v;) got.push_back(v);
    ASSERT_EQ(got.size(), rec.size()) << line;
    for (std::size_t k = 0; k < rec.size(); ++k) EXPECT_NEAR(got[k], rec[k], 2e-4) << "field " << k + 1;
  }
  EXPECT_FALSE(std::getline(file, line));
}

TEST(PeckResults, TraceOfTheStandardErrorsInItsOrder) {
  SessionResult r = peck(data(FOUR), MODEL_ZERO, settings_file([] { PECKOPTS.PRTSEFRM = true; }));
  const std::string log = r.log();
  const char* order[] = {" MATRIX AS GOTTEN BY STDERR routine.",
                         " FSTAR MATRIX",
                         " FSTAR*A",
                         " ATRAN * (FSTAR*A)",
                         " INFORMATION MATRIX:",
                         " CHECK:",
                         " Pre...",
                         " VARIANCE / COVARIANCE"};
  std::size_t pos = 0;
  for (const char* h : order) {
    SCOPED_TRACE(h);
    const std::size_t at = log.find(h, pos);
    ASSERT_NE(at, std::string::npos);
    pos = at + 1;
  }
  // The check is the identity to four decimals.
  EXPECT_TRUE(has_blocks(log, {{" CHECK:", "  1.0000  0.0000  0.0000  0.0000"}}));
}

TEST(PeckResults, DerivativeListingInRows) {
  // The defaults dialogue: every question kept with "L", which also asks for the long form.
  std::string keep;
  // Enter keeps the 25 answers before "In short form (S) or long form (L)?"
  // and the one after it, and the questions after the dialogue (a yes/no
  // question takes nothing but yes, no or Enter).
  for (int k = 0; k < 25; ++k) keep += "\n";
  keep += "L\n\n\n\n\n";
  SessionResult r = peck(data(FOUR), "RANK\nn\n0\ny\n" + keep, settings_file([] { PECKOPTS.PRTDERIV = true; }));
  const std::string log = r.log();
  // Twelve counted pairs, three rows each, one block of the four parameters.
  const std::regex row("\n  [1-4], [1-4] [ABC] ");
  EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), row), std::sregex_iterator()), 36);
  EXPECT_TRUE(has_blocks(log, {{" Derivatives: ", " Derivatives are in the following order:"}}));
  // R: at optim's solution, pair (1,2): dp1/dA1 = p1 (1 - p1 + p3), dp1/db = -p1 (p2),
  // dp3/dA1 = -p3 (1 + p1 - p3).
  const struct {
    const char* row;
    double d[4];
  } want[] = {{"\n  1, 2 A ", {0.2391464, -0.2391464, 0.0, -0.2067575}},
              {"\n  1, 2 C ", {-0.0399727, 0.0399727, 0.0, -0.0075837}}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.row);
    const std::size_t at = log.find(w.row);
    ASSERT_NE(at, std::string::npos);
    std::istringstream in(log.substr(at + std::string(w.row).size(), 60));
    for (double d : w.d) {
      double got = NAN;
      in >> got;
      EXPECT_NEAR(got, d, 3e-7);
    }
  }
  EXPECT_NE(log.find("\n Gradient"), std::string::npos);
}

TEST(PeckResults, DerivativeListingPerCell) {
  // The short form (the start value): the derivatives of the observed
  // outcome's probability, cell by cell, then the gradient.
  SessionResult r = peck(data(FOUR), MODEL_ZERO, settings_file([] { PECKOPTS.PRTDERIV = true; }));
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{" Derivatives: ", " CELL              PARAM               "}}));
  const std::regex cell("\n     [1-4], [1-4]  ");
  EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), cell), std::sregex_iterator()), 12);
  // R: pair (1,2) was observed 1: d p1 / d A1 = 0.2391464 and d p1 / d b = -0.2067575 (three decimals).
  EXPECT_NE(log.find("\n     1, 2    0.239 -0.239  0.000 -0.207\n"), std::string::npos);
  EXPECT_NE(log.find("\n Gradient:"), std::string::npos);
}

// Item 10, Y to "Monte Carlo Simulation?": 2 lines of power, 5 people, S 1,
// b 1, 3 data sets, cut-off .5; the partitioning stops at 2 lines merging the
// least Q*, without a pause; then the fitting answer.
std::string monte_carlo(const std::string& fitting) {
  return "RANK\nn\n10\n\ny\ny\n2\n5\n1\n1\n3\n.5\ny\n2\nn\n\n\n\ny\n\n\n\n" + fitting;
}

std::vector<std::vector<double>> records(const std::string& file) {
  std::vector<std::vector<double>> out;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    out.emplace_back();
    for (double v; fields >> v;) out.back().push_back(v);
  }
  return out;
}

TEST(PeckResults, MonteCarloWithoutFitting) {
  SessionResult r = peck(data(FOUR), monte_carlo("n\n"));
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{" Monte Carlo Simulation? y", " Monte Carlo: 2  lines of power.",
                                " Number of people:  5", " Std. Dev. of A(i)'s:  1", " B intercept parameter:  1",
                                " Inclusion cut-off point: 0.5", " Number of generated data sets: 3"},
                               {" Skipping iterative fitting."}}));
  EXPECT_NE(log.find(" Average dyadic percentage correct: "), std::string::npos);
  EXPECT_EQ(log.find("Final likelihood"), std::string::npos);
  // One bar per data set on the screen, then the summary.
  const std::size_t done = r.screen.find(" Done with settings.\n");
  const std::size_t summary = r.screen.find(" Average dyadic percentage correct: ");
  ASSERT_NE(done, std::string::npos);
  ASSERT_NE(summary, std::string::npos);
  const std::string bars = r.screen.substr(done, summary - done);
  EXPECT_EQ(std::count(bars.begin(), bars.end(), '|'), 3);
  EXPECT_NE(r.screen.find(" And ", summary), std::string::npos);

  // One eight-field record per set: D, m = S sqrt(5), S, b, %, NPERS, t = 1 - x, L.
  const auto rec = records(r.files["MONTE.SAV"]);
  ASSERT_EQ(rec.size(), 3u);
  for (std::size_t d = 0; d < rec.size(); ++d) {
    SCOPED_TRACE(d);
    ASSERT_EQ(rec[d].size(), 8u);
    EXPECT_EQ(rec[d][0], static_cast<double>(d + 1));
    EXPECT_NEAR(rec[d][1], std::sqrt(5.0), 1e-6);
    EXPECT_EQ(rec[d][2], 1.0);
    EXPECT_EQ(rec[d][3], 1.0);
    EXPECT_TRUE(rec[d][4] == -1.0 || (rec[d][4] >= 0.0 && rec[d][4] <= 100.0));
    EXPECT_EQ(rec[d][5], 5.0);
    EXPECT_EQ(rec[d][6], 0.5);
    EXPECT_EQ(rec[d][7], 2.0);
  }
  // The clock is pinned, so the generator repeats: the same file again.
  EXPECT_EQ(peck(data(FOUR), monte_carlo("n\n")).files["MONTE.SAV"], r.files["MONTE.SAV"]);
}

TEST(PeckResults, MonteCarloLeavesADataFileNamedMonteSavAsItWas) {
  // The data file is MONTE.SAV: the run goes on without its records file.
  Session s;
  s.files = {{"MONTE.SAV", data(FOUR)}};
  s.input = "MONTE.SAV\n\nPECK\n" + monte_carlo("n\n") + "EXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["MONTE.SAV"], data(FOUR));
  EXPECT_TRUE(has_blocks(
      r.log(), {{" Monte Carlo Simulation? y", " MONTE.SAV is a file of the data in use; it is not written over.",
                 " Monte Carlo: 2  lines of power."},
                {" Skipping iterative fitting."}}))
      << r.log();
  EXPECT_NE(r.log().find(" Average dyadic percentage correct: "), std::string::npos);
  EXPECT_EQ(r.log().find("ERROR #176"), std::string::npos);
}

TEST(PeckResults, MonteCarloWithFittingFitsEverySet) {
  SessionResult r = peck(data(FOUR), monte_carlo("\nC\n"));
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  std::size_t fits = 0;
  for (std::size_t at = log.find(" Final likelihood:"); at != std::string::npos;
       at = log.find(" Final likelihood:", at + 1))
    ++fits;
  EXPECT_EQ(fits, 3u);
  EXPECT_TRUE(has_blocks(log, {{" Fitting Method? C"}, {" Checking for identifiability...."}}));
  EXPECT_NE(r.screen.find(" Method to use (C=Conjugate gradient; S=Simplex) ?\n ? "), std::string::npos);
  // Twelve fields: the eight, then DFSAT, PSAT, BICTEST, BICNULL.
  const auto rec = records(r.files["MONTE.SAV"]);
  ASSERT_EQ(rec.size(), 3u);
  for (const auto& f : rec) EXPECT_EQ(f.size(), 12u);
  EXPECT_NE(r.screen.find(" Average dyadic percentage correct: "), std::string::npos);
}

TEST(PeckResults, MonteCarloLinesOfPowerAreBounded) {
  // 12 lines, then 0: refused; 4 lines of 3 people: asked again, 2 taken.
  SessionResult r = peck(data(FOUR), "RANK\nn\n10\n\ny\ny\n12\n0\n4\n3\n2\n1\n1\n1\n.5\ny\n2\nn\n\n\n\ny\n\n\n\nn\n");
  EXPECT_EQ(r.status, 0);
  std::size_t refused = 0;
  for (std::size_t at = r.screen.find("The number of lines of power must be"); at != std::string::npos;
       at = r.screen.find("The number of lines of power must be", at + 1))
    ++refused;
  EXPECT_EQ(refused, 2u);
  EXPECT_NE(r.screen.find(" No more lines of power than people: 3"), std::string::npos);
  const auto rec = records(r.files["MONTE.SAV"]);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0][7], 2.0);
}

TEST(PeckResults, MonteCarloCountsPastTheirRangeAreAskedAgain) {
  // People 1e30 (past the int range: too many), then 3; data sets 0, 1e30
  // and -2 (refused with SET's line: 1 to 10000000, the count the run's
  // counters carry), then 1.
  SessionResult r = peck(data(FOUR), "RANK\nn\n10\n\ny\ny\n2\n1e30\n3\n1\n1\n0\n1e30\n-2\n1\n.5\ny\n2\nn\n\n\n\ny\n\n\n\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.screen.find(" Too many for current version\n"), std::string::npos);
  const std::string POS = " The number must be positive; the current value is kept.";
  const std::string MOST = " The number must be at most 10000000; the current value is kept.";
  EXPECT_TRUE(has_blocks(r.log(), {{" Number of people:  3"}, {POS}, {MOST}, {POS}, {" Number of generated data sets: 1"}}))
      << r.log();
  const auto rec = records(r.files["MONTE.SAV"]);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0][5], 3.0);
}

TEST(PeckResults, ResultsTooWideForTheirFieldsKeepTheirValues) {
  // Five persons in a strict order: model 0 fits every pair, the statuses
  // run off and the saturated model's chi-square is 0.
  const std::vector<std::vector<int>> order = {
      {M, 1, 1, 1, 1}, {3, M, 1, 1, 1}, {3, 3, M, 1, 1}, {3, 3, 3, M, 1}, {3, 3, 3, 3, M}};
  SessionResult r = peck(data(order), MODEL_ZERO);
  const std::string log = r.log();
  // By hand: the null model gives each of the 20 pairs 1/2, 20 log(1/2) =
  // -13.86294 (it fits F10.5: as before); a chi-square of 0 has the upper
  // tail 1, which F6.5 cannot hold: "1.00000" in a field widened by one; the
  // pseudo-r-square is 27.72589 / 27.72589 = 1, the same.
  EXPECT_TRUE(has_blocks(log, {{" Likelihood of Null Model:  -13.86294"},
                               {" Chi-square difference with saturated model:    0.00000 at  35 degrees of freedom.",
                                " Probability of Likelihood Chi-Sq: 1.00000"},
                               {" Pseduo-r-sq: % of deviations from null explained by main: 1.00000"}}));
  // The variances (the listing's diagonal, F10.4) are past 1E9: each is
  // written in E notation in its ten columns, and is the square of the
  // standard error printed below it to the digits shown.
  std::vector<double> variances;
  std::size_t at = log.find("(Upper triangle=covariance");
  ASSERT_NE(at, std::string::npos);
  at = log.find("\n  1  ", at) + 1;
  for (int i = 1; i <= 5; ++i) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    ASSERT_GE(line.size(), 5 + static_cast<std::size_t>(i) * 11) << line;
    const std::string cell = line.substr(5 + static_cast<std::size_t>(i - 1) * 11, 10);
    EXPECT_EQ(cell.size(), 10u);
    EXPECT_NE(cell.find("E+"), std::string::npos) << "[" << line << "]";
    variances.push_back(std::strtod(cell.c_str(), nullptr));
    at = log.find('\n', at) + 1;
  }
  const std::vector<double> se = standard_errors(log, "Unnormed Parameters:", 5);
  ASSERT_EQ(se.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(variances[k], se[k] * se[k], se[k] * se[k] * 1e-4) << i;
  }
  EXPECT_EQ(log.find("***** "), std::string::npos);
}

}  // namespace
}  // namespace kebo::testing
