// The hierarchy test's enumeration: partitions visited per second on cells
// of 60 to 90 choices over as many dyads (target: at least 2e7 partitions
// per second, so the largest cell accepted, 10^9 partitions, takes under a
// minute).
#include <benchmark/benchmark.h>

#include <vector>

#include "spatial/hierarchy.h"

namespace {

using namespace kebo;

void BM_HierarchyCell(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  std::vector<int> values(static_cast<std::size_t>(M), 1);  // one choice on every dyad
  double visited = 0.0;
  for (auto _ : state) {
    const HierarchyResult r = hierarchy_cell(values, {});
    visited += r.visited;
    benchmark::DoNotOptimize(r.below);
  }
  state.counters["partitions/s"] = benchmark::Counter(visited, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HierarchyCell)->Arg(60)->Arg(75)->Arg(90)->Unit(benchmark::kMillisecond);

}  // namespace
