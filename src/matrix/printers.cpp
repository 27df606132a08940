/*
 * Turns matrices into text lines of limited width by cutting the columns into blocks and printing
 * all the rows again for each block. block_print and grid_print own the loops, headers and rulers,
 * while a lambda from the public printer supplies the cells of one row. The lambda receives the
 * column range of the block and, for the grids, the width of the row number, so that its digits
 * can meet the ruler. BIMATDUMP runs a block loop of its own. Block widths, repeat counts in the
 * formats and text lengths depend on one another and have to change together.
 */
#include "matrix/printers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/numtext.h"
#include "matrix/matrix_internal.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace matrix_internal {

void log_block_header(int J1, int J2) {
  // The run-time layout (7x,n(I4,4x)) made from its template.
  std::string fmt = "(7x,  (I4,4x))";
  // The count overwrites the two blanks at offsets 4 and 5, so nine columns give (7x, 9(I4,4x)).
  // Any change to the text before them moves these offsets.
  fmt.replace(4, 2, format_I(J2 - J1 + 1, 2));
  std::vector<EditValue> cols;
  for (int j = J1; j <= J2; ++j) cols.emplace_back(j);
  // Nine columns need 7 + 9*8 = 79 characters, which is exactly the padded length.
  const std::string header = padded(edit(fmt, cols).lines.front(), 79);
  con().log(free_form(" "));
  con().log(free_form(header));
}

}  // namespace matrix_internal

using matrix_internal::log_block_header;

namespace {

// Equals the repeat count 9 in the row formats and fills the 79-character header, so a larger
// block needs both changed.
constexpr int BLOCK = 9;

// The block printers: `row(I, J1, J2)` gives the values of one row of a block.
template <class Row>
void block_print(int NROW, int NCOL, const char* row_list, Row row) {
  // NCOL = 20 gives the blocks 1-9, 10-18 and 19-20; NCOL = 0 prints nothing, not even a header.
  for (int j1 = 1; j1 <= NCOL; j1 += BLOCK) {
    const int j2 = std::min(NCOL, j1 + BLOCK - 1);
    log_block_header(j1, j2);
    for (int i = 1; i <= NROW; ++i) {
      std::vector<EditValue> values{EditValue(i)};
      row(values, i, j1, j2);
      con().log(edit(row_list, values));
    }
  }
}

// Where the digit grids write.
void grid_out(bool console, const std::string& line) {
  if (console) {
    con().screen(line);
  } else {
    con().log(line);
  }
}

// The widest digit grid whose ruler fits the grid printers' 105-character
// ruler texts, and the block width beyond it.
constexpr int GRID_MAX = 51;
constexpr int GRID_BLOCK = 50;

// One block of a digit grid: columns j1..j2, row numbers `rw` wide.
// `row(i, j1, j2, rw)` writes row i.
template <class Row>
void grid_block(int NROW, int j1, int j2, int rw, bool showgrp, bool console, Row row) {
  const int n = j2 - j1 + 1;
  // Row number, bar, two characters per column and two more for GP: 51 columns with rw = 2 make 2
  // + 1 + 102 = 105.
  const int len = rw + 1 + 2 * n + (showgrp ? 2 : 0);
  // Ruler texts: column j1+k-1 has its digits at position rw+2k.
  std::string hundreds(static_cast<std::size_t>(len), ' ');
  std::string tens(static_cast<std::size_t>(len), ' ');
  std::string units(static_cast<std::size_t>(len), ' ');
  units[static_cast<std::size_t>(rw)] = '|';
  for (int j = j1; j <= j2; ++j) {
    // Offset from 0, counted from the start of the block: with rw = 2 and j1 = 51, column 53 is
    // the third and goes to 2 + 6 - 1 = 7. LOGMATDUMP places its cells by the same formula, so the
    // two must stay equal.
    const std::size_t at = static_cast<std::size_t>(rw + 2 * (j - j1 + 1) - 1);
    if (j >= 100) hundreds[at] = static_cast<char>('0' + j / 100 % 10);
    if (j >= 10) tens[at] = static_cast<char>('0' + j / 10 % 10);
    units[at] = static_cast<char>('0' + j % 10);
  }
  if (showgrp) {
    units[static_cast<std::size_t>(len - 2)] = 'G';
    units[static_cast<std::size_t>(len - 1)] = 'P';
  }
  if (j2 > 99) grid_out(console, free_form(hundreds));
  if (j2 > 9) grid_out(console, free_form(tens));
  grid_out(console, free_form(units));
  grid_out(console, free_form(std::string(static_cast<std::size_t>(len), '-')));
  for (int i = 1; i <= NROW; ++i) row(i, j1, j2, rw);
}

// The digit grids: one block when the ruler holds every column, else blocks
// of GRID_BLOCK columns parted by a line of blanks.
template <class Row>
void grid_print(int NROW, int NCOL, bool SHOWGRP, bool CONSOLE, Row row) {
  // The letters GP take two characters, as much as one column, hence one column fewer.
  const int fits = SHOWGRP ? GRID_MAX - 1 : GRID_MAX;
  if (NCOL <= fits) {
    grid_block(NROW, 1, NCOL, 2, SHOWGRP, CONSOLE, row);
    return;
  }
  const int rw = NROW > 99 ? 3 : 2;
  for (int j1 = 1; j1 <= NCOL; j1 += GRID_BLOCK) {
    if (j1 > 1) grid_out(CONSOLE, free_form(" "));
    grid_block(NROW, j1, std::min(NCOL, j1 + GRID_BLOCK - 1), rw, SHOWGRP, CONSOLE, row);
  }
}

}  // namespace

void MATDUMP(const double* X, int NROW, int NCOL, int LD) {
  MatrixView<const double> x(X, LD, NROW, NCOL);
  block_print(NROW, NCOL, "(I5,1X,9(F7.4,1X))", [&](std::vector<EditValue>& v, int i, int j1, int j2) {
    for (int j = j1; j <= j2; ++j) v.emplace_back(x(i, j));
  });
}

void INT7MATDUMP(const int* X, int NROW, int NCOL, int LD) {
  MatrixView<const int> x(X, LD, NROW, NCOL);
  block_print(NROW, NCOL, "(I5,1X,9(I7,1X))", [&](std::vector<EditValue>& v, int i, int j1, int j2) {
    for (int j = j1; j <= j2; ++j) v.emplace_back(x(i, j));
  });
}

// Row 0 makes each stored column LD+1 long, so element (1, 1) lies at offset 1 + (LD+1) = LD+2.
// With LD = 4 that is 6, and (2, 3) lies at 2 + 3*5 = 17.
void ZMATDUMP(const double* X, int NROW, int NCOL, int LD) {
  // Row 0 and column 0 lead: view the table from its element (1, 1).
  MatrixView<const double> x(X + LD + 2, LD + 1, NROW, NCOL);
  block_print(NROW, NCOL, "(I5,1X,9(F7.4,1X))", [&](std::vector<EditValue>& v, int i, int j1, int j2) {
    for (int j = j1; j <= j2; ++j) v.emplace_back(x(i, j));
  });
}

void BIMATDUMP(const int* X, int NROW, int NCOL, int LD, bool WIDE) {
  MatrixView<const int> x(X, LD, NROW, NCOL);
  const int width = WIDE ? 101 : 202;
  int places = 1;
  // Counts the decimal digits of NCOL: 250 passes through 25 to 2 and gives 3 places. The limit of
  // six bounds the number of header lines.
  for (int t = NCOL; t >= 10 && places < 6; t /= 10) ++places;
  for (int j1 = 1; j1 <= NCOL; j1 += width) {
    const int j2 = std::min(NCOL, j1 + width - 1);
    std::string header_fmt = WIDE ? "(4x,   (I1,1x))" : "(4x,   (I1))";
    // The count fills the three blanks at offsets 4 to 6. NCOL = 250 without WIDE gives columns
    // 1-202, then 203-250 with a count of 48.
    header_fmt.replace(4, 3, format_I(j2 - j1 + 1, 3));
    const char* row_fmt = WIDE ? "(I4,'|',101(I1,1X))" : "(I4,'|',202(I1))";
    con().log(free_form(" "));
    for (int place = places; place >= 1; --place) {
      std::vector<EditValue> digits;
      for (int j = j1; j <= j2; ++j) digits.emplace_back(DIGIT(j, place));
      con().log(free_form(padded(edit(header_fmt, digits).lines.front(), 220)));
    }
    for (int i = 1; i <= NROW; ++i) {
      std::vector<EditValue> values{EditValue(i)};
      for (int j = j1; j <= j2; ++j) values.emplace_back(x(i, j));
      con().log(edit(row_fmt, values));
    }
  }
}

void INTMATDUMP(const int* X, int LD, int NROW, int NCOL, bool SHOWGRP, const int* GROUP, bool CONSOLE) {
  MatrixView<const int> x(X, LD, NROW, NCOL);
  grid_print(NROW, NCOL, SHOWGRP, CONSOLE, [&](int i, int j1, int j2, int rw) {
    const std::string fmt = rw == 2 ? "(1X,I2,'|',99(I1,1X))" : "(1X,I3,'|',99(I1,1X))";
    std::vector<EditValue> values{EditValue(i)};
    for (int j = j1; j <= j2; ++j) values.emplace_back(x(i, j));
    // The group takes the next (I1,1X) after the last column, two places further on, as the
    // ruler's G does. GROUP is not read without SHOWGRP.
    if (SHOWGRP) values.emplace_back(GROUP[i - 1]);
    for (const std::string& line : edit(fmt, values).lines) grid_out(CONSOLE, line);
  });
}

void LOGMATDUMP(const bool* X, int LD, int NROW, int NCOL, bool SHOWGRP, const int* GROUP, bool CONSOLE) {
  MatrixView<const bool> x(X, LD, NROW, NCOL);
  grid_print(NROW, NCOL, SHOWGRP, CONSOLE, [&](int i, int j1, int j2, int rw) {
    std::string line(105, ' ');
    line.replace(0, static_cast<std::size_t>(rw), format_I(i, rw));
    for (int j = j1; j <= j2; ++j) {
      line[static_cast<std::size_t>(rw + 2 * (j - j1 + 1) - 1)] = x(i, j) ? '1' : '.';
    }
    if (SHOWGRP) {
      // With rw = 3 and 50 columns this is offset 3 + 100 + 1 = 104, the last of the 105
      // characters and the ruler's place for G. Taking one character keeps the line from growing.
      line[static_cast<std::size_t>(rw + 2 * (j2 - j1 + 1) + 1)] = format_I(GROUP[i - 1], 1)[0];
    }
    grid_out(CONSOLE, line);
  });
}

}  // namespace kebo
