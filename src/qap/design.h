// The design of a regression-type model from the dyad records of the chosen
// groups: listwise deletion, reverse-dyad variables, the constant, offset and
// weight columns, group fixed effects with the rank test and the repair of
// redundant fixed effects, the response and distribution-parameter columns,
// and compression of identical rows. The kernels here print nothing; DMAKEXY
// (qap/make_design.h) prints from their report.
//
// Conventions of this module:
// - Per-record inputs (EGO, ALTER, COMID, REVLIST, DV) are indexed by record
//   number from 1 with element 0 unused, as the store's vectors are.
// - VARS is the store's value table: VARS(v, d) at [(v-1) + (d-1)*MAXVARS].
// - The design's rows are stored from element 0, as the fitters read them:
//   X(r, c) at [(r-1) + (c-1)*LDX]; Y, GPLIST and OFFSET row r at [r-1].
#pragma once

#include <array>
#include <vector>

#include "kebo_limits.h"
#include "qap/group_arrays.h"

namespace kebo {

// The columns X may hold.
constexpr int DESIGN_MAXCOL = MAXCOEF;

// Model codes the builder treats apart.
constexpr int MODEL_NEGBIN_DIST = 1;   // discrete negative binomial: distribution-parameter column
constexpr int MODEL_LOGIT = 3;         // logit: constant last under ALTLOG
constexpr int MODEL_OLS = 6;           // least squares: response kept apart
constexpr int MODEL_NEGBIN = 11;       // negative binomial: offset kept apart, response kept apart
constexpr int MODEL_POISSON_ALT = 13;  // alternate Poisson: response kept apart

// ADDFIXED(X, LDX, MAXCOL, NGP, GPSTACK, NROW, COLSTART, GPLIST, VALID, COL)
// Group fixed-effect dummies. First removes from GPSTACK(1..NGP) (in/out)
// every group g whose VALID(g) is false, lowering NGP (in/out) and keeping the
// order of the others; then for rows r = 1..NROW and k = 1..NGP-1 sets
// X(r, COLSTART+k) = 1.0 when GPLIST(r) = GPSTACK(k), else 0.0. The last listed
// group gets no column: it is the reference group. COL (out) = COLSTART+NGP-1;
// columns beyond MAXCOL are not written (the caller sees COL > MAXCOL).
void ADDFIXED(double* X, int LDX, int MAXCOL, int& NGP, GroupList& GPSTACK, int NROW, int COLSTART, const int* GPLIST,
              const GroupFlags& VALID, int& COL);

// What the design builder keeps from one call to the next: the work tables of
// one analysis and the saved group list of the observed fit. The caller owns
// it; a permutation loop keeps one, so its rebuilds allocate nothing once the
// rank test's copy has reached its size.
struct DesignWork {
  GroupFlags VALGROUP{};      // per group: at least one row of the group is in X
  VarFlags IVCHGD{};          // per variable: its value differs between accepted rows
  GroupList saved_gpstack{};  // group list saved by a first build with SAMEPAR
  int saved_ngp = 0;
  bool have_saved = false;
  std::vector<double> XCOP;    // the rank test's copy of the design
  std::vector<double> packed;  // compression's work table
  void reset() { *this = DesignWork{}; }
};

// The arguments of one build that the builder only reads.
struct DesignInput {
  const int* EGO = nullptr;             // sender of each record (record d at [d])
  const int* ALTER = nullptr;           // receiver of each record
  const int* COMID = nullptr;           // group of each record
  const int* REVLIST = nullptr;         // record of the reverse dyad of each record
  const double* DV = nullptr;           // dependent variable of each record (read when DVMODEL)
  const double* VARS = nullptr;         // the store's values, leading dimension MAXVARS
  int NVARS = 0;                        // variables in use
  int NDYADS = 0;                       // records in the store
  const VarFlags* IVDO = nullptr;       // variable chosen as independent variable
  const VarFlags* REVERSE = nullptr;    // chosen variable taken from the reverse dyad
  // Group chosen. Only the records of chosen groups become rows: the store
  // may hold groups the load eliminated (mis-shaped, over the person limit,
  // not contiguous), which no analysis uses, so there is no "every group of
  // the store" build.
  const GroupFlags* DOGROUP = nullptr;
  double MISSVAL = -99.0;
  bool DROP_VAR = false;      // eliminate independent variables without variance
  bool SYMMETRIC = false;     // only records whose EGO is below their ALTER
  int MODEL = 6;              // model code 0..13
  bool COMPRESSDATA = false;  // merge identical rows into frequency weights (compress_design)
  bool AGGREGATED = false;    // the weights are trial counts of an aggregated response
  bool DVMODEL = true;        // the model has a dependent variable
  bool CONSTANT = true;       // add the constant column
  double DISTPARM = 1.0;      // fixed distribution parameter of model 1
  bool YFIRST = false;        // response first (the WRITE model)
  bool ALTLOG = false;        // the alternative logistic fitter is in use
  bool FIXEFF = false;        // group fixed effects (DATAOPTS)
  bool AUTODROP = false;      // repair collinear fixed effects (DATAOPTS)
  bool SAMEPAR = true;        // rebuilds reuse the saved group list (DATAOPTS)
};

// The design: the caller's arrays and the counts and positions handed back.
struct DesignOutput {
  double* X = nullptr;         // LDX x DESIGN_MAXCOL, column-major
  int LDX = MAXDYADS;          // rows X, Y, GPLIST and OFFSET can hold
  int MAXCOL = DESIGN_MAXCOL;  // columns X can hold (at most DESIGN_MAXCOL)
  double* Y = nullptr;         // response of each row (written when DVMODEL)
  int* GPLIST = nullptr;       // group of each row
  double* OFFSET = nullptr;    // offset of each row (model 11), 0.0 without an offset variable
  int NOBS = 0;                // rows
  int NCOL = 0;                // columns: every column built with DVMODEL, else NIVCOL
  int NIVCOL = 0;              // independent-variable columns
  int PARMCOL = 0;             // aggregated-weight or distribution-parameter column, 0 for none
  int NCOLBUILT = 0;           // every column built (the frequency column not counted)
  int* ROWREC = nullptr;       // optional: the record of each row (row r at [r-1]); after compression 0,
                               // a merged row standing for several records
};

// What a build found, in the order DMAKEXY reports it.
struct DesignReport {
  bool first_build = false;
  int n_empty = 0;  // chosen groups without a row (first build only)
  std::array<int, MAXGROUPS + 1> empty_groups{};
  bool rank_tested = false;
  bool rank_deficient = false;  // error 166
  bool rank_failed = false;     // the rank test could not finish (a column 0 on every row)
  bool repair_tried = false;    // the repair of the fixed effects ran
  int n_dropped = 0;            // fixed effects dropped by the repair, in order
  std::array<int, MAXGROUPS + 1> dropped_groups{};
  bool repair_failed = false;     // error 169
  bool alloc_failed = false;      // the rank test's copy could not be allocated ("compile data")
  // The column-limit line: the coefficients (independent-variable columns,
  // the constant and fixed effects included) the model needs, and the most
  // the design can hold beside its response, distribution and frequency
  // columns (OUT.MAXCOL less those); 0 when the design fits.
  int columns_needed = 0;
  int columns_held = 0;
  int rows_needed = 0;            // more rows than OUT.LDX: the extra rows are not stored
  bool no_rows = false;           // no record qualified
  bool flagged_variance = false;  // a chosen variable without variance was flagged (first build)
};

// The builder (steps 1 to 11 of a build; compression is compress_design).
// IERR (in/out): true on entry marks a first build; out: the design is not
// to be fitted (no rows, a variable without variance on a first build, rank
// deficiency not repaired, too many columns, failed allocation).
// IVFLAG (in/out): with DROP_VAR, the chosen variables without variance in
// this build (only accepted rows count); untouched otherwise.
// NGPDO, GPSTACK (in/out): the chosen groups; with FIXEFF the list in use on
// return (groups without rows and dropped fixed effects left out).
// WTVAR, OFFVAR (in/out): variable numbers in (0 for none); column positions
// out as DMAKEXY documents. A record is rejected when its response, a chosen
// variable (at the reverse record where asked), its offset or its weight
// equals MISSVAL.
void build_design(DesignWork& WORK, const DesignInput& IN, DesignOutput& OUT, int& WTVAR, int& OFFVAR, int& NGPDO,
                  GroupList& GPSTACK, VarFlags& IVFLAG, bool& IERR, DesignReport& REPORT);

// Compression (step 12): rows equal in every built column and in their
// response, group and offset are merged into the first of them; a frequency
// column (NCOLBUILT + 1) counts the rows each stands for, and Y, GPLIST and
// OFFSET are packed with X so that they stay aligned. WTVAR (out) = the
// frequency column, NOBS the distinct rows; NCOL is not changed. With
// NCOLBUILT at DESIGN_MAXCOL there is no room for the frequency column:
// nothing is compressed, REPORT.columns_needed is set and IERR set.
void compress_design(DesignWork& WORK, const DesignInput& IN, DesignOutput& OUT, int& WTVAR, bool& IERR,
                     DesignReport& REPORT);

// Whether a rebuilt design has the observed design's columns: the same
// column counts and the same fixed-effect groups in the same order. Without
// DROP_VAR a permutation whose design differs (a fixed effect dropped by the
// repair in this permutation only) is not counted: the caller adds it to
// NUNDER, so that BPERM(k) and B(k) always refer to one coefficient.
bool same_design_columns(const DesignOutput& OBSERVED, int NGP_OBSERVED, const GroupList& GP_OBSERVED,
                         const DesignOutput& REBUILT, int NGP_REBUILT, const GroupList& GP_REBUILT);

// CHECKIV(X, LDX, MAXCOL, NOBS, NCOL, MISSVAL, IERR, BAD_IV, NCOLOUT, SKIPCOL)
// Marks and removes the columns of X (leading dimension LDX, MAXCOL columns
// declared; rows 1..NOBS, columns 1..NCOL in use) that hold fewer than two
// values other than MISSVAL or whose values are all equal: BAD_IV(j) (out, at
// [j-1]) for j = 1..NCOL, then the flagged columns are taken out (the later
// ones move left over rows 1..NOBS, in order) and NCOLOUT (out) counts the
// columns left. Column SKIPCOL (0: none) is neither tested nor removed. IERR
// (out) is cleared. Values of any size are compared (no starting sentinels).
void CHECKIV(double* X, int LDX, int MAXCOL, int NOBS, int NCOL, double MISSVAL, bool& IERR, bool* BAD_IV, int& NCOLOUT,
             int SKIPCOL);

}  // namespace kebo
