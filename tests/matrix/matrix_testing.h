// Helpers for the matrix toolkit's tests; the shared ones (arrays row by row,
// failing allocations, trimmed lines) come from tests/support.
#pragma once

#include <string>

#include "support/arrays.h"
#include "support/failing_allocations.h"
#include "support/text.h"

namespace kebo::testing {

// A free-form line of `n` dashes: a blank, then the dashes.
inline std::string rule(std::size_t n) {
  std::string s(" ");
  s.append(n, '-');
  return s;
}

// The line ALLERR writes to the screen and the log for a routine's tag.
inline std::string impaired_line(const std::string& tag) { return " Routine " + tag + " may be skipped or impaired."; }

}  // namespace kebo::testing
