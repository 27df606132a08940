// The cross-tabulation printer and the correlation-matrix printer. Unlike the
// dump printers, a value too wide for its field here widens that field rather
// than printing asterisks (pooled tables reach five-digit counts).
#pragma once

#include <string>

namespace kebo {

// Prints a two-way cross-tabulation, every line to the log and then the
// screen. X, Y, Z, W: the counts, expected counts, row percentages and column
// percentages, indexed by category: element (i, j), LO1 <= i <= HI1 and
// LO2 <= j <= HI2, at offset (i-LO1) + (j-LO2)*(HI1-LO1+1). The column
// categories go in blocks of at most nine, each a line of blanks, the header
// of categories (7X,n(I4,4X)) written free-form, a rule (a blank and 8n+6
// dashes), and per row category: the counts (I5,'|',1X,9(F7.2,'|')), with
// SHOWEXP "Expct" (A5,'|',1X,9(F7.2,'|')), with SHOWROW "% Row" and with
// SHOWCOL "% Col" (A5,'|',1X,9(F6.2,'%','|')), then a rule.
void MAT4DUMP(const double* X, const double* Y, const double* Z, const double* W, int LO1, int HI1, int LO2, int HI2,
              bool SHOWEXP, bool SHOWROW, bool SHOWCOL);

// Prints the symmetric N x N matrix of pairwise statistics in CORRS (leading
// dimension LD, LD columns of storage; only the cells above the diagonal are
// data) with one labelled row per variable, on the screen and in the log, and
// with HASP a line of p-values under each row, unpacked from PVEC (N(N-1)/2
// values in the packed order of LIN2MAT). The labels are VARNAME(i) (8
// characters, NVTOT names) of each variable i with IVDO(i) on, in order; in
// differences mode (PDIFF) "Constant" ends them when they number N-1.
// IGNORE(m) (by matrix position) shows variable m's name in brackets and no
// p-values. Layout by mode: correlations; chi-squares (CHIMODE) and log odds
// ratios (LODDS) in F8.2, or in F8.0 when the largest value is wide
// (99999 < M < 9999999); values of M > 9999999 are divided by 10^K and a note
// says so. CORRS is changed: diagonal 1.0, upper triangle mirrored over the LD
// x LD square (FLIPDOWN), and divided by the scale when scaled. Labels not
// numbering N give "ERROR AT DUMPCORR" in the log. Ends with LINES(3). More
// than nine variables print in blocks of nine columns, and within each in
// blocks of nine rows, every block under its own header, with a pause for a
// typed line between blocks. When the p-value work matrix cannot be had,
// ALLERR reports it with the tag "print corr" and nothing is printed or changed.
void DUMPCORR(double* CORRS, int N, int LD, bool HASP, const double* PVEC, const bool* IVDO, const std::string* VARNAME,
              int NVTOT, bool DEBUG, bool CHIMODE, bool LODDS, const bool* IGNORE, bool PDIFF);

}  // namespace kebo
