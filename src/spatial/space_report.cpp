/*
 * Logs the results of a spatial fit and, where a stream is given, writes one score record per
 * person. The packed vector is unfolded into the work's person arrays, whose positions are then
 * centred in place, so the tables and the records show the centred values. The probability table
 * comes from a new evaluation of the packed vector, not from those arrays. One pass over the
 * off-diagonal pairs prints that table and counts the ties and non-ties for the null model's
 * likelihood.
 */
#include "spatial/space_report.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "spatial/space_centre.h"
#include "status/person_scores.h"

namespace kebo {

namespace {

constexpr const char* COLNAMES = " Row      Dim 1    Dim 2    Dim 3    Dim 4    Dim 5";
// The null model's stand-in for a zero probability (single-precision 0.01).
constexpr double NULL_FLOOR = static_cast<double>(0.01f);

// The 20-character note of a pair in the probability table.
std::string note(bool missing) {
  std::string n = missing ? "--Missing" : "        ";
  n.resize(20, ' ');
  return n;
}

// One individual-scores record: one blank, then the three integers and the
// values, each set off by one blank. A value is written in the shortest form
// that reads back as the same double, so the file holds the fitted values
// exactly (persons far out keep the places that set their distances).
std::string score_record(int NETNUM, int i, int id, const std::vector<double>& values) {
  std::string r;
  // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of room
  // here. It writes no terminating zero, hence the appends up to end.ptr.
  char buf[64];
  for (const int k : {NETNUM, i, id}) {
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, k);
    r += ' ';
    r.append(buf, end.ptr);
  }
  for (const double v : values) {
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, v);
    r += ' ';
    r.append(buf, end.ptr);
  }
  return r;
}

// Subtracts CENTRE from V(1..N).
void centre_on(double* V, int N, double CENTRE) {
  for (int i = 0; i < N; ++i) V[i] -= CENTRE;
}

// The line saying that WHAT were centred on the median because person ID
// lies far out.
std::string far_out_note(const std::string& WHAT, int ID) {
  return " " + WHAT + " centred on the median, not the mean: person " + std::to_string(ID) + " lies far out.";
}

}  // namespace

void space_report(const SpaceReportIn& IN, SpaceWork& W, double& PFIX, double& MISSPCT) {
  Console& c = con();
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int missing = static_cast<int>(std::trunc(pc.PMISS));
  int M = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (i != j && pc.matrix(i, j) == missing) ++M;
  // MISSPCT is set only when something is missing; otherwise the caller's value stays. The
  // diagonal is left out of both counts: 9 missing among 10 persons is 9 of 90 cells, 10.0%.
  if (M > 0) {
    c.log(edit_widened("(1X,'There were ',I3,' missing observations.')", M));
    MISSPCT = 100.0 * M / (static_cast<double>(N) * (N - 1));
    c.log(edit_widened("(1X,'which is ',F4.1,'% of total.')", MISSPCT));
  }
  SpaceParams& prm = W.prm;
  PARAMUNFOLD2(prm, IN.PARAM);
  PFIX = prm.P;
  auto id = [&](int i) { return PECKOPTS.USEIDNUM ? IN.PECKEGO[i - 1] : i; };
  c.log(free_form("Person parameters:"));
  c.log(free_form("Expansiveness (alpha) Parameters:"));
  for (int i = 1; i <= N; ++i) c.log(edit_result("(1X,I4,':  ',F8.4)", id(i), prm.alpha(i)));
  std::vector<double> normed(static_cast<std::size_t>(N), 0.0);
  double mnorm = 0.0;
  if (!pc.GSLPFLG) {
    c.log(free_form("Vertical Position Parameters:  Single-normed:"));
    const ColumnCentre vc = column_centre(prm.A.data(), N);
    if (vc.far_out) {
      // Taking one constant off a column leaves the differences between persons as they were.
      centre_on(prm.A.data(), N, vc.median);
    } else {
      NORMEM(prm.A.data(), N, mnorm, /*DOUBLE=*/false);
    }
    for (int i = 1; i <= N; ++i) c.log(edit_result("(1X,I4,':  ',F8.4)", id(i), prm.a(i)));
    for (int i = 1; i <= N; ++i) normed[static_cast<std::size_t>(i - 1)] = prm.a(i);
    if (vc.far_out) {
      // Unit length about the median; NORMEM would centre on the mean again.
      double ss = 0.0;
      // Centred positions -3, 0 and 4 give ss = 25 and root = 5, so normed becomes -0.6, 0 and
      // 0.8. These values go to the score records, while the log shows the centred ones.
      for (const double v : normed) ss += v * v;
      const double root = std::sqrt(ss);
      for (double& v : normed) v /= root;
      c.log(far_out_note("Vertical positions", id(vc.farthest)));
    } else {
      mnorm = -1.0;
      NORMEM(normed.data(), N, mnorm, /*DOUBLE=*/true);
    }
  }
  c.log(free_form("Horizontal Position Parameters:  Single-normed"));
  // The id takes 8 columns (a blank, four digits, a colon, two blanks) and each dimension 9 (a
  // blank and F8.4), so two dimensions give 26. For five, 53 runs past the end of COLNAMES, and
  // substr then returns what there is.
  const auto width = static_cast<std::size_t>(9 * pc.NDIM + 8);
  c.log(std::string(COLNAMES).substr(0, width));
  c.log(std::string(width, '-'));
  // Each dimension is judged by itself, so one may be centred on the median and another not; the
  // notes wait here so that they follow the table instead of breaking it.
  std::vector<std::string> notes;
  for (int d = 1; d <= pc.NDIM; ++d) {
    const ColumnCentre hc = column_centre(&prm.b(1, d), N);
    if (hc.far_out) {
      centre_on(&prm.b(1, d), N, hc.median);
      notes.push_back(far_out_note("Dimension " + std::to_string(d), id(hc.farthest)));
    } else {
      NORMEM(&prm.b(1, d), N, mnorm, /*DOUBLE=*/false);
    }
  }
  for (int i = 1; i <= N; ++i) {
    std::string line = edit_result("(1X,I4,':  ')", id(i)).lines.front();
    for (int d = 1; d <= pc.NDIM; ++d) {
      line += ' ';
      line += format_F_result(prm.b(i, d), 8, 4);
    }
    c.log(line);
    if (IN.IND != nullptr) {
      // The order of the values is alpha, the vertical position centred and at unit length, then
      // the horizontal positions: five values for two dimensions, three when GSLPFLG is set. The
      // record carries both the row number and PECKEGO's id, whatever USEIDNUM says.
      std::vector<double> f = {prm.alpha(i)};
      if (!pc.GSLPFLG) {
        f.push_back(prm.a(i));
        f.push_back(normed[static_cast<std::size_t>(i - 1)]);
      }
      for (int d = 1; d <= pc.NDIM; ++d) f.push_back(prm.b(i, d));
      *IN.IND << score_record(IN.NETNUM, i, IN.PECKEGO[i - 1], f) << '\n';
    }
  }
  for (const std::string& n : notes) c.log(n);
  c.log(" ");
  c.log(free_form("Other parameters:"));
  c.log(edit_widened("(1X,'Association Parameter:  ',F8.4)", PFIX));
  c.log(" ");
  if (PECKOPTS.PRTPRED) {
    c.log(free_form("Predicted probabilities."));
    c.log("   i     j     i-->j       ");
    c.log(std::string(27, '-'));
    // Called for the probabilities it leaves in W.predprob, which the loop below reads; the value
    // it returns is dropped.
    SPACEFUNK(IN.PARAM, W);  // the probabilities at the fitted vector
  }
  long long T = 0, U = 0;
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      const int code = pc.matrix(i, j);
      bool tie = false, miss = false;
      // With ASYMFLG only code 1 is a tie, 0 and 2 are non-ties and any other code counts as
      // missing. Without it, every positive code but the missing one is a tie, so a 2 changes
      // sides. Missing pairs enter neither T nor U.
      if (pc.ASYMFLG) {
        tie = code == 1;
        miss = code != 0 && code != 1 && code != 2;
      } else {
        tie = code > 0 && code != missing;
        miss = code == missing;
      }
      if (tie) ++T;
      if (!tie && !miss) ++U;
      if (PECKOPTS.PRTPRED) {
        const double pr = W.predprob(i, j);
        c.log("   " + format_I_result(i, 2) + "    " + format_I_result(j, 2) + "    " + format_F_result(pr, 6, 4) +
              (tie ? "*" : " ") + "    " + format_F_result(1.0 - pr, 6, 4) + " " + note(miss));
      }
    }
  }
  c.log(" ");
  if (!pc.ASYMFLG) return;
  double p0 = static_cast<double>(T) / static_cast<double>(T + U);
  double q0 = 1.0 - p0;
  // With no ties, 0 * log(0) would make L0 a NaN; the floor turns that term into 0 * log(0.01) =
  // 0. The other probability stays at 1, so the two need not add up to 1 afterwards.
  if (p0 == 0.0) p0 = NULL_FLOOR;
  if (q0 == 0.0) q0 = NULL_FLOOR;
  // One tie probability serves all pairs: T = 30 and U = 70 give p0 = 0.3 and L0 = 30 log 0.3 + 70
  // log 0.7, about -61.086, a log-likelihood.
  const double L0 = static_cast<double>(T) * std::log(p0) + static_cast<double>(U) * std::log(q0);
  c.log(edit_widened("(1X,'Likelihood of Null Model: ',F10.5)", L0));
}

}  // namespace kebo
