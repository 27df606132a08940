// Column translation of the statistics library.
#pragma once

namespace kebo {

// RENORM(MATRIX, LD, NROW, NCOL)
// Translates each of the columns 1..NCOL of MATRIX (in/out; column-major,
// leading dimension LD, rows 1..NROW) so that its first entry becomes 1.0:
// with s = first entry - 1.0, the first entry is set to 1.0 and s is
// subtracted from rows 2..NROW. Differences within a column are unchanged.
void RENORM(double* MATRIX, int LD, int NROW, int NCOL);

}  // namespace kebo
