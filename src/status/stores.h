// The process-wide stores of the status models: PECKCOM (the analysed
// network, the model switches and the overflow state), PECKWORK (the work
// arrays of the minimisers), PECKRES (the per-group parameters of the group
// models) and LINECOM (the line search's current line). The spatial influence
// model and the lines-of-power partitioning use PECKCOM and PECKWORK too; the
// members they read in a meaning of their own are noted beside each member.
//
// Arrays are indexed from 1 through the accessors (matrix(i, j), group(i),
// ...); the matrices are column-major with leading dimension NETDIM, so
// MATRIX(i, j) has the ego (row) i first. Every member starts at zero / false
// and reset() brings it back there.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "kebo_limits.h"

namespace kebo {

// Leading dimension of the network matrices, and the person-indexed arrays.
inline constexpr int NETDIM = MAXNETPERS;
// Entries of the minimisers' parameter vectors (status and spatial models).
inline constexpr int PARAM_DIM = MAXPARAM;
// Entries of the probability vector of the probability rows.
inline constexpr int PROB_DIM = 20000;
// Groups of the group means of the status tables.
inline constexpr int MEANGP_DIM = 50;
// The largest exponent magnitude of the pair odds that passes the guard.
inline constexpr double OVERFLOW_GUARD = 70.0;

struct PeckCom {
  // The network: 1 = row person above, 2 = equal, 3 = column person above,
  // any other value missing; spatial model: tie counts or codes.
  std::array<int, NETDIM * NETDIM> MATRIX{};
  int NFREE = 0;                            // free parameters in PARAM
  int NPERS = 0;                            // persons, 1 to 100
  bool ASYMFLG = false;                     // model 1 (c parameter); spatial: dichotomous data
  bool BFIXFLG = false;                     // model 3 (b fixed in advance); spatial: diagonal cells excluded
  bool OVERFLOW = false;                    // an exponent passed the guard in the last evaluation
  bool INDBFLG = false;                     // model 2 (individual b); spatial: all rows have the same mass
  bool WBFLG = false;                       // model 4 (within/between group statuses)
  std::array<int, NETDIM> GROUP{};          // group (after a partitioning: line of power) of each person
  int NUMGP = 0;                            // groups: the largest group code
  std::array<int, NETDIM> LASTGP{};         // position of each group's last person (line codes after a partitioning)
  bool PORDFLG = false;                     // model 5: only pairs with CMAT(i,j) not 0 count
  std::array<int, NETDIM * NETDIM> CMAT{};  // comparability left by the partitioning
  bool GSLPFLG = false;                     // model 6 (group slopes); spatial: horizontal positions only
  bool HANDLOVF = false;                    // an overflow inside the objective shrinks a parameter
  bool OVFNOTED = false;                    // the note on the first handled overflow has been written this fit
  bool GPBFLG = false;                      // model 7 (group b)
  bool GPBCFLG = false;                     // model 8 (group b and c)
  bool WBGPBFLG = false;                    // model 9 (within/between group b); spatial: alpha from the row totals
  double PMISS = 0.0;                       // missing code of the network
  bool INFUNK = false;                      // an objective evaluation is in progress
  int NDIM = 0;                             // spatial model: horizontal dimensions
  double GRANDTOT = 0.0;                    // spatial model: sum of the row totals
  bool SPATIAL = false;                     // the minimiser evaluates the spatial objective and gradient
  std::array<double, NETDIM> ROWTOT{};      // spatial model: row totals of MATRIX

  int& matrix(int i, int j) { return MATRIX[cell(i, j)]; }
  int matrix(int i, int j) const { return MATRIX[cell(i, j)]; }
  int& cmat(int i, int j) { return CMAT[cell(i, j)]; }
  int cmat(int i, int j) const { return CMAT[cell(i, j)]; }
  int& group(int i) { return GROUP[static_cast<std::size_t>(i - 1)]; }
  int group(int i) const { return GROUP[static_cast<std::size_t>(i - 1)]; }
  int& lastgp(int g) { return LASTGP[static_cast<std::size_t>(g - 1)]; }
  int lastgp(int g) const { return LASTGP[static_cast<std::size_t>(g - 1)]; }

  // Clears the nine model switches (the start of every fit).
  void clear_model_switches();
  void reset() { *this = PeckCom{}; }

  static std::size_t cell(int i, int j) {
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM;
  }
};
extern PeckCom PECKCOM;

// The one counting rule of every status routine: an off-diagonal pair whose
// cell holds an outcome (1, 2 or 3) and, under PORDFLG, whose persons are
// comparable. Every other value is missing.
inline bool counted_pair(const PeckCom& pc, int i, int j) {
  if (i == j) return false;
  const int code = pc.matrix(i, j);
  if (code < 1 || code > 3) return false;
  return !pc.PORDFLG || pc.cmat(i, j) != 0;
}

struct PeckWork {
  std::array<double, PARAM_DIM> PARAM{};     // the packed parameter vector
  std::array<double, PARAM_DIM> STARTLLS{};  // objective values at the simplex vertices
  std::array<double, PARAM_DIM> PARAMV{};    // the simplex's work vector
  std::array<double, PARAM_DIM> GRAD{};      // gradient at the fitted parameters
  std::array<double, PROB_DIM> PROB{};       // two probabilities per counted pair (probability rows)

  // DERIV(i, j, k), (100, 100, planes): the derivative of the probability of
  // the observed outcome of pair (i, j) by parameter k. The array is 56 MB at
  // its full 700 planes, so it is held only as far as a caller asks for it:
  // deriv(planes) makes room for at least `planes` planes (keeping what the
  // planes held) and returns element (1, 1, 1).
  double* deriv(int planes);
  std::size_t deriv_planes() const { return DERIV.size() / (static_cast<std::size_t>(NETDIM) * NETDIM); }

  // Element (i, j, k) of a DERIV array laid out as above.
  static std::size_t deriv_cell(int i, int j, int k) {
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM +
           static_cast<std::size_t>(k - 1) * NETDIM * NETDIM;
  }

  void reset();

 private:
  std::vector<double> DERIV;
};
extern PeckWork PECKWORK;

struct PeckRes {
  std::array<double, NETDIM> GPM{};           // model 6: slope of each group (last group 1.0)
  std::array<double, MEANGP_DIM> MEANGPA{};   // mean centred status of each group
  std::array<double, MEANGP_DIM> MEANGPAN{};  // mean normed status of each group
  std::array<double, NETDIM> MGP{};           // model 4: slope of each group's within statuses
  std::array<double, NETDIM> WINGPB{};        // model 9: b within each group
  std::array<double, NETDIM> GPB{};           // models 7, 8, 9: b of each group (model 9: towards others)
  std::array<double, NETDIM> GPC{};           // model 8: c of each group
  void reset() { *this = PeckRes{}; }
};
extern PeckRes PECKRES;

struct LineCom {
  std::array<double, PARAM_DIM> PCOM{};   // base point of the current line
  std::array<double, PARAM_DIM> XICOM{};  // direction of the current line
  int NPCOM = 0;                          // entries of PCOM and XICOM in use
  bool LSPATIAL = false;                  // copy of SPATIAL taken by the line search
  void reset() { *this = LineCom{}; }
};
extern LineCom LINECOM;

// Resets all four stores and what the run keeps between networks (PECKRUN).
void reset_status_stores();

}  // namespace kebo
