// One permutation's refit of the association analyses and of a regression on
// a design of full size: 14 variables (91 pairs) over 15000 dyads.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kebo_limits.h"
#include "qap/assoc_pairs.h"
#include "qap/corr_pairs.h"
#include "qap/refit.h"

namespace {

// Each benchmark fills column-major arrays of NOBS rows once, then times repeated calls of one
// analysis on them. The correlation and association runs share the paired design, while the
// regression builds its own covariates and response. Work objects and output arrays are kept
// across iterations, so creating them stays outside the timing.
constexpr int NVAR = 14;
constexpr int NOBS = kebo::MAXDYADS;

// Two columns per variable with small integer codes, the second a shuffle of the first.
std::vector<double> paired_design() {
  std::vector<double> x(static_cast<std::size_t>(NOBS) * 2 * NVAR);
  for (int v = 0; v < NVAR; ++v)
    for (int i = 0; i < NOBS; ++i) {
      // The modulus cycles through 2, 3 and 4 with v, so variable 0 has codes 0 and 1, and
      // variable 2 has codes 0 to 3.
      const int code = (i * (v + 3) + i / 7) % (2 + v % 3);
      x[static_cast<std::size_t>(i) + static_cast<std::size_t>(2 * v) * NOBS] = code;
      // 7919 shares no factor with 15000 rows, so each row of the second column is written exactly
      // once: i = 1 lands in row 7919, i = 2 in row 838.
      x[static_cast<std::size_t>((i * 7919) % NOBS) + static_cast<std::size_t>(2 * v + 1) * NOBS] = code;
    }
  return x;
}

void BM_Docorrs2(benchmark::State& state) {
  const auto x = paired_design();
  std::vector<double> corr(100 * 100), vec(kebo::MAXPAIRS);
  kebo::CorrWork work;
  for (auto _ : state) {
    kebo::DOCORRS2(x.data(), NOBS, state.range(0) != 0, NOBS, NVAR, corr.data(), vec.data(), -99.0, false, work);
    benchmark::DoNotOptimize(vec.data());
  }
}
BENCHMARK(BM_Docorrs2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DochisInPermutation(benchmark::State& state) {
  const auto x = paired_design();
  std::vector<double> chis(100 * 100), vec(kebo::MAXPAIRS);
  std::vector<std::string> names(100, "V");
  std::vector<int> stack(2 * NVAR + 1);
  // Counted from 1, columns 1 and 2 map to variable 1, and columns 27 and 28 to variable 14; entry
  // 0 is unused.
  for (int c = 1; c <= 2 * NVAR; ++c) stack[static_cast<std::size_t>(c)] = (c + 1) / 2;
  bool ignore[100] = {};
  kebo::AssocWork work;
  for (auto _ : state) {
    bool ierr = false;
    kebo::DOCHIS(x.data(), NOBS, false, NOBS, NVAR, chis.data(), 8, vec.data(), -99.0, false, false, names.data(),
                 stack.data(), false, false, false, ierr, ignore, /*INPERM=*/true, work);
    benchmark::DoNotOptimize(vec.data());
  }
}
BENCHMARK(BM_DochisInPermutation)->Unit(benchmark::kMillisecond);

void BM_AllModsLeastSquares(benchmark::State& state) {
  constexpr int NCOL = 6;
  std::vector<double> x(static_cast<std::size_t>(NOBS) * NCOL), y(NOBS), b(NCOL + 1), resid(NOBS);
  for (int i = 0; i < NOBS; ++i) {
    for (int j = 0; j < NCOL - 1; ++j) x[static_cast<std::size_t>(i + j * NOBS)] = (i * (j + 5) + j) % 11;
    // The last column is the constant; the loop above fills only the five before it, with codes 0
    // to 10.
    x[static_cast<std::size_t>(i + (NCOL - 1) * NOBS)] = 1.0;
    y[static_cast<std::size_t>(i)] = (i * 13) % 17;
  }
  kebo::AllModsWork work;
  // Done once before the loop, so it is not part of the measured fit.
  work.prepare(NOBS, NCOL + 1);
  kebo::AllModsSettings settings;
  kebo::AllModsReport report;
  for (auto _ : state) {
    // These arguments are set afresh on each pass, so no fit starts from values left by the one
    // before.
    int ncol = NCOL, nef = 0, ncolsave = 0;
    bool nbflag1 = false;
    double ll = 0.0;
    kebo::all_mods_fit(work, x.data(), y.data(), 6, NOBS, ncol, NOBS, NCOL + 1, b.data(), nef, ncolsave, nbflag1, ll,
                       resid.data(), settings, report);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_AllModsLeastSquares)->Unit(benchmark::kMillisecond);

}  // namespace
