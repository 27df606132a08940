// Multidimensional scaling of a network: dissimilarities between the persons
// of an integer network matrix, and metric scaling coordinates of the persons
// through the numerical library. Nothing here prints; MDSPREP (mdsprep.h) is
// the routine with its message.
#pragma once

#include "numlib/scaling.h"

namespace kebo {

// The bounds the distance form starts from: SMIN at 100000, SMAX at -100000.
inline constexpr double MDS_SMIN_START = 100000.0;
inline constexpr double MDS_SMAX_START = -100000.0;

// mds_prepare(MATRIX, LD, N, SIM, SMIN, SMAX, X, X2, XMISS, DISTANCE)
// The dissimilarities of MDSPREP, without its message. Returns false only in
// the distance form when the pairs filled are not N(N-1)/2 (a negative N);
// SIM is then not shifted.
// MATRIX (in): integer N x N network, leading dimension LD >= N; row ego,
//   column alter; a cell is missing when its value as a double equals XMISS.
// SIM (out, N(N-1)/2): one dissimilarity per pair (i, j), i < j, in pair order
//   (1,2), (1,3), ..., (1,N), (2,3), ..., (N-1,N); first set to 0.
// SMIN, SMAX (out): start at MDS_SMIN_START and MDS_SMAX_START.
// X, X2 (out): N x N, leading dimension N: the dissimilarities symmetrically,
//   diagonal 0.
// DISTANCE true (the values are distances): SIM(K) = MATRIX(i,j) + MATRIX(j,i),
//   a missing direction left out; SMIN and SMAX take the smallest and largest
//   such sum; X and X2 get the sums with missing directions as 0; then every
//   SIM(K) becomes (SIM(K) - SMIN) + (SMAX - SMIN) / 20.
// DISTANCE false (row profiles): the Euclidean distance between rows i and j
//   over the third persons m (m != i, j, ascending), a third person whose cell
//   is missing in row i or in row j left out; each difference is formed in 64
//   bits and squared in double precision (the correctly rounded square).
//   SMIN and SMAX keep their starting values.
bool mds_prepare(const int* MATRIX, int LD, int N, double* SIM, double& SMIN, double& SMAX, double* X, double* X2,
                 double XMISS, bool DISTANCE);

// MDSCAGE(MATRIX, LD, N, CFL, LDC, NDIM, SCALRES, XMISS)
// Metric scaling coordinates of the N persons of the integer network MATRIX
// (leading dimension LD): the row-profile dissimilarities of mds_prepare
// (missing code XMISS), standardised by DMSSTN to a mean square of 1, scaled
// by DMSIDV into NDIM dimensions, then translated by RENORM so that person 1
// stands at 1.0 on every dimension.
// CFL (out): LDC >= N rows, NDIM columns; row p the coordinates of person p.
// SCALRES (out): the stress of the scaling (DMSIDV's STRSS); written only when
//   the scaling succeeds.
// Returns OK, or the status of the library call that failed (its code also
// stays for IERCD), or ALLOC_FAILED when the work storage (about 4 N^2
// values) cannot be had. On any failure rows 1..N of the NDIM columns of CFL
// are set to 0 before RENORM, so every person comes back at 1.0 on every
// dimension. The library fails for N < 2, NDIM < 1, NDIM >= N, and for a
// network whose rows are all alike (every dissimilarity 0). N < 1 returns
// BAD_ARGUMENTS and writes nothing.
ScalingStatus MDSCAGE(const int* MATRIX, int LD, int N, double* CFL, int LDC, int NDIM, double& SCALRES, double XMISS);

}  // namespace kebo
