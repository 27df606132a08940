// The check that the individual-scores records give the printed likelihood.
// Kernel: a family of constructed ends (both items, one and two dimensions,
// some persons at 1e13, 1e16 and 1e20, and ends near the origin) is written
// by the report; the check reads the records back and its value and verdict
// agree with the model's formula written out here, applied to the records
// (read independently) and to the true values: every end gives the printed
// value, the far ones too (their columns are centred on the median).
// Driver: whole fits in which one person sends a tie to everyone and
// receives none (its best place lies ever further out in the horizontal-only
// model, so the fit ends far out) say that their column was centred on the
// median, and their files give the printed likelihood, as ordinary fits'
// do; no fit says that its file does not.
#include "spatial/space_ind_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "spatial/space_driver.h"
#include "spatial/space_params.h"
#include "spatial/space_report.h"
#include "spatial_scores_testing.h"
#include "status/stores.h"

namespace kebo::testing {
namespace {

constexpr int MISS = -99;
using Matrix = ScoresMatrix;
using Draw = ScoresDraw;

// Ties with probability SHARE; with SENDER the last person sends a tie to
// everyone and receives none.
Matrix ties(int N, unsigned seed, double share, bool sender) {
  Matrix m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  Draw d(seed);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (i != j) m[static_cast<std::size_t>(i - 1 + (j - 1) * NETDIM)] = d.uniform() < share ? 1 : 0;
  if (sender) {
    for (int j = 1; j < N; ++j) {
      m[static_cast<std::size_t>(N - 1 + (j - 1) * NETDIM)] = 1;
      m[static_cast<std::size_t>(j - 1 + (N - 1) * NETDIM)] = 0;
    }
  }
  return m;
}

TEST(SpatialIndCheck, FarOutAndNearEndsGiveThePrintedLikelihood) {
  int cases = 0, differing = 0;
  for (int item : {14, 15})
    for (int ndim = 1; ndim <= 2; ++ndim)
      for (double far : {0.0, 1e3, 1e13, 1e16, 1e20}) {
        SCOPED_TRACE(::testing::Message() << "item " << item << ", " << ndim << " dims, far " << far);
        const int N = 9;
        reset_all_options();
        const Matrix m = ties(N, 70u + static_cast<unsigned>(cases), 0.45, false);
        set_dichotomous_network(m, N, ndim, item, MISS);
        PeckCom& pc = PECKCOM;
        // Persons 1 to 7 near 1, a fraction of a unit apart; persons 8 and 9 at +-far.
        Draw d(300u + static_cast<unsigned>(cases));
        SpaceParams prm;
        for (int i = 1; i <= N; ++i) {
          prm.alpha(i) = (i >= 8 && far > 0.0 ? std::pow(far, 0.5) : 1.0) * (0.2 + 0.7 * d.uniform());
          prm.a(i) = i == 1 ? 1.0 : 1.0 + 4.0 * (d.uniform() - 0.5);
          for (int k = 1; k <= ndim; ++k) {
            const double out = i == 8 ? far : i == 9 ? -0.5 * far : 0.0;
            prm.b(i, k) = i == 1 ? 1.0 : out + 1.0 + 1.5 * (d.uniform() - 0.5);
          }
        }
        prm.P = 2.0;
        const Persons truth = persons_of(prm, N, ndim);
        const ReportedEnd end = report_end(prm, N, 701);
        const double printed = end.printed;
        const IndFileCheck K = check_ind_file(end.records, end.prm, printed);
        ASSERT_TRUE(K.evaluated);
        const bool horizontal_only = item == 15;
        const double at_truth = formula_minus_loglik(m, N, truth, 2.0, horizontal_only);
        const double from_file = formula_minus_loglik(m, N, read_records(end.records, N, ndim, horizontal_only), 2.0,
                                                      horizontal_only);
        EXPECT_NEAR(printed, at_truth, 1e-9 * (1.0 + std::fabs(at_truth)));
        EXPECT_NEAR(K.value, from_file, 1e-9 * (1.0 + std::fabs(from_file)));
        EXPECT_NEAR(K.gap, from_file - at_truth, 1e-8 * (1.0 + std::fabs(from_file)));
        // The verdict is the formula's, away from the bound itself.
        const double gap = std::fabs(from_file - at_truth);
        if (gap < 0.9e-4 || gap > 1.1e-4) {
          EXPECT_EQ(K.differs, gap > IND_FILE_TOLERANCE) << "gap " << gap;
        }
        EXPECT_FALSE(K.differs) << "gap " << K.gap;
        if (K.differs) ++differing;
        ++cases;
        pc.reset();
        reset_all_options();
      }
  EXPECT_EQ(cases, 20);
  EXPECT_EQ(differing, 0);
}

TEST(SpatialIndCheck, TheVerdictOnAGap) {
  struct Row {
    double file, printed;
    bool differs;
  };
  // By hand: gaps of 1.1e-4 and 1.5e-4 differ, 0.9e-4 does not; anything that is not a number differs.
  const Row rows[] = {{10.0, 10.0, false},        {10.00011, 10.0, true}, {10.00009, 10.0, false},
                      {9.99985, 10.0, true},      {NAN, 10.0, true},      {INFINITY, 10.0, true},
                      {47.680 + 0.337, 47.680, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.file << " against " << r.printed);
    const IndFileCheck K = ind_file_verdict(r.file, r.printed);
    EXPECT_TRUE(K.evaluated);
    EXPECT_EQ(K.differs, r.differs);
  }
}

TEST(SpatialIndCheck, RecordsThatCannotBeReadOrMeetTheOverflowGuardAreNotJudged) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = 2;
  pc.NDIM = 1;
  pc.GSLPFLG = true;
  SpaceParams prm;
  const char* texts[] = {"", " 1 1 101 0.5 1.0\n", " 1 1 101 0.5 1.0\n 1 3 103 0.5 2.0\n",
                         " 1 1 101 0.5 1.0\n 1 2 102 0.5 x\n"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(check_ind_file(t, prm, 1.0).evaluated);
  }
  EXPECT_TRUE(read_score_records(" 1 1 101 0.5 1.0\n 1 2 102\n 0.25 2.5\n", 2, 1, true, prm));
  EXPECT_EQ(prm.alpha(2), 0.25);
  EXPECT_EQ(prm.b(2, 1), 2.5);
  // Item 14, vertical positions 80 apart (more than the guard's 70), with
  // overflow handling off and on: not judged, and the switch left as it was.
  pc.GSLPFLG = false;
  pc.ASYMFLG = true;
  pc.PMISS = MISS;
  pc.matrix(1, 2) = 1;
  pc.matrix(2, 1) = 0;
  for (bool handle : {false, true}) {
    SCOPED_TRACE(handle ? "handled" : "not handled");
    pc.HANDLOVF = handle;
    pc.OVERFLOW = false;
    prm.P = 2.0;
    EXPECT_FALSE(check_ind_file(" 1 1 101 0.5 -40 -0.7 1.0\n 1 2 102 0.5 40 0.7 2.0\n", prm, 1.0).evaluated);
    EXPECT_FALSE(pc.OVERFLOW);
    // 60 apart: judged.
    EXPECT_TRUE(check_ind_file(" 1 1 101 0.5 -30 -0.7 1.0\n 1 2 102 0.5 30 0.7 2.0\n", prm, 1.0).evaluated);
  }
  pc.reset();
}

double final_likelihood(const std::string& log) {
  const std::string label = " Final likelihood: ";
  const std::size_t at = log.find(label);
  return at == std::string::npos ? NAN : std::strtod(log.c_str() + at + label.size(), nullptr);
}

TEST(SpatialIndCheck, AFitEndingFarOutWritesAFileThatGivesTheLikelihood) {
  const std::string line = " The individual-scores file's values give a likelihood of ";
  struct Row {
    const char* name;
    Matrix m;
    int N, item;
    bool far;  // one person sends to everyone and receives nothing
  };
  // In item 14 the sender's vertical position does the work instead (the
  // logistic of a difference of statuses), and its end stays near.
  const std::vector<Row> rows = {{"8 persons, one sends to all, item 15", ties(8, 1u, 0.4, true), 8, 15, true},
                                 {"10 persons, one sends to all, item 15", ties(10, 3u, 0.4, true), 10, 15, true},
                                 {"7 persons, one sends to all, item 14", ties(7, 2u, 0.4, true), 7, 14, false},
                                 {"8 persons, item 15", ties(8, 5u, 0.45, false), 8, 15, false},
                                 {"9 persons, item 14", ties(9, 6u, 0.5, false), 9, 14, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const BatchFit f = batch_fit(r.m, r.N, r.item, MISS);
    const double printed = final_likelihood(f.log);
    ASSERT_FALSE(std::isnan(printed));
    const bool horizontal_only = r.item == 15;
    const double from_file = formula_minus_loglik(r.m, r.N, read_records(f.records, r.N, 1, horizontal_only), 2.0,
                                                  horizontal_only);
    // The printed value has five decimals.
    const double gap = from_file - printed;
    EXPECT_LT(std::fabs(gap), 0.6e-5);
    EXPECT_EQ(f.log.find(line), std::string::npos);
    EXPECT_EQ(f.screen.find(line), std::string::npos);
    EXPECT_EQ(count_of(f.log, " Dimension 1 centred on the median, not the mean: person " + std::to_string(r.N + 100) +
                                  " lies far out."),
              r.far ? 1 : 0);
  }
}

}  // namespace
}  // namespace kebo::testing
