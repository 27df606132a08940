// The switches of the status models' shortcuts. Each gives every estimate,
// count and printed line as the plain road gives them; each can be turned off
// so that a test can run the same analysis with and without it. The dialogue
// never changes them.
#pragma once

namespace kebo {

struct StatusShortcuts {
  // The derivative tables of the fits are kept across the fits of one
  // command (a model-12 sweep, a batch, the Monte Carlo sets), and each fill
  // clears only the entries the one before it wrote.
  bool KEEP_TABLES = true;
  // The results step takes the rank of the derivative rows from their inner
  // products accumulated over the rows' nonzero entries (falling back on the
  // Gram-Schmidt passes over the rows when a decision is too close to call).
  bool SPARSE_RANK = true;
  // The conjugate-gradient minimiser takes the gradient at a point from the
  // odds the objective has just computed there, and the value or gradient at
  // a point it evaluated a moment before from what that evaluation gave
  // (only evaluations where no exponent passed the overflow guard are kept).
  bool REUSE_EVALUATIONS = true;
  // The pair odds of models with the same b, no c and a slope of 1 for every
  // pair take one exponential per ordered pair from the pair and its mirror
  // (the AN of one is the CN of the other), when no exponent passes the guard.
  bool MIRRORED_ODDS = true;
  // The gradient of those models runs a loop of their own, a row's pairs
  // divided together, with the same arithmetic and order of sums.
  bool LAYOUT_GRADIENT = true;
  // The standard errors read the rows of all three outcomes of each pair in
  // the probability rows' tables (by the pattern of their fill) in place of
  // a copy of them as one matrix, when nothing else needs that copy: no
  // derivative listing, no trace of the standard errors, the rank taken from
  // the inner products (with KEEP_TABLES and SPARSE_RANK).
  bool ROWS_IN_PLACE = true;

  // Every shortcut off: the plain road.
  static StatusShortcuts plain() { return {false, false, false, false, false, false}; }
};
StatusShortcuts& status_shortcuts();

}  // namespace kebo
