// Helpers for the matrix toolkit's tests: column-major arrays written and read
// row by row, as the examples are given.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "matrix/matrix_internal.h"
#include "platform/console.h"

namespace kebo::testing {

template <class T>
using Rows = std::vector<std::vector<T>>;

// An LD x NCOL column-major array whose first rows are `rows`; every other
// cell holds `fill`, so that writes outside the block show.
template <class T>
std::vector<T> from_rows(int ld, int ncol, const Rows<T>& rows, T fill = T(-7)) {
  std::vector<T> a(static_cast<std::size_t>(ld) * static_cast<std::size_t>(ncol), fill);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) a[i + j * static_cast<std::size_t>(ld)] = rows[i][j];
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

// A free-form line of `n` dashes: a blank, then the dashes.
inline std::string rule(std::size_t n) {
  std::string s(" ");
  s.append(n, '-');
  return s;
}

// The line ALLERR writes to the screen and the log for a routine's tag.
inline std::string impaired_line(const std::string& tag) {
  return " Routine " + tag + " may be skipped or impaired.";
}

// Makes the next `count` work allocations of the toolkit fail, for the life of
// this object.
class FailingAllocations {
 public:
  explicit FailingAllocations(int count = 1) { matrix_internal::fail_work_allocations(count); }
  ~FailingAllocations() { matrix_internal::fail_work_allocations(0); }
};

// The numbered line of ERRMESS without the blanks that fill its text slot.
inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::vector<std::string> trimmed_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(trimmed(l));
  return out;
}

}  // namespace kebo::testing
