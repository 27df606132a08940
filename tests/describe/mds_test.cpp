/*
 * Checks mds_prepare, which turns an integer matrix into one dissimilarity per pair of persons and
 * two full square matrices, and MDSCAGE, which goes from such a matrix to coordinates. Inputs are
 * stored column by column with spare rows below the persons, and outputs start at a filler value,
 * so a wrong stride or a stray write shows up. The prepared values are compared with figures
 * worked by hand, the coordinates with R's cmdscale, and the failure cases look at the status and
 * at what stays unwritten.
 */
#include "describe/mds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numlib/scaling.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;
using Rows = std::vector<std::vector<int>>;

// The missing code is passed as a double although the matrices hold integers, so it is cast to int
// wherever a test plants it in a cell.
constexpr double MISS = -99.0;

// Column-major integer matrix with leading dimension ld from its rows.
std::vector<int> from_rows(const Rows& rows, int ld) {
  // The matrix gets as many columns as there are rows, so rows must be square and ld no smaller
  // than their number. The spare cells hold -5, a value no case uses, so that reading them changes
  // a result. With ld = 5, row 2 of column 3 lies at 1 + 2 * 5 = 11.
  std::vector<int> m(static_cast<std::size_t>(ld) * rows.size(), -5);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) m[i + j * ld] = rows[i][j];
  return m;
}

// Keeps what one mds_prepare call wrote, with its return value in ok.
struct Prepared {
  std::vector<double> sim, x, x2;
  double smin = 0, smax = 0;
  bool ok = false;
};

// mds_prepare on the rows; SIM, X and X2 start at 7 to show what is written.
Prepared prepare(const Rows& rows, bool distance, int ld = 5) {
  const int n = static_cast<int>(rows.size());
  const auto m = from_rows(rows, ld);
  Prepared p;
  // One entry per pair and one to spare: for n = 3 the pairs fill entries 0 to 2, and entry 3 must
  // still be 7 afterwards. For n = 1 the spare entry is the only one.
  p.sim.assign(static_cast<std::size_t>(n * (n - 1) / 2 + 1), 7.0);
  p.x.assign(static_cast<std::size_t>(n * n), 7.0);
  p.x2.assign(static_cast<std::size_t>(n * n), 7.0);
  p.ok = mds_prepare(m.data(), ld, n, p.sim.data(), p.smin, p.smax, p.x.data(), p.x2.data(), MISS, distance);
  return p;
}

// In the case "sums 4 to 24" the pairs add up to 1 + 3 = 4, 10 + 4 = 14 and 20 + 4 = 24. The range
// is 20, a twentieth of it is 1, and SIM becomes 1, 11, 21. A missing direction adds nothing, so a
// pair missing both ways has sum 0. Where all sums are equal the range is 0 and so is every SIM.
// In the case above 100000, SMIN is 100000 although the smallest sum is 200000, and the shift is
// 200000 / 20 = 10000.
TEST(MdsPrepare, DistanceFormSumsBothDirectionsThenShifts) {
  const int M = static_cast<int>(MISS);
  struct Case {
    const char* name;
    Rows rows;
    double smin, smax;
    std::vector<double> sim;   // shifted, pair order
    std::vector<double> sums;  // X off the diagonal, pair order
  };
  // By hand: SIM = (sum - SMIN) + (SMAX - SMIN) / 20.
  const std::vector<Case> cases = {
      {"one or both directions missing", {{0, 5, 1}, {M, 0, M}, {2, M, 0}}, 0, 5, {5.25, 3.25, 0.25}, {5, 3, 0}},
      {"all pair sums equal", {{0, 1, 3}, {3, 0, 2}, {1, 2, 0}}, 4, 4, {0, 0, 0}, {4, 4, 4}},
      {"sums 4 to 24", {{0, 1, 10}, {3, 0, 20}, {4, 4, 0}}, 4, 24, {1, 11, 21}, {4, 14, 24}},
      {"every sum above 100000",
       {{0, 100000, 150000}, {100000, 0, 150000}, {150000, 150000, 0}},
       100000,
       300000,
       {10000 + 100000, 10000 + 200000, 10000 + 200000},
       {200000, 300000, 300000}},
      {"negative sums", {{0, -3, 2}, {-1, 0, 0}, {2, 0, 0}}, -4, 4, {0.4, 8.4, 4.4}, {-4, 4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = prepare(c.rows, true);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.smin, c.smin);
    EXPECT_EQ(p.smax, c.smax);
    // Shifted values such as 0.4 have no exact binary form and need a tolerance; the sums are
    // whole numbers and are compared exactly below.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(near(p.sim[k], c.sim[k], 1e-15)) << "pair " << k + 1;
    EXPECT_EQ(p.sim[3], 7.0);
    // The pair order is (1,2), (1,3), (2,3), so the first two sums fill the rest of column 1 and
    // the third lies at (3,2), each mirrored across the diagonal. X and X2 hold the plain sums
    // here, whereas SIM holds the shifted ones.
    const std::vector<double> want_x = {0, c.sums[0], c.sums[1], c.sums[0], 0, c.sums[2], c.sums[1], c.sums[2], 0};
    EXPECT_EQ(p.x, want_x);
    EXPECT_EQ(p.x2, want_x);
  }
}

// The dissimilarity of persons i and j is the root of the summed squared differences between rows
// i and j, taken over the columns of the other persons. A column with a missing cell in either row
// is dropped, and when none is left the result is 0.
TEST(MdsPrepare, RowProfileFormComparesThirdPersons) {
  const int M = static_cast<int>(MISS);
  struct Case {
    const char* name;
    Rows rows;
    std::vector<double> sim;
  };
  const std::vector<Case> cases = {
      // By hand: (1,2) compares column 3 only: 0; (1,3) column 2: 1; (2,3) column 1: 1.
      {"three persons", {{0, 1, 1}, {1, 0, 1}, {0, 0, 0}}, {0, 1, 1}},
      // By hand: (1,2) over m = 3, 4: m = 3 is missing in row 1 and left out, (5-1)^2 = 16 -> 4;
      // (1,3) over m = 2, 4: 0 + 9 -> 3; (1,4) over m = 2 (m = 3 left out): 0; (2,3) over m = 1, 4:
      // 4 + 1 -> sqrt(5); (2,4) over m = 1 (m = 3 missing in row 4): 1; (3,4) over m = 1, 2: 1 + 0 -> 1.
      {"missing cells left out",
       {{0, 1, M, 5}, {2, 0, 3, 1}, {0, 1, 0, 2}, {1, 1, M, 0}},
       {4, 3, 0, std::sqrt(5.0), 1, 1}},
      // By hand: (1,2) differs by 4e9 in columns 3 and 4, beyond 32 bits: sqrt(2) * 4e9; the
      // other pairs differ by 2e9 in one column, or not at all.
      {"wide differences",
       {{0, 0, 2000000000, 2000000000}, {0, 0, -2000000000, -2000000000}, {0, 0, 0, 0}, {0, 0, 0, 0}},
       {4e9 * std::sqrt(2.0), 2e9, 2e9, 2e9, 2e9, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.rows.size());
    const auto p = prepare(c.rows, false);
    EXPECT_TRUE(p.ok);
    // Prepared starts both limits at 0, so these values come from the call itself. This form
    // gathers no pair sums, and the limits stay where mds_prepare sets them at the start.
    EXPECT_EQ(p.smin, MDS_SMIN_START);
    EXPECT_EQ(p.smax, MDS_SMAX_START);
    // k follows the storage order of SIM and runs on from one i to the next without a reset: for n
    // = 4 the pairs (1,2), (1,3), (1,4) are k = 0, 1, 2, and (2,3) is k = 3.
    int k = 0;
    for (int i = 1; i < n; ++i) {
      for (int j = i + 1; j <= n; ++j, ++k) {
        SCOPED_TRACE("pair " + std::to_string(i) + "," + std::to_string(j));
        EXPECT_TRUE(near(p.sim[k], c.sim[k], 1e-15));
        // Here X carries the same values as SIM, with no shift, in both triangles. X and X2 are
        // packed with leading dimension n, not with the larger ld of the input.
        EXPECT_EQ(p.x[(i - 1) + (j - 1) * n], p.sim[k]);
        EXPECT_EQ(p.x[(j - 1) + (i - 1) * n], p.sim[k]);
        EXPECT_EQ(p.x2[(j - 1) + (i - 1) * n], p.sim[k]);
      }
    }
    for (int i = 0; i < n; ++i) {
      // A step of n + 1 walks down the diagonal: entries 0, 5, 10 and 15 for n = 4.
      EXPECT_EQ(p.x[i * (n + 1)], 0.0);
      EXPECT_EQ(p.x2[i * (n + 1)], 0.0);
    }
  }
}

// With no pair to form, SIM keeps its 7 while the single cell of X and X2 is set to 0. The 4 on
// the input's diagonal takes no part, and both limits keep their start values in either form.
TEST(MdsPrepare, OnePersonHasNoPairs) {
  for (bool distance : {true, false}) {
    SCOPED_TRACE(distance ? "distance form" : "row-profile form");
    const auto p = prepare({{4}}, distance);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.sim, std::vector<double>{7.0});
    EXPECT_EQ(p.x, std::vector<double>{0.0});
    EXPECT_EQ(p.x2, std::vector<double>{0.0});
    EXPECT_EQ(p.smin, MDS_SMIN_START);
    EXPECT_EQ(p.smax, MDS_SMAX_START);
  }
}

// The fixture networks: cell (i, j) = (i^2 + 3j + ij + (i j^2 mod 7)) mod 5 off
// the diagonal, and, with missing cells, -99 where i + 2j is a multiple of 11.
std::vector<int> network(int n, int ld, bool with_missing) {
  // These cells must stay the same as the networks given to R, because the coordinates in
  // SCALING_CASES belong to them. The diagonal and the spare rows are 0.
  std::vector<int> m(static_cast<std::size_t>(ld) * n, 0);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (i == j) continue;
      // For cell (1,2) this is 1 + 6 + 2 + 4 = 13, which gives 3.
      int v = (i * i + 3 * j + i * j + (i * j * j) % 7) % 5;
      // Cell (1,5) has 1 + 10 = 11 and so becomes missing.
      if (with_missing && (i + 2 * j) % 11 == 0) v = static_cast<int>(MISS);
      m[(i - 1) + static_cast<std::size_t>(j - 1) * ld] = v;
    }
  }
  return m;
}

// Comparing axis by axis needs distinct leading eigenvalues. With two equal ones, the two axes
// could be turned freely in their plane and a correct result would still differ from R's.
struct ScalingCase {
  int n, ndim;
  bool with_missing;
  std::vector<std::vector<double>> axes;  // R's coordinates, one vector per dimension
};

// R (the same networks): D[i,j] = sqrt(sum over m != i,j, neither cell missing, of (M[i,m] - M[j,m])^2);
//   D <- D * sqrt(n*(n-1) / sum(D[row(D) != col(D)]^2)); cmdscale(as.dist(D), k = ndim)$points
// Eigenvalues (R, eig = TRUE), distinct: n = 5: 1.131, 0.693, 0.294; n = 12: 1.640, 1.279, 1.083, 0.607;
// n = 30: 1.772, 1.643, 1.421.
const std::vector<ScalingCase> SCALING_CASES = {
    {5,
     2,
     false,
     {{0.69688144916467021, 0.44620805560831256, -0.44271484606178291, -0.40224434205408000, -0.29813031665711925},
      {-0.263078223769318387, 0.253334585851936078, -0.555387361290783477, 0.068205465421675229,
       0.496925533786490237}}},
    {12,
     3,
     true,
     {{-0.051205984338812925, -0.565207336337939070, -0.014674501692271481, 0.064175561057110794, 0.191111632865787695,
       -0.134532226571425745, 0.849455917017043705, -0.326256189192643153, -0.296474583583837992, -0.315450415837067510,
       0.478390188197139188, 0.120667938416914505},
      {-0.646519275453483422, -0.213552076702731880, 0.523811836722217206, 0.239749014603377553, 0.142493311318038440,
       0.031697670660404673, -0.210460974571926612, 0.494007260354617617, -0.053839923036442215, -0.239313774752226982,
       0.201935181330680835, -0.270008250472525968},
      {0.068751062093790338, 0.178747270746132475, -0.026968391014100191, -0.303655861658365778, -0.148268447820381233,
       0.569435001303893906, -0.158744286801835499, 0.114974583579514469, -0.324173617682775417, -0.535201080145697339,
       0.189569843646510583, 0.375533923753313070}}},
    {30,
     2,
     false,
     {{-0.4719761073655004968, 0.1064874440755405743,  0.5858294690923305792,  0.3506803620568027524,
       -0.4331852478550657914, -0.1603451084328310905, -0.0980671818353966301, -0.0584308626929912200,
       -0.1791878182942703290, -0.0170701924155679946, 0.1856699680135409647,  0.0542540518997092422,
       -0.2840824819171160476, 0.0027851620592577557,  0.3009242095011375184,  0.2938889301983477198,
       -0.1322340858713711154, 0.2181924803917953126,  -0.2923857631801582424, 0.4407739533390819253,
       0.0428870370945782994,  -0.0082765970688380673, -0.1811625768149894844, 0.1461493547953335859,
       0.0039167964138475588,  -0.1523544666940304382, 0.0879842426560010354,  0.0544181140621747411,
       -0.1904490252953626450, -0.2156340599159913551},
      {-0.253643231520973012, -0.001494884837558566, 0.029167593873838250,  0.197351761654933983,
       -0.027355561105493750, -0.355552102650889490, -0.095159733435442886, 0.120257451877629470,
       -0.078194475295338406, 0.230083852728357768,  0.069201539195061182,  -0.137483844548906525,
       -0.143351145666422319, -0.098373984825191815, -0.241562347156020929, 0.111123304657988170,
       0.042006263160000584,  -0.548062255961563105, -0.228782204018884855, -0.328008197735266405,
       0.113415225773295797,  0.167345642898610619,  0.296041581654536978,  0.370819041725515275,
       -0.068175781692651483, 0.563773857589475624,  0.125625057042352994,  0.084072721046285867,
       -0.209696455920837410, 0.294611311493559014}}},
};

TEST(Mdscage, CoordinatesAgreeWithCmdscale) {
  for (const auto& c : SCALING_CASES) {
    SCOPED_TRACE("N = " + std::to_string(c.n) + ", NDIM = " + std::to_string(c.ndim));
    // Input and output get different leading dimensions, both above N (8 and 7 for N = 5), so that
    // confusing them would misplace cells.
    const int ld = c.n + 3, ldc = c.n + 2;
    const auto m = network(c.n, ld, c.with_missing);
    std::vector<double> cfl(static_cast<std::size_t>(ldc) * (c.ndim + 1), 7.0);
    double stress = -1.0;
    // Plants a nonzero code, so that the 0 expected below shows a successful call clearing it.
    LIBERR.code = 9;
    ASSERT_EQ(MDSCAGE(m.data(), ld, c.n, cfl.data(), ldc, c.ndim, stress, MISS), ScalingStatus::OK);
    EXPECT_EQ(IERCD(), 0);
    EXPECT_GT(stress, 0.0);
    EXPECT_LT(stress, 1.0);
    // Takes person and dimension counted from 1, as in the messages.
    auto at = [&](int p, int d) { return cfl[(p - 1) + static_cast<std::size_t>(d - 1) * ldc]; };
    for (int d = 1; d <= c.ndim; ++d) {
      // Each axis agrees with R's up to its sign and a shift; RENORM put person 1 at 1.0.
      const auto& r = c.axes[d - 1];
      EXPECT_EQ(at(1, d), 1.0);
      // An axis from an eigenvector may come out with either sign. The step from person 1 to
      // person 2 decides it for the whole axis, so these two must lie apart on it. For N = 5 R's
      // first axis steps by 0.446 - 0.697 = -0.251; a step of +0.251 in ours gives sign -1.
      const double sign = (at(2, d) - 1.0) * (r[1] - r[0]) < 0 ? -1.0 : 1.0;
      for (int p = 1; p <= c.n; ++p) {
        SCOPED_TRACE("dimension " + std::to_string(d) + " person " + std::to_string(p));
        // Measuring both sides from person 1 removes the shift: ours starts at 1.0, R's at r[0].
        EXPECT_TRUE(near(at(p, d) - 1.0, sign * (r[p - 1] - r[0]), 1e-11));
      }
    }
    for (int p = 1; p < c.n; ++p) {
      for (int q = p + 1; q <= c.n; ++q) {
        // Distances between persons depend on neither sign nor shift, so this checks the
        // configuration without relying on the matching of axes above.
        double ours = 0.0, theirs = 0.0;
        for (int d = 1; d <= c.ndim; ++d) {
          ours += (at(p, d) - at(q, d)) * (at(p, d) - at(q, d));
          theirs += (c.axes[d - 1][p - 1] - c.axes[d - 1][q - 1]) * (c.axes[d - 1][p - 1] - c.axes[d - 1][q - 1]);
        }
        EXPECT_TRUE(near(std::sqrt(ours), std::sqrt(theirs), 1e-11)) << "persons " << p << ", " << q;
      }
    }
    EXPECT_EQ(at(c.n + 1, 1), 7.0);     // rows past N untouched
    EXPECT_EQ(at(1, c.ndim + 1), 7.0);  // and the column past NDIM
  }
}

// On failure the N by NDIM block of coordinates is filled with 1.0, the error code equals the
// status, and the stress is left as the caller had it.
TEST(Mdscage, FailurePutsEveryPersonAtOne) {
  struct Case {
    const char* name;
    int n, ndim;
    bool alike;  // every row the same: all dissimilarities 0
    ScalingStatus want;
  };
  const std::vector<Case> cases = {
      {"NDIM equal to N", 5, 5, false, ScalingStatus::BAD_ARGUMENTS},
      {"NDIM above N", 3, 4, false, ScalingStatus::BAD_ARGUMENTS},
      {"NDIM 0", 5, 0, false, ScalingStatus::BAD_ARGUMENTS},
      {"one person", 1, 1, false, ScalingStatus::BAD_ARGUMENTS},
      {"rows all alike", 5, 2, true, ScalingStatus::DEGENERATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The largest N and NDIM among the cases are 5, so 6 rows and 6 columns leave cells around the
    // block in which a stray write would show.
    const int ld = 6;
    auto m = network(c.n, ld, false);
    if (c.alike) std::fill(m.begin(), m.end(), 3);
    std::vector<double> cfl(static_cast<std::size_t>(ld) * 6, 7.0);
    double stress = -1.0;
    EXPECT_EQ(MDSCAGE(m.data(), ld, c.n, cfl.data(), ld, c.ndim, stress, MISS), c.want);
    EXPECT_EQ(IERCD(), static_cast<int>(c.want));
    for (int d = 1; d <= 6; ++d) {
      for (int p = 1; p <= ld; ++p) {
        // For N = 3 and NDIM = 4 a block of 3 by 4 becomes 1.0 even though the arguments are
        // refused. For NDIM = 0 the condition never holds, and the whole array must keep its 7s.
        const bool written = d <= c.ndim && p <= c.n;
        EXPECT_EQ(cfl[(p - 1) + (d - 1) * ld], written ? 1.0 : 7.0) << "person " << p << " dimension " << d;
      }
    }
    EXPECT_EQ(stress, -1.0);
  }
}

}  // namespace
}  // namespace kebo
