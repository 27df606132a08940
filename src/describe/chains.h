// Chain lengths of one group's network: per length, the number of shortest
// paths that form maximal chains, and the mean, median and mode of the
// lengths. The kernel prints nothing; the chain-length dialogue prints from
// its report.
#pragma once

#include <cstdint>
#include <vector>

#include "kebo_limits.h"

namespace kebo {

// The work matrices of the chain lengths, MAXGPSIZE x MAXGPSIZE each (leading
// dimension CHAIN_LD), allocated once and kept by the caller for a whole run.
inline constexpr int CHAIN_LD = MAXGPSIZE;
struct ChainWork {
  std::vector<double> XMAT;   // the group's ties: missing cells and the diagonal 0
  std::vector<double> XMASK;  // 1.0 for a pair not yet reached, 0.0 once reached
  std::vector<double> XMATP;  // path counts of the current length, masked to the pairs first reached
  std::vector<double> XMAT2;  // work copy
  std::vector<char> ENDS;     // ENDS(i,j): no third person sends to i, and j sends to none (a maximal chain)
  ChainWork();
};

enum class ChainStatus {
  DESCRIBED,   // chains counted; mean, median and mode found
  NO_PERSONS,  // N < 1: the group cannot be described (the run ends)
  NO_TIES,     // the number of links is 0 or less
  NO_CHAINS,   // ties, but no maximal chain of any length (error 224 of MMM)
};

struct ChainReport {
  ChainStatus status = ChainStatus::NO_PERSONS;
  int n = 0;                              // persons
  std::int64_t links = 0;                 // sum of the ties, truncated
  int longest = 0;                        // longest length reached (counts has this many entries)
  std::vector<std::int64_t> counts;       // counts[l-1]: the maximal chains of length l, truncated
  double mean = 0, median = 0, mode = 0;  // of the lengths; the missing code under NO_CHAINS
};

// chain_counts(MAT, LD, N, MISSVAL, work, report)
// MAT (in): the group's N x N matrix of one variable (leading dimension LD,
//   N <= MAXGPSIZE), row the sender, column the receiver, as the per-group
//   loader gives it; cells equal to MISSVAL count as 0 and the diagonal takes
//   no part (it is taken as 0 whatever it holds).
// The method, with XMAT these ties:
//   links = the sum of XMAT truncated; 0 or less: NO_TIES.
//   length 1: the sum of XMAT over the pairs left after the maximal-chain
//     filter (a pair (i,j) with XMAT(i,j) > 0 is dropped when some third
//     person k has XMAT(k,i) + XMAT(j,k) >= 1, that is, a truncated sum above 0).
//   length L = 2..N: XMATP = XMATP * XMAT (matrix product) with its diagonal
//     zeroed and every pair reached before masked out; for 0/1 ties XMATP(i,j)
//     is then the number of shortest paths from i to j for the pairs at
//     distance L. The pairs reached leave the mask; when the sum of XMATP is
//     below 1 the lengths end (a sum that is not a number does not end them);
//     otherwise counts(L) = the sum over the pairs left after the filter on the
//     pairs with XMATP(i,j) > 0.
//   longest = the last length counted; each count is truncated to 64 bits (not
//     a number: 0; beyond the range: the nearest end of it).
//   mean, median, mode: mmm_of_counts on the counts, as MMM would give them on
//     the list holding counts(l) copies of each length l; NO_CHAINS when there
//     is none, with mean, median and mode set to MISSVAL.
// The report is rewritten on every call; the work matrices keep no meaning
// between calls.
ChainStatus chain_counts(const double* MAT, int LD, int N, double MISSVAL, ChainWork& work, ChainReport& report);

}  // namespace kebo
