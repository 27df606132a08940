/*
 * Prints the results of one regression from a ResultBlock: heading, coefficient lines, model
 * parameters, then likelihood and case counts. DUMPRESULTS walks the coefficients in their stored
 * order with two running counters, which DUMPCONST advances by reference when it prints the
 * constant. The counters must move for every stored coefficient, printed or not, or later lines
 * would show the wrong values. A coefficient line has one of three forms, tested in this order:
 * permutation p-value, bare coefficient, or estimate with standard error, Z and p.
 */
#include "qap/results.h"

#include <algorithm>
#include <cmath>

#include "console/messages.h"
#include "fit/chisquare.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"
#include "qap/analysis_menu.h"
#include "qap/qap_internal.h"

namespace kebo {

namespace {

// COEF is stored by columns of MAXCOEF rows, with k and c counted from 1; c is 1 estimate, 2
// standard error, 3 Z, 4 p. So k = 2, c = 3 is at 1 + 2 * MAXCOEF.
double coef(const ResultBlock& R, int k, int c) { return R.COEF[(k - 1) + (c - 1) * MAXCOEF]; }

// PNUM(1, k) / PDEN(1, k); not a number when nothing was counted.
double perm_p(const ResultBlock& R, int k) {
  // COUNTS is dereferenced untested, so call this only in QAPMODE, as the callers here do. A PNUM
  // of 12 over a PDEN of 1000 gives 0.012.
  const double den = R.COUNTS->PDEN(1, k);
  return den > 0.0 ? R.COUNTS->PNUM(1, k) / den : std::nan("");
}

std::string F(const ResultBlock& R, double v, int w, int d) { return field_F(v, w, d, R.MISSVAL); }

// The p-value of the standard-error items, F5.4, which ends its line: a value
// that rounds to 1 needs six columns ("1.0000"), so the field widens for it
// where F5.4 would print asterisks; every other p-value prints as F5.4.
std::string P(const ResultBlock& R, double p) {
  // Missing and non-finite values keep the ordinary five-column field; only real p-values may
  // widen.
  if (!std::isfinite(p) || p == R.MISSVAL) return F(R, p, 5, 4);
  return format_F_widened(p, 5, 4);
}

// The standard-error items: estimate, S.E., Z and p of coefficient k.
std::string se_items(const ResultBlock& R, int k) {
  return edit_line("(' coefficient=',A,'. S.E.=',A,' Z=',A,' p=',A)", F(R, coef(R, k, 1), 12, 5),
                   F(R, coef(R, k, 2), 12, 5), F(R, coef(R, k, 3), 8, 3), P(R, coef(R, k, 4)));
}

}  // namespace

void DUMPCONST(const ResultBlock& R, int& ICOL, int& ICOEF) {
  ++ICOL;
  // The counter moves first, so k is the constant's own place and whatever follows continues after
  // it.
  const int k = ++ICOEF;
  if (R.QAPMODE) {
    con().both(
        edit_line("(1X,'constant coefficient=',A,'  p-value=',A)", F(R, R.B[k - 1], 12, 5), F(R, perm_p(R, k), 7, 5)));
  } else if (R.MODEL == 6 || R.COEFONLY) {
    con().both(edit_line("(1X,'constant coefficient=',A)", F(R, R.B[k - 1], 12, 5)));
  } else {
    con().both(" constant" + se_items(R, k));
  }
}

void DUMPRESULTS(const ResultBlock& R, double& PVAL) {
  const std::string name = (R.MODEL >= 0 && R.MODEL <= 13) ? MODEL_DESC[R.MODEL] : "";
  if (R.FIRSTFIT) con().log(free_form("Finished first multiple regression"));
  con().both(free_form(" *** REGRESSION PARAMETERS ***"));
  if (R.MODEL >= 7 && R.MODEL <= 10) {
    con().log(edit_line("(1X,'Analying independence using ',A)", name));
  } else {
    // Without names or a dependent variable the label is blank but still padded to NAMELEN.
    const std::string dv = R.DVVAR >= 1 && R.VARNAME ? (*R.VARNAME)[R.DVVAR] : "";
    con().log(edit_line("(1X,'Analying ',A,' using ',A,' model')", padded(dv, NAMELEN), name));
  }

  // ICOL counts the selected variables, ICOEF only those that kept a coefficient. If variables 1,
  // 3 and 4 are selected and 3 was eliminated, variable 4 has ICOL = 3 but ICOEF = 2, so its
  // estimate is B[1].
  int ICOL = 0;
  int ICOEF = 0;
  for (int v = 1; v <= R.NVARS; ++v) {
    if (!(*R.IVDO)[v]) continue;
    ++ICOL;
    const std::string label = R.HAVENAMES ? padded((*R.VARNAME)[v], NAMELEN) : std::string();
    // COLGONE is indexed by design column, not by variable number. ICOEF must not move here, as an
    // eliminated column has no coefficient.
    if (R.COLGONE && (*R.COLGONE)[ICOL]) {
      con().both(R.HAVENAMES ? edit_line("(1X,A,' variable eliminated for lack of variance.')", label)
                             : edit_line("(1X,'Variable ',I2,' eliminated for lack of variance.')", v));
      continue;
    }
    const int k = ++ICOEF;
    const std::string mark = (*R.REVERSE)[v] ? "*" : " ";
    std::string head;
    if (R.HAVENAMES) {
      head = " " + label + mark;
    } else {
      head = edit_line(R.QAPMODE ? "(1X,'IV# ',I2,A)" : "(1X,'IV#',I2,A)", v, mark);
    }
    const std::string word = R.MODEL == 11 && k == R.OFFCOL ? "(offset)" : "";
    if (R.QAPMODE) {
      // PVAL is overwritten by each coefficient, so the caller gets the last one set, or the
      // chi-square p-value if that is computed below.
      PVAL = perm_p(R, k);
      std::string line =
          head + edit_line("(' coefficient=',A,'  p-value=',A)", F(R, R.B[k - 1], 12, 5), F(R, PVAL, 7, 5));
      if (R.VARPERM && R.PRANGE && R.PRANGE[k - 1] > 0.0) line += edit_line("('   range=',F7.5)", R.PRANGE[k - 1]);
      con().both(line);
    } else if (R.MODEL == 6 || R.COEFONLY) {
      con().both(head + edit_line("(' coefficient=',A)", F(R, R.B[k - 1], 12, 5)));
    } else {
      con().both(head + word + se_items(R, k));
    }
  }

  // The logistic module puts its intercept after all other coefficients, so for that fit the
  // constant waits until the group effects are done.
  if (R.CONSTANT && !(R.ALTLOG && R.MODEL == 3)) DUMPCONST(R, ICOL, ICOEF);

  // The last group is the reference and has no coefficient.
  const int ngroup = R.FIXEFF ? std::max(R.NGPDO - 1, 0) : 0;
  if (R.MODEL == 11) {
    // The overdispersion parameter follows every design column's coefficient.
    const int k = ICOEF + ngroup + 1;
    double shown = 0.0;
    if (R.QAPMODE) {
      shown = R.B[k - 1];
      // The permutation p-value in the field of the other p-values (F5.4
      // cannot hold 1).
      const double p = perm_p(R, k);
      std::string line =
          edit_line("(1X,'Kappa overdispersion parameter=',A,'.  p-value=',A)", F(R, shown, 12, 5), F(R, p, 7, 5));
      if (R.VARPERM && R.PRANGE && R.PRANGE[k - 1] > 0.0) line += edit_line("('   range=',F7.5)", R.PRANGE[k - 1]);
      con().both(line);
    } else {
      shown = coef(R, k, 1);
      con().both(edit_line("(1X,'Distribution parameter (logged)=',A,'. S.E.=',A,' Z=',A,' p=',A)",
                           F(R, coef(R, k, 1), 12, 5), F(R, coef(R, k, 2), 12, 5), F(R, coef(R, k, 3), 8, 3),
                           P(R, coef(R, k, 4))));
    }
    // The missing code must not be exponentiated: a code of -99 would print as 0.00000, like a
    // real estimate.
    const double unlogged = shown == R.MISSVAL ? std::nan("") : std::exp(shown);
    con().both(edit_line("(1X,'Distribution parameter (not logged)=',A)", F(R, unlogged, 12, 5)));
  }

  if (R.FIXEFF) {
    for (int m = 1; m <= ngroup; ++m) {
      // Both counters advance before the PRTFIX test, so a constant printed after suppressed group
      // effects still finds its own coefficient.
      ++ICOL;
      const int k = ++ICOEF;
      const int g = (*R.GPSTACK)[m];
      if (!R.PRTFIX) continue;
      if (R.QAPMODE) {
        PVAL = perm_p(R, k);
        con().both(edit_line("(1X,'Effect for group ',I3,': ',A,'-- p-value=',A)", g, F(R, R.B[k - 1], 12, 5),
                             F(R, PVAL, 7, 5)));
      } else if (R.MODEL == 6 || R.COEFONLY) {
        con().both(edit_line("(1X,'Effect for group ',I3,': ',A)", g, F(R, R.B[k - 1], 12, 5)));
      } else {
        con().both(edit_line("(1X,'Effect for group ',I3,': ',A,'. S.E.=',A,' Z=',A,' p=',A)", g,
                             F(R, coef(R, k, 1), 12, 5), F(R, coef(R, k, 2), 12, 5), F(R, coef(R, k, 3), 8, 3),
                             P(R, coef(R, k, 4))));
      }
    }
    if (R.PRTFIX) {
      con().both(edit_line("(1X,'Effect for group ',I3,':      0.00000 (reference)')", (*R.GPSTACK)[R.NGPDO]));
      if (R.QAPMODE) con().both(free_form("(These p-values are basically meaningless.)"));
    } else {
      con().both(free_form("Group parameters suppressed; constant is reference group."));
    }
  }

  // CONSTANT is not tested, since the logistic module fits an intercept either way.
  if (R.ALTLOG && R.MODEL == 3) DUMPCONST(R, ICOL, ICOEF);

  if (!R.CONVERGED) con().both(std::string(" ") + (R.NOTE ? R.NOTE : NOT_CONVERGED_NOTE));

  if (R.GLMFLAG) {
    con().both(edit_line("(1X,'Final Likelihood: ',A)", F(R, R.LL, 20, 6)));
    if (R.NCOEFEST != R.NCOEFSENT) {
      con().both(
          edit_line("(1X,'WARNING!  Number of estimated coefficients=',I3,'did not equal number of "
                    "coefficients sent in=',I3)",
                    R.NCOEFEST, R.NCOEFSENT));
      bool warn = false;
      ERRMESS(61, warn);
    }
    // With 200 valid cases, an adjustment of 10 and 4 estimated coefficients, df is 185.
    const int df = R.NVALID - R.NDFADJ - R.NCOEFEST - 1;
    const double chi = -2.0 * R.LL;
    // A likelihood that is not finite skips GAMMP and goes straight to error 155, leaving PVAL as
    // it was. GAMMP gives the lower tail, hence 1 - lower for the p-value.
    bool failed = !std::isfinite(chi);
    double lower = 0.0;
    if (!failed) GAMMP(static_cast<double>(df), chi, failed, lower);
    if (failed) {
      bool err = false;
      ERRMESS(155, err);
    } else {
      PVAL = 1.0 - lower;
      con().both(edit_line("(1X,'-2LH Chi-Sq:',F12.5,' at ',I6,' df => p=',F8.6)", chi, df, PVAL));
    }
  }
  if (R.NUNDER >= 1) con().both(edit_line("(1X,'and ',I10,' permutations led to underidentification.')", R.NUNDER));
  con().both(edit_line("(1X,'Valid N:',I5)", R.NVALID));
  con().both(free_form(" ---------------------------"));
}

}  // namespace kebo
