#include "status/gradient.h"

#include <algorithm>
#include <array>

#include "status/shortcuts.h"
#include "status/status_internal.h"
#include "status/stores.h"

namespace kebo {

namespace {

// The counted pairs of one row with one observed outcome: their odds and
// the three terms each adds to GRAD (status of the row person, status of the
// column person, b).
struct OutcomeGroup {
  int n = 0;
  std::array<double, NETDIM> an, cn, q, gi, gj, gb;
};

// The terms of the pairs of `group`, whose observed outcome is CODE (1: the
// row person above, 2: equal, 3: the column person above): each term is
// status_detail::outcome_derivative of the pair_terms of model 0's layout
// (m = 1) over the probability of the outcome, the same expressions written
// out, so that the loop has no branches and its divisions go together.
template <int CODE>
void outcome_terms(OutcomeGroup& group) {
  const double m = 1.0;
  for (int k = 0; k < group.n; ++k) {
    const double AN = group.an[k];
    const double CN = group.cn[k];
    const double Q = group.q[k];
    double prob = 0.0;
    if constexpr (CODE == 1) {
      prob = AN / Q;
    } else if constexpr (CODE == 2) {
      prob = 1.0 / Q;
    } else {
      prob = CN / Q;
    }
    auto derivative = [&](double dAN, double dCN, double dQ) {
      if constexpr (CODE == 1) {
        return (dAN * Q - AN * dQ) / (Q * Q);
      } else if constexpr (CODE == 2) {
        return -dQ / (Q * Q);
      } else {
        return (dCN * Q - CN * dQ) / (Q * Q);
      }
    };
    group.gi[k] = derivative(m * AN, -m * CN, m * (AN - CN)) / prob;
    group.gj[k] = derivative(-m * AN, m * CN, m * (CN - AN)) / prob;
    group.gb[k] = derivative(-AN, -CN, -AN - CN) / prob;
  }
}

// The gradient of model 0's layout (one b, no c, a slope of 1) from the
// odds, row by row: the terms of a row's counted pairs are formed together,
// by observed outcome, then added into GRAD pair by pair in the order of the
// pair loop, so each entry receives the same terms in the same order.
void layout0_gradient(double* GRAD, const PairOdds& ODDS) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const bool b_free = !status_detail::b_held_fixed(pc);
  std::array<OutcomeGroup, 3> groups;
  std::array<int, NETDIM> col{}, outcome{}, at{};
  for (int i = 1; i <= N; ++i) {
    for (OutcomeGroup& g : groups) g.n = 0;
    int n = 0;
    for (int j = 1; j <= N; ++j) {
      if (!counted_pair(pc, i, j)) continue;
      const int code = pc.matrix(i, j);
      OutcomeGroup& g = groups[static_cast<std::size_t>(code - 1)];
      const std::size_t cell = PairOdds::cell(i, j);
      g.an[g.n] = ODDS.AN[cell];
      g.cn[g.n] = ODDS.CN[cell];
      g.q[g.n] = ODDS.Q[cell];
      col[n] = j;
      outcome[n] = code - 1;
      at[n] = g.n++;
      ++n;
    }
    outcome_terms<1>(groups[0]);
    outcome_terms<2>(groups[1]);
    outcome_terms<3>(groups[2]);
    if (i < N) {
      double& g = GRAD[i - 1];
      for (int k = 0; k < n; ++k) g = g - groups[outcome[k]].gi[at[k]];
    }
    for (int k = 0; k < n; ++k) {
      const int j = col[k];
      if (j < N) GRAD[j - 1] = GRAD[j - 1] - groups[outcome[k]].gj[at[k]];
    }
    if (b_free) {
      double& g = GRAD[N - 1];
      for (int k = 0; k < n; ++k) g = g - groups[outcome[k]].gb[at[k]];
    }
  }
}

}  // namespace

void gradient_from_odds(double* GRAD, double* DERIV, PairOdds& ODDS) {
  using status_detail::Term;
  PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int NFREE = pc.NFREE;
  pc.INFUNK = false;
  StatusParams& P = ODDS.P;
  const StatusLayout L = status_layout();

  std::fill(GRAD, GRAD + std::max(NFREE, 0), 0.0);
  if (DERIV != nullptr) {
    for (int k = 1; k <= NFREE; ++k) {
      for (int j = 1; j <= N; ++j) {
        double* col = DERIV + PeckWork::deriv_cell(1, j, k);
        std::fill(col, col + N, 0.0);
      }
    }
  } else if (L == StatusLayout::M0 && status_shortcuts().LAYOUT_GRADIENT) {
    layout0_gradient(GRAD, ODDS);
    return;
  }

  Term terms[4];
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (!counted_pair(pc, i, j)) continue;
      const int code = pc.matrix(i, j);
      const double AN = ODDS.an(i, j);
      const double CN = ODDS.cn(i, j);
      const double Q = ODDS.q(i, j);
      const double prob = code == 1 ? AN / Q : code == 2 ? 1.0 / Q : CN / Q;
      const int n = status_detail::pair_terms(L, P, pc, i, j, AN, CN, terms);
      for (int t = 0; t < n; ++t) {
        const double d = status_detail::outcome_derivative(code, AN, CN, Q, terms[t]);
        GRAD[terms[t].k - 1] = GRAD[terms[t].k - 1] - d / prob;
        if (DERIV != nullptr) DERIV[PeckWork::deriv_cell(i, j, terms[t].k)] = d;
      }
    }
  }
}

void DFUNC(double* PARAM, double* GRAD, double* DERIV, PairOdds& ODDS) {
  PECKCOM.INFUNK = false;
  DOANCNS(PARAM, ODDS);
  gradient_from_odds(GRAD, DERIV, ODDS);
}

}  // namespace kebo
