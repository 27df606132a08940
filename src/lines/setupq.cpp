/*
 * Lets qstar_pass do the whole computation first, then turns the returned entries into console
 * lines, so the results in S and QMIN are complete before the first line or pause appears.
 */
#include "lines/setupq.h"

#include <string>
#include <vector>

#include "lines/lines_internal.h"
#include "lines/partopts.h"
#include "lines/qstar.h"
#include "platform/console.h"

namespace kebo {

namespace {
// Listed lines between two pauses of the listing.
constexpr int QSTAR_PAGE = 22;
}  // namespace

void SETUPQ(LinesState& S, VectorView<const int> RAWSCR, MatrixView<const int> MATRIX, VectorView<int> GROUP, int N,
            double& QMIN) {
  using lines_detail::num;
  using lines_detail::real;
  const PartOpts& o = PARTOPTS;
  std::vector<QListed> listed = qstar_pass(S, RAWSCR, MATRIX, GROUP, N, o.COLLMIN && !o.COLLEND, o.MINSIZE, QMIN);
  int count = 0;
  for (const QListed& e : listed) {
    if (!lines_detail::loud()) break;
    switch (e.kind) {
      case QListed::Kind::NearEquivalent:
        con().both(" Lines " + num(e.a, 2) + " and " + num(e.b, 2) + " are near-equivalent; Q=" + real(e.q, 10, 2));
        break;
      case QListed::Kind::Equivalent:
        // The continue goes straight to the next entry, past the page count below, so an
        // equivalent pair that is not printed does not bring a pause nearer.
        if (!o.PTVERBOS) continue;
        con().both(" Lines " + num(e.a, 2) + " and " + num(e.b, 2) + " are equivalent.");
        break;
      case QListed::Kind::Included:
        con().both(" Row " + num(e.a, 2) + " included in row " + num(e.b, 2) + "; Q is " + real(e.q, 10, 2));
        break;
    }
    if (++count >= QSTAR_PAGE && !o.RULEGIVN && !o.PTMONTE) {
      lines_detail::listing_pause();
      count = 0;
    }
  }
  // Reached also when loud() ended the loop early.
  if (!o.RULEGIVN) lines_detail::closing_pause();
}

}  // namespace kebo
