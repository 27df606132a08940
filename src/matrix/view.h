// Views of the column-major arrays that every matrix routine works on.
//
// A matrix is stored column by column: element (i, j), indices counting from 1,
// lies at offset (i-1) + (j-1)*LD of its array, LD being the leading dimension
// (the rows reserved per column). A view only points at the array; it owns
// nothing and checks nothing, so an algorithm reads as it is written:
//   MatrixView<double> a(A, LDA);  a(i, j) = a(i, j) - s;
#pragma once

#include <cstddef>
#include <type_traits>

namespace kebo {

template <class T>
class MatrixView {
 public:
  MatrixView(T* data, int ld) : data_(data), ld_(ld) {}
  // A view of non-const elements also serves where const ones are wanted.
  template <class U, class = std::enable_if_t<std::is_same_v<const U, T>>>
  MatrixView(const MatrixView<U>& other) : data_(other.data()), ld_(other.ld()) {}

  T& operator()(int i, int j) const {
    return data_[static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld_];
  }
  T* data() const { return data_; }
  int ld() const { return ld_; }

 private:
  T* data_;
  int ld_;
};

// A vector indexed from 1: v(i) is data[i-1].
template <class T>
class VectorView {
 public:
  explicit VectorView(T* data) : data_(data) {}
  T& operator()(int i) const { return data_[static_cast<std::ptrdiff_t>(i) - 1]; }
  T* data() const { return data_; }

 private:
  T* data_;
};

}  // namespace kebo
