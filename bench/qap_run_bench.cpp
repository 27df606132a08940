// A whole QAP analysis of a store near full size (12 groups of 35 persons,
// 14280 records): the observed least-squares fit and 100 permutations,
// with a dependent variable that is never missing (the permutations keep the
// observed rows and reuse one factor of the design) and with one missing
// value (each permutation rebuilds its design).
#include <benchmark/benchmark.h>

#include "app/qap_analysis.h"
#include "app/qap_state.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/random.h"

namespace {

using namespace kebo;

constexpr int GROUPS = 12;
constexpr int PERSONS = 35;

void fill_store() {
  DYADSTOR.reset();
  DATASET.reset();
  QAP.reset();
  reset_all_options();
  MAINOPTS.PERMDOT = false;
  MAINOPTS.BEEP = false;
  MAINOPTS.NFIXPERM = 100;
  DATASET.EGOFIX.assign(MAXDYADS + 2, 0);
  DATASET.ALTERFIX.assign(MAXDYADS + 2, 0);
  DATASET.REVLIST.assign(MAXDYADS + 2, 0);
  int d = 0, first_person = 0;
  for (int g = 1; g <= GROUPS; ++g) {
    DYADSTOR.COMTOT[static_cast<std::size_t>(g)] = PERSONS;
    QAP.DOGROUP[static_cast<std::size_t>(g)] = true;
    QAP.GPSTACK[static_cast<std::size_t>(g)] = g;
    const int first = d + 1;
    for (int i = 1; i <= PERSONS; ++i) {
      for (int j = 1; j <= PERSONS; ++j) {
        if (i == j) continue;
        ++d;
        DYADSTOR.COMID[static_cast<std::size_t>(d)] = g;
        DATASET.EGOFIX[static_cast<std::size_t>(d)] = first_person + i;
        DATASET.ALTERFIX[static_cast<std::size_t>(d)] = first_person + j;
        DATASET.REVLIST[static_cast<std::size_t>(d)] = first + (j - 1) * (PERSONS - 1) + (i - 1) - (i > j ? 1 : 0);
        const double x1 = (d * 7 % 13) / 13.0, x2 = (d * 11 % 17) / 17.0;
        DYADSTOR.VARS(1, d) = x1 - 0.5 * x2 + (d * 5 % 7) / 7.0;
        DYADSTOR.VARS(2, d) = x1;
        DYADSTOR.VARS(3, d) = x2;
      }
    }
    first_person += PERSONS;
  }
  DYADSTOR.NDYADS = d;
  DYADSTOR.NVARS = 3;
  DYADSTOR.NGROUPS = GROUPS;
  QAP.NGPDO = GROUPS;
  QAP.IVDO[2] = QAP.IVDO[3] = true;
}

void BM_QapLeastSquaresRun(benchmark::State& state) {
  fill_store();
  if (state.range(0) != 0) DYADSTOR.VARS(1, 1) = DATAOPTS.MISSVAL;
  QapChoice C;
  C.MODEL = 6;
  C.DVVAR = 1;
  C.NIV = 2;
  for (int d = 1; d <= DYADSTOR.NDYADS; ++d) C.DV.push_back(DYADSTOR.VARS(1, d));
  for (auto _ : state) {
    ScriptConsole script;
    seed_runtime_random(1);
    benchmark::DoNotOptimize(run_qap_analysis(C));
  }
}
BENCHMARK(BM_QapLeastSquaresRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
