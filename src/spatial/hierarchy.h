// The combinatorial hierarchy test of one cell: the cell's M choices are M
// indistinguishable units over its B dyads (bins). Each allocation of the
// units has the thermodynamic probability W = M! / prod(v!) over the bins'
// values v; the test enumerates every partition of M into at most B parts,
// in decreasing lexicographic order, weighs each by its arrangements over the
// bins, and gives the shares of all B^M equally likely allocations whose W
// is smaller than the observed W0 (more concentrated), larger, or equal.
//
// Factorials, W and the arrangements are worked as logarithms and each
// partition's microstates summed as a share of B^M, so large cells do not
// overflow. Nothing here prints; HIERARCH (hierarchy_dialogue.h) does.
#pragma once

#include <functional>
#include <vector>

namespace kebo {

// The most partitions a cell may need before it is refused.
inline constexpr double HIERARCHY_MAX_PARTITIONS = 1.0E9;
// W and W0 count as equal within this relative difference of their logarithms.
inline constexpr double HIERARCHY_EQUAL_TOL = 1.0E-12;
// The total share of the microstates must be 1 within this relative tolerance.
inline constexpr double HIERARCHY_TOTAL_TOL = 1.0E-9;

// The number of partitions of M into at most B parts (the recurrence
// p(m, k) = p(m, k-1) + p(m-k, k)). Exact while M times min(M, B) is at
// most 5e7; beyond that, once the count passes CAP some value above CAP is
// returned.
double partitions_at_most(long long M, long long B, double CAP);

enum class HierarchyOutcome {
  TESTED,          // the shares are set
  FEW_CHOICES,     // M < 2: nothing tested
  TOO_MANY,        // more than HIERARCHY_MAX_PARTITIONS partitions
  COUNT_MISMATCH,  // the microstates did not add up to B^M
};

struct HierarchyResult {
  HierarchyOutcome outcome = HierarchyOutcome::TESTED;
  long long M = 0;                               // the choices of the cell
  int B = 0;                                     // its bins
  double partitions = 0.0;                       // the count of partitions (TOO_MANY)
  double logW0 = 0.0;                            // ln of the observed W
  double total = 0.0;                            // the microstates' share of B^M (1 when all is well)
  double below = 0.0, above = 0.0, equal = 0.0;  // shares of B^M with W < W0, W > W0, W = W0
  double visited = 0.0;                          // partitions visited
};

// Called for each partition visited (ECHO): its parts PARTS[0..NP-1], ln W
// and ln of its arrangements over the bins.
using HierarchyVisit = std::function<void(const int* PARTS, int NP, double LOGW, double LOGCOMBS)>;

// hierarchy_cell(VALUES, VISIT): the test of the cell whose bins hold
// VALUES (each >= 0). VISIT may be empty.
HierarchyResult hierarchy_cell(const std::vector<int>& VALUES, const HierarchyVisit& VISIT);

}  // namespace kebo
