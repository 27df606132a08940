// Printing results goes through edit lists; this keeps an eye on their cost.
#include <benchmark/benchmark.h>

#include "platform/edit_list.h"

static void BM_EditCoefficientRow(benchmark::State& state) {
  for (auto _ : state) {
    auto out = kebo::edit("(1X,A8,4F12.5,I8)", "INCOME", 1.25, 0.5, 2.5, 0.0123, 3000);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_EditCoefficientRow);
