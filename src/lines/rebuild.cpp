#include "lines/rebuild.h"

namespace kebo {

// The code of an active union line: nothing reads union codes, and the product
// of the codes of the lines it includes would not fit from ten primes on.
constexpr int UNION_LINE_CODE = 1;

void DOPRIMES(VectorView<int> PRIMES, int N) {
  int found = 0;
  for (int n = 2; found < N; ++n) {
    bool prime = true;
    for (int d = 2; d < n && prime; ++d) prime = n % d != 0;
    if (prime) PRIMES(++found) = n;
  }
}

RebuildReport rebuild_lines(LinesState& S, int N, int& NLPOW, VectorView<int> LASTGP, bool& RELFOUND, bool NEARMODE,
                            bool LIST, int UNILEVEL, bool RESTUNI) {
  RebuildReport report;
  MatrixView<int> R = S.RMAT();
  bool related = false;
  SETUPR(S.YMAT(), R, related, S.NUMINC(), N, NEARMODE);
  report.unions = union_pass(S.YMAT(), R, S.NUMINC(), LIST, NLPOW, UNILEVEL, RESTUNI, N, S.UNCHECK());
  RELFOUND = false;
  int lineptr = 0;
  for (int i = 1; i <= N; ++i) {
    if (!S.active(i)) continue;
    report.active.push_back(i);
    if (S.UNCHECK()(i)) {
      LASTGP(i) = UNION_LINE_CODE;
    } else {
      LASTGP(i) = S.PRIMES()(++lineptr);
    }
    for (int l = 1; l <= N; ++l) {
      if (l != i && S.active(l) && R(i, l) != 0) RELFOUND = true;
    }
  }
  NLPOW = lineptr;
  return report;
}

}  // namespace kebo
