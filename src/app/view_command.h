// The VIEW command: chosen variables of the dyad store shown record by
// record, with the group, ego and alter of each record, in blocks of ten
// variables whose column widths come from the values themselves.
#pragma once

#include <string>
#include <vector>

namespace kebo {

// Field width VIEW sizes its columns for, and the columns of one value.
constexpr int VIEW_WIDTH = 9;
constexpr int VIEW_FIELD = 10;
// Variables shown side by side.
constexpr int VIEW_BLOCK = 10;
// The digit count assumed before the first column.
constexpr int VIEW_FIRST_DIGITS = 4;

// CHECK_SIZE(X, NROW, NCOL, LDX, K, WIDTH, PRE, POST, DIVFAC, BYROW): sizes
// each column j = 1..NCOL of X (column-major, leading dimension LDX, from 1;
// with BYROW row j, its first NROW values) for a field of WIDTH W.
// Its largest value XMAX gives the digits D = trunc(log10(XMAX)) + 1 (a
// negative XMAX by its absolute value); a column whose largest value is 0,
// or that has no values, takes the D of the column before (4 before the
// first); a negative smallest value adds 1 for the sign. Then D > W:
// DIVFAC = D - W, PRE = W - 1, POST = 0; D < -W: DIVFAC = -W - D, PRE = 0,
// POST = W - 1; otherwise PRE = D, POST = W - D - 1 and DIVFAC is left.
// PRE, POST, DIVFAC: K entries, column j at [j-1].
void CHECK_SIZE(const double* X, int NROW, int NCOL, int LDX, int K, int WIDTH, int* PRE, int* POST, int* DIVFAC,
                bool BYROW);

// One value of a VIEW column in its 10-column field: the value divided by
// 10 to the power DIVFAC, in fixed point with POST decimals, right-aligned;
// no integer digit (".05") when PRE, less a place for a minus sign, leaves
// none; a value that rounds to zero without a sign; the missing code (and
// any value that is not finite) as "."; a value wider than the field as
// asterisks.
std::string view_field(double VALUE, int PRE, int POST, int DIVFAC, double MISSVAL);

// The header of one block: " Grp  Ego  Alter" in columns 1 to 16, then each
// name (its first word, at most 8 characters) right-aligned over its value
// field, the fields 10 columns wide from column 15.
std::string view_header(const std::vector<std::string>& NAMES);

// VIEW: the variables are chosen as the QAP dialogue chooses its independent
// variables (into its remembered choice); leaving the question returns to
// the main menu. The groups are the QAP dialogue's choice, or every usable
// group before it has chosen; each column is sized (CHECK_SIZE, width 9)
// over the values it lists, those of every record of those groups that are
// not missing. Per block of ten
// variables: a line of the powers of ten when a column is scaled, the
// header, then one line per record of the chosen groups in store order
// ("(1X,I3,1X,I4,1X,I4)" and the value fields), each to the log and then
// the screen, the screen pausing after each page; EXIT typed at a pause
// leaves the listing with one line, " VIEW left at EXIT: 23 of 620 records
// listed." (" of block 1 of 2" before "listed" when there are several
// blocks), and the main menu returns. A column with more than
// 9 integer or fraction digits: "Too many digits for current output" (log
// and screen) and back to the main menu.
void view_command();

}  // namespace kebo
