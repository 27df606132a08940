// The status models' hot paths on generated networks with every pair
// observed: the objective FUNK1, the gradient DFUNC and the probability rows
// DFUNC2 for models 0 and 2 at N = 30, 60 and 100, and a whole model-0 fit by
// conjugate gradients at N = 100 (targets at N = 100: FUNK1 at most 0.5 ms,
// DFUNC at most twice that, the fit under 1 s); the fit with its results
// step (rank test, standard errors, normed errors) at N = 100 (under 0.35 s)
// and the model-12 sweep over that network, 100 fits of 99 persons with
// their results, both by the kernels and through PECK as the command runs it
// (by the kernels at most a quarter of the time of the code before the
// status shortcuts, in one run, and no more peak memory). The fits with
// results run with the status shortcuts on and off (second argument 1 and 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/console.h"
#include "status/conjugate.h"
#include "status/gradient.h"
#include "status/objective.h"
#include "status/paramvec.h"
#include "status/peck_fit.h"
#include "status/peck_results_print.h"
#include "status/peck_run.h"
#include "status/prob_rows.h"
#include "status/stores.h"

namespace {

using namespace kebo;

// N persons with statuses spread over 0..3 and the outcomes of every ordered
// pair drawn from model 0 with b = 0.5; the vector of `model` at those values.
std::vector<double> make_network(int n, int model) {
  reset_status_stores();
  PeckCom& pc = PECKCOM;
  pc.NPERS = n;
  pc.PMISS = -99.0;
  pc.NUMGP = 1;
  pc.lastgp(1) = n;
  for (int i = 1; i <= n; ++i) pc.group(i) = 1;
  pc.clear_model_switches();
  pc.INDBFLG = model == 2;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u;
  std::vector<double> status(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) status[static_cast<std::size_t>(i)] = 3.0 * i / n;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (i == j) {
        pc.matrix(i, j) = -99;
        continue;
      }
      const double an = std::exp(status[i - 1] - status[j - 1] - 0.5);
      const double cn = std::exp(status[j - 1] - status[i - 1] - 0.5);
      const double x = u(gen) * (1.0 + an + cn);
      pc.matrix(i, j) = x < an ? 1 : (x < an + 1.0 ? 2 : 3);
    }
  }
  StatusParams p;
  for (int i = 0; i < n; ++i) p.APARAM[static_cast<std::size_t>(i)] = 0.5 + 0.01 * i;
  p.BINT = 0.5;
  for (int i = 0; i < n; ++i) p.BPARAM[static_cast<std::size_t>(i)] = 0.5;
  std::vector<double> v(PARAM_DIM, 0.0);
  PARAMFOLD(p, v.data(), true);
  return v;
}

void BM_Funk1(benchmark::State& state) {
  std::vector<double> v = make_network(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  PairOdds odds;
  for (auto _ : state) benchmark::DoNotOptimize(FUNK1(v.data(), odds));
}
BENCHMARK(BM_Funk1)->ArgsProduct({{30, 60, 100}, {0, 2}})->Unit(benchmark::kMicrosecond);

void BM_Dfunc(benchmark::State& state) {
  std::vector<double> v = make_network(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<double> grad(PARAM_DIM);
  PairOdds odds;
  for (auto _ : state) {
    DFUNC(v.data(), grad.data(), nullptr, odds);
    benchmark::DoNotOptimize(grad.data());
  }
}
BENCHMARK(BM_Dfunc)->ArgsProduct({{30, 60, 100}, {0, 2}})->Unit(benchmark::kMicrosecond);

void BM_Dfunc2(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> v = make_network(n, static_cast<int>(state.range(1)));
  const int ld = 2 * n * (n - 1);
  std::vector<double> deriv(static_cast<std::size_t>(ld) * PECKCOM.NFREE), prob(static_cast<std::size_t>(ld));
  PairOdds odds;
  int nobs = 0;
  for (auto _ : state) {
    DFUNC2(v.data(), deriv.data(), prob.data(), ld, PECKCOM.NFREE, nobs, odds);
    benchmark::DoNotOptimize(deriv.data());
  }
}
BENCHMARK(BM_Dfunc2)->ArgsProduct({{30, 60, 100}, {0, 2}})->Unit(benchmark::kMicrosecond);

void BM_Model0Fit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> start = make_network(n, 0);
  CgWork work;
  CgEvents quiet;
  for (auto _ : state) {
    std::vector<double> v = start;
    int iter = 0;
    double fret = 0.0;
    bool ierr = false;
    conjugate_gradients(v.data(), PECKCOM.NFREE, CG_FTOL, iter, fret, ierr, 400, static_cast<double>(1.0E-11f), work,
                        quiet);
    benchmark::DoNotOptimize(fret);
    state.counters["iterations"] = iter;
  }
}
BENCHMARK(BM_Model0Fit)->Arg(100)->Unit(benchmark::kMillisecond);

// Sets every status shortcut on or off.
void set_shortcuts(bool on) { status_shortcuts() = on ? StatusShortcuts{} : StatusShortcuts::plain(); }

// One model-0 fit of the network in PECKCOM from `start`, its probability
// rows and the results step, printing into a scripted console, as the run
// does it: the row tables are `kept` across the fits (with the shortcuts on,
// the command's tables) or the fit's own (made anew, as without them).
void fit_with_results(std::vector<double> v, CgWork& work, PeckRowTables& kept) {
  const bool keep = status_shortcuts().KEEP_TABLES;
  PeckFitWork W;
  W.kept = keep ? &kept : nullptr;
  const int n = PECKCOM.NPERS;
  CgEvents quiet;
  int iter = 0;
  double fret = 0.0;
  bool ierr = false;
  conjugate_gradients(v.data(), PECKCOM.NFREE, CG_FTOL, iter, fret, ierr, 400, static_cast<double>(1.0E-11f), work,
                      quiet);
  const int nfree = PECKCOM.NFREE;
  if (!hold_rows(W, n, nfree)) return;
  PeckRowTables& T = W.tables();
  if (!keep) T.PATTERN.CLEAN = false;
  ThirdRows third{T.PROB3.data(), T.DERIV3.data(), T.LD3};
  int nobs = 0;
  // The probability rows take the minimiser's odds work, as the run's do.
  DFUNC2(v.data(), T.DERIV2.data(), PECKWORK.PROB.data(), T.LD, T.NCOLD, nobs, work.funk, &third, &T.PATTERN);
  std::copy(v.begin(), v.begin() + nfree, PECKWORK.PARAM.begin());
  PeckFitOutcome o;
  o.NOBS = nobs;
  o.PROB = PECKWORK.PROB.data();
  o.GRAD = PECKWORK.GRAD.data();
  o.DERIV2 = T.DERIV2.data();
  o.LD = T.LD;
  o.PROB3 = T.PROB3.data();
  o.DERIV3 = T.DERIV3.data();
  o.LD3 = T.LD3;
  o.PATTERN = &T.PATTERN;
  o.THREE = &T.THREE;
  o.LLNULL = -nobs * 0.5 * std::log(3.0);
  o.FRET = fret;
  bool rerr = false;
  benchmark::DoNotOptimize(PECKRESULTS(o, rerr));
}

// Argument 2: the status shortcuts on (1) or off (0).
void BM_Model0FitWithResults(benchmark::State& state) {
  const std::vector<double> start = make_network(static_cast<int>(state.range(0)), 0);
  set_shortcuts(state.range(1) != 0);
  CgWork work;
  PeckRowTables rows;
  for (auto _ : state) {
    ScriptConsole sc;
    fit_with_results(start, work, rows);
  }
  set_shortcuts(true);
}
BENCHMARK(BM_Model0FitWithResults)->Args({100, 1})->Args({100, 0})->Unit(benchmark::kMillisecond);

void BM_Model12SweepWithResults(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  make_network(n, 0);
  set_shortcuts(state.range(1) != 0);
  const PeckCom whole = PECKCOM;
  CgWork work;
  for (auto _ : state) {
    PeckRowTables rows;  // the command's tables
    for (int ego = 1; ego <= n; ++ego) {
      ScriptConsole sc;
      PeckCom& pc = PECKCOM;
      for (int a = 1, i = 1; i <= n; ++i) {
        if (i == ego) continue;
        for (int b = 1, j = 1; j <= n; ++j) {
          if (j == ego) continue;
          pc.matrix(a, b++) = whole.matrix(i, j);
        }
        ++a;
      }
      pc.NPERS = n - 1;
      StatusParams p;
      for (int i = 0; i < n - 1; ++i) p.APARAM[static_cast<std::size_t>(i)] = 0.5 + 0.01 * i;
      p.BINT = 0.5;
      std::vector<double> v(PARAM_DIM, 0.0);
      PARAMFOLD(p, v.data(), true);
      fit_with_results(v, work, rows);
    }
  }
  set_shortcuts(true);
}
BENCHMARK(BM_Model12SweepWithResults)->Args({100, 1})->Args({100, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

// The model-12 sweep as the PECK command runs it: PECK once per left-out
// person, in a batch (nothing asked), each fit with its results step, the
// command's row tables kept across the fits when the shortcuts are on.
// Argument 2: the status shortcuts on (1) or off (0, the plain run).
void BM_Model12SweepThroughPeck(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  make_network(n, 0);
  set_shortcuts(state.range(1) != 0);
  std::vector<int> inmatrix(static_cast<std::size_t>(NETDIM) * NETDIM, -99), ids(NETDIM), groups(NETDIM, 0);
  for (int i = 1; i <= n; ++i) {
    ids[static_cast<std::size_t>(i - 1)] = 100 + i;
    for (int j = 1; j <= n; ++j) inmatrix[PeckCom::cell(i, j)] = PECKCOM.matrix(i, j);
  }
  std::vector<double> aparam(200);
  for (auto _ : state) {
    ScriptConsole sc;
    PeckRowTables tables;
    PeckCall call;
    call.INMATRIX = inmatrix.data();
    call.INGROUP = groups.data();
    call.PECKEGO = ids.data();
    call.N = n;
    call.MODEL = 12;
    call.NETNUM = 1;
    call.BATCH = true;
    call.MISSVAL = -99;
    call.TABLES = status_shortcuts().KEEP_TABLES ? &tables : nullptr;
    call.RESULTS_STEP = [](const PeckFitOutcome& fit) {
      bool ierr = false;
      PECKRESULTS(fit, ierr);
    };
    for (int ego = 1; ego <= n; ++ego) {
      call.EGOPOS = ego;
      benchmark::DoNotOptimize(PECK(call, aparam.data()));
    }
  }
  set_shortcuts(true);
}
BENCHMARK(BM_Model12SweepThroughPeck)->Args({100, 1})->Args({100, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
