// Helpers for the model-fitting library's tests.
#pragma once

#include <string>
#include <vector>

#include "platform/work_storage.h"

namespace kebo::testing {

using Lines = std::vector<std::string>;

// A numbered message line as ERRMESS writes it: the text fills 80 columns.
inline std::string error_line(int n, const std::string& text) {
  std::string s = (n >= 100 ? " ERROR #" : " WARNING #") + std::string(n < 100 ? " " : "") + std::to_string(n) +
                  ": " + text;
  s.resize(n >= 100 ? 93 : 95, ' ');
  return s;
}

// An LD x NCOL column-major array from its rows; unused cells hold `fill`.
inline std::vector<double> columns_from_rows(int ld, int ncol, const std::vector<std::vector<double>>& rows,
                                             double fill = -7.0) {
  std::vector<double> a(static_cast<std::size_t>(ld) * static_cast<std::size_t>(ncol), fill);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) a[i + j * static_cast<std::size_t>(ld)] = rows[i][j];
  }
  return a;
}

// An LD x NCOL column-major array from its columns.
inline std::vector<double> from_columns(int ld, const std::vector<std::vector<double>>& cols, double fill = -7.0) {
  std::vector<double> a(static_cast<std::size_t>(ld) * cols.size(), fill);
  for (std::size_t j = 0; j < cols.size(); ++j) {
    for (std::size_t i = 0; i < cols[j].size(); ++i) a[i + j * static_cast<std::size_t>(ld)] = cols[j][i];
  }
  return a;
}

// Makes the next `count` work allocations of the fitters fail, for one scope.
class FailingAllocations {
 public:
  explicit FailingAllocations(int count) { kebo::fail_work_allocations(count); }
  ~FailingAllocations() { kebo::fail_work_allocations(0); }
};

}  // namespace kebo::testing
