/*
 * Runs the standard error calculation from derivative rows to the finished matrix, with its trace
 * and error messages. Either STDERR builds the information matrix in a work array and hands it to
 * INVINFO, which inverts it into COV and converts the lower triangle to correlations. On success
 * the diagonal of COV holds variances and the upper triangle covariances. The form that takes a
 * whole matrix can print each stage; the one that reads the tables in place prints no trace.
 */
#include "status/std_errors_dialogue.h"

#include <cstddef>
#include <new>
#include <vector>

#include "console/messages.h"
#include "fit/simplex.h"
#include "matrix/invert.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "status/std_errors.h"

namespace kebo {

namespace {

// The allocation status ALLERR reports for memory that cannot be had.
constexpr int NO_MEMORY = 6018;

std::size_t at(int i, int j, int ld) {
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld);
}

void heading(const char* text) { con().log(free_form(text)); }

// Rows 1..NROW of M (LD x NCOL), one (10F8.4) record each.
void rows(const double* M, int LD, int NROW, int NCOL) {
  std::vector<EditValue> v;
  for (int i = 1; i <= NROW; ++i) {
    v.clear();
    for (int j = 1; j <= NCOL; ++j) v.emplace_back(M[at(i, j, LD)]);
    con().log(edit("(10F8.4)", v));
  }
}

}  // namespace

void STDERR(const double* A, int N, const double* EXPECT, double SCALE, double* COV, int LDA, int NOBS, bool& IERR,
            int LD, const int* PAIRCOLS) {
  const char* tag = "Standard error";
  const bool trace = SIMPFLAGS.SETRACE;
  if (trace) {
    heading("MATRIX AS GOTTEN BY STDERR routine.");
    rows(A, LDA, NOBS, N);
  }
  std::vector<double> info;
  try {
    // At least one column is allocated, so N = 0 still gives a valid array when LD is positive.
    info.assign(static_cast<std::size_t>(LD) * static_cast<std::size_t>(N > 0 ? N : 1), 0.0);
  } catch (const std::bad_alloc&) {
    // Leaves before COV is touched, so after this error COV holds whatever the caller had in it.
    ALLERR(NO_MEMORY, IERR, tag);
    return;
  }
  if (trace) {
    std::vector<double> fstar(static_cast<std::size_t>(NOBS > 0 ? NOBS : 1));
    // These weights serve the trace alone. information_matrix forms its own and leaves out rows
    // whose probability is not positive and finite, while here each row is printed as it comes.
    for (int k = 1; k <= NOBS; ++k) fstar[static_cast<std::size_t>(k - 1)] = 1.0 / EXPECT[k - 1];
    heading("FSTAR MATRIX");
    std::vector<EditValue> v(fstar.begin(), fstar.begin() + NOBS);
    con().log(edit("(10F8.4)", v));
    heading("FSTAR*A");
    std::vector<EditValue> row;
    for (int k = 1; k <= NOBS; ++k) {
      row.clear();
      for (int j = 1; j <= N; ++j) row.emplace_back(fstar[static_cast<std::size_t>(k - 1)] * A[at(k, j, LDA)]);
      con().log(edit("(10F8.4)", row));
    }
  }
  // SCALE is held back by passing 1.0, so that the trace below shows the plain product.
  information_matrix(A, LDA, NOBS, N, EXPECT, 1.0, info.data(), LD, PAIRCOLS);
  if (trace) {
    heading("ATRAN * (FSTAR*A)");
    rows(info.data(), LD, N, N);
  }
  const double s2 = SCALE * SCALE;
  // With SCALE = 2 the information grows by 4, so the variances from its inverse shrink to a
  // quarter.
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) info[at(i, j, LD)] *= s2;
  INVINFO(info.data(), COV, LD, N, LD, trace, IERR);
  if (trace) {
    heading("Pre...");
    rows(info.data(), LD, N, N);
  }
}

void STDERR(const PairRowTables& ROWS, int N, double* COV, bool& IERR, int LD) {
  std::vector<double> info;
  try {
    info.assign(static_cast<std::size_t>(LD) * static_cast<std::size_t>(N > 0 ? N : 1), 0.0);
  } catch (const std::bad_alloc&) {
    ALLERR(NO_MEMORY, IERR, "Standard error");
    return;
  }
  // There is no SCALE argument here: the result matches the other form called with SCALE = 1.
  information_matrix(ROWS, N, 1.0, info.data(), LD);
  INVINFO(info.data(), COV, LD, N, LD, false, IERR);
}

void INVINFO(double* INFO, double* COV, int LDINFO, int N, int LD, bool TRACE, bool& IERR) {
  const char* tag = "Invert information";
  std::vector<double> copy;
  bool checked = false;
  // When tracing, the inversion works on a copy, so that INFO keeps its values for the listing and
  // the check product. If the copy cannot be had, checked stays false and INFO itself is inverted.
  if (TRACE) {
    try {
      copy.assign(static_cast<std::size_t>(LDINFO) * static_cast<std::size_t>(N > 0 ? N : 1), 0.0);
      for (int j = 1; j <= N; ++j)
        for (int i = 1; i <= N; ++i) copy[at(i, j, LDINFO)] = INFO[at(i, j, LDINFO)];
      checked = true;
    } catch (const std::bad_alloc&) {
      ALLERR(NO_MEMORY, IERR, tag);
      ERRMESS(62, IERR);
      con().screen(free_form("Proceeding without check."));
    }
  }
  std::vector<int> indx(static_cast<std::size_t>(N > 0 ? N : 1));
  double* M = checked ? copy.data() : INFO;
  // INVERT receives a single leading dimension for both matrices, so LDINFO has to equal LD, as it
  // does in both STDERR calls.
  INVERT(M, COV, indx.data(), LD, N, IERR, INVOPTS.WARN, /*QUIET=*/false);
  // After a failed inversion COV is neither checked nor converted to correlations.
  if (IERR) return;
  if (checked) {
    heading("INFORMATION MATRIX:");
    con().log(free_form(" "));
    rows(INFO, LDINFO, N, N);
    std::vector<double> check(static_cast<std::size_t>(LD) * static_cast<std::size_t>(N > 0 ? N : 1), 0.0);
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i) {
        double s = 0.0;
        // The product of INFO and its inverse should come out close to the identity matrix. It has
        // to be formed before to_correlations overwrites the lower triangle of COV.
        for (int k = 1; k <= N; ++k) s += INFO[at(i, k, LDINFO)] * COV[at(k, j, LD)];
        check[at(i, j, LD)] = s;
      }
    heading("CHECK:");
    rows(check.data(), LD, N, N);
  }
  // A bad variance is logged but does not set IERR, so the caller goes on with a COV whose lower
  // triangle may mix correlations and covariances.
  if (!to_correlations(COV, LD, N)) {
    Console& c = con();
    c.log(free_form("ERROR--some variances are 0 or negative"));
    c.log(free_form("Ignore correlation coefficients."));
    c.log(free_form("negatives may have arisen from extreme values"));
    c.log(free_form("bonking out the inversion routine."));
  }
}

}  // namespace kebo
