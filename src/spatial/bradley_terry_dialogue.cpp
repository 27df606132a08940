/*
 * Carries one group from its design to the printed statuses: it picks the effect columns, runs the
 * fit, maps the coefficients back to persons and lets bt_summary judge which of them can be shown.
 * SUMMARY is filled only after a successful fit, so a caller must not use it when the result is
 * false. The fit also touches the shared GLMOPTS: the print level is changed for the call and put
 * back, and the log-likelihood is stored there on success.
 */
#include "spatial/bradley_terry_dialogue.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console/messages.h"
#include "data/dyadstore.h"
#include "fit/chisquare.h"
#include "kebo_limits.h"
#include "matrix/printers.h"
#include "numlib/glm_dialogue.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "qap/refit.h"

namespace kebo {

namespace {

constexpr int LOGIT = 3;
constexpr int ECHO_PRINT_LEVEL = 2;
constexpr int CHI_SQUARE_ERROR = 155;

}  // namespace

bool DOBT(const BtDesign& DESIGN, int NETNUM, bool ECHO, BtSummary& SUMMARY) {
  Console& c = con();
  const int N = DESIGN.N;
  c.both(edit("(1X,'Analysis of network number ',I2)", NETNUM));
  if (N < 2) {
    c.both(free_form("Network", NETNUM, "has fewer than two persons; it is not fitted."));
    return false;
  }
  const int rows = DESIGN.NROW;
  const double missval = DATAOPTS.MISSVAL;
  int NEF = 0, NCOL = N, NCOLSAVE = 0;
  // Each effect is a single design column: NVEF holds the 1s, and INDEF names the column of each
  // effect.
  std::vector<int> NVEF(static_cast<std::size_t>(N) + 1, 1), INDEF(static_cast<std::size_t>(N) + 1, 1);
  SETNEFS(NEF, NCOL, /*WTVAR=*/0, /*OFFVAR=*/0, NVEF.data(), INDEF.data(), /*PARMCOL=*/0, /*COMPRESSDATA=*/false,
          NCOLSAVE);
  // Person N without any comparison has no status against anyone: the last
  // person who has one is the reference, its column left out of the effects
  // (person N has none: its place holds the response).
  const int reference = bt_reference(DESIGN);
  // Rebuilds the effect list without the reference's column. With N = 5 and reference 3, INDEF
  // becomes 1, 2, 4 and NEF 3. When no one has a comparison, reference is 0 and the list stays as
  // it was.
  if (reference >= 1 && reference < N) {
    NEF = 0;
    for (int k = 1; k < N; ++k) {
      if (k != reference) INDEF[static_cast<std::size_t>(NEF++)] = k;
    }
    c.log_then_screen(free_form("Person " + std::to_string(N) +
                                " has no comparison with anyone; the statuses are against person " +
                                std::to_string(reference) + ", the last person who has one."));
  }
  if (ECHO && rows > 0) MATDUMP(DESIGN.X.data(), rows, N + 1, rows);
  const int saved_level = GLMOPTS.IMSLLEV;
  GLMOPTS.IMSLLEV = ECHO ? ECHO_PRINT_LEVEL : 0;
  // Four columns of NEF rows. The size is kept to at least one row so that the leading dimension
  // passed below is never 0.
  std::vector<double> COEF(static_cast<std::size_t>(std::max(NEF, 1)) * 4, 0.0);
  std::vector<int> IADD(static_cast<std::size_t>(std::max(rows, 1)), 1);
  int NCOEF = 0, NRMISS = 0;
  double loglik = 0.0;
  const GlmStatus status =
      DCTGLM(rows, N + 1, DESIGN.X.data(), std::max(rows, 1), LOGIT, /*IRT=*/N, /*IFRQ=*/N + 1, /*IFIX=*/0,
             /*IPAR=*/0, GLMOPTS.INFOPT, GLMOPTS.MAXIT, GLMOPTS.CONVTOL, NEF, NVEF.data(), INDEF.data(), /*INIT=*/0,
             GLMOPTS.IMSLLEV, NCOEF, COEF.data(), std::max(NEF, 1), loglik, nullptr, 1, nullptr, nullptr, 1, nullptr,
             IADD.data(), NRMISS, missval);
  // Restored before the status is tested, so that the failure return leaves the shared option as
  // it was too.
  GLMOPTS.IMSLLEV = saved_level;
  if (status != GlmStatus::OK) {
    // DCTGLM has logged its failure; the same line goes to the screen.
    GlmReport report;
    // The same fit is run again for the text in report.failure, which DCTGLM does not hand back.
    glm_fit(rows, N + 1, DESIGN.X.data(), std::max(rows, 1), LOGIT, N, N + 1, 0, 0, GLMOPTS.INFOPT, GLMOPTS.MAXIT,
            GLMOPTS.CONVTOL, NEF, NVEF.data(), INDEF.data(), 0, NCOEF, COEF.data(), std::max(NEF, 1), loglik, nullptr,
            1, nullptr, nullptr, 1, nullptr, IADD.data(), NRMISS, missval, report);
    c.screen(free_form(report.failure));
    return false;
  }
  GLMOPTS.LOGLIK = loglik;
  // Each person's estimate, from its effect's row of the table.
  std::vector<double> estimate(static_cast<std::size_t>(N), 0.0);
  // Table rows follow the effects, not the persons: with INDEF 1, 2, 4 the third row belongs to
  // person 4. bt_summary indexes by person, so the estimates are put in place here; the 0.0 left
  // for the reference is not read.
  for (int e = 1; e <= NEF; ++e) {
    const int person = INDEF[static_cast<std::size_t>(e - 1)];
    estimate[static_cast<std::size_t>(person - 1)] = COEF[static_cast<std::size_t>(e - 1)];
  }
  bt_summary(DESIGN, estimate.data(), missval, SUMMARY);
  for (int k = 1; k <= N; ++k) {
    // The reference has no line of its own, as its status is 0 by definition.
    if (k == SUMMARY.REFERENCE) continue;
    const auto at = static_cast<std::size_t>(k - 1);
    if (SUMMARY.ESTIMATED[at]) {
      c.log_then_screen(edit("(1X,'Status for person ',I3,': ',F8.4)", k, SUMMARY.B[at]));
    } else {
      c.log_then_screen(edit("(1X,'Status for person ',I3,': ',A8,' not estimable')", k, "."));
    }
  }
  if (SUMMARY.REFERENCE_ALONE) {
    c.log_then_screen(
        edit("(1X,'No status can be estimated against the reference person ',I3,': the wins cut it off.')",
             SUMMARY.REFERENCE));
  }
  if (SUMMARY.SD_DEFINED) {
    c.both(edit("(1X,'Standard deviation of this group: ',F8.2)", SUMMARY.SD));
  } else {
    c.both(edit("(1X,'Standard deviation of this group: ',A8)", "."));
  }
  // The rows are single outcomes weighted by their frequency, so the saturated likelihood is 1 and
  // -2LL is itself the deviance.
  const double chi = -2.0 * loglik;
  bool ierr = false;
  double lower = 0.0;
  // Yields the lower tail; the printed p is its complement.
  GAMMP(static_cast<double>(SUMMARY.DF), chi, ierr, lower);
  if (ierr) {
    bool e = false;
    ERRMESS(CHI_SQUARE_ERROR, e);
    // Still true: the statuses are already printed and SUMMARY is complete, only the probability
    // is lacking.
    return true;
  }
  c.both(edit("(1X,'-2LH Chi-Sq:',F12.5,' at ',I6,' df => p=',F8.6)", chi, SUMMARY.DF, 1.0 - lower));
  return true;
}

}  // namespace kebo
