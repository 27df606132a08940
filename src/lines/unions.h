// The union search and the union pass with their print lines (the computing
// is lines/relations.h).
//
// Union line (screen, then log): " Row " t " = Row " m1 then " U Row " m for
// each further member, at most eight members a line, each number in two
// columns. Leftover line (screen only), when one member is left over:
// " .........and also of " m.
#pragma once

#include "matrix/view.h"

namespace kebo {

// DOUNION(TESTLINE, RMAT, YMAT, ISUNION, N, PRTUNI, UNILIMIT): the union
// search for line TESTLINE (union_search) with the largest size UNILIMIT, or
// PARTOPTS.UNILEVEL when RESTUNI is set and it is smaller. ISUNION (out) is
// whether a union was found; with PRTUNI the members are printed.
void DOUNION(int TESTLINE, MatrixView<const int> RMAT, MatrixView<const int> YMAT, bool& ISUNION, int N, bool PRTUNI,
             int UNILIMIT);

// ALLUNION(YMAT, RMAT, NUMINC, PRTUNI, NLPOW, UNILEVEL, N, UNCHECK): the union
// pass (union_pass, with PARTOPTS.RESTUNI), printing each union's members
// when PRTUNI is set. Writes UNCHECK(1..N) and clears the relations of union
// lines in RMAT.
void ALLUNION(MatrixView<const int> YMAT, MatrixView<int> RMAT, VectorView<int> NUMINC, bool PRTUNI, int NLPOW,
              int UNILEVEL, int N, VectorView<bool> UNCHECK);

}  // namespace kebo
