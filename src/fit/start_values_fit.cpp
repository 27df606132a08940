/*
 * Computes start values by the method chosen in a switch and records the outcome in a StartReport
 * instead of printing it. Least squares is the one method there with a failure path: it hands over
 * to start_values_failed_fit, which tests the rank of X and queues message numbers.
 * start_values_copy_fit runs the same switch on a packed copy, so the overwriting by the rank test
 * does not reach the caller's design.
 */
#include "fit/start_values_fit.h"

#include <new>
#include <vector>

#include "matrix/storage.h"
#include "platform/random.h"
#include "platform/work_storage.h"

namespace kebo {

void start_values_failed_fit(double* X, int LDX, int NOBS, int NCOL, bool FIRSTFIT, bool WARN, StartReport& report) {
  // A failed start always ends as FIT_FAILED, so that no refit goes on from
  // the start values of an earlier call.
  report.status = StartStatus::FIT_FAILED;
  report.rank = NCOL;
  report.rank_status = gram_rank(X, LDX, NOBS, NCOL, report.rank);
  // The rank counts only when the test itself succeeded. DOSTART prints the list from front to
  // back, so 166 has to be queued before 152.
  if (report.rank_status == RankStatus::OK && report.rank < NCOL && WARN) report.messages.push_back(166);
  if (FIRSTFIT) report.messages.push_back(152);
}

StartStatus start_values_fit(QrWork& WORK, int METHOD, double* X, const double* Y, int LDX, int NOBS, int NCOL,
                             double* BSTART, int& STARTSTATE, double* COEF, const double* BSAVE, bool FIRSTFIT,
                             bool NBFLAG1, bool WARN, StartReport& report) {
  // A reused report would otherwise keep old message numbers, since new ones are appended.
  report = StartReport{};
  const int nk = NBFLAG1 ? NCOL : NCOL - 1;
  switch (METHOD) {
    case 1: {
      STARTSTATE = 0;
      // The coefficients are solved into b, so BSTART still holds the caller's values if the
      // allocation or the fit fails.
      std::vector<double> b;
      try {
        b = work_array<double>(nk);
        report.ols = ols_fit(WORK, X, Y, NOBS, nk, LDX, b.data());
      } catch (const std::bad_alloc&) {
        report.ols = OlsStatus::ALLOC_FAILED;
      }
      if (report.ols == OlsStatus::OK) {
        for (int j = 0; j < nk; ++j) BSTART[j] = b[static_cast<std::size_t>(j)];
        return report.status;
      }
      start_values_failed_fit(X, LDX, NOBS, NCOL, FIRSTFIT, WARN, report);
      return report.status;
    }
    case 2:
      for (int i = 0; i < nk; ++i) {
        // u1 is drawn before u2; swapping them would give other start values from the same
        // generator sequence.
        const float u1 = runtime_uniform();
        BSTART[i] = static_cast<double>(u1);
        const float u2 = runtime_uniform();
        const float product = u2 * 100000.0f;
        // The parity of the truncated product sets the sign: u2 = 0.25 gives 25000, even, so the
        // value is negated; u2 = 0.0078125 gives 781.25, cut to 781, odd, so it is kept.
        const int k = static_cast<int>(product);
        if (k % 2 == 0) BSTART[i] = -BSTART[i];
        COEF[i] = BSTART[i];
      }
      STARTSTATE = 1;
      return report.status;
    case 4:
      for (int i = 1; i <= nk; ++i) {
        BSTART[i - 1] = BSAVE[i];
        COEF[i - 1] = BSTART[i - 1];
      }
      return report.status;
    default:
      for (int i = 0; i < nk; ++i) {
        BSTART[i] = 1.0;
        COEF[i] = 1.0;
      }
      STARTSTATE = 1;
      return report.status;
  }
}

StartStatus start_values_copy_fit(QrWork& WORK, int STARTMETHOD, const double* X, const double* Y, int LDX, int NOBS,
                                  int NCOL, double* BSTART, int& STARTSTATE, double* COEF, const double* BSAVE,
                                  bool FIRSTFIT, bool NBFLAG1, int NSTART, double* BTORVEL, bool WARN,
                                  StartReport& report) {
  report = StartReport{};
  std::vector<double> copy;
  try {
    copy = work_array<double>(static_cast<long long>(NOBS) * NCOL);
  } catch (const std::bad_alloc&) {
    report.status = StartStatus::ALLOC_FAILED;
    return report.status;
  }
  MATCOPY(X, copy.data(), LDX, NOBS, NOBS, NCOL);
  start_values_fit(WORK, STARTMETHOD, copy.data(), Y, NOBS, NOBS, NCOL, BSTART, STARTSTATE, COEF, BSAVE, FIRSTFIT,
                   NBFLAG1, WARN, report);
  for (int i = 1; i <= NSTART; ++i) BTORVEL[i] = BSTART[i - 1];
  BTORVEL[0] = BSTART[NSTART];
  return report.status;
}

}  // namespace kebo
