#include "matrix/reduce.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "console/messages.h"
#include "matrix/matrix_internal.h"
#include "matrix/printers.h"
#include "matrix/storage.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

using matrix_internal::work_array;

namespace {

constexpr const char* REDUCE_TAG = "reduce data";
constexpr double INF = std::numeric_limits<double>::infinity();

std::uint64_t cell_bits(double v) {
  return std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v);  // -0.0 equals 0.0
}
std::uint64_t cell_bits(int v) { return static_cast<std::uint32_t>(v); }

// Scrambles all 64 bits, so that values differing only in their high bits
// (small whole numbers as doubles) spread over the table (the splitmix64 finaliser).
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

bool matches_nothing(double v) { return v != v; }  // NaN
bool matches_nothing(int) { return false; }

// Merges the rows equal in columns 1..ncmp, weights in column wcol. Each
// distinct row keeps a slot of an open-addressing table keyed by a hash of its
// compared cells, and a later row is compared exactly with the distinct rows
// of the same hash only. The result is that of comparing every row with every
// later one: distinct rows in order of first occurrence, weights added onto
// the first occurrence in ascending row order. All work storage is had before
// anything is written.
template <class T>
bool merge_rows(T* X, int LDX, int NROW, int ncmp, int wcol, bool ADDWT, int& NOUT) {
  const int nrow = NROW > 0 ? NROW : 0;
  const std::size_t capacity = std::bit_ceil(2 * static_cast<std::size_t>(nrow) + 2);
  std::vector<char> merged;
  std::vector<std::uint64_t> row_hash;
  std::vector<int> slot;  // 0 for an empty slot, else the first row of a distinct kind
  try {
    merged = work_array<char>(nrow + 1);
    row_hash = work_array<std::uint64_t>(nrow + 1);
    slot = work_array<int>(static_cast<long long>(capacity));
  } catch (const std::bad_alloc&) {
    bool ierr = false;
    ALLERR(ALLOC_FAILED, ierr, REDUCE_TAG);
    return false;
  }
  MatrixView<T> x(X, LDX, nrow, std::max(ncmp, wcol));
  if (ADDWT) {
    for (int i = 1; i <= nrow; ++i) x(i, wcol) = 1;
  }
  auto same = [&](int r, int i) {
    for (int k = 1; k <= ncmp; ++k) {
      if (!(x(r, k) == x(i, k))) return false;
    }
    return true;
  };
  for (int i = 1; i <= nrow; ++i) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL;
    bool distinct = false;
    for (int k = 1; k <= ncmp; ++k) {
      if (matches_nothing(x(i, k))) distinct = true;
      h = mix(h ^ cell_bits(x(i, k)));
    }
    if (distinct) continue;  // a row holding NaN equals no other row
    row_hash[static_cast<std::size_t>(i)] = h;
    std::size_t pos = static_cast<std::size_t>(h) & (capacity - 1);
    int found = 0;
    for (; slot[pos] != 0; pos = (pos + 1) & (capacity - 1)) {
      const int r = slot[pos];
      if (row_hash[static_cast<std::size_t>(r)] == h && same(r, i)) {
        found = r;
        break;
      }
    }
    if (found != 0) {
      x(found, wcol) = x(found, wcol) + x(i, wcol);
      merged[static_cast<std::size_t>(i)] = 1;
    } else {
      slot[pos] = i;
    }
  }
  int out = 0;
  for (int i = 1; i <= nrow; ++i) {
    if (merged[static_cast<std::size_t>(i)]) continue;
    ++out;
    if (out != i) {
      for (int k = 1; k <= wcol; ++k) x(out, k) = x(i, k);
    }
  }
  NOUT = out;
  return true;
}

}  // namespace

void SMUSHMAT(const double* X, int LDX, int NROW, int NCOL, double* XKEEP, int& NKEEP, bool* COLGONE, bool KEEPONE) {
  const int nrow = NROW > 0 ? NROW : 0;
  const int ncol = NCOL > 0 ? NCOL : 0;
  std::vector<double> temp;
  try {
    temp = work_array<double>(static_cast<long long>(nrow) * ncol);
  } catch (const std::bad_alloc&) {
    bool ierr = false;
    ALLERR(ALLOC_FAILED, ierr, REDUCE_TAG);
    return;
  }
  MatrixView<const double> x(X, LDX, nrow, ncol);
  bool constant_kept = false;
  for (int j = ncol; j >= 1; --j) {
    // The running extremes start beyond every value, so that a column of
    // equal values is constant whatever their size.
    double lo = INF, hi = -INF;
    for (int i = 1; i <= nrow; ++i) {
      const double v = x(i, j);
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    const bool constant = !(lo < hi);
    bool stays = !constant;
    if (constant && KEEPONE && !constant_kept) {
      stays = true;
      constant_kept = true;
    }
    COLGONE[j - 1] = !stays;
  }
  MatrixView<double> t(temp.data(), nrow, nrow, ncol);
  int nkeep = 0;
  for (int j = 1; j <= ncol; ++j) {
    if (COLGONE[j - 1]) continue;
    ++nkeep;
    for (int i = 1; i <= nrow; ++i) t(i, nkeep) = x(i, j);
  }
  NKEEP = nkeep;
  MATCOPY(temp.data(), XKEEP, nrow, LDX, nrow, nkeep);
}

void SLICEMAT(const double* X, double* Y, int LDX, int LDY, int N, int NCOL, const int* LIST, int VALUE, int& NOUT,
              bool& IERR) {
  IERR = false;
  MatrixView<const double> x(X, LDX, N, NCOL);
  MatrixView<double> y(Y, LDY, LDY, NCOL);
  int count = 0;
  for (int i = 1; i <= N; ++i) {
    if (LIST[i - 1] != VALUE) continue;
    ++count;
    if (count > LDY) {
      con().both(free_form("OVERFLOW in SLICEMAT--more valids than expected."));
      IERR = true;
      break;
    }
    for (int j = 1; j <= NCOL; ++j) y(count, j) = x(i, j);
  }
  NOUT = count;
}

void CRUNCH(double* X, int LDX, int NROW, int& NCOL, bool ADDWT, int& NOUT, bool DEBUG) {
  const int wcol = ADDWT ? NCOL + 1 : NCOL;
  if (!merge_rows(X, LDX, NROW, wcol - 1, wcol, ADDWT, NOUT)) return;
  if (!ADDWT) NCOL = NCOL - 1;
  if (DEBUG) {
    con().log(free_form("Reduced Matrix Form:"));
    MATDUMP(X, NOUT, wcol, LDX);
  }
}

void INTCRUNCH(int* X, int LDX, int NROW, int NCOL, bool ADDWT, int& NOUT, bool DEBUG) {
  const int wcol = ADDWT ? NCOL + 1 : NCOL;
  if (!merge_rows(X, LDX, NROW, wcol - 1, wcol, ADDWT, NOUT)) return;
  if (DEBUG) {
    con().log(free_form("Reduced Matrix Form:"));
    INT7MATDUMP(X, NOUT, wcol, LDX);
  }
}

void RESCALE(double* VECTOR, int N, double NEWMIN, double NEWMAX) {
  if (N <= 0) return;
  // The running extremes start beyond every value, so that values of any
  // size find their true range.
  double hi = -INF, lo = INF;
  for (int i = 0; i < N; ++i) {
    if (VECTOR[i] > hi) hi = VECTOR[i];
    if (VECTOR[i] < lo) lo = VECTOR[i];
  }
  if (hi - lo == 0.0) {
    // No old range: every value goes to the middle of the new one.
    const double middle = (NEWMIN + NEWMAX) / 2.0;
    for (int i = 0; i < N; ++i) VECTOR[i] = middle;
    return;
  }
  for (int i = 0; i < N; ++i) VECTOR[i] = ((VECTOR[i] - lo) * (NEWMAX - NEWMIN)) / (hi - lo) + NEWMIN;
}

}  // namespace kebo
