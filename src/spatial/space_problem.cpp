/*
 * Copies the network and switches out of PECKCOM and evaluates the likelihood on a vector that may
 * leave p out. An evaluation expands that vector into full_, sets the summing switch on the work's
 * person arrays, calls SPACEFUNK or SDFUNC and then settles an overflow. The glue's buffers and
 * work are reused from call to call, so tasks running side by side each need a fresh copy, which
 * shares the overflow note.
 */
#include "spatial/space_problem.h"

#include <algorithm>

namespace kebo {

SpaceNetwork space_network(const PeckCom& pc) {
  SpaceNetwork net;
  net.N = pc.NPERS;
  net.NDIM = pc.NDIM;
  net.GSLPFLG = pc.GSLPFLG;
  net.BFIXFLG = pc.BFIXFLG;
  net.INDBFLG = pc.INDBFLG;
  net.CODES.resize(static_cast<std::size_t>(net.N) * static_cast<std::size_t>(net.N));
  // Stored by columns, as SpaceNetwork::code reads it: with N = 3, cell (2, 3) goes to 1 + 2 * 3 =
  // 7.
  for (int j = 1; j <= net.N; ++j)
    for (int i = 1; i <= net.N; ++i)
      net.CODES[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(net.N)] =
          pc.matrix(i, j);
  return net;
}

SpaceGlue::SpaceGlue(SpaceWork& W, bool FIXP, double PVALUE, const SpaceFitOptions& OPTIONS)
    : options_(OPTIONS), W_(W), L_(space_layout(PECKCOM)), fixp_(FIXP), pvalue_(PVALUE) {
  full_.assign(static_cast<std::size_t>(L_.NFREE), 0.0);
  grad_full_ = full_;
}

// With p held, NFREE = 4 and L_.p = 2, X = {a, b, c} becomes {a, b, pvalue_, c}: k stays put at p
// and trails t by one after it.
void SpaceGlue::expand(const double* X, double* PACKED) const {
  int k = 0;
  for (int t = 0; t < L_.NFREE; ++t) PACKED[t] = (fixp_ && t == L_.p) ? pvalue_ : X[k++];
}

void SpaceGlue::reduce(const double* PACKED, double* X) const {
  int k = 0;
  for (int t = 0; t < L_.NFREE; ++t)
    if (!(fixp_ && t == L_.p)) X[k++] = PACKED[t];
}

class SpaceGlue::SumRule {
 public:
  explicit SumRule(SpaceGlue& G) : prm_(G.W_.prm) { prm_.PLAIN_SUMS = G.plain_sums_; }
  // The destructor clears the switch when the evaluation throws as well.
  ~SumRule() { prm_.PLAIN_SUMS = false; }
  SumRule(const SumRule&) = delete;
  SumRule& operator=(const SumRule&) = delete;

 private:
  SpaceParams& prm_;
};

double SpaceGlue::value(const double* X) {
  expand(X, full_.data());
  const SumRule rule(*this);
  const double v = SPACEFUNK(full_.data(), W_);
  bool& overflow = space_overflow();
  if (wall && overflow && !PECKCOM.HANDLOVF) {
    overflow = false;
    note_overflow();
    return SPACE_OVERFLOW_WALL;
  }
  return v;
}

void SpaceGlue::gradient(const double* X, double* G, bool FLAT_PAST_BOUND) {
  expand(X, full_.data());
  const SumRule rule(*this);
  SDFUNC(full_.data(), grad_full_.data(), W_, FLAT_PAST_BOUND);
  reduce(grad_full_.data(), G);
  bool& overflow = space_overflow();
  if (wall && overflow && !PECKCOM.HANDLOVF) overflow = false;
}

namespace {

// A likelihood work and its glue, of a fresh copy of a problem.
struct OwnGlue {
  OwnGlue(const SpaceParams& PRM, bool FIXP, double PVALUE, const SpaceFitOptions& OPTIONS)
      : glue(W, FIXP, PVALUE, OPTIONS) {
    // The glue's constructor just binds W, so the arrays can be filled after it; W is declared
    // first so that it outlives the glue.
    W.prm = PRM;
  }
  SpaceWork W;
  SpaceGlue glue;
};

}  // namespace

SpaceProblem SpaceGlue::problem(const SpaceParams& BASE) { return problem_of(BASE, plain_sums_); }

SpaceProblem SpaceGlue::problem_of(const SpaceParams& BASE, bool PLAIN_SUMS) {
  plain_sums_ = PLAIN_SUMS;
  wall = true;
  SpaceProblem P;
  P.net = space_network(PECKCOM);
  P.layout = L_;
  P.n = n_moving();
  P.nfree = L_.NFREE;
  P.pvalue = pvalue_;
  P.fixp = fixp_;
  P.base = BASE;
  P.base.PLAIN_SUMS = plain_sums_;
  P.options = options_;
  P.value = [this](const double* x) { return value(x); };
  P.gradient = [this](const double* x, double* g) { gradient(x, g); };
  P.flat_gradient = [this](const double* x, double* g) { gradient(x, g, /*FLAT_PAST_BOUND=*/true); };
  P.expand = [this](const double* x, double* packed) { expand(x, packed); };
  P.reduce = [this](const double* packed, double* x) { reduce(packed, x); };
  // A fresh copy starts from this work's person arrays as they stand (the
  // entries the vector does not hold) and notes overflows here; so does the
  // copy that takes every distance sum as it is.
  auto copy = [this, BASE](bool PLAIN) {
    auto own = std::make_shared<OwnGlue>(W_.prm, fixp_, pvalue_, options_);
    own->glue.seen_ = seen_;
    SpaceProblem Q = own->glue.problem_of(BASE, PLAIN);
    // The copy's functions hold a plain pointer to own->glue, so the problem itself has to keep it
    // alive.
    Q.owner = own;
    return Q;
  };
  P.fresh = [copy, PLAIN = plain_sums_] { return copy(PLAIN); };
  P.plain_sums = [copy] { return copy(true); };
  return P;
}

}  // namespace kebo
