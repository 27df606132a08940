// Helpers shared by the files of the matrix toolkit (no other folder uses them).
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace kebo::matrix_internal {

// Throws std::bad_alloc when a test has asked for allocation failures; each
// work allocation of the toolkit passes through here first.
void check_work_allocation();

// Work storage of `n` zeroed elements (a negative count is taken as 0). Throws
// std::bad_alloc when the storage cannot be had.
template <class T>
std::vector<T> work_array(long long n) {
  check_work_allocation();
  return std::vector<T>(n > 0 ? static_cast<std::size_t>(n) : 0);
}

// For tests: the next `count` work allocations fail with std::bad_alloc.
void fail_work_allocations(int count);

// Converts a double to a 4-byte integer by truncation toward zero; a value
// outside the integer range, or not a number, gives -2147483648.
int truncate_to_int(double v);

// A 4-byte integer sum and product that wrap around, as the integer
// hardware does, instead of overflowing.
inline int wrap_add(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
inline int wrap_sub(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}
inline int wrap_mul(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}

// `s` cut or blank-padded to `width` characters.
std::string fixed_width(std::string s, std::size_t width);

// The opening of one block of the block printers, to the log: a line of
// blanks, then the header of column numbers J1..J2 laid out by (7x,n(I4,4x))
// in a 79-character text and written free-form.
void log_block_header(int J1, int J2);

// The tag of the toolkit's general work storage in allocation reports.
inline constexpr const char* MATRIX_OP_TAG = "matrix op.";

}  // namespace kebo::matrix_internal
