/*
 * Moves nodes joined by springs until they nearly stop or the passes run out. spring_layout sums
 * each tie's force once, then in every pass ranks the nodes by tension and moves the top ones in
 * turn. After each move UPDATEVEC replaces the forces of that node's ties, so VEC stays the
 * running sum of the parts in XVECCOMP and YVECCOMP without a full recount. This holds only while
 * a part is taken off before it is overwritten.
 */
#include "network/spring_layout.h"

#include <algorithm>
#include <cmath>

#include "matrix/sort.h"
#include "matrix/view.h"

namespace kebo {

namespace {

constexpr double FULL_TURN = static_cast<double>(6.28F);  // the circle's angle, single precision
constexpr double SHORTEST_SPRING = 3.0;
constexpr double STEP_DIVISOR = 400.0;
constexpr double LONGEST_MOVE = 100.0;  // a longer move halves the step
constexpr double LOW_BORDER = -100.0;
constexpr double HIGH_BORDER = 200.0;

double sign_of(double v) { return v < 0.0 ? -1.0 : 1.0; }

}  // namespace

void SpringWork::resize(int n) {
  N = n;
  // Widened before multiplying, because n * n would overflow a 32-bit int at n = 50000.
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  MAT.assign(nn, 0);
  VEC.assign(2 * static_cast<std::size_t>(n), 0.0);
  XVECCOMP.assign(nn, 0.0);
  YVECCOMP.assign(nn, 0.0);
  TENSION.assign(2 * static_cast<std::size_t>(n), 0.0);
  LOOKUP.assign(static_cast<std::size_t>(n), 0);
}

double spring_length(const LayoutOpts& rules, int N) {
  const double rule = rules.LENA + rules.LENB * std::pow(static_cast<double>(N), rules.LENC);
  // The negated test also catches NaN. A rule of 2 gives length 50; a rule of 50 gives 2, which is
  // raised to 3.
  if (!(rule > 0.0)) return SHORTEST_SPRING;
  const double length = 100.0 / rule;
  if (!std::isfinite(length) || length < SHORTEST_SPRING) return SHORTEST_SPRING;
  return length;
}

double spring_tension(const SpringWork& work, int i) {
  MatrixView<const double> vec(work.VEC.data(), work.N, work.N, 2);
  // The force (3, 4) scores sqrt(7) and so ranks above (6, 0) with sqrt(6), although it is the
  // shorter vector.
  return std::sqrt(std::fabs(vec(i, 1)) + std::fabs(vec(i, 2)));
}

void UPDATEVEC(const double* POS, int I, int J, double* VEC, double SPRLEN, double* XVECCOMP, double* YVECCOMP,
               bool FIRST, int N, double SPRPOW, int PASS, double POWINC, double COMPRESS, SpringTrace* TRACE) {
  MatrixView<const double> pos(POS, N, N, 2);
  MatrixView<double> vec(VEC, N, N, 2), xv(XVECCOMP, N, N, N), yv(YVECCOMP, N, N, N);
  const double P = SPRPOW * (1.0 + PASS * POWINC);
  // The stored parts are subtracted, not recomputed, since they may stem from other positions and
  // another PASS, hence another exponent.
  if (!FIRST) {
    vec(I, 1) -= xv(I, J);
    vec(I, 2) -= yv(I, J);
    vec(J, 1) -= xv(J, I);
    vec(J, 2) -= yv(J, I);
  }
  const double DX = pos(J, 1) - pos(I, 1), DY = pos(J, 2) - pos(I, 2);
  double cosine = 1.0, sine = 0.0;
  if (DX != 0.0) {
    const double theta = std::atan(std::fabs(DY) / std::fabs(DX));
    cosine = std::cos(theta);
    sine = std::sin(theta);
  } else if (DY != 0.0) {
    cosine = 0.0;
    sine = 1.0;
  }
  const double ENDX = pos(I, 1) + sign_of(DX) * SPRLEN * cosine;
  const double ENDY = pos(I, 2) + sign_of(DY) * SPRLEN * sine;
  const double STRX = pos(J, 1) - ENDX, STRY = pos(J, 2) - ENDY;
  if (TRACE) {
    TRACE->reverting(I, vec(I, 1), vec(I, 2));
    TRACE->reverting(J, vec(J, 1), vec(J, 2));
    TRACE->distances(DX, DY);
    TRACE->spring_end(ENDX, ENDY);
    TRACE->stretch(STRX, STRY);
  }
  const bool compressed = DX * STRX < 0.0 && DY * STRY < 0.0;
  const double e = compressed ? COMPRESS : P;
  // The power is taken of the absolute value, as a negative base with a fractional exponent gives
  // NaN; the sign is put back in front.
  xv(I, J) = sign_of(STRX) * cosine * std::pow(std::fabs(STRX), e);
  yv(I, J) = sign_of(STRY) * sine * std::pow(std::fabs(STRY), e);
  xv(J, I) = -xv(I, J);
  yv(J, I) = -yv(I, J);
  vec(I, 1) += xv(I, J);
  vec(J, 1) += xv(J, I);
  vec(I, 2) += yv(I, J);
  vec(J, 2) += yv(J, I);
  if (TRACE) {
    TRACE->component(I, 'x', xv(I, J), vec(I, 1));
    TRACE->component(I, 'y', yv(I, J), vec(I, 2));
    TRACE->component(J, 'x', xv(J, I), vec(J, 1));
    TRACE->component(J, 'y', yv(J, I), vec(J, 2));
  }
}

void spring_layout(const double* X, int N, double* POS, bool CIRCLE, double MINMOVE, int NMOVE, int MAXITER,
                   const LayoutOpts& rules, SpringWork& work,
                   const std::function<void(const SpringWork&, const double* POS)>& between_passes,
                   SpringTrace* trace) {
  if (N < 1) return;
  const int nmove = std::clamp(NMOVE, 0, N);
  MatrixView<const double> x(X, N, N, N);
  MatrixView<double> pos(POS, N, N, 2);
  work.resize(N);
  MatrixView<int> mat(work.MAT.data(), N, N, N);
  MatrixView<double> vec(work.VEC.data(), N, N, 2);
  MatrixView<double> tension(work.TENSION.data(), 2, 2, N);
  VectorView<int> lookup(work.LOOKUP.data(), N);

  work.PASS = 1;
  work.STEP = (rules.TENSA + rules.TENSB * std::pow(static_cast<double>(N), rules.TENSC)) / STEP_DIVISOR;
  work.SPRLEN = spring_length(rules, N);
  if (CIRCLE) {
    for (int i = 1; i <= N; ++i) {
      const double a = FULL_TURN * i / N;
      pos(i, 1) = 50.0 + 50.0 * std::sin(a);
      pos(i, 2) = 50.0 + 50.0 * std::cos(a);
    }
  }
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= N; ++i) mat(i, j) = i != j && x(i, j) > 0.0 ? 1 : 0;
  }
  work.ITER = 0;

  auto update = [&](int I, int J, bool first) {
    UPDATEVEC(POS, I, J, work.VEC.data(), work.SPRLEN, work.XVECCOMP.data(), work.YVECCOMP.data(), first, N,
              rules.SPRPOW, work.PASS, rules.POWINC, rules.COMPRESS, trace);
  };
  for (int i = 1; i <= N; ++i) {
    for (int j = i + 1; j <= N; ++j) {
      if (mat(i, j) == 1) update(i, j, /*first=*/true);
    }
  }
  for (int i = 1; i <= N; ++i) {
    tension(1, i) = i;
    tension(2, i) = spring_tension(work, i);
  }
  work.COLL = 0;

  for (;;) {
    // Later tension writes go through LOOKUP and do not reorder the columns, so the nodes to move
    // are fixed here for the whole pass.
    REALSORT3(work.TENSION.data(), work.LOOKUP.data(), N);
    work.MAXMOVE = 0.0;
    ++work.PASS;
    if (trace) trace->positions(POS, N);
    for (int k = 1; k <= nmove; ++k) {
      const int node = static_cast<int>(tension(1, N - k + 1));
      const double dx = work.STEP * vec(node, 1), dy = work.STEP * vec(node, 2);
      const double move = std::sqrt(dx * dx + dy * dy);
      work.MAXMOVE = std::max(work.MAXMOVE, move);
      // dx and dy were formed with the old STEP, so this node still makes its full move; the
      // halving acts from the next node on.
      if (work.MAXMOVE > LONGEST_MOVE) work.STEP /= 2.0;
      pos(node, 1) += dx;
      pos(node, 2) += dy;
      if (pos(node, 1) > HIGH_BORDER) {
        pos(node, 1) = HIGH_BORDER;
        ++work.COLL;
      }
      if (pos(node, 2) > HIGH_BORDER) {
        pos(node, 2) = HIGH_BORDER;
        ++work.COLL;
      }
      if (pos(node, 1) < LOW_BORDER) {
        pos(node, 1) = LOW_BORDER;
        ++work.COLL;
      }
      if (pos(node, 2) < LOW_BORDER) {
        pos(node, 2) = LOW_BORDER;
        ++work.COLL;
      }
      // COLL carries over from pass to pass, and a node clipped at a corner counts twice.
      if (work.COLL > rules.MAXCOLL) {
        work.STEP /= 2.0;
        work.COLL = 0;
      }
      for (int m = 1; m <= N; ++m) {
        if (m == node || !(x(m, node) > 0.0)) continue;
        update(node, m, /*first=*/false);
        tension(2, lookup(m)) = spring_tension(work, m);
      }
      // Written after the loop, because each tie updated there changes this node's net force.
      tension(2, lookup(node)) = spring_tension(work, node);
    }
    ++work.ITER;
    // With NMOVE 0 MAXMOVE stays 0, so a positive MINMOVE ends the layout after one pass.
    if (MINMOVE > work.MAXMOVE || work.ITER > MAXITER) break;
    if (between_passes) between_passes(work, POS);
  }
}

}  // namespace kebo
