// The scaled vector that the last descents of a dichotomous spatial fit
// move, and the descents that move it. At the ends of these fits the alphas
// lie anywhere from 1e-3 to 1e10 and the positions far out, so a step of a
// fixed size in the model's own parameters is either nothing or everything:
// a descent that steps in raw alpha sees a flat end where a step in log alpha
// falls at first order. The scaled vector holds each alpha (and the diagonal
// factor) as its logarithm, p as its logarithm where it is free, and the
// positions in units of their axis's range. Only the descents see it: every
// end they hand back is a moving vector of the model's own parameters, and
// its value is the likelihood's there. Nothing here prints.
#pragma once

#include <cstdint>
#include <vector>

#include "spatial/space_problem.h"

namespace kebo {

// The map between a moving vector and its scaled form, fixed at one end X.
class SpaceScale {
 public:
  // RAW_POSITIONS: the positions as they are (unit 1), only the alphas, p and
  // the diagonal factor as logarithms. CENTRED (with RAW_POSITIONS): each
  // position less its axis's centre at X, the layout as the individual-scores
  // records print it (the mean of the persons' coordinates, or their median
  // where one lies far out, spatial/space_centre.h).
  SpaceScale(const SpaceProblem& P, const std::vector<double>& X, bool RAW_POSITIONS = false, bool CENTRED = false);
  // The scaled form of X: an alpha or diagonal factor not above 0 acts as
  // the alpha floor (the likelihood's value is the same), so it is held as
  // the floor's logarithm.
  std::vector<double> scaled(const std::vector<double>& X) const;
  // The moving vector of the scaled form Z.
  std::vector<double> unscaled(const double* Z) const;
  // The objective and its gradient in the scaled form (the gradient is the
  // problem's flat_gradient where it has one).
  double value(const SpaceProblem& P, const double* Z) const;
  void gradient(const SpaceProblem& P, const double* Z, double* G) const;
  // The layout's spread (the largest of the axes' ranges).
  double spread() const { return spread_; }
  int size() const { return static_cast<int>(log_.size()); }

 private:
  std::vector<char> log_;     // the entry is held as its logarithm
  std::vector<double> unit_;  // else in this unit (its axis's range for a position, 1 otherwise)
  std::vector<double> offset_;  // less this (its axis's centre for a centred position, 0 otherwise)
  double spread_ = 1.0;
};

// The layout's spread at X: the largest range of the persons' coordinates
// over the axes (the vertical one included), 1 where that is 0 or not finite.
double layout_spread(const SpaceProblem& P, const std::vector<double>& X);

// An end a scaled descent reached: the moving vector and its value.
struct ScaledEnd {
  std::vector<double> X;
  double value = 0.0;
  int iterations = 0;
  bool limit = false;  // a BFGS run stopped at its iteration limit
};

// BFGS on the scaled vector from X (value VALUE) to the relative rule
// RELTOL, at most MAXIT iterations, and again with the positions as they
// are: the lower end and its value (X itself where neither run found
// anything lower). A run stopped by the limit while it still gained goes
// on afresh from its end, at most RUN_OUT_ROUNDS times: a long curved
// valley gains little per iteration and much in all.
ScaledEnd scaled_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double RELTOL, int MAXIT);

// The downhill simplex on the scaled vector from X as R's optim runs it
// (steps of 0.1 times the largest |z|, EVALUATIONS at most), then BFGS on the
// scaled vector to RELTOL from its best vertex (MAXIT iterations); the same
// with the positions as they are; the lower end.
ScaledEnd scaled_simplex_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE, int EVALUATIONS,
                              double RELTOL, int MAXIT);

// BFGS on the scaled vector to RELTOL from X moved by a small step drawn
// from a generator seeded by SEED (every scaled entry moved by STEP times a
// unit normal draw), MAXIT iterations: a run that leaves a saddle, where the
// gradient is 0 and BFGS from the end itself never moves. The draws depend
// on the seed alone, so the end is the same for any number of threads.
// With RAW_POSITIONS the positions are moved and stepped as they are.
ScaledEnd shaken_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE, std::uint64_t SEED,
                      double STEP, double RELTOL, int MAXIT, bool RAW_POSITIONS = false);

// Each person's alpha refitted where the person is, and each person moved
// alone along each axis (the vertical one too), each way, its alpha
// refitted at every step by a one-dimensional
// minimisation of the terms of its row: the step starts at FIRST_STEP times
// the axis's interquartile range (its range where that is 0) and grows by
// quarter doublings, STEPS doublings and on until it passes twice the
// layout's spread (a vertical difference stays within the likelihood's
// exponent guard), then golden sections between the neighbours of the lowest step find a
// valley narrower than that spacing (a farther step only where it falls
// more, so where the fall levels off far out the nearest step that reaches
// it). Each person's lowest move is valued whole as the moving vector holds
// it (person 1 back at its anchor); the lowest of them, or X where none is
// lower. Each person's moves are a task of their own, so the
// end is the same on any number of threads. Where IN_TURN is given, it
// receives the end of every person's lowest move made in turn, the largest
// fall first, each kept where the whole value falls (X where none does).
ScaledEnd person_refit_moves(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double FIRST_STEP,
                             int STEPS, ScaledEnd* IN_TURN = nullptr);

// Person 1's moves as person_refit_moves makes them (its alpha refitted
// where it stands, and the person moved along each axis with its alpha
// refitted), each trial valued whole as the moving vector holds it: person 1
// is the anchor, so its move is every other person's move the other way,
// and far out that rounds the others' places, which a value of person 1's
// terms alone does not see. The lowest, or X where none is lower.
ScaledEnd anchor_moves(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double FIRST_STEP,
                       int STEPS);

// R's optim's Nelder-Mead (spatial/space_optim_simplex.h: its own start
// simplex, EVALUATIONS evaluations) on the scaled vector from X, once,
// then BFGS on the scaled vector to RELTOL (MAXIT iterations); the same
// with the positions as they are; and the same with the positions centred
// as the records print them (R's optim from the printed layout: the start
// simplex's size follows the largest entry, so the centring gives a simplex
// of its own); the lowest end.
// Where an end is a kink (probabilities at their bounds, alphas at the
// floor), a simplex of another shape or size steps across where the fit's
// own does not.
ScaledEnd optim_simplex_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE, int EVALUATIONS,
                             double RELTOL, int MAXIT);

}  // namespace kebo
