// The fitting stage of the STRUCTURE menu's model input: the design of the
// chosen groups, one fit over them all or one per group by the library, the
// logistic module or the simplex, the printed results and the per-group
// results file.
#pragma once

#include <array>
#include <vector>

#include "create/pstar_fit.h"
#include "fit/nelder_mead.h"
#include "kebo_limits.h"
#include "qap/design.h"
#include "qap/group_arrays.h"

namespace kebo {

// The storage of the fitting stage, kept between M commands and owned by the
// caller: PSTARDAT, the full design, the coefficient table and the start
// values, the simplex's table. Allocated by prepare().
struct PstarWork {
  PstarData D;                                 // PSTARDAT: the design of the current fit
  std::vector<double> XFULL, YFULL;            // the builder's design and response
  std::vector<double> OFFSET;                  // the builder's offsets (unused: no offset variable)
  std::vector<int> GPLIST, MIADD;              // group of each row; rows in the library fit
  std::vector<int> ONEVEC, INTY;               // the logistic module's trials and successes
  std::vector<double> COEF;                    // MAXCOEF x 4: estimate, standard error, z, p
  std::vector<double> COV, XMEAN, CASE, GR;    // the library's other outputs
  std::array<double, MAXCOEF + 2> BSTART{};    // start values, element 1 first at [1]
  std::array<double, MAXCOEF + 2> B{};         // estimates, element 1 at [1]
  std::array<double, MAXCOEF + 2> BSAVE{};     // estimates of the last fit, element 0 first
  std::array<bool, MAXCOEF + 1> COLGONE{};     // design column eliminated in the current group
  SimplexTable SIMPLEX;                        // the vertex table, columns of 102 entries
  std::array<double, MAXCOEF + 3> STARTLLS{};  // objective at each vertex, vertex 1 at [1]
  int GLMINIT = 0;                             // start-value state handed to the library (1: COEF holds them)
  DesignWork DESIGN;
  // Throws std::bad_alloc when the storage cannot be had.
  void prepare();
};

// The model input of one M command.
struct PstarModel {
  VarFlags IVDO{};       // chosen variables and effect variables
  VarFlags REVERSE{};    // taken from the reverse dyad
  GroupFlags DOGROUP{};  // chosen groups
  GroupList GPSTACK{};   // chosen groups in order
  int NGPDO = 0;
  int DVVAR = 0;               // the dependent variable
  const double* DV = nullptr;  // its value on record d at [d]
  bool DEBUGMAT = false;       // traces of the builder and the fitters
  bool SAVECONST = true;       // the user's value of the automatic constant
  bool FIXLAST = false;        // the start values are the simplex's last vertex
};

// The simplex route ends short of the maximum when the score statistic at its
// estimates (twice the log-likelihood still to gain, to second order) exceeds
// this: there the estimates are off the maximum by more than a few hundredths
// of a standard error.
constexpr double PSTAR_SCORE_LIMIT = 1e-3;

// What ended the fitting stage.
enum class PstarEnd {
  DONE,       // the fits ran (some may have failed; each said so)
  ENDED,      // the M command ends early (design or start values; the cause was reported)
  STRUCTURE,  // STRUCTURE itself ends (a group held more rows than PSTARDAT)
};

// PSTARFIT(W, M, MENUSHOWN): builds the design of M's groups and variables
// (model code 6 on the simplex route, 3 otherwise), fits it once or, with
// GLMOPTS.SPLIT, group by group (group numbers 1..HIGHGP, the unchosen ones
// skipped), prints each fit with DUMPRESULTS and, per group with
// GLMOPTS.RESFILE, appends it to the results file named after the dependent
// variable. MENUSHOWN (out) is set after each printed fit. A fit that failed
// is not printed: one line says so and why. Settings are read from the option
// stores (MAINOPTS.USESIMPLEX, STARTMETHOD, DROP_VAR, SYMMETRIC, AGGREGATED;
// MODOPTS; GLMOPTS; DATAOPTS; SIMPOPTS.SIMPQUIET; INVOPTS.WARN).
PstarEnd PSTARFIT(PstarWork& W, PstarModel& M, bool& MENUSHOWN);

}  // namespace kebo
