// The arithmetic of the network simulation (FAKE): random points and
// exponents for the nodes, the pairing of free nodes of opposite parity, the
// dissolution of current pairs, and the pajek writer. Nothing here prints or
// asks; the dialogue, the log dump and the pictures live in network/fake.*.
#pragma once

#include <ostream>
#include <vector>

namespace kebo {

// Limits of the simulation's counts.
constexpr int MAXFAKENODES = 999;  // nodes
constexpr int MAXFAKEDIMS = 5;     // dimensions of the nodes' points

// Redraws GETRAND allows before it gives up (the next rejection ends it).
constexpr int MAXREDRAWS = 500;

// CHUCENT(CENTROID, N, SIDELEN): a random point in a box. For i = 1..N in
// order, CENTROID(i) = SIDELEN(i) * u, u a fresh single-precision uniform
// deviate of the run time's generator, the product formed in single
// precision and stored in double.
void CHUCENT(double* CENTROID, int N, const int* SIDELEN);

// The outcome of one typed draw.
enum class DrawOutcome {
  Accepted,  // R holds the value
  TooMany,   // the 501st rejection: R unchanged
  BadType,   // ITYPE outside 1..8: nothing drawn, R unchanged
};

// The kernel of GETRAND(A, B, UPPER, R, ITYPE, IERR): R = A + B*Z with Z by
// ITYPE: 1 a uniform deviate of the run time's generator (single precision),
// 2 a standard normal, 3 a standard exponential (the numerical library's
// DRNNOA and DRNEXP, one deviate a call), 4 a standard normal accepted when
// Z > 0, 5 one accepted when R <= UPPER, 6 when 1 <= R <= UPPER, 7 when
// 3 <= R <= UPPER, 8 Z = 0. A rejected Z is drawn again; the rejection after
// MAXREDRAWS redraws ends the draw. LAST_R (out) = A + B * the last Z drawn
// (unchanged when nothing was drawn).
DrawOutcome typed_draw(double A, double B, double UPPER, double& R, int ITYPE, double& LAST_R);

// The state of one simulation, made at the start of a FAKE command.
struct Simulation {
  int N = 0;                   // nodes
  int NDIM = 0;                // dimensions of the points
  std::vector<double> PLACES;  // N x NDIM (leading dimension N): each node's point in [0, 1)^NDIM
  std::vector<double> B;       // N: each node's exponent
  std::vector<int> MATRIX;     // N x N: 1 for every pair ever made (both cells), diagonal 0
  std::vector<int> PARTNER;    // N: the node's current partner, 0 when it is free to pair

  bool avail(int i) const { return PARTNER[i - 1] == 0; }
  int& tie(int i, int j) { return MATRIX[(i - 1) + static_cast<std::size_t>(j - 1) * N]; }
  int tie(int i, int j) const { return MATRIX[(i - 1) + static_cast<std::size_t>(j - 1) * N]; }
};

// Sizes the simulation for N nodes in NDIM dimensions (both at least 1): no
// ties, every node free. Throws std::bad_alloc when storage cannot be had.
void size_simulation(Simulation& sim, int N, int NDIM);

// The start: for each node i in order, CHUCENT draws its point in the unit
// box over NDIM dimensions and GETRAND type 3 its exponent
// BASIS + VARIABILITY * E (E a standard exponential deviate).
void start_simulation(Simulation& sim, double BASIS, double VARIABILITY);

// The pairing of one cycle: for each free node i in order, the free nodes
// j = i+1, i+3, ... are tried in turn: d = the Euclidean distance of their
// points, p = (1/(1 + d))^B(i), u a uniform deviate (GETRAND type 1); when
// p > u, i and j become partners (MATRIX(i,j) = MATRIX(j,i) = 1) and i's scan
// ends. Returns the number of pairs made.
int pair_nodes(Simulation& sim);

// The probability that two nodes at distance D pair at one try with exponent
// EXPONENT: (1/(1 + D))^EXPONENT.
double pairing_probability(double D, double EXPONENT);

// The dissolution of one cycle: for each current pair i < j (by i), one
// uniform deviate u; when DISSOLVE > u both nodes become free. Their tie
// stays in MATRIX. Returns the number of pairs dissolved.
int dissolve_pairs(Simulation& sim, double DISSOLVE);

// The pajek file of the network MATRIX (N x N, leading dimension LD):
// "*Network Simulation", "*Vertices   " with N in 4 columns, "*Edges", then
// for each pair i < j with MATRIX(i,j) = 1 (by i, then j) the line
// (6X,I4,1X,I4,3X,'1'). No vertex lines.
void write_pajek(std::ostream& out, const int* MATRIX, int N, int LD);

}  // namespace kebo
