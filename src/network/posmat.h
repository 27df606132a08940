// Node positions in two forms: a configuration of real coordinates and the
// integer position matrix of the pictures.
#pragma once

namespace kebo {

// CFL2POSMAT(CFL, POSMAT, LD, N): positions on 0..100 from a configuration.
// CFL (in) is N x 2 with leading dimension N: column 1 the x, column 2 the y
// of each node. POSMAT (out) is 2 x LD: row 2 receives x, row 1 receives y,
// columns 1..N only. Each axis is stretched on its own from its smallest
// value (0) to its largest (100): ((v - low) * 100) / range, truncated toward
// zero, so the picture's proportions are not kept. An axis without range (one node,
// or all nodes on one line) puts every node at 50, and so does a coordinate
// that is not finite; such a coordinate does not count for the extremes.
void CFL2POSMAT(const double* CFL, int* POSMAT, int LD, int N);

// POSMAT2CFL(CFL, POSMAT, LD, N): the configuration of positions, unscaled.
// CFL(i,1) = POSMAT(2,i) and CFL(i,2) = POSMAT(1,i) for i = 1..N.
void POSMAT2CFL(double* CFL, const int* POSMAT, int LD, int N);

}  // namespace kebo
