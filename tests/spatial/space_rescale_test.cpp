// The layout of a fit's end rescaled with every alpha and the diagonal
// factor refitted, as a descent of the test of a minimum and of the closing
// rounds. Its gains are checked against the model's likelihood computed here
// in long double, apart from the program's: the layout of the individual-
// scores records scaled about one point by one factor (all dimensions, and
// each alone), every alpha (the common alpha where there is one) and the
// diagonal factor refitted at each factor by coordinate passes of golden
// sections over their logarithms.
#include "spatial/space_rescale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "spatial/space_drift.h"
#include "spatial/space_driver.h"
#include "spatial/space_end_line.h"
#include "spatial/space_minimum.h"
#include "spatial/space_moving.h"
#include "spatial/space_params.h"
#include "spatial/space_problem.h"
#include "spatial/space_refit.h"
#include "spatial_scores_testing.h"
#include "status/stores.h"

namespace kebo::testing {
namespace {

using LD = long double;

// A dichotomous network and its model: codes row by row (N x N, the
// diagonal's own codes where it is fitted), item, dimensions, p.
struct Net {
  int N = 0, ndim = 1, item = 15;
  bool diagonal = false;  // the diagonal cells fitted
  double p = 2.0;         // p, or its start value where it is free
  bool free_p = false;
  std::vector<int> code;
  int at(int i, int j) const { return code[static_cast<std::size_t>(i * N + j)]; }
  bool scored(int i, int j) const {
    if (i == j && !diagonal) return false;
    const int c = at(i, j);
    return c == 0 || c == 1 || c == 2;
  }
  // Every row holds as many ties (the program then fits one alpha).
  bool one_alpha() const {
    std::vector<int> mass(static_cast<std::size_t>(N), 0);
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) mass[static_cast<std::size_t>(i)] += at(i, j) == 1 ? 1 : 0;
    return std::all_of(mass.begin(), mass.end(), [&](int m) { return m == mass[0]; });
  }
};

// A layout: vertical positions (item 14), horizontal ones, alphas, DELTA.
struct Layout {
  std::vector<LD> a, alpha;
  std::vector<std::vector<LD>> b;
  LD delta = 1.0L;
};

const LD LO = static_cast<LD>(static_cast<double>(1.0E-9f));
const LD FLOOR = static_cast<LD>(static_cast<double>(0.001f));

// Each scored cell's tie probability over its row's alpha (DELTA in on the
// diagonal, at DELTA_IN), by the model's formula:
// L(a(i) - a(j)) / (1 + (1 + sum_d |b(i,d) - b(j,d)|^p)^(1/p^2)).
std::vector<LD> cell_scales(const Net& n, const Layout& x, LD delta_in) {
  const LD p = n.p;
  std::vector<LD> s(static_cast<std::size_t>(n.N * n.N), 0.0L);
  for (int i = 0; i < n.N; ++i)
    for (int j = 0; j < n.N; ++j) {
      if (!n.scored(i, j)) continue;
      LD sum = 0.0L;
      for (int d = 0; d < n.ndim; ++d)
        sum += std::pow(std::fabs(x.b[static_cast<std::size_t>(i)][static_cast<std::size_t>(d)] -
                                  x.b[static_cast<std::size_t>(j)][static_cast<std::size_t>(d)]),
                        p);
      const LD up = n.item == 15 ? 1.0L : 1.0L / (1.0L + std::exp(x.a[static_cast<std::size_t>(j)] - x.a[static_cast<std::size_t>(i)]));
      LD v = up / (1.0L + std::pow(1.0L + sum, 1.0L / (p * p)));
      if (i == j) v *= delta_in;
      s[static_cast<std::size_t>(i * n.N + j)] = v;
    }
  return s;
}

LD term(int code, LD pr) {
  pr = std::clamp(pr, LO, 1.0L - LO);
  return code == 1 ? -std::log(pr) : -std::log(1.0L - pr);
}

LD minus_loglik(const Net& n, const Layout& x) {
  const std::vector<LD> s = cell_scales(n, x, x.delta);
  LD sum = 0.0L;
  for (int i = 0; i < n.N; ++i) {
    const LD A = x.alpha[static_cast<std::size_t>(i)] > 0.0L ? x.alpha[static_cast<std::size_t>(i)] : FLOOR;
    for (int j = 0; j < n.N; ++j)
      if (n.scored(i, j)) sum += term(n.at(i, j), A * s[static_cast<std::size_t>(i * n.N + j)]);
  }
  return sum;
}

// The least of F over the logarithm from U0: a grid of unit steps within 25
// of it, then golden sections between the lowest point's neighbours.
LD least_log(const std::function<LD(LD)>& F, LD u0) {
  LD best = u0, fbest = F(u0);
  for (int k = -25; k <= 25; ++k) {
    const LD u = u0 + k;
    if (const LD f = F(u); f < fbest) {
      best = u;
      fbest = f;
    }
  }
  const LD g = 0.5L * (std::sqrt(5.0L) - 1.0L);
  LD lo = best - 1.0L, hi = best + 1.0L, c = hi - g * (hi - lo), d = lo + g * (hi - lo), fc = F(c), fd = F(d);
  for (int k = 0; k < 60; ++k) {
    if (fc <= fd) {
      hi = d, d = c, fd = fc, c = hi - g * (hi - lo), fc = F(c);
    } else {
      lo = c, c = d, fc = fd, d = lo + g * (hi - lo), fd = F(d);
    }
  }
  const LD u = fc <= fd ? c : d;
  return std::min(fc, fd) < fbest ? u : best;
}

// Every alpha (one for all rows where the network has it) and DELTA
// refitted at X's positions (in/out), in passes until one gains less than
// 1e-13; the value there.
LD refitted(const Net& n, Layout& x) {
  const std::vector<LD> s = cell_scales(n, x, 1.0L);
  const bool one = n.one_alpha();
  auto cell = [&](int i, int j, LD A, LD delta) {
    return term(n.at(i, j), A * s[static_cast<std::size_t>(i * n.N + j)] * (i == j ? delta : 1.0L));
  };
  LD value = minus_loglik(n, x);
  for (int pass = 0; pass < 200; ++pass) {
    if (n.diagonal) {
      const auto F = [&](LD u) {
        LD sum = 0.0L;
        for (int i = 0; i < n.N; ++i)
          if (n.scored(i, i)) sum += cell(i, i, x.alpha[static_cast<std::size_t>(i)], std::exp(u));
        return sum;
      };
      x.delta = std::exp(least_log(F, std::log(x.delta)));
    }
    for (int i = 0; i < (one ? 1 : n.N); ++i) {
      const auto F = [&](LD u) {
        LD sum = 0.0L;
        for (int r = one ? 0 : i; r < (one ? n.N : i + 1); ++r)
          for (int j = 0; j < n.N; ++j)
            if (n.scored(r, j)) sum += cell(r, j, std::exp(u), x.delta);
        return sum;
      };
      const LD A = x.alpha[static_cast<std::size_t>(i)] > 0.0L ? x.alpha[static_cast<std::size_t>(i)] : FLOOR;
      const LD u = least_log(F, std::log(A));
      for (int r = one ? 0 : i; r < (one ? n.N : i + 1); ++r) x.alpha[static_cast<std::size_t>(r)] = std::exp(u);
    }
    const LD after = minus_loglik(n, x);
    const bool done = !(value - after > 1.0E-13L);
    value = std::min(value, after);
    if (done) break;
  }
  return value;
}

// X's layout scaled about person 1 by 2^(k/2), k from -20 to 20 (all
// dimensions, and each alone), every factor refitted (each point starting
// from its neighbour's factors nearer 1): the lowest value at a point lower
// than both its neighbours (a finite least; golden sections between the
// neighbours refine it), and whether a grid's end is lower than that (the
// value falls on toward an end).
struct Stretch {
  LD lowest = std::numeric_limits<LD>::infinity();
  LD factor = 1.0L;
  LD at_end = std::numeric_limits<LD>::infinity();  // the lowest value at a grid's end
  LD at_out = std::numeric_limits<LD>::infinity();  // at its outward end (2^10)
  LD at_in = std::numeric_limits<LD>::infinity();   // at its inward end (2^-10)
};
Stretch lowest_stretch(const Net& n, const Layout& x) {
  Stretch out;
  constexpr int K = 20;
  const LD step = std::log(2.0L) / 2.0L;
  for (int axis = n.ndim >= 2 ? -1 : 0; axis < n.ndim; ++axis) {
    auto scaled = [&](LD t, const Layout& from) {
      Layout y = from;
      for (int i = 0; i < n.N; ++i)
        for (int d = 0; d < n.ndim; ++d)
          if (axis < 0 || d == axis) {
            const auto ui = static_cast<std::size_t>(i), ud = static_cast<std::size_t>(d);
            y.b[ui][ud] = x.b[0][ud] + std::exp(t) * (x.b[ui][ud] - x.b[0][ud]);
          }
      return y;
    };
    std::vector<LD> g(2 * K + 1);
    std::vector<Layout> at(2 * K + 1);
    at[K] = scaled(0.0L, x);
    g[K] = refitted(n, at[K]);
    for (const int sign : {1, -1})
      for (int k = 1; k <= K; ++k) {
        const auto here = static_cast<std::size_t>(K + sign * k), near = static_cast<std::size_t>(K + sign * (k - 1));
        at[here] = scaled(step * sign * k, at[near]);
        g[here] = refitted(n, at[here]);
      }
    out.at_end = std::min({out.at_end, g.front(), g.back()});
    out.at_out = std::min(out.at_out, g.back());
    out.at_in = std::min(out.at_in, g.front());
    for (int k = 1; k < 2 * K; ++k) {
      const auto u = static_cast<std::size_t>(k);
      if (!(g[u] <= g[u - 1] && g[u] <= g[u + 1])) continue;
      const auto G = [&](LD t) {
        Layout y = scaled(t, at[u]);
        return refitted(n, y);
      };
      const LD gr = 0.5L * (std::sqrt(5.0L) - 1.0L);
      LD lo = step * (k - K - 1), hi = step * (k - K + 1), c = hi - gr * (hi - lo), d = lo + gr * (hi - lo),
         fc = G(c), fd = G(d);
      for (int m = 0; m < 30; ++m) {
        if (fc <= fd) {
          hi = d, d = c, fd = fc, c = hi - gr * (hi - lo), fc = G(c);
        } else {
          lo = c, c = d, fc = fd, d = lo + gr * (hi - lo), fd = G(d);
        }
      }
      const LD f = std::min({g[u], fc, fd});
      if (f < out.lowest) {
        out.lowest = f;
        out.factor = std::exp(f == g[u] ? step * (k - K) : fc <= fd ? c : d);
      }
    }
  }
  return out;
}

// X's whole layout scaled about person 1 by 2^(SIGN k), k = 1 to 30, every
// factor refitted at each from the one before: the value at the far edge
// of the program's search (2^30 or 2^-30).
LD far_edge(const Net& n, const Layout& x, int sign) {
  Layout y = x;
  LD value = refitted(n, y);
  for (int k = 1; k <= 30; ++k) {
    for (int i = 0; i < n.N; ++i)
      for (int d = 0; d < n.ndim; ++d) {
        const auto ui = static_cast<std::size_t>(i), ud = static_cast<std::size_t>(d);
        y.b[ui][ud] = x.b[0][ud] + std::ldexp(y.b[ui][ud] - x.b[0][ud], sign);
      }
    value = refitted(n, y);
  }
  return value;
}

// The fall a stretch line tells ("it lies X lower"); NaN where LINE tells none.
LD told_fall(const std::string& line) {
  const std::size_t at = line.find(" it lies ");
  if (at == std::string::npos) return std::numeric_limits<LD>::quiet_NaN();
  return std::strtold(line.c_str() + at + 9, nullptr);
}

// The layout of the individual-scores records of a fit of N.
Layout layout_of(const Net& n, const std::string& records) {
  const Persons r = read_records(records, n.N, n.ndim, n.item == 15);
  Layout x;
  for (int i = 0; i < n.N; ++i) {
    const auto k = static_cast<std::size_t>(i);
    x.alpha.push_back(r.alpha[k]);
    x.a.push_back(r.a[k]);
    std::vector<LD> b;
    for (const double v : r.b[k]) b.push_back(v);
    x.b.push_back(b);
  }
  return x;
}

// A batch fit of N by conjugate gradients (p held unless it is free), with
// or without the rescaled layout among the descents: the log, the printed
// final value, the fitted p and the records.
struct Fitted {
  std::string log, records, screen;
  double final_value = 0.0;
  double p = 0.0;  // the fitted p
};

Fitted fit(const Net& n, const SpaceFitOptions& OPTIONS) {
  reset_all_options();
  PECKOPTS.INDSCORE = true;
  std::vector<int> m(static_cast<std::size_t>(NETDIM) * NETDIM, 0), ego(static_cast<std::size_t>(NETDIM));
  for (int i = 0; i < n.N; ++i)
    for (int j = 0; j < n.N; ++j) m[static_cast<std::size_t>(i + j * NETDIM)] = n.at(i, j);
  for (int i = 0; i < NETDIM; ++i) ego[static_cast<std::size_t>(i)] = 101 + i;
  SpaceCall call;
  call.INMATRIX = m.data();
  call.N = n.N;
  call.MODEL = n.item;
  call.NETNUM = 1;
  call.BATCH = true;
  call.MISSVAL = -99.0;
  call.PECKEGO = ego.data();
  call.NDIM = n.ndim;
  call.QUASI = !n.diagonal;
  call.DICHOT = true;
  call.FIXP = !n.free_p;
  std::ostringstream ind;
  call.IND = &ind;
  call.OPTIONS = OPTIONS;
  ScriptConsole sc("C\n");
  double pfix = n.p, misspct = 0.0;
  SPACE1(call, pfix, misspct);
  Fitted f;
  f.log = sc.log_text();
  f.screen = sc.screen_text();
  f.records = ind.str();
  f.p = pfix;
  f.final_value = std::strtod(f.log.c_str() + f.log.find(" Final likelihood: ") + 19, nullptr);
  PECKCOM.reset();
  reset_all_options();
  return f;
}

// Draws for the generated networks.
struct Draw {
  explicit Draw(unsigned s) : d(s) {}
  ScoresDraw d;
  bool with(double prob) { return d.uniform() < prob; }
};

// Two groups (ties at WITHIN inside, BETWEEN across), every self pair recorded.
Net two_groups(int n1, int n2, double within, double between, unsigned seed, int item, int ndim, double p) {
  Net n;
  n.N = n1 + n2;
  n.ndim = ndim;
  n.item = item;
  n.diagonal = true;
  n.p = p;
  Draw draw(seed);
  for (int i = 0; i < n.N; ++i)
    for (int j = 0; j < n.N; ++j) {
      const bool same = (i < n1) == (j < n1);
      n.code.push_back(draw.with(i == j ? 0.5 : same ? within : between) ? 1 : 0);
    }
  return n;
}

// A circulant network: each person tied both ways to those OFFSETS on.
Net circulant(int N, const std::vector<int>& offsets, int item, int ndim, double p) {
  Net n;
  n.N = N;
  n.ndim = ndim;
  n.item = item;
  n.p = p;
  n.code.assign(static_cast<std::size_t>(N * N), 0);
  for (int i = 0; i < N; ++i)
    for (const int o : offsets) {
      n.code[static_cast<std::size_t>(i * N + (i + o) % N)] = 1;
      n.code[static_cast<std::size_t>(((i + o) % N) * N + i)] = 1;
    }
  return n;
}

// PECKCOM as the driver sets it for a fit of N, and the problem through the
// program's glue, p held.
struct Problem {
  explicit Problem(const Net& n) : net(n) {
    PeckCom& pc = PECKCOM;
    pc.reset();
    pc.NPERS = n.N;
    pc.NDIM = n.ndim;
    pc.PMISS = -99;
    pc.ASYMFLG = true;
    pc.BFIXFLG = !n.diagonal;
    pc.GSLPFLG = n.item == 15;
    pc.INDBFLG = n.one_alpha();
    pc.WBGPBFLG = true;
    for (int i = 1; i <= n.N; ++i)
      for (int j = 1; j <= n.N; ++j) pc.matrix(i, j) = n.at(i - 1, j - 1);
    pc.NFREE = space_layout(pc).NFREE;
    glue = std::make_unique<SpaceGlue>(W, /*FIXP=*/true, n.p);
    P = glue->problem(W.prm);
  }
  ~Problem() { PECKCOM.reset(); }
  // The moving vector of the layout X (DELTA and the alphas as X has them).
  std::vector<double> moving(const Layout& x) const {
    SpaceParams prm = P.base;
    prm.P = net.p;
    for (int i = 1; i <= net.N; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      prm.a(i) = static_cast<double>(x.a[k]);
      for (int d = 1; d <= net.ndim; ++d) prm.b(i, d) = static_cast<double>(x.b[k][static_cast<std::size_t>(d - 1)]);
      prm.alpha(i) = static_cast<double>(x.alpha[k]);
      prm.delta(i) = static_cast<double>(x.delta);
    }
    return strategy::anchored(P, prm);
  }
  Layout layout(const std::vector<double>& X) const {
    const SpaceParams prm = strategy::params_of(P, X);
    Layout x;
    for (int i = 1; i <= net.N; ++i) {
      x.a.push_back(prm.a(i));
      x.alpha.push_back(prm.alpha(i));
      std::vector<LD> b;
      for (int d = 1; d <= net.ndim; ++d) b.push_back(prm.b(i, d));
      x.b.push_back(b);
    }
    x.delta = prm.delta(1);
    return x;
  }
  Net net;
  SpaceWork W;
  std::unique_ptr<SpaceGlue> glue;
  SpaceProblem P;
};

// Persons 1..N on a circle of radius R (two dimensions) or a line of step R
// (one), vertical positions 0, every alpha 0.5, DELTA 1.
Layout placed(const Net& n, double R) {
  Layout x;
  for (int i = 0; i < n.N; ++i) {
    x.a.push_back(0.0L);
    x.alpha.push_back(0.5L);
    const LD angle = 2.0L * 3.14159265358979323846L * i / n.N;
    if (n.ndim == 1) x.b.push_back({static_cast<LD>(R) * i});
    else x.b.push_back({static_cast<LD>(R) * std::cos(angle), static_cast<LD>(R) * std::sin(angle)});
  }
  return x;
}

// Where the value falls on toward the far edge of the search (two groups
// with no tie across drift apart as the layout stretches, every alpha
// refitted), that fall is no end to go on from: only its gain at the edge is
// told (the drift line says so). The independent search falls on to the end
// of its own grid too.
TEST(SpaceRescale, AFallOnToTheFarEdgeIsNoEnd) {
  Net apart;
  apart.N = 6;
  apart.p = 2.0;
  // Two triangles, 1-2-3 and 4-5-6, no tie across, at 0, 0.1, 0.2 and 5, 5.1, 5.2.
  apart.code.assign(36, 0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      if (i != j && (i < 3) == (j < 3)) apart.code[static_cast<std::size_t>(i * 6 + j)] = 1;
  const Problem F(apart);
  Layout x = placed(apart, 1.0);
  for (int i = 0; i < 6; ++i) x.b[static_cast<std::size_t>(i)][0] = (i < 3 ? 0.0L : 5.0L) + 0.1L * (i % 3);
  std::vector<double> X = F.moving(x);
  SpaceParams prm = strategy::params_of(F.P, X);
  strategy::refit_expansiveness(F.P.net, prm, strategy::pair_roots(F.P.net, prm));
  X = strategy::moving_of(F.P, prm);
  const double value = F.P.value(X.data());
  const Layout end = F.layout(X);
  // (the program's value against the formula in long double)
  ASSERT_NEAR(static_cast<double>(minus_loglik(apart, end)), value, 1e-9 * value);
  const RescaleEnd e = rescaled_layout(F.P, X, value);
  EXPECT_TRUE(e.X.empty());
  EXPECT_EQ(e.value, value);
  EXPECT_GT(e.far_gain, 1e-3);
  EXPECT_GT(e.far_factor, 1.0);
  const Stretch independent = lowest_stretch(apart, end);
  EXPECT_LT(independent.at_end, value - 1e-3);
  EXPECT_GE(independent.lowest, value - 1e-3);
}

// Ends built so that only the layout rescaled descends: the same network
// fitted without that descent ends where every other descent of the test of
// a minimum gains no more than 0.001 (it says "Converged"), while the layout
// of its records scaled by one factor, every alpha and the diagonal factor
// refitted, lies lower by more than 0.001 by the likelihood in long double.
// With the descent the fit goes on from there: it ends lower, says which
// descent led on, and at its end the long-double search gains no more than
// 0.001. Two groups of 5 and 4 (ties at 0.8 within, 0.1 across, every self
// pair recorded, the diagonal fitted) at p 0.5, whose end has persons
// sharing a coordinate; a ring lattice of 10 (each tied both ways to the two
// nearest on each side: one alpha) at p 4.
TEST(SpaceRescale, WhereOnlyTheRescaledLayoutDescendsTheFitGoesOnAndEndsWhereItGainsNoMore) {
  struct Row {
    const char* what;
    Net net;
    bool shares;  // the end before has persons sharing a coordinate
  };
  const std::vector<Row> rows = {
      {"two groups, the diagonal fitted, item 15, 2 dims, p 0.5", two_groups(5, 4, 0.8, 0.1, 1, 15, 2, 0.5), true},
      {"a ring lattice of 10, one alpha, item 14, 2 dims, p 4", circulant(10, {1, 2}, 14, 2, 4.0), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Fitted before = fit(r.net, SpaceFitOptions{.rescaled_descent = false});
    EXPECT_EQ(count_of(before.log, " Converged at iteration:"), 1);
    const Layout end0 = layout_of(r.net, before.records);
    if (r.shares) {
      int shared = 0;
      for (int i = 0; i < r.net.N; ++i)
        for (int j = i + 1; j < r.net.N; ++j)
          for (int d = 0; d < r.net.ndim; ++d)
            shared += end0.b[static_cast<std::size_t>(i)][static_cast<std::size_t>(d)] ==
                      end0.b[static_cast<std::size_t>(j)][static_cast<std::size_t>(d)];
      EXPECT_GT(shared, 0);
    }
    const Stretch gain0 = lowest_stretch(r.net, end0);
    EXPECT_GT(before.final_value - gain0.lowest, 1e-3L) << "factor " << gain0.factor;

    const Fitted after = fit(r.net, SpaceFitOptions{});
    EXPECT_LT(after.final_value, before.final_value - 1e-3);
    EXPECT_EQ(count_of(after.log, " The whole horizontal layout scaled by one factor"), 1);
    const Stretch gain1 = lowest_stretch(r.net, layout_of(r.net, after.records));
    EXPECT_LE(after.final_value - gain1.lowest, 1e-3L) << "factor " << gain1.factor;
  }
}

// The line after " Stopped, at iteration " in LOG (empty where there is none).
std::string stop_line(const std::string& log) {
  const std::size_t at = log.find(" Stopped, at iteration ");
  if (at == std::string::npos) return "";
  const std::size_t from = log.find('\n', at) + 1;
  return log.substr(from, log.find('\n', from) - from);
}

// An end and the line told of it: the network (p as fitted), the layout,
// the value.
struct Told {
  std::string line;
  Net net;
  Layout end;
  LD value = 0.0L;
};

// A batch fit of N with every descent: its stop line and the end read back
// from its records.
Told fitted(Net n, const SpaceFitOptions& OPTIONS = {}) {
  const Fitted f = fit(n, OPTIONS);
  n.p = f.p;
  return {stop_line(f.log), n, layout_of(n, f.records), static_cast<LD>(f.final_value)};
}

// The ends of the drift line's cases (below).
Told star_beside_isolates() {
  Net n;
  n.N = 12;
  n.item = 14;
  n.p = 2.0;
  n.code.assign(144, 0);
  for (int j = 1; j < 8; ++j) n.code[static_cast<std::size_t>(j)] = n.code[static_cast<std::size_t>(j * 12)] = 1;
  return fitted(n);
}

Told two_groups_only_stretching() {
  // The draw of two groups whose fit stops with only the stretch falling on
  // where the layout is rescaled with its factors refitted from the rescaled
  // ones alone (from the end's own too, the fit goes on from a finite factor).
  constexpr unsigned SEED = 17;
  Net n = two_groups(5, 5, 0.7, 0.06, SEED, 15, 3, 2.0);
  n.free_p = true;
  EXPECT_FALSE(falls_apart(Problem(n).P.net));
  return fitted(n, SpaceFitOptions{.rescaled_from_own = false});
}

Told drawn_together() {
  Net n;
  n.N = 6;
  n.p = 2.0;
  n.code.assign(36, 0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) n.code[static_cast<std::size_t>(i * 6 + j)] = std::abs(i - j) >= 3 ? 1 : 0;
  const Problem F(n);
  const Layout x = placed(n, 1.0);
  std::vector<double> X = F.moving(x);
  SpaceParams prm = strategy::params_of(F.P, X);
  strategy::refit_expansiveness(F.P.net, prm, strategy::pair_roots(F.P.net, prm));
  X = strategy::moving_of(F.P, prm);
  const double value = F.P.value(X.data());
  const RescaleEnd e = rescaled_layout(F.P, X, value);
  EXPECT_TRUE(e.X.empty());
  SpaceFitReport r;
  r.end = X;
  r.value = value;
  r.verdict.outcome = SpaceOutcome::SHORT;
  r.verdict.which = static_cast<int>(SpaceDescents::ALL);
  r.verdict.judged_value = value;
  r.verdict.rescale_far_gain = e.far_gain;
  r.verdict.rescale_far_factor = e.far_factor;
  r.verdict.rescale_far_axis = e.far_axis;
  return Told{" " + dichotomous_stop_line(r), n, F.layout(X), static_cast<LD>(value)};
}

// The drift line says only what holds at the end: where it says the value
// still falls as the layout is stretched further out, the layout stretched
// 2^10 times, every alpha and the diagonal factor refitted, lies lower by
// more than 0.001 by the likelihood in long double; where it says drawn
// further together, the layout drawn together 2^10 times does; where it says
// neither, neither does. The ends:
// - a star of 8 (each leaf tied both ways to the centre) beside 4 isolates,
//   item 14, one dimension, p 2: persons drift apart (the network falls
//   apart), and the stretch falls on too;
// - two groups of 5 (ties at 0.7 within, 0.06 across), every self pair
//   recorded, the diagonal fitted, item 15, 3 dimensions, p free from 2:
//   the fit stops where no person or group drifts by the other tests (the
//   network holds together; without the stretch's fall the line would be
//   the plain short-of-a-minimum one), while the stretch falls on;
// - six persons on a line at 0 to 5, item 15, p 2, each tied only to those
//   3 or more places away, every alpha refitted: the layout puts the ties
//   where the distances are longest, so drawing it together lowers the value
//   toward that of one probability a row, on to the far edge and to no
//   finite least (the rescaled layout of the program finds none); the end is
//   made by hand, its report says a stop where no other descent gains and
//   nothing drifts, and the line is the program's for that report.
// The fall the line tells is the value printed less that of the whole
// layout at the far edge (2^30, or 2^-30), every factor refitted, by the
// likelihood in long double (the printed value has five decimals).
TEST(SpaceRescale, TheDriftLineSaysWhetherTheStretchStillLowersTheValue) {
  const std::string drifts =
      " The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. The value "
      "printed ";
  const std::string stretching =
      drifts +
      "still falls as the whole horizontal layout is stretched further out with every alpha refitted (at 2^30 times "
      "its size it lies ";
  const std::string drawing_in =
      drifts +
      "still falls as the whole horizontal layout is drawn further together with every alpha refitted (at 2^-30 "
      "times its size it lies ";
  const std::string closing = " lower); no other descent from the end lowers it by more than 0.001. The estimates "
                              "are not reliable.";
  struct Row {
    const char* what;
    std::function<Told()> end;
    std::string opening;  // the line up to the fall
  };
  const std::vector<Row> rows = {
      {"a star of 8 beside 4 isolates", star_beside_isolates, stretching},
      {"two groups of 5, the diagonal fitted, 3 dims, p free", two_groups_only_stretching, stretching},
      {"six persons on a line, tied only far apart, drawn together", drawn_together, drawing_in},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Told t = row.end();
    const Stretch s = lowest_stretch(t.net, t.end);
    const bool out = row.opening == stretching;
    if (out) {
      EXPECT_LT(s.at_out, t.value - 1e-3L);
    } else {
      EXPECT_LT(s.at_in, t.value - 1e-3L);
    }
    ASSERT_EQ(t.line.substr(0, row.opening.size()), row.opening) << t.line;
    const LD fall = told_fall(t.line);
    EXPECT_NEAR(static_cast<double>(fall), static_cast<double>(t.value - far_edge(t.net, t.end, out ? 1 : -1)), 1e-4)
        << t.line;
    char told[32];
    std::snprintf(told, sizeof told, "%.5f", static_cast<double>(fall));
    EXPECT_EQ(t.line, row.opening + told + closing);
  }
}

}  // namespace
}  // namespace kebo::testing

namespace kebo::testing {
namespace {

// A bow tie: persons 1 to N/2 and N/2 + 1 to N - 1 two groups, person N the
// knot; ties drawn at 0.9 within a group and to and from the knot, none
// across (every pair drawn in order, row by row).
Net bow_tie(int N, int ndim, double p, unsigned seed) {
  Net n;
  n.N = N;
  n.ndim = ndim;
  n.item = 14;
  n.p = p;
  Draw draw(seed);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j) {
        n.code.push_back(0);
        continue;
      }
      const bool knot = i == N || j == N, same = (i <= N / 2) == (j <= N / 2);
      n.code.push_back(draw.with(knot || same ? 0.9 : 0.0) ? 1 : 0);
    }
  return n;
}

// The line after the first line that starts with START in LOG ("" where none).
std::string line_after_start(const std::string& log, const std::string& start) {
  const std::size_t at = log.find("\n" + start);
  if (at == std::string::npos) return "";
  const std::size_t from = log.find('\n', at + 1) + 1;
  return log.substr(from, log.find('\n', from) - from);
}

// A "Converged" fit stays converged where its whole layout, stretched with
// every alpha refitted, still falls at the far edge of the search, and the
// line after "Converged at iteration:" tells that fall: where and only where
// the layout of its records stretched to 2^30 (or drawn together to 2^-30),
// every alpha refitted, by the likelihood in long double, lies more than
// 0.001 below the printed value, by that fall (five decimals). Bow ties,
// item 14, 2 dimensions, p 0.5: of 9 persons (its layout falls on by some
// 0.016) and of 7 (no fall past 0.001).
TEST(SpaceRescale, AConvergedFitTellsTheStretchsFallWhereAndOnlyWhereItPassesTheBound) {
  struct Row {
    const char* what;
    Net net;
    bool told;
  };
  const std::vector<Row> rows = {
      {"a bow tie of 9, item 14, 2 dims, p 0.5", bow_tie(9, 2, 0.5, 1), true},
      {"a bow tie of 7, item 14, 2 dims, p 0.5", bow_tie(7, 2, 0.5, 1), false},
  };
  const std::string opening = " The value printed still falls as the whole horizontal layout is stretched further out "
                              "with every alpha refitted (at 2^30 times its size it lies ";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Net n = row.net;
    const Fitted f = fit(n, SpaceFitOptions{});
    n.p = f.p;
    ASSERT_EQ(count_of(f.log, " Converged at iteration:"), 1);
    const Layout end = layout_of(n, f.records);
    const LD out = static_cast<LD>(f.final_value) - far_edge(n, end, 1);
    const LD in = static_cast<LD>(f.final_value) - far_edge(n, end, -1);
    const std::string line = line_after_start(f.log, " Converged at iteration:");
    if (row.told) {
      EXPECT_GT(out, 1e-3L);
      ASSERT_EQ(line.substr(0, opening.size()), opening) << line;
      const LD fall = told_fall(line);
      EXPECT_NEAR(static_cast<double>(fall), static_cast<double>(out), 1e-4);
      char told[32];
      std::snprintf(told, sizeof told, "%.5f", static_cast<double>(fall));
      EXPECT_EQ(line, opening + told + " lower).");
      EXPECT_EQ(count_of(f.screen, line), 1);
    } else {
      EXPECT_LE(std::max(out, in), 1e-3L + 1e-4L);
      EXPECT_EQ(count_of(f.log, " The value printed still falls as"), 0);
    }
  }
}

}  // namespace
}  // namespace kebo::testing

namespace kebo::testing {
namespace {

// X's whole layout scaled about person 1 by e^T (every dimension), every
// alpha and DELTA refitted by the refit written above from START: the end's
// own factors (OWN) or those rescaled to keep the rows' probabilities far
// out (every alpha times e^(T/p), DELTA over it). The value there.
LD scaled_refit(const Net& n, const Layout& x, LD t, bool own) {
  Layout y = x;
  for (int i = 0; i < n.N; ++i)
    for (int d = 0; d < n.ndim; ++d) {
      const auto ui = static_cast<std::size_t>(i), ud = static_cast<std::size_t>(d);
      y.b[ui][ud] = x.b[0][ud] + std::exp(t) * (x.b[ui][ud] - x.b[0][ud]);
    }
  if (!own) {
    const LD match = std::exp(t / static_cast<LD>(n.p));
    for (LD& alpha : y.alpha) alpha *= match;
    y.delta /= match;
  }
  return refitted(n, y);
}

// The lowest of scaled_refit from START over factors e^T, T from -1 to 0.5
// by 0.1, then golden sections between the lowest point's neighbours.
LD lowest_scaled_refit(const Net& n, const Layout& x, bool own) {
  const auto G = [&](LD t) { return scaled_refit(n, x, t, own); };
  constexpr LD STEP = 0.1L;
  LD best_t = 0.0L, best = G(0.0L);
  for (int k = -10; k <= 5; ++k) {
    if (const LD g = G(STEP * k); g < best) {
      best = g;
      best_t = STEP * k;
    }
  }
  const LD gr = 0.5L * (std::sqrt(5.0L) - 1.0L);
  LD lo = best_t - STEP, hi = best_t + STEP, c = hi - gr * (hi - lo), d = lo + gr * (hi - lo), fc = G(c), fd = G(d);
  for (int m = 0; m < 24; ++m) {
    if (fc <= fd) {
      hi = d, d = c, fd = fc, c = hi - gr * (hi - lo), fc = G(c);
    } else {
      lo = c, c = d, fc = fd, d = lo + gr * (hi - lo), fd = G(d);
    }
  }
  return std::min({best, fc, fd});
}

// An end of item 15 with the diagonal fitted and a fifth of the cells
// missing, where the whole layout stretched with every alpha and the
// diagonal factor refitted from the rescaled factors (alphas times the
// factor to the power 1/p, the diagonal factor over it) gains nothing, while
// the same refit from the end's own factors reaches a point lower by 0.04:
// under the bounds on the probabilities the refit has more than one fixed
// point. Twelve persons in three groups of 4 (ties at 0.7 within, 0.08
// across, self ties at 0.4, each other cell missing at 0.2), one dimension,
// p 0.3, the layout drawn in about person 1 (each alpha and the diagonal
// factor at the fixed point the refit from the rescaled factors reaches).
// The program's rescaled layout refits from both starts and reaches the
// lower: its gain passes 0.001 and is the one the stretch computed here
// (every factor refitted in long double by coordinate passes from each
// start) finds from the end's own factors, and its value is the likelihood's
// at its layout. The whole walk, which refits at each factor from the
// neighbour's factors too (those refitted at the step before), follows a
// fixed point neither start reaches: a point 0.0474 below the end (at a
// factor of 0.758), lower by more than 0.001 than the least of the stretch
// computed here from either start (0.0421 below), its value the
// likelihood's at its layout.
TEST(SpaceRescale, TheStretchRefitsTheFactorsFromTheEndsOwnAsWellAsFromTheRescaled) {
  Net n;
  n.N = 12;
  n.ndim = 1;
  n.item = 15;
  n.diagonal = true;
  n.p = 0.3;
  Draw draw(4);
  for (int i = 0; i < n.N; ++i)
    for (int j = 0; j < n.N; ++j) {
      int c = draw.with(i == j ? 0.4 : i / 4 == j / 4 ? 0.7 : 0.08) ? 1 : 0;
      if (i != j && draw.with(0.2)) c = -99;
      n.code.push_back(c);
    }
  const LD end[12][2] = {
      {1, 2.5994489472000915L},
      {0.99964751129263241L, 1.3143704162787588L},
      {0.99943981140702842L, 0.47475994970802932L},
      {0.99833307759856826L, 2.5994489472003783L},
      {0.99519589068210723L, 1.1021518136926762L},
      {0.9947797073888569L, 1.375618462878996L},
      {0.99598911059732864L, 1.2841326455928734L},
      {0.99576547941205551L, 1.1778262553342835L},
      {0.9944823823446205L, 1.017409810838396L},
      {0.99472289619008747L, 0.41350497631002259L},
      {0.99588023802884218L, 0.8341879669806963L},
      {0.99583727078636175L, 1.9846114682440135L},
  };
  Layout x;
  for (const auto& person : end) {
    x.a.push_back(0.0L);
    x.b.push_back({person[0]});
    x.alpha.push_back(person[1]);
  }
  x.delta = 0.76939383716446785L;
  const Problem F(n);
  const std::vector<double> X = F.moving(x);
  const double value = F.P.value(X.data());
  ASSERT_NEAR(static_cast<double>(minus_loglik(n, x)), value, 1e-9 * value);

  const LD from_rescaled = lowest_scaled_refit(n, x, /*own=*/false);
  const LD from_own = lowest_scaled_refit(n, x, /*own=*/true);
  EXPECT_LE(static_cast<LD>(value) - from_rescaled, 1e-3L);
  ASSERT_GT(static_cast<LD>(value) - from_own, 1e-3L);

  const RescaleEnd e = rescaled_layout(F.P, X, value, RefitStarts::RESCALED_AND_OWN);
  ASSERT_FALSE(e.X.empty());
  EXPECT_EQ(e.axis, 0);
  EXPECT_LT(e.value, value - 1e-3);
  EXPECT_NEAR(e.value, static_cast<double>(std::min(from_own, from_rescaled)), 1e-4);
  EXPECT_NEAR(static_cast<double>(minus_loglik(n, F.layout(e.X))), e.value, 1e-9 * value);

  const RescaleEnd walked = rescaled_layout(F.P, X, value, RefitStarts::WITH_NEIGHBOUR);
  ASSERT_FALSE(walked.X.empty());
  EXPECT_EQ(walked.axis, 0);
  EXPECT_LT(static_cast<LD>(walked.value), std::min(from_own, from_rescaled) - 1e-3L);
  EXPECT_NEAR(static_cast<double>(minus_loglik(n, F.layout(walked.X))), walked.value, 1e-9 * value);
}


// A fit's end where the stretch of the whole layout rises at its first steps
// and falls beyond: three clusters of 4, 5 and 5 persons (ties at 0.75
// inside, 0.07 across), 13% of the cells missing ("m"), self ties at 0.3 with
// the diagonal fitted, item 15, two dimensions, p held at the fitted 0.2463;
// far out, alphas near 1e13. Refitted from the rescaled factors or the end's
// own, the value at a factor of 1.008 lies above the end's, and the search
// that stopped at the first rise saw no fall. Refitted along the walk from
// the factors of the step before (R's stretch, refitting by passes of
// optimize() until a pass gains no more than 1e-8, the lowest of the three
// starts: tests/sessions/reference/spatial_dichotomous_descents.R), the value
// falls from a factor of 2^(1/4) on, at every step, to 11.595262 at 2^30,
// 0.243879 below the end's 11.839141: a fall on to the far edge, which the
// whole walk finds and the drift line tells.
TEST(SpaceRescale, TheWholeWalkFollowsTheRefitPastARiseAtItsFirstSteps) {
  const char* rows[] = {
      "111000mm000000",
      "m0m100m0000000",
      "m11100000000m0",
      "001110000m0m00",
      "000001m11000m0",
      "m00m10111m0m00",
      "0000m11010000m",
      "m0001110100000",
      "000011110000mm",
      "000000000111mm",
      "000000000101m1",
      "00000000011010",
      "00m00000m10011",
      "0010m000011010",
  };
  Net n;
  n.N = 14;
  n.ndim = 2;
  n.item = 15;
  n.diagonal = true;
  n.p = 0.24626147475898341;
  for (const char* row : rows)
    for (int j = 0; j < n.N; ++j) n.code.push_back(row[j] == 'm' ? -99 : row[j] - '0');
  // Each person's alpha and horizontal position.
  const LD end[14][3] = {
      {25027457117602.539L, 1L, 1L},
      {12396813684191.812L, -19.417259716570261L, 126.29638602837333L},
      {25027457117625.836L, -20.380227322123517L, -137.45298306206399L},
      {25027457116185.852L, -20.376893552714641L, 702.05633887845033L},
      {206736483539.81488L, 569.10516926187381L, 702.26920663846465L},
      {107478979722.98112L, 570.02000680254173L, 747.04571519981846L},
      {9500695133958.3984L, 570.02000680254173L, 941.76057272662047L},
      {12241144741923.656L, 562.44275263909117L, 729.6856810130447L},
      {106213631685.02127L, 570.02000680254173L, 746.92898239699355L},
      {25027457117623.523L, -398.50056042363775L, -214.21714202560898L},
      {2131376771876.4368L, -563.09507585575057L, -215.57974520416536L},
      {12303609536621.135L, -541.77692596577822L, -202.7212973619632L},
      {10451739040355.168L, -239.65523208956893L, -206.07548706802461L},
      {11862770969487.912L, -92.524194770843636L, -215.57974520416536L},
  };
  Layout x;
  for (const auto& person : end) {
    x.a.push_back(0.0L);
    x.alpha.push_back(person[0]);
    x.b.push_back({person[1], person[2]});
  }
  x.delta = 7.9912233616072844e-14L;
  const Problem F(n);
  const std::vector<double> X = F.moving(x);
  const double value = F.P.value(X.data());
  ASSERT_NEAR(static_cast<double>(minus_loglik(n, x)), value, 1e-9 * value);
  ASSERT_NEAR(value, 11.839141, 5e-6);  // R's value at the end

  // The search that stops at the first rise sees nothing.
  const RescaleEnd before = rescaled_layout(F.P, X, value, RefitStarts::RESCALED_AND_OWN);
  EXPECT_LE(value - before.value, 1e-3);
  EXPECT_LE(before.far_gain, 1e-3);

  // The whole walk falls on to the far edge with R's fall or more (its refit
  // may reach lower than R's), and no finite factor is taken for an end.
  const RescaleEnd e = rescaled_layout(F.P, X, value, RefitStarts::WITH_NEIGHBOUR);
  EXPECT_EQ(e.far_axis, 0);
  EXPECT_NEAR(std::log2(e.far_factor), 30.0, 1e-9);
  EXPECT_GT(e.far_gain, 0.243879 - 1e-4);
  EXPECT_LT(e.far_gain, 0.243879 + 0.01);
  EXPECT_LE(value - e.value, 1e-3);
}

}  // namespace
}  // namespace kebo::testing
