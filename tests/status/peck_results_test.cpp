#include "status/peck_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "numlib/rank.h"
#include "status/peck_fit.h"
#include "status/prob_rows.h"
#include "status/std_errors.h"
#include "status_testing.h"

namespace kebo {
namespace {

using testing::first_pack;
using testing::load_generated;
using testing::load_six_persons;
using testing::NetworkShape;
using testing::set_model;
using testing::test_vector;

TEST(PeckResults, ZeroColumnsAreLeftOutOfTheRankTest) {
  // 3 rows x 4 columns; column 2 entirely zero, column 4 zero but for row 3.
  const double A[] = {1, 2, 3, 0, 0, 0, 4, 5, 6, 0, 0, 1e-300};
  EXPECT_EQ(nonzero_columns(A, 3, 3, 4), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(nonzero_columns(A, 3, 2, 4), (std::vector<int>{1, 3}));  // rows 1..2 only
}

TEST(PeckResults, ThirdRowsComeFromTheOddsOrFromTheOtherTwo) {
  // One pair: p1 = .5, p2 = .3; derivative rows (1, 2) and (3, 4).
  const double PROB[] = {0.5, 0.3};
  const double D2[] = {1, 3, 2, 4};  // 2 x 2
  ThreeRows T;
  three_rows(2, PROB, D2, 2, nullptr, nullptr, 0, 2, nullptr, T);
  ASSERT_EQ(T.NOBS3, 3);
  EXPECT_NEAR(T.PROB3[2], 0.2, 1e-15);
  EXPECT_EQ(T.DERIHOLD, (std::vector<double>{1, 3, -4, 2, 4, -6}));
  const double THIRD[] = {0.25};
  const double D3[] = {-9, -8};
  three_rows(2, PROB, D2, 2, THIRD, D3, 1, 2, nullptr, T);
  EXPECT_EQ(T.PROB3, (std::vector<double>{0.5, 0.3, 0.25}));
  EXPECT_EQ(T.DERIHOLD, (std::vector<double>{1, 3, -9, 2, 4, -8}));
}

TEST(PeckResults, DegreesOfFreedomFollowTheNullModel) {
  struct Case {
    int nobs, p, k0, rank;
    bool adjdf;
    int dfns, dfnull, dfsat;
  };
  // NOBS 24: model 0 of four persons (p 4), model 1 (p 5, null k0 2), an
  // underidentified fit (rank 4 of 5) with and without the adjustment.
  const Case cases[] = {{24, 4, 1, 4, true, 23, 3, 20},
                        {24, 5, 2, 5, true, 22, 3, 19},
                        {24, 5, 1, 4, true, 23, 3, 20},
                        {24, 5, 1, 4, false, 23, 4, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p * 10 + c.rank);
    const FitStatistics s = fit_statistics(c.nobs, c.p, c.k0, c.rank, c.adjdf, -13.0, 10.0);
    EXPECT_EQ(s.DFNS, c.dfns);
    EXPECT_EQ(s.DFNULL, c.dfnull);
    EXPECT_EQ(s.DFSAT, c.dfsat);
  }
  // By hand: X2NULL = -2 (-13 + 10) = 6, X2SAT = 20, X2NS = 26, BIC = X2 - df ln 12.
  const FitStatistics s = fit_statistics(24, 4, 1, 4, true, -13.0, 10.0);
  EXPECT_DOUBLE_EQ(s.X2NULL, 6.0);
  EXPECT_DOUBLE_EQ(s.X2SAT, 20.0);
  EXPECT_DOUBLE_EQ(s.X2NS, 26.0);
  EXPECT_NEAR(s.BICTEST, 20.0 - 20 * std::log(12.0), 1e-12);
  EXPECT_NEAR(s.BICNULL, 26.0 - 23 * std::log(12.0), 1e-12);
  EXPECT_NEAR(s.PSEUDOR2, 6.0 / 26.0, 1e-15);
}

// The networks of the tests of the kept tables and the rank: generated ones
// of several sizes, with missing cells, two separate chains, a person without
// an observed cell; and the six-person fixture (name "six").
const NetworkShape NETWORKS[] = {
    {"six", 6, 0, 0.0, false, 0},
    {"complete 5", 5, 1, 0.0, false, 0},
    {"9, a quarter missing", 9, 2, 0.25, false, 0},
    {"14, two chains", 14, 3, 0.1, true, 0},
    {"12, person 4 absent", 12, 4, 0.1, false, 4},
    {"11, the last person absent", 11, 5, 0.0, false, 11},
    {"10, two chains, person 2 absent", 10, 6, 0.0, true, 2},
    {"24, a tenth missing", 24, 7, 0.1, false, 0},
};

// Equal to the bit (a -0.0 is not a 0.0).
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Loads network `s` for `model`; returns NFREE.
int load_for(const NetworkShape& s, int model) {
  reset_status_stores();
  if (std::string(s.name) == "six") return load_six_persons(model);
  load_generated(s);
  set_model(model);
  return first_pack();
}

// The probability rows at `v` into the tables of W (made for N persons),
// recording their pattern; returns NOBS.
int fill(PeckFitWork& W, std::vector<double> v, PairOdds& odds, std::vector<double>& prob) {
  PeckRowTables& T = W.tables();
  EXPECT_TRUE(hold_rows(W, PECKCOM.NPERS, PECKCOM.NFREE));
  prob.assign(static_cast<std::size_t>(T.LD), -7.0);
  ThirdRows third{T.PROB3.data(), T.DERIV3.data(), T.LD3};
  int nobs = 0;
  DFUNC2(v.data(), T.DERIV2.data(), prob.data(), T.LD, T.NCOLD, nobs, odds, &third, &T.PATTERN);
  return nobs;
}

TEST(PeckResults, TheRankFromThePatternIsGramSchmidtsOnEveryModel) {
  // Every status model's derivative rows on every network, at parameters
  // near 0 and spread four times as far (lopsided pairs): the rank from the
  // inner products over the rows' nonzero entries decides and equals
  // DGRAM's over the same columns.
  int deficient = 0, short_columns = 0;
  for (const NetworkShape& s : NETWORKS) {
    for (int model = 0; model <= 9; ++model) {
      for (double spread : {1.0, 4.0}) {
        SCOPED_TRACE(std::string(s.name) + ", model " + std::to_string(model) + ", spread " + std::to_string(spread));
        const int nfree = load_for(s, model);
        std::vector<double> v = test_vector(nfree);
        for (double& x : v) x *= spread;
        PeckFitWork W;
        PairOdds odds;
        std::vector<double> prob;
        const int nobs = fill(W, v, odds, prob);
        PeckRowTables& T = W.tables();
        const int p = PECKCOM.BFIXFLG ? nfree - 1 : nfree;
        const std::vector<int> cols = nonzero_columns(T.DERIV2.data(), T.LD, nobs, p);
        const int nz = static_cast<int>(cols.size());
        std::vector<double> a(static_cast<std::size_t>(nobs) * static_cast<std::size_t>(nz));
        for (int k = 0; k < nz; ++k)
          std::copy_n(T.DERIV2.begin() + static_cast<std::ptrdiff_t>(cols[k] - 1) * T.LD, nobs,
                      a.begin() + static_cast<std::ptrdiff_t>(k) * nobs);
        int want = -1;
        ASSERT_EQ(gram_rank(a.data(), nobs, nobs, nz, want), RankStatus::OK);
        int rank = -1;
        EXPECT_TRUE(pattern_rank(T.DERIV2.data(), T.LD, nobs, T.PATTERN, cols, rank));
        EXPECT_EQ(rank, want);
        deficient += want < nz;
        short_columns += nz < p;
      }
    }
  }
  // The separate chains leave statuses unidentified; absent persons and
  // model 3's b leave columns out.
  EXPECT_GE(deficient, 20);
  EXPECT_GE(short_columns, 20);
}

TEST(PeckResults, KeptTablesHoldWhatFreshOnesHold) {
  // One set of tables, made for the largest network, through fills of
  // every model over networks of changing size; after each fill, DFUNC2's
  // tables, the three rows per pair and the information matrix taken over
  // the recorded columns equal those of fresh tables filled in full, to the
  // bit, and so is the information matrix read in the tables. Every third
  // fill the rank test's passes overwrite DERIV2 in place, as the results
  // step's do.
  PeckFitWork kept;
  PairOdds odds;
  std::vector<double> prob;
  ThreeRows three;  // the results step's, kept too
  int fills = 0;
  for (int round = 0; round < 2; ++round) {
    for (const NetworkShape& s : NETWORKS) {
      for (int model : {0, 2, 5, 7, 8, 3}) {
        SCOPED_TRACE(std::string(s.name) + ", model " + std::to_string(model));
        const int nfree = load_for(s, model);
        if (fills == 0) {
          ASSERT_TRUE(hold_rows(kept, 24, 2 * 24 + 2));
        }
        const std::vector<double> v = test_vector(nfree);
        const int nobs = fill(kept, v, odds, prob);
        PeckRowTables& K = kept.tables();

        PeckFitWork fresh;
        ASSERT_TRUE(hold_rows(fresh, 24, 2 * 24 + 2));
        PeckRowTables& F = fresh.tables();
        std::vector<double> fresh_prob(static_cast<std::size_t>(F.LD), -7.0);
        ThirdRows third{F.PROB3.data(), F.DERIV3.data(), F.LD3};
        int fresh_nobs = 0;
        PairOdds fresh_odds;
        DFUNC2(std::vector<double>(v).data(), F.DERIV2.data(), fresh_prob.data(), F.LD, F.NCOLD, fresh_nobs, fresh_odds,
               &third);
        ASSERT_EQ(nobs, fresh_nobs);
        EXPECT_TRUE(same_bits(K.DERIV2, F.DERIV2));
        EXPECT_TRUE(same_bits(K.DERIV3, F.DERIV3));
        EXPECT_TRUE(same_bits(K.PROB3, F.PROB3));
        EXPECT_TRUE(same_bits(prob, fresh_prob));

        three_rows(nobs, prob.data(), K.DERIV2.data(), K.LD, K.PROB3.data(), K.DERIV3.data(), K.LD3, nfree, &K.PATTERN,
                   three);
        ThreeRows dense;
        three_rows(nobs, fresh_prob.data(), F.DERIV2.data(), F.LD, F.PROB3.data(), F.DERIV3.data(), F.LD3, nfree,
                   nullptr, dense);
        EXPECT_EQ(three.NOBS3, dense.NOBS3);
        EXPECT_TRUE(same_bits(three.PROB3, dense.PROB3));
        EXPECT_TRUE(same_bits(three.DERIHOLD, dense.DERIHOLD));
        // The information matrix over the recorded columns of each pair's rows.
        std::vector<double> info(static_cast<std::size_t>(nfree) * nfree), dense_info(info.size());
        information_matrix(three.DERIHOLD.data(), three.NOBS3, three.NOBS3, nfree, three.PROB3.data(), 1.0, info.data(),
                           nfree, three.COLS.data());
        information_matrix(dense.DERIHOLD.data(), dense.NOBS3, dense.NOBS3, nfree, dense.PROB3.data(), 1.0,
                           dense_info.data(), nfree);
        EXPECT_TRUE(same_bits(info, dense_info));
        // And read where DFUNC2 left the rows, by its pattern, over all the
        // columns and over all but the last (model 3's b is left out so).
        PairRowTables rows{nobs / 2, prob.data(), K.DERIV2.data(), K.LD, K.PROB3.data(), K.DERIV3.data(), K.LD3,
                           K.PATTERN.COLS.data()};
        for (int n : {nfree, nfree - 1}) {
          SCOPED_TRACE(n);
          std::vector<double> in_place(static_cast<std::size_t>(n) * n, -7.0), want(in_place.size());
          information_matrix(rows, n, 1.0, in_place.data(), n);
          information_matrix(dense.DERIHOLD.data(), dense.NOBS3, dense.NOBS3, n, dense.PROB3.data(), 1.0, want.data(),
                             n);
          EXPECT_TRUE(same_bits(in_place, want));
        }

        if (++fills % 3 == 0) {
          int rank = 0;
          gram_rank(K.DERIV2.data(), K.LD, nobs, nfree, rank);
          K.PATTERN.CLEAN = false;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kebo
