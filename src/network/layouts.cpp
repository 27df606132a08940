/*
 * Computes two node layouts on plain arrays. kamada_layout repeatedly moves the node with the
 * steepest energy gradient by one Newton step, taking its derivatives from dedxym and dedxym2 and
 * keeping distances and springs in the caller's report. SPREAD starts from a circle and lets a
 * simplex minimiser lower FUNK2. The ties reach FUNK2 through the global SPREADMAT, which must be
 * filled before the minimiser starts and left alone until it ends.
 */
#include "network/layouts.h"

#include <algorithm>
#include <cmath>

#include "fit/simplex.h"
#include "matrix/view.h"

namespace kebo {

// Allocated by the first SPREAD and kept for later ones.
SpreadMat SPREADMAT;

namespace {

constexpr double FULL_TURN = static_cast<double>(6.28F);  // the circle's angle, single precision
constexpr double CIRCLE_CENTRE = 50.0;
constexpr double CIRCLE_RADIUS = 50.0;
constexpr int INTEGER_UNIT_LIMIT = 100;  // diameters up to this give an integer unit length
constexpr double REPULSION_SCALE = 5.0;

void circle_start(MatrixView<double> pos, int N) {
  for (int i = 1; i <= N; ++i) {
    // Sine gives x, so the nodes run from the top towards larger x. With 4 nodes, node 1 has angle
    // 1.57 and lies near (100, 50), node 4 has 6.28 and lies near (49.8, 100).
    const double a = FULL_TURN * i / N;
    pos(i, 1) = CIRCLE_CENTRE + CIRCLE_RADIUS * std::sin(a);
    pos(i, 2) = CIRCLE_CENTRE + CIRCLE_RADIUS * std::cos(a);
  }
}

// The simplex run of SPREAD: every call of the minimiser is here. P is the
// vertex table of 2N+1 rows (leading dimension 2N+2), PARAM the start, and
// the best vertex comes back in BEST.
void minimise_spread(std::vector<double>& PARAM, int N, std::vector<double>& BEST, bool& IERR) {
  const int npar = 2 * N;
  const int ld = npar + 2;
  std::vector<double> p(static_cast<std::size_t>(ld) * npar, 0.0);
  std::vector<double> y(static_cast<std::size_t>(ld), 0.0);
  std::vector<double> work(static_cast<std::size_t>(ld), 0.0);
  const SimplexObjective funk = [](const double* v, int a2, int a3) { return FUNK2(v, a2, a3); };
  // A global switch, set here so that a value left by another fit does not carry over.
  SIMPFLAGS.POSCLAMP = false;
  INITAMOB(PARAM.data(), p.data(), y.data(), /*PERTURB=*/true, /*FIXLAST=*/false, /*QUIET=*/true, /*NPAR=*/npar,
           /*FUNKARG2=*/0, /*FUNKARG3=*/N, /*NPV=*/npar, /*MAXPAR=*/npar, funk);
  int iter = 0;
  AMOEBA(p.data(), y.data(), ld, /*NPCOL=*/npar, npar, SPREAD_TOLERANCE, funk, iter, IERR, SPREAD_MOST_EVALUATIONS,
         /*FUNKARG2=*/0, /*FUNKARG3=*/N, work.data(), /*HOLDLAST=*/false, /*QUIET=*/true, /*OVERFLOWCHK=*/false,
         /*POSONLY=*/false);
  MatrixView<double> vertices(p.data(), ld, ld, npar);
  BEST.resize(static_cast<std::size_t>(npar));
  // Row 1 is copied whether or not IERR was set, so SPREAD always has positions to hand back.
  for (int j = 1; j <= npar; ++j) BEST[j - 1] = vertices(1, j);
}

}  // namespace

namespace {

// The sum over the nodes i other than M of term(i, dx, dy, d), dx and dy the
// offsets of M from i and d their distance; false, with the sum so far, when
// node i sits on node M.
template <class Term>
bool sum_over_others(int M, const double* POS, int N, double& RESULT, const Term& term) {
  MatrixView<const double> pos(POS, N, N, 2);
  RESULT = 0.0;
  for (int i = 1; i <= N; ++i) {
    // M's offset from itself is zero and would end the sum as a coincidence.
    if (i == M) continue;
    const double dx = pos(M, 1) - pos(i, 1), dy = pos(M, 2) - pos(i, 2);
    if (dx == 0.0 && dy == 0.0) return false;
    RESULT += term(i, dx, dy, std::sqrt(dx * dx + dy * dy));
  }
  return true;
}

}  // namespace

// Each term is a spring's stretch along one axis times its strength, zero when d equals the ideal
// length. With k 1, l 5 and offset (6, 8), d is 10 and the terms are 3 for x and 4 for y.
bool dedxym(int M, const double* POS, int SEL, const double* K, int N, const double* L, double& RESULT) {
  MatrixView<const double> k(K, N, N, N), l(L, N, N, N);
  return sum_over_others(M, POS, N, RESULT, [&](int i, double dx, double dy, double d) {
    const double dv = SEL == 1 ? dx : dy;
    return k(M, i) * (dv - l(M, i) * dv / d);
  });
}

// The xx term uses dy and the yy term dx. For the same spring they are 0.68 and 0.82, and the
// mixed term is 0.24.
bool dedxym2(int M, const double* POS, int SEL, const double* K, int N, const double* L, double& RESULT) {
  MatrixView<const double> k(K, N, N, N), l(L, N, N, N);
  return sum_over_others(M, POS, N, RESULT, [&](int i, double dx, double dy, double d) {
    const double d3 = d * d * d;
    switch (SEL) {
      case 1:
        return k(M, i) * (1.0 - l(M, i) * dy * dy / d3);
      case 2:
        return k(M, i) * (1.0 - l(M, i) * dx * dx / d3);
      default:
        return k(M, i) * l(M, i) * dx * dy / d3;
    }
  });
}

void kamada_layout(double* X, int N, double* POS, bool CIRCSTART, KamadaReport& report) {
  report = KamadaReport{};
  if (N < 1) return;
  // Widened before multiplying, so that N * N cannot overflow an int.
  const std::size_t nn = static_cast<std::size_t>(N) * N;
  MatrixView<double> x(X, N, N, N), pos(POS, N, N, 2);
  if (CIRCSTART) circle_start(pos, N);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) x(i, j) = (i != j && x(i, j) != 0.0) ? 1.0 : 0.0;

  // Graph distances from the ties in either direction, by powers of the
  // symmetric 0/1 matrix S.
  std::vector<double> s(nn), xn(nn), next(nn);
  MatrixView<double> sv(s.data(), N, N, N), xnv(xn.data(), N, N, N), nextv(next.data(), N, N, N);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) sv(i, j) = (x(i, j) != 0.0 || x(j, i) != 0.0) ? 1.0 : 0.0;
  report.D.assign(nn, 0);
  MatrixView<int> d(report.D.data(), N, N, N);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) d(i, j) = static_cast<int>(sv(i, j));
  xn = s;
  // Cell (i, j) of the p-th power counts the walks of p steps, so the first power that makes it
  // positive gives the distance. On a path 1-2-3 the tie matrix has 0 at (1, 3) and its square has
  // 1, so the distance is 2.
  for (int p = 2; p <= N; ++p) {
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i) {
        double sum = 0.0;
        for (int m = 1; m <= N; ++m) sum += sv(i, m) * xnv(m, j);
        nextv(i, j) = sum;
      }
    // The product is built in next because xn is still being read while it forms.
    std::copy(next.begin(), next.end(), xn.begin());
    for (int i = 1; i < N; ++i)
      for (int j = i + 1; j <= N; ++j)
        if (d(i, j) == 0 && xnv(i, j) > 0.0) d(i, j) = d(j, i) = p;
  }
  int diameter = 0;
  for (int i = 1; i < N; ++i)
    for (int j = i + 1; j <= N; ++j) {
      // Unconnected pairs get a distance beyond the longest possible path, N - 1, which keeps
      // separate parts apart. It counts towards the diameter too.
      if (d(i, j) == 0) d(i, j) = d(j, i) = N + 2;
      diameter = std::max(diameter, d(i, j));
    }
  report.DIAMETER = diameter;
  if (diameter > INTEGER_UNIT_LIMIT) {
    report.UNIT = 100.0 / diameter;
  } else if (diameter > 0) {
    // Integer division on purpose: diameter 3 gives 33. Above the limit it would give 0, hence the
    // real division there; 200 gives 0.5.
    report.UNIT = static_cast<double>(100 / diameter);
  }
  report.L.assign(nn, 0.0);
  report.K.assign(nn, 0.0);
  for (std::size_t c = 0; c < nn; ++c) {
    report.L[c] = report.UNIT * report.D[c];
    // Only the diagonal still has distance 0, and its strength stays 0. Distance 2 gives 0.25.
    if (report.D[c] != 0) report.K[c] = 1.0 / (static_cast<double>(report.D[c]) * report.D[c]);
  }

  const double* k = report.K.data();
  const double* l = report.L.data();
  // Every pass recomputes all gradients, since moving one node changes the pull on the others.
  for (;;) {
    int m = 0;
    double longest = -1.0, gx = 0.0, gy = 0.0;
    for (int i = 1; i <= N; ++i) {
      double dx = 0.0, dy = 0.0;
      if (!dedxym(i, POS, 1, k, N, l, dx) || !dedxym(i, POS, 2, k, N, l, dy)) {
        report.END = KamadaEnd::Coinciding;
        report.NODE = i;
        return;
      }
      const double length = std::sqrt(dx * dx + dy * dy);
      // The start of -1 lets even a zero gradient select a node; on equal lengths the lowest
      // number wins.
      if (length > longest) {
        longest = length;
        m = i;
        gx = dx;
        gy = dy;
      }
    }
    if (longest < KK_SMALLEST_GRADIENT) {
      report.END = KamadaEnd::Settled;
      return;
    }
    // Tested before the step, so MOVES never exceeds the limit.
    if (report.MOVES + 1 > KK_MOST_MOVES) {
      report.END = KamadaEnd::MostMoves;
      return;
    }
    ++report.MOVES;
    double a11 = 0.0, a22 = 0.0, a12 = 0.0;
    if (!dedxym2(m, POS, 1, k, N, l, a11) || !dedxym2(m, POS, 2, k, N, l, a22) || !dedxym2(m, POS, 3, k, N, l, a12)) {
      report.END = KamadaEnd::Coinciding;
      report.NODE = m;
      return;
    }
    const double det = a11 * a22 - a12 * a12;
    if (det == 0.0) {
      report.END = KamadaEnd::ZeroDeterminant;
      report.NODE = m;
      return;
    }
    // Solves the two Newton equations by Cramer's rule. With gradient (3, 4) and second
    // derivatives 0.68, 0.82 and 0.24, det is 0.5 and the step (-3, -4), which brings offset (6,
    // 8) to (3, 4), the ideal length 5.
    pos(m, 1) += (gy * a12 - gx * a22) / det;
    pos(m, 2) += (gx * a12 - gy * a11) / det;
  }
}

double SpreadMat::at(int i, int j) const {
  if (MAT.empty()) return 0.0;
  // The column stride is the fixed LD, so a cell's place does not depend on N.
  return MAT[(i - 1) + static_cast<std::size_t>(j - 1) * LD];
}

// PARAM holds the N x values first, then the N y values. Ties add weight times distance and pull
// nodes together, while pairs closer than r add the square of the shortfall and are pushed apart.
// With 100 nodes r is 5, so a tie of weight 1 at distance 3 adds 3 + 4.
double FUNK2(const double* PARAM, int FUNKARG2, int N) {
  (void)FUNKARG2;
  const double r = REPULSION_SCALE * std::sqrt(100.0 / N);
  double sum = 0.0;
  for (int i = 1; i < N; ++i)
    for (int j = i + 1; j <= N; ++j) {
      const double dx = PARAM[i - 1] - PARAM[j - 1];
      const double dy = PARAM[N + i - 1] - PARAM[N + j - 1];
      const double d = std::sqrt(dx * dx + dy * dy);
      sum += SPREADMAT.at(i, j) * d;
      if (d < r) sum += (r - d) * (r - d);
    }
  return sum;
}

void SPREAD(const double* X2, int N, double* CFL, bool& IERR) {
  if (N < 1) return;
  // Returns before CFL is touched, so the caller keeps its old positions.
  if (N > SpreadMat::LD) {  // the store holds no more
    IERR = true;
    return;
  }
  MatrixView<double> cfl(CFL, N, N, 2);
  MatrixView<const double> x2(X2, N, N, N);
  circle_start(cfl, N);
  if (SPREADMAT.MAT.empty()) SPREADMAT.MAT.assign(static_cast<std::size_t>(SpreadMat::LD) * SpreadMat::LD, 0.0);
  MatrixView<double> mat(SPREADMAT.MAT.data(), SpreadMat::LD, N, N);
  // Only the N x N corner is refreshed; older values outside it remain, but FUNK2 does not read
  // past N.
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) mat(i, j) = x2(i, j);
  std::vector<double> param(2 * static_cast<std::size_t>(N));
  for (int i = 1; i <= N; ++i) {
    param[i - 1] = cfl(i, 1);
    param[N + i - 1] = cfl(i, 2);
  }
  std::vector<double> best;
  minimise_spread(param, N, best, IERR);
  for (int i = 1; i <= N; ++i) {
    cfl(i, 1) = best[i - 1];
    cfl(i, 2) = best[N + i - 1];
  }
}

}  // namespace kebo
