// The Kamada-Kawai layout with its messages (network/layouts.h holds the
// arithmetic).
#pragma once

namespace kebo {

// DEDXYM(M, POS, SEL, K, N, L, RESULT, IERR) and DEDXYM2 (same arguments):
// the first (SEL 1 = x, 2 = y) and second (1 = xx, 2 = yy, 3 = xy) partial
// derivatives of the Kamada-Kawai energy for node M, as dedxym and dedxym2 in
// network/layouts.h. When a node sits exactly on node M, error 224 ("Divide
// by zero problem.") sets IERR and RESULT holds the sum so far.
void DEDXYM(int M, const double* POS, int SEL, const double* K, int N, const double* L, double& RESULT, bool& IERR);
void DEDXYM2(int M, const double* POS, int SEL, const double* K, int N, const double* L, double& RESULT, bool& IERR);

// KAMADA(X, N, POS, IERR, CIRCSTART): the layout of kamada_layout (X N x N
// in/out, made 0/1; POS N x 2 in/out). IERR (out) is cleared, and set when
// the layout ends at coinciding nodes (error 224, then "Error at K-K i=" and
// the node in the log) or at a zero determinant of a Newton step (the same
// log line); the positions reached are kept.
void KAMADA(double* X, int N, double* POS, bool& IERR, bool CIRCSTART);

}  // namespace kebo
