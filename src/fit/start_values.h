// Start values of the program's own iterative fitters, with their messages
// (the arithmetic is fit/start_values_fit.h).
#pragma once

namespace kebo {

// DOSTART(METHOD, X, Y, LDX, MAXCOL, NOBS, NCOL, BSTART, DEBUG, IERR,
//         STARTSTATE, COEF, BSAVE, ALTLOG, FIRSTFIT, NBFLAG1, NBFLAG2, WARN)
// Start values BSTART(1..NK) (out) in the column order of the design X (in/out;
// leading dimension LDX, rows 1..NOBS, columns 1..NCOL), NK being NCOL when
// NBFLAG1 (in) and NCOL - 1 otherwise; BSTART(NK+1..NCOL) keeps what it held.
// METHOD (in):
// - 1, least squares: the MULTREG coefficients of Y(1..NOBS) (in) on the first
//   NK columns of X (DEBUG and WARN handed on); STARTSTATE (out) = 0; COEF is
//   not touched. When that fit fails, IERR ends set and BSTART keeps its
//   values: the rank test DGRAM runs over all NCOL columns (overwriting X;
//   a failed allocation of its tables is reported under "Gram-Schmidt");
//   when it finds a rank below NCOL and WARN is set, error 166; when FIRSTFIT
//   (in: the observed fit, not a permutation refit) is set, error 152.
// - 2, random: per start value two deviates of the run time's generator, u1
//   and u2: BSTART(i) = u1, negated when the single-precision product
//   u2 x 100000.0, truncated to an integer, is even (2 NK deviates in all);
//   STARTSTATE = 1.
// - 4, last fit: BSTART(i) = BSAVE(i) (BSAVE: element 0 first, BSAVE(0) not
//   read); STARTSTATE is left alone.
// - any other value (3, "uniform", among them): all ones; STARTSTATE = 1.
// Methods 2, 3 and 4 also put the start values in COEF(1..NK, 1) (out; COEF
// is MAXCOL x 4). IERR (in/out) is written by method 1 only. ALTLOG and
// NBFLAG2 are not read.
void DOSTART(int METHOD, double* X, const double* Y, int LDX, int MAXCOL, int NOBS, int NCOL, double* BSTART,
             bool DEBUG, bool& IERR, int& STARTSTATE, double* COEF, const double* BSAVE, bool ALTLOG, bool FIRSTFIT,
             bool NBFLAG1, bool NBFLAG2, bool WARN);

// DOSTART1(STARTMETHOD, X, Y, LDX, MAXCOL, NOBS, NCOL, BSTART, DEBUG, IERR,
//          STARTSTATE, COEF, BSAVE, ALTLOG, FIRSTFIT, NBFLAG1, NBFLAG2,
//          NSTART, BTORVEL, WARN)
// DOSTART on a NOBS x NCOL work copy of X (in, not changed), then the start
// values in the layout of the grouped logistic regression: BTORVEL(1..NSTART)
// = BSTART(1..NSTART) and BTORVEL(0) = BSTART(NSTART + 1), the value of the
// column after the NSTART predictors (the constant) becoming the intercept's
// (BTORVEL: element 0 first). This copy is made whatever IERR says, so after a
// failure it passes on the values BSTART kept. NSTART (in) must be below NCOL.
// IERR (out) is cleared on entry; a failed allocation of the copy is reported
// by ALLERR with the tag "Initial start value", sets IERR and returns at once.
void DOSTART1(int STARTMETHOD, const double* X, const double* Y, int LDX, int MAXCOL, int NOBS, int NCOL,
              double* BSTART, bool DEBUG, bool& IERR, int& STARTSTATE, double* COEF, const double* BSAVE, bool ALTLOG,
              bool FIRSTFIT, bool NBFLAG1, bool NBFLAG2, int NSTART, double* BTORVEL, bool WARN);

}  // namespace kebo
