// The Bradley-Terry model of one group: every record (ego, alter, value) is
// one design row with the ego's column +1 and the alter's -1, the response 1
// (ego beat alter) and the frequency the value truncated toward zero (the
// number of times ego beat alter). Person N is the reference at status 0: its
// column carries the response, column N+1 the frequency. The fit is the
// logistic model without intercept (R: glm(y ~ 0 + X, family = binomial,
// weights = v)). Nothing here prints; DOBT (bradley_terry_dialogue.h) fits
// and prints.
#pragma once

#include <functional>
#include <vector>

namespace kebo {

struct BtDesign {
  int N = 0;              // persons of the group
  int NROW = 0;           // design rows (records not missing)
  int MISSING = 0;        // records left out for the missing code
  std::vector<double> X;  // NROW x (N + 1), leading dimension NROW: persons 1..N-1, response, frequency
};

// SETBTMAT(FIRSTDY, LASTDY, N, EGOFIX, ALTERFIX, VALUE, MISSVAL, DESIGN)
// The design of records FIRSTDY..LASTDY (in) of a group of N persons:
// EGOFIX(r), ALTERFIX(r) (in) the case numbers of record r's ego and alter
// (a person's position is its case number less that of the first record's
// ego, plus 1); VALUE(r) (in) the analysed variable's value; a value equal
// to MISSVAL is left out and counted in DESIGN.MISSING.
void SETBTMAT(int FIRSTDY, int LASTDY, int N, const std::function<int(int)>& EGOFIX,
              const std::function<int(int)>& ALTERFIX, const std::function<double(int)>& VALUE, double MISSVAL,
              BtDesign& DESIGN);

// The summary of a fit: B(1..N) (B(N) = 0) with ESTIMATED(k) false for a
// status that could not be estimated; SD the population standard deviation
// over the estimated statuses and the reference's 0; DF = rows that entered
// the fit (a frequency above 0, not left out by the fitter) less NCOEF.
struct BtSummary {
  std::vector<double> B;
  std::vector<bool> ESTIMATED;
  double SD = 0.0;
  int DF = 0;
};

// bt_summary(DESIGN, COEF, MISSVAL, NCOEF, IADD, SUMMARY): the summary from
// the fitter's estimates COEF(1..N-1) (a value equal to MISSVAL or not finite
// is not estimable) and its row flags IADD(1..NROW) (1 in the fit).
void bt_summary(const BtDesign& DESIGN, const double* COEF, double MISSVAL, int NCOEF, const int* IADD,
                BtSummary& SUMMARY);

}  // namespace kebo
