// The arithmetic of the Monte Carlo tests of the status models: data sets
// with known lines of power and statuses, drawn from the symmetric model, and
// the score of the lines-of-power partitioning against the true
// comparability. The run's dialogue, progress and MONTE.SAV records are in
// status/monte_carlo_dialogue.h.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "status/stores.h"

namespace kebo {

// The most lines of power a generated data set has: a person's line code is
// the product of the primes of its lines, and the first ten primes' product
// passes the 32-bit range.
inline constexpr int MONTE_MAX_LINES = 9;

// The settings of the Monte Carlo dialogue.
struct MonteSettings {
  int L = 1;          // true lines of power
  int NPERS = 0;      // persons of every data set
  double S = 1.0;     // standard deviation of the true statuses (a negative one is replaced after the first set)
  double BINT = 1.0;  // b of the generating model
  int K = 0;          // data sets
  double T = 0.0;     // threshold 1 - x of line membership
  bool FIT = true;    // fit each data set
};

// The counters and the true values of the current data set.
struct MonteState {
  int D = 0;       // data sets begun
  int F = 0;       // data sets without a pair equal in both cells
  double P = 0.0;  // sum of the percentages of the others
  int E = 0;       // data sets reproduced exactly
  std::array<int, NETDIM> PRIMES{};
  std::vector<int> MMAT = std::vector<int>(static_cast<std::size_t>(NETDIM) * NETDIM, 0);  // true comparability
  double M = 0.0;                           // length of the true statuses at standard deviation S
  std::vector<std::pair<int, int>> JOINED;  // (person, line) memberships of the last set, in order drawn
  int mmat(int i, int j) const { return MMAT[PeckCom::cell(i, j)]; }
};

// draw_lines(SET, STATE, PARAM, LASTGP): per person i = 1..NPERS one
// uniform u for the raw status PARAM(i) = u NPERS, then one per line l =
// 1..L: u > T joins line l (LASTGP(i) *= PRIMES(l)); the first largest draw
// names the best line, whose prime is the code of a person that joined none
// (best < T). JOINED lists the memberships in that order.
void draw_lines(const MonteSettings& SET, MonteState& STATE, double* PARAM, int* LASTGP);

// comparability(N, LASTGP, STATE): MMAT(i,j) = 1 on the diagonal and when
// the smaller code divides the larger, else 0.
void comparability(int N, const int* LASTGP, MonteState& STATE);

// draw_pairs(SET, STATE, PARAM, MATRIX): for i < j, comparable pairs draw u
// then u' from p1 = e1/Q, p3 = e2/Q, e1 = exp(d - BINT), e2 = exp(-d - BINT),
// d = M (PARAM(i) - PARAM(j)): MATRIX(i,j) = 1 if u < p1, 2 if p3 <= 1 - u,
// else 3; MATRIX(j,i) = 3 if u' < p1, 2 if p3 <= 1 - u', else 1.
// Incomparable pairs are 2 both ways and draw nothing. The diagonal is left.
void draw_pairs(const MonteSettings& SET, const MonteState& STATE, const double* PARAM, PeckCom& pc);

// The score of one partitioning: over the pairs i < j equal in both cells,
// N counted and K with CMAT(i,j) = MMAT(i,j); the percentage 100 K / N, or
// -1.0 when N = 0.
struct MonteScore {
  int N = 0;
  int K = 0;
  double PERCENT = -1.0;
};
MonteScore score_partition(const PeckCom& pc, const MonteState& STATE);

// Adds a score to the counters F, P and E.
void count_score(const MonteScore& s, MonteState& STATE);

}  // namespace kebo
