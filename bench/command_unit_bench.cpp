// What the main menu's runner costs each command: the snapshot of a full
// store's shape, names, settings and remembered answers (taken before every
// command) and putting it back (after a stop); and, beside it, a copy of the
// store's two arrays of values, which the snapshot leaves out.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/command_unit.h"
#include "data/dyadstore.h"
#include "kebo_limits.h"

namespace {

// A store as full as it can be: 15000 records of 100 named variables, node
// names in every group.
void fill_store() {
  kebo::DyadStor& st = kebo::DYADSTOR;
  st.NDYADS = kebo::MAXDYADS;
  st.NVARS = kebo::MAXVARS;
  for (int v = 1; v <= kebo::MAXVARS; ++v) {
    st.CAPSNAME[static_cast<std::size_t>(v)] = "VAR" + std::to_string(v);
    kebo::DATASET.VARNAME[static_cast<std::size_t>(v)] = "var" + std::to_string(v);
  }
  for (std::string& name : kebo::DATASET.nodes) name = "person name";
}

void BM_CommandUnitTaken(benchmark::State& state) {
  fill_store();
  for (auto _ : state) {
    kebo::CommandUnit unit;
    unit.keep();
  }
}
BENCHMARK(BM_CommandUnitTaken)->Unit(benchmark::kMillisecond);

void BM_CommandUnitPutBack(benchmark::State& state) {
  fill_store();
  for (auto _ : state) {
    kebo::CommandUnit unit;
    unit.put_back();
  }
}
BENCHMARK(BM_CommandUnitPutBack)->Unit(benchmark::kMillisecond);

void BM_CopyOfTheValues(benchmark::State& state) {
  fill_store();
  for (auto _ : state) {
    std::vector<double> vars = kebo::DYADSTOR.vars, diags = kebo::DATASET.diags;
    benchmark::DoNotOptimize(vars.data());
    benchmark::DoNotOptimize(diags.data());
  }
}
BENCHMARK(BM_CopyOfTheValues)->Unit(benchmark::kMillisecond);

}  // namespace
