/*
 * Turns a network matrix into integer node positions and passes them to the KrackPlot file and the
 * picture. GRFPRC picks one way of placing the nodes, or keeps the positions its caller supplied.
 * Whatever the source, the positions then go through separate_nodes, so the placing routines need
 * not agree on a scale: the circle, for one, gives negative values. The file and the picture share
 * one POSMAT, with y in row 1 and x in row 2, and must come after that step.
 */
#include "network/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "console/messages.h"
#include "data/result_file.h"
#include "describe/mds.h"
#include "matrix/printers.h"
#include "matrix/reduce.h"
#include "matrix/sort.h"
#include "matrix/view.h"
#include "network/drawing.h"
#include "network/posmat.h"
#include "network/screeninfo.h"
#include "network/springs.h"
#include "numlib/scaling.h"
#include "platform/canvas.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/random.h"

namespace kebo {

namespace {

// Seeds for the minimum and maximum search: the first score replaces both as long as scores stay
// within -500..500.
constexpr int LOW_START = 500;
constexpr int HIGH_START = -500;
constexpr int COLLISION_LIMIT = 20;
// Also the distance a colliding node is pushed on each axis.
constexpr int NEAR = 5;  // two nodes collide when closer than this on both axes

// x values of a run of L tied nodes from sorted position `start`.
void place_run(const int* pairs, int start, int L, bool closed, int TIEMAX, int SPACING, MatrixView<int>& pos) {
  // A long run gets an equal whole-number step from 10: six nodes have d = 16 and stand at 10, 26,
  // 42, 58, 74 and 90. L is at least 2 here, so the division is defined.
  if (L > TIEMAX) {
    const int d = 100 / L;
    for (int m = 0; m < L; ++m) pos(2, pairs[2 * (start - 1 + m)]) = 10 + m * d;
    return;
  }
  // With SPACING 15, a closed run of three has b = 20 and stands at 35, 50 and 65. The run that
  // reaches the last sorted node is not closed and starts one SPACING further right, at 50, 65 and
  // 80.
  const int b = 50 - ((L / 2) + (closed ? 1 : 0)) * SPACING;
  for (int m = 1; m <= L; ++m) pos(2, pairs[2 * (start - 2 + m)]) = b + m * SPACING;
}

}  // namespace

// One array of (node, score) pairs is counted, recoded and sorted in place. After the sort, the
// recoded score gives each node its y, and comparing neighbouring scores gives its x.
void ranking_positions(const int* MATRIX, int LD, int NCOL, int N, int TIEMAX, int SPACING, int* POSMAT,
                       RankingTrace* trace) {
  if (N < 1) return;
  MatrixView<const int> m(MATRIX, LD, LD, NCOL);
  MatrixView<int> pos(POSMAT, 2, 2, N);
  std::vector<int> pairs(2 * N);
  for (int i = 1; i <= N; ++i) {
    pairs[2 * (i - 1)] = i;
    pairs[2 * (i - 1) + 1] = 0;
  }
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= NCOL; ++j) {
      // Zero and negative cells count for neither node, so a negative missing code has no effect
      // on the scores.
      if (j == i || m(i, j) <= 0) continue;
      pairs[2 * (i - 1) + 1] += 1;
      // Columns beyond N raise the row node's score but have no node of their own to lower;
      // without the test the write would run past the pairs.
      if (j <= N) pairs[2 * (j - 1) + 1] -= 1;
    }
  if (trace) trace->before = pairs;
  int low = LOW_START, high = HIGH_START;
  for (int i = 0; i < N; ++i) {
    low = std::min(low, pairs[2 * i + 1]);
    high = std::max(high, pairs[2 * i + 1]);
  }
  // With all scores equal the range would be 0 and the division below would fail; a range of 1
  // recodes every node to 1.
  if (high == low) high = low + 1;
  const int range = high - low;
  for (int i = 0; i < N; ++i) {
    // With low -3 and high 4 the range is 7 and the factor 14, so scores -3, 0 and 4 become 1, 43
    // and 99.
    const int s = pairs[2 * i + 1] - low;
    // Below a range of 100 the factor 99 div range; from 100 on the product
    // first, so that the nodes keep their order.
    pairs[2 * i + 1] = range < 100 ? (99 / range) * s + 1 : (99 * s) / range + 1;
  }
  if (trace) {
    trace->LOW = low;
    trace->HIGH = high;
    trace->recoded = pairs;
  }
  // The search for ties compares neighbours only, so equal keys must stand next to each other
  // before it starts.
  INTSORT2(pairs.data(), pairs.data(), N);
  if (trace) trace->sorted = pairs;
  auto id = [&](int k) { return pairs[2 * (k - 1)]; };
  auto key = [&](int k) { return pairs[2 * (k - 1) + 1]; };
  for (int k = 1; k <= N; ++k) pos(1, id(k)) = key(k);

  bool open = false;
  int start = 0, sign = 1;
  // Step k settles what ended at k - 1, because a node is known to be alone only once its
  // successor differs. Keys 1, 1, 43, 99 open a run at k = 2, place it at k = 3, put the third
  // node at 43 and leave the fourth to the code after the loop, which puts it at 57.
  for (int k = 2; k <= N; ++k) {
    if (!open) {
      if (key(k) == key(k - 1)) {
        open = true;
        start = k - 1;
      } else {
        sign = -sign;
        pos(2, id(k - 1)) = 50 + 7 * sign;
      }
    } else if (key(k) != key(k - 1)) {
      place_run(pairs.data(), start, k - start, true, TIEMAX, SPACING, pos);
      open = false;
    }
  }
  // The last run or lone node has no successor to end it. With N = 1 the loop does not run and the
  // node gets its x here.
  if (open) {
    place_run(pairs.data(), start, N - start + 1, false, TIEMAX, SPACING, pos);
  } else {
    sign = -sign;
    pos(2, id(N)) = 50 + 7 * sign;
  }
}

void circle_positions(int N, int* POSMAT) {
  if (N < 1) return;
  MatrixView<int> pos(POSMAT, 2, 2, N);
  const double turn = static_cast<double>(6.28f);
  // Four nodes give (y, x) of (99, 0), (0, -99), (-99, 0) and (0, 99): truncation pulls values
  // just short of 100 down to 99.
  for (int i = 1; i <= N; ++i) {
    const double a = turn * i / N;
    pos(1, i) = static_cast<int>(std::trunc(100.0 * std::sin(a)));
    pos(2, i) = static_cast<int>(std::trunc(100.0 * std::cos(a)));
  }
}

bool scaling_positions(const int* MATRIX, int LD, int N, double XMISS, bool DISTANCE, int* POSMAT) {
  if (N < 1) return false;
  const int npairs = N * (N - 1) / 2;
  std::vector<double> sim(std::max(npairs, 1)), x(N * N, 0.0), x2(N * N, 0.0), xout(N * N, 0.0);
  double smin = 0.0, smax = 0.0;
  if (!mds_prepare(MATRIX, LD, N, sim.data(), smin, smax, x.data(), x2.data(), XMISS, DISTANCE)) return false;
  // The values are dissimilarities; the library reads ICNVT 1 so.
  int nstrat = 0;
  if (DMSSTN(N, N, /*NSUB=*/1, /*IFORM=*/1, x.data(), /*LDX=*/N * N, /*ICNVT=*/1, /*ISTRAT=*/3, /*ISCALE=*/1, nstrat,
             xout.data()) != ScalingStatus::OK)
    return false;
  MatrixView<const double> xo(xout.data(), N, N, N);
  // The standardised matrix replaces the earlier contents of sim, its upper triangle packed row by
  // row: for N = 4 the order is (1,2), (1,3), (1,4), (2,3), (2,4), (3,4).
  int k = 0;
  for (int i = 1; i <= N - 1; ++i)
    for (int j = i + 1; j <= N; ++j) sim[k++] = xo(i, j);
  std::vector<double> cfl(2 * N, 0.0);
  double trace = 0, kept = 0, gof1 = 0, gof2 = 0, stress = 0;
  if (DMSIDV(N, /*NSUB=*/1, sim.data(), /*ICNVT=*/1, /*MODEL=*/0, /*ISTRS=*/0, /*ITRANS=*/1, /*NDIM=*/2, /*IPRINT=*/0,
             nullptr, cfl.data(), /*LDCFL=*/N, nullptr, /*LDW=*/1, trace, kept, gof1, gof2, stress,
             nullptr) != ScalingStatus::OK)
    return false;
  // The second axis is all 0 exactly when its eigenvalue is not positive.
  if (std::all_of(cfl.begin() + N, cfl.end(), [](double v) { return v == 0.0; })) return false;
  CFL2POSMAT(cfl.data(), POSMAT, 2, N);
  return true;
}

bool separate_nodes(int* POSMAT, int N, const std::function<float()>& UNIFORM, const PositionTrace& trace) {
  if (N < 1) return true;
  MatrixView<int> pos(POSMAT, 2, 2, N);
  std::vector<double> row(N);
  int collisions = 0;
  bool ok = true;
  // Stretching can bring nodes together again, so only a pass that moves nothing ends the loop
  // normally. The positions returned then are those just stretched.
  for (;;) {
    if (trace) trace(false, POSMAT, N);
    for (int r = 1; r <= 2; ++r) {
      for (int i = 1; i <= N; ++i) row[i - 1] = pos(r, i);
      RESCALE(row.data(), N, 5.0, 95.0);
      for (int i = 1; i <= N; ++i) pos(r, i) = static_cast<int>(std::trunc(row[i - 1]));
    }
    bool changed = false;
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j < i; ++j) {
        if (std::abs(pos(1, i) - pos(1, j)) >= NEAR || std::abs(pos(2, i) - pos(2, j)) >= NEAR) continue;
        // Only the higher-numbered node i moves, and later pairs see its new place. With i at y
        // 50, x 50 and j at y 48, x 50, i goes to y 55, and a random draw sends its x to 45 or 55.
        for (int r = 1; r <= 2; ++r) {
          if (pos(r, i) > pos(r, j))
            pos(r, i) += NEAR;
          else if (pos(r, i) < pos(r, j))
            pos(r, i) -= NEAR;
          else
            pos(r, i) += UNIFORM() >= 0.5f ? NEAR : -NEAR;
        }
        ++collisions;
        changed = true;
      }
    // The count runs over all passes but is tested after a whole scan, so it can pass the limit by
    // more than one. The last pushes have not been stretched back, which is why the coordinates
    // are clamped.
    if (collisions > COLLISION_LIMIT) {
      for (int i = 1; i <= N; ++i)
        for (int r = 1; r <= 2; ++r) pos(r, i) = std::clamp(pos(r, i), 0, 100);
      ok = false;
      break;
    }
    if (!changed) break;
  }
  if (trace) trace(true, POSMAT, N);
  return ok;
}

int write_krackplot(std::ostream& out, const int* POSMAT, int N, const std::vector<std::string>& NAMES,
                    const int* MATRIX, int LD, int NCOL) {
  out << free_form(N) << '\n';
  if (N < 1) return 0;
  MatrixView<const int> pos(POSMAT, 2, 2, N);
  auto i4 = [](int v) {
    std::string s = std::to_string(v);
    return s.size() < 4 ? std::string(4 - s.size(), ' ') + s : s;
  };
  for (int i = 1; i <= N; ++i) {
    // A node without an entry in NAMES gets a blank name, and resize both pads and cuts to 12, so
    // the field width holds.
    std::string name = i <= static_cast<int>(NAMES.size()) ? NAMES[i - 1] : std::string();
    name.resize(12, ' ');
    out << i4(pos(2, i)) << ' ' << i4(pos(1, i)) << ' ' << name.substr(0, 12) << '\n';
  }
  MatrixView<const int> m(MATRIX, LD, LD, NCOL);
  int stars = 0;
  for (int i = 1; i <= N; ++i) {
    std::string line;
    for (int j = 1; j <= NCOL; ++j) {
      const int v = m(i, j);
      // Each cell must take exactly one character to keep the columns aligned, so 10 or -1 becomes
      // a star.
      if (v >= 0 && v <= 9) {
        line += static_cast<char>('0' + v);
      } else {
        line += '*';
        ++stars;
      }
    }
    out << line << '\n';
  }
  return stars;
}

namespace {

void log_pairs(const char* title, const std::vector<int>& pairs) {
  con().log(free_form(title));
  for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) con().log(free_form(pairs[k], pairs[k + 1]));
}

}  // namespace

PlacementOutcome GRFPRC(const int* MATRIX, int LD, int NCOL, const std::vector<std::string>& NAMES, int N,
                        const PlacementSettings& S, int* POSMAT, bool& DISTANCE) {
  PlacementOutcome outcome;
  WindowConfig wc;
  // Read before graphics mode is entered and kept for ENDPROGRAM at the end.
  GETWINDOWCONFIG(wc);
  bool ierr = false;
  // BYVARS keeps the positions already in POSMAT. Otherwise ISCHOICE false selects the ranking,
  // USEMDS is tried ahead of USEBOING, and with neither set the circle is used.
  if (N >= 1 && !S.BYVARS) {
    if (!S.ISCHOICE) {
      RankingTrace trace;
      ranking_positions(MATRIX, LD, NCOL, N, S.TIEMAX, S.SPACING, POSMAT, S.DEBUGPOS ? &trace : nullptr);
      if (S.DEBUGPOS) {
        log_pairs("scores before recode:", trace.before);
        con().log(free_form("low=", trace.LOW, "  high=", trace.HIGH));
        log_pairs("scores after recode", trace.recoded);
        log_pairs("scores after sort", trace.sorted);
      }
    } else {
      bool placed = false;
      if (S.USEMDS) {
        placed = scaling_positions(MATRIX, LD, N, S.XMISS, DISTANCE, POSMAT);
        ierr = !placed;
      } else if (S.USEBOING) {
        DISTANCE = true;
        const int npairs = N * (N - 1) / 2;
        std::vector<double> sim(std::max(npairs, 1)), x(N * N, 0.0), x2(N * N, 0.0), cfl(2 * N, 0.0);
        double smin = 0.0, smax = 0.0;
        mds_prepare(MATRIX, LD, N, sim.data(), smin, smax, x.data(), x2.data(), S.XMISS, DISTANCE);
        bool circle = true;
        BOING(x2.data(), N, cfl.data(), ierr, circle, S.PLOTINT, S.MINMOVE, S.NMOVE, S.MAXITER);
        placed = !ierr;
        if (placed) CFL2POSMAT(cfl.data(), POSMAT, 2, N);
      }
      if ((S.USEMDS || S.USEBOING) && !placed)
        con().log(free_form("Placement routine failed, using circular placement"));
      // The circle serves both as the plain choice and as the fallback; the log note appears only
      // when a requested routine failed.
      if (!placed) circle_positions(N, POSMAT);
    }
  }
  const bool ok = separate_nodes(POSMAT, N, runtime_uniform, [&](bool after, const int* pos, int n) {
    if (!S.DEBUGPOS) return;
    con().log(free_form(after ? "After reshuffling, Position Matrix:" : "Before reshuffling, Position Matrix:"));
    INT7MATDUMP(pos, 2, n, 2);
  });
  // Failure here does not stop the run: the clamped positions still go to the file and the
  // picture.
  if (!ok) con().log(free_form("Unable to position nodes nicely."));

  if (S.DOKP) {
    // Written whole and named, or error 181 and its name: said at once,
    // before any picture and its wait.
    const auto write = [&](std::ostream& file) {
      outcome.stars = write_krackplot(file, POSMAT, N, NAMES, MATRIX, LD, NCOL);
    };
    const std::string count = count_of(N, "node", "nodes");
    // The look behind KPLOOK is handed over by move, so the caller should treat it as spent. A
    // failed write is only recorded, and the picture is still drawn.
    outcome.file_failed = S.KPLOOK != nullptr ? !write_result_file(std::move(*S.KPLOOK), write, "KrackPlot file", count)
                                              : !write_result_file(S.FILENAME, write, "KrackPlot file", count);
  }

  if (S.DOPIC) {
    std::int16_t c1 = 0, c2 = 0, xmax = 0, ymax = 0;
    GRAPHICSMODE(ierr, c1, c2, xmax, ymax);
    // Leaving early keeps DONE false, though the file results are already in outcome.
    if (ierr) return outcome;
    const std::string comname = S.FILENAME.substr(0, 12);
    CLEARSCREEN(0);
    DRAWLINES(POSMAT, NAMES, MATRIX, N, ierr, S.TITLE, S.ARROWLEN, S.ARROWWID, LD, 4, S.BYVARS, S.XNAME, S.YNAME,
              S.MATRIX2 ? S.MATRIX2 : MATRIX, S.SECOND && S.MATRIX2 != nullptr);
    if (ierr) return outcome;
    // The bitmap covers the drawing viewport.
    if (S.SAVEBMP) DO_CAPTURE(comname.substr(0, 8), 20, 0, SCREEN.XPIXELS, SCREEN.YPIXELS - 20);
    ENDPROGRAM(true, "KEBO", S.VERSION, true, wc);
  }
  outcome.DONE = true;
  return outcome;
}

}  // namespace kebo
