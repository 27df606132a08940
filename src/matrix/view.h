// Views of the column-major arrays that every matrix routine works on.
//
// A matrix is stored column by column: element (i, j), indices counting from 1,
// lies at offset (i-1) + (j-1)*LD of its array, LD being the leading dimension
// (the rows reserved per column). A view only points at the array and owns
// nothing, so an algorithm reads as it is written:
//   MatrixView<double> a(A, LDA, NROW, NCOL);  a(i, j) = a(i, j) - s;
//
// The extents (rows and columns of a matrix, length of a vector) say which
// elements the caller may touch. Debug builds (NDEBUG not defined, as in the
// `make test` build) check every access against them and abort with a
// message naming the index and the extent; release builds keep the plain
// pointer arithmetic and do not even store the extents. A view made without
// extents checks only what it can: indices from 1, and a row index within
// the leading dimension.
#pragma once

#include <cstddef>
#include <type_traits>

namespace kebo {

namespace view_check {

// Report an access outside a view and abort (debug builds only).
[[noreturn]] void matrix_out_of_bounds(int i, int j, int rows, int cols, int ld);
[[noreturn]] void vector_out_of_bounds(int i, int length);
[[noreturn]] void bad_extent(int rows, int cols, int ld);

// An extent that was not given.
inline constexpr int UNKNOWN = -1;

}  // namespace view_check

template <class T>
class MatrixView {
 public:
  // A view whose extents are not known: only 1 <= i <= LD and j >= 1 are checked.
  MatrixView(T* data, int ld) : data_(data), ld_(ld) {}
  // A view of ROWS x COLS elements (ROWS <= LD).
  MatrixView(T* data, int ld, [[maybe_unused]] int rows, [[maybe_unused]] int cols) : data_(data), ld_(ld) {
#ifndef NDEBUG
    rows_ = rows;
    cols_ = cols;
    if (rows > ld && cols > 0) view_check::bad_extent(rows, cols, ld);
#endif
  }
  // A view of non-const elements also serves where const ones are wanted.
  template <class U, class = std::enable_if_t<std::is_same_v<const U, T>>>
  MatrixView(const MatrixView<U>& other) : data_(other.data()), ld_(other.ld()) {
#ifndef NDEBUG
    rows_ = other.rows();
    cols_ = other.cols();
#endif
  }

  T& operator()(int i, int j) const {
#ifndef NDEBUG
    const bool rows_ok = rows_ == view_check::UNKNOWN ? (ld_ <= 0 || i <= ld_) : i <= rows_;
    const bool cols_ok = cols_ == view_check::UNKNOWN || j <= cols_;
    if (i < 1 || j < 1 || !rows_ok || !cols_ok) view_check::matrix_out_of_bounds(i, j, rows_, cols_, ld_);
#endif
    return data_[static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld_];
  }
  T* data() const { return data_; }
  int ld() const { return ld_; }
#ifndef NDEBUG
  // The extents (view_check::UNKNOWN when not given); debug builds only.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
#endif

 private:
  T* data_;
  int ld_;
#ifndef NDEBUG
  int rows_ = view_check::UNKNOWN;
  int cols_ = view_check::UNKNOWN;
#endif
};

// A vector indexed from 1: v(i) is data[i-1].
template <class T>
class VectorView {
 public:
  // A view whose length is not known: only i >= 1 is checked.
  explicit VectorView(T* data) : data_(data) {}
  // A view of LENGTH elements.
  VectorView(T* data, [[maybe_unused]] int length) : data_(data) {
#ifndef NDEBUG
    length_ = length;
#endif
  }
  T& operator()(int i) const {
#ifndef NDEBUG
    if (i < 1 || (length_ != view_check::UNKNOWN && i > length_)) view_check::vector_out_of_bounds(i, length_);
#endif
    return data_[static_cast<std::ptrdiff_t>(i) - 1];
  }
  T* data() const { return data_; }

 private:
  T* data_;
#ifndef NDEBUG
  int length_ = view_check::UNKNOWN;
#endif
};

}  // namespace kebo
