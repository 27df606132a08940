// The switches of the spatial model's shortcuts. Each gives every estimate,
// count and printed line as the plain road gives them; each can be turned off
// so that a test can run the same fit with and without it. The dialogue never
// changes them.
//
// The shortcuts that keep pair terms from one evaluation to the next pay in
// optimised builds; in a build without optimisation (the sanitizer build of
// the tests) their look-ups cost more than the powers they save on small
// fits, so there they are off unless a test turns them on (all()).
#pragma once

namespace kebo {

#ifdef NDEBUG
inline constexpr bool SPATIAL_KEEP_BY_DEFAULT = true;
#else
inline constexpr bool SPATIAL_KEEP_BY_DEFAULT = false;
#endif

struct SpatialShortcuts {
  // The horizontal distance terms of a pair (the distance term, its 1/p-th
  // power, and the pieces of the gradient: the weight, the power of each
  // coordinate difference, the derivative by p) depend on the pair's
  // coordinate differences only through their absolute values, so they are
  // computed once for each unordered pair, by the same expressions in the
  // same order, and read for both orders.
  bool MIRRORED_DISTANCES = true;
  // Those terms are kept from one evaluation to the next while the
  // horizontal positions and p stay the same bit for bit (with
  // MIRRORED_DISTANCES).
  bool KEEP_DISTANCES = true;
  // While p stays the same, the distance terms of the pairs of persons whose
  // horizontal positions stayed the same bit for bit are kept, and only the
  // pairs of a person who moved are formed again (with MIRRORED_DISTANCES):
  // the probes of single parameters and single persons move one person.
  bool KEEP_PERSON_DISTANCES = SPATIAL_KEEP_BY_DEFAULT;
  // The vertical term of an ordered pair is kept with the difference of
  // vertical positions it came from, and the logarithm of its likelihood
  // term with the probability it came from; where the argument is the same
  // bit for bit the kept value is taken (the sum over the pairs is formed
  // anew, in the same order).
  bool KEEP_PAIR_TERMS = SPATIAL_KEEP_BY_DEFAULT;
  // The variable-metric minimiser multiplies its metric by a vector four
  // rows at a time, each row's sum formed in the same order.
  bool ROWS_TOGETHER = true;
  // The pair terms of an evaluation that forms at least PARALLEL_FROM of them
  // afresh are formed on the process's pool of threads (platform/
  // parallel_map.h), columns of pairs in blocks, each pair's terms by the same
  // expressions; the sum over the pairs is then formed in the plain road's
  // order. The results are the same for any number of threads.
  bool PARALLEL_PAIRS = true;
  int PARALLEL_FROM = 1024;
  // A refit of one factor (an alpha, the diagonal factor) over its
  // logarithm keeps the cells' value at the last few logarithms it asked for
  // and takes it where it asks again for one of them (the end of a golden
  // section, the start on the grid).
  bool KEEP_REFIT_VALUES = true;

  // Every shortcut off: the plain road.
  static SpatialShortcuts plain() { return {false, false, false, false, false, false, 1024, false}; }
  // Every shortcut on, whatever the build.
  static SpatialShortcuts all() { return {true, true, true, true, true, true, 1024, true}; }
};
SpatialShortcuts& spatial_shortcuts();

}  // namespace kebo
