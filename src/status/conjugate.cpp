/*
 * Minimises an objective by nonlinear conjugate gradients: each iteration brackets a minimum along
 * a search direction, refines it with a Brent search that uses slopes, moves there and mixes the
 * new gradient into the next direction. The line search works through LINECOM, which PECK_LINMIN
 * fills before PECK_F1DIM and PECK_DF1DIM turn a distance along the line into a full point.
 * Evaluations go either to the spatial pair of functions or to FUNK1 and DFUNC, the latter two
 * through a memo during a minimisation. Overflow travels as flags in PECKCOM, not as return
 * values, so the flags must be read after the searches.
 */
#include "status/conjugate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "platform/interrupt_note.h"
#include "status/gradient.h"
#include "status/objective.h"
#include "status/shortcuts.h"
#include "status/stores.h"

namespace kebo {

namespace {

// |a| with the sign of b (plus for b >= 0).
double with_sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

bool finite_all(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

const SpatialPair& spatial_pair(const CgWork& work) {
  if (!work.spatial.SPACEFUNK || !work.spatial.SDFUNC) {
    throw std::logic_error("the spatial objective is evaluated but not set");
  }
  return work.spatial;
}

bool unhandled_overflow() { return PECKCOM.OVERFLOW && !PECKCOM.HANDLOVF; }

// Compares bits, not numbers: 0.0 and -0.0 count as different points, which costs an evaluation
// but never gives back a value for another point.
bool same_point(const double* a, const double* b, int n) {
  return std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(double)) == 0;
}

// Slot k of a memo table of points of n entries.
double* slot(std::vector<double>& table, int k, int n) {
  return table.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(n);
}

// The slot of the kept point equal to PARAM, or -1.
int find_point(std::vector<double>& table, int count, const double* PARAM, int n) {
  for (int k = 0; k < count; ++k) {
    if (same_point(slot(table, k, n), PARAM, n)) return k;
  }
  return -1;
}

// Whether the status-model evaluations of this minimisation use the memo.
bool memo_in_use(const CgWork& work, bool spatial) {
  // The memo copies and compares N entries, so it may serve only when N is the whole free
  // parameter vector; otherwise two points differing past entry N would look equal.
  return !spatial && work.memo.ON && status_shortcuts().REUSE_EVALUATIONS && work.memo.N == PECKCOM.NFREE;
}

// The objective at PARAM through the memo: a kept value is given again with
// the flags FUNK1 leaves after an evaluation without overflow (and PARAM as
// it was, which such an evaluation writes back unchanged).
double memo_objective(double* PARAM, CgWork& work) {
  PeckCom& pc = PECKCOM;
  CgMemo& m = work.memo;
  const int n = m.N;
  const int k = find_point(m.VPOINT, m.VCOUNT, PARAM, n);
  if (k >= 0) {
    pc.OVERFLOW = false;
    pc.INFUNK = false;
    return m.VALUE[static_cast<std::size_t>(k)];
  }
  // The copy shows afterwards whether FUNK1 rewrote PARAM. If it did, or overflowed, the value is
  // returned but not kept, and the odds are marked as belonging to no point.
  std::copy(PARAM, PARAM + n, m.TRIAL.begin());
  const double value = FUNK1(PARAM, work.funk);
  m.ODDS_VALID = !pc.OVERFLOW && same_point(PARAM, m.TRIAL.data(), n);
  if (!m.ODDS_VALID) return value;
  std::copy(PARAM, PARAM + n, m.ODDS_AT.begin());
  std::copy(PARAM, PARAM + n, slot(m.VPOINT, m.VNEXT, n));
  m.VALUE[static_cast<std::size_t>(m.VNEXT)] = value;
  // The table is a ring: once full, the oldest point is overwritten. A hit above leaves ODDS_AT
  // alone, since the odds still belong to the point last evaluated.
  m.VNEXT = (m.VNEXT + 1) % CgMemo::VALUES;
  m.VCOUNT = std::min(m.VCOUNT + 1, CgMemo::VALUES);
  return value;
}

// The gradient at PARAM through the memo: a kept gradient is given again;
// at the point of the objective's odds the gradient is formed from them;
// otherwise DFUNC computes it with its odds in the objective's odds work.
void memo_gradient(double* PARAM, double* GRAD, CgWork& work) {
  PeckCom& pc = PECKCOM;
  CgMemo& m = work.memo;
  const int n = m.N;
  const int k = find_point(m.GPOINT, m.GCOUNT, PARAM, n);
  if (k >= 0) {
    pc.INFUNK = false;
    const double* kept = slot(m.GVEC, k, n);
    std::copy(kept, kept + n, GRAD);
    return;
  }
  if (m.ODDS_VALID && same_point(PARAM, m.ODDS_AT.data(), n)) {
    gradient_from_odds(GRAD, nullptr, work.funk);
  } else {
    // An exponent past the guard sets OVERFLOW; one set before hides it, and
    // then nothing is kept.
    const bool clear_before = !pc.OVERFLOW;
    std::copy(PARAM, PARAM + n, m.TRIAL.begin());
    DFUNC(PARAM, GRAD, nullptr, work.funk);
    m.ODDS_VALID = clear_before && !pc.OVERFLOW && same_point(PARAM, m.TRIAL.data(), n);
    if (!m.ODDS_VALID) return;
    std::copy(PARAM, PARAM + n, m.ODDS_AT.begin());
  }
  // Reached from both branches, so a gradient formed from the odds is kept just like one DFUNC
  // computed.
  std::copy(PARAM, PARAM + n, slot(m.GPOINT, m.GNEXT, n));
  std::copy(GRAD, GRAD + n, slot(m.GVEC, m.GNEXT, n));
  m.GNEXT = (m.GNEXT + 1) % CgMemo::GRADIENTS;
  m.GCOUNT = std::min(m.GCOUNT + 1, CgMemo::GRADIENTS);
}

// Runs the memo for one minimisation of N parameters and stops it after.
class MemoRun {
 public:
  MemoRun(CgMemo& memo, int N) : memo_(memo) {
    memo_.start(N);
    memo_.ON = status_shortcuts().REUSE_EVALUATIONS;
  }
  // Runs on each way out of the minimisation, exceptions included, so later calls of cg_objective
  // and cg_gradient go straight to FUNK1 and DFUNC.
  ~MemoRun() { memo_.ON = false; }
  MemoRun(const MemoRun&) = delete;
  MemoRun& operator=(const MemoRun&) = delete;

 private:
  CgMemo& memo_;
};

}  // namespace

void CgMemo::start(int N) {
  this->N = std::max(N, 0);
  const auto n = static_cast<std::size_t>(this->N);
  TRIAL.resize(n);
  ODDS_AT.resize(n);
  VPOINT.resize(n * VALUES);
  VALUE.resize(VALUES);
  GPOINT.resize(n * GRADIENTS);
  GVEC.resize(n * GRADIENTS);
  // The resized tables may still hold an earlier run's points; clearing this flag and the counts
  // below is what makes them unreachable.
  ODDS_VALID = false;
  VCOUNT = VNEXT = GCOUNT = GNEXT = 0;
}

// Only grows the vectors, never shrinks them. conjugate_gradients holds raw pointers into XI, G
// and H while PECK_LINMIN calls this again with the same N; they stay valid because that second
// call reallocates nothing.
void CgWork::size_for(int N) {
  const auto n = static_cast<std::size_t>(std::max(N, 0));
  for (std::vector<double>* v : {&XI, &G, &H, &XT, &XTD, &DF}) {
    if (v->size() < n) v->resize(n, 0.0);
  }
}

double cg_objective(double* PARAM, CgWork& work, bool spatial) {
  if (spatial) return spatial_pair(work).SPACEFUNK(PARAM);
  if (memo_in_use(work, spatial)) return memo_objective(PARAM, work);
  return FUNK1(PARAM, work.funk);
}

void cg_gradient(double* PARAM, double* GRAD, CgWork& work, bool spatial) {
  if (spatial) {
    spatial_pair(work).SDFUNC(PARAM, GRAD);
    return;
  }
  if (memo_in_use(work, spatial)) {
    memo_gradient(PARAM, GRAD, work);
    return;
  }
  DFUNC(PARAM, GRAD, nullptr, work.dfunc);
}

double PECK_F1DIM(double XLINE, CgWork& WORK) {
  const LineCom& lc = LINECOM;
  for (int j = 0; j < lc.NPCOM; ++j) WORK.XT[static_cast<std::size_t>(j)] = lc.PCOM[j] + XLINE * lc.XICOM[j];
  return cg_objective(WORK.XT.data(), WORK, lc.LSPATIAL);
}

double PECK_DF1DIM(double XLINE, CgWork& WORK) {
  const LineCom& lc = LINECOM;
  for (int j = 0; j < lc.NPCOM; ++j) WORK.XTD[static_cast<std::size_t>(j)] = lc.PCOM[j] + XLINE * lc.XICOM[j];
  cg_gradient(WORK.XTD.data(), WORK.DF.data(), WORK, lc.LSPATIAL);
  // The slope along the line is the gradient's dot product with the direction: gradient (2, -1)
  // and direction (1, 3) give 2 - 3 = -1, so the value falls as XLINE grows.
  double df1 = 0.0;
  for (int j = 0; j < lc.NPCOM; ++j) df1 += WORK.DF[static_cast<std::size_t>(j)] * lc.XICOM[j];
  return df1;
}

bool PECK_MNBRAK(double& AX, double& BX, double& CX, double& FA, double& FB, double& FC,
                 const std::function<double(double)>& FUNC) {
  PeckCom& pc = PECKCOM;
  FA = FUNC(AX);
  FB = FUNC(BX);
  // Only BX is pulled in, towards zero, which is the line's start as PECK_LINMIN calls this: 1,
  // 0.5, 0.25 and so on. The flag is cleared before each new try so that it speaks for that try
  // alone.
  for (int halvings = 0; pc.OVERFLOW; ++halvings) {
    if (halvings == MNBRAK_MAX_HALVINGS) return false;
    BX = BX * 0.5;
    pc.OVERFLOW = false;
    FB = FUNC(BX);
  }
  // After the swap the way from AX to BX leads downhill. The search may therefore run towards
  // negative distances, and the bracket can come back with AX above CX.
  if (FB > FA) {
    std::swap(AX, BX);
    std::swap(FA, FB);
  }
  CX = BX + MNBRAK_GOLD * (BX - AX);
  FC = FUNC(CX);
  for (int expansions = 0; FB >= FC; ++expansions) {
    if (expansions == MNBRAK_MAX_EXPANSIONS || !finite_all(AX, BX, CX) || !finite_all(FA, FB, FC)) return false;
    // U is the turning point of the parabola through the three points. For values 9, 4, 1 at 0, 1,
    // 2: R = 3, Q = 5, D = 4 and U = 1 + 8 / 4 = 3, the minimum of (x - 3) squared. MNBRAK_TINY
    // keeps D from zero when the points lie on a straight line.
    const double R = (BX - AX) * (FB - FC);
    const double Q = (BX - CX) * (FB - FA);
    const double D = 2.0 * with_sign(std::max(std::fabs(Q - R), MNBRAK_TINY), Q - R);
    double U = BX - ((BX - CX) * Q - (BX - AX) * R) / D;
    const double ULIM = BX + MNBRAK_GLIMIT * (CX - BX);
    double FU = 0.0;
    if ((BX - U) * (U - CX) > 0.0) {
      FU = FUNC(U);
      if (FU < FC) {
        AX = BX;
        FA = FB;
        BX = U;
        FB = FU;
        return true;
      }
      // U lies between BX and CX and is higher than BX, so AX, BX, U already enclose a minimum.
      if (FU > FB) {
        CX = U;
        FC = FU;
        return true;
      }
      U = CX + MNBRAK_GOLD * (CX - BX);
      FU = FUNC(U);
    } else if ((CX - U) * (U - ULIM) > 0.0) {
      FU = FUNC(U);
      if (FU < FC) {
        // The parabola's point beyond CX is lower still, so the points move on once here and again
        // at the loop's end, with a fresh golden step as the newest.
        BX = CX;
        CX = U;
        U = CX + MNBRAK_GOLD * (CX - BX);
        FB = FC;
        FC = FU;
        FU = FUNC(U);
      }
    } else if ((U - ULIM) * (ULIM - CX) >= 0.0) {
      U = ULIM;
      FU = FUNC(U);
    } else {
      // The parabola turned back behind BX, where the values are higher, so its point is dropped
      // for a plain golden step.
      U = CX + MNBRAK_GOLD * (CX - BX);
      FU = FUNC(U);
    }
    // True does not promise a bracket here: the search stops with the points as they were before
    // this step's shift.
    if (unhandled_overflow()) return true;
    AX = BX;
    BX = CX;
    CX = U;
    FA = FB;
    FB = FC;
    FC = FU;
  }
  return true;
}

double PECK_DBRENT(double AX, double BX, double CX, const std::function<double(double)>& FUNC,
                   const std::function<double(double)>& DERFUNC, double TOL, double& XMIN, CgEvents& EVENTS) {
  double A = std::min(AX, CX);
  double B = std::max(AX, CX);
  double X = BX, W = BX, V = BX;
  // E holds the step before last. Starting at zero, it makes the first pass bisect, when W and V
  // still coincide with X and offer no second slope.
  double E = 0.0;
  double D = 0.0;
  double FX = FUNC(X);
  double FW = FX, FV = FX;
  double DX = DERFUNC(X);
  double DW = DX, DV = DX;
  for (int iter = 1; iter <= DBRENT_ITMAX; ++iter) {
    const double XM = 0.5 * (A + B);
    const double TOL1 = TOL * std::fabs(X) + DBRENT_ZEPS;
    const double TOL2 = 2.0 * TOL1;
    // Holds when the bracket's farther end is within TOL2 of X.
    if (std::fabs(X - XM) <= TOL2 - 0.5 * (B - A)) {
      XMIN = X;
      return FX;
    }
    bool bisect = true;
    if (std::fabs(E) > TOL1) {
      // This default lands outside the bracket, so a pair of equal slopes fails the tests below
      // instead of dividing by zero.
      double D1 = 2.0 * (B - A);
      double D2 = D1;
      // Secant step to where the slope would vanish. With slope -4 at X = 1 and -6 at W = 0, D1 =
      // (-1)(-4) / 2 = 2, so the trial is 3. It counts only if it stays inside the bracket and
      // goes downhill.
      if (DW != DX) D1 = (W - X) * DX / (DX - DW);
      if (DV != DX) D2 = (V - X) * DX / (DX - DV);
      const double U1 = X + D1;
      const double U2 = X + D2;
      const bool OK1 = (A - U1) * (U1 - B) > 0.0 && DX * D1 <= 0.0;
      const bool OK2 = (A - U2) * (U2 - B) > 0.0 && DX * D2 <= 0.0;
      const double OLDE = E;
      E = D;
      if (OK1 || OK2) {
        if (OK1 && OK2) {
          D = std::fabs(D1) < std::fabs(D2) ? D1 : D2;
        } else {
          D = OK1 ? D1 : D2;
        }
        // Steps must at least halve over two passes; otherwise the search bisects, which keeps
        // poor secants from stalling it.
        if (std::fabs(D) <= std::fabs(0.5 * OLDE)) {
          bisect = false;
          const double U = X + D;
          if (U - A < TOL2 || B - U < TOL2) D = with_sign(TOL1, XM - X);
        }
      }
    }
    if (bisect) {
      // The slope's sign picks the half to search: with X = 2 in the bracket 0 to 5 and a positive
      // slope, E = -2 and D = -1, so the next trial is 1.
      E = DX >= 0.0 ? A - X : B - X;
      D = 0.5 * E;
    }
    double U = 0.0;
    double FU = 0.0;
    if (std::fabs(D) >= TOL1) {
      U = X + D;
      FU = FUNC(U);
    } else {
      U = X + with_sign(TOL1, D);
      FU = FUNC(U);
      // Even the smallest step allowed downhill raises the value, so X is the minimum to within
      // the tolerance.
      if (FU > FX) {
        XMIN = X;
        return FX;
      }
    }
    const double DU = DERFUNC(U);
    // X stays the lowest point found, W the second and V the third. A better trial makes the old X
    // an end of the bracket; a worse one becomes an end itself.
    if (FU <= FX) {
      if (U >= X) {
        A = X;
      } else {
        B = X;
      }
      V = W;
      FV = FW;
      DV = DW;
      W = X;
      FW = FX;
      DW = DX;
      X = U;
      FX = FU;
      DX = DU;
    } else {
      if (U < X) {
        A = U;
      } else {
        B = U;
      }
      if (FU <= FW || W == X) {
        V = W;
        FV = FW;
        DV = DW;
        W = U;
        FW = FU;
        DW = DU;
      } else if (FU <= FV || V == X || V == W) {
        V = U;
        FV = FU;
        DV = DU;
      }
    }
    EVENTS.brent_step();
  }
  EVENTS.brent_limit();
  XMIN = X;
  return FX;
}

// Moves P to the line's minimum and turns XI into the displacement made. False means no bracket
// was found, with P, XI and FRET untouched. After an unhandled overflow it returns true, but P
// stays and FRET gets its old value back.
bool PECK_LINMIN(double* P, double* XI, int N, double& FRET, CgWork& WORK, CgEvents& EVENTS) {
  LineCom& lc = LINECOM;
  WORK.size_for(N);
  lc.NPCOM = N;
  lc.LSPATIAL = PECKCOM.SPATIAL;
  double BIG = 0.0;
  bool moving = false;
  for (int j = 0; j < N; ++j) {
    lc.PCOM[static_cast<std::size_t>(j)] = P[j];
    lc.XICOM[static_cast<std::size_t>(j)] = XI[j];
    BIG = std::max(BIG, std::fabs(P[j] + XI[j]));
    moving = moving || XI[j] != 0.0;
  }
  auto f1dim = [&WORK](double x) { return PECK_F1DIM(x, WORK); };
  auto df1dim = [&WORK](double x) { return PECK_DF1DIM(x, WORK); };
  const double kept = FRET;

  if (!moving) {  // no direction: the line's minimum is where it starts
    FRET = f1dim(0.0);
    if (unhandled_overflow()) {
      EVENTS.bracket_overflow();
      FRET = kept;
    }
    return true;
  }

  double AX = 0.0;
  // Limits the first trial by the largest entry of P + XI: if that is four times
  // LINMIN_FIRST_REACH, the trial goes a quarter of the direction.
  double XX = BIG > LINMIN_FIRST_REACH ? LINMIN_FIRST_REACH / BIG : 1.0;
  double BX = 0.0, FA = 0.0, FX = 0.0, FB = 0.0;
  if (!PECK_MNBRAK(AX, XX, BX, FA, FX, FB, f1dim)) return false;
  double XMIN = 0.0;
  FRET = PECK_DBRENT(AX, XX, BX, f1dim, df1dim, LINMIN_TOL, XMIN, EVENTS);
  if (unhandled_overflow()) {
    EVENTS.bracket_overflow();
    FRET = kept;
    return true;
  }
  for (int j = 0; j < N; ++j) {
    XI[j] = XMIN * XI[j];
    P[j] = P[j] + XI[j];
  }
  return true;
}

// IERR is only ever set to true here, on a missing bracket or at the iteration limit, so the
// caller must clear it first. PARAM is both the start and the result.
void conjugate_gradients(double* PARAM, int N, double FTOL, int& ITER, double& FRET, bool& IERR, int ITMAX, double EPS,
                         CgWork& WORK, CgEvents& EVENTS) {
  PeckCom& pc = PECKCOM;
  WORK.size_for(N);
  const MemoRun memo(WORK.memo, pc.SPATIAL ? 0 : N);
  double* XI = WORK.XI.data();
  double* G = WORK.G.data();
  double* H = WORK.H.data();

  std::fill(XI, XI + N, 0.0);
  double FP = cg_objective(PARAM, WORK, pc.SPATIAL);
  cg_gradient(PARAM, XI, WORK, pc.SPATIAL);
  FRET = FP;
  for (int j = 0; j < N; ++j) {
    G[j] = -XI[j];
    H[j] = G[j];
    XI[j] = H[j];
  }

  // The overflow check after a line search and after the fresh evaluation:
  // true when the minimisation stops.
  auto overflow_stop = [&](int its) {
    if (!pc.OVERFLOW) return false;
    if (!pc.HANDLOVF) {
      EVENTS.closing_line();
      return true;
    }
    if (!pc.OVFNOTED) {
      pc.OVFNOTED = true;
      EVENTS.first_handled_overflow(its);
    }
    return false;
  };

  for (int its = 1; its <= ITMAX; ++its) {
    interruption_point();  // Ctrl-C stops the fit between iterations
    ITER = its;
    if (!PECK_LINMIN(PARAM, XI, N, FRET, WORK, EVENTS)) {
      EVENTS.no_bracket();
      IERR = true;
      EVENTS.closing_line();
      return;
    }
    if (overflow_stop(its)) return;
    // The change is measured against the mean size of the two values: from 100 to 99.99 with FTOL
    // 0.001, 0.02 is below about 0.2 and the fit ends. EPS lets the test pass near zero.
    if (2.0 * std::fabs(FRET - FP) <= FTOL * (std::fabs(FRET) + std::fabs(FP) + EPS)) return;
    FP = cg_objective(PARAM, WORK, pc.SPATIAL);
    if (overflow_stop(its)) return;
    cg_gradient(PARAM, XI, WORK, pc.SPATIAL);
    double GG = 0.0;
    double DGG = 0.0;
    for (int j = 0; j < N; ++j) {
      GG += G[j] * G[j];
      // G holds the negated old gradient, so this sums (new - old) times new, the Polak-Ribiere
      // form. Where the gradient hardly changes, GAM nears zero and the direction falls back to
      // steepest descent.
      DGG += (XI[j] + G[j]) * XI[j];
    }
    // The previous gradient was exactly zero, so there is no direction left to follow and GAM
    // would divide by zero.
    if (GG == 0.0) return;
    const double GAM = DGG / GG;
    for (int j = 0; j < N; ++j) {
      G[j] = -XI[j];
      H[j] = G[j] + GAM * H[j];
      XI[j] = H[j];
    }
    EVENTS.iteration_done();
  }
  EVENTS.iteration_limit();
  IERR = true;
  EVENTS.closing_line();
}

}  // namespace kebo
