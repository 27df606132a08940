// What the tests of the individual-scores records share: a generator of
// draws, the persons' values and minus the log-likelihood of a dichotomous
// network written out from the model's formula (independently of the
// program's likelihood), the records read back with the stream's own number
// reading, and an end written through the real report.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "spatial/space_driver.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_report.h"
#include "status/stores.h"

namespace kebo::testing {

using ScoresMatrix = std::vector<int>;  // 100 x 100, column-major, ego row

// A linear congruential generator, so the cases need no library draws.
class ScoresDraw {
 public:
  explicit ScoresDraw(unsigned seed) : state_(seed) {}
  double uniform() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<double>((state_ >> 8) & 0xFFFFFF) / 16777216.0;
  }

 private:
  unsigned state_;
};

// The persons' values, and the tie probability and minus the log-likelihood
// of a dichotomous network with the diagonal left out, from the model's
// formula:
// pr(i,j) = alpha(i) L(a(i) - a(j)) / (1 + (1 + sum_d |b(i,d) - b(j,d)|^p)^(1/p^2))
// (log(1 + S) by log-sum-exp),
// L the logistic (1 in item 15), alpha at most 0 taken as 0.001, pr kept
// within [1e-9, 1 - 1e-9] (the single-precision constants); a tie adds
// log pr, a 0 or 2 adds log(1 - pr), any other code nothing.
struct Persons {
  std::vector<double> alpha, a;
  std::vector<std::vector<double>> b;
};

inline double formula_pr(const Persons& P, std::size_t i, std::size_t j, double p, bool horizontal_only) {
  const double lo = static_cast<double>(1e-9f);
  const double floor = static_cast<double>(0.001f);
  const double up = horizontal_only ? 1.0 : 1.0 / (1.0 + std::exp(-(P.a[i] - P.a[j])));
  // log(1 + S) from the terms' logarithms p log|d| (log-sum-exp), so that
  // a distance sum past the largest double still gives its finite root.
  std::vector<double> logs{0.0};
  for (std::size_t d = 0; d < P.b[i].size(); ++d) {
    const double ad = std::fabs(P.b[i][d] - P.b[j][d]);
    if (ad > 0.0) logs.push_back(p * std::log(ad));
  }
  double most = 0.0;
  for (const double l : logs) most = l > most ? l : most;
  double sum = 0.0;
  for (const double l : logs) sum += std::exp(l - most);
  const double alpha = P.alpha[i] > 0.0 ? P.alpha[i] : floor;
  double pr = alpha * up / (1.0 + std::exp((most + std::log(sum)) / (p * p)));
  if (pr <= 0.0) pr = lo;
  if (pr >= 1.0) pr = 1.0 - lo;
  return pr;
}

inline double formula_minus_loglik(const ScoresMatrix& m, int N, const Persons& P, double p, bool horizontal_only) {
  double sum = 0.0;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      if (i == j) continue;
      const int code = m[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * NETDIM];
      if (code != 0 && code != 1 && code != 2) continue;
      const double pr = formula_pr(P, static_cast<std::size_t>(i), static_cast<std::size_t>(j), p, horizontal_only);
      sum -= code == 1 ? std::log(pr) : std::log(1.0 - pr);
    }
  return sum;
}

// The persons of the person arrays PRM (N persons, NDIM dimensions).
inline Persons persons_of(const SpaceParams& PRM, int N, int NDIM) {
  Persons P;
  for (int i = 1; i <= N; ++i) {
    P.alpha.push_back(PRM.alpha(i));
    P.a.push_back(PRM.a(i));
    std::vector<double> b;
    for (int k = 1; k <= NDIM; ++k) b.push_back(PRM.b(i, k));
    P.b.push_back(b);
  }
  return P;
}

// PECKCOM holds M as the dichotomous network of N persons for ITEM (14 or
// 15) in NDIM dimensions, the diagonal left out, MISSING the missing code.
inline void set_dichotomous_network(const ScoresMatrix& M, int N, int NDIM, int ITEM, int MISSING) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = N;
  pc.NDIM = NDIM;
  pc.ASYMFLG = true;
  pc.GSLPFLG = ITEM == 15;
  pc.BFIXFLG = true;
  pc.PMISS = MISSING;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) pc.matrix(i, j) = M[static_cast<std::size_t>(i - 1 + (j - 1) * NETDIM)];
}

// The persons of the individual-scores records: network, position, id,
// alpha, (item 14: vertical single- and double-normed), horizontal positions.
inline Persons read_records(const std::string& text, int N, int ndim, bool horizontal_only) {
  Persons P;
  std::istringstream in(text);
  for (int i = 1; i <= N; ++i) {
    int net = 0, pos = 0, id = 0;
    double alpha = 0.0, a = 0.0, normed = 0.0;
    in >> net >> pos >> id >> alpha;
    EXPECT_EQ(pos, i);
    if (!horizontal_only) in >> a >> normed;
    std::vector<double> b(static_cast<std::size_t>(ndim));
    for (double& v : b) in >> v;
    EXPECT_FALSE(in.fail()) << "record " << i;
    P.alpha.push_back(alpha);
    P.a.push_back(a);
    P.b.push_back(b);
  }
  return P;
}

// The end PRM of PECKCOM's network written through the report (network 1,
// persons numbered FIRST_EGO on): the value a fit prints there, the records,
// and the person arrays as the likelihood left them.
struct ReportedEnd {
  double printed = 0.0;
  std::string records;
  SpaceParams prm;
};

inline ReportedEnd report_end(const SpaceParams& PRM, int N, int FIRST_EGO) {
  std::vector<double> param(static_cast<std::size_t>(space_layout(PECKCOM).NFREE));
  PARAMFOLD2(PRM, param.data());
  std::vector<int> ego(static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i) ego[static_cast<std::size_t>(i)] = FIRST_EGO + i;
  ScriptConsole script;
  SpaceWork W;
  ReportedEnd out;
  out.printed = SPACEFUNK(param.data(), W);
  std::ostringstream ind;
  double pfix = 0.0, misspct = 0.0;
  space_report({param.data(), 1, ego.data(), &ind}, W, pfix, misspct);
  out.records = ind.str();
  out.prm = W.prm;
  return out;
}

// How often WHAT occurs in TEXT.
inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A whole batch fit of the network M of N persons (missing code MISSING) as
// item ITEM (14 or 15) in one dimension, p fixed at 2, the diagonal left
// out, persons numbered 101 on, by conjugate gradients: its screen, log and
// individual-scores records, and its count of parameters. The stores and
// options are reset after it.
struct BatchFit {
  std::string screen, log, records;
  int nfree = 0;
};

inline BatchFit batch_fit(const ScoresMatrix& M, int N, int ITEM, int MISSING) {
  reset_all_options();
  PECKOPTS.INDSCORE = true;
  std::vector<int> ego(static_cast<std::size_t>(NETDIM));
  for (int i = 0; i < NETDIM; ++i) ego[static_cast<std::size_t>(i)] = 101 + i;
  SpaceCall call;
  call.INMATRIX = M.data();
  call.N = N;
  call.MODEL = ITEM;
  call.NETNUM = 1;
  call.BATCH = true;
  call.MISSVAL = MISSING;
  call.PECKEGO = ego.data();
  call.NDIM = 1;
  call.QUASI = true;
  call.DICHOT = true;
  call.FIXP = true;
  std::ostringstream ind;
  call.IND = &ind;
  ScriptConsole sc("C\n");
  double pfix = 2.0, misspct = 0.0;
  SPACE1(call, pfix, misspct);
  BatchFit f{sc.screen_text(), sc.log_text(), ind.str(), PECKCOM.NFREE};
  PECKCOM.reset();
  reset_all_options();
  return f;
}

}  // namespace kebo::testing
