// How a spatial fit tells its end: one stop, one reason. The count simplex
// stopped at its limit and the dichotomous simplex answered "Keep going?"
// no say "Stopped" with the line that the estimates are not reliable (and
// the dichotomous strategy does not go on after the user's no); the
// iteration limit of the conjugate gradients is told once, and not at all
// where the dichotomous strategy goes on after it; "Stopped due to overflow"
// only where the minimiser stopped on an overflow, and there once (counts in
// a strict order reach it); a dichotomous network that falls apart into
// groups with no tie between them ends short with its persons drifting,
// and a fit at a minimum never says so; a network without a scored pair is
// not fitted; and the individual-scores records hold the fitted values
// exactly, so that the likelihood computed from the file (independently,
// from the model's formula) is the one the fit printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "spatial/space_driver.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_report.h"
#include "spatial_scores_testing.h"
#include "status/stores.h"

namespace kebo::testing {
namespace {

constexpr int MISS = -99;
constexpr const char* NOT_RELIABLE = " The fit ended short of a minimum; the estimates are not reliable.";
constexpr const char* SHORT_OF_A_MINIMUM = " The fit ended short of a minimum";
constexpr const char* OVERFLOW_STOP = " Stopped due to overflow, probably some perfect fit";

std::vector<double> values_after(const std::string& text, const std::string& label) {
  std::vector<double> v;
  for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
    v.push_back(std::strtod(text.c_str() + at + label.size(), nullptr));
  return v;
}

using Matrix = ScoresMatrix;  // 100 x 100, column-major, ego row
using Draw = ScoresDraw;

int& cell(Matrix& m, int i, int j) {
  return m[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM];
}

Matrix empty_matrix() { return Matrix(static_cast<std::size_t>(NETDIM) * NETDIM, 0); }

// Counts falling off with the distance of the persons' numbers; every 11th cell missing.
Matrix counts(int N, unsigned seed) {
  Matrix m = empty_matrix();
  Draw d(seed);
  int k = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      cell(m, i, j) = ++k % 11 == 0 ? MISS : static_cast<int>(d.uniform() * 5.0 / (1.0 + std::abs(i - j) / 2.0));
  return m;
}

// Counts only from a lower to a higher number: every vertical gap gains by growing, without end.
Matrix acyclic_counts(int N) {
  Matrix m = empty_matrix();
  for (int i = 1; i <= N; ++i)
    for (int j = i + 1; j <= N; ++j) cell(m, i, j) = 1 + (i + j) % 3;
  return m;
}

// Ties with probability `share`; with `sender` person 1 sends every tie and receives none.
Matrix ties(int N, unsigned seed, double share, bool sender) {
  Matrix m = empty_matrix();
  Draw d(seed);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      cell(m, i, j) = d.uniform() < share ? 1 : 0;
      if (sender && i == 1) cell(m, i, j) = 1;
      if (sender && j == 1) cell(m, i, j) = 0;
    }
  return m;
}

struct Fit {
  std::string screen, log, ind;
  double p = 0.0;  // the fitted p
};

struct StopCase {
  const char* name;
  Matrix matrix;
  int N, item, ndim;
  bool dichot, handle, batch;
  int ds_iter, cg_maxit;
  const char* answers;
  double p = 2.0;     // p's value (fixed) or start (free)
  bool fixp = true;
  bool quasi = true;  // the diagonal left out
};

Fit fit(const StopCase& c) {
  reset_all_options();
  PECKCOM.reset();
  SIMPOPTS.DS_ITER = c.ds_iter;
  PECKOPTS.CGMAXIT = c.cg_maxit;
  PECKOPTS.INDSCORE = true;
  PECKOPTS.PRTPRED = true;
  std::vector<int> ego(static_cast<std::size_t>(NETDIM));
  for (int i = 0; i < NETDIM; ++i) ego[static_cast<std::size_t>(i)] = 301 + i;
  std::ostringstream ind;
  SpaceCall call;
  call.INMATRIX = c.matrix.data();
  call.N = c.N;
  call.MODEL = c.item;
  call.NETNUM = 1;
  call.BATCH = c.batch;
  call.HANDLE = c.handle;
  call.MISSVAL = MISS;
  call.PECKEGO = ego.data();
  call.NDIM = c.ndim;
  call.QUASI = c.quasi;
  call.DICHOT = c.dichot;
  call.FIXP = c.fixp;
  call.IND = &ind;
  ScriptConsole sc(c.answers);
  double pfix = c.p, misspct = 0.0;
  SPACE1(call, pfix, misspct);
  Fit f{sc.screen_text(), sc.log_text(), ind.str(), pfix};
  PECKCOM.reset();
  reset_all_options();
  return f;
}

// What every fit's end lines obey: "Final likelihood" once; "Converged" or
// "Stopped" once; the not-reliable line (screen and log) exactly with
// "Stopped"; at most one reason line of the minimiser; an overflow stop never
// next to "Converged".
void expect_one_reason(const Fit& f) {
  EXPECT_EQ(count_of(f.log, " Final likelihood: "), 1);
  const int converged = count_of(f.log, " Converged at iteration: ");
  const int stopped = count_of(f.log, " Stopped, at iteration ");
  EXPECT_EQ(converged + stopped, 1);
  // The not-reliable line in either wording (drifting persons named or not).
  EXPECT_EQ(count_of(f.log, SHORT_OF_A_MINIMUM), stopped);
  EXPECT_EQ(count_of(f.screen, SHORT_OF_A_MINIMUM), stopped);
  const int reasons = count_of(f.log, " Maximum iterations exceeded") + count_of(f.log, OVERFLOW_STOP) +
                      count_of(f.log, " ERROR with simplex routine");
  EXPECT_LE(reasons, 1);
  if (converged == 1) {
    EXPECT_EQ(count_of(f.log, OVERFLOW_STOP), 0);
  }
}

TEST(SpatialStop, EachStopPathTellsOneReason) {
  // Non-batch answers: the method, then (simplex) the answer at the limit and
  // "Restart algorithm?", then "Fit same group again?".
  const std::vector<StopCase> cases = {
      {"counts, 6 persons, item 14, simplex stopped at 40", counts(6, 11u), 6, 14, 1, false, false, false, 40, 400,
       "S\nn\n\n\n"},
      {"counts, 9 persons, item 15, 2 dims, simplex stopped at 60", counts(9, 12u), 9, 15, 2, false, false, false, 60,
       400, "S\nN\n\n\n"},
      {"counts, 12 persons, item 14, 2 dims, simplex stopped at 20", counts(12, 13u), 12, 14, 2, false, false, false,
       20, 400, "S\nn\n\n\n"},
      {"dichotomous, 7 persons, item 14, simplex stopped at 40", ties(7, 21u, 0.4, false), 7, 14, 1, true, false,
       false, 40, 400, "S\nn\n\n\n"},
      {"dichotomous, 10 persons, item 15, 2 dims, simplex stopped at 60", ties(10, 22u, 0.5, false), 10, 15, 2, true,
       false, false, 60, 400, "S\nn\n\n\n"},
      {"counts, 8 persons, item 14, conjugate gradients stopped at 2", counts(8, 14u), 8, 14, 1, false, false, true,
       3000, 2, "C\n"},
      {"counts, 10 persons, item 15, conjugate gradients stopped at 3", counts(10, 15u), 10, 15, 2, false, false, true,
       3000, 3, "C\n"},
      {"dichotomous, 8 persons, item 14, one sender, conjugate gradients to 2", ties(8, 23u, 0.4, true), 8, 14, 1,
       true, false, true, 3000, 2, "C\n"},
      {"dichotomous, 8 persons, item 14, one sender, conjugate gradients", ties(8, 24u, 0.5, true), 8, 14, 1, true,
       false, true, 3000, 400, "C\n"},
      {"dichotomous, 9 persons, item 14, one sender, simplex (batch)", ties(9, 25u, 0.3, true), 9, 14, 1, true, false,
       true, 3000, 400, "S\n"},
      {"counts, one way only, conjugate gradients, overflow not handled", acyclic_counts(7), 7, 14, 1, false, false,
       true, 3000, 400, "C\n"},
      {"counts, one way only, conjugate gradients, overflow handled", acyclic_counts(7), 7, 14, 1, false, true, true,
       3000, 400, "C\n"},
      {"counts, one way only, simplex (batch), overflow not handled", acyclic_counts(6), 6, 14, 1, false, false, true,
       3000, 400, "S\n"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fit f = fit(c);
    expect_one_reason(f);
    const std::string name = c.name;
    const bool simplex_stopped = name.find("simplex stopped") != std::string::npos;
    const bool cg_limit = name.find("conjugate gradients stopped") != std::string::npos;
    if (simplex_stopped) {
      // The user stopped the simplex at its limit: the tolerance was not met.
      EXPECT_EQ(count_of(f.log, " Keep going?"), 1);
      EXPECT_EQ(count_of(f.log, " Stopped, at iteration "), 1);
      // Nothing goes on after the user's no: the end is the simplex's best vertex.
      EXPECT_EQ(f.log.find("variable-metric"), std::string::npos);
      const std::vector<double> run = values_after(f.screen, " Log-likelihood: ");
      const std::vector<double> end = values_after(f.log, " Final likelihood: ");
      ASSERT_EQ(run.size(), 1u);
      ASSERT_EQ(end.size(), 1u);
      EXPECT_NEAR(end[0], run[0], 0.5e-4);  // F12.5 against F10.4
    }
    if (cg_limit) {
      // Count data: the minimiser's limit is the end, told once.
      EXPECT_EQ(count_of(f.log, " Maximum iterations exceeded"), 1);
      EXPECT_EQ(count_of(f.log, " Stopped, at iteration "), 1);
    }
    if (c.dichot && !simplex_stopped) {
      // The strategy goes on after the conjugate gradients' limit, so the limit is not the stop,
      // and its walls against overflowing points are no stop either.
      EXPECT_EQ(count_of(f.log, " Maximum iterations exceeded"), 0);
      EXPECT_EQ(count_of(f.screen, " Maximum iterations exceeded."), 0);
      EXPECT_EQ(count_of(f.log, OVERFLOW_STOP), 0);
      EXPECT_EQ(count_of(f.screen, " Stopped due to overflow"), 0);
    }
  }
}

TEST(SpatialStop, OverflowingTrialPointsAreNoStop) {
  // Person 1 sends every tie and receives none: its vertical position runs
  // off from the others, and the searches meet points more than 70 apart
  // (with handling on, the fit tells it handled them). Without handling such
  // points are walls the search stays behind; the fit does not end on them,
  // so no overflow stop is told, whichever way it ends.
  for (unsigned seed : {51u, 52u, 53u}) {
    for (const char* method : {"C\n", "S\n"}) {
      SCOPED_TRACE(std::to_string(seed) + " " + method);
      StopCase c{"", ties(7, seed, 0.4, true), 7, 14, 1, true, true, true, 3000, 400, method};
      const Fit handled = fit(c);
      EXPECT_EQ(count_of(handled.log, " Handled overflow"), 1);
      EXPECT_EQ(count_of(handled.log, OVERFLOW_STOP), 0);
      c.handle = false;
      const Fit walls = fit(c);
      expect_one_reason(walls);
      EXPECT_EQ(count_of(walls.log, OVERFLOW_STOP), 0);
      EXPECT_EQ(count_of(walls.screen, " Stopped due to overflow"), 0);
      EXPECT_EQ(count_of(walls.log, " Handled overflow"), 0);
    }
  }
}

TEST(SpatialStop, ANetworkWithoutAScoredPairIsNotFitted) {
  struct Row {
    const char* name;
    bool dichot;
    int code;  // every off-diagonal cell
  };
  for (const Row& r : {Row{"dichotomous, all missing", true, MISS}, Row{"dichotomous, all coded 7", true, 7},
                       Row{"counts, all missing", false, MISS}}) {
    SCOPED_TRACE(r.name);
    for (int N : {2, 5}) {
      Matrix m = empty_matrix();
      for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) cell(m, i, j) = i == j ? 1 : r.code;
      const Fit f = fit({"", m, N, 14, 1, r.dichot, false, true, 3000, 400, "C\n"});
      EXPECT_EQ(count_of(f.log, " Network 1 has no scored pair (every pair is missing); it is not fitted."), 1);
      EXPECT_EQ(count_of(f.screen, " Network 1 has no scored pair (every pair is missing); it is not fitted."), 1);
      EXPECT_EQ(f.log.find("Final likelihood"), std::string::npos);
      EXPECT_EQ(f.log.find("Converged"), std::string::npos);
      EXPECT_EQ(f.log.find("Null Model"), std::string::npos);
      EXPECT_EQ(f.screen.find("Method to use"), std::string::npos);
      EXPECT_TRUE(f.ind.empty());
    }
  }
  // One scored pair is enough to fit.
  Matrix m = empty_matrix();
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) cell(m, i, j) = i == j ? 0 : MISS;
  cell(m, 2, 3) = 1;
  const Fit f = fit({"", m, 4, 14, 1, true, false, true, 3000, 400, "C\n"});
  EXPECT_EQ(f.log.find("no scored pair"), std::string::npos);
  EXPECT_EQ(count_of(f.log, " Final likelihood: "), 1);
}

// The persons of END with the layout stretched by S about person 1 (one
// dimension) and every alpha times S^(1/P): far out the distance term grows
// as the distance to the power 1/p, so the far pairs' probabilities stay.
Persons stretched(const Persons& END, double S, double P) {
  Persons moved = END;
  for (std::size_t i = 0; i < moved.b.size(); ++i) {
    moved.b[i][0] = END.b[0][0] + S * (END.b[i][0] - END.b[0][0]);
    moved.alpha[i] *= std::pow(S, 1.0 / P);
  }
  return moved;
}

TEST(SpatialStop, ScoresFileReproducesTheLikelihoodOfPersonsFarOut) {
  // A family of fitted vectors written by the report: both items, one to
  // three dimensions, horizontal positions near 0 and in clusters near
  // +-1e3, +-1e7 and +-1e9 a fraction of a unit apart (person 1 stays at 1,
  // as the vector holds it). The likelihood from the file's values must be
  // the one at the vector; written to seven significant digits, the clusters
  // near 1e7 lose the places that set their distances.
  int cases = 0;
  for (int item : {14, 15})
    for (int ndim = 1; ndim <= 3; ++ndim)
      for (double far : {0.0, 1e3, 1e7, 1e9}) {
        const int N = 6 + ndim + (item == 15 ? 2 : 0);
        SCOPED_TRACE("item " + std::to_string(item) + ", " + std::to_string(ndim) + " dims, far " + std::to_string(far));
        reset_all_options();
        PECKOPTS.USEIDNUM = false;
        const Matrix m = ties(N, 40u + static_cast<unsigned>(ndim * 7 + item), 0.45, false);
        set_dichotomous_network(m, N, ndim, item, MISS);
        PeckCom& pc = PECKCOM;
        Draw d(90u + static_cast<unsigned>(cases));
        SpaceParams prm;
        for (int i = 1; i <= N; ++i) {
          prm.alpha(i) = 0.2 + 0.7 * d.uniform();
          prm.a(i) = i == 1 ? 1.0 : 1.0 + 6.0 * (d.uniform() - 0.5);
          for (int k = 1; k <= ndim; ++k) {
            const double side = i % 3 == 0 ? far : i % 3 == 1 ? -far : 0.0;
            prm.b(i, k) = i == 1 ? 1.0 : side + 1.0 + 2.0 * (d.uniform() - 0.5);
          }
        }
        prm.P = 2.0;
        const Persons truth = persons_of(prm, N, ndim);
        // The program's own value at the vector, as a fit prints it.
        const ReportedEnd end = report_end(prm, N, 501);
        const double printed = end.printed;
        const Persons read = read_records(end.records, N, ndim, item == 15);
        const double at_vector = formula_minus_loglik(m, N, truth, 2.0, item == 15);
        const double from_file = formula_minus_loglik(m, N, read, 2.0, item == 15);
        EXPECT_NEAR(at_vector, printed, 1e-9 * (1.0 + std::fabs(printed)));
        EXPECT_NEAR(from_file, printed, 1e-9 * (1.0 + std::fabs(printed)));
        // The alphas read back bit for bit.
        for (int i = 0; i < N; ++i) EXPECT_EQ(read.alpha[static_cast<std::size_t>(i)], truth.alpha[static_cast<std::size_t>(i)]);
        ++cases;
        pc.reset();
        reset_all_options();
      }
  EXPECT_EQ(cases, 24);
}

TEST(SpatialStop, AFitsScoresFileReproducesItsPrintedLikelihood) {
  // Whole fits (batch, conjugate gradients): the likelihood from the file's
  // values, by the model's formula (spatial_scores_testing.h), is the printed "Final likelihood" to its
  // five decimals, and the predicted probabilities are those of the values
  // (the first network's vertical positions run off: trial points overflow).
  struct Row {
    const char* name;
    Matrix m;
    int N, item, ndim;
  };
  const std::vector<Row> rows = {{"8 persons, one sender, item 14, 1 dim", ties(8, 31u, 0.4, true), 8, 14, 1},
                                 {"10 persons, item 15, 2 dims", ties(10, 32u, 0.35, false), 10, 15, 2},
                                 {"9 persons, item 14, 2 dims", ties(9, 33u, 0.5, false), 9, 14, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Fit f = fit({r.name, r.m, r.N, r.item, r.ndim, true, false, true, 3000, 400, "C\n"});
    const std::vector<double> printed = values_after(f.log, " Final likelihood: ");
    ASSERT_EQ(printed.size(), 1u);
    const Persons read = read_records(f.ind, r.N, r.ndim, r.item == 15);
    EXPECT_NEAR(formula_minus_loglik(r.m, r.N, read, 2.0, r.item == 15), printed[0], 0.6e-5);
    // The table of predicted probabilities is that of the fitted values (F6.4 after i and j in I2).
    std::istringstream log(f.log);
    std::string line;
    int pairs = 0;
    while (std::getline(log, line)) {
      if (line.size() < 21 || line.compare(0, 3, "   ") != 0 || line.compare(5, 4, "    ") != 0) continue;
      const int i = std::atoi(line.substr(3, 2).c_str());
      const int j = std::atoi(line.substr(9, 2).c_str());
      if (i < 1 || j < 1) continue;
      const double pr = std::strtod(line.substr(15, 6).c_str(), nullptr);
      EXPECT_NEAR(pr, formula_pr(read, static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1), 2.0,
                                     r.item == 15),
                  0.51e-4)
          << line;
      ++pairs;
    }
    EXPECT_EQ(pairs, r.N * (r.N - 1));
  }
}


// Persons in groups of the given sizes: every pair inside a group a tie,
// every pair between groups a non-tie (coded 0, or 2 where `two`), so that
// distance alone tells them apart; a group of one is an isolate. Cells (i, j)
// in `missing` hold the missing code.
Matrix groups(const std::vector<int>& sizes, bool two = false, const std::vector<std::pair<int, int>>& missing = {}) {
  Matrix m = empty_matrix();
  std::vector<int> of;
  for (std::size_t g = 0; g < sizes.size(); ++g) of.insert(of.end(), static_cast<std::size_t>(sizes[g]), static_cast<int>(g));
  const int N = static_cast<int>(of.size());
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (i != j) cell(m, i, j) = of[static_cast<std::size_t>(i - 1)] == of[static_cast<std::size_t>(j - 1)] ? 1 : two ? 2 : 0;
  for (const auto& [i, j] : missing) cell(m, i, j) = MISS;
  return m;
}

// The persons of P with each group's horizontal positions moved by K times
// the offset of the group's centre from the centre of person 1's group (K = 1
// doubles the distances between the centres): each group moves as a whole.
Persons moved_apart(const Persons& P, const std::vector<int>& sizes, double K) {
  std::vector<std::size_t> of;
  for (std::size_t g = 0; g < sizes.size(); ++g) of.insert(of.end(), static_cast<std::size_t>(sizes[g]), g);
  const std::size_t ndim = P.b[0].size();
  std::vector<std::vector<double>> centre(sizes.size(), std::vector<double>(ndim, 0.0));
  for (std::size_t i = 0; i < of.size(); ++i)
    for (std::size_t d = 0; d < ndim; ++d) centre[of[i]][d] += P.b[i][d] / sizes[of[i]];
  Persons out = P;
  for (std::size_t i = 0; i < of.size(); ++i)
    for (std::size_t d = 0; d < ndim; ++d) out.b[i][d] += K * (centre[of[i]][d] - centre[of[0]][d]);
  return out;
}

const std::string DRIFT_LINE =
    " The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. The value "
    "printed is where the descents from the end stopped lowering it by more than 0.001. The estimates are not "
    "reliable.";

// The line after the first one that starts with `start`.
std::string line_after(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return "";
  const std::size_t from = text.find('\n', at + 1);
  if (from == std::string::npos) return "";
  const std::size_t to = text.find('\n', from + 1);
  return text.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
}

TEST(SpatialStop, ANetworkThatFallsApartEndsShortWithItsPersonsDrifting) {
  // Ties only inside groups: moving the groups apart lowers every non-tie's
  // probability between them, which falls with the distance but never
  // reaches 0, and changes no other term, so no point is a minimum (R:
  // tests/spatial/reference/spatial_drift.R follows the likelihood outward
  // to its infimum, the ties' bound terms alone). Far out the slopes are tiny
  // and a BFGS run gains next to nothing there; the fit must still say it
  // stopped, and why. Both items, one and two dimensions, p fixed at 0.8, 1
  // and 2 and free, isolates, non-ties coded 2, a missing cell, both methods.
  struct Row {
    const char* name;
    std::vector<int> sizes;
    int item, ndim;
    double p;
    bool fixp;
    const char* method;
    bool two = false;
    std::vector<std::pair<int, int>> missing = {};
  };
  const std::vector<Row> rows = {
      {"3 + 3, item 15, 1 dim, p 2", {3, 3}, 15, 1, 2.0, true, "C\n"},
      {"3 + 3, item 14, 1 dim, p 2", {3, 3}, 14, 1, 2.0, true, "C\n"},
      {"3 + 4, item 15, 1 dim, p free", {3, 4}, 15, 1, 2.0, false, "C\n"},
      {"2 + 3 + 2, item 15, 1 dim, p 1", {2, 3, 2}, 15, 1, 1.0, true, "C\n"},
      {"4 + 3, item 14, 2 dims, p 2", {4, 3}, 14, 2, 2.0, true, "C\n"},
      {"2 + 2 + 2, item 15, 1 dim, p 0.8", {2, 2, 2}, 15, 1, 0.8, true, "C\n"},
      {"3 + 2, item 14, 1 dim, p free, non-ties coded 2", {3, 2}, 14, 1, 2.0, false, "C\n", true},
      {"2 + 2 + 3, item 15, 2 dims, p 2, a cell missing", {2, 2, 3}, 15, 2, 2.0, true, "C\n", false, {{1, 5}}},
      {"4 + 1 + 1, item 15, 1 dim, p 2: two isolates", {4, 1, 1}, 15, 1, 2.0, true, "C\n"},
      {"3 + 3, item 15, 1 dim, p 2, simplex", {3, 3}, 15, 1, 2.0, true, "S\n"},
      {"3 + 3 + 2, item 14, 1 dim, p 1, simplex", {3, 3, 2}, 14, 1, 1.0, true, "S\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int N = 0;
    for (int size : r.sizes) N += size;
    const Matrix m = groups(r.sizes, r.two, r.missing);
    StopCase c{r.name, m, N, r.item, r.ndim, true, false, true, 3000, 400, r.method};
    c.p = r.p;
    c.fixp = r.fixp;
    const Fit f = fit(c);
    expect_one_reason(f);
    EXPECT_EQ(count_of(f.log, " Converged at iteration: "), 0);
    EXPECT_EQ(count_of(f.log, " Stopped, at iteration "), 1);
    EXPECT_EQ(count_of(f.log, DRIFT_LINE), 1);
    EXPECT_EQ(count_of(f.screen, DRIFT_LINE), 1);
    EXPECT_EQ(line_after(f.log, " Stopped, at iteration "), DRIFT_LINE);
    EXPECT_EQ(count_of(f.log, NOT_RELIABLE), 0);
    // The end read back from the individual-scores file, by the model's
    // formula: the printed likelihood is the end's, and the groups moved
    // apart, each as a whole, lower it, further apart lower still.
    const std::vector<double> printed = values_after(f.log, " Final likelihood: ");
    ASSERT_EQ(printed.size(), 1u);
    const Persons end = read_records(f.ind, N, r.ndim, r.item == 15);
    const double at_end = formula_minus_loglik(m, N, end, f.p, r.item == 15);
    // The report centres the positions before it writes them; near 1e16 that
    // costs them their last unit (a double's spacing there is 2), so far out
    // the file gives the printed value less closely.
    double farthest = 0.0;
    for (const std::vector<double>& b : end.b)
      for (double v : b) farthest = std::max(farthest, std::fabs(v));
    EXPECT_NEAR(at_end, printed[0], farthest < 1e12 ? 0.6e-5 : 1e-3) << f.ind;
    const double doubled = formula_minus_loglik(m, N, moved_apart(end, r.sizes, 1.0), f.p, r.item == 15);
    const double fourfold = formula_minus_loglik(m, N, moved_apart(end, r.sizes, 3.0), f.p, r.item == 15);
    // An end so far out that every pair's probability stands at its bound
    // (the value a sum of terms of about 1e-9) cannot fall further: there
    // the groups moved apart must not raise it.
    if (at_end > 1e-6) {
      EXPECT_LT(doubled, at_end);
      EXPECT_LT(fourfold, doubled);
    } else {
      EXPECT_LE(doubled, at_end);
      EXPECT_LE(fourfold, doubled);
    }
  }
}


// Whether the ties of the N persons of M (either direction) join everyone, by a search from person 1.
bool joined(const Matrix& m, int N) {
  std::vector<bool> seen(static_cast<std::size_t>(N + 1), false);
  std::vector<int> todo = {1};
  seen[1] = true;
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    for (int j = 1; j <= N; ++j) {
      const auto at = [&m](int a, int b) { return m[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(b - 1) * NETDIM]; };
      if (!seen[static_cast<std::size_t>(j)] && (at(i, j) == 1 || at(j, i) == 1)) {
        seen[static_cast<std::size_t>(j)] = true;
        todo.push_back(j);
      }
    }
  }
  return std::find(seen.begin() + 1, seen.end(), false) == seen.end();
}

TEST(SpatialStop, AFitAtAMinimumDoesNotSayItsPersonsDrift) {
  // Networks whose ties join everyone and whose stretched layouts rise far
  // out (below) never say the drift line; where the fit says it converged,
  // its end read back from the
  // individual-scores file is a minimum in the fit's own sense by the
  // model's formula: no move of one position by 1e-4, 1e-3 or 1e-2 either
  // way, nor of the whole layout outward or inward by that share, lowers the
  // value by more than 0.001 per unit that the farthest-moved position
  // travels (the bound of the test of a minimum), give or take 1e-9; nor
  // does the whole layout stretched with its alphas to match.
  int converged = 0;
  // Seed, persons, density; the item is 14 for an even seed. Seed 81's end
  // once said it converged where the layout stretched by 2 (alphas to
  // match) lay 0.0015 lower: BFGS crawls along so flat a valley.
  struct Row {
    unsigned seed;
    int N;
    double density;
  };
  for (const Row& row : {Row{61, 9, 0.45}, Row{62, 10, 0.45}, Row{63, 8, 0.45}, Row{64, 9, 0.45}, Row{65, 10, 0.45},
                         Row{66, 8, 0.45}, Row{81, 10, 0.6}}) {
    const unsigned seed = row.seed;
    const int N = row.N;
    const int item = seed % 2 == 0 ? 14 : 15;
    const Matrix m = ties(N, seed, row.density, false);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(N) + " persons, item " + std::to_string(item));
    ASSERT_TRUE(joined(m, N));
    const Fit f = fit({"", m, N, item, 1, true, false, true, 3000, 400, "C\n"});
    expect_one_reason(f);
    EXPECT_EQ(count_of(f.log, DRIFT_LINE), 0);
    EXPECT_EQ(count_of(f.screen, DRIFT_LINE), 0);
    if (count_of(f.log, " Converged at iteration: ") == 0) continue;
    ++converged;
    const Persons end = read_records(f.ind, N, 1, item == 15);
    const double f0 = formula_minus_loglik(m, N, end, f.p, item == 15);
    // The farthest any position lies from person 1's.
    double far = 0.0;
    for (const std::vector<double>& b : end.b) far = std::max(far, std::fabs(b[0] - end.b[0][0]));
    constexpr double BOUND = 1e-3, ROUNDING = 1e-9;
    for (double h : {1e-4, 1e-3, 1e-2}) {
      for (int i = 1; i < N; ++i)
        for (double way : {h, -h}) {
          Persons moved = end;
          moved.b[static_cast<std::size_t>(i)][0] += way;
          EXPECT_GE(formula_minus_loglik(m, N, moved, f.p, item == 15), f0 - BOUND * h - ROUNDING)
              << "person " << i + 1 << " by " << way;
        }
      for (double scale : {1.0 + h, 1.0 / (1.0 + h)}) {
        Persons moved = end;
        for (std::vector<double>& b : moved.b) b[0] = end.b[0][0] + scale * (b[0] - end.b[0][0]);
        EXPECT_GE(formula_minus_loglik(m, N, moved, f.p, item == 15), f0 - BOUND * h * far - ROUNDING)
            << "scaled by " << scale;
      }
    }
    // Along the layout stretched with its alphas to match (stretched) the
    // value tends to a limit far out, with slopes too small for the test
    // above. An end that says it converged lies where that path rises both
    // ways (these ends lie 2e4 to 3e6 out), not where it still falls on
    // toward its limit.
    for (double s : {1.0 / 16.0, 0.5, 2.0, 16.0, 4096.0}) {
      EXPECT_GE(formula_minus_loglik(m, N, stretched(end, s, f.p), f.p, item == 15), f0 - BOUND)
          << "stretched by " << s;
    }
  }
  EXPECT_GE(converged, 3);
}


TEST(SpatialStop, AConnectedNetworkWhoseStretchedLayoutFallsOnDrifts) {
  // Ties join all 10 persons. An earlier fit ended where the layout
  // stretched by s with every alpha times s^(1/p) fell on toward its limit,
  // 0.003 below the end, by less than 0.001 per doubling: BFGS stopped on
  // its own rule, and the fit once said it converged there. Descents with
  // each alpha as its logarithm now leave that valley for a lower end where
  // the path rises; whichever end the fit reaches, its verdict must hold
  // there by the model's formula, the end read back from the
  // individual-scores file: "Converged" where the stretched layout rises
  // both ways, the drift line where it falls on.
  const int N = 10;
  const Matrix m = ties(N, 122, 0.4, false);
  ASSERT_TRUE(joined(m, N));
  const Fit f = fit({"", m, N, 14, 1, true, false, true, 3000, 400, "C\n"});
  expect_one_reason(f);
  const Persons end = read_records(f.ind, N, 1, false);
  const double f0 = formula_minus_loglik(m, N, end, f.p, false);
  std::vector<double> along;
  for (double s : {1.0 / 32.0, 32.0, 1024.0, 1048576.0})
    along.push_back(formula_minus_loglik(m, N, stretched(end, s, f.p), f.p, false));
  if (count_of(f.log, " Converged at iteration:") == 1) {
    for (const double at : along) EXPECT_GE(at, f0 - 1e-3);
  } else {
    EXPECT_EQ(count_of(f.log, " Stopped, at iteration "), 1);
    EXPECT_EQ(line_after(f.log, " Stopped, at iteration "), DRIFT_LINE);
    EXPECT_EQ(count_of(f.screen, DRIFT_LINE), 1);
    EXPECT_LT(along[1], f0);
    EXPECT_LT(along[2], along[1]);
    EXPECT_LT(along[3], along[2]);
    EXPECT_LT(along[3], f0 - 1e-3);
  }
}

// Counts only from a lower to a higher number, about BASE each (the
// diagonal BASE too), every MISSING_EVERY-th cell off the diagonal missing (0:
// none): the likelihood rises without end as the vertical gaps grow.
Matrix ordered_counts(int N, int base, int missing_every) {
  Matrix m = empty_matrix();
  int k = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j) {
        cell(m, i, j) = base;
      } else if (missing_every > 0 && ++k % missing_every == 0) {
        cell(m, i, j) = MISS;
      } else {
        cell(m, i, j) = j > i ? base + (7 * i + 3 * j) % 5 : 0;
      }
    }
  return m;
}

// Minus the log-likelihood of counts at the persons' values, from the
// model's formula: pr(i,j) = L(a(i) - a(j)) / (ROW(i) (1 + (1 + sum_d
// |b(i,d) - b(j,d)|^p)^(1/p^2))), ROW(i) the row's total over the cells not
// missing, kept within [1e-9, 1 - 1e-9]; each count not missing adds
// count / (all counts) times log pr. The diagonal is left out.
double independent_count_minus_loglik(const Matrix& m, int N, const Persons& P, double p) {
  auto at = [&m](int i, int j) { return m[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * NETDIM]; };
  std::vector<double> row(static_cast<std::size_t>(N), 0.0);
  double all = 0.0;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j)
      if (at(i, j) != MISS) row[static_cast<std::size_t>(i)] += at(i, j);
    all += row[static_cast<std::size_t>(i)];
  }
  const double lo = static_cast<double>(1e-9f);
  double sum = 0.0;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      if (i == j || at(i, j) == MISS) continue;
      const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
      double s = 1.0;
      for (std::size_t d = 0; d < P.b[ui].size(); ++d) s += std::pow(std::fabs(P.b[ui][d] - P.b[uj][d]), p);
      double pr = 1.0 / (1.0 + std::exp(-(P.a[ui] - P.a[uj]))) / (row[ui] * (1.0 + std::pow(s, 1.0 / (p * p))));
      if (pr <= 0.0) pr = lo;
      if (pr >= 1.0) pr = 1.0 - lo;
      sum -= at(i, j) / all * std::log(pr);
    }
  return sum;
}

TEST(SpatialStop, CountsInAStrictOrderStopOnTheOverflowOnce) {
  // Every count runs from a lower to a higher number, so every vertical gap
  // gains by growing, without end (R: tests/spatial/reference/spatial_drift.R
  // follows the likelihood along growing gaps): the conjugate gradients carry
  // the vertical positions to the guard of 70, a line search's trial point
  // passes it, and with the overflow not handled the minimiser stops there.
  // The stop is told once, by the overflow: error 151 of the line search,
  // "Stopped due to overflow", "Stopped, at iteration" and the not-reliable
  // line, with no iteration limit, no "Converged" and no other reason. The
  // parameters are those before the failed line search: the vertical
  // positions lie within 70 of one another, and the printed likelihood is
  // theirs. Handled, the same data tell "Handled overflow" and no overflow
  // stop. Item 14 only: item 15 has no vertical term to overflow.
  const std::string ERROR_151 =
      " ERROR #151: Model probably underidentified--overflowoccurred in attempt to bracket maximum.";
  struct Row {
    int N, base, ndim;
    bool quasi, fixp;
    int missing_every;
  };
  std::vector<Row> rows;
  for (int N : {12, 14, 20})
    for (int base : {1, 40, 2000}) rows.push_back({N, base, 1 + N % 2, true, true, 0});
  for (int N : {9, 11, 16}) {
    rows.push_back({N, 3, 1, false, true, 0});  // the diagonal fitted
    rows.push_back({N, 500, 2, true, false, 13});  // p free, cells missing
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.N) + " persons, counts about " + std::to_string(r.base) + ", " +
                 std::to_string(r.ndim) + " dims" + (r.quasi ? "" : ", diagonal fitted") +
                 (r.fixp ? "" : ", p free, every " + std::to_string(r.missing_every) + "th cell missing"));
    const Matrix m = ordered_counts(r.N, r.base, r.missing_every);
    StopCase c{"", m, r.N, 14, r.ndim, false, false, true, 3000, 400, "C\n"};
    c.quasi = r.quasi;
    c.fixp = r.fixp;
    const Fit f = fit(c);
    expect_one_reason(f);
    for (const std::string* text : {&f.screen, &f.log}) {
      EXPECT_EQ(count_of(*text, ERROR_151), 1);
      EXPECT_EQ(count_of(*text, " Stopped due to overflow"), 1);
      EXPECT_EQ(count_of(*text, NOT_RELIABLE), 1);
      EXPECT_EQ(count_of(*text, " Maximum iterations exceeded"), 0);
      EXPECT_EQ(count_of(*text, "Handled overflow"), 0);
      EXPECT_EQ(count_of(*text, "ERROR with"), 0);
    }
    EXPECT_EQ(count_of(f.log, OVERFLOW_STOP), 1);
    EXPECT_EQ(count_of(f.log, " Converged at iteration: "), 0);
    EXPECT_EQ(count_of(f.log, " Stopped, at iteration "), 1);
    // In this order: the value, the reason, the stop, the warning.
    EXPECT_EQ(line_after(f.log, " Final likelihood: "), OVERFLOW_STOP);
    EXPECT_EQ(line_after(f.log, OVERFLOW_STOP).rfind(" Stopped, at iteration ", 0), 0u);
    EXPECT_EQ(line_after(f.log, " Stopped, at iteration "), NOT_RELIABLE);
    const Persons end = read_records(f.ind, r.N, r.ndim, false);
    const auto [low, high] = std::minmax_element(end.a.begin(), end.a.end());
    EXPECT_LE(*high - *low, 70.0);
    EXPECT_GT(*high - *low, 35.0);  // well on the way out (the start values span less than N)
    if (r.quasi) {
      const std::vector<double> printed = values_after(f.log, " Final likelihood: ");
      ASSERT_EQ(printed.size(), 1u);
      EXPECT_NEAR(independent_count_minus_loglik(m, r.N, end, f.p), printed[0], 0.6e-5);
    }
    // Handled: the positions are shrunk and the fit goes on.
    c.handle = true;
    const Fit handled = fit(c);
    expect_one_reason(handled);
    EXPECT_EQ(count_of(handled.log, " Handled overflow"), 1);
    EXPECT_EQ(count_of(handled.screen, " Handled overflow."), 1);
    EXPECT_EQ(count_of(handled.log, " Stopped due to overflow"), 0);
    EXPECT_EQ(count_of(handled.screen, " Stopped due to overflow"), 0);
    EXPECT_EQ(count_of(handled.log, ERROR_151), 0);
  }
}

}  // namespace
}  // namespace kebo::testing
