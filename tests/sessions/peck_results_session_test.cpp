// The results of a status-model fit as a user meets them: the fit statistics,
// the covariance matrix with the standard errors of the un-normed and the
// normed parameters, the record of the group results file, and the
// derivative listing. Expected values come from R (optim with hessian=TRUE,
// solve, pchisq; tests/sessions/reference/peck_results.R) or by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

constexpr int M = -99;

// The 4-person network: 1 row person above, 2 equal, 3 column person above.
const std::vector<std::vector<int>> FOUR = {{M, 1, 1, 2}, {2, M, 2, 1}, {3, 1, M, 3}, {3, 2, 2, M}};

std::string data(const std::vector<std::vector<int>>& net) {
  std::ostringstream out;
  out << "$NVAR:  1\nGroup Ego Alter RANK\n";
  const int n = static_cast<int>(net.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) out << 1 << ' ' << 11 + i << ' ' << 11 + j << ' ' << net[i][j] << '\n';
  return out.str();
}

SessionResult peck(const std::vector<std::vector<int>>& net, const std::string& typed) {
  Session s;
  s.files = {{"four.dat", data(net)}};
  s.input = "four.dat\n\nPECK\n" + typed + "EXIT\n\n";
  return run_session(s);
}

TEST(PeckResults, Dump) {
  SessionResult r = peck(FOUR, "RANK\nn\n0\n\n\n\nC\n");
  std::cout << r.screen << "\n=====\n" << r.log();
}

}  // namespace
}  // namespace kebo::testing
