// The spring embedder laying out random networks with an intermediate
// picture after every pass, as MAKE and FAKE do: 300 passes of 120 nodes and
// of 999 (FAKE's limit). The target is at most 5 ms a pass at 999 nodes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "network/screeninfo.h"
#include "network/springs.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/console.h"

namespace {

// A symmetric network of n nodes with about `degree` ties a node.
std::vector<double> random_network(int n, int degree) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> node(0, n - 1);
  std::vector<double> x(static_cast<std::size_t>(n) * n, 0.0);
  for (long k = 0; k < static_cast<long>(n) * degree / 2; ++k) {
    const int i = node(gen), j = node(gen);
    if (i == j) continue;
    x[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n] = 1.0;
    x[static_cast<std::size_t>(j) + static_cast<std::size_t>(i) * n] = 1.0;
  }
  return x;
}

void BM_SpringLayoutWithPictures(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int PASSES = 300;
  kebo::ScriptConsole console;  // not a terminal: the pictures stay on the canvas
  kebo::WINDOW.reset(640, 480);
  kebo::SCREEN.XPIXELS = 639;
  kebo::SCREEN.YPIXELS = 479;
  kebo::LAYOUT.reset();
  const std::vector<double> x = random_network(n, 4);
  std::vector<double> pos(2 * static_cast<std::size_t>(n));
  for (auto _ : state) {
    bool ierr = false, circle = true;
    kebo::BOING(x.data(), n, pos.data(), ierr, circle, /*PLOTINT=*/true, /*MINMOVE=*/0.0, /*NMOVE=*/3,
                /*MAXITER=*/PASSES - 1);
    benchmark::DoNotOptimize(pos.data());
  }
  state.counters["per_pass"] = benchmark::Counter(static_cast<double>(state.iterations()) * PASSES,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpringLayoutWithPictures)->Arg(120)->Arg(999)->Unit(benchmark::kMillisecond);

}  // namespace
