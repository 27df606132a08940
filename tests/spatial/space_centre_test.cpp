// Where the report centres a column of positions: on the mean, unless one
// person lies so far out that the mean would wipe the others' differences;
// then on the median. Kernel: a table of columns worked by hand. Report: the
// end of 24 persons (a core of 3 sending to a periphery) with person 17 at
// 4e22 prints and writes the other persons apart, and its records give the
// printed likelihood by the model's formula written out in the tests; an
// ordinary end prints the mean-centred positions as before.
#include "spatial/space_centre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "options.h"
#include "spatial/space_ind_check.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_report.h"
#include "spatial_scores_testing.h"
#include "status/stores.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// The end PRM of PECKCOM's network (N persons) written through the report:
// its log lines, its records and the value there.
struct Report {
  Lines log;
  std::string records;
  double printed = 0.0;
  SpaceParams prm;
};

Report report(const SpaceParams& PRM, int N) {
  std::vector<double> param(static_cast<std::size_t>(space_layout(PECKCOM).NFREE));
  PARAMFOLD2(PRM, param.data());
  std::vector<int> ego(static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i) ego[static_cast<std::size_t>(i)] = i + 1;
  ScriptConsole script;
  auto W = std::make_unique<SpaceWork>();
  Report out;
  out.printed = SPACEFUNK(param.data(), *W);
  std::ostringstream ind;
  double pfix = 0.0, misspct = 0.0;
  space_report({param.data(), 1, ego.data(), &ind}, *W, pfix, misspct);
  out.log = script.log_lines();
  out.records = ind.str();
  out.prm = W->prm;
  return out;
}

TEST(SpatialCentre, TheMeanUnlessAPersonLiesFarOut) {
  struct Row {
    const char* what;
    std::vector<double> v;
    bool far_out;
    double median;
    int farthest;
  };
  // By hand: the median, the distances from it and their median (the
  // spread; where it is 0, the smallest nonzero distance), and
  // |mean - median| against 1000 times the spread.
  const Row rows[] = {
      // mean 3, median 2, spread median{1, 0, 4} = 1: near.
      {"three persons", {1.0, 2.0, 6.0}, false, 2.0, 3},
      // even N: median (2 + 3) / 2 = 2.5; mean 2.5.
      {"four persons", {1.0, 2.0, 3.0, 4.0}, false, 2.5, 1},
      // mean 1e4 / 5 = 2000 from median 1 (1999 > 1000 * spread 1): far out.
      {"one at 1e4", {0.0, 1.0, 2.0, 1.0, 1e4 - 4.0}, true, 1.0, 5},
      // spread 1, mean 1000 / 5 = 200, 199 from the median: near.
      {"one at 1e3", {0.0, 1.0, 2.0, 1.0, 996.0}, false, 1.0, 5},
      // The case: 23 persons about 1, one at 4e22.
      {"one at 4e22", {1.0, 1.2, 0.8, 1.1, 0.9, 1.3, 0.7, 1.05, 0.95, 1.15, 0.85, 1.25,
                       0.75, 1.02, 0.98, 1.12, 4e22, 0.88, 1.22, 0.78, 1.08, 0.92, 1.18, 0.82},
       true, 1.01, 17},
      // Most persons on one spot: the spread is 1, the mean 1e9 / 6 out.
      {"one spot", {5.0, 5.0, 5.0, 5.0, 6.0, 1e9}, true, 5.0, 6},
      // Most persons on one spot, the rest near: the median of the distances
      // {0, 0, 0, 0, 1, 2} is 0, so the spread is the smallest nonzero
      // distance, 1; the mean 33 / 6 lies 1/2 from the median: near.
      {"one spot, the rest near", {5.0, 5.0, 5.0, 5.0, 6.0, 7.0}, false, 5.0, 6},
      // All equal: nothing to centre on the median for.
      {"all equal", {3.0, 3.0, 3.0}, false, 3.0, 0},
      // A value that is not finite: the mean's path (NORMEM says the rest).
      {"infinite", {1.0, INFINITY, 2.0}, false, 0.0, 0},
      {"one person", {7.0}, false, 7.0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const ColumnCentre c = column_centre(r.v.data(), static_cast<int>(r.v.size()));
    EXPECT_EQ(c.far_out, r.far_out);
    if (std::isfinite(r.v[1 % r.v.size()])) {
      EXPECT_DOUBLE_EQ(c.median, r.median);
      EXPECT_EQ(c.farthest, r.farthest);
    }
  }
}

// Person 17 of 24 at 4e22 in both dimensions (item 15, two dimensions,
// p 2); persons 1 to 3 send a tie to every other person, the rest none.
TEST(SpatialCentre, OnePersonFarOutLeavesTheOthersApartAndTheFileGivesThePrintedLikelihood) {
  const int N = 24, NDIM = 2;
  reset_all_options();
  PECKOPTS.USEIDNUM = false;
  ScoresMatrix m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= N; ++j)
      if (i != j) m[static_cast<std::size_t>(i - 1 + (j - 1) * NETDIM)] = 1;
  set_dichotomous_network(m, N, NDIM, 15, -99);
  ScoresDraw d(17u);
  SpaceParams prm;
  for (int i = 1; i <= N; ++i) {
    prm.alpha(i) = i <= 3 ? 0.9 : 0.2 + 0.3 * d.uniform();
    for (int k = 1; k <= NDIM; ++k) prm.b(i, k) = i == 1 ? 1.0 : i == 17 ? 4e22 : 1.0 + 3.0 * (d.uniform() - 0.5);
  }
  prm.P = 2.0;
  const Persons truth = persons_of(prm, N, NDIM);
  const Report end = report(prm, N);
  const Lines& log = end.log;
  // The printed value is the formula's at the fitted values.
  const double at_truth = formula_minus_loglik(m, N, truth, 2.0, /*horizontal_only=*/true);
  EXPECT_NEAR(end.printed, at_truth, 1e-9 * std::fabs(at_truth));
  // The records, read back, give it too.
  const double from_file =
      formula_minus_loglik(m, N, read_records(end.records, N, NDIM, /*horizontal_only=*/true), 2.0, true);
  EXPECT_NEAR(from_file, at_truth, 1e-6);
  const IndFileCheck K = check_ind_file(end.records, end.prm, end.printed);
  EXPECT_TRUE(K.evaluated);
  EXPECT_FALSE(K.differs) << K.gap;
  // The 23 near persons print apart (by the rows' text) and the centring is said.
  std::set<std::string> rows;
  for (int i = 1; i <= N; ++i) {
    if (i == 17) continue;
    const std::string head = " " + std::string(i < 10 ? "   " : "  ") + std::to_string(i) + ":   ";
    for (const std::string& l : log)
      if (l.rfind(head, 0) == 0 && l.size() == 26) rows.insert(l.substr(head.size()));  // 1X,I4,':  ', 2(1X,F8.4)
  }
  EXPECT_EQ(rows.size(), 23u);
  for (int k = 1; k <= NDIM; ++k) {
    const std::string note =
        " Dimension " + std::to_string(k) + " centred on the median, not the mean: person 17 lies far out.";
    EXPECT_EQ(std::count(log.begin(), log.end(), note), 1) << note;
  }
  PECKCOM.reset();
  reset_all_options();
}

TEST(SpatialCentre, AnOrdinaryEndPrintsItsMeanCentredPositions) {
  // Three persons at 1, 2 and 6 in one dimension (item 15): centred on the
  // mean 3 they print -2, -1 and 3 (by hand); no note.
  reset_all_options();
  PECKOPTS.USEIDNUM = false;
  ScoresMatrix m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  m[static_cast<std::size_t>(0 + 1 * NETDIM)] = 1;
  set_dichotomous_network(m, 3, 1, 15, -99);
  SpaceParams prm;
  const double b[] = {1.0, 2.0, 6.0};
  for (int i = 1; i <= 3; ++i) {
    prm.alpha(i) = 0.5;
    prm.b(i, 1) = b[i - 1];
  }
  prm.P = 2.0;
  const Report end = report(prm, 3);
  const Lines& log = end.log;
  for (const char* row : {"    1:    -2.0000", "    2:    -1.0000", "    3:     3.0000"})
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(row)), 1) << row;
  for (const std::string& l : log) EXPECT_EQ(l.find("centred on the median"), std::string::npos) << l;
  PECKCOM.reset();
  reset_all_options();
}

}  // namespace
}  // namespace kebo::testing
