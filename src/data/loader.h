// The per-group matrix loader: a walk over the groups of the dyad store, and
// one variable (and optionally a second) of a group loaded as a square
// matrix, ego in the rows and alter in the columns.
//
// A walk keeps its position in the caller's variables: SETDOMATS once (with
// ENDSTORE cleared by the caller), then DOMATS (or NEXTMAT and LOADMAT) once
// per group; the caller stops when GPSKIP is set (nothing was loaded) and
// otherwise uses the group and stops after it when ENDSTORE is set.
//
// A group's records are placed by their order alone, row by row, skipping the
// diagonal cell: the group must hold n(n-1) records in the standard order (ego
// by ascending identifier, within an ego alters ascending), as the data check
// leaves every usable group. Matrices are column-major, indexed from 1, with
// leading dimension LD in both dimensions.
//
// Each routine takes the store it walks, the range of the group found last
// and the loading options as arguments, so a walk over any store with any
// missing-value code runs without the process-wide settings; the forms
// without them walk DYADSTOR with the range in DATAOPTS.FIRSTDY/LASTDY and
// the options DATAOPTS.MISSVAL and DATAOPTS.DIAGMISS, as the program's
// commands do.
#pragma once

#include "data/dyadstore.h"
#include "matrix/view.h"

namespace kebo {

// The records of the group found last: FIRSTDY..LASTDY (written by NEXTMAT,
// read by LOADMAT and by callers that write results back into the store).
struct GroupRange {
  int FIRSTDY = 0;
  int LASTDY = 0;
};

// What shapes a loaded matrix: the missing-value code, and whether diagonal
// cells get it (DIAGMISS) instead of 0.
struct LoadOptions {
  double MISSVAL = -99.0;
  bool DIAGMISS = false;
};

// The loading options the settings hold (DATAOPTS.MISSVAL, DATAOPTS.DIAGMISS).
LoadOptions load_options(const DataOpts& opts);

// SETDOMATS(IGROUP, CUREGO, SAVEPTR, NCOUNT, LOOPEND, IPTR): starts a walk at
// the store's first record: IGROUP = 0, CUREGO = 0, SAVEPTR = 1, LOOPEND =
// false, IPTR = 1 (all out). NCOUNT is not changed.
void SETDOMATS(int& IGROUP, int& CUREGO, int& SAVEPTR, int& NCOUNT, bool& LOOPEND, int& IPTR);

// NEXTMAT(IPTR, IGROUP, DOGROUP, PREVEGO, CUREGO, NCOUNT, NPERS, ENDSTORE,
// GPSKIP): from record IPTR (in/out), passes over the groups not chosen in
// DOGROUP (in, by group number 1..100) and stops after the first chosen one:
// IGROUP (out) its number, NPERS (out) its persons (one more than the records
// at its end that share the ego of its last record), NCOUNT (out) NPERS - 1,
// DATAOPTS.FIRSTDY/LASTDY its first and last record, IPTR the record after
// it. ENDSTORE (out) is set when the store ends with this group (or only one
// record would follow it); GPSKIP (out) when the store ended in a group that
// is not chosen: nothing was found. PREVEGO and CUREGO (in/out) are the walk's
// working values (the egos of the last two records counted).
// STORE (in): the store walked; RANGE (out): FIRSTDY/LASTDY above.
void NEXTMAT(const DyadStor& STORE, GroupRange& RANGE, int& IPTR, int& IGROUP, const bool* DOGROUP, int& PREVEGO,
             int& CUREGO, int& NCOUNT, int& NPERS, bool& ENDSTORE, bool& GPSKIP);
void NEXTMAT(int& IPTR, int& IGROUP, const bool* DOGROUP, int& PREVEGO, int& CUREGO, int& NCOUNT, int& NPERS,
             bool& ENDSTORE, bool& GPSKIP);

// The arithmetic of LOADMAT, free of messages: loads variable IVAR of
// records RANGE.FIRSTDY..LASTDY of STORE into MAT (out, rows and columns
// 1..NPERS, NPERS at most LD) and, under LOADTWO, IVAR2 into MATTWO (out; its
// diagonal is written in any case; a caller without a second matrix passes
// nullptr and LOADTWO false). Diagonal cells get OPTS.MISSVAL when
// OPTS.DIAGMISS is on and 0 otherwise; a missing value is one equal to
// OPTS.MISSVAL, and under ZEROMISS a missing value of IVAR becomes 0 in MAT
// (MATTWO keeps the code). LOWVAL and HIGHVAL (out): the smallest and largest
// non-missing value of IVAR cut toward zero to an integer (99 and -1 when
// every value is missing). FRACMISS (out): the fraction of the group's
// records whose value of IVAR is missing (1 for a group without records).
// Records beyond the n(n-1) cells are counted but not placed.
void load_group_matrix(const DyadStor& STORE, const GroupRange& RANGE, const LoadOptions& OPTS, double* MAT, int LD,
                       int IVAR, int& LOWVAL, int& HIGHVAL, int NPERS, bool ZEROMISS, bool LOADTWO, double* MATTWO,
                       int IVAR2, double& FRACMISS);
void load_group_matrix(double* MAT, int LD, int IVAR, int& LOWVAL, int& HIGHVAL, int NPERS, bool ZEROMISS, bool LOADTWO,
                       double* MATTWO, int IVAR2, double& FRACMISS);

// Whether records RANGE.FIRSTDY..LASTDY of STORE are the NPERS(NPERS-1)
// pairs of NPERS persons in the standard order: the egos' identifiers
// ascending from row to row, within a row the other persons' identifiers
// ascending. Only such a group is built into a matrix by the places of its
// records; the data check leaves every usable group so.
bool in_standard_order(const DyadStor& STORE, const GroupRange& RANGE, int NPERS);

// LOADMAT(MAT, LD, IVAR, IERR, LOWVAL, HIGHVAL, NPERS, ZEROMISS, LOADTWO,
// MATTWO, IVAR2, FRACMISS): load_group_matrix for the group NEXTMAT found
// last. When NPERS exceeds LD, or the group's records are not in the
// standard order (in_standard_order), nothing is loaded, a line says why and
// IERR (out) is set; otherwise IERR is cleared.
void LOADMAT(const DyadStor& STORE, const GroupRange& RANGE, const LoadOptions& OPTS, double* MAT, int LD, int IVAR,
             bool& IERR, int& LOWVAL, int& HIGHVAL, int NPERS, bool ZEROMISS, bool LOADTWO, double* MATTWO, int IVAR2,
             double& FRACMISS);
void LOADMAT(double* MAT, int LD, int IVAR, bool& IERR, int& LOWVAL, int& HIGHVAL, int NPERS, bool ZEROMISS,
             bool LOADTWO, double* MATTWO, int IVAR2, double& FRACMISS);

// DOMATS(IPTR, OUTMAT, LD, IVAR, IGROUP, DOGROUP, PREVEGO, CUREGO, NCOUNT,
// NPERS, ENDSTORE, LOWVAL, HIGHVAL, SAVEPTR, GPSKIP, ZEROMISS, LOADTWO,
// MATTWO, IVAR2, FRACMISS, DIAGON, DIAGS, IERR): NEXTMAT, then (unless GPSKIP)
// LOADMAT into OUTMAT; under DIAGON (in) each person's diagonal cell takes
// its own self-pair value DIAGS(id, IVAR) (DIAGS in, by identifier
// 1..MAXID; an identifier outside that range keeps the loaded diagonal), the
// k-th person's identifier being the ego of the k-th row's records. SAVEPTR
// (out) becomes IPTR after a group has been loaded. IERR (out) as LOADMAT's;
// it is clear when nothing was loaded because of GPSKIP. STORE, RANGE and
// OPTS as for NEXTMAT and LOADMAT.
void DOMATS(const DyadStor& STORE, GroupRange& RANGE, const LoadOptions& OPTS, int& IPTR, double* OUTMAT, int LD,
            int IVAR, int& IGROUP, const bool* DOGROUP, int& PREVEGO, int& CUREGO, int& NCOUNT, int& NPERS,
            bool& ENDSTORE, int& LOWVAL, int& HIGHVAL, int& SAVEPTR, bool& GPSKIP, bool ZEROMISS, bool LOADTWO,
            double* MATTWO, int IVAR2, double& FRACMISS, bool DIAGON, MatrixView<const double> DIAGS, bool& IERR);
void DOMATS(int& IPTR, double* OUTMAT, int LD, int IVAR, int& IGROUP, const bool* DOGROUP, int& PREVEGO, int& CUREGO,
            int& NCOUNT, int& NPERS, bool& ENDSTORE, int& LOWVAL, int& HIGHVAL, int& SAVEPTR, bool& GPSKIP,
            bool ZEROMISS, bool LOADTWO, double* MATTWO, int IVAR2, double& FRACMISS, bool DIAGON,
            MatrixView<const double> DIAGS, bool& IERR);

}  // namespace kebo
