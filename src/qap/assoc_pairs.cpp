/*
 * Turns the paired columns of X into one association statistic for each pair of variables: a
 * chi-square in DOCHIS, a logged odds ratio in DODDS. Both first take the category ranges, mark
 * the listwise rows in the shared AssocWork and eliminate variables that cannot be tabulated, then
 * fill the cells i < j and pack them into a vector. The ranges and row marks are rebuilt on entry,
 * so one AssocWork can serve a whole permutation loop. INPERM calls the table kernels directly,
 * without names or print options, and mutes the elimination warnings.
 */
#include "qap/assoc_pairs.h"

#include <cmath>
#include <cstddef>

#include "console/messages.h"
#include "console/numtext.h"
#include "matrix/packed.h"
#include "matrix/storage.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// The starts are opposite extremes: a value below 99999 lowers the one, a value above 0 raises the
// other. A variable with no value present keeps lowest 99999 and highest 0.
constexpr double LOWEST_START = 99999.0;
constexpr double HIGHEST_START = 0.0;
constexpr int NOT_ENOUGH = 162;
constexpr const char* BRACKETS = "Name will appear in square brackets in results.";

// The category range of each variable from its observed column; under
// LISTWISE the rows with a missing code in either column of a variable are
// marked in WORK.skip (cleared first for the NOBS rows).
void ranges(MatrixView<const double> x, bool LISTWISE, int NOBS, int NCOL, double MISSVAL, AssocWork& W) {
  // Marks from an earlier call must go first, because the loop below only ever sets them.
  for (int r = 0; r < NOBS; ++r) W.skip[static_cast<std::size_t>(r)] = false;
  for (int k = 1; k <= NCOL; ++k) {
    double lo = LOWEST_START, hi = HIGHEST_START;
    for (int r = 1; r <= NOBS; ++r) {
      const double a = x(r, 2 * k - 1);
      // The permuted column counts too, so the rows dropped can differ from one permutation to the
      // next. Skipping ahead also keeps the row's value out of this variable's range.
      if (LISTWISE && (a == MISSVAL || x(r, 2 * k) == MISSVAL)) {
        W.skip[static_cast<std::size_t>(r - 1)] = true;
        continue;
      }
      if (a == MISSVAL) continue;
      // Categories are whole numbers: 1.2 and 1.9 both count as 1, so a column of just those two
      // has lo equal to hi.
      const double t = std::trunc(a);
      if (t < lo) lo = t;
      if (t > hi) hi = t;
    }
    W.lowest[static_cast<std::size_t>(k)] = lo;
    W.highest[static_cast<std::size_t>(k)] = hi;
  }
}

// Column C of X (leading dimension LDX), also when no row is in use.
const double* column(const double* X, int LDX, int C) { return X + static_cast<std::ptrdiff_t>(C - 1) * LDX; }

// ORDVRT fills a 16-character buffer and sets the length used; cutting there keeps the trailing
// blanks out of the warning.
std::string ordinal(int k) {
  std::string word(16, ' ');
  int len = 0;
  ORDVRT(k, word, len);
  return word.substr(0, static_cast<std::size_t>(len));
}

// The caller shares one flag among all the warnings of a call, so the buzz (when asked for) and
// the bracket notice come with the first of them alone.
void elimination_note(const std::string& line, bool& first, bool buzz) {
  if (buzz && first) ERRBEEP();
  con().log_then_screen(free_form(line));
  if (first) con().log_then_screen(free_form(BRACKETS));
  first = false;
}

// Mirrors STAT over the whole 100 x 100 square and packs its NCOL x NCOL
// upper triangle into VEC.
void pack(double* STAT, int NCOL, double* VEC, bool DEBUG) {
  FLIPDOWN(STAT, ASSOC_LD);
  int nout = 0;
  MAT2LIN(STAT, NCOL, NCOL, ASSOC_LD, VEC, DEBUG, /*UPPERONLY=*/true, /*DIAG=*/false, nout);
}

}  // namespace

void DOCHIS(const double* X, int LDX, bool LISTWISE, int NOBS, int NCOL, double* CHIS, int MODEL, double* CHIVEC,
            double MISSVAL, bool DEBUG, bool PRINTTABLES, const std::string* VARNAME, const int* VARSTACK, bool ROWPCT,
            bool COLPCT, bool SHOWEXP, bool& IERR, bool* IGNORE, bool INPERM, AssocWork& W) {
  MatrixView<const double> x(X, LDX, NOBS, 2 * NCOL);
  MatrixView<double> chis(CHIS, ASSOC_LD, ASSOC_LD, ASSOC_LD);
  MatrixView<double> pchi(W.pchi.data(), ASSOC_LD, ASSOC_LD, ASSOC_LD);
  MatrixView<double> lchi(W.lchi.data(), ASSOC_LD, ASSOC_LD, ASSOC_LD);
  ranges(x, LISTWISE, NOBS, NCOL, MISSVAL, W);
  int usable = 0;
  bool first = true;
  // The variance warning names no variable, so one is enough however many are constant.
  bool variance_noted = false;
  for (int k = 1; k <= NCOL; ++k) {
    const double lo = W.lowest[static_cast<std::size_t>(k)];
    const double hi = W.highest[static_cast<std::size_t>(k)];
    IGNORE[k - 1] = false;
    if (lo == hi) {
      IGNORE[k - 1] = true;
      if (!INPERM && !variance_noted)
        elimination_note("WARNING: At least one variable has been eliminated because of lack of variance.", first,
                         true);
      variance_noted = true;
    } else if (hi - lo >= MAXCATS) {
      // The number of categories is hi - lo + 1, so with a limit of 100 the range 1 to 100 gives
      // 99 and stays, while 1 to 101 gives 100 and is eliminated.
      IGNORE[k - 1] = true;
      if (!INPERM)
        elimination_note(
            "WARNING: The " + ordinal(k) + " variable has more than 100 categories.  Eliminated from analysis.", first,
            true);
    } else {
      ++usable;
    }
  }
  // One variable makes no pair. The return comes before CHIS and CHIVEC are written, so they keep
  // what they held, while IGNORE is already filled.
  if (usable < 2) {
    ERRMESS(NOT_ENOUGH, IERR);
    return;
  }
  // The marks are complete for all variables by now, so under LISTWISE each pair is given the same
  // set of dropped rows.
  const bool* skip = W.skip.get();
  for (int i = 1; i < NCOL; ++i) {
    for (int j = i + 1; j <= NCOL; ++j) {
      if (IGNORE[i - 1] || IGNORE[j - 1]) {
        // The cell is filled rather than left out so that each pair keeps its place in CHIVEC:
        // four variables give six entries whichever are eliminated.
        pchi(i, j) = lchi(i, j) = chis(i, j) = MISSVAL;
        continue;
      }
      // Variable i comes from its observed column and j from its permuted one: pair (1, 3) crosses
      // columns 1 and 6.
      const double* a = column(X, LDX, 2 * i - 1);
      const double* b = column(X, LDX, 2 * j);
      double l = 0.0, p = 0.0;
      bool failed = false;
      if (INPERM) {
        failed = chi_square(W.table, a, b, skip, LISTWISE, NOBS, MISSVAL, false, false, l, p) != CrossTabStatus::OK;
      } else {
        // VARSTACK holds variable numbers from 1 while VARNAME starts at 0, hence the final - 1.
        CHISQ(a, b, l, p, skip, LISTWISE, NOBS, failed, DEBUG, PRINTTABLES, VARNAME[VARSTACK[2 * i - 1] - 1],
              VARNAME[VARSTACK[2 * j] - 1], ROWPCT, COLPCT, SHOWEXP, MISSVAL, &W.table);
      }
      // Outside permutations a failed pair ends the analysis before anything is packed into
      // CHIVEC.
      if (failed && !INPERM) {
        con().log(free_form("Chi-sq returned error for variables", i, j));
        ERRBEEP();
        con().screen(free_form("Error with chi-sq"));
        IERR = true;
        return;
      }
      if (failed) {
        // Not counted: never the statistic of an earlier permutation.
        pchi(i, j) = lchi(i, j) = chis(i, j) = MISSVAL;
        continue;
      }
      // Both kinds go into the work matrices whatever the model; CHIS takes only the chosen one.
      pchi(i, j) = p;
      lchi(i, j) = l;
      chis(i, j) = MODEL == 9 ? l : p;
    }
  }
  // The work matrices are mirrored, not CHIS, which is written only above its diagonal.
  FLIPDOWN(W.lchi.data(), ASSOC_LD);
  FLIPDOWN(W.pchi.data(), ASSOC_LD);
  int nout = 0;
  MAT2LIN(MODEL == 8 ? W.pchi.data() : W.lchi.data(), NCOL, NCOL, ASSOC_LD, CHIVEC, DEBUG, true, false, nout);
}

void DODDS(const double* X, int LDX, bool LISTWISE, int NOBS, int NCOL, double* ODDS, int /*MODEL*/, double* ODDSVEC,
           double MISSVAL, bool DEBUG, bool PRINTTABLES, const std::string* VARNAME, const int* VARSTACK, bool ROWPCT,
           bool COLPCT, bool /*SHOWEXP*/, bool INPERM, bool& IERR, bool* IGNORE, AssocWork& W) {
  MatrixView<const double> x(X, LDX, NOBS, 2 * NCOL);
  MatrixView<double> odds(ODDS, ASSOC_LD, ASSOC_LD, ASSOC_LD);
  ranges(x, LISTWISE, NOBS, NCOL, MISSVAL, W);
  int usable = 0;
  bool first = true;
  for (int k = 1; k <= NCOL; ++k) {
    // The range must span two adjacent codes: 1 and 2 pass, 0 and 2 do not, nor does a constant 3.
    // A column with no value present fails as well, since 0 is not 99999 + 1.
    IGNORE[k - 1] = W.highest[static_cast<std::size_t>(k)] != W.lowest[static_cast<std::size_t>(k)] + 1.0;
    if (!IGNORE[k - 1]) {
      ++usable;
    } else if (!INPERM) {
      elimination_note("WARNING:  The " + ordinal(k) + " variable not dichotomous.  Eliminated from analysis.", first,
                       false);
    }
  }
  if (usable < 2) {
    // Only the message depends on INPERM; IERR is set either way, and ODDS and ODDSVEC are left
    // unwritten.
    if (!INPERM) con().both(free_form("Not enough valid variables for analysis."));
    IERR = true;
    return;
  }
  const bool* skip = W.skip.get();
  for (int i = 1; i < NCOL; ++i) {
    for (int j = i + 1; j <= NCOL; ++j) {
      if (IGNORE[i - 1] || IGNORE[j - 1]) {
        odds(i, j) = MISSVAL;
        continue;
      }
      // The range ends are already truncated, so the conversion drops no fraction, and the test
      // above makes lo + 1 the second category.
      const int lo1 = static_cast<int>(W.lowest[static_cast<std::size_t>(i)]);
      const int lo2 = static_cast<int>(W.lowest[static_cast<std::size_t>(j)]);
      const double* a = column(X, LDX, 2 * i - 1);
      const double* b = column(X, LDX, 2 * j);
      double ratio = 0.0;
      bool failed = false;
      if (INPERM) {
        failed = odds_ratio(W.table, a, b, lo1, lo1 + 1, lo2, lo2 + 1, skip, LISTWISE, NOBS, MISSVAL, false, false,
                            ratio) != CrossTabStatus::OK;
      } else {
        ODDSRAT(a, b, ratio, lo1, lo1 + 1, lo2, lo2 + 1, skip, LISTWISE, NOBS, failed, DEBUG, PRINTTABLES,
                VARNAME[VARSTACK[2 * i - 1] - 1], VARNAME[VARSTACK[2 * j] - 1], ROWPCT, COLPCT, MISSVAL, &W.table);
      }
      // Unlike in DOCHIS, a failed table costs only its own pair, also outside permutations: IERR
      // stays as it was and the loop goes on.
      if (failed) {
        if (!INPERM) {
          con().log_then_screen(
              edit("(1X,'Odds-ratio undefined or other error for variables',I2,' and ',I2,'.')", i, j));
          ERRBEEP();
        }
        odds(i, j) = MISSVAL;
        continue;
      }
      // The offset keeps the log of a zero ratio finite: 0 gives about -18.42, 1 gives nearly 0
      // and 4 about 1.386.
      odds(i, j) = std::log(ratio + ODDS_OFFSET);
    }
  }
  // ODDS itself is mirrored in place here, so the caller gets both triangles as well as the packed
  // pairs.
  pack(ODDS, NCOL, ODDSVEC, DEBUG);
}

}  // namespace kebo
