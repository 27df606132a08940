// DOBT: the Bradley-Terry fit of one group with its printout.
#pragma once

#include "spatial/bradley_terry.h"

namespace kebo {

// DOBT(DESIGN, NETNUM, ECHO, SUMMARY)
// Screen, then log: (1X,'Analysis of network number ',I2). A group of
// fewer than two persons gets one line saying it is not fitted, and false.
// Fits DESIGN (SETBTMAT) as a logistic model without intercept through
// DCTGLM (model 3, response column N, frequency column N+1, effects columns
// 1..N-1, GLMOPTS' limits; the library print level IMSLLEV is 2 for the call
// when ECHO, else 0, and restored after it; ECHO also dumps the design to the
// log). The reference person is N; when person N has no comparison at all,
// the last person who has one (bt_reference), whose column is then left out
// of the effects, and a line says so first (log, then screen: " Person 13 has
// no comparison with anyone; the statuses are against person 12, the last
// person who has one."). Then, log and screen:
//   (1X,'Status for person ',I3,': ',F8.4) per person 1..N but the
//     reference, against it (a status that is not finite or not determined
//     against it, see bt_summary, shows "." in the field and " not
//     estimable"),
//   when no one is linked with the reference, one line saying that no status
//     can be estimated against it,
//   (1X,'Standard deviation of this group: ',F8.2) screen, then log; "." in
//     the field when no status besides the reference's is estimated,
//   (1X,'-2LH Chi-Sq:',F12.5,' at ',I6,' df => p=',F8.6) screen, then log,
//     with p = P(chi-square >= -2LL), the upper tail; a probability that
//     cannot be computed gives error 155 instead.
// A failed fit writes the fitter's failure line to the log and the screen,
// and no statuses. Returns false then. SUMMARY (out).
bool DOBT(const BtDesign& DESIGN, int NETNUM, bool ECHO, BtSummary& SUMMARY);

}  // namespace kebo
