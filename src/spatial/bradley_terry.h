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
  int N = 0;                    // persons of the group
  int NROW = 0;                 // design rows (records not missing)
  int MISSING = 0;              // records left out for the missing code
  std::vector<double> X;        // NROW x (N + 1), leading dimension NROW: persons 1..N-1, response, frequency
  std::vector<int> EGO, ALTER;  // (NROW) each row's ego and alter, positions in the group
};

// SETBTMAT(FIRSTDY, LASTDY, N, EGOFIX, ALTERFIX, VALUE, MISSVAL, DESIGN)
// The design of records FIRSTDY..LASTDY (in) of a group of N persons:
// EGOFIX(r), ALTERFIX(r) (in) the case numbers of record r's ego and alter
// (a person's position is its case number less that of the first record's
// ego, plus 1); VALUE(r) (in) the analysed variable's value; a value equal
// to MISSVAL is left out and counted in DESIGN.MISSING. A group of fewer
// than two persons gets no rows.
void SETBTMAT(int FIRSTDY, int LASTDY, int N, const std::function<int(int)>& EGOFIX,
              const std::function<int(int)>& ALTERFIX, const std::function<double(int)>& VALUE, double MISSVAL,
              BtDesign& DESIGN);

// The persons linked by wins (Ford's condition): person j reaches person k
// when a chain of rows with a positive frequency leads from j to k, each
// row's ego beating its alter; two persons are linked when each reaches the
// other. Within a set of linked persons the maximum-likelihood statuses are
// finite against one another; between two sets that are not linked every
// comparison went one way (or there is none), so the difference of their
// statuses is infinite (or undetermined). SET(k) (out, 1..N): the number of
// person k's linked set, sets numbered 1, 2, ... in order of their first
// person; returns the number of sets.
int bt_linked_sets(const BtDesign& DESIGN, std::vector<int>& SET);

// The reference person of DESIGN: person N when it has a comparison (a row
// with a positive frequency, as ego or alter); otherwise the last person who
// has one, since a person without any comparison has no status against
// anyone and its column of the design is empty; 0 when no one has one.
int bt_reference(const BtDesign& DESIGN);

// The summary of a fit: B(1..N), every status against the reference person
// REFERENCE (bt_reference; B(REFERENCE) = 0). ESTIMATED(k) is false for a
// person not linked with the reference (its status against it is infinite
// or undetermined; person N, when it is not the reference, has no
// comparison at all) and for a status the fitter did not give (a value
// equal to MISSVAL or not finite); REFERENCE_ALONE: no other person is
// linked with the reference. SD: the population standard deviation over the
// estimated statuses and the reference's 0; SD_DEFINED is false, and SD 0,
// when no status besides the reference's is estimated (a deviation of no
// values). DF: the rows with a positive frequency whose ego and alter are
// linked, less, for each linked set, its persons less one (the contrasts
// that set estimates). Rows between persons that are not linked have
// likelihood 1 at the maximum and add nothing to -2LL; on data where every
// person with a comparison is linked with every other this is R's
// df.residual.
struct BtSummary {
  std::vector<double> B;
  std::vector<bool> ESTIMATED;
  int REFERENCE = 0;
  bool REFERENCE_ALONE = false;
  double SD = 0.0;
  bool SD_DEFINED = false;
  int DF = 0;
};

// bt_summary(DESIGN, COEF, MISSVAL, SUMMARY): the summary of DESIGN (N >= 2)
// from COEF(1..N-1), each person's status against the reference
// bt_reference(DESIGN) as the fitter gave it (the entry of the reference
// itself is not read).
void bt_summary(const BtDesign& DESIGN, const double* COEF, double MISSVAL, BtSummary& SUMMARY);

}  // namespace kebo
