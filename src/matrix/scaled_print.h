// Scaled real printers: matrices and vectors whose rows differ by orders of
// magnitude, printed with decimals chosen row by row and rows too large or too
// small divided or multiplied by a power of ten. Log only.
//
// For a row: M is the largest magnitude among all its columns (not only those
// of the block being printed). Its digit count D is 1 + trunc(log10 M), or,
// when M is zero, the D of the previous row of the block (4 for a block's first
// row); a negative value anywhere in the row adds 1 to D. D > 9 divides the
// row by 10^(D-9); D < -9 multiplies it by 10^-(D+9). The decimals are 6 - D
// when D < 9, else 1 for a negative row and 0 for another, held to 0..9.
// After all blocks, each row so treated gets a note:
//   (1X,'Row #',I4,' divided by 10^',I2,' for legibility.')  or
//   (1X,'Row #',I4,' multiplied by 10^',I2,' for legibility.')
#pragma once

namespace kebo {

// X (leading dimension LD, NROW x NCOL) in the blocks of MATDUMP, each row with
// the layout (I5,1x,9(F7.d,1x)).
void REALMATDUMP(const double* X, int NROW, int NCOL, int LD);

// The vector X of N values: a line of blanks, "Position" TAB "Value", then one
// line (2X,I5,5X,F10.d,1X) per element, the previous digit count running on
// across the whole vector and the decimals of a negative value held to at
// most 8; then the notes.
void REALVECDUMP(const double* X, int N);

// Single-precision twin of REALMATDUMP: magnitudes, logarithms, powers of ten
// and the printed values in single precision; decimals held to 0..9 as there.
void REALMATDUMP4(const float* X, int NROW, int NCOL, int LD);

}  // namespace kebo
