// A dichotomous spatial fit of 40 persons as PECK MENU items 14 and 15 run
// it in a batch (conjugate gradients, then the dichotomous fits' hand-over,
// extra starts and simplex rounds; the report to an in-memory console).
// Target: at most about 30 s per fit on one core.
// Arguments: persons, item (14 or 15), dimensions, p held fixed (1) or free (0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "spatial/space_driver.h"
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

// The fit of the arguments' case, once per iteration.
void run_fits(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  const std::vector<int> matrix = make_network(N);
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
  for (auto _ : state) {
    ScriptConsole sc("C\n");
    double pfix = 2.0, misspct = 0.0;
    SPACE1(call, pfix, misspct);
    value = pfix;
  }
  benchmark::DoNotOptimize(value);
}

void BM_SpatialDichotomousFit(benchmark::State& state) {
  spatial_shortcuts() = SpatialShortcuts{};
  run_fits(state);
}
BENCHMARK(BM_SpatialDichotomousFit)
    ->Args({40, 14, 2, 0})
    ->Args({40, 15, 1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The same fits on the plain road (every spatial shortcut off).
void BM_SpatialDichotomousFitPlain(benchmark::State& state) {
  spatial_shortcuts() = SpatialShortcuts::plain();
  run_fits(state);
  spatial_shortcuts() = SpatialShortcuts{};
}
BENCHMARK(BM_SpatialDichotomousFitPlain)
    ->Args({40, 14, 2, 0})
    ->Args({40, 15, 1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
