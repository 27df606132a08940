/*
 * Prints cross-tabulations and labelled matrices of pairwise statistics in blocks of at most nine
 * columns, to log and screen. Each line of numbers is built in two steps: value_list writes an
 * edit list fitted to the values, and value_line hands it to edit together with those values.
 * DUMPCORR first reworks CORRS in a fixed order (diagonal, mirroring, scaling) and only then
 * prints, pausing for a typed line between blocks.
 */
#include "matrix/tables.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/messages.h"
#include "console/questions.h"
#include "matrix/matrix_internal.h"
#include "matrix/packed.h"
#include "matrix/storage.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

// The field Fw.d for v: as given when v fits it, else as wide as v needs.
std::string fitting_field(double v, int w, int d) {
  // Width 0 asks for the shortest form, whose length is the width needed; an asterisk in the
  // w-wide form tells that v did not fit. 12345.67 in F7.2 needs 8 places and gives F8.2.
  const std::string natural = format_F(v, 0, d);
  const int width = format_F(v, w, d).find('*') == std::string::npos ? w : static_cast<int>(natural.size());
  std::string field = "F";
  field += std::to_string(width);
  field += '.';
  field += std::to_string(d);
  return field;
}

// The edit list (head,n(group)) for a line of n values, each filling the one
// field Fw.d of `group`. When a value does not fit that field, the group is
// written out once per value, with that value's field widened to what it needs.
std::string value_list(std::string_view head, std::string_view group, std::span<const double> values) {
  // The first F is taken as the start of the field, so literal text before it must contain no F.
  // In 1X,F7.3,2X this finds F7.3, with w = 7 and d = 3; the text on either side is put back
  // around a widened field.
  const std::size_t at = group.find('F');
  const std::size_t dot = group.find('.', at);
  std::size_t end = dot + 1;
  while (end < group.size() && group[end] >= '0' && group[end] <= '9') ++end;
  const std::string field(group.substr(at, end - at));
  const int w = std::stoi(std::string(group.substr(at + 1, dot - at - 1)));
  const int d = std::stoi(std::string(group.substr(dot + 1, end - dot - 1)));
  bool fits = true;
  for (double v : values) fits = fits && fitting_field(v, w, d) == field;
  std::string list = "(";
  list += head;
  if (fits) {
    if (!values.empty()) {
      list += ',';
      list += std::to_string(values.size());
      list += '(';
      list += group;
      list += ')';
    }
  } else {
    // The values 1 and 12345.67 with the group F7.2,'|' give F7.2,'|',F8.2,'|' after the head.
    for (double v : values) {
      list += ',';
      list += group.substr(0, at);
      list += fitting_field(v, w, d);
      list += group.substr(end);
    }
  }
  list += ')';
  return list;
}

// A line of one leading item and values, laid out by value_list.
template <class Lead>
EditOutput value_line(std::string_view head, std::string_view group, const Lead& lead, std::span<const double> values) {
  std::vector<EditValue> items{EditValue(lead)};
  for (double v : values) items.emplace_back(v);
  return edit(value_list(head, group, values), items);
}

// For heads of pure literal text, as on the p-value lines, which take no item: the first value
// goes to the first number field.
EditOutput value_line(std::string_view head, std::string_view group, std::span<const double> values) {
  std::vector<EditValue> items;
  for (double v : values) items.emplace_back(v);
  return edit(value_list(head, group, values), items);
}

}  // namespace

void MAT4DUMP(const double* X, const double* Y, const double* Z, const double* W, int LO1, int HI1, int LO2, int HI2,
              bool SHOWEXP, bool SHOWROW, bool SHOWCOL) {
  // The arrays begin at category (LO1, LO2): with LO1 = 2, HI1 = 4 and LO2 = 1, cell (3, 2) is at
  // 1 + 1 * 3 = 4.
  const long long rows = static_cast<long long>(HI1) - LO1 + 1;
  auto cell = [&](const double* T, int i, int j) {
    return T[(static_cast<long long>(i) - LO1) + (static_cast<long long>(j) - LO2) * rows];
  };
  // Columns 1 to 20 go out as 1-9, 10-18 and 19-20. LO2 > HI2 prints nothing.
  for (int f = LO2; f <= HI2;) {
    const int l = HI2 - f > 8 ? f + 8 : HI2;
    const int n = l - f + 1;
    std::string fmt = "(7X,  (I4,4X))";
    // The two blanks at positions 4 and 5 hold the repeat count: n = 3 gives (7X, 3(I4,4X)).
    fmt.replace(4, 2, format_I(n, 2));
    std::vector<EditValue> cats;
    for (int j = f; j <= l; ++j) cats.emplace_back(j);
    // Row heads are 7 wide and each value group 8, so the dashes and their leading blank, 8n + 7
    // in all, span a row whose fields are not widened.
    const std::string rule = free_form(std::string(static_cast<std::size_t>(8 * n + 6), '-'));
    con().log_then_screen(free_form(" "));
    con().log_then_screen(free_form(padded(edit(fmt, cats).lines.front(), 79)));
    con().log_then_screen(rule);
    std::vector<double> v(static_cast<std::size_t>(n));
    // Refills the one buffer v and returns a view of it, so each line must be built before the
    // next call.
    auto take = [&](const double* T, int i) {
      for (int j = f; j <= l; ++j) v[static_cast<std::size_t>(j - f)] = cell(T, i, j);
      return std::span<const double>(v);
    };
    for (int i = LO1; i <= HI1; ++i) {
      con().log_then_screen(value_line("I5,'|',1X", "F7.2,'|'", i, take(X, i)));
      if (SHOWEXP) con().log_then_screen(value_line("A5,'|',1X", "F7.2,'|'", "Expct", take(Y, i)));
      if (SHOWROW) con().log_then_screen(value_line("A5,'|',1X", "F6.2,'%','|'", "% Row", take(Z, i)));
      if (SHOWCOL) con().log_then_screen(value_line("A5,'|',1X", "F6.2,'%','|'", "% Col", take(W, i)));
      con().log_then_screen(rule);
    }
    // Leaving before the step keeps f from passing HI2, which could overflow at the top of the int
    // range.
    if (l >= HI2) break;
    f = l + 1;
  }
}

namespace {

// The three row layouts of DUMPCORR: heads and value groups.
struct CorrLayout {
  const char* plain_head;
  const char* plain_group;
  const char* bracket_head;
  const char* bracket_group;
  const char* p_head;
  const char* p_group;
  int dashes_per_column;  // the separator is this times n, plus 10, dashes
};

constexpr CorrLayout CORRELATION_LAYOUT{"A8", "1X,F7.3,2X", "'[',A8,']'", "F7.3,3X", "2X,'p-val:'", "3X,F7.5", 9};
// Plain and bracketed heads are both 10 wide and value groups 9, so the numbers line up; the
// p-value line (9, then 9 per value) ends at the same places.
constexpr CorrLayout CHI_LAYOUT{"A8,2X", "F8.2,1X", "'[',A8,']'", "F8.2,1X", "2X,'p-val: '", "2X,F7.5", 12};
// The bracketed A6 fills the same 8 places as the plain A8, at the cost of the label's last two
// characters.
constexpr CorrLayout WIDE_LAYOUT{"A8", "F8.0,1X", "'[',A6,']'", "F8.0,1X", "2X,'p-val: '", "2X,F7.5", 12};

constexpr int CORR_BLOCK = 9;

void pause_for_line(bool with_blank) {
  if (with_blank) con().screen(free_form(" "));
  con().screen(free_form("Press <CR> to continue"));
  con().screen(free_form(" ? "));
  con().read_line();
}

}  // namespace

void DUMPCORR(double* CORRS, int N, int LD, bool HASP, const double* PVEC, const bool* IVDO, const std::string* VARNAME,
              int NVTOT, bool DEBUG, bool CHIMODE, bool LODDS, const bool* IGNORE, bool PDIFF) {
  const int n_all = N > 0 ? N : 0;
  std::vector<double> pmat;
  // The work matrix comes first, so that a failed request returns before anything is printed or
  // CORRS is touched.
  if (HASP) {
    try {
      pmat = matrix_internal::work_array<double>(static_cast<long long>(n_all) * n_all);
    } catch (const std::bad_alloc&) {
      bool ierr = false;
      ALLERR(ALLOC_FAILED, ierr, "print corr");
      return;
    }
  }
  MatrixView<double> corrs(CORRS, LD, n_all, n_all);

  std::vector<std::string> labels;
  for (int i = 1; i <= NVTOT; ++i) {
    if (IVDO[i - 1]) labels.push_back(padded(VARNAME[i - 1], 8));
  }
  // Starting from 0, negative values and NaN do not raise the maximum.
  double largest = 0.0;
  for (int i = 1; i <= n_all; ++i) {
    for (int j = i + 1; j <= n_all; ++j) largest = std::max(largest, corrs(i, j));
  }
  const bool wide = largest > 99999.0 && largest < 9999999.0;
  const bool scaled = largest > 9999999.0;
  // The truncated sum counts the digits before the point: 250000000 gives 8.40 + 1, cut to 9, and
  // divided by 10^9 it becomes 0.25.
  const int power = scaled ? static_cast<int>(std::log(largest) / 2.302585092994046 + 1.0) : 0;
  if (PDIFF && static_cast<int>(labels.size()) == n_all - 1) labels.push_back("Constant");
  const CorrLayout& layout = !(CHIMODE || LODDS) ? CORRELATION_LAYOUT : wide ? WIDE_LAYOUT : CHI_LAYOUT;

  for (int i = 1; i <= n_all; ++i) corrs(i, i) = 1.0;
  if (static_cast<int>(labels.size()) != n_all) con().log(free_form("ERROR AT DUMPCORR"));
  // A mismatch is logged but printing goes on; cutting the list to N, or filling it with blank
  // labels, keeps the lookups below in range.
  labels.resize(static_cast<std::size_t>(n_all), std::string(8, ' '));
  // FLIPDOWN takes one number as order and leading dimension, so it must get LD: with N = 4 and LD
  // = 10, passing 4 would misplace the columns.
  FLIPDOWN(CORRS, LD);
  if (HASP) LIN2MAT(pmat.data(), n_all, n_all, n_all, PVEC, DEBUG, true, false, n_all * (n_all - 1) / 2);
  if (scaled) {
    // Scaling follows the mirroring, so one pass over the N x N block covers both triangles; the
    // diagonal is divided too.
    const double scale = std::pow(10.0, power);
    for (int j = 1; j <= n_all; ++j) {
      for (int i = 1; i <= n_all; ++i) corrs(i, j) = corrs(i, j) / scale;
    }
  }
  MatrixView<const double> p(pmat.data(), n_all, n_all, n_all);

  const char* title = CHIMODE ? "*** Chi-Squares ***"
                      : LODDS ? "*** Log-Odds Ratios ***"
                      : PDIFF ? "*** P-values of Differences ***"
                              : "*** CORRELATION MATRIX ***";
  con().both(free_form(title));
  con().both(free_form("  "));

  // Twelve variables give column blocks 1-9 and 10-12, each with row blocks 1-9 and 10-12: four
  // blocks and three pauses, none after the last.
  for (int c1 = 1; c1 <= n_all; c1 += CORR_BLOCK) {
    const int c2 = std::min(n_all, c1 + CORR_BLOCK - 1);
    const int n = c2 - c1 + 1;
    for (int r1 = 1; r1 <= n_all; r1 += CORR_BLOCK) {
      const int r2 = std::min(n_all, r1 + CORR_BLOCK - 1);
      // The header: a corner cell, then one 10-character cell per column.
      std::vector<EditValue> cells{EditValue("__________")};
      for (int m = c1; m <= c2; ++m) {
        const std::string& label = labels[static_cast<std::size_t>(m - 1)];
        // Both branches aim at the ten places of A10: an eight-character label and two blanks, or
        // the bracketed name padded to 10.
        if (IGNORE[m - 1]) {
          std::string cell = "[";
          cell += trimmed(label);
          cell += ']';
          cells.emplace_back(padded(cell, 10));
        } else {
          cells.emplace_back(label + "  ");
        }
      }
      std::string header_list = "(";  // (n+1)A10,1X: the cells, then one blank
      header_list += std::to_string(n + 1);
      header_list += "A10,1X)";
      const EditOutput header = edit(header_list, cells);
      con().screen(header);
      con().log(header);
      con().log("");
      con().screen(free_form(" "));
      const std::string separator =
          free_form(std::string(static_cast<std::size_t>(layout.dashes_per_column * n + 10), '-'));
      std::vector<double> values(static_cast<std::size_t>(n));
      for (int i = r1; i <= r2; ++i) {
        if (i > r1) con().both(separator);
        const std::string& label = labels[static_cast<std::size_t>(i - 1)];
        for (int j = c1; j <= c2; ++j) values[static_cast<std::size_t>(j - c1)] = corrs(i, j);
        if (IGNORE[i - 1]) {
          con().log_then_screen(value_line(layout.bracket_head, layout.bracket_group, label, values));
        } else {
          con().log_then_screen(value_line(layout.plain_head, layout.plain_group, label, values));
          if (HASP) {
            // The buffer is reused for the p-values, so the statistics line has to go out first.
            for (int j = c1; j <= c2; ++j) values[static_cast<std::size_t>(j - c1)] = p(i, j);
            con().log_then_screen(value_line(layout.p_head, layout.p_group, values));
          }
        }
      }
      if (r2 < n_all) pause_for_line(true);
    }
    if (c2 < n_all) pause_for_line(false);
  }

  if (scaled) {
    con().log_then_screen(free_form(" "));
    std::string note = "(1X,'NOTE:  Values (other than p) divided by the ',";
    // F2.0 has room for one digit and the point, so a power of 10 or more gets a wider field.
    note += fitting_field(power, 2, 0);
    note += ",'th power of 10 for ease of display.')";
    con().log_then_screen(edit(note, static_cast<double>(power)));
  }
  LINES(3);
}

}  // namespace kebo
