// The matrix toolkit on the permutation test's paths: merging the identical
// rows of a compressed design, inverting the normal equations, the QR
// least-squares kernel (a new factor per fit, or one factor and a new
// response per permutation), and the sort that draws each permutation of
// persons.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "matrix/invert.h"
#include "matrix/products.h"
#include "matrix/qr.h"
#include "matrix/reduce.h"
#include "matrix/sort.h"

namespace {

// A design of 15000 rows and 6 columns of few distinct values.
std::vector<double> coarse_design(int n, int p, int levels) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> v(0, levels - 1);
  std::vector<double> x(static_cast<std::size_t>(n) * (p + 1));
  for (std::size_t k = 0; k < static_cast<std::size_t>(n) * p; ++k) x[k] = v(gen);
  return x;
}

void BM_CrunchDesign(benchmark::State& state) {
  const int n = 15000, p = 6;
  const std::vector<double> x0 = coarse_design(n, p, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<double> x = x0;
    int ncol = p, nout = 0;
    kebo::CRUNCH(x.data(), n, n, ncol, true, nout, false);
    benchmark::DoNotOptimize(nout);
  }
}
BENCHMARK(BM_CrunchDesign)->Arg(2)->Arg(20);

void BM_InvertNormalEquations(benchmark::State& state) {
  const int n = 2000, p = static_cast<int>(state.range(0));
  std::mt19937 gen(3);
  std::normal_distribution<double> z;
  std::vector<double> x(static_cast<std::size_t>(n) * p);
  for (double& v : x) v = z(gen);
  std::vector<double> xtx(static_cast<std::size_t>(p) * p), y(xtx.size());
  std::vector<int> indx(static_cast<std::size_t>(p));
  kebo::TRANMULT(x.data(), n, p, n, x.data(), p, n, xtx.data(), p);
  for (auto _ : state) {
    std::vector<double> a = xtx;
    bool ierr = false;
    kebo::INVERT(a.data(), y.data(), indx.data(), p, p, ierr, false, true);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_InvertNormalEquations)->Arg(10)->Arg(50);

void BM_PermutationSort(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u;
  std::vector<double> list(2 * static_cast<std::size_t>(n));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      list[2 * i] = i + 1;
      list[2 * i + 1] = u(gen);
    }
    kebo::REALSORT2(list.data(), n);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_PermutationSort)->Arg(30)->Arg(120);

// Least squares on 15000 rows and range(0) columns by the QR kernel: the
// factor and solve of each fit (the weights of a reweighted step change
// every time), and the solve alone that an unchanged design needs.
struct LeastSquaresProblem {
  int n, p;
  std::vector<double> x, y, b;
  LeastSquaresProblem(int rows, int cols)
      : n(rows), p(cols), x(static_cast<std::size_t>(rows) * cols), y(rows), b(cols) {
    std::mt19937 gen(5);
    std::normal_distribution<double> z;
    for (double& v : x) v = z(gen);
    for (double& v : y) v = z(gen);
  }
};

void BM_QrFactorAndSolve(benchmark::State& state) {
  LeastSquaresProblem ls(15000, static_cast<int>(state.range(0)));
  kebo::QrWork work;  // kept across fits: no allocation after the first
  for (auto _ : state) {
    kebo::qr_factor(work, ls.x.data(), ls.n, ls.n, ls.p, nullptr);
    benchmark::DoNotOptimize(kebo::qr_solve(work, ls.y.data(), ls.b.data()));
  }
}
BENCHMARK(BM_QrFactorAndSolve)->Arg(6)->Arg(20);

void BM_QrSolveOnly(benchmark::State& state) {
  LeastSquaresProblem ls(15000, static_cast<int>(state.range(0)));
  kebo::QrWork work;
  kebo::qr_factor(work, ls.x.data(), ls.n, ls.n, ls.p, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(kebo::qr_solve(work, ls.y.data(), ls.b.data()));
}
BENCHMARK(BM_QrSolveOnly)->Arg(6)->Arg(20);

}  // namespace
