// Chain lengths and metric scaling on groups of the largest size.
#include <benchmark/benchmark.h>

#include <vector>

#include "describe/chains.h"
#include "describe/mds.h"

namespace {

// Both benchmarks build their input once and time only the kernel call, storing matrices column by
// column, so row i, column j sits at (i-1) + (j-1)*N. The chain counts get a sparse directed graph
// and the scaling a dense table of small integers. Work and result buffers live outside the loops,
// so creating them is not timed.
constexpr int N = 120;

// A long path 1 -> 2 -> ... -> N with a few shortcuts: many lengths to walk.
std::vector<double> path_group() {
  std::vector<double> m(static_cast<std::size_t>(N) * N, 0.0);
  for (int i = 1; i < N; ++i) m[(i - 1) + static_cast<std::size_t>(i) * N] = 1.0;
  // A tie from i to i+7 at every thirteenth node: 1 -> 8, 14 -> 21, up to 105 -> 112; the bound
  // keeps i+7 within N.
  for (int i = 1; i + 7 <= N; i += 13) m[(i - 1) + static_cast<std::size_t>(i + 6) * N] = 1.0;
  return m;
}

void BM_ChainCounts120(benchmark::State& state) {
  const auto m = path_group();
  kebo::ChainWork work;
  kebo::ChainReport report;
  for (auto _ : state) {
    kebo::chain_counts(m.data(), N, N, -99.0, work, report);
    benchmark::DoNotOptimize(report.counts.data());
  }
}
BENCHMARK(BM_ChainCounts120)->Unit(benchmark::kMillisecond);

void BM_Mdscage120(benchmark::State& state) {
  std::vector<int> m(static_cast<std::size_t>(N) * N, 0);
  // Codes run from 0 to 4 and the diagonal stays 0.
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (i != j) m[(i - 1) + static_cast<std::size_t>(j - 1) * N] = (i * i + 3 * j + i * j + (i * j * j) % 7) % 5;
  std::vector<double> cfl(static_cast<std::size_t>(N) * 5);
  double stress = 0.0;
  for (auto _ : state) {
    kebo::MDSCAGE(m.data(), N, N, cfl.data(), N, 5, stress, -99.0);
    benchmark::DoNotOptimize(cfl.data());
  }
}
BENCHMARK(BM_Mdscage120)->Unit(benchmark::kMillisecond);

}  // namespace
