// Helpers shared by the files of the matrix toolkit (no other folder uses them).
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "platform/work_storage.h"

namespace kebo::matrix_internal {

using kebo::check_work_allocation;
using kebo::fail_work_allocations;
using kebo::work_array;

// Converts a double to a 4-byte integer by truncation toward zero; a value
// outside the integer range, or not a number, gives -2147483648.
int truncate_to_int(double v);

// A 4-byte integer sum and product that wrap around, as the integer
// hardware does, instead of overflowing.
inline int wrap_add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }
inline int wrap_sub(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b)); }
inline int wrap_mul(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

// The opening of one block of the block printers, to the log: a line of
// blanks, then the header of column numbers J1..J2 laid out by (7x,n(I4,4x))
// in a 79-character text and written free-form.
void log_block_header(int J1, int J2);

// The tag of the toolkit's general work storage in allocation reports.
inline constexpr const char* MATRIX_OP_TAG = "matrix op.";

}  // namespace kebo::matrix_internal
