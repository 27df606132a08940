// The spatial model's shortcuts give every number of the plain road bit for
// bit: the objective, every pair's probability, the gradient and the moved
// vertical positions over a generated family of cases (both items, one to
// five dimensions, p at 2 and free below and above 1, shared coordinates,
// dichotomous and count data, the diagonal fitted or not, missing cells, 5 to
// 40 persons, overflows handled and not), through a sequence of evaluations
// that moves the vertical positions alone, one horizontal position, p, one
// person in every coordinate, the alphas alone, and returns to earlier
// points; with all shortcuts, each alone, and the pair terms on the pool of
// threads (2, 3 and 8 threads, every evaluation there). Whole fits as a batch
// runs them give the same screen and log text with the shortcuts on and off,
// and on a pool of three threads; a fit of 32 persons, whose evaluations
// reach the pool by its own rule, gives the same text on 1 and 4 threads
// (Release builds only: it takes minutes under the sanitizers). Whole fits
// whose tasks run side by side on 1, 2, 3 and 8 threads give the same text
// and individual-scores records.
#include "spatial/space_shortcuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "platform/parallel_map.h"
#include "platform/parallel_tasks.h"
#include "spatial/space_driver.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_strategy.h"
#include "status/stores.h"
#include "support/threads.h"

namespace kebo::testing {
namespace {

constexpr int MISS = -99;

// Sets the shortcuts for one scope and puts them back on at its end.
class ShortcutsScope {
 public:
  explicit ShortcutsScope(const SpatialShortcuts& s) { spatial_shortcuts() = s; }
  ~ShortcutsScope() { spatial_shortcuts() = SpatialShortcuts{}; }
  ShortcutsScope(const ShortcutsScope&) = delete;
  ShortcutsScope& operator=(const ShortcutsScope&) = delete;
};

struct Road {
  const char* name;
  SpatialShortcuts shortcuts;
};

// Sets the pool's threads for one scope and puts them back at its end.
class PoolScope {
 public:
  explicit PoolScope(int threads) : before_(parallel_pool().threads()) { parallel_pool().set_threads(threads); }
  ~PoolScope() { parallel_pool().set_threads(before_); }
  PoolScope(const PoolScope&) = delete;
  PoolScope& operator=(const PoolScope&) = delete;

 private:
  int before_;
};

// The roads compared with the plain one: all shortcuts, and each alone (or
// with the one it needs). The roads on the pool take every evaluation there,
// however few its pairs, and run with several numbers of threads.
std::vector<Road> shortcut_roads() {
  SpatialShortcuts mirrored_only = SpatialShortcuts::plain();
  mirrored_only.MIRRORED_DISTANCES = true;
  SpatialShortcuts persons_only = mirrored_only;
  persons_only.KEEP_PERSON_DISTANCES = true;
  SpatialShortcuts terms_only = SpatialShortcuts::plain();
  terms_only.KEEP_PAIR_TERMS = true;
  SpatialShortcuts pool_only = SpatialShortcuts::plain();
  pool_only.PARALLEL_PAIRS = true;
  pool_only.PARALLEL_FROM = 1;
  SpatialShortcuts all_on_pool = SpatialShortcuts::all();
  all_on_pool.PARALLEL_FROM = 1;
  return {{"all shortcuts", SpatialShortcuts::all()},
          {"mirrored distances, none kept", mirrored_only},
          {"mirrored distances, kept for persons who stayed", persons_only},
          {"vertical and log terms kept", terms_only},
          {"plain terms on the pool", pool_only},
          {"all shortcuts, on the pool", all_on_pool}};
}

// The threads a road runs with: several where it takes the pool, one otherwise.
std::vector<int> pool_threads(const SpatialShortcuts& s) {
  if (s.PARALLEL_PAIRS && s.PARALLEL_FROM <= 1) return {2, 3, 8};
  return {1};
}

// A linear congruential generator, so the cases need no library draws.
class Draw {
 public:
  explicit Draw(unsigned seed) : state_(seed) {}
  double uniform(double lo, double hi) {
    state_ = state_ * 1103515245u + 12345u;
    return lo + (hi - lo) * static_cast<double>((state_ >> 8) & 0xFFFFFF) / 16777216.0;
  }
  int below(int n) { return static_cast<int>(uniform(0.0, 1.0) * n); }

 private:
  unsigned state_;
};

struct KernelCase {
  bool dichot, quasi, horiz, one_alpha;
  int ndim;
  double p;
  int N;
  bool far = false;     // vertical positions more than 70 apart
  bool handle = false;  // HANDLOVF
  std::string name() const {
    std::string s = std::string(dichot ? "dichotomous" : "counts") + (quasi ? ", diagonal out" : ", diagonal fitted") +
                    (horiz ? ", item 15" : ", item 14") + (one_alpha ? ", one alpha" : ", N alphas") + ", " +
                    std::to_string(ndim) + " dims, p " + std::to_string(p) + ", N " + std::to_string(N);
    if (far) s += handle ? ", overflow handled" : ", overflow not handled";
    return s;
  }
};

// PECKCOM for the case, with a generated network: dichotomous codes 0, 1, 2,
// a 3 and the missing code here and there; counts 0..4 with missing cells,
// and (from 9 persons) one row of zeros.
void setup(const KernelCase& c, unsigned seed) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = c.N;
  pc.NDIM = c.ndim;
  pc.PMISS = MISS;
  pc.ASYMFLG = c.dichot;
  pc.BFIXFLG = c.quasi;
  pc.GSLPFLG = c.horiz;
  pc.INDBFLG = c.one_alpha;
  pc.WBGPBFLG = true;
  pc.HANDLOVF = c.handle;
  pc.SPATIAL = true;
  Draw draw(seed);
  pc.GRANDTOT = 0.0;
  for (int i = 1; i <= c.N; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= c.N; ++j) {
      int code = c.dichot ? (draw.uniform(0, 1) < 0.4 ? 1 : draw.below(2) * 2) : draw.below(5);
      if (draw.below(11) == 0) code = MISS;
      if (c.dichot && draw.below(23) == 0) code = 3;
      if (!c.dichot && c.N >= 9 && i == 4) code = 0;
      pc.matrix(i, j) = code;
      if (code != MISS) sum += code;
    }
    pc.ROWTOT[static_cast<std::size_t>(i - 1)] = sum;
    pc.GRANDTOT += sum;
  }
  pc.NFREE = space_layout(pc).NFREE;
}

// A packed vector for the case. Persons share coordinates: every fourth
// takes the first coordinate of the one before, person 5 sits on the
// reference person (all coordinates 1.0) and person 7 on person 6. With N
// alphas one is 0 (the floor) and one 5 (a probability at its bound). Far
// apart, persons 2 and 3 stand at -40 and 40.
std::vector<double> start_vector(const KernelCase& c, unsigned seed) {
  Draw draw(seed * 7u + 3u);
  SpaceParams prm;
  for (int i = 1; i <= c.N; ++i) {
    prm.a(i) = c.far ? draw.uniform(-45.0, 45.0) : draw.uniform(-2.0, 2.0);
    for (int d = 1; d <= c.ndim; ++d) prm.b(i, d) = draw.uniform(-1.5, 2.5);
    prm.alpha(i) = draw.uniform(0.1, 1.2);
    prm.delta(i) = 0.8;
  }
  for (int i = 4; i <= c.N; i += 4) prm.b(i, 1) = prm.b(i - 1, 1);
  for (int d = 1; d <= c.ndim; ++d) {
    if (c.N >= 5) prm.b(5, d) = 1.0;
    if (c.N >= 7) prm.b(7, d) = prm.b(6, d);
  }
  if (c.far) {
    prm.a(2) = -40.0;
    prm.a(3) = 40.0;
  }
  if (!c.one_alpha) {
    prm.alpha(2) = 0.0;
    prm.alpha(3) = 5.0;
  }
  prm.P = c.p;
  std::vector<double> v(static_cast<std::size_t>(PECKCOM.NFREE));
  PARAMFOLD2(prm, v.data());
  return v;
}

void append(std::vector<double>& trace, const double* x, int n) { trace.insert(trace.end(), x, x + n); }

// Everything the kernels give through a sequence of evaluations: the value,
// the flags, every probability, the vertical positions as the pass left them
// and the gradient.
std::vector<double> kernel_trace(const KernelCase& c, unsigned seed) {
  setup(c, seed);
  const SpaceLayout L = space_layout(PECKCOM);
  const std::vector<double> x = start_vector(c, seed);
  std::vector<double> vertical = x, horizontal = x, power = x;
  Draw draw(seed + 11u);
  for (int k = 0; k < L.b0; ++k) vertical[static_cast<std::size_t>(k)] += draw.uniform(-0.3, 0.3);
  for (int k = L.alpha0; k < L.p; ++k) vertical[static_cast<std::size_t>(k)] *= 0.9;
  horizontal[static_cast<std::size_t>(L.b_at(c.N, 1))] += 0.25;
  power[static_cast<std::size_t>(L.p)] *= 1.1;
  // One person moved in every coordinate (its alpha too), as the probes and
  // the single-person moves move them; then the alphas alone.
  std::vector<double> person = power;
  if (L.a0 >= 0) person[static_cast<std::size_t>(L.a_at(3))] += 0.125;
  for (int d = 1; d <= c.ndim; ++d) person[static_cast<std::size_t>(L.b_at(3, d))] -= 0.375;
  person[static_cast<std::size_t>(L.alpha_at(3))] *= 1.25;
  std::vector<double> alphas = person;
  for (int k = L.alpha0; k < L.p; ++k) alphas[static_cast<std::size_t>(k)] *= 0.75;
  const std::vector<const std::vector<double>*> sequence = {&x,      &vertical, &horizontal, &x, &power,
                                                            &power,  &person,   &alphas,     &power, &x};
  SpaceWork W;
  std::vector<double> trace;
  std::vector<double> grad(static_cast<std::size_t>(L.NFREE));
  for (const std::vector<double>* point : sequence) {
    PECKCOM.OVERFLOW = false;
    trace.push_back(SPACEFUNK(point->data(), W));
    trace.push_back(PECKCOM.OVERFLOW ? 1.0 : 0.0);
    trace.push_back(PECKCOM.INFUNK ? 1.0 : 0.0);
    for (int j = 1; j <= c.N; ++j)
      for (int i = 1; i <= c.N; ++i) trace.push_back(W.predprob(i, j));
    append(trace, W.prm.A.data(), c.N);
    PECKCOM.OVERFLOW = false;
    SDFUNC(point->data(), grad.data(), W);
    append(trace, grad.data(), L.NFREE);
    trace.push_back(PECKCOM.OVERFLOW ? 1.0 : 0.0);
  }
  return trace;
}

// The family: every combination of data, diagonal, item and alphas, with
// dimensions, p and persons turned through their values, and the overflow
// cases on top.
std::vector<KernelCase> kernel_family() {
  std::vector<KernelCase> cases;
  const int dims[] = {1, 2, 3, 5};
  const double powers[] = {2.0, 0.7, 1.5};
  const int persons[] = {5, 9, 17, 40, 12, 6, 23};
  int k = 0;
  for (bool dichot : {true, false})
    for (bool quasi : {true, false})
      for (bool horiz : {false, true})
        for (bool one_alpha : {false, true})
          for (int r = 0; r < 3; ++r, ++k)
            cases.push_back({dichot, quasi, horiz, one_alpha, dims[k % 4], powers[(k / 4 + r) % 3], persons[k % 7]});
  for (bool handle : {true, false})
    for (int N : {5, 14, 30}) cases.push_back({true, N != 14, false, N == 30, 2, handle ? 1.5 : 2.0, N, true, handle});
  return cases;
}

TEST(SpatialShortcuts, KernelsGiveThePlainNumbersBitForBit) {
  const std::vector<KernelCase> cases = kernel_family();
  int overflowed = 0;
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const KernelCase& c = cases[n];
    SCOPED_TRACE(c.name());
    const auto seed = static_cast<unsigned>(n + 1);
    std::vector<double> plain;
    {
      ShortcutsScope scope(SpatialShortcuts::plain());
      plain = kernel_trace(c, seed);
    }
    if (c.far && plain[1] == 1.0) ++overflowed;  // the first evaluation's OVERFLOW
    for (const Road& road : shortcut_roads()) {
      for (int threads : pool_threads(road.shortcuts)) {
        SCOPED_TRACE(::testing::Message() << road.name << ", " << threads << " threads");
        ShortcutsScope scope(road.shortcuts);
        PoolScope pool(threads);
        const std::vector<double> fast = kernel_trace(c, seed);
        ASSERT_EQ(fast.size(), plain.size());
        std::size_t first = 0;
        while (first < fast.size() && std::memcmp(&fast[first], &plain[first], sizeof(double)) == 0) ++first;
        EXPECT_EQ(first, fast.size()) << "first difference at entry " << first << ": " << fast[first] << " against "
                                      << plain[first];
      }
    }
  }
  EXPECT_EQ(overflowed, 6);  // every overflow case passed the guard
  PECKCOM.reset();
}

// The vertical pass of an overflow case does pass the guard (the cases above
// are not vacuous) and, handled, moves positions the two roads leave alike.
TEST(SpatialShortcuts, OverflowCasesPassTheGuard) {
  for (bool handle : {true, false}) {
    SCOPED_TRACE(handle);
    const KernelCase c{true, true, false, false, 2, 2.0, 14, true, handle};
    setup(c, 5u);
    const std::vector<double> x = start_vector(c, 5u);
    SpaceWork W;
    PECKCOM.OVERFLOW = false;
    const double value = SPACEFUNK(x.data(), W);
    EXPECT_TRUE(PECKCOM.OVERFLOW);
    if (handle) {
      EXPECT_GT(value, 0.0);
      double lo = W.prm.a(1), hi = W.prm.a(1);
      for (int i = 1; i <= c.N; ++i) {
        lo = std::min(lo, W.prm.a(i));
        hi = std::max(hi, W.prm.a(i));
      }
      EXPECT_LE(hi - lo, 140.0);  // by hand: each position within 70 of the first that met it
    } else {
      EXPECT_EQ(value, 0.0);
    }
  }
  PECKCOM.reset();
}

// The network of GROUP in the family data FILE (records: group, ego, alter,
// tie), persons numbered 100 group + i, as a column-major 100 x 100 matrix.
std::vector<int> read_network(const std::string& file, int group) {
  std::vector<int> m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  FILE* in = std::fopen((std::string(KEBO_FAMILY_DATA) + "/" + file + ".dat").c_str(), "r");
  if (in == nullptr) return m;
  char line[256];
  for (int skip = 0; skip < 2; ++skip) {
    if (std::fgets(line, sizeof line, in) == nullptr) break;
  }
  int g = 0, ego = 0, alter = 0, tie = 0;
  while (std::fscanf(in, "%d %d %d %d", &g, &ego, &alter, &tie) == 4) {
    if (g != group) continue;
    const int i = ego - 100 * group, j = alter - 100 * group;
    m[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM] = tie;
  }
  std::fclose(in);
  return m;
}

// A count network of N persons: counts 0..3 likelier between near person
// numbers, every 13th cell missing.
std::vector<int> count_network(int N) {
  std::vector<int> m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  Draw draw(20261213u);
  int cell = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      const int gap = std::abs(i - j);
      const int v = ++cell % 13 == 0 ? MISS : static_cast<int>(draw.uniform(0.0, 4.0) / (1.0 + gap / 3.0));
      m[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM] = v;
    }
  return m;
}

struct FitCase {
  const char* name;
  std::vector<int> matrix;
  int N, item, ndim;
  bool fixp, quasi, dichot, handle;
  const char* answers;  // the method, C or S
};

// The screen and log text of the fit as a batch runs it, and its
// individual-scores records.
std::string fit_text(const FitCase& f) {
  std::vector<int> ego(static_cast<std::size_t>(NETDIM));
  for (int i = 0; i < NETDIM; ++i) ego[static_cast<std::size_t>(i)] = 201 + i;
  PECKOPTS.reset();
  SIMPOPTS.reset();
  SpaceCall call;
  call.INMATRIX = f.matrix.data();
  call.N = f.N;
  call.MODEL = f.item;
  call.NETNUM = 2;
  call.BATCH = true;
  call.MISSVAL = MISS;
  call.PECKEGO = ego.data();
  call.NDIM = f.ndim;
  call.QUASI = f.quasi;
  call.DICHOT = f.dichot;
  call.FIXP = f.fixp;
  call.HANDLE = f.handle;
  PECKOPTS.INDSCORE = true;
  std::ostringstream ind;
  call.IND = &ind;
  ScriptConsole sc(f.answers);
  double pfix = 2.0, misspct = 0.0;
  SPACE1(call, pfix, misspct);
  return sc.screen_text() + "\n---- log ----\n" + sc.log_text() + "\n---- .Ind ----\n" + ind.str();
}

TEST(SpatialShortcuts, WholeFitsPrintTheSameTextWithTheShortcutsOnAndOff) {
  const std::vector<FitCase> fits = {
      {"10 persons, item 14, 2 dims, p free, conjugate gradients", read_network("fam14free", 1), 10, 14, 2, false,
       true, true, false, "C\n"},
      {"15 persons, item 15, 2 dims, p fixed, conjugate gradients", read_network("fam15fix", 2), 15, 15, 2, true,
       true, true, false, "C\n"},
      {"8 persons, counts, item 14, 1 dim, diagonal fitted, overflow handling on, simplex", count_network(8), 8, 14, 1,
       false, false, false, true, "S\n"},
  };
  for (const FitCase& f : fits) {
    SCOPED_TRACE(f.name);
    std::string plain;
    {
      ShortcutsScope scope(SpatialShortcuts::plain());
      plain = fit_text(f);
    }
    std::string fast;
    {
      ShortcutsScope scope(SpatialShortcuts::all());
      fast = fit_text(f);
    }
    EXPECT_NE(plain.find("Final likelihood:"), std::string::npos);
    EXPECT_EQ(fast, plain);
    // Every evaluation's pairs on a pool of three threads.
    SpatialShortcuts on_pool = SpatialShortcuts::all();
    on_pool.PARALLEL_FROM = 1;
    ShortcutsScope scope(on_pool);
    PoolScope pool(3);
    EXPECT_EQ(fit_text(f), plain) << "on the pool";
  }
  PECKCOM.reset();
  PECKOPTS.reset();
  SIMPOPTS.reset();
}

// A network of N persons on a circle with statuses by number: ties likelier
// between near persons and towards higher status; every 29th cell missing.
std::vector<int> circle_network(int N) {
  std::vector<int> m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  Draw draw(20261214u);
  int cell = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      const double near = 0.5 * (1.0 + std::cos(6.283185307179586 * (i - j) / N));
      const double up = 1.0 / (1.0 + std::exp(-(j - i) / 10.0));
      const int v = ++cell % 29 == 0 ? MISS : (draw.uniform(0.0, 1.0) < 0.85 * near * up + 0.05 ? 1 : 0);
      m[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM] = v;
    }
  return m;
}

// CIRCLE with a tie on the diagonal cell of every third person.
std::vector<int> with_diagonal_ties(std::vector<int> circle, int N) {
  for (int i = 3; i <= N; i += 3) circle[static_cast<std::size_t>(i - 1) * (NETDIM + 1)] = 1;
  return circle;
}

// The tasks of a fit (the two roads, the extra starts, the single-person
// moves from several ends, the runners-up) run side by side on as many
// threads as there are; the fit's every line and record are those of one
// thread. Sizes, items, dimensions, p fixed and free, the diagonal fitted,
// both methods, and overflows handled (whose tasks run in order).
TEST(SpatialShortcuts, WholeFitsPrintTheSameTextForAnyNumberOfThreads) {
  std::vector<FitCase> fits = {
      {"9 persons, item 14, 1 dim, p free, conjugate gradients", circle_network(9), 9, 14, 1, false, true, true, false,
       "C\n"},
      {"8 persons, item 15, 2 dims, p fixed, diagonal fitted", with_diagonal_ties(circle_network(8), 8), 8, 15, 2,
       true, false, true, false, "C\n"},
      {"7 persons, item 14, 2 dims, p free, simplex", circle_network(7), 7, 14, 2, false, true, true, false, "S\n"},
      {"8 persons, item 14, 1 dim, p fixed, overflows handled", circle_network(8), 8, 14, 1, true, true, true, true,
       "C\n"},
  };
#ifndef KEBO_SANITIZED
  fits.push_back({"10 persons, item 14, 2 dims, p free", read_network("fam14free", 1), 10, 14, 2, false, true, true,
                  false, "C\n"});
  fits.push_back({"15 persons, item 15, 2 dims, p fixed", read_network("fam15fix", 2), 15, 15, 2, true, true, true,
                  false, "C\n"});
  fits.push_back({"24 persons, item 14, 3 dims, p free, diagonal fitted", with_diagonal_ties(circle_network(24), 24),
                  24, 14, 3, false, false, true, false, "C\n"});
#endif
  for (const FitCase& f : fits) {
    SCOPED_TRACE(f.name);
    std::string one;
    {
      TaskThreads tasks(1);
      one = fit_text(f);
    }
    EXPECT_NE(one.find("Final likelihood:"), std::string::npos);
    EXPECT_GT(one.size(), one.find("---- .Ind ----") + 40) << "the records were written";
    for (int threads : {2, 3, 8}) {
      TaskThreads tasks(threads);
      EXPECT_EQ(fit_text(f), one) << threads << " threads";
    }
  }
  PECKCOM.reset();
  PECKOPTS.reset();
  SIMPOPTS.reset();
}

// The main road reaches its end first and goes on through the last stages
// while the first road still runs; the first road then ends lower (this
// network's does), so that work is abandoned and the last stages run from
// the first road's end: the fit is the one of one thread. The seam holds the
// first road until the main road has gone ahead, and the main road's last
// stages until the first road has told its end.
TEST(SpatialShortcuts, WorkAheadOfALowerFirstRoadIsAbandoned) {
  const FitCase f{"6 persons, item 14, 1 dim, p fixed", read_network("fam14fix", 1), 6, 14, 1, true, true, true, false,
                  "C\n"};
  std::string one;
  {
    TaskThreads tasks(1);
    one = fit_text(f);
  }
  std::mutex m;
  std::condition_variable changed;
  bool ahead = false, told = false;
  std::vector<RoadEvent> seen;
  road_events() = [&](RoadEvent e, int) {
    std::unique_lock<std::mutex> lock(m);
    seen.push_back(e);
    if (e == RoadEvent::FIRST_ROAD_ENDED) changed.wait_for(lock, std::chrono::seconds(60), [&] { return ahead; });
    if (e == RoadEvent::FIRST_ROAD_TOLD) told = true;
    if (e == RoadEvent::MAIN_ROAD_AHEAD) {
      ahead = true;
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(60), [&] { return told; });
    }
    changed.notify_all();
  };
  std::string two;
  {
    TaskThreads tasks(2);
    two = fit_text(f);
  }
  road_events() = nullptr;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.back(), RoadEvent::FIRST_ROAD_TOLD) << "the main road went ahead before the first road told its end";
  EXPECT_EQ(two, one);
  PECKCOM.reset();
  PECKOPTS.reset();
  SIMPOPTS.reset();
}

// A seam that holds the first road's end until the main road has gone
// ahead and finished its last stages, recording every event and the
// iterations it was told.
struct HeldFirstRoad {
  std::mutex m;
  std::condition_variable changed;
  bool done = false;
  std::vector<std::pair<RoadEvent, int>> seen;
  HeldFirstRoad() {
    road_events() = [this](RoadEvent e, int iterations) {
      std::unique_lock<std::mutex> lock(m);
      seen.emplace_back(e, iterations);
      if (e == RoadEvent::FIRST_ROAD_ENDED) changed.wait_for(lock, std::chrono::seconds(120), [this] { return done; });
      if (e == RoadEvent::MAIN_LAST_STAGES_ENDED) done = true;
      changed.notify_all();
    };
  }
  ~HeldFirstRoad() { road_events() = nullptr; }
  int iterations_at(RoadEvent e) const {
    for (const auto& [event, n] : seen)
      if (event == e) return n;
    return -1;
  }
};

// The main road finishes its last stages before the first road ends, and
// the first road then ends lower (this network's does): the work done ahead
// is set aside and the last stages run from the first road's end, so the fit
// is the one of one thread.
TEST(SpatialShortcuts, LastStagesFinishedAheadOfALowerFirstRoadAreSetAside) {
  const FitCase f{"6 persons, item 14, 1 dim, p fixed", read_network("fam14fix", 1), 6, 14, 1, true, true, true, false,
                  "C\n"};
  std::string one;
  {
    TaskThreads tasks(1);
    one = fit_text(f);
  }
  std::string two;
  HeldFirstRoad held;
  {
    TaskThreads tasks(2);
    two = fit_text(f);
  }
  ASSERT_EQ(held.seen.size(), 4u);
  EXPECT_EQ(held.seen[2].first, RoadEvent::MAIN_LAST_STAGES_ENDED);
  EXPECT_EQ(held.seen[3].first, RoadEvent::FIRST_ROAD_TOLD);
  EXPECT_EQ(two, one);
  PECKCOM.reset();
  PECKOPTS.reset();
  SIMPOPTS.reset();
}

// The iteration count printed where the main road went ahead and its last
// stages were kept: theirs plus the first road's, each as the road's task
// told it.
TEST(SpatialShortcuts, ThePrintedIterationsHoldTheFirstRoadsWhereTheMainRoadWentAhead) {
  const FitCase f{"9 persons, item 14, 1 dim, p free", circle_network(9), 9, 14, 1, false, true, true, false, "C\n"};
  std::string text;
  HeldFirstRoad held;
  {
    TaskThreads tasks(2);
    text = fit_text(f);
  }
  const int first = held.iterations_at(RoadEvent::FIRST_ROAD_ENDED);
  const int last = held.iterations_at(RoadEvent::MAIN_LAST_STAGES_ENDED);
  ASSERT_GT(first, 0);
  ASSERT_GT(last, 0);
  const std::string label = text.find(" Converged at iteration: ") != std::string::npos ? " Converged at iteration: "
                                                                                      : " Stopped, at iteration ";
  const std::size_t at = text.find(label);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::atoi(text.c_str() + at + label.size()), first + last);
  PECKCOM.reset();
  PECKOPTS.reset();
  SIMPOPTS.reset();
}

TEST(SpatialShortcuts, ALargeFitPrintsTheSameTextOnOneThreadAndOnFour) {
#ifdef KEBO_SANITIZED
  GTEST_SKIP() << "a fit of 32 persons is tested in a Release build";
#endif
  const FitCase f{"32 persons, item 14, 2 dims, p free", circle_network(32), 32, 14, 2, false, true, true, false,
                  "C\n"};
  std::string one;
  {
    PoolScope pool(1);
    TaskThreads tasks(1);
    one = fit_text(f);
  }
  TaskThreads tasks(4);
  PoolScope pool(4);
  EXPECT_NE(one.find("Final likelihood:"), std::string::npos);
  EXPECT_EQ(fit_text(f), one);
  PECKCOM.reset();
  PECKOPTS.reset();
  SIMPOPTS.reset();
}

}  // namespace
}  // namespace kebo::testing
