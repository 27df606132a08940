// Matrix printers for the analyses' debug dumps and intermediate results.
// They write to the log only, except INTMATDUMP and LOGMATDUMP with CONSOLE,
// which write to the screen instead. Callers write their own title line first.
// A value too wide for its field prints as asterisks (the edit-list rule).
#pragma once

namespace kebo {

// Block printers: the columns in blocks of at most nine (1-9, 10-18, ...). Each
// block is a line of blanks, the header of column numbers (8X,n(I4,4X)), and
// one line per row I = 1..NROW.

// Double-precision X (leading dimension LD); rows (I5,1X,9(F7.4,1X)).
void MATDUMP(const double* X, int NROW, int NCOL, int LD);
// Integer X; rows (I5,1X,9(I7,1X)).
void INT7MATDUMP(const int* X, int NROW, int NCOL, int LD);
// Double-precision table with a row 0 and a column 0: element (i, j) at offset
// i + j*(LD+1). Rows 1..NROW and columns 1..NCOL are printed as by MATDUMP.
void ZMATDUMP(const double* X, int NROW, int NCOL, int LD);

// Digit grid of a network of one-digit codes (integer X, leading dimension LD)
// in blocks of 202 columns (101 with WIDE, which puts a blank after each
// digit). Each block is a line of blanks, one header line per decimal place of
// NCOL (at most six) giving each column number's digit in that place (DIGIT),
// and rows (I4,'|',202(I1)). A value outside 0..9 prints as "*".
void BIMATDUMP(const int* X, int NROW, int NCOL, int LD, bool WIDE);

// Digit grid of a network of one-digit codes under a ruler of column numbers
// (LD comes second here): a tens line when NCOL > 9, a units line starting
// "  |", and a line of dashes, each 2*NCOL+3 characters long, or 2*NCOL+5 with
// SHOWGRP, which ends the units line with "GP" and each row with its GROUP
// entry (GROUP: one per row). Rows (1X,I2,'|',99(I1,1X)); a value outside
// 0..9 prints as "*". Networks wider than the ruler (51 columns, 50 with
// SHOWGRP) print in blocks of 50 columns, each under its own ruler (with a
// hundreds line once columns pass 99), the blocks parted by a line of blanks;
// rows are then numbered in three places when there are more than 99.
// Lines go to the screen when CONSOLE, else to the log.
void INTMATDUMP(const int* X, int LD, int NROW, int NCOL, bool SHOWGRP, const int* GROUP, bool CONSOLE);

// Logical twin of INTMATDUMP: the same rulers; each row is built as text, with
// the row number in positions 1-2, "1" (true) or "." (false) for column j at
// position 2j+2, and with SHOWGRP the group digit at 2*NCOL+4; the rows are
// written without an opening blank, 105 characters wide.
void LOGMATDUMP(const bool* X, int LD, int NROW, int NCOL, bool SHOWGRP, const int* GROUP, bool CONSOLE);

}  // namespace kebo
