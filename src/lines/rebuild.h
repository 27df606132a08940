// The rebuild of the partition's logical structure and the line codes, and
// the prime table. They print nothing; NEWMAT (lines/newmat.h) shows the
// partition and the image matrix.
#pragma once

#include <vector>

#include "lines/lines_state.h"
#include "lines/relations.h"
#include "matrix/view.h"

namespace kebo {

// DOPRIMES(PRIMES, N): PRIMES(1..N) = the first N primes 2, 3, 5, 7, ...,
// found by trial division; N of 0 or less leaves the table alone. N <= 100.
void DOPRIMES(VectorView<int> PRIMES, int N);

// What the rebuild found besides the state it rewrote.
struct RebuildReport {
  std::vector<UnionListing> unions;  // the union searches to print (when listed)
  std::vector<int> active;           // the active lines, ascending
};

// The rebuild's computing part over lines 1..N of S: the relation pass (near
// codes when NEARMODE), the union pass (members listed when LIST, sizes capped
// by the NLPOW passed in and UNILEVEL, RESTUNI as the search reads it), then
// for every active line in ascending order that is no union the next prime as
// its code in LASTGP, and the code 1 for every active union line. NLPOW (in:
// the count of the previous rebuild; out) becomes the number of lines of
// power, the active lines that are no unions; RELFOUND (out) whether some pair
// of different active lines still holds a relation code.
RebuildReport rebuild_lines(LinesState& S, int N, int& NLPOW, VectorView<int> LASTGP, bool& RELFOUND, bool NEARMODE,
                            bool LIST, int UNILEVEL, bool RESTUNI);

}  // namespace kebo
