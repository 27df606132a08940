/*
 * Takes one finished fit, tests whether its parameters can be told apart, and logs the statistics
 * and standard errors that follow. The derivative rows give a rank, the rank gives degrees of
 * freedom, chi-squares and p-values, and at full rank the rows also give a covariance matrix whose
 * diagonal holds the variances. The order matters because one form of the rank test overwrites the
 * rows, so they are copied beforehand. An error cuts the printing short, but a requested group
 * record is still written, with the missing code for statistics not reached.
 */
#include "status/peck_results_print.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "console/messages.h"
#include "fit/chisquare.h"
#include "fit/simplex.h"
#include "numlib/rank_dialogue.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "status/derivative_listing.h"
#include "status/gradient.h"
#include "status/normed_variance.h"
#include "status/peck_fit.h"
#include "status/peck_results.h"
#include "status/prob_rows.h"
#include "status/std_errors.h"
#include "status/std_errors_dialogue.h"
#include "status/stores.h"

namespace kebo {

namespace {

constexpr int NO_MEMORY = 6018;
// Columns of one block of the covariance listing.
constexpr int COV_BLOCK = 6;

std::size_t at(int i, int j, int ld) {
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld);
}

// Zero passes; a negative, infinite or NaN value does not.
bool usable(double v) { return std::isfinite(v) && v >= 0.0; }

// One p-value line: P = 1 - P(df/2, chi/2) when GAMMP takes the arguments.
bool probability(int df, double chi, bool& IERR, double& p) {
  // When GAMMP refuses its arguments, p keeps its old value, nothing is logged and the false
  // result makes the record show the missing code.
  double lower = 0.0;
  GAMMP(static_cast<double>(df), chi, IERR, lower);
  if (IERR) return false;
  p = 1.0 - lower;
  con().log(edit_widened("(1X,'Probability of Likelihood Chi-Sq: ',F6.5)", p));
  return true;
}

// Prints the n x n matrix V in blocks of up to COV_BLOCK columns, each block running over all n
// rows. For n = 14 the blocks are columns 1-6, 7-12 and 13-14: at j1 = 13 the difference 14 - 13 =
// 1 is not above 5, so j2 becomes n.
void covariance_listing(const std::vector<double>& V, int n) {
  Console& c = con();
  c.log(free_form("   "));
  c.log(free_form("         VARIANCE / COVARIANCE /CORRELATION MATRIX"));
  c.log(free_form("  "));
  c.log(free_form("(Upper triangle=covariance, lower triangle=correlation, diagonal=variance)"));
  c.log(free_form("  "));
  std::vector<EditValue> v;
  for (int j1 = 1; j1 <= n;) {
    const int j2 = n - j1 > COV_BLOCK - 1 ? j1 + COV_BLOCK - 1 : n;
    std::string head;
    // The column numbers are gathered in one string because each call to log writes its own line.
    for (int j = j1; j <= j2; ++j) head += edit_line("(7X,I4,6X,$)", j);
    c.log(head + "   ");
    for (int i = 1; i <= n; ++i) {
      v.clear();
      v.emplace_back(i);
      for (int j = j1; j <= j2; ++j) v.emplace_back(V[at(i, j, n)]);
      // The 6 value fields of this format match COV_BLOCK; change the two together.
      c.log(edit_result("(1X,I2,2X,6(F10.4,1X))", v));
    }
    // Blank lines separate blocks, so none follow the last one.
    if (j2 < n) {
      c.log(std::string(21, ' ') + std::string(4, ' '));
      c.log(std::string(5, ' '));
    }
    j1 = j2 + 1;
  }
}

void se_heading(const char* title, bool free) {
  Console& c = con();
  c.log("  ");
  c.log(free ? free_form(title) : std::string(title));
  c.log(free ? std::string(" ") : std::string("  "));
  c.log(free_form("   Parameter Number      Standard Error"));
  c.log(free_form("   ------------------------------------"));
}

// Takes a variance, not a standard error. Whatever usable refuses, a NaN included, gets the error
// line, so the square root is never taken of it.
void se_line(int i, double var) {
  if (usable(var))
    con().log(edit_result("(1X,9X,I2,17X,F11.4)", i, std::sqrt(var)));
  else
    con().log(free_form("ERROR--a variance was less than zero!"));
}

// V is the covariance matrix of the un-normed parameters with leading dimension n. DONEWVAR
// carries it over to the normed ones, filling N + 1 variances: one for each person and then the m
// parameter, which is why the loop below runs one past N.
void normed_parameters(const std::vector<double>& V, int n) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  std::vector<double> old(PECKWORK.PARAM.begin(), PECKWORK.PARAM.begin() + N);
  std::vector<double> var(static_cast<std::size_t>(N) + 1, 0.0);
  if (!DONEWVAR(old.data(), V.data(), n, var.data(), N)) {
    con().log("  ");
    con().log(free_form("Normed Parameters: all statuses are equal, so the normalisation is undefined."));
    return;
  }
  se_heading("Normed Parameters:", true);
  for (int i = 1; i <= N + 1; ++i) se_line(i, var[static_cast<std::size_t>(i - 1)]);
  con().log(" ");
  con().log(free_form("Note that last value is SE of m parameter."));
}

// The record of the group results file; values not computed are the missing code.
void write_record(const PeckFitOutcome& o, const FitStatistics* s, const double* pnull, const double* psat,
                  const double* pns, int identified, std::ostream& out) {
  // The order of the additions to f is the column order of the record, so a reader of the results
  // file depends on it. A null s means the statistics were never formed; a null probability means
  // that one was refused or not tried.
  const PeckCom& pc = PECKCOM;
  const PeckRes& r = PECKRES;
  const EditValue miss(pc.PMISS);
  // A value that is not a finite number is written as the missing code.
  auto num = [&](const double* v) { return v != nullptr && std::isfinite(*v) ? EditValue(*v) : miss; };
  std::vector<EditValue> f;
  f.emplace_back(o.NETNUM);
  if (s != nullptr) {
    f.push_back(num(&s->X2NULL));
    f.emplace_back(s->DFNULL);
    f.push_back(num(pnull));
    f.push_back(num(&s->BICNULL));
    f.push_back(num(&s->X2SAT));
    f.emplace_back(s->DFSAT);
    f.push_back(num(psat));
    f.push_back(num(&s->BICTEST));
  } else {
    // Eight codes stand for the eight fields of the branch above, which keeps the later columns in
    // place. The four further down do the same for the null-against-saturated fields.
    f.insert(f.end(), 8, miss);
  }
  f.emplace_back(o.MENU);
  const bool group_b = pc.GPBFLG || pc.WBGPBFLG || pc.GPBCFLG;
  const bool tail_first = pc.ASYMFLG || o.PARTNOW;
  // For the group-b models this field is left out altogether, not filled with the missing code,
  // unless the asymmetric or partitioned tail is used.
  if (!group_b || tail_first) f.emplace_back(pc.NFREE);
  if (s != nullptr) {
    f.push_back(num(&s->X2NS));
    f.emplace_back(s->DFNS);
    f.push_back(num(pns));
    f.push_back(num(&s->PSEUDOR2));
  } else {
    f.insert(f.end(), 4, miss);
  }
  f.emplace_back(identified);
  f.emplace_back(o.NOBS);
  // Bounds the group loops by the size of the stored arrays.
  const int G = std::min(pc.NUMGP, MEANGP_DIM);
  auto arr = [&](const auto& a) {
    for (int g = 0; g < G; ++g) f.emplace_back(a[static_cast<std::size_t>(g)]);
  };
  // The first matching branch decides the tail, so an asymmetric or partitioned fit gets this
  // short one even when a group switch is also on. If no branch matches, no person count is
  // written.
  if (tail_first) {
    f.emplace_back(o.PARTNOW ? o.NLPOW : 0);
    f.emplace_back(pc.NPERS);
  } else if (pc.GSLPFLG) {
    f.emplace_back(pc.NPERS);
    arr(r.GPM);
    arr(r.MEANGPA);
  } else if (pc.WBFLG) {
    f.emplace_back(pc.NPERS);
    arr(r.MGP);
  } else if (pc.GPBFLG) {
    f.emplace_back(pc.NPERS);
    arr(r.GPB);
    arr(r.MEANGPA);
    arr(r.MEANGPAN);
  } else if (pc.WBGPBFLG) {
    f.emplace_back(pc.NPERS);
    arr(r.GPB);
    arr(r.WINGPB);
    arr(r.MEANGPA);
    arr(r.MEANGPAN);
  } else if (pc.GPBCFLG) {
    f.emplace_back(pc.NPERS);
    arr(r.GPB);
    arr(r.GPC);
    arr(r.MEANGPA);
    arr(r.MEANGPAN);
  } else if (o.GPKNOWN) {
    f.emplace_back(pc.NPERS);
    arr(r.MEANGPA);
    arr(r.MEANGPAN);
  }
  f.emplace_back(o.MISSPCT);
  out << free_form(std::span<const EditValue>(f)) << '\n';
}

}  // namespace

// Runs in the order: find the nonzero columns, try the shortcut rank, copy the rows if needed, log
// the tests, then the covariance part. IERR set on entry skips all of it except the record.
PeckResultsSummary PECKRESULTS(const PeckFitOutcome& o, bool& IERR) {
  Console& c = con();
  const PeckCom& pc = PECKCOM;
  const int NFREE = pc.NFREE;
  const int P = pc.BFIXFLG ? NFREE - 1 : NFREE;  // model 3's b is fixed
  PeckResultsSummary sum;
  IERR = o.IERR || o.DERIV2 == nullptr || o.NOBS <= 0;

  ThreeRows own;
  ThreeRows& T = o.THREE != nullptr ? *o.THREE : own;
  // The rows' nonzero entries are known: the fill's pattern, when it still describes DERIV2.
  const RowPattern* pattern = o.PATTERN != nullptr && o.PATTERN->CLEAN ? o.PATTERN : nullptr;
  // The rank test's columns, and its rank from the inner products over the
  // pattern when that shortcut decides it (silent, so it may come first).
  std::vector<int> cols;
  // Stays 0 when every column is zero, since no rank test is then run; the model is reported as
  // underidentified.
  int rank = 0;
  bool decided = false;
  if (!IERR) {
    // Only columns 1..P are looked at, so a fixed b, the last of the NFREE columns, is left out.
    cols = nonzero_columns(o.DERIV2, o.LD, o.NOBS, P);
    if (pattern != nullptr && !cols.empty() && status_shortcuts().SPARSE_RANK) {
      try {
        decided = pattern_rank(o.DERIV2, o.LD, o.NOBS, *pattern, cols, rank);
      } catch (const std::bad_alloc&) {
        // The shortcut is optional: without room for it the ordinary test further down takes over,
        // and no error is raised.
        decided = false;  // the passes over the rows need no room of their own when every column takes part
      }
    }
  }
  // The rows of all three outcomes are copied into one matrix only where it
  // is needed whole: the derivative listing, the trace of the standard
  // errors, or a rank test by the passes over the rows (which overwrite
  // DERIV2); otherwise the standard errors read them in the tables.
  const bool in_place = decided && pattern != nullptr && o.PROB3 != nullptr && status_shortcuts().KEEP_TABLES &&
                        status_shortcuts().ROWS_IN_PLACE && !PECKOPTS.PRTDERIV && !SIMPFLAGS.SETRACE;
  // Has to come before the rank test, since DGRAM may overwrite DERIV2, from which this copy is
  // made. All NFREE columns are copied, not just P, so the listing can show a fixed b as well.
  if (!IERR && !in_place) {
    try {
      const bool by_pattern = pattern != nullptr && o.PROB3 != nullptr && status_shortcuts().KEEP_TABLES;
      three_rows(o.NOBS, o.PROB, o.DERIV2, o.LD, o.PROB3, o.DERIV3, o.LD3, NFREE, by_pattern ? pattern : nullptr, T);
    } catch (const std::bad_alloc&) {
      // With IERR set the tests and the covariance part are skipped, and the record gets missing
      // codes.
      ALLERR(NO_MEMORY, IERR, "gram-schmidt");
    }
  }
  FitStatistics s;
  double pnull = 0.0, psat = 0.0, pns = 0.0;
  // These flags tell a probability that really is 0 from one that was not computed.
  bool have_pnull = false, have_psat = false, have_pns = false;
  int identified = 0;
  if (!IERR) {
    if (PECKOPTS.PRTDERIV) {
      std::vector<double> cells;
      if (!o.DERIVROWS) {
        // The per-cell layout lists the derivatives of the gradient at the solution.
        cells.assign(static_cast<std::size_t>(NETDIM) * NETDIM * static_cast<std::size_t>(NFREE), 0.0);
        std::vector<double> param(PECKWORK.PARAM.begin(), PECKWORK.PARAM.begin() + NFREE);
        std::vector<double> grad(static_cast<std::size_t>(NFREE), 0.0);
        PairOdds odds;
        // The gradient itself goes to a scratch vector; only the per-cell derivatives are wanted
        // here.
        DFUNC(param.data(), grad.data(), cells.data(), odds);
      }
      PRINTEM(o.DERIVROWS, T.DERIHOLD.data(), T.NOBS3, o.GRAD, cells.empty() ? nullptr : cells.data());
    }

    // Identifiability: the rank over the columns that are not entirely zero.
    c.log(free_form("Checking for identifiability...."));
    const int nz = static_cast<int>(cols.size());
    bool rerr = false;
    if (decided) {
      // Taken from the rows' inner products; DERIV2 is left as it is.
    } else if (nz == P) {
      // Every column takes part: the test runs on the rows themselves, which nothing reads afterwards.
      if (o.PATTERN != nullptr) o.PATTERN->CLEAN = false;
      // From here on DERIV2 no longer holds the derivatives, hence the pattern's CLEAN mark is
      // dropped first. The standard errors then use the copy in T, because in_place requires a
      // decided rank.
      DGRAM(o.DERIV2, o.LD, o.NOBS, P, rank, rerr);
    } else if (nz > 0) {
      // With some columns all zero, the others are packed side by side into a matrix of their own
      // and tested there. Of P = 12 with one zero column, 11 are tested, so the rank is at most 11
      // and the model counts as underidentified.
      std::vector<double> A(static_cast<std::size_t>(o.NOBS) * static_cast<std::size_t>(nz));
      for (int k = 1; k <= nz; ++k)
        std::copy_n(o.DERIV2 + at(1, cols[static_cast<std::size_t>(k - 1)], o.LD), o.NOBS,
                    A.begin() + at(1, k, o.NOBS));
      DGRAM(A.data(), o.NOBS, o.NOBS, nz, rank, rerr);
    }
    if (rerr) {
      c.log(free_form("ERROR in GRAM-SCHMIDT ORTHOGONALIZATION"));
      if (nz == P) c.log(free_form("Assuming full rank for calculations"));
      // The assumed rank is the number of tested columns. It is full only when nz == P; otherwise
      // it stays below P and the covariance part is still skipped.
      rank = nz;
    }
    sum.RANK = rank;
    c.log(edit_widened("(1X,'Rank of matrix: ',I2)", rank));

    s = fit_statistics(o.NOBS, P, null_parameters(o.MODEL), rank, PECKOPTS.ADJDF, o.LLNULL, o.FRET);
    c.log(edit_widened("(1X,'Chi-square difference with null model: ',F10.5,' at ',I3,' degrees of freedom.')", s.X2NULL,
               s.DFNULL));
    // The negated comparison sends a NaN to GAMMP instead of to the message about a negative
    // value.
    if (!(s.X2NULL < 0.0))
      have_pnull = probability(s.DFNULL, s.X2NULL, IERR, pnull);
    else
      c.log(free_form("PROBLEM with model--L-squared less than zero."));
    c.log(edit_widened("(1X,'Chi-square difference with saturated model: ',F10.5,' at ',I3,' degrees of freedom.')", s.X2SAT,
               s.DFSAT));
    have_psat = probability(s.DFSAT, s.X2SAT, IERR, psat);
    c.log(edit_widened("(1X,'Chi-square difference of null with saturated model: ',F10.5,' at ',I3,' degrees of freedom.')",
               s.X2NS, s.DFNS));
    have_pns = probability(s.DFNS, s.X2NS, IERR, pns);

    c.log("   ");
    c.log_then_screen(" Null Model:  Raftery's BIC: " + format_F_widened(s.BICNULL, 10, 2));
    c.log("   ");
    c.both(" Tested Model:  Raftery's BIC: " + format_F_widened(s.BICTEST, 10, 2));
    if (std::isfinite(s.PSEUDOR2))
      c.log(edit_widened("(1X,'Pseduo-r-sq: % of deviations from null ','explained by main: ',F6.5)", s.PSEUDOR2));
    else  // the null model fits perfectly: nothing to explain
      c.log(" Pseduo-r-sq: % of deviations from null explained by main:      . undefined");
    c.log(free_form("Note, this all assuming identifiability..."));

    // Filled before the covariance step, so the statistics reach the caller and the record even if
    // STDERR fails.
    sum.computed = true;
    sum.DFSAT = s.DFSAT;
    sum.HAVE_PSAT = have_psat;
    sum.PSAT = psat;
    sum.BICTEST = s.BICTEST;
    sum.BICNULL = s.BICNULL;

    // Cleared only when STDERR fails; an underidentified model still gets the closing note.
    bool closing = true;
    if (rank < P) {
      c.log(free_form("Model underidentified."));
      c.log(free_form("Skipping estimation of covariance matrix"));
    } else {
      // Set as soon as the rank is full, before STDERR runs, so it reports the rank test and not
      // the success of the standard errors.
      identified = -1;
      std::vector<double> V(static_cast<std::size_t>(P) * static_cast<std::size_t>(P), 0.0);
      // Reads the rows directly from the fit's tables. This is possible because the shortcut rank
      // left DERIV2 untouched; the pattern's column lists tell STDERR which entries of each pair
      // are nonzero.
      if (in_place) {
        PairRowTables rows;
        rows.PAIRS = o.NOBS / 2;
        rows.PROB = o.PROB;
        rows.DERIV2 = o.DERIV2;
        rows.LD = o.LD;
        rows.PROB3 = o.PROB3;
        rows.DERIV3 = o.DERIV3;
        rows.LD3 = o.LD3;
        rows.PAIRCOLS = pattern->COLS.data();
        STDERR(rows, P, V.data(), IERR, P);
      } else {
        // The three rows' columns, when their fill recorded them.
        const int* paircols = T.CLEAN && status_shortcuts().KEEP_TABLES ? T.COLS.data() : nullptr;
        // Works on the three-row copy, of which only the first P columns take part. A null
        // paircols means the copy was filled without a pattern, or that the shortcut is switched
        // off.
        STDERR(T.DERIHOLD.data(), P, T.PROB3.data(), 1.0, V.data(), T.NOBS3, T.NOBS3, IERR, P, paircols);
      }
      if (IERR) {
        closing = false;
      } else {
        covariance_listing(V, P);
        se_heading("Unnormed Parameters:", false);
        for (int i = 1; i <= P; ++i) {
          const double var = V[at(i, i, P)];
          // A non-finite variance is passed on unchanged so that se_line refuses it.
          se_line(i, std::isfinite(var) ? std::abs(var) : var);
        }
        if (!o.GPKNOWN && !pc.BFIXFLG && !pc.INDBFLG) normed_parameters(V, P);
      }
    }
    if (closing) {
      c.log(" ");
      c.log(free_form("Note that covariances and Std. Errors are in terms"));
      c.log(free_form("of the UN-normed parameters."));
      c.log(" ");
    }
  }
  sum.IDENTIFIED = identified;
  // Reached after errors as well. The pointers are null for whatever was not computed, and
  // write_record turns those into missing codes.
  if (o.GPRESULTS && o.RESULTS != nullptr)
    write_record(o, sum.computed ? &s : nullptr, have_pnull ? &pnull : nullptr, have_psat ? &psat : nullptr,
                 have_pns ? &pns : nullptr, identified, *o.RESULTS);
  return sum;
}

}  // namespace kebo
