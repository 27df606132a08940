// The chi-square distribution function through the regularized incomplete
// gamma function, with its messages (the arithmetic is fit/incomplete_gamma.h).
#pragma once

#include "fit/incomplete_gamma.h"

namespace kebo {

// GAMMP(DOF, CHI, IERR, PVAL): the probability that a chi-square variable
// with DOF (in, > 0) degrees of freedom is at most CHI (in, >= 0), that is
// P(DOF/2, CHI/2), into PVAL (out; the lower tail always). IERR (out) is
// cleared on entry. DOF <= 0 or CHI < 0 writes "bad arguments in gammp" to
// the screen and the log and sets IERR; a series or continued fraction that
// does not converge sets IERR too (its own line in the log). PVAL is left
// alone whenever IERR is set. Method: Numerical Recipes' gammp (Press et al.,
// 2nd ed., sec. 6.2): the series GSER for x < a + 1, else the continued
// fraction GCF.
void GAMMP(double DOF, double CHI, bool& IERR, double& PVAL);

// GSER(GAMSER, A, X, GLN, IERR): P(A, X) by its series into GAMSER (out),
// ln Gamma(A) into GLN (out). IERR (out) is cleared on entry; X < 0 writes
// "ERROR--Value less than 0, routine GSER." to the log and sets it; a series
// that has not converged within the iteration limit writes "ERROR--A too
// large, ITMAX too small, routine GSER." to the log and sets it. GAMSER is
// then unchanged. X = 0 gives 0.
void GSER(double& GAMSER, double A, double X, double& GLN, bool& IERR);

// GCF(GAMMCF, A, X, GLN, IERR): Q(A, X) = 1 - P(A, X) by its continued
// fraction (modified Lentz method) into GAMMCF (out), ln Gamma(A) into GLN
// (out). IERR (out) is cleared on entry; a fraction that has not converged
// within the iteration limit writes "ERROR--A too large, ITMAX too small,
// routine GCF." to the log and sets it, leaving GAMMCF unchanged.
void GCF(double& GAMMCF, double A, double X, double& GLN, bool& IERR);

}  // namespace kebo
