// The parameter tables of a status-model fit, computed without printing:
// centred and normed statuses, the slope m, the correlation of the statuses
// with the starting scores, the within/between lists of model 4, the group
// means, the predicted probability of every pair and the null model's
// log-likelihood. status/peck_tables_print.h writes them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "status/odds.h"
#include "status/paramvec.h"

namespace kebo {

// Group codes the group means hold.
inline constexpr int GROUP_MEAN_CODES = 100;

struct ProbabilityRow {
  int i = 0, j = 0;
  double p1 = 0.0, p2 = 0.0, p3 = 0.0;
  char mark1 = ' ', mark2 = ' ', mark3 = ' ';
  std::string note;        // "", "--Missing", "--A priori equal", "--Missing and apriori equal"
  bool comparable = true;  // under PORDFLG a pair with CMAT 0 is not
};

struct WithinGroup {
  int g = 0;
  std::vector<int> persons;    // positions of the group's persons, in order
  std::vector<double> single;  // their centred within statuses
  std::vector<double> normed;  // the same scaled to unit length
  double slope = 0.0;          // MGP(g)
};

struct GroupMean {
  int g = 0;
  double single = 0.0;  // mean of the persons' statuses as listed first
  double normed = 0.0;  // mean of their normed statuses (not models 4 and 6)
};

struct StatusTables {
  int model = 0;  // the model fitted (0 to 9)
  int N = 0;
  std::vector<double> single;  // APARAM centred (model 4: as unpacked, then within-centred)
  std::vector<double> normed;  // NPARAM
  double slope = 0.0;          // MSLOPE after the double normalisation
  bool corr_defined = false;   // a score without variance leaves it undefined
  double corr = 0.0;
  // Model 4.
  std::vector<double> between_single, between_normed;
  double between_slope = 0.0;
  std::vector<WithinGroup> within;
  // Group means, codes with persons only, ascending.
  std::vector<GroupMean> means;
  // The probability table, rows i outer, j inner.
  std::vector<ProbabilityRow> rows;
  double k1 = 0.0, k2 = 0.0, k3 = 0.0;  // counted pairs observed as 1, 2, 3
  double LLNULL = 0.0;
  double cooked = 0.0;  // sum of the log probabilities of the observed outcomes
};

// Computes the tables of the fitted or typed parameters P (in/out: APARAM
// leaves centred, in model 4 centred within each group, and BTWNPARAM
// centred) of `MODEL` (0 to 9) for the network in PECKCOM. PARAM (in/out) is
// the packed vector the probabilities are computed from (with INFUNK
// cleared). RAWSCR (1..N) the starting scores; GROUPS: group codes are known
// (PECKCOM.GROUP, NUMGP). MSLOPE (out) the slope of the double normalisation
// (models other than 4 and 6; kept otherwise).
void status_tables(int MODEL, StatusParams& P, double* PARAM, const int* RAWSCR, bool GROUPS, double& MSLOPE,
                   PairOdds& ODDS, StatusTables& T);

// The null model's log-likelihood from the counts of the outcomes: models 1
// and 8 (ASYMMETRIC) with three shares k/t; the symmetric models with one
// share (k1+k3)/(2t) for above and below. A share of 0 enters as 0.1 (its
// count is 0). t = 0 gives 0.
double null_loglik(double k1, double k2, double k3, bool ASYMMETRIC);

// The correlation of x and y (n values) by the raw-sums formula; false when
// either does not vary (then r is left alone).
bool score_correlation(const double* x, const double* y, int n, double& r);

}  // namespace kebo
