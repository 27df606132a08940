// PRINTEM: the derivatives of a fitted status model, listed in the log.
#pragma once

namespace kebo {

// PRINTEM(BYROWS, DERIHOLD, LDH, GRAD, SDERIV)
// BYROWS: the row layout, three rows (A above, B equal, C below) per pair
// counted under PECKCOM's switches, of DERIHOLD (LDH x NFREE), in blocks of
// six parameters with the gradient GRAD(1..NFREE) after each block;
// otherwise the per-cell layout of SDERIV(i, j, k) (PeckWork::deriv_cell
// order, NFREE planes) for every counted cell, ten values to a line (a
// cell's further values on lines of values only), then "Gradient:".
void PRINTEM(bool BYROWS, const double* DERIHOLD, int LDH, const double* GRAD, const double* SDERIV);

}  // namespace kebo
