// Column-major arrays for the tests, written and read row by row or column
// by column, as the examples are given. Cells outside the given block hold a
// fill value (-7 unless said), so that writes outside the block show.
#pragma once

#include <cstddef>
#include <vector>

namespace kebo::testing {

template <class T>
using Rows = std::vector<std::vector<T>>;

// An LD x NCOL column-major array whose first rows are `rows`.
template <class T>
std::vector<T> from_rows(int ld, int ncol, const Rows<T>& rows, T fill = T(-7)) {
  std::vector<T> a(static_cast<std::size_t>(ld) * static_cast<std::size_t>(ncol), fill);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) a[i + j * static_cast<std::size_t>(ld)] = rows[i][j];
  }
  return a;
}

// An LD x NCOL column-major array whose columns are `cols` (NCOL their count).
inline std::vector<double> from_columns(int ld, const std::vector<std::vector<double>>& cols, double fill = -7.0) {
  std::vector<double> a(static_cast<std::size_t>(ld) * cols.size(), fill);
  for (std::size_t j = 0; j < cols.size(); ++j) {
    for (std::size_t i = 0; i < cols[j].size(); ++i) a[i + j * static_cast<std::size_t>(ld)] = cols[j][i];
  }
  return a;
}

// The NROW x NCOL block of a column-major array, row by row.
template <class T>
Rows<T> to_rows(const T* a, int ld, int nrow, int ncol) {
  Rows<T> r(static_cast<std::size_t>(nrow), std::vector<T>(static_cast<std::size_t>(ncol)));
  for (int i = 0; i < nrow; ++i) {
    for (int j = 0; j < ncol; ++j) r[i][j] = a[i + static_cast<std::size_t>(j) * ld];
  }
  return r;
}

}  // namespace kebo::testing
