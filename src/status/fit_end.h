// What the end of a status-model fit says of its estimates, free of
// dialogue: how far the gradient is from zero, and whether the data leave a
// status or a b parameter without a finite estimate (the likelihood then goes
// on rising while that parameter runs off, and no minimiser can meet it).
#pragma once

namespace kebo {

// The largest entry of the gradient of the objective (the negative
// log-likelihood) in magnitude that an end point may show and still be taken
// for a minimum is FIT_GRADIENT_UNIT times the square root of the number of
// counted pairs: the objective is a sum over the pairs, and what the
// minimisers' tolerances (relative to the objective's value) leave of each
// entry grows about so. Converged fits of 6 to 40 persons leave entries 20 to
// 100 times below the limit; a fit stopped short is well above it.
inline constexpr double FIT_GRADIENT_UNIT = 2e-3;

struct FitEnd {
  double GRADMAX = 0.0;           // largest |GRAD(k)|, k = 1..NFREE
  double GRADLIMIT = 0.0;         // FIT_GRADIENT_UNIT * sqrt(counted pairs)
  bool GRADIENT_FAR = false;      // GRADMAX above GRADLIMIT (or not a number)
  bool STATUSES_RUN_OFF = false;  // some persons won, or lost, every comparison with the rest
  bool B_NO_EQUAL = false;        // a b parameter none of whose counted pairs was equal (it runs to -infinity)
  bool B_ALL_EQUAL = false;       // a b parameter all of whose counted pairs were equal (it runs to +infinity)
};

// The end of a fit of the model whose switches are set in PECKCOM, on its
// network (MATRIX, CMAT, GROUP), with GRAD(1..NFREE) (in) the gradient there.
//
// Statuses: the counted pairs that share a kind of status (all pairs; in
// model 4 the pairs within a group and, apart, the pairs across groups) have
// no finite estimate when some set of persons, not all of them, won every
// counted comparison with the persons outside it: moving the set's statuses
// up together raises every such pair's probability. Each person's smallest
// set that holds whoever beat, or was equal to, a member is tested; a set
// that exists is found from any of its members.
// b: each b parameter (the global b, a group's, a person's) has no finite
// estimate when its counted pairs are all equal, or none of them is. Model
// 3's fixed b is not tested.
FitEnd fit_end(const double* GRAD, int NFREE);

}  // namespace kebo
