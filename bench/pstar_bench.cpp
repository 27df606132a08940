// The p* objective as the simplex route evaluates it: 3000 evaluations of
// FUNK3 on one network of 100 persons (9900 rows, 5 columns). Target: under 1 s.
#include <benchmark/benchmark.h>

#include <cmath>

#include "create/pstar_fit.h"

namespace {

void BM_Funk3ThreeThousandEvaluations(benchmark::State& state) {
  kebo::PstarData d;
  d.prepare();
  d.NOBS = 9900;
  for (int i = 1; i <= d.NOBS; ++i) {
    d.x(i, 1) = 1.0;
    for (int j = 2; j <= 5; ++j) d.x(i, j) = std::fmod(0.37 * i * j, 3.0);
    d.Y[static_cast<std::size_t>(i - 1)] = (i * 7) % 3 == 0 ? 1.0 : 0.0;
  }
  double param[5] = {-0.5, 0.1, -0.2, 0.05, 0.3};
  for (auto _ : state) {
    double sum = 0.0;
    bool nonfinite = false;
    for (int k = 0; k < 3000; ++k) {
      param[k % 5] += 1e-6;
      sum += kebo::FUNK3(d, param, 5, nonfinite);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Funk3ThreeThousandEvaluations)->Unit(benchmark::kMillisecond);

}  // namespace
