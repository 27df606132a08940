// The QAP permutation run, timed per permutation, on generated data files
// read as the program reads them (GETDATA, then the data check): one network
// of 30, 60 or 100 persons, or 20 groups of 25 persons; each with four
// covariates, a continuous response, a 0/1 response and a count. The
// observed fit is made once; each iteration of a benchmark is one run of
// PERMS permutations of the fixed rule, and the counter "perm" gives the
// time of one permutation. Models: least squares (6), logit by the library
// fitter (3) and by the logistic module (3 with ALTLOG), Poisson by the
// library fitter (0) and by the alternate fitter (13); each with and without
// double semi-partialling (the first covariate pivotal).
//
// Arguments of each benchmark: data set (30, 60, 100: one network of that
// many persons; 2025: 20 groups of 25; 15000: the documented limits, 6 groups
// of 50 with 97 covariates), DSP (0 or 1). The counter maxrss_MB is the
// peak memory of the whole benchmark process so far. BM_QapLogitYardstick is
// the floor the library fitter's logit run is measured against.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/data_check.h"
#include "app/load_questions.h"
#include "app/qap_analysis.h"
#include "app/qap_state.h"
#include "data/datafile.h"
#include "data/dyadstore.h"
#include "kebo_limits.h"
#include "matrix/view.h"
#include "options.h"
#include "platform/console.h"
#include "platform/random.h"

namespace {

using namespace kebo;

enum Var { YC = 1, YB, YN, X1, X2, X3, X4 };
constexpr int GROUPED = 2025;  // the data set of 20 groups of 25
constexpr int LIMITS = 15000;  // the documented limits: 6 groups of 50 (14700 records), 100 variables
constexpr int LIMITS_VARS = 100;

// Variables of a data set: the three responses and the covariates.
int variables(int dataset) { return dataset == LIMITS ? LIMITS_VARS : X4; }

// Writes the data file of `groups` groups of `persons` persons: a names line,
// then one record per ordered pair. The covariates: an attribute difference
// of ego and alter, a reciprocated tie propensity, a dyadic noise and the
// alter's attribute; the responses follow a linear predictor of them.
std::string write_data_file(int groups, int persons, int nvars) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("kebo_bench_" + std::to_string(groups) + "x" + std::to_string(persons) + ".DAT");
  std::ofstream f(path);
  f << "GROUP EGO ALTER YC YB YN";
  for (int v = X1; v <= nvars; ++v) f << " X" << v - X1 + 1;
  f << '\n';
  std::mt19937 gen(20261212u + static_cast<unsigned>(groups * 1000 + persons));
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int g = 1; g <= groups; ++g) {
    std::vector<double> attr(static_cast<std::size_t>(persons) + 1);
    for (double& a : attr) a = normal(gen);
    std::vector<double> pair(static_cast<std::size_t>(persons * persons));
    for (double& p : pair) p = normal(gen);
    for (int i = 1; i <= persons; ++i) {
      for (int j = 1; j <= persons; ++j) {
        if (i == j) continue;
        const double x1 = std::abs(attr[static_cast<std::size_t>(i)] - attr[static_cast<std::size_t>(j)]);
        const double x2 = pair[static_cast<std::size_t>((std::min(i, j) - 1) * persons + std::max(i, j) - 1)];
        const double x3 = normal(gen);
        const double x4 = attr[static_cast<std::size_t>(j)];
        const double eta = 0.3 - 0.4 * x1 + 0.5 * x2 + 0.1 * x3 + 0.2 * x4;
        const double yc = eta + normal(gen);
        const int yb = uniform(gen) < 1.0 / (1.0 + std::exp(-eta)) ? 1 : 0;
        const int yn = static_cast<int>(std::poisson_distribution<int>(std::exp(0.5 * eta))(gen));
        const int ego = (g - 1) * persons + i, alter = (g - 1) * persons + j;
        f << g << ' ' << ego << ' ' << alter << ' ' << yc << ' ' << yb << ' ' << yn << ' ' << x1 << ' ' << x2 << ' '
          << x3 << ' ' << x4;
        for (int v = X4 + 1; v <= nvars; ++v) f << ' ' << normal(gen);  // further covariates: noise
        f << '\n';
      }
    }
  }
  return path.string();
}

// Reads the data set into the store as the program does (quietly).
void load(int dataset) {
  static int loaded = 0;
  if (loaded == dataset) return;
  const int groups = dataset == GROUPED ? 20 : (dataset == LIMITS ? 6 : 1);
  const int persons = dataset == GROUPED ? 25 : (dataset == LIMITS ? 50 : dataset);
  const int nvars = variables(dataset);
  const std::string name = write_data_file(groups, persons, nvars);
  std::string answers = "\n";  // cases not known
  answers += std::to_string(nvars);
  answers += '\n';
  ScriptConsole script(answers);
  reset_all_options();
  DYADSTOR.reset();
  DATAOPTS.reset();
  DATASET.reset();
  MAIN.reset();
  QAP.reset();
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  ds.DATANAME = name;
  LoadRequest request;
  request.DATANAME = ds.DATANAME;
  LoadReport report = GETDATA(request, ds.OUTSHORT, store_arrays());
  put_load_facts(report.facts);
  take_names_as_read();
  check_data(std::move(report));
  std::filesystem::remove(name);
  if (st.NVARS != nvars || st.NDYADS != groups * persons * (persons - 1)) {
    fprintf(stderr, "%d %d\n%s", st.NVARS, st.NDYADS, script.screen_text().c_str());
    throw std::runtime_error("the generated data file was not read whole");
  }
  loaded = dataset;
}

// The observed fit of MODEL on the loaded data, all groups chosen, so that
// the permutations can be rerun on its design.
void observe(int MODEL, bool ALTLOG, int DV, bool DSP, int NVARS) {
  ScriptConsole script;
  reset_all_options();
  MAIN.reset();
  QAP.reset();
  MAINOPTS.PERMDOT = true;
  MAINOPTS.BEEP = false;
  GLMOPTS.ALTLOG = ALTLOG;
  for (int g = 1; g <= DYADSTOR.NGROUPS; ++g) {
    QAP.DOGROUP[static_cast<std::size_t>(g)] = true;
    QAP.GPSTACK[static_cast<std::size_t>(g)] = g;
  }
  QAP.NGPDO = DYADSTOR.NGROUPS;
  QAP.SOMEGPS = false;
  for (int v = X1; v <= NVARS; ++v) QAP.IVDO[static_cast<std::size_t>(v)] = true;
  MAIN.DSPMODE = DSP ? 1 : 0;
  QapChoice C;
  C.MODEL = MODEL;
  C.DVMODEL = true;
  C.GLMFLAG = MODEL != 6;
  C.DOQAP = false;
  C.DVVAR = DV;
  C.NIV = NVARS - X1 + 1;
  C.PIVOTVAR = DSP ? X1 : 0;
  C.NVARSAVE = DYADSTOR.NVARS;
  for (int d = 1; d <= DYADSTOR.NDYADS; ++d) C.DV.push_back(DYADSTOR.VARS(DV, d));
  if (run_qap_analysis(C) != AnalysisEnd::ANALYSIS_MENU || !last_qap_summary().have_design) {
    throw std::runtime_error("the observed fit failed");
  }
}

void run(benchmark::State& state, int MODEL, bool ALTLOG, int DV, int PERMS) {
  const int dataset = static_cast<int>(state.range(0));
  load(dataset);
  observe(MODEL, ALTLOG, DV, state.range(1) != 0, variables(dataset));
  MAINOPTS.NFIXPERM = PERMS;
  seed_runtime_random(1);
  ScriptConsole script;
  for (auto _ : state) {
    if (!rerun_qap_permutations()) state.SkipWithError("a permutation's fit failed");
    script.clear_output();
  }
  state.counters["perm"] = benchmark::Counter(
      static_cast<double>(PERMS), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["rows"] = static_cast<double>(last_qap_summary().NOBS);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // the process's peak so far
}

void args(benchmark::internal::Benchmark* b) {
  for (int dataset : {30, 60, 100, GROUPED})
    for (int dsp : {0, 1}) b->Args({dataset, dsp});
  b->Unit(benchmark::kMillisecond);
}

void BM_QapOls(benchmark::State& s) { run(s, 6, false, YC, 200); }
void BM_QapLogitLibrary(benchmark::State& s) { run(s, 3, false, YB, 10); }
void BM_QapLogitModule(benchmark::State& s) { run(s, 3, true, YB, 10); }
void BM_QapPoissonLibrary(benchmark::State& s) { run(s, 0, false, YN, 10); }
void BM_QapPoissonAlternate(benchmark::State& s) { run(s, 13, false, YN, 10); }
// At the documented limits (14700 records, 97 covariates and the constant):
// the time of a permutation and the peak memory of the process.
void limits(benchmark::internal::Benchmark* b) {
  b->Args({LIMITS, 0});
  b->Unit(benchmark::kMillisecond);
  b->Iterations(1);
}
void BM_QapOlsAtLimits(benchmark::State& s) { run(s, 6, false, YC, 300); }
void BM_QapLogitLibraryAtLimits(benchmark::State& s) { run(s, 3, false, YB, 1); }

// The yardstick of the logit permutation run: a plain warm-started IRLS
// kernel on the same data (the 0/1 response on the four covariates and a
// constant), with the program's stopping rule (the largest change of a
// linear predictor relative to max(1, |eta|) at most the tolerance,
// 0.001 in single precision) and iteration limit (30). Each permutation
// relabels the persons, gathers the permuted response and fits from the
// previous permutation's coefficients; the design stays where it was built
// (one column per effect, never copied) and only the coefficients come out:
// no log-likelihood, step halving, covariance or checks.
class IrlsYardstick {
 public:
  explicit IrlsYardstick(int persons) : m_(persons) {
    const int n = DYADSTOR.NDYADS;
    n_ = n;
    x_.assign(static_cast<std::size_t>(n) * P, 1.0);
    y_.resize(static_cast<std::size_t>(n));
    yp_.resize(static_cast<std::size_t>(n));
    cell_.assign(static_cast<std::size_t>(persons) * persons, -1);
    ego_.resize(static_cast<std::size_t>(n));
    alter_.resize(static_cast<std::size_t>(n));
    for (int d = 1; d <= n; ++d) {
      const auto r = static_cast<std::size_t>(d - 1);
      for (int j = 0; j < P - 1; ++j) x_[static_cast<std::size_t>(j) * n + r] = DYADSTOR.VARS(X1 + j, d);
      y_[r] = DYADSTOR.VARS(YB, d);
      ego_[r] = DYADSTOR.EGO[static_cast<std::size_t>(d)] - 1;
      alter_[r] = DYADSTOR.ALTER[static_cast<std::size_t>(d)] - 1;
      cell_[static_cast<std::size_t>(ego_[r] * persons + alter_[r])] = static_cast<int>(r);
    }
    perm_.resize(static_cast<std::size_t>(persons));
    for (int i = 0; i < persons; ++i) perm_[static_cast<std::size_t>(i)] = i;
    eta_.resize(static_cast<std::size_t>(n));
    w_.resize(static_cast<std::size_t>(n));
    fit(y_);  // the observed fit: the first start
  }
  void permutation() {
    std::shuffle(perm_.begin(), perm_.end(), gen_);
    for (int r = 0; r < n_; ++r) {
      const int pe = perm_[static_cast<std::size_t>(ego_[static_cast<std::size_t>(r)])];
      const int pa = perm_[static_cast<std::size_t>(alter_[static_cast<std::size_t>(r)])];
      yp_[static_cast<std::size_t>(r)] = y_[static_cast<std::size_t>(cell_[static_cast<std::size_t>(pe * m_ + pa)])];
    }
    fit(yp_);
  }
  int steps = 0;  // Newton steps taken, all permutations

 private:
  static constexpr int P = 5;  // four covariates and the constant
  void linear_predictor(double* eta) const {
    for (int r = 0; r < n_; ++r) eta[r] = 0.0;
    for (int j = 0; j < P; ++j) {
      const double* xj = x_.data() + static_cast<std::size_t>(j) * n_;
      for (int r = 0; r < n_; ++r) eta[r] += b_[j] * xj[r];
    }
  }
  void fit(const std::vector<double>& y) {
    const double tol = static_cast<double>(0.001F);
    linear_predictor(eta_.data());
    for (int it = 0; it < 30; ++it) {
      double g[P] = {}, info[P][P] = {};
      for (int r = 0; r < n_; ++r) {
        const double p = 1.0 / (1.0 + std::exp(-eta_[static_cast<std::size_t>(r)]));
        const double w = p * (1.0 - p);
        const double u = y[static_cast<std::size_t>(r)] - p;
        double xr[P];
        for (int j = 0; j < P; ++j) xr[j] = x_[static_cast<std::size_t>(j) * n_ + r];
        for (int j = 0; j < P; ++j) {
          g[j] += u * xr[j];
          const double wx = w * xr[j];
          for (int k = j; k < P; ++k) info[j][k] += wx * xr[k];
        }
      }
      // Cholesky of the information and the step.
      double c[P][P] = {};
      for (int j = 0; j < P; ++j) {
        for (int i = 0; i <= j; ++i) {
          double s = info[i][j];
          for (int k = 0; k < i; ++k) s -= c[k][i] * c[k][j];
          c[i][j] = i < j ? s / c[i][i] : std::sqrt(s);
        }
      }
      for (int i = 0; i < P; ++i) {
        for (int k = 0; k < i; ++k) g[i] -= c[k][i] * g[k];
        g[i] /= c[i][i];
      }
      for (int i = P - 1; i >= 0; --i) {
        for (int k = i + 1; k < P; ++k) g[i] -= c[i][k] * g[k];
        g[i] /= c[i][i];
      }
      for (int j = 0; j < P; ++j) b_[j] += g[j];
      ++steps;
      linear_predictor(w_.data());
      double change = 0.0;
      for (int r = 0; r < n_; ++r) {
        const double e = w_[static_cast<std::size_t>(r)];
        change = std::max(change, std::fabs(e - eta_[static_cast<std::size_t>(r)]) / std::max(1.0, std::fabs(e)));
      }
      std::swap(eta_, w_);
      if (change <= tol) break;
    }
  }
  int m_, n_ = 0;
  std::vector<double> x_, y_, yp_, eta_, w_;
  std::vector<int> cell_, ego_, alter_, perm_;
  double b_[P] = {};
  std::mt19937 gen_{5};
};

void BM_QapLogitYardstick(benchmark::State& state) {
  const int persons = static_cast<int>(state.range(0));
  load(persons);
  IrlsYardstick kernel(persons);
  constexpr int PERMS = 10;
  long long perms = 0;
  for (auto _ : state) {
    for (int k = 0; k < PERMS; ++k) kernel.permutation();
    perms += PERMS;
  }
  state.counters["perm"] = benchmark::Counter(
      static_cast<double>(PERMS), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["steps"] = static_cast<double>(kernel.steps) / static_cast<double>(std::max(perms, 1LL));
}
BENCHMARK(BM_QapLogitYardstick)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_QapOls)->Apply(args);
BENCHMARK(BM_QapLogitLibrary)->Apply(args);
BENCHMARK(BM_QapLogitModule)->Apply(args);
BENCHMARK(BM_QapPoissonLibrary)->Apply(args);
BENCHMARK(BM_QapPoissonAlternate)->Apply(args);
BENCHMARK(BM_QapOlsAtLimits)->Apply(limits);
BENCHMARK(BM_QapLogitLibraryAtLimits)->Apply(limits);

}  // namespace
