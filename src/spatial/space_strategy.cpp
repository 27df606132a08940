#include "spatial/space_strategy.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "spatial/space_bfgs.h"
#include "spatial/space_moving.h"
#include "spatial/space_search.h"

namespace kebo {

using namespace strategy;

namespace {

// The last rounds of a fit: while a BFGS run from the end to optim's rule
// gains more than SPACE_BFGS_GAIN, the fit goes on from the run's end, in at
// most FINAL_ROUNDS rounds.
constexpr int FINAL_ROUNDS = 10;
// The closing rounds: while a descent of the test of a minimum gains more
// than SPACE_BFGS_GAIN, the fit goes on from its end, in at most
// CLOSING_ROUNDS rounds (LARGE_CLOSING_ROUNDS for a large fit, where a round
// takes seconds; a fit that still gains after them says it stopped short).
// The rounds by the descents in the model's own parameters alone take
// OWN_CLOSING_ROUNDS, as they always did.
constexpr int CLOSING_ROUNDS = 40;
constexpr int LARGE_CLOSING_ROUNDS = 4;
constexpr int OWN_CLOSING_ROUNDS = 10;
// Then the rounds by every descent go on from their end while one gains more
// than SPACE_BFGS_GAIN, whatever the size of the fit; ALL_ROUNDS_MOST only
// guards against a fit that would gain by more than the bound for ever (a
// fit that still gains after them says it stopped short, while it gained).
constexpr int ALL_ROUNDS_MOST = 200;
// The first road's extra starts and simplex rounds take FIRST_ROAD_RUNS BFGS
// runs each, and its runs stop where the analytic gradient's largest entry
// is within the bound; it takes FIRST_ROAD_POLISH_ROUNDS simplex rounds at
// most, whatever the size of the fit.
constexpr int FIRST_ROAD_RUNS = 10;
constexpr int FIRST_ROAD_POLISH_ROUNDS = 10;

// One fit on its way through the stages: the problem, the minimiser's end,
// the main road's state and the first road's, the runners-up of the extra
// starts, the report's flags, and the marks that later stages compare with.
struct Fit {
  Fit(const SpaceProblem& p, bool after_cg, const std::vector<double>& start, SpaceState main, SpaceState first_road)
      : P(p), AFTER_CG(after_cg), START(start), s(std::move(main)), first(std::move(first_road)) {}
  const SpaceProblem& P;
  bool AFTER_CG;
  const std::vector<double>& START;
  SpaceState s;       // the main road, then the fit's end
  SpaceState first;   // the first road
  bool first_handed = false, first_from_null = false, first_polished = false;
  Runners runners;
  SpaceFitReport r;   // the flags of the stages
  double bfgs_gain = 0.0;  // what the last BFGS run to optim's rule from the end gained
  // The descents by which r.verdict judged the end s (none: r.verdict is not a test at s).
  std::optional<SpaceDescents> judged_by;
  double spread_before = 0.0;  // spread_of at the end before the last rounds
  double before_valleys = 0.0;  // the value before the stages that look for lower valleys
};

// The start of either road from S: after the conjugate gradients (AFTER_CG)
// an end that is not a minimum by the test STOP goes on by BFGS, and BFGS
// also runs from START (the better end kept); an end above the null model
// goes on from the null model's values. Whether each happened.
std::pair<bool, bool> hand_over(const SpaceProblem& P, SpaceState& S, bool AFTER_CG,
                                const std::vector<double>& START, StopTest STOP) {
  const double slope = STOP == StopTest::GRADIENT ? gradient_slope(P, S.X.data())
                                                  : probe_edges(P, S.X.data(), /*SHARED=*/false).fall;
  const bool handed = AFTER_CG && !(slope <= SPACE_GRADIENT_BOUND);
  if (handed) {
    descend(P, S, DESCENT_RUNS, STOP);
    fit_from_keep_better(P, S, START, DESCENT_RUNS, STOP);
  }
  const std::vector<double> null_moving = null_model_start(P);
  const double null_value = P.value(null_moving.data());
  const bool from_null = S.value > null_value;
  if (from_null) {
    S.X = null_moving;
    S.value = null_value;
    descend(P, S, DESCENT_RUNS, STOP);
  }
  return {handed, from_null};
}

// The first road, the one fits took before the random starts, single-person
// moves and edge steps were added: the hand-over (first_hand_over), BFGS fits
// from the spread starts and rounds of the downhill simplex, every BFGS fit
// standing where the analytic gradient's largest entry is within the bound.
// Its end is kept among the candidates, so no fit ends above it.
constexpr Road FIRST_ROAD{FIRST_ROAD_RUNS, StopTest::GRADIENT};

void first_hand_over(Fit& f) {
  std::tie(f.first_handed, f.first_from_null) = hand_over(f.P, f.first, f.AFTER_CG, f.START, FIRST_ROAD.stop);
}

void first_road(Fit& f) {
  const Road road = FIRST_ROAD;
  const double before_spread = f.first.value;
  Runners runners;
  spread_starts(f.P, f.first, f.START, runners, road);
  // The best extra start goes on as far as the hand-over does.
  if (f.first.value < before_spread) descend(f.P, f.first, DESCENT_RUNS, road.stop);
  f.first_polished = simplex_rounds(f.P, f.first, FIRST_ROAD_POLISH_ROUNDS, road);
  if (f.first_polished) descend(f.P, f.first, DESCENT_RUNS, road.stop);
}

// The main road's start: the hand-over, judged by the one-sided differences.
void main_hand_over(Fit& f) {
  std::tie(f.r.handed, f.r.from_null) = hand_over(f.P, f.s, f.AFTER_CG, f.START, StopTest::SLOPE);
}

// The extra starts of the main road: spread, evenly spread, other powers,
// reshaped, and drawn at random; their lowest ends are the runners-up.
void extra_starts(Fit& f) {
  const double before_spread = f.s.value;
  f.runners.offer(f.s.value, f.s.X);
  spread_starts(f.P, f.s, f.START, f.runners, Road{});
  random_starts(f.P, f.s, f.runners);
  // The best extra start goes on as far as the hand-over does.
  if (f.s.value < before_spread) descend(f.P, f.s, DESCENT_RUNS);
}

// Single-person moves from the best end, and from the next best ends of the
// extra starts in other valleys, each gone on as far first.
// The moves from each end run side by side; their ends are taken in order.
void single_moves(Fit& f) {
  const double before_moves = f.s.value;
  const int rounds = move_rounds(f.P);
  const std::size_t ends = std::max<std::size_t>(1, std::min(f.runners.ends().size(), move_starts(f.P)));
  std::vector<SpaceState> moved(ends);
  side_by_side(f.P, static_cast<int>(ends), [&](const SpaceProblem& Q, int t) {
    const auto k = static_cast<std::size_t>(t);
    if (k == 0) {
      SpaceState y{f.s.X, f.s.value, 0};
      person_moves(Q, y, rounds, /*PERSON_ONE=*/false);
      moved[0] = std::move(y);
      return;
    }
    SpaceState y{f.runners.ends()[k].second, f.runners.ends()[k].first, 0};
    descend(Q, y, DESCENT_RUNS);
    person_moves(Q, y, rounds, /*PERSON_ONE=*/false);
    moved[k] = std::move(y);
  });
  f.s.iterations += moved[0].iterations;
  f.s.X = std::move(moved[0].X);
  f.s.value = moved[0].value;
  for (std::size_t k = 1; k < ends; ++k) {
    SpaceState& y = moved[k];
    f.s.iterations += y.iterations;
    if (y.value < f.s.value) {
      f.s.X = std::move(y.X);
      f.s.value = y.value;
    }
  }
  f.r.moved = f.s.value < before_moves;
}

void polish(Fit& f) {
  f.r.polished = simplex_rounds(f.P, f.s, polish_rounds(f.P), Road{});
  if (f.r.polished) descend(f.P, f.s, DESCENT_RUNS);
}

// The first road folded into the fit F (F.first holds its end): its
// iterations added, its hand-over noted, and its end taken where lower than
// F's (the main road's single-person moves then lowered nothing that stays).
// The one place the first road enters the fit, whichever task ran the main
// road's last stages.
void fold_first_road(Fit& f) {
  f.s.iterations += f.first.iterations;
  f.r.handed = f.r.handed || f.first_handed;
  f.r.from_null = f.r.from_null || f.first_from_null;
  if (f.first.value < f.s.value) {
    f.s.X = f.first.X;
    f.s.value = f.first.value;
    f.r.polished = f.first_polished;
    f.r.moved = false;
  }
}

// The lower of the two roads' ends goes on.
void lower_road(Fit& f) {
  fold_first_road(f);
  f.spread_before = spread_of(f.P, f.s.X);
}

// The last rounds from the end: steps across the edges, then a BFGS run to
// optim's rule; while that run gains more than SPACE_BFGS_GAIN the fit goes
// on from the run's end (more edge steps, BFGS), at most FINAL_ROUNDS times.
// Persons that drift ever further out (no finite minimum) keep the runs
// gaining. Records what the last run gained.
void final_rounds(Fit& f) {
  const int runs = edge_runs(f.P);
  for (int round = 1;; ++round) {
    if (edge_steps(f.P, f.s, runs)) f.r.edged = true;
    std::vector<double> y = f.s.X;
    const BfgsOutcome out = variable_metric(y, f.P.value, f.P.gradient, SPACE_BFGS_RELTOL, SPACE_BFGS_MAXIT);
    f.s.iterations += out.iterations;
    f.bfgs_gain = f.s.value - out.value;
    if (!(f.bfgs_gain > SPACE_BFGS_GAIN)) break;
    f.s.X = y;
    f.s.value = out.value;
    f.r.went_on = true;
    if (round == FINAL_ROUNDS) break;
    descend(f.P, f.s, DESCENT_RUNS);
  }
}

void regroup(Fit& f) {
  f.before_valleys = f.s.value;
  f.r.regrouped = group_moves(f.P, f.s, group_rounds(f.P));
}

void runners(Fit& f) {
  if (runners_up(f.P, f.s, f.runners)) f.r.runners_up = true;
}

void kick(Fit& f) { f.r.kicked = kicks(f.P, f.s, kick_count(f.P), kick_runs(f.P)); }

// Where the stages that look for lower valleys gained, the last rounds go on
// from their end, so the end is judged after them.
void rounds_after_valleys(Fit& f) {
  if (f.s.value < f.before_valleys) final_rounds(f);
}

// The stretches start from that end, so their end is judged against it after
// the last BFGS runs (which may carry drifting persons further out).
void stretch(Fit& f) {
  f.r.stretched = stretches(f.P, f.s, move_rounds(f.P));
  if (f.r.stretched) {
    final_rounds(f);
    // Those rounds can end where a stretch lowers the value again.
    if (stretch_steps(f.P, f.s)) final_rounds(f);
  }
}

void move_results(Fit& to, Fit& from);

// The closing rounds: the test of a minimum at the end (its descents WHICH);
// while one of its descents gains more than SPACE_BFGS_GAIN, the fit goes on
// from the lowest of their ends by BFGS and the last rounds, and the test is
// made again.
void closing_rounds_of(Fit& f, SpaceDescents WHICH) {
  const bool every = WHICH == SpaceDescents::ALL || WHICH == SpaceDescents::ALL_ONE_START ||
                     WHICH == SpaceDescents::ALL_TWO_STARTS;
  const bool whole = every || WHICH == SpaceDescents::ALL_BUT_RESCALED;
  const int rounds = WHICH == SpaceDescents::FIRST_FIVE ? OWN_CLOSING_ROUNDS
                     : whole                            ? ALL_ROUNDS_MOST
                     : large_fit(f.P)                   ? LARGE_CLOSING_ROUNDS
                                                        : CLOSING_ROUNDS;
  for (int round = 1; round <= rounds; ++round) {
    // At the end of the rounds by the first ten descents their verdict
    // stands, and only the later descents run; at the end of the rounds by
    // every descent but RESCALED, or by every descent with RESCALED from
    // fewer starts, only RESCALED runs.
    const SpaceVerdict known = f.r.verdict;
    const auto judged_by = [&f](SpaceDescents d) { return f.judged_by == d; };
    const bool known_here = (whole && judged_by(SpaceDescents::FIRST_TEN)) ||
                            (every && judged_by(SpaceDescents::ALL_BUT_RESCALED)) ||
                            ((WHICH == SpaceDescents::ALL || WHICH == SpaceDescents::ALL_TWO_STARTS) &&
                             judged_by(SpaceDescents::ALL_ONE_START)) ||
                            (WHICH == SpaceDescents::ALL && judged_by(SpaceDescents::ALL_TWO_STARTS));
    f.r.verdict = test_of_minimum(f.P, f.s.X, f.s.value, f.bfgs_gain, WHICH, known_here ? &known : nullptr);
    f.judged_by = WHICH;
    const SpaceDescentEnd* lower = f.r.verdict.lowest_end();
    if (lower == nullptr) return;
    f.s.X = lower->at;
    f.s.value = lower->value;
    const int lowest = f.r.verdict.lowest;
    (lowest == static_cast<int>(SpaceDescent::RESCALED) ? f.r.rescaled
     : lowest == static_cast<int>(SpaceDescent::WALL)   ? f.r.walled
                                                         : f.r.closed) = true;
    f.judged_by.reset();
    descend(f.P, f.s, DESCENT_RUNS);
    final_rounds(f);
  }
}

// The closing rounds by the descents in the model's own parameters alone
// (the rounds as they were before the scaled descents) run from the same end
// as the rounds by the first ten descents, side by side, and their end is
// kept as a candidate: where it is the lower, the rounds by the first ten
// go on from it. Each round goes to the lowest end it sees, so either series
// can end above the other; the fit ends at or below both. Then the rounds by
// every descent but RESCALED go on from there while one gains (the later
// descents only ever go on from that end, so no fit ends above it); and from
// their end, where they ended judged, the rounds by every descent: RESCALED
// first, and only where it gains more than SPACE_BFGS_GAIN does the fit go on
// (so a fit ends where it did without that descent, or lower). RESCALED
// refits the factors from the rescaled ones alone in those rounds, as it did
// before; from their end, where they ended judged, the rounds by every
// descent with RESCALED refitting from the end's own factors too, and from
// theirs, with RESCALED refitting from the neighbour's factors as well, each
// going on only where it gains (so a fit ends where it did before, or lower).
void closing_rounds(Fit& f) {
  Fit own(f.P, f.AFTER_CG, f.START, SpaceState{}, SpaceState{});
  Fit all(f.P, f.AFTER_CG, f.START, SpaceState{}, SpaceState{});
  side_by_side(f.P, 2, [&](const SpaceProblem& Q, int t) {
    Fit from(f);
    Fit g(Q, f.AFTER_CG, f.START, SpaceState{}, SpaceState{});
    move_results(g, from);
    closing_rounds_of(g, t == 0 ? SpaceDescents::FIRST_FIVE : SpaceDescents::FIRST_TEN);
    move_results(t == 0 ? own : all, g);
  });
  if (own.s.value < all.s.value) {
    move_results(f, own);
    f.judged_by.reset();
    closing_rounds_of(f, SpaceDescents::FIRST_TEN);
  } else {
    move_results(f, all);
  }
  // Each series goes on from the end of the one before where that one ended judged.
  constexpr SpaceDescents LATER[] = {SpaceDescents::ALL_BUT_RESCALED, SpaceDescents::ALL_ONE_START,
                                     SpaceDescents::ALL_TWO_STARTS, SpaceDescents::ALL};
  closing_rounds_of(f, LATER[0]);
  for (std::size_t k = 1; k < std::size(LATER) && f.judged_by == LATER[k - 1]; ++k) closing_rounds_of(f, LATER[k]);
}

// A stage: what it does, and the function.
struct Stage {
  const char* what;
  void (*run)(Fit&);
};

// The order of the stages: the first road's hand-over (first_hand_over);
// then, side by side, the rest of the first road (first_road) and the main
// road's stages MAIN_ROAD; then, from the lower of the two roads' ends,
// LAST_STAGES.
constexpr Stage MAIN_ROAD[] = {
    {"the hand-over, or the null model", main_hand_over},
    {"extra starts: spread, Halton, powers, reshaped, random", extra_starts},
    {"single-person moves from the best end and the runners-up", single_moves},
    {"rounds of the downhill simplex", polish},
};

constexpr Stage LAST_STAGES[] = {
    {"the lower of the two roads", lower_road},
    {"steps across the edges, BFGS runs to optim's rule", final_rounds},
    {"moves of many persons at once", regroup},
    {"the runners-up of the extra starts", runners},
    {"kicks of basin hopping", kick},
    {"the last rounds again where the valleys gained", rounds_after_valleys},
    {"stretches, steps along the stretch path, the last rounds again", stretch},
    {"the test of a minimum, going on from its descents while they gain", closing_rounds},
};

// Thrown by the values of a task that was abandoned.
struct Abandoned {};

// P whose values and gradients throw Abandoned once STOP is set; its fresh
// copies too.
SpaceProblem abandonable(SpaceProblem P, const std::shared_ptr<std::atomic<bool>>& STOP) {
  P.value = [value = std::move(P.value), STOP](const double* x) {
    if (STOP->load(std::memory_order_relaxed)) throw Abandoned{};
    return value(x);
  };
  P.gradient = [gradient = std::move(P.gradient), STOP](const double* x, double* g) {
    if (STOP->load(std::memory_order_relaxed)) throw Abandoned{};
    gradient(x, g);
  };
  if (P.flat_gradient) {
    P.flat_gradient = [gradient = std::move(P.flat_gradient), STOP](const double* x, double* g) {
      if (STOP->load(std::memory_order_relaxed)) throw Abandoned{};
      gradient(x, g);
    };
  }
  if (P.fresh) P.fresh = [fresh = std::move(P.fresh), STOP] { return abandonable(fresh(), STOP); };
  if (P.plain_sums) P.plain_sums = [plain = std::move(P.plain_sums), STOP] { return abandonable(plain(), STOP); };
  return P;
}

// The states and marks of FROM, moved to TO (the problem and the start stay
// TO's own).
void move_results(Fit& to, Fit& from) {
  to.s = std::move(from.s);
  to.first = std::move(from.first);
  to.first_handed = from.first_handed;
  to.first_from_null = from.first_from_null;
  to.first_polished = from.first_polished;
  to.runners = std::move(from.runners);
  to.r = std::move(from.r);
  to.bfgs_gain = from.bfgs_gain;
  to.judged_by = from.judged_by;
  to.spread_before = from.spread_before;
  to.before_valleys = from.before_valleys;
}

// What the two roads' tasks tell each other: each road's end value once it
// is reached.
struct Meeting {
  std::mutex lock;
  std::optional<double> first, main;
  std::shared_ptr<std::atomic<bool>> abandon = std::make_shared<std::atomic<bool>>(false);
};

// What the two roads reached: the first road's end; the main road's end
// before LAST_STAGES; and, where the main road went ahead and its task ran
// LAST_STAGES to their end without being abandoned (WENT_ON), the fit they
// reached, the first road not yet folded in.
struct RoadEnds {
  explicit RoadEnds(const Fit& f)
      : first(f.P, f.AFTER_CG, f.START, SpaceState{}, SpaceState{}),
        main(f.P, f.AFTER_CG, f.START, SpaceState{}, SpaceState{}),
        last(f.P, f.AFTER_CG, f.START, SpaceState{}, SpaceState{}) {}
  Fit first, main, last;
  bool went_on = false;
};

// The two roads side by side from F (after the first road's hand-over, which
// has made an evaluation, so the likelihood's switches stand as they will for
// every later stage; neither road reads what the other writes). The main road
// usually ends lower, and its task then goes on through LAST_STAGES from its
// own end while the first road may still run (lower_road finds no lower first
// road there). Where the first road ends lower after all, that work is
// abandoned (and, where it was done before the first road ended, set aside by
// the caller).
RoadEnds two_roads(const Fit& f) {
  RoadEnds ends(f);
  Meeting meet;
  side_by_side(f.P, 2, [&](const SpaceProblem& Q, int t) {
    Fit g(Q, f.AFTER_CG, f.START, SpaceState{}, f.first);
    if (t == 0) {
      g.first_handed = f.first_handed;
      g.first_from_null = f.first_from_null;
      first_road(g);
      if (road_events()) road_events()(RoadEvent::FIRST_ROAD_ENDED, g.first.iterations);
      {
        std::lock_guard<std::mutex> hold(meet.lock);
        meet.first = g.first.value;
        if (meet.main && *meet.first < *meet.main) meet.abandon->store(true);
      }
      if (road_events()) road_events()(RoadEvent::FIRST_ROAD_TOLD, g.first.iterations);
      move_results(ends.first, g);
      return;
    }
    g.s = f.s;
    for (const Stage& stage : MAIN_ROAD) stage.run(g);
    bool ahead = false, first_known = false;
    {
      std::lock_guard<std::mutex> hold(meet.lock);
      meet.main = g.s.value;
      first_known = meet.first.has_value();
      ahead = !(first_known && *meet.first < *meet.main);
    }
    ends.main.s = g.s;
    ends.main.r = g.r;
    ends.main.runners = g.runners;
    if (!ahead) return;
    if (!first_known && road_events()) road_events()(RoadEvent::MAIN_ROAD_AHEAD, g.s.iterations);
    const SpaceProblem R = abandonable(Q, meet.abandon);
    Fit h(R, f.AFTER_CG, f.START, SpaceState{}, SpaceState{{}, std::numeric_limits<double>::infinity(), 0});
    h.s = std::move(g.s);
    h.r = g.r;
    h.runners = std::move(g.runners);
    try {
      for (const Stage& stage : LAST_STAGES) stage.run(h);
    } catch (const Abandoned&) {
      return;
    }
    if (!first_known && road_events()) road_events()(RoadEvent::MAIN_LAST_STAGES_ENDED, h.s.iterations);
    move_results(ends.last, h);
    ends.went_on = true;
  });
  return ends;
}

// The two roads, then LAST_STAGES from the lower end: the work the main
// road's task did ahead is kept where the first road did not end lower, and
// the first road is folded into it; otherwise LAST_STAGES run from the lower
// end here, as they would have in order. The fit is the same either way.
void roads_and_last_stages(Fit& f) {
  RoadEnds ends = two_roads(f);
  f.first = std::move(ends.first.first);
  f.first_polished = ends.first.first_polished;
  if (ends.went_on && !(f.first.value < ends.main.s.value)) {
    Fit& last = ends.last;
    last.first = std::move(f.first);
    last.first_handed = f.first_handed;
    last.first_from_null = f.first_from_null;
    last.first_polished = f.first_polished;
    fold_first_road(last);
    move_results(f, last);
    return;
  }
  f.s = std::move(ends.main.s);
  f.r = ends.main.r;
  f.runners = std::move(ends.main.runners);
  for (const Stage& stage : LAST_STAGES) stage.run(f);
}

}  // namespace

std::function<void(RoadEvent, int)>& road_events() {
  static std::function<void(RoadEvent, int)> seam;
  return seam;
}

SpaceFitReport finish_dichotomous_fit(const SpaceProblem& P, const std::vector<double>& END, double VALUE,
                                      int ITERATIONS, bool AFTER_CG, const std::vector<double>& START) {
  Fit f(P, AFTER_CG, START, SpaceState{END, VALUE, ITERATIONS}, SpaceState{END, VALUE, 0});
  first_hand_over(f);
  roads_and_last_stages(f);
  SpaceFitReport& r = f.r;
  r.end = std::move(f.s.X);
  r.value = f.s.value;
  r.iterations = f.s.iterations;
  if (f.judged_by != SpaceDescents::ALL) r.verdict = test_of_minimum(P, r.end, r.value, f.bfgs_gain);
  r.converged = r.verdict.converged;
  r.drifting = r.verdict.drifting ||
               (!r.converged && (r.went_on || r.closed || r.rescaled || r.walled) && spread_of(P, r.end) > f.spread_before);
  return r;
}

}  // namespace kebo
