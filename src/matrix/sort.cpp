/*
 * Sorts vectors and 2 x N pair lists in ascending order, and orders the rows of a matrix by
 * several columns at once. The sorts all run through select_sort, which reaches the data only
 * through its callbacks. REAL_MATSORT folds the chosen columns into one key per row, sorts pairs
 * of row number and key with REALSORT2, and then gathers the rows in that order. The two kinds of
 * lookup run in opposite directions: the pair sorts map an id to its sorted position, REAL_MATSORT
 * maps a sorted position to the original row.
 */
#include "matrix/sort.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "console/messages.h"
#include "matrix/matrix_internal.h"
#include "matrix/scaled_print.h"
#include "matrix/storage.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// The selection rule on N elements: `key(i)` reads the key at position i,
// `swap(i, m)` exchanges two positions, and `placed(i)` is told when position
// i is final.
template <class Key, class Swap, class Placed>
void select_sort(int N, Key key, Swap swap, Placed placed) {
  for (int i = 1; i <= N; ++i) {
    int m = i;
    for (int j = i + 1; j <= N; ++j) {
      // The strict comparison picks the first of equal keys, but the swap can still reorder
      // equals: keys 2a, 2b, 1 come out as 1, 2b, 2a. Replacing this with a stable sort would
      // change the order of ties.
      if (key(j) < key(m)) m = j;
    }
    if (m != i) swap(i, m);
    // Called after the swap and also when none was needed, so each position is reported exactly
    // once, in ascending order.
    placed(i);
  }
}

auto nothing = [](int) {};

template <class T>
void sort_vector(T* v, int N) {
  select_sort(
      N, [v](int i) { return v[i - 1]; }, [v](int i, int m) { std::swap(v[i - 1], v[m - 1]); }, nothing);
}

// Sorts the pair list (leading dimension 2) by row `row`; `placed` as above.
template <class T, class Placed>
void sort_pairs(T* list, int N, int row, Placed placed) {
  MatrixView<T> p(list, 2, 2, N);
  select_sort(
      N, [&](int i) { return p(row, i); },
      [&](int i, int m) {
        // Both rows are exchanged whichever one is the key, so an id stays with its value.
        std::swap(p(1, i), p(1, m));
        std::swap(p(2, i), p(2, m));
      },
      placed);
}

template <class T>
void sort_with_lookup(T* LIST, int* LOOKUP, int N) {
  MatrixView<T> p(LIST, 2, 2, N);
  sort_pairs(LIST, N, 2, [&](int i) {
    const int id = matrix_internal::truncate_to_int(static_cast<double>(p(1, i)));
    // Pairs (1,30), (2,10), (3,20) sort to ids 2, 3, 1 and give LOOKUP = 3, 1, 2. An id outside
    // 1..N is skipped to keep the write in bounds, an id that never occurs leaves its entry as it
    // was, and of duplicate ids the last one placed wins.
    if (id >= 1 && id <= N) LOOKUP[id - 1] = i;
  });
}

}  // namespace

void INTSORT(const int* LIST, int* OUTLIST, int N) {
  for (int i = 0; i < N; ++i) OUTLIST[i] = LIST[i];
  sort_vector(OUTLIST, N);
}

void REALSORT(const double* LIST, double* OUTLIST, int N) {
  for (int i = 0; i < N; ++i) OUTLIST[i] = LIST[i];
  sort_vector(OUTLIST, N);
}

void INTSORT2(const int* INLIST, int* OUTLIST, int N) {
  // N counts pairs, so both lists hold 2 * N values.
  for (int i = 0; i < 2 * N; ++i) OUTLIST[i] = INLIST[i];
  sort_pairs(OUTLIST, N, 2, nothing);
}

void REALSORT2(double* LIST, int N) { sort_pairs(LIST, N, 2, nothing); }

void REALSORT2A(double* LIST, int N) { sort_pairs(LIST, N, 1, nothing); }

void REALSORT3(double* LIST, int* LOOKUP, int N) { sort_with_lookup(LIST, LOOKUP, N); }

void LINTSORT(int* LIST, int* LOOKUP, int N) { sort_with_lookup(LIST, LOOKUP, N); }

void REAL_MATSORT(double* X, int LD, int NROW, int& NCOL, const bool* DO_COL, bool GROUPCOL, bool DEBUG, int* LOOKUP) {
  // 9.999999 in single precision: a chosen column runs from 0 to just under 10.
  constexpr double TOP = static_cast<double>(9.999999f);
  const int nrow = NROW > 0 ? NROW : 0;
  const int ncol = NCOL > 0 ? NCOL : 0;
  std::vector<double> minv, maxv, rangev, y, list, sorted;
  // All work storage is obtained before X, NCOL or LOOKUP is written, so a failed allocation
  // leaves them unchanged and is reported only through ALLERR.
  try {
    minv = matrix_internal::work_array<double>(ncol + 1);
    maxv = matrix_internal::work_array<double>(ncol + 1);
    rangev = matrix_internal::work_array<double>(ncol + 1);
    y = matrix_internal::work_array<double>(static_cast<long long>(LD > 0 ? LD : 0) * ncol);
    list = matrix_internal::work_array<double>(2LL * nrow);
    sorted = matrix_internal::work_array<double>(static_cast<long long>(nrow) * ncol);
  } catch (const std::bad_alloc&) {
    bool ierr = false;
    ALLERR(ALLOC_FAILED, ierr, matrix_internal::MATRIX_OP_TAG);
    return;
  }
  MatrixView<double> x(X, LD, nrow, GROUPCOL ? ncol + 1 : ncol);  // the group column is added after
  MatrixView<double> yv(y.data(), LD, nrow, ncol);
  for (int e = 1; e <= ncol; ++e) {
    minv[e] = 999999999.0;
    maxv[e] = -999999999.0;
    if (DO_COL[e - 1]) {
      for (int f = 1; f <= nrow; ++f) {
        if (x(f, e) < minv[e]) minv[e] = x(f, e);
        if (x(f, e) > maxv[e]) maxv[e] = x(f, e);
      }
      if (DEBUG) con().log(free_form("Sorting using column ", e));
    }
    // For a column not chosen this is a negative leftover of the starting values; the later loops
    // skip such columns and never divide by it.
    rangev[e] = maxv[e] - minv[e];
  }
  for (int e = 1; e <= ncol; ++e) {
    if (!DO_COL[e - 1]) continue;
    for (int f = 1; f <= nrow; ++f) {
      // A column of equal values orders nothing: it counts 0 in every row.
      yv(f, e) = rangev[e] == 0.0 ? 0.0 : TOP * (x(f, e) - minv[e]) / rangev[e];
    }
  }
  if (DEBUG) {
    con().log(free_form("Weighted Y matrix in Real_Matsort:"));
    REALMATDUMP(y.data(), nrow, ncol, LD);
  }
  MatrixView<double> pairs(list.data(), 2, 2, nrow);
  for (int f = 1; f <= nrow; ++f) {
    double key = 0.0;
    double weight = 1.0;
    for (int e = 1; e <= ncol; ++e) {
      if (!DO_COL[e - 1]) continue;
      key += yv(f, e) * weight;
      // The weight grows only for chosen columns, so the last chosen one counts most. With two
      // chosen columns both running from 0 to 2, a row (2, 0) gets key 9.999999 and a row (0, 1)
      // gets 49.999995, so (2, 0) comes first.
      weight *= 10.0;
    }
    pairs(1, f) = f;
    pairs(2, f) = key;
  }
  if (DEBUG) {
    con().log(free_form("List before sort:"));
    REALMATDUMP(list.data(), 2, nrow, 2);
  }
  REALSORT2(list.data(), nrow);
  if (DEBUG) {
    con().log(free_form("List after sort:"));
    REALMATDUMP(list.data(), 2, nrow, 2);
  }
  MatrixView<double> s(sorted.data(), nrow, nrow, ncol);
  for (int f = 1; f <= nrow; ++f) {
    // The first entry of each pair carried the original row number through the sort. Rows are
    // gathered in a separate array because writing them straight into X would overwrite rows still
    // to be read.
    const int p = matrix_internal::truncate_to_int(pairs(1, f));
    for (int e = 1; e <= ncol; ++e) s(f, e) = x(p, e);
    LOOKUP[f - 1] = p;
  }
  MATCOPY(sorted.data(), X, nrow, LD, nrow, ncol);
  if (GROUPCOL) {
    const int g = ncol + 1;
    // Groups are numbered from 1 and go up by one wherever a chosen column differs from the row
    // above: values 3, 3, 5 give 1, 1, 2. The comparison uses the sorted values in X, not the
    // scaled ones, so it must follow MATCOPY. X needs room for NCOL + 1 columns.
    if (nrow >= 1) x(1, g) = 1.0;
    for (int f = 2; f <= nrow; ++f) {
      bool differs = false;
      for (int e = 1; e <= ncol; ++e) {
        if (DO_COL[e - 1] && x(f, e) != x(f - 1, e)) differs = true;
      }
      x(f, g) = x(f - 1, g) + (differs ? 1.0 : 0.0);
    }
    NCOL = NCOL + 1;
  }
  if (DEBUG) {
    con().log(free_form("Sorted Matrix Form:"));
    // NCOL already counts the group column here, so the dump includes it.
    REALMATDUMP(X, nrow, NCOL, LD);
  }
}

}  // namespace kebo
