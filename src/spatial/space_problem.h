// What the fitting strategy of a dichotomous spatial fit is given: the
// network and the model's switches as the driver set them, the layout of the
// packed vector, and the glue between the vector the minimisers move (p left
// out when it is held fixed) and the likelihood. The glue is built here, once,
// for the driver and for the tests alike.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "spatial/space_likelihood.h"
#include "spatial/space_options.h"
#include "spatial/space_params.h"

namespace kebo {

// The network of a fit and the switches the strategy needs, copied from the
// shared stores when the fit starts.
struct SpaceNetwork {
  int N = 0, NDIM = 0;
  bool GSLPFLG = false;   // horizontal positions only (item 15)
  bool BFIXFLG = true;    // diagonal cells excluded
  bool INDBFLG = false;   // one alpha for all rows
  std::vector<int> CODES;  // MATRIX(i, j) of the N x N block, leading dimension N

  int code(int i, int j) const {
    return CODES[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(N)];
  }
  // The scored cells of the dichotomous version: codes 0, 1 and 2, the
  // diagonal only when it is fitted.
  bool scored(int i, int j) const {
    if (i == j && BFIXFLG) return false;
    const int m = code(i, j);
    return m == 0 || m == 1 || m == 2;
  }
};

// The network and switches of PECKCOM.
SpaceNetwork space_network(const PeckCom& pc);

// The minimisers' view of one dichotomous fit: the vector they move (p left
// out when it is held fixed) and how it maps onto the packed vector.
struct SpaceProblem {
  SpaceNetwork net;
  SpaceLayout layout;
  int n = 0;          // moving parameters
  int nfree = 0;      // entries of the packed vector
  double pvalue = 0;  // the start value of p (its fixed value when held)
  bool fixp = false;
  // The objective at a moving vector (an unhandled overflow gives a large value).
  std::function<double(const double*)> value;
  // The analytic gradient at a moving vector.
  std::function<void(const double*, double*)> gradient;
  // The same with the probabilities at or past 1 - SPACE_PROB_BOUND taken as
  // flat (SDFUNC's FLAT_PAST_BOUND), for the descents that test a minimum;
  // where it is empty they use the gradient above.
  std::function<void(const double*, double*)> flat_gradient;
  // The packed vector from a moving one, and back.
  std::function<void(const double* moving, double* packed)> expand;
  std::function<void(const double* packed, double* moving)> reduce;
  // The person arrays whose entries the vector does not hold (the vertical
  // positions of the horizontal-only model, DELTA when not fitted).
  SpaceParams base;
  // The same fit over a likelihood work of its own, for a task that runs
  // side by side with others (empty where none can be made). Its values are
  // those of this problem bit for bit: an evaluation depends only on the
  // vector and on the entries the vector does not hold, which it copies.
  std::function<SpaceProblem()> fresh;
  // A fresh copy that takes every distance sum as it is (SpaceParams's
  // PLAIN_SUMS), so that a sum that overflows gives a probability of 0 (empty
  // where none can be made); its copies do the same. The simplex rounds
  // search on its values.
  std::function<SpaceProblem()> plain_sums;
  // Which descents the test of a minimum runs (every one unless a test says
  // otherwise); its fresh copies have the same.
  SpaceFitOptions options;
  // What the functions above are bound to, kept alive with the problem.
  std::shared_ptr<void> owner;
};

// The value of a point whose vertical positions overflow without handling,
// while the wall is up: worse than any other, so that searches go on.
inline constexpr double SPACE_OVERFLOW_WALL = 1.0E30;

// The glue between a moving vector and SPACEFUNK and SDFUNC over the work W,
// for the switches and network of PECKCOM: p (when FIXP) held at PVALUE; the
// problems it makes (and their fresh copies) carry OPTIONS.
// With the wall up an unhandled overflow gives SPACE_OVERFLOW_WALL, clears
// the likelihood's OVERFLOW switch (space_overflow()) and is noted in
// overflow_seen(), which the glues of the problem's fresh copies share; the
// gradient clears the switch too. The object must outlive the problems it
// makes.
class SpaceGlue {
 public:
  SpaceGlue(SpaceWork& W, bool FIXP, double PVALUE, const SpaceFitOptions& OPTIONS = {});
  int n_moving() const { return L_.NFREE - (fixp_ ? 1 : 0); }
  const SpaceLayout& layout() const { return L_; }
  double pvalue() const { return pvalue_; }
  // The packed vector of a moving one (PACKED: NFREE entries), and back.
  void expand(const double* X, double* PACKED) const;
  void reduce(const double* PACKED, double* X) const;
  // The objective and gradient at a moving vector (FLAT_PAST_BOUND as SDFUNC's).
  double value(const double* X);
  void gradient(const double* X, double* G, bool FLAT_PAST_BOUND = false);
  // The strategy's view, with the wall up: BASE the person arrays the vector
  // does not hold.
  SpaceProblem problem(const SpaceParams& BASE);

  bool wall = false;  // an unhandled overflow is a wall
  // Whether a point behind the wall was met (here or by a fresh copy).
  bool overflow_seen() const { return seen_->load(std::memory_order_relaxed); }
  void note_overflow() { seen_->store(true, std::memory_order_relaxed); }

 private:
  // The work's person arrays take the distance sums as this glue does while
  // an evaluation runs, and as the work's other users do afterwards.
  class SumRule;
  SpaceProblem problem_of(const SpaceParams& BASE, bool PLAIN_SUMS);
  std::shared_ptr<std::atomic<bool>> seen_ = std::make_shared<std::atomic<bool>>(false);
  bool plain_sums_ = false;
  SpaceFitOptions options_;
  SpaceWork& W_;
  SpaceLayout L_;
  bool fixp_;
  double pvalue_;
  std::vector<double> full_, grad_full_;
};

}  // namespace kebo
