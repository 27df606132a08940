// The generalized-linear-model fit on the permutation test's path: one refit
// of a dyadic design of 15000 rows, from our own start values and from the
// previous fit's table (as the permutation refits start).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "numlib/glm.h"

namespace {

// A constant, p - 1 normal covariates and a response drawn from the model.
struct GlmDesign {
  int n, p;
  std::vector<double> x;  // n x (p + 1), the response last
};

GlmDesign make_design(int n, int p, int model) {
  std::mt19937 gen(11);
  std::normal_distribution<double> z;
  std::uniform_real_distribution<double> u;
  GlmDesign d{n, p, std::vector<double>(static_cast<std::size_t>(n) * (p + 1))};
  for (int i = 0; i < n; ++i) {
    double eta = -0.5;
    d.x[i] = 1.0;
    for (int j = 1; j < p; ++j) {
      const double v = z(gen);
      d.x[static_cast<std::size_t>(j) * n + i] = v;
      eta += 0.3 * v / std::sqrt(static_cast<double>(p));
    }
    double y = 0.0;
    if (model == 0) {
      std::poisson_distribution<int> pois(std::exp(eta));
      y = pois(gen);
    } else {
      y = u(gen) < 1.0 / (1.0 + std::exp(-eta)) ? 1.0 : 0.0;
    }
    d.x[static_cast<std::size_t>(p) * n + i] = y;
  }
  return d;
}

void refit(benchmark::State& state, int model, bool warm) {
  const GlmDesign d = make_design(15000, static_cast<int>(state.range(0)), model);
  std::vector<double> coef(100 * 4, 0.0);
  int ncoef = 0, nrmiss = 0;
  double ll = 0.0;
  kebo::GlmReport report;
  auto once = [&](int init) {
    return kebo::glm_fit(d.n, d.p + 1, d.x.data(), d.n, model, d.p + 1, 0, 0, 0, 0, 30, 0.0010000000474974513, d.p,
                         nullptr, nullptr, init, ncoef, coef.data(), 100, ll, nullptr, 100, nullptr, nullptr, d.n,
                         nullptr, nullptr, nrmiss, -99.0, report);
  };
  once(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(once(warm ? 1 : 0));
  }
}

void BM_LogitRefit(benchmark::State& state) { refit(state, 3, false); }
void BM_LogitRefitWarm(benchmark::State& state) { refit(state, 3, true); }
void BM_PoissonRefitWarm(benchmark::State& state) { refit(state, 0, true); }
BENCHMARK(BM_LogitRefit)->Arg(5)->Arg(20);
BENCHMARK(BM_LogitRefitWarm)->Arg(5)->Arg(20);
BENCHMARK(BM_PoissonRefitWarm)->Arg(5)->Arg(20);

}  // namespace
