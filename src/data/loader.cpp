/*
 * Walks the dyad store group by group and turns the records of one variable, or of two, into
 * square matrices of persons. SETDOMATS sets the walk's start; each DOMATS call then has NEXTMAT
 * find the next chosen group and its size, and LOADMAT check the order of its records and fill the
 * matrix. The caller holds the walk's state (IPTR, IGROUP, CUREGO and the rest) and hands it back
 * untouched from call to call. The overloads without a store work on DYADSTOR and DATAOPTS, where
 * the walk leaves its group's first and last record in FIRSTDY and LASTDY.
 */
#include "data/loader.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "data/record_order.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/interrupt_note.h"

namespace kebo {

namespace {

// With no value present LOWVAL ends above HIGHVAL, which a real range never does; test the pair,
// as 99 or -1 alone can be a real value.
constexpr int NO_LOW = 99;   // LOWVAL when no value is present
constexpr int NO_HIGH = -1;  // HIGHVAL when no value is present

// The range is tested before DOGROUP is indexed; records of a group outside 1..MAXGROUPS are thus
// walked past as not chosen.
bool chosen(const bool* DOGROUP, int g) { return g >= 1 && g <= MAXGROUPS && DOGROUP[g]; }

// A value cut toward zero to an integer, held within the integers.
int cut_to_int(double v) {
  double t = std::trunc(v);
  // The bounds come before the cast, since converting a double outside int's range is undefined:
  // 3e9 gives INT_MAX.
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

// The settings' range, given to a walk and taken back after it.
GroupRange settings_range() { return {DATAOPTS.FIRSTDY, DATAOPTS.LASTDY}; }
void keep_range(const GroupRange& r) {
  DATAOPTS.FIRSTDY = r.FIRSTDY;
  DATAOPTS.LASTDY = r.LASTDY;
}

}  // namespace

LoadOptions load_options(const DataOpts& opts) { return {opts.MISSVAL, opts.DIAGMISS}; }

// Call this before the first NEXTMAT or DOMATS of a walk. NCOUNT stays as it is, because NEXTMAT
// sets it anew on each call.
void SETDOMATS(int& IGROUP, int& CUREGO, int& SAVEPTR, int& NCOUNT, bool& LOOPEND, int& IPTR) {
  (void)NCOUNT;
  IGROUP = 0;
  CUREGO = 0;
  SAVEPTR = 1;
  LOOPEND = false;
  IPTR = 1;
}

// Moves IPTR past the next chosen group. ENDSTORE can come true together with a good last group,
// so GPSKIP, not ENDSTORE, tells whether there is a group to use. The size rests on the last ego
// alone: with 3 records for it the count runs 2, 3, 4 and NPERS is 4; whether the other egos agree
// is left to in_standard_order.
void NEXTMAT(const DyadStor& STORE, GroupRange& RANGE, int& IPTR, int& IGROUP, const bool* DOGROUP, int& PREVEGO,
             int& CUREGO, int& NCOUNT, int& NPERS, bool& ENDSTORE, bool& GPSKIP) {
  const DyadStor& s = STORE;
  GroupRange& o = RANGE;
  const int n = s.NDYADS;
  NCOUNT = 1;
  GPSKIP = false;
  ENDSTORE = false;
  if (IPTR < 1 || IPTR > n) {  // nothing left to walk
    ENDSTORE = true;
    GPSKIP = true;
    return;
  }
  IGROUP = s.COMID[static_cast<std::size_t>(IPTR)];
  o.FIRSTDY = IPTR;
  for (;;) {
    // The group's records; the count restarts at each new ego, so it ends as
    // one more than the records of the group's last ego.
    while (!ENDSTORE && s.COMID[static_cast<std::size_t>(IPTR)] == IGROUP) {
      PREVEGO = CUREGO;
      CUREGO = s.EGO[static_cast<std::size_t>(IPTR)];
      if (CUREGO != PREVEGO) NCOUNT = 1;
      ++NCOUNT;
      ++IPTR;
      if (IPTR > n) {
        // This also ends the loop before COMID would be read past record n.
        ENDSTORE = true;
        if (!chosen(DOGROUP, IGROUP)) GPSKIP = true;
      }
    }
    if (ENDSTORE || chosen(DOGROUP, IGROUP)) {
      o.LASTDY = IPTR - 1;
      NPERS = NCOUNT;
      NCOUNT = NPERS - 1;
      if (IPTR == n) ENDSTORE = true;  // a single record cannot make a group
      return;
    }
    // Not chosen: on to the next group.
    o.FIRSTDY = IPTR;
    IGROUP = s.COMID[static_cast<std::size_t>(IPTR)];
  }
}

void NEXTMAT(int& IPTR, int& IGROUP, const bool* DOGROUP, int& PREVEGO, int& CUREGO, int& NCOUNT, int& NPERS,
             bool& ENDSTORE, bool& GPSKIP) {
  GroupRange range = settings_range();
  NEXTMAT(DYADSTOR, range, IPTR, IGROUP, DOGROUP, PREVEGO, CUREGO, NCOUNT, NPERS, ENDSTORE, GPSKIP);
  keep_range(range);
}

// Fills by position, j stepping over the diagonal of row i; egos and alters are not read, so the
// records must already be in standard order. For 3 persons the six records land in (1,2), (1,3),
// (2,1), (2,3), (3,1) and (3,2). LOWVAL, HIGHVAL and FRACMISS describe IVAR only.
void load_group_matrix(const DyadStor& STORE, const GroupRange& RANGE, const LoadOptions& OPTS, double* MAT, int LD,
                       int IVAR, int& LOWVAL, int& HIGHVAL, int NPERS, bool ZEROMISS, bool LOADTWO, double* MATTWO,
                       int IVAR2, double& FRACMISS) {
  const DyadStor& s = STORE;
  const GroupRange& r = RANGE;
  const LoadOptions& o = OPTS;
  MatrixView<double> mat(MAT, LD, NPERS, NPERS), two(MATTWO, LD, NPERS, NPERS);
  const double diag = o.DIAGMISS ? o.MISSVAL : 0.0;
  bool present = false;
  LOWVAL = NO_LOW;
  HIGHVAL = NO_HIGH;
  int i = 1, j = 0, counted = 0, missing = 0;
  for (int d = r.FIRSTDY; d <= r.LASTDY; ++d) {
    const double x = s.VARS(IVAR, d);
    ++counted;
    if (x == o.MISSVAL) {
      ++missing;
    } else {
      const int t = cut_to_int(x);
      // The first value is taken whatever it is: 150 compared with the starting 99 would never
      // become LOWVAL.
      if (!present || t < LOWVAL) LOWVAL = t;
      if (!present || t > HIGHVAL) HIGHVAL = t;
      present = true;
    }
    if (i > NPERS) continue;  // more records than cells: counted, not placed
    ++j;
    if (j == i) {
      mat(i, i) = diag;
      if (MATTWO != nullptr) two(i, i) = diag;
      ++j;
    }
    // In the last row the step over the diagonal leads past NPERS, so surplus records stop here.
    if (j > NPERS) continue;
    mat(i, j) = x;
    if (LOADTWO) two(i, j) = s.VARS(IVAR2, d);
    // Only the first matrix gets zeros; the second keeps the missing code. The range and FRACMISS
    // were taken from x, so a zeroed cell still counts as missing.
    if (ZEROMISS && mat(i, j) == o.MISSVAL) mat(i, j) = 0.0;
    if (j == NPERS) {
      ++i;
      j = 0;
    }
  }
  if (NPERS >= 1) {
    // The last row's records end one cell short of its diagonal, so the loop need not have reached
    // it.
    mat(NPERS, NPERS) = diag;
    if (MATTWO != nullptr) two(NPERS, NPERS) = diag;
  }
  FRACMISS = counted > 0 ? static_cast<double>(missing) / counted : 1.0;
}

void load_group_matrix(double* MAT, int LD, int IVAR, int& LOWVAL, int& HIGHVAL, int NPERS, bool ZEROMISS, bool LOADTWO,
                       double* MATTWO, int IVAR2, double& FRACMISS) {
  load_group_matrix(DYADSTOR, settings_range(), load_options(DATAOPTS), MAT, LD, IVAR, LOWVAL, HIGHVAL, NPERS, ZEROMISS,
                    LOADTWO, MATTWO, IVAR2, FRACMISS);
}

// The count must be NPERS * (NPERS - 1), 12 records for 4 persons, multiplied as long long so that
// a large NPERS cannot overflow. A right count alone is not enough: the persons and the order of
// their pairs are checked after it.
bool in_standard_order(const DyadStor& STORE, const GroupRange& RANGE, int NPERS) {
  if (NPERS < 2 || RANGE.FIRSTDY < 1 || RANGE.LASTDY > STORE.NDYADS) return false;
  // A cheap refusal first: the records must be as many as the pairs.
  if (static_cast<long long>(RANGE.LASTDY) - RANGE.FIRSTDY + 1 != static_cast<long long>(NPERS) * (NPERS - 1))
    return false;
  const RecordPlaces places = record_places(STORE, record_range(RANGE.FIRSTDY, RANGE.LASTDY));
  return static_cast<int>(places.persons.size()) == NPERS && places.in_order();
}

// On a refusal the matrices, LOWVAL, HIGHVAL and FRACMISS keep what they held before.
// RANGE.FIRSTDY must be a record of the store, as its group number is read ahead of the checks.
void LOADMAT(const DyadStor& STORE, const GroupRange& RANGE, const LoadOptions& OPTS, double* MAT, int LD, int IVAR,
             bool& IERR, int& LOWVAL, int& HIGHVAL, int NPERS, bool ZEROMISS, bool LOADTWO, double* MATTWO, int IVAR2,
             double& FRACMISS) {
  IERR = false;
  const int group = STORE.COMID[static_cast<std::size_t>(RANGE.FIRSTDY)];
  if (NPERS > LD) {
    con().both(
        edit("(1X,'Group #',I2,' has ',I5,' persons; at most ',I3,' fit here.  It is not loaded.')", group, NPERS, LD));
    IERR = true;
    return;
  }
  // The matrix is built from the places of the records: only where they are
  // the group's pairs in the standard order.
  if (!in_standard_order(STORE, RANGE, NPERS)) {
    con().both(free_form("Group " + std::to_string(group) +
                         "'s records are not the pairs of its persons ego by ego, alters ascending; it is not loaded."));
    IERR = true;
    return;
  }
  load_group_matrix(STORE, RANGE, OPTS, MAT, LD, IVAR, LOWVAL, HIGHVAL, NPERS, ZEROMISS, LOADTWO, MATTWO, IVAR2,
                    FRACMISS);
}

void LOADMAT(double* MAT, int LD, int IVAR, bool& IERR, int& LOWVAL, int& HIGHVAL, int NPERS, bool ZEROMISS,
             bool LOADTWO, double* MATTWO, int IVAR2, double& FRACMISS) {
  LOADMAT(DYADSTOR, settings_range(), load_options(DATAOPTS), MAT, LD, IVAR, IERR, LOWVAL, HIGHVAL, NPERS, ZEROMISS,
          LOADTWO, MATTWO, IVAR2, FRACMISS);
}

// A group that LOADMAT refuses is passed all the same: IPTR stands after it and the next call goes
// on from there, while SAVEPTR moves only when a group was loaded.
void DOMATS(const DyadStor& STORE, GroupRange& RANGE, const LoadOptions& OPTS, int& IPTR, double* OUTMAT, int LD,
            int IVAR, int& IGROUP, const bool* DOGROUP, int& PREVEGO, int& CUREGO, int& NCOUNT, int& NPERS,
            bool& ENDSTORE, int& LOWVAL, int& HIGHVAL, int& SAVEPTR, bool& GPSKIP, bool ZEROMISS, bool LOADTWO,
            double* MATTWO, int IVAR2, double& FRACMISS, bool DIAGON, MatrixView<const double> DIAGS, bool& IERR) {
  IERR = false;
  interruption_point();  // a group is a safe point of every group loop: Ctrl-C stops it here
  NEXTMAT(STORE, RANGE, IPTR, IGROUP, DOGROUP, PREVEGO, CUREGO, NCOUNT, NPERS, ENDSTORE, GPSKIP);
  if (GPSKIP) return;
  LOADMAT(STORE, RANGE, OPTS, OUTMAT, LD, IVAR, IERR, LOWVAL, HIGHVAL, NPERS, ZEROMISS, LOADTWO, MATTWO, IVAR2,
          FRACMISS);
  if (IERR) return;
  if (DIAGON) {
    MatrixView<double> out(OUTMAT, LD, NPERS, NPERS);
    // With 4 persons and FIRSTDY 13, row 3 takes its ego from record 13 + 2 * 3 = 19. An id
    // outside 1..MAXID keeps the diagonal that the load gave it.
    for (int k = 1; k <= NPERS; ++k) {
      // Row k's records begin (k-1)(NPERS-1) records into the group.
      const int d = RANGE.FIRSTDY + (k - 1) * (NPERS - 1);
      if (d > RANGE.LASTDY) break;
      const int id = STORE.EGO[static_cast<std::size_t>(d)];
      if (id >= 1 && id <= MAXID) out(k, k) = DIAGS(id, IVAR);
    }
  }
  SAVEPTR = IPTR;
}

void DOMATS(int& IPTR, double* OUTMAT, int LD, int IVAR, int& IGROUP, const bool* DOGROUP, int& PREVEGO, int& CUREGO,
            int& NCOUNT, int& NPERS, bool& ENDSTORE, int& LOWVAL, int& HIGHVAL, int& SAVEPTR, bool& GPSKIP,
            bool ZEROMISS, bool LOADTWO, double* MATTWO, int IVAR2, double& FRACMISS, bool DIAGON,
            MatrixView<const double> DIAGS, bool& IERR) {
  GroupRange range = settings_range();
  DOMATS(DYADSTOR, range, load_options(DATAOPTS), IPTR, OUTMAT, LD, IVAR, IGROUP, DOGROUP, PREVEGO, CUREGO, NCOUNT,
         NPERS, ENDSTORE, LOWVAL, HIGHVAL, SAVEPTR, GPSKIP, ZEROMISS, LOADTWO, MATTWO, IVAR2, FRACMISS, DIAGON, DIAGS,
         IERR);
  // Stored after an error too, so DATAOPTS then holds the range of the refused group.
  keep_range(range);
}

}  // namespace kebo
