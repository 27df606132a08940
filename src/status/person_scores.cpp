/*
 * Centres and scales person parameters, turns wins and losses into starting statuses, and checks
 * group codes before a fit uses them. NORMEM works on its arguments alone, while RANKEM reads the
 * outcome matrix from PECKCOM and CHECKGPS writes the group codes into it. Those stored codes
 * later serve as indexes into the group parameters, so IERR has to be looked at before they are
 * used.
 */
#include "status/person_scores.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "describe/renorm.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "status/paramvec.h"
#include "status/stores.h"

namespace kebo {

namespace {

// The field width of v in an Iw field of at least `least` columns, widened so
// that v never prints as asterisks.
int width_of(long long v, int least) { return std::max(least, static_cast<int>(std::to_string(v).size())); }

bool group_model(int model) { return model == 4 || (model >= 6 && model <= 9); }

}  // namespace

void NORMEM(double* PARAM, int N, double& MNORM, bool DOUBLE) {
  bool varies = false;
  // Comparing neighbours is enough, since a vector whose neighbours all agree is constant. With N
  // below 2 nothing varies, so the divisions by N below are not reached.
  for (int i = 2; i <= N; ++i) {
    if (PARAM[i - 2] != PARAM[i - 1]) varies = true;
  }
  if (!varies) {
    if (DOUBLE) {
      con().log(free_form("LACK OF VARIANCE IN PARAMETERS:normalization failed."));
      MNORM = 1.0;
    } else {
      con().log(free_form(" Warning:  Lack of Variance in Parameters"));
    }
    return;
  }
  double sum = 0.0;
  for (int i = 0; i < N; ++i) sum += PARAM[i];
  const double mean = sum / N;
  double ss = 0.0;
  for (int i = 0; i < N; ++i) {
    PARAM[i] = PARAM[i] - mean;
    ss += PARAM[i] * PARAM[i];
  }
  if (!DOUBLE) return;
  // A negative MNORM asks for length 1: 1, 2, 3 is centred to -1, 0, 1, MNORM returns 1.414 and
  // the entries become -0.707, 0, 0.707.
  if (MNORM < 0.0) {
    MNORM = std::sqrt(ss);
    for (int i = 0; i < N; ++i) PARAM[i] = PARAM[i] / MNORM;
  } else {
    // With MNORM = 2 the same -1, 0, 1 has divisor 1.414 / (1.732 * 2) = 0.408 and becomes -2.449,
    // 0, 2.449, whose root mean square is 2.
    const double divisor = std::sqrt(ss) / (std::sqrt(static_cast<double>(N)) * MNORM);
    for (int i = 0; i < N; ++i) PARAM[i] = PARAM[i] / divisor;
  }
}

void RANKEM(double* PARAM, int* RAWSCR) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  for (int i = 0; i < N; ++i) PARAM[i] = 0.0;
  // Both cells of a pair are visited, so cell (1,2) = 1 and cell (2,1) = 3 each credit person 1,
  // giving scores 2 and -2.
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      if (pc.matrix(i, j) == 1) {
        PARAM[i - 1] += 1.0;
        PARAM[j - 1] -= 1.0;
      } else if (pc.matrix(i, j) == 3) {
        PARAM[i - 1] -= 1.0;
        PARAM[j - 1] += 1.0;
      }
    }
  }
  con().log(free_form("Starting Ranks...."));
  for (int i = 0; i < N; ++i) {
    // The raw score has to be taken before the division by N, while PARAM still holds a whole
    // number.
    RAWSCR[i] = static_cast<int>(PARAM[i]);
    PARAM[i] = PARAM[i] / N;
  }
  RENORM(PARAM, APARAM_DIM, N, 1);
}

void CHECKGPS(const int* INGROUP, int N, int& NUMGP, bool USEIDNUM, const int* PECKEGO, int* LASTGP, int MODEL,
              bool& IERR) {
  IERR = false;
  NUMGP = 0;
  bool group_one = false;
  std::array<bool, NETDIM + 1> present{};
  for (int i = 1; i <= N; ++i) {
    const int g = INGROUP[i - 1];
    // The code is stored before its range is tested, so PECKCOM keeps it even when IERR comes back
    // true.
    PECKCOM.group(i) = g;
    const int who = USEIDNUM ? PECKEGO[i - 1] : i;
    const std::string layout = "(1X,'Person #',I" + std::to_string(width_of(who, 2)) + ",' is in Group ',I" +
                               std::to_string(width_of(g, 2)) + ")";
    con().log(edit(layout, who, g));
    if (g < 1 || g > N || g > NETDIM) {
      con().log(" Group code " + std::to_string(g) + " of person #" + std::to_string(who) + " lies outside 1 to " +
                std::to_string(N) + ".");
      IERR = true;
      // A bad code skips the tables below, which it would index out of range, but the loop goes on
      // so that each bad code is logged.
      continue;
    }
    NUMGP = std::max(NUMGP, g);
    LASTGP[g - 1] = i;
    present[static_cast<std::size_t>(g)] = true;
    if (g == 1) group_one = true;
  }
  // Codes 1, 3, 3 give NUMGP = 3 with nobody in group 2: an error for model 7, but not for model
  // 2.
  if (group_model(MODEL)) {
    for (int g = 1; g <= NUMGP; ++g) {
      if (present[static_cast<std::size_t>(g)]) continue;
      con().log(" No person is in Group " + std::to_string(g) + ".");
      IERR = true;
    }
  }
  // If everybody has code 2, NUMGP is 2 but group 1 is empty, so there is a single group and the
  // check fails.
  if (NUMGP < 2 || (!group_one && NUMGP < 3)) IERR = true;
}

}  // namespace kebo
