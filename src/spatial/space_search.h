// The tools the parts of a dichotomous spatial fit's strategy share (its
// start values, the stages that look for lower valleys, the test of a
// minimum and the order of the stages) to search with: the state of a fit,
// the size of a fit, the BFGS descents and the downhill simplex the stages go
// on by, the one-sided differences that look for a fall at an end, the path
// of the whole end stretched, the draws, and the tasks run side by side. The
// moving vector against the person arrays is in spatial/space_moving.h, the
// pair and person terms in spatial/space_pairs.h. Nothing here prints.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "fit/nelder_mead.h"
#include "spatial/space_problem.h"

namespace kebo {

// Where a fit stands: the moving vector, the objective there, and the
// minimisers' iterations so far.
struct SpaceState {
  std::vector<double> X;
  double value = 0.0;
  int iterations = 0;
};

// The largest entry of the analytic gradient, in the scale the minimisers
// move the parameters, at which an end counts as a minimum. An absolute
// bound: it does not grow with the likelihood's size.
inline constexpr double SPACE_GRADIENT_BOUND = 1.0E-3;
// The stopping rule of R's optim(method = "BFGS"): a run stops when a step
// changes the value by no more than RELTOL (|f| + RELTOL), or after MAXIT
// iterations.
inline constexpr double SPACE_BFGS_RELTOL = 1.0E-8;
inline constexpr int SPACE_BFGS_MAXIT = 100;
// An end is a minimum only where no descent from it lowers the value by more
// than this.
inline constexpr double SPACE_BFGS_GAIN = 1.0E-3;

namespace strategy {

// The gains and limits that the BFGS descents of every stage share. While a
// descent's stop test fails, BFGS runs go on from a fresh metric as long as
// a run lowers the value by DESCENT_GAIN at least; after a run that stopped
// by its rule, by the finer rule FINE_RELTOL. A fit takes at most
// DESCENT_RUNS runs, an extra start at most SPREAD_RUNS (the best start's end
// then goes on as far as a fit).
inline constexpr double FINE_RELTOL = 1.0E-14;
inline constexpr double DESCENT_GAIN = 1.0E-6;
inline constexpr int DESCENT_RUNS = 10;
inline constexpr int SPREAD_RUNS = 2;
// An end is replaced by one found in another valley only where that is lower
// by more than VALLEY_GAIN, the precision at which the end is judged
// (smaller gains are what BFGS from the end may give anyway, where persons
// drift slowly out).
inline constexpr double VALLEY_GAIN = SPACE_BFGS_GAIN;
// Large fits: (pairs x moving parameters) above LARGE_WORK (a fit of 40
// persons in one dimension and up) run shorter stages, so that they stay
// within about half a minute; LARGE_EDGE_RUNS BFGS runs after each round of
// steps across the edges and after each kick (DESCENT_RUNS otherwise).
inline constexpr double LARGE_WORK = 1.0E5;
inline constexpr int LARGE_EDGE_RUNS = 3;

// The size of a fit as the stages reckon it: pairs times moving parameters.
double fit_work(const SpaceProblem& P);
bool large_fit(const SpaceProblem& P);

// A draw generator of our own (64-bit linear congruential, the high bits
// taken), so that the same data give the same fit on every machine.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  // Evenly from (0, 1).
  double uniform() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
  }
  // A unit normal (Box-Muller).
  double normal();

 private:
  std::uint64_t state_;
};

// The downhill simplex from X, its starting simplex moving one parameter by
// STEPS(k) at each vertex, to FTOL or EVALUATIONS evaluations: the best
// vertex and its value. The simplex's random contraction is seeded by its
// count, so the result depends on nothing else.
std::pair<std::vector<double>, double> simplex_from(const SimplexObjective& funk, const std::vector<double>& X,
                                                    const std::vector<double>& STEPS, double FTOL, int EVALUATIONS);

// The largest entry of the analytic gradient at X (infinite when an entry is
// not finite).
double gradient_slope(const SpaceProblem& P, const double* X);

// What the one-sided differences of probe_edges found at a point: the
// largest fall per unit step, and the lowest value among the trial points,
// where it lies, and the move that led there (empty when no trial point was
// evaluated).
struct EdgeProbe {
  double fall = 0.0;
  double best = std::numeric_limits<double>::infinity();
  std::vector<double> at;
  std::vector<double> along;  // the direction of the best trial point's move
  double step = 0.0;          // and how far along it
};

// The moves of the test of a minimum from X, judged by one-sided
// differences of the objective each way: every parameter whose gradient
// entry is above the bound, and with SHARED every coordinate equal to
// another person's and the joint move of each group of persons sharing a
// horizontal coordinate (descent_slope, spatial/space_minimum.h, tells the
// rule). SHARED false is the quick test by which BFGS descents decide to stop.
EdgeProbe probe_edges(const SpaceProblem& P, const double* X, bool SHARED = true);

// side_by_side(P, TASKS, BODY): BODY(Q, t) for t = 0..TASKS-1, each task on
// a problem Q of its own (P.fresh(): the same values bit for bit over a
// likelihood work of its own, and the likelihood's switches its own,
// starting as the caller's), run side by side where threads are free
// (platform/parallel_tasks.h), and returns when all are done. A body writes
// only its own task's results; the caller folds them in task order, so the
// fit is the same for any number of threads. The tasks run in order on P
// itself where one thread is all there is, where P has no fresh copies, and
// where overflows are handled (the guard then moves positions that later
// evaluations see, so the tasks would not be independent).
void side_by_side(const SpaceProblem& P, int TASKS, const std::function<void(const SpaceProblem& Q, int t)>& BODY);

// How a BFGS descent decides that it stands at a minimum: the first road by
// the analytic gradient's largest entry, the rest by the one-sided
// differences along the parameters whose gradient entry is above the bound.
enum class StopTest { GRADIENT, SLOPE };

// descend(P, S, RUNS, STOP): BFGS runs from S (in/out, the better end kept,
// iterations added): the first to optim's rule; while the test STOP fails,
// more from a fresh metric, as long as a run gains at least DESCENT_GAIN, at
// most RUNS: after a run cut off at its iteration limit, by the same rule;
// after one that stopped by its rule, by the finer rule, once.
void descend(const SpaceProblem& P, SpaceState& S, int RUNS, StopTest STOP = StopTest::SLOPE);

// A BFGS fit from START (descend); its end replaces S's when lower. The
// iterations add up in S either way.
void fit_from_keep_better(const SpaceProblem& P, SpaceState& S, const std::vector<double>& START, int RUNS,
                          StopTest STOP = StopTest::SLOPE);

// How the BFGS fits of a stage go: at most RUNS runs each, standing where
// STOP holds.
struct Road {
  int runs = SPREAD_RUNS;
  StopTest stop = StopTest::SLOPE;
};

// The path of the whole end stretched by 2^k (alphas to match), k from
// -STRETCH_IN to STRETCH_OUT: far out the value along it tends to a limit,
// and the valley runs along the scale so flatly that BFGS stops on its own
// rule long before its floor. The far end is judged the path's lowest
// where it lies within STRETCH_LIMIT_TOL of it; STRETCH_NEAR: the first
// outward stretches, by 2 to 2^STRETCH_NEAR.
inline constexpr int STRETCH_IN = 3;
inline constexpr int STRETCH_OUT = 30;
inline constexpr double STRETCH_LIMIT_TOL = 1.0E-6;
inline constexpr int STRETCH_NEAR = 3;

// What a stretch does with the diagonal factor, where it is fitted: divided
// by the alphas' factor (MATCHED: the diagonal cells, whose distance term does
// not grow, keep their probabilities, so the path follows the model's own
// outward direction; the test of a minimum judges by it), or left as it is
// (KEPT: the stages that look for lower valleys).
enum class Diagonal { KEPT, MATCHED };

// The end X stretched by FACTOR: every horizontal coordinate moved away from
// person 1's by FACTOR times its distance, each alpha times FACTOR^(1/p) (far
// out the distance term grows as the distance to the power 1/p, so the rows'
// probabilities stay near where they were), the diagonal factor as DIAGONAL
// says.
std::vector<double> stretched(const SpaceProblem& P, const std::vector<double>& X, double FACTOR, Diagonal DIAGONAL);

// The path of X stretched by 2^k, 0 left out (values that are not finite
// left out too): its lowest value and where it lies, the value at its far
// end, and the lowest of its first outward steps.
struct StretchPath {
  double lowest = std::numeric_limits<double>::infinity();
  std::vector<double> at;  // the stretched end at the lowest value
  bool inside = false;     // the lowest lies inside the path (not at its far end, within STRETCH_LIMIT_TOL)
  double far = std::numeric_limits<double>::infinity();
  double near_value = std::numeric_limits<double>::infinity();  // the lowest of the stretches by 2 to 2^STRETCH_NEAR
  std::vector<double> near_at;                                  // and where it lies
};
StretchPath stretch_path(const SpaceProblem& P, const std::vector<double>& X, Diagonal DIAGONAL);

}  // namespace strategy
}  // namespace kebo
