/*
 * Ends the program with a message on stderr when a debug build's view check finds an index outside
 * its extent or more rows than the leading dimension.
 */
#include "matrix/view.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kebo::view_check {

namespace {

// An extent that was not given prints as ? rather than as -1.
std::string extent(int n) { return n == UNKNOWN ? std::string("?") : std::to_string(n); }

// Does not return, as the three reporters promise their callers.
[[noreturn]] void die(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void matrix_out_of_bounds(int i, int j, int rows, int cols, int ld) {
  die("MatrixView: index (" + std::to_string(i) + ", " + std::to_string(j) + ") outside the extent " + extent(rows) +
      " x " + extent(cols) + " (leading dimension " + std::to_string(ld) + ")");
}

void vector_out_of_bounds(int i, int length) {
  die("VectorView: index " + std::to_string(i) + " outside the length " + extent(length));
}

void bad_extent(int rows, int cols, int ld) {
  die("MatrixView: extent " + std::to_string(rows) + " x " + std::to_string(cols) +
      " has more rows than the leading dimension " + std::to_string(ld));
}

}  // namespace kebo::view_check
