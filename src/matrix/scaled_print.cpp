/*
 * Prints real matrices and vectors to the log with decimals fitted to each row's largest
 * magnitude. scaled_matrix and REALVECDUMP find that magnitude and whether a negative value
 * occurs, row_form turns the two into a RowForm, apply_power scales the values by it, and
 * log_notes reports the scaled rows at the end. The digit count is handed from one row to the
 * next, so rows must be formed in ascending order.
 */
#include "matrix/scaled_print.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "matrix/matrix_internal.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr int FIRST_DIGITS = 4;  // the digit count before a block's first row

// How one row (or element) is shown.
struct RowForm {
  int digits;    // D
  int power;     // the power of ten applied, 0 for none
  bool divided;  // true: divided by 10^power; false: multiplied
  int decimals;
};

// D, the power of ten and the decimals for a row of largest magnitude M.
template <class T>
RowForm row_form(T M, bool negative, int previous) {
  RowForm f{};
  if (!(M > T(0))) {
    // Zero or NaN has no usable logarithm. The inherited count includes the previous row's sign
    // place and its scaling, so a row of zeros after a divided row is divided and noted too.
    f.digits = previous;
  } else {
    // Held far beyond any printable size only to keep the conversion defined.
    const T lg = std::trunc(std::log10(M));
    // The logarithm is truncated toward zero, not floored: 12345 gives 5, 0.5 gives 1 and 0.05
    // gives 0.
    f.digits = 1 + static_cast<int>(std::clamp(lg, T(-999), T(999)));
  }
  if (negative) ++f.digits;
  if (f.digits > 9) {
    f.power = f.digits - 9;
    f.divided = true;
  } else if (f.digits < -9) {
    f.power = -(f.digits + 9);
    f.divided = false;
  }
  // Digits, point and decimals share the seven places of F7.d: 12345 has D = 5 and prints with one
  // decimal, while -12345 has D = 6 and prints with none.
  f.decimals = f.digits < 9 ? 6 - f.digits : (negative ? 1 : 0);
  f.decimals = std::clamp(f.decimals, 0, 9);
  return f;
}

template <class T>
T apply_power(T v, const RowForm& f) {
  if (f.power == 0) return v;
  const T scale = std::pow(T(10), static_cast<T>(f.power));
  return f.divided ? v / scale : v * scale;
}

void log_notes(const std::vector<RowForm>& forms) {
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const RowForm& f = forms[i];
    if (f.power == 0) continue;
    const int row = static_cast<int>(i) + 1;
    if (f.divided) {
      con().log(edit("(1X,'Row #',I4,' divided by 10^',I2,' for legibility.')", row, f.power));
    } else {
      con().log(edit("(1X,'Row #',I4,' multiplied by 10^',I2,' for legibility.')", row, f.power));
    }
  }
}

template <class T>
void scaled_matrix(const T* X, int NROW, int NCOL, int LD) {
  MatrixView<const T> x(X, LD, NROW, NCOL);
  // The size is held at 0 because a negative NROW cast to size_t would ask for a huge vector.
  std::vector<RowForm> forms(static_cast<std::size_t>(std::max(NROW, 0)));
  for (int j1 = 1; j1 <= NCOL; j1 += 9) {
    const int j2 = std::min(NCOL, j1 + 8);
    matrix_internal::log_block_header(j1, j2);
    // Restarting here gives a row the same form in every block, so the overwritten entries of
    // forms agree and one set of notes serves all blocks.
    int previous = FIRST_DIGITS;
    for (int i = 1; i <= NROW; ++i) {
      T M = 0;
      bool negative = false;
      for (int j = 1; j <= NCOL; ++j) {
        const T a = std::fabs(x(i, j));
        if (a > M) M = a;
        if (x(i, j) < 0) negative = true;
      }
      const RowForm f = row_form(M, negative, previous);
      previous = f.digits;
      forms[static_cast<std::size_t>(i - 1)] = f;
      std::string fmt = "(I5,1x,9(F7.4,1x))";
      // Only a single digit can be patched in, which is why row_form holds the decimals to 0..9.
      fmt[12] = static_cast<char>('0' + f.decimals);  // its 13th character
      std::vector<EditValue> values{EditValue(i)};
      for (int j = j1; j <= j2; ++j) values.emplace_back(apply_power(x(i, j), f));
      con().log(edit(fmt, values));
    }
  }
  log_notes(forms);
}

}  // namespace

void REALMATDUMP(const double* X, int NROW, int NCOL, int LD) { scaled_matrix(X, NROW, NCOL, LD); }

void REALMATDUMP4(const float* X, int NROW, int NCOL, int LD) { scaled_matrix(X, NROW, NCOL, LD); }

void REALVECDUMP(const double* X, int N) {
  con().log(free_form(" "));
  con().log(free_form("Position", "\t", "Value"));
  std::vector<RowForm> forms(static_cast<std::size_t>(std::max(N, 0)));
  int previous = FIRST_DIGITS;
  for (int i = 1; i <= N; ++i) {
    const double v = X[i - 1];
    const bool negative = v < 0.0;
    const double M = std::fabs(v) > 0.0 ? std::fabs(v) : 0.0;  // NaN counts as no size
    RowForm f = row_form(M, negative, previous);
    previous = f.digits;
    // The sign, the point and 8 decimals fill the 10 places of F10.d; a ninth decimal would leave
    // no room for the sign.
    if (negative) f.decimals = std::min(f.decimals, 8);
    forms[static_cast<std::size_t>(i - 1)] = f;
    std::string fmt = "(2X,I5,5X,F10.4,1X)";
    fmt[14] = static_cast<char>('0' + f.decimals);
    con().log(edit(fmt, i, apply_power(v, f)));
  }
  log_notes(forms);
}

}  // namespace kebo
