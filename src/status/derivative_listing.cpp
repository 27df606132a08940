/*
 * Writes a fitted model's derivatives to the log in one of two layouts. PRINTEM picks by_rows or
 * by_cells, and both walk the pairs through counted_pair, so PECKCOM's switches and NFREE must
 * still be those the arrays were filled under. Each line's values are gathered in a reused vector,
 * then formatted together.
 */
#include "status/derivative_listing.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/edit_list.h"
#include "status/stores.h"

namespace kebo {

namespace {

// Values per line of the per-cell layout, parameters per block of the rows.
constexpr int CELL_VALUES = 10;
constexpr int BLOCK = 6;

// "(1x,I2,',',I2,' A',  F11.7)" with the block's width written over the two
// blanks before F11.7 (columns 20 and 21).
std::string row_format(char outcome, int width) {
  // Indexes count from 0: 16 is the outcome letter, 19 and 20 the repeat count. Outcome 'B' with
  // width 4 gives "(1x,I2,',',I2,' B', 4F11.7)".
  std::string f = "(1x,I2,',',I2,' A',  F11.7)";
  f[16] = outcome;
  const std::string w = format_I(width, 2);
  f[19] = w[0];
  f[20] = w[1];
  return f;
}

void by_cells(const double* GRAD, const double* SDERIV) {
  Console& c = con();
  const PeckCom& pc = PECKCOM;
  const int n = pc.NFREE;
  c.log(free_form("CELL              PARAM               "));
  std::string head = edit_line("(A,$)", std::string(9, ' '));
  for (int k = 1; k <= n; ++k) head += edit_line("(5X,I2,4X,$)", k);
  c.log(head + " ");
  c.log(free_form(" "));
  std::vector<EditValue> v;
  for (int i = 1; i <= pc.NPERS; ++i)
    for (int j = 1; j <= pc.NPERS; ++j) {
      if (!counted_pair(pc, i, j)) continue;
      for (int k0 = 1; k0 <= n; k0 += CELL_VALUES) {
        v.clear();
        // With n = 23 a cell takes three lines, k = 1-10, 11-20 and 21-23; the 11 blanks that open
        // the later ones match the width of the pair's label.
        const int k1 = std::min(n, k0 + CELL_VALUES - 1);
        if (k0 == 1) {
          v.emplace_back(i);
          v.emplace_back(j);
        }
        for (int k = k0; k <= k1; ++k) v.emplace_back(SDERIV[PeckWork::deriv_cell(i, j, k)]);
        c.log(edit(k0 == 1 ? "(3X,I3,',',I2,2X,10F7.3)" : "(11X,10F7.3)", v));
      }
    }
  v.assign(GRAD, GRAD + n);
  c.log(edit("(1X,'Gradient:',10F7.3)", v));
}

void by_rows(const double* DERIHOLD, int LDH, const double* GRAD) {
  Console& c = con();
  const PeckCom& pc = PECKCOM;
  const int n = pc.NFREE;
  c.log(free_form("Derivatives are in the following order:"));
  c.log(free_form("Vertical Paramters For Persons 1 to N-1;"));
  c.log(free_form("Horizontal Paramters For Persons 1 to N-1; Dim 1"));
  c.log(free_form("Horizontal Paramters For Persons 1 to N-1; Dim 2"));
  c.log(free_form("etc."));
  std::vector<EditValue> v;
  for (int j1 = 1; j1 <= n;) {
    // The last block may be short: n = 14 gives 1-6, 7-12 and 13-14.
    const int j2 = n - j1 > BLOCK - 1 ? j1 + BLOCK - 1 : n;
    const std::string fmt[3] = {row_format('A', j2 - j1 + 1), row_format('B', j2 - j1 + 1),
                                row_format('C', j2 - j1 + 1)};
    std::string head = free_form("                    Parameter Number");
    for (int k = j1; k <= j2; ++k) head += edit_line("(10X,I2,7X,$)", k);
    c.log(head + "  ");
    // Restarts with each block, which lists the same rows of DERIHOLD for other columns. It
    // advances only on counted pairs, so the rows must be stored in this pair order.
    int r = 0;
    for (int i = 1; i <= pc.NPERS; ++i)
      for (int j = 1; j <= pc.NPERS; ++j) {
        if (!counted_pair(pc, i, j)) continue;
        for (const std::string& f : fmt) {
          ++r;
          v.clear();
          v.emplace_back(i);
          v.emplace_back(j);
          // DERIHOLD is stored by columns: r = 8 (B of the third counted pair), k = 2 and LDH = 90
          // read element 97.
          for (int k = j1; k <= j2; ++k)
            v.emplace_back(DERIHOLD[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(k - 1) * LDH]);
          c.log(edit(f, v));
        }
      }
    c.log("  ");
    v.assign(GRAD + (j1 - 1), GRAD + j2);
    c.log(edit("(1X,'Gradient',6F11.7)", v));
    j1 = j2 + 1;
  }
}

}  // namespace

// Only the chosen layout's array is read, DERIHOLD or SDERIV; both layouts need GRAD.
void PRINTEM(bool BYROWS, const double* DERIHOLD, int LDH, const double* GRAD, const double* SDERIV) {
  con().log(free_form("Derivatives: "));
  if (BYROWS)
    by_rows(DERIHOLD, LDH, GRAD);
  else
    by_cells(GRAD, SDERIV);
}

}  // namespace kebo
