// CHISQ and ODDSRAT: the cross-classifications with their tables, dumps and
// notes, printed from what the silent kernels (qap/crosstab.cpp) leave.
#include <memory>
#include <new>

#include "console/messages.h"
#include "matrix/printers.h"
#include "matrix/tables.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"
#include "qap/crosstab.h"

namespace kebo {

namespace {

// The 100 is written out in the text and has to be changed together with MAXCATS.
constexpr const char* TOO_MANY_LINE = "A variable of this table has more than 100 categories; it cannot be tabulated.";

// The caller's table, or one of the call's own (null after ALLERR).
CrossTab* table(CrossTab* WORK, std::unique_ptr<CrossTab>& own, bool& IERR, const char* tag) {
  // With a caller's table, own stays empty and nothing is allocated.
  if (WORK != nullptr) return WORK;
  try {
    own = std::make_unique<CrossTab>();
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, tag);
    return nullptr;
  }
  return own.get();
}

void print_table(CrossTab& T, const std::string& ROWNAME, const std::string& COLNAME, bool SHOWEXP, bool ROWPCT,
                 bool COLPCT) {
  const std::string title =
      free_form("Cross-Classification between ", padded(ROWNAME, 8), " (row) and ", padded(COLNAME, 8), " (column)");
  con().screen(title);
  con().log(title);
  // The arrays go over as raw pointers with the ranges, from which the packed cell layout follows.
  MAT4DUMP(T.count.data(), T.expect.data(), T.rowp.data(), T.colp.data(), T.lo1, T.hi1, T.lo2, T.hi2, SHOWEXP, ROWPCT,
           COLPCT);
  con().pause("Press <CR> to continue....");
}

}  // namespace

void CHISQ(const double* A, const double* B, double& LCHISQ, double& PCHISQ, const bool* SKIP, bool USESKIP, int N,
           bool& IERR, bool DEBUG, bool PRINTTABLES, const std::string& ROWNAME, const std::string& COLNAME,
           bool ROWPCT, bool COLPCT, bool SHOWEXP, double MISSVAL, CrossTab* WORK) {
  // Declared here rather than in table() so that a table made for this call lives until the
  // printing is done.
  std::unique_ptr<CrossTab> own;
  CrossTab* T = table(WORK, own, IERR, "chi-square");
  if (T == nullptr) return;
  // On failure the dumps are skipped as well, because the table then still holds whatever an
  // earlier call left in it.
  if (chi_square(*T, A, B, SKIP, USESKIP, N, MISSVAL, ROWPCT, COLPCT, LCHISQ, PCHISQ) != CrossTabStatus::OK) {
    con().both(free_form(TOO_MANY_LINE));
    IERR = true;
    return;
  }
  if (DEBUG) {
    con().log(free_form("CHISQ frequencies:"));
    // The row count is also the leading dimension, as columns are packed without gaps; it is
    // raised to 1 for an empty table.
    ZMATDUMP(T->count.data(), T->rows(), T->cols(), std::max(T->rows(), 1));
    con().log(free_form("CHISQ expected:"));
    ZMATDUMP(T->expect.data(), T->rows(), T->cols(), std::max(T->rows(), 1));
  }
  if (PRINTTABLES) print_table(*T, ROWNAME, COLNAME, SHOWEXP, ROWPCT, COLPCT);
}

void ODDSRAT(const double* A, const double* B, double& ODDSR, int LO1, int HI1, int LO2, int HI2, const bool* SKIP,
             bool USESKIP, int N, bool& IERR, bool DEBUG, bool PRINTTABLES, const std::string& ROWNAME,
             const std::string& COLNAME, bool ROWPCT, bool COLPCT, double MISSVAL, CrossTab* WORK) {
  std::unique_ptr<CrossTab> own;
  CrossTab* T = table(WORK, own, IERR, "odds ratio");
  if (T == nullptr) return;
  // The status is kept for two separate tests: too many categories leaves nothing to print, while
  // an undefined ratio still comes with a completely counted table.
  const CrossTabStatus status =
      odds_ratio(*T, A, B, LO1, HI1, LO2, HI2, SKIP, USESKIP, N, MISSVAL, ROWPCT, COLPCT, ODDSR);
  if (status == CrossTabStatus::TOO_MANY_CATEGORIES) {
    con().both(free_form(TOO_MANY_LINE));
    IERR = true;
    return;
  }
  if (DEBUG) {
    con().log(free_form("ODDS frequencies:"));
    ZMATDUMP(T->count.data(), T->rows(), T->cols(), std::max(T->rows(), 1));
  }
  // SHOWEXP is false because odds_ratio computes no expected counts; that array holds only the
  // zeros from clear.
  if (PRINTTABLES) print_table(*T, ROWNAME, COLNAME, false, ROWPCT, COLPCT);
  // Tested after the printing so that the table behind an undefined ratio is still shown. An
  // infinite ratio does not come here and leaves IERR alone.
  if (status == CrossTabStatus::UNDEFINED_ODDS) {
    con().log(free_form("Undefined odds"));
    IERR = true;
  }
}

}  // namespace kebo
