/*
 * Adds error to copies, so the observed values stay untouched. Each marked variable is appended to
 * the store, the copy takes over its role, and some of the copy's records are overwritten. COPIES
 * lists the finished pairs, and undo_random_error walks it to return the roles. A SPREAD ending
 * leaves the earlier copies in place, so it needs that undo as well.
 */
#include "app/qap_random_error.h"

#include <algorithm>
#include <cmath>

#include "console/messages.h"
#include "data/dyadstore.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/random.h"
#include "qap/vectors.h"

namespace kebo {

namespace {

constexpr double LARGEST_SPREAD = 15000.0;  // integer values spread over less than this

// Gives the copy w of v the role of v.
void take_role(int v, int w, int& DVVAR) {
  // The dependent variable is held by number in DVVAR, so moving the number is enough and the
  // marks stay as they are.
  if (DVVAR == v) {
    DVVAR = w;
    return;
  }
  QAP.IVDO[static_cast<std::size_t>(v)] = false;
  QAP.IVDO[static_cast<std::size_t>(w)] = true;
  QAP.REVERSE[static_cast<std::size_t>(w)] = QAP.REVERSE[static_cast<std::size_t>(v)];
}

void give_back_role(int v, int w, int& DVVAR) {
  if (DVVAR == w) {
    DVVAR = v;
    return;
  }
  QAP.IVDO[static_cast<std::size_t>(w)] = false;
  // take_role left the mark of v standing, so only the copy's is cleared.
  QAP.REVERSE[static_cast<std::size_t>(w)] = false;
  QAP.IVDO[static_cast<std::size_t>(v)] = true;
}

}  // namespace

RandomErrorEnd apply_random_error(int& DVVAR, double ERRPARM, bool MASK, const MeanSd& MEAN_SD, ErrorCopies& COPIES) {
  DyadStor& st = DYADSTOR;
  const double missval = DATAOPTS.MISSVAL;
  const int n0 = st.NVARS;
  int wanted = 0;
  for (int v = 1; v <= n0; ++v) wanted += QAP.ADDERRDO[static_cast<std::size_t>(v)] ? 1 : 0;
  // Tested before the first copy, so NO_ROOM leaves store and roles unchanged.
  if (n0 + wanted > MAXVARS) {
    con().both(free_form("The store holds", n0, "variables; copies of", wanted, "more would pass the", MAXVARS,
                         "it can. No error added."));
    return RandomErrorEnd::NO_ROOM;
  }
  std::vector<double> evec;
  for (int v = 1; v <= n0; ++v) {
    if (!QAP.ADDERRDO[static_cast<std::size_t>(v)]) continue;
    const int w = st.NVARS + 1;
    for (int d = 1; d <= st.NDYADS; ++d) st.VARS(w, d) = st.VARS(v, d);
    st.NVARS = w;
    DATASET.VARNAME[static_cast<std::size_t>(w)] = DATASET.VARNAME[static_cast<std::size_t>(v)];
    take_role(v, w, DVVAR);

    evec.clear();
    for (int d = 1; d <= st.NDYADS; ++d) {
      if (st.VARS(w, d) != missval) evec.push_back(st.VARS(w, d));
    }
    const int n = static_cast<int>(evec.size());
    const bool integer_valued = std::all_of(evec.begin(), evec.end(), [](double x) { return x == std::trunc(x); });
    double mean = 0.0, sd = 0.0, lo = 0.0, hi = 0.0;
    int k_top = 0;
    if (!integer_valued) {
      MEAN_SD(evec.data(), n, mean, sd);
    } else {
      LOWHI(evec.data(), n, lo, hi);
      if (hi - lo >= LARGEST_SPREAD) {
        bool ierr = false;
        ERRMESS(133, ierr);
        // This copy is not yet in COPIES, so undo_random_error would not return its role; that
        // happens here.
        st.NVARS = w - 1;
        give_back_role(v, w, DVVAR);
        return RandomErrorEnd::SPREAD;
      }
      k_top = static_cast<int>(hi - lo);
      // The array supplies n values, then is read for each integer from lo to hi, so it must fit
      // the longer of the two.
      evec.resize(static_cast<std::size_t>(std::max(n, k_top + 1)), 0.0);
      CUMINTVEC(evec.data(), n, lo, hi);
    }
    for (int d = 1; d <= st.NDYADS; ++d) {
      if (st.VARS(v, d) == missval) continue;
      double u = 0.0;
      DRNUN(1, &u);
      if (!(u < ERRPARM)) continue;
      // Tested after the uniform draw: a masked-out record uses up one deviate, a missing one
      // none. Reordering the tests would change the random sequence.
      if (MASK && st.VARS(QAP.MASKVAR, d) != 1.0) continue;
      double value = 0.0;
      if (!integer_valued) {
        double z = 0.0;
        DRNNOA(1, &z);
        value = mean + sd * z;
      } else {
        double u2 = 0.0;
        DRNUN(1, &u2);
        int k = 1;
        // Adds up entries until the sum reaches u2. With lo 3, entries 0.5, 0.3, 0.2 and u2 0.6,
        // the sum passes 0.5 and stops at 0.8 with k 2, giving 4. The bound on k stops at hi if
        // rounding keeps the sum below u2.
        double sum = evec[0];
        while (u2 > sum && k < k_top + 1) sum += evec[static_cast<std::size_t>(k++)];
        value = lo + k - 1;
      }
      st.VARS(w, d) = value;
    }
    COPIES.emplace_back(v, w);
  }
  return RandomErrorEnd::DONE;
}

void undo_random_error(int NVARSAVE, int DVVAR_BEFORE, int& DVVAR, const ErrorCopies& COPIES) {
  for (const auto& [v, w] : COPIES) give_back_role(v, w, DVVAR);
  DVVAR = DVVAR_BEFORE;
  // The minimum can only lower the count, never bring dropped variables back.
  DYADSTOR.NVARS = std::min(DYADSTOR.NVARS, NVARSAVE);
}

}  // namespace kebo
