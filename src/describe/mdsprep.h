// MDSPREP: the dissimilarities of a network for multidimensional scaling,
// with the routine's message.
#pragma once

namespace kebo {

// MDSPREP(MATRIX, LD, N, SIM, SMIN, SMAX, X, NX, X2, XMISS, DISTANCE)
// mds_prepare (describe/mds.h) with the same arguments; NX, the number of
// persons once more, is not read. When the distance form fills other than
// N(N-1)/2 pairs (a negative N) it writes " ERROR in preparing for MDS" to the
// log and then to the screen.
void MDSPREP(const int* MATRIX, int LD, int N, double* SIM, double& SMIN, double& SMAX, double* X, int NX, double* X2,
             double XMISS, bool DISTANCE);

}  // namespace kebo
