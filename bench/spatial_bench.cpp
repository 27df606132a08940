// Dichotomous spatial fits as PECK MENU items 14 and 15 run them in a batch
// (conjugate gradients, then the whole fitting strategy; the report to an
// in-memory console).
// - BM_SpatialDichotomousFit: 40 persons on a circle, items 14 and 15.
// - BM_SpatialClusteredFit: 55 persons in three clusters on a plane with statuses,
//   item 14, two dimensions, p free (218 moving parameters). Target: at most
//   60 s wall on an idle machine of 8 cores. The fit's tasks run on
//   KEBO_THREADS threads (default: the machine's cores), the pair terms on
//   KEBO_PAIR_THREADS (default one).
// The file uses only SPACE1 and the shortcut switches' defaults and plain
// road, so the same file builds against earlier trees and the two can be
// run side by side (bench/spatial_side_by_side.sh).
// Arguments: persons, item (14 or 15), dimensions, p held fixed (1) or free (0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#if __has_include("platform/parallel_map.h")
#include "platform/parallel_map.h"
#define KEBO_BENCH_POOL 1
#endif
#include "spatial/space_driver.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_shortcuts.h"
#include "status/stores.h"

namespace {

using namespace kebo;

// A network drawn from positions on a circle and statuses by person number
// (a linear congruential generator, no library draws): ties likelier between
// near persons and towards higher status; every 29th cell missing (-99).
std::vector<int> make_network(int N) {
  std::vector<int> m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  unsigned state = 20261213u;
  auto uniform = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xFFFF) / 65536.0;
  };
  int cell = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      const double angle = 6.283185307179586 * (i - j) / N;
      const double near = 0.5 * (1.0 + std::cos(angle));
      const double up = 1.0 / (1.0 + std::exp(-(j - i) / 10.0));
      const int v = ++cell % 29 == 0 ? -99 : (uniform() < 0.85 * near * up + 0.05 ? 1 : 0);
      m[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM] = v;
    }
  return m;
}

// A network of N persons in three clusters on a plane, each person with a
// status (its number's place in a shuffled order): ties likelier within a
// cluster and towards higher status, about a fifth of the cells ties; every
// 37th cell missing (-99). A linear congruential generator, no library draws.
std::vector<int> make_clustered_network(int N) {
  std::vector<int> m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  unsigned state = 55055u;
  auto uniform = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xFFFF) / 65536.0;
  };
  std::vector<double> x(static_cast<std::size_t>(N)), y(x), status(x);
  for (int i = 0; i < N; ++i) {
    const double angle = 6.283185307179586 * (i % 3) / 3.0;
    x[static_cast<std::size_t>(i)] = 2.0 * std::cos(angle) + (uniform() - 0.5) * 1.6;
    y[static_cast<std::size_t>(i)] = 2.0 * std::sin(angle) + (uniform() - 0.5) * 1.6;
    status[static_cast<std::size_t>(i)] = (uniform() - 0.5) * 4.0;
  }
  int cell = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      const auto a = static_cast<std::size_t>(i - 1), b = static_cast<std::size_t>(j - 1);
      const double dist = std::hypot(x[a] - x[b], y[a] - y[b]);
      const double up = 1.0 / (1.0 + std::exp(status[a] - status[b]));
      const double pr = 0.9 * up / (1.0 + dist * dist) + 0.02;
      const int v = ++cell % 37 == 0 ? -99 : (uniform() < pr ? 1 : 0);
      m[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM] = v;
    }
  return m;
}

// The fit of the arguments' case on MATRIX, once per iteration.
void run_fits(benchmark::State& state, const std::vector<int>& matrix) {
  const int N = static_cast<int>(state.range(0));
  std::vector<int> ego(static_cast<std::size_t>(NETDIM));
  for (int i = 0; i < NETDIM; ++i) ego[static_cast<std::size_t>(i)] = 101 + i;
  SpaceCall call;
  call.INMATRIX = matrix.data();
  call.N = N;
  call.MODEL = static_cast<int>(state.range(1));
  call.NETNUM = 1;
  call.BATCH = true;
  call.MISSVAL = -99.0;
  call.PECKEGO = ego.data();
  call.NDIM = static_cast<int>(state.range(2));
  call.QUASI = true;
  call.DICHOT = true;
  call.FIXP = state.range(3) != 0;
  double value = 0.0;
  std::string log;
  for (auto _ : state) {
    ScriptConsole sc("C\n");
    double pfix = 2.0, misspct = 0.0;
    SPACE1(call, pfix, misspct);
    value = pfix;
    log = sc.log_text();
  }
  benchmark::DoNotOptimize(value);
  // The final likelihood, and a hash of the whole log (FNV-1a, 32 bits, held
  // exactly by a counter), so that runs of two trees can be compared.
  const std::string label = "Final likelihood:";
  const std::size_t at = log.find(label);
  state.counters["final"] = at == std::string::npos ? 0.0 : std::strtod(log.c_str() + at + label.size(), nullptr);
  std::uint32_t hash = 2166136261u;
  for (const char ch : log) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
  state.counters["log_hash"] = static_cast<double>(hash);
}

// The clustered network's fit of 55 persons, item 14, two dimensions, p free.
// Process CPU time (all threads) and wall time are both reported.
void BM_SpatialClusteredFit(benchmark::State& state) {
  spatial_shortcuts() = SpatialShortcuts{};
  run_fits(state, make_clustered_network(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SpatialClusteredFit)
    ->Args({20, 14, 2, 0})
    ->Args({55, 14, 2, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_SpatialDichotomousFit(benchmark::State& state) {
  spatial_shortcuts() = SpatialShortcuts{};
  run_fits(state, make_network(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SpatialDichotomousFit)
    ->Args({40, 14, 2, 0})
    ->Args({40, 15, 1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The same fits on the plain road (every spatial shortcut off).
void BM_SpatialDichotomousFitPlain(benchmark::State& state) {
  spatial_shortcuts() = SpatialShortcuts::plain();
  run_fits(state, make_network(static_cast<int>(state.range(0))));
  spatial_shortcuts() = SpatialShortcuts{};
}
BENCHMARK(BM_SpatialDichotomousFitPlain)
    ->Args({40, 14, 2, 0})
    ->Args({40, 15, 1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// One evaluation of the likelihood and one of its gradient for the
// clustered network of N persons (item 14, two dimensions), at two points
// taken in turn so that no term is kept from the evaluation before: the
// pool's threads (second argument; 0 leaves the pool as it is) against one.
// Needs the pool of platform/parallel_map.h.
#ifdef KEBO_BENCH_POOL
void BM_SpatialEvaluation(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  const std::vector<int> matrix = make_clustered_network(N);
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = N;
  pc.NDIM = 2;
  pc.PMISS = -99.0;
  pc.ASYMFLG = true;
  pc.BFIXFLG = true;
  pc.GSLPFLG = false;
  pc.INDBFLG = false;
  pc.SPATIAL = true;
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) pc.matrix(i, j) = matrix[PeckCom::cell(i, j)];
  const SpaceLayout L = space_layout(pc);
  pc.NFREE = L.NFREE;
  std::vector<double> x(static_cast<std::size_t>(L.NFREE)), y, g(x.size());
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = 0.5 + 0.01 * static_cast<double>(k % 17);
  x[static_cast<std::size_t>(L.p)] = 1.7;
  y = x;
  for (double& v : y) v *= 1.0000001;
  const int threads = static_cast<int>(state.range(1));
  const int before = parallel_pool().threads();
  if (threads > 0) parallel_pool().set_threads(threads);
  spatial_shortcuts() = SpatialShortcuts{};
  SpaceWork W;
  bool flip = false;
  double sum = 0.0;
  for (auto _ : state) {
    const double* at = flip ? y.data() : x.data();
    flip = !flip;
    sum += SPACEFUNK(at, W);
    SDFUNC(at, g.data(), W);
  }
  benchmark::DoNotOptimize(sum);
  parallel_pool().set_threads(before);
  pc.reset();
}
BENCHMARK(BM_SpatialEvaluation)
    ->Args({55, 1})
    ->Args({55, 2})
    ->Args({55, 4})
    ->Args({55, 8})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
#endif

}  // namespace
