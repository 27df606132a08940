// One cycle of the FAKE simulation at its limit of 999 nodes, intermediate
// pictures off: the pairing, the spring layout run to its 300 passes, and the
// cycle's picture on the canvas. The target is at most 1 s a cycle.
#include <benchmark/benchmark.h>

#include <vector>

#include "matrix/storage.h"
#include "network/fake.h"
#include "network/posmat.h"
#include "network/screeninfo.h"
#include "network/simulation.h"
#include "network/springs.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/console.h"
#include "platform/random.h"

namespace {

void BM_FakeCycle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  kebo::ScriptConsole console;
  kebo::WINDOW.reset(640, 480);
  kebo::SCREEN.XPIXELS = 639;
  kebo::SCREEN.YPIXELS = 479;
  kebo::LAYOUT.reset();
  std::vector<double> x2(static_cast<std::size_t>(n) * n), cfl(2 * static_cast<std::size_t>(n));
  std::vector<int> posmat(2 * 999);
  for (auto _ : state) {
    state.PauseTiming();
    kebo::seed_runtime_random(1);
    kebo::Simulation sim;
    kebo::size_simulation(sim, n, 2);
    kebo::start_simulation(sim, /*BASIS=*/2.0, /*VARIABILITY=*/0.0);
    state.ResumeTiming();
    kebo::pair_nodes(sim);
    kebo::INT2REAL(sim.MATRIX.data(), x2.data(), n, n, n);
    bool ierr = false, circle = true;
    kebo::BOING(x2.data(), n, cfl.data(), ierr, circle, /*PLOTINT=*/false, /*MINMOVE=*/0.0, /*NMOVE=*/1,
                /*MAXITER=*/300);
    kebo::CFL2POSMAT(cfl.data(), posmat.data(), 999, n);
    kebo::draw_cycle(posmat.data(), sim.MATRIX.data(), n);
    kebo::dissolve_pairs(sim, 0.3);
    benchmark::DoNotOptimize(posmat.data());
  }
}
BENCHMARK(BM_FakeCycle)->Arg(999)->Unit(benchmark::kMillisecond);

}  // namespace
