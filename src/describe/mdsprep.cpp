/*
 * Runs mds_prepare and turns a false result into a console message; the caller receives no status
 * of its own.
 */
#include "describe/mdsprep.h"

#include "describe/mds.h"
#include "platform/console.h"

namespace kebo {

void MDSPREP(const int* MATRIX, int LD, int N, double* SIM, double& SMIN, double& SMAX, double* X, int /*NX*/,
             double* X2, double XMISS, bool DISTANCE) {
  if (!mds_prepare(MATRIX, LD, N, SIM, SMIN, SMAX, X, X2, XMISS, DISTANCE))
    con().log_then_screen(" ERROR in preparing for MDS");
}

}  // namespace kebo
