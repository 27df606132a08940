// The start values of a dichotomous spatial fit's strategy: the start
// alphas of a layout, the nested null model, and the extra starts (spread
// copies of the start, evenly spread Halton positions, other powers,
// reshaped dimensions, and starts drawn at random with a fixed seed), each
// fitted by BFGS, the lowest ends of them kept as runners-up in other
// valleys. Nothing here prints.
#pragma once

#include <utility>
#include <vector>

#include "spatial/space_params.h"
#include "spatial/space_problem.h"
#include "spatial/space_search.h"

namespace kebo {

// Dichotomous data, the start alphas: alpha(i) such that row i's
// probabilities at the positions of PRM add up to its ties (one alpha: all
// rows together), lowered where a probability of the row would pass 0.9 (so
// that none starts at its bound, where its derivative is 0). A row without
// ties starts at 0 (the floor); a row without a scored cell keeps its value.
void dichotomous_alphas(const SpaceNetwork& NET, SpaceParams& PRM);

namespace strategy {

// Row I's start alpha at the positions of PRM, as dichotomous_alphas gives
// it; its present value when the row has no scored cell.
double row_alpha(const SpaceNetwork& net, const SpaceParams& prm, int I);

// The moving vector of the null model inside the spatial one, p at PVALUE:
// all positions at person 1's (so every pair has the same vertical and
// distance terms) and alpha(i) giving row i its share of ties (one alpha:
// the share of all rows); the diagonal parameter, when fitted, gives the
// diagonal its share.
std::vector<double> null_model_start(const SpaceProblem& P);

// The lowest ends of the extra starts, in other valleys than one another
// (values more than RUNNER_GAP apart), lowest first: ends() at most
// RUNNER_ENDS of them, more() at most RUNNERS_MORE.
inline constexpr double RUNNER_GAP = 1.0E-3;
inline constexpr int RUNNER_ENDS = 3;
inline constexpr int RUNNERS_MORE = 8;
class Runners {
 public:
  void offer(double f, const std::vector<double>& x);
  const std::vector<std::pair<double, std::vector<double>>>& ends() const { return ends_; }
  const std::vector<std::pair<double, std::vector<double>>>& more() const { return more_; }

 private:
  std::vector<std::pair<double, std::vector<double>>> ends_, more_;
};

// BFGS fits (ROAD) from spread copies of START (every vertical and
// horizontal position's distance from person 1's times each of the spread
// factors, the alphas refitted to the rows' ties), from evenly spread
// positions, other powers (p free) and reshaped dimensions (two or more);
// the lowest end replaces S's where lower, and every end is offered to
// RUNNERS.
void spread_starts(const SpaceProblem& P, SpaceState& S, const std::vector<double>& START, Runners& runners,
                   Road road);

// BFGS fits from starts drawn at random about S's positions (p too when
// free; the alphas fitted to the rows' ties), as many as the size allows,
// with a fixed seed; as spread_starts.
void random_starts(const SpaceProblem& P, SpaceState& S, Runners& runners);

}  // namespace strategy
}  // namespace kebo
