// The stages of a dichotomous spatial fit's strategy that look for lower
// valleys from an end: single-person moves, rounds of the downhill simplex,
// steps across the likelihood's edges, moves of many persons at once, the
// runners-up of the extra starts, kicks of basin hopping, stretches of the
// whole end and steps along its stretch path. The likelihood of dichotomous
// data has many valleys and edges (a probability held at its bound, and with
// p below 1 the cusps of |d|^p), so where a fit ends depends on where it
// starts. Each stage goes on from a state S (the moving vector, its value,
// the iterations so far; in/out), replaces it only by a lower end, adds the
// iterations it took, and returns true when it lowered the value. Each stage
// knows its own limits, by the size of the fit. Draws come from generators
// of our own with fixed seeds: the same data give the same fit. Nothing here
// prints.
#pragma once

#include <cstddef>

#include "spatial/space_problem.h"
#include "spatial/space_search.h"
#include "spatial/space_starts.h"

namespace kebo {

// person_moves(P, S, ROUNDS, PERSON_ONE): single-person moves from S. Many
// valleys differ by where one person lies (in which cluster, on which side
// of another), and gradient steps cannot carry a person across. Each person
// in turn (with PERSON_ONE person 1 too, the others then shifted back so
// that person 1's coordinates stay at 1.0) is tried at, mirrored through and
// half-way to every other person's place, its alpha as it was and refitted
// to its row; the lowest places go on by the downhill simplex over the
// person's own parameters on the terms that hold the person, kept where the
// whole value falls; passes followed by BFGS, at most ROUNDS, while a pass
// gains enough.
bool person_moves(const SpaceProblem& P, SpaceState& S, int ROUNDS, bool PERSON_ONE);

// group_moves(P, S, ROUNDS): moves of many persons at once from S, which
// neither gradient steps nor a single person's move can make: with the
// persons sorted along each horizontal axis (and, with two dimensions or
// more, the diagonals of each pair of axes), everyone past a cut mirrored
// through it, and a run of neighbours reversed in place; and two persons
// swapping their places. The lowest moves of each kind go on by BFGS; the
// lowest end is kept where it lowers the value by more than VALLEY_GAIN; at
// most ROUNDS rounds, while a round gains enough.
bool group_moves(const SpaceProblem& P, SpaceState& S, int ROUNDS);

// edge_steps(P, S, RUNS): steps across the likelihood's edges from S, where
// gradient steps stall and the best move may be along one parameter only:
// with p at most 1 (|d|^p has a kink wherever two persons share a
// coordinate, and minima often lie there) a horizontal coordinate within 1%
// of another person's is set to it where that lowers the value; then the
// lowest trial point of descent_slope is taken where it lowers the value,
// its step doubled while the value falls, and BFGS goes on (at most RUNS
// runs); rounds repeat while they gain.
bool edge_steps(const SpaceProblem& P, SpaceState& S, int RUNS);

namespace strategy {

// The limits of the stages by the size of the fit (large fits run shorter
// stages, so that they stay within about half a minute): single-person
// passes, the ends the single-person moves start from, simplex rounds,
// rounds of group moves, kicks, BFGS runs after a kick, and BFGS runs after
// a round of steps across the edges.
int move_rounds(const SpaceProblem& P);
std::size_t move_starts(const SpaceProblem& P);
int polish_rounds(const SpaceProblem& P);
int group_rounds(const SpaceProblem& P);
int kick_count(const SpaceProblem& P);
int kick_runs(const SpaceProblem& P);
int edge_runs(const SpaceProblem& P);

// simplex_rounds(P, S, ROUNDS, ROAD): rounds of the downhill simplex from S,
// each from a fresh simplex of large steps (those of R's optim(method =
// "Nelder-Mead")), its best vertex handed to BFGS (ROAD); the better end is
// kept; at most ROUNDS, while a round gains. The simplex's random
// contraction is seeded by its count.
bool simplex_rounds(const SpaceProblem& P, SpaceState& S, int ROUNDS, Road road);

// runners_up(P, S, RUNNERS): the next lowest ends of the extra starts, in
// other valleys (the best end's own left out), as many as the size allows,
// each go on by BFGS as far as a fit does; the lowest replaces S's where
// lower by more than VALLEY_GAIN.
bool runners_up(const SpaceProblem& P, SpaceState& S, const Runners& runners);

// kicks(P, S, KICKS, RUNS): basin hopping from S, KICKS times: the best end
// is kicked and BFGS (at most RUNS runs) goes on; the kicked end is kept
// where it lowers the value by more than VALLEY_GAIN. The kicks take turns:
// a fifth of the persons (at least one; person 1 too, the positions then
// shifted back) drawn at random, each put at another person's place, give or
// take a small normal draw scaled by the spread of the positions (the alphas
// kept: a row without ties refitted would start at 0, on the edge of the
// alpha's floor); or every position moved by such a draw. The draws come
// from the stage's own generator with a fixed seed.
bool kicks(const SpaceProblem& P, SpaceState& S, int KICKS, int RUNS);

// stretches(P, S, ROUNDS): where the likelihood's minimum lies far out, its
// valleys run along the scale of the positions, and an end at too small a
// scale keeps persons where, further out, they would lie otherwise. S is
// stretched by 1, 2, 4 and 8 in turn (stretched), BFGS goes on and then the
// single-person moves, person 1's included (at most ROUNDS passes); an end
// is kept where it lowers the value by more than VALLEY_GAIN, and the next
// stretch starts from the best end. Then stretch_steps. The earlier
// single-person moves leave person 1 where it is, so the stages before this
// one take the path they took before it was added.
bool stretches(const SpaceProblem& P, SpaceState& S, int ROUNDS);

// stretch_steps(P, S): steps along the scale of the whole end: while the
// lowest point of the stretch path lies inside it and below the end by more
// than VALLEY_GAIN, or (where the path falls on to its far end) the lowest
// of its first outward steps does (BFGS from there often finds a valley the
// path itself misses), the end moves there and BFGS goes on; at most 8
// steps.
bool stretch_steps(const SpaceProblem& P, SpaceState& S);

}  // namespace strategy
}  // namespace kebo
