/*
 * Merges lines of power by alternating between two phases until one of them returns End. The
 * relations phase rebuilds the relation codes, prices the related pairs and merges, going round
 * again after a pass that merged something; when nothing merges it turns to near-equivalence and
 * then to the forced pass. The forced pass prices pairs, joins those that decide accepts and goes
 * back to the relations phase, or repeats itself under IGNLOGIC. The lines live in LINESTATE and
 * the options in PARTOPTS, so both outlast a Driver, which is built anew for each call.
 */
#include "lines/blockit.h"

#include <string>
#include <vector>

#include "console/questions.h"
#include "lines/lines_internal.h"
#include "lines/lines_state.h"
#include "lines/newmat.h"
#include "lines/partopts.h"
#include "lines/qstar.h"
#include "lines/rebuild.h"
#include "lines/setupq.h"
#include "lines/unions.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

using lines_detail::loud;
using lines_detail::num;
using lines_detail::real;

// Listed pairs of the forced aggregation between two pauses, less one.
constexpr int FORCED_PAGE = 20;
// Values of a comparability row on one printed line.
constexpr int CMAT_LINE_VALUES = 30;

using lines_detail::is_no;
using lines_detail::is_yes;
// The one-way codes, near-included and included; 3 and 4 stand in both cells of a pair.
bool included_code(int code) { return code == 1 || code == 2; }

// A yes/no answer (YESNO): its first letter (y, Y, n or N), or a blank for
// Enter.
char ask() {
  char first = ' ';
  YESNO([&](const std::string& typed) {
    const std::size_t at = typed.find_first_not_of(' ');
    first = at == std::string::npos ? ' ' : typed[at];
  });
  return first;
}

// The working values of one call of the driver.
class Driver {
 public:
  Driver(VectorView<const int> rawscr, int& nlpow, MatrixView<const int> matrix, int n, VectorView<int> group,
         MatrixView<int> cmat, VectorView<int> lastgp)
      : RAWSCR(rawscr), NLPOW(nlpow), MATRIX(matrix), N(n), GROUP(group), CMAT(cmat), LASTGP(lastgp) {}

  void run(bool first) {
    o.NEARMODE = false;
    aggmade = true;
    apply_ratios(o, N);
    if (first) {
      DOPRIMES(S.PRIMES(), N);
      start_lines(S, MATRIX, N, GROUP);
      NLPOW = N;
    } else {
      // Taken before a rebuild overwrites NLPOW, since s2 compares against the count at entry.
      entry_count = NLPOW;
    }
    passes = 0;
    Next next = o.IGNLOGIC ? Next::Forced : Next::Relations;
    while (next != Next::End) next = next == Next::Relations ? relations_phase() : forced_pass();
    end_stage();
  }

 private:
  enum class Next { Relations, Forced, End };

  VectorView<const int> RAWSCR;
  int& NLPOW;
  MatrixView<const int> MATRIX;
  int N;
  VectorView<int> GROUP;
  MatrixView<int> CMAT;
  VectorView<int> LASTGP;
  PartOpts& o = PARTOPTS;
  LinesState& S = LINESTATE;

  int entry_count = FIRST_CALL_LINE_COUNT;
  bool aggmade = true;
  bool relfound = false;
  double qmin = QMIN_START;
  int passes = 0;

  bool s1() const { return o.STOPATN && NLPOW <= o.NSTOPLIN; }
  // With 9 lines at entry and MAXLINES of 10, this holds only from 8 lines down, so an unchanged
  // count does not satisfy it.
  bool s2() const { return o.STOPATN && NLPOW < entry_count && NLPOW <= o.MAXLINES && !o.NOFITRED; }
  bool stop() const { return s1() || s2(); }

  void rebuild() { NEWMAT(GROUP, S, N, aggmade, NLPOW, LASTGP, relfound); }

  void pause() { lines_detail::closing_pause(); }

  // "Finished iteration" after a pass; in a quiet Monte Carlo run only the mark.
  void finished(const char* mark) {
    ++passes;
    if (loud()) {
      con().both("Finished iteration " + num(passes, 3));
    } else {
      con().screen_open(mark);
    }
  }

  std::string pair_text(const char* head, int i, int k, double q) const {
    return std::string(head) + num(i, 2) + " and " + num(k, 2) + " (Q is " + real(q, 10, 2) + ")";
  }

  // The rule of a pair that holds a line marked for collapse.
  bool collapse_partners(int i, int k) {
    return (S.COLME()(i) && S.BEST2COL()(i) == k) || (S.COLME()(k) && S.BEST2COL()(k) == i);
  }

  // The merge decision for the pair (i, k) of Q* q: the collapse rule, when it
  // applies, for a pair with a marked line; else the Q* bound, else the least
  // Q*; else, without the collapse rule, the user is asked (a Q* of 0 merges
  // without a prompt in the relations phase).
  bool decide(int i, int k, double q, bool collapse, bool ask_at_zero) {
    // A marked line may go only with its chosen partner, so this test comes before the Q* rules
    // and overrides them.
    if (collapse && (S.COLME()(i) || S.COLME()(k))) return collapse_partners(i, k);
    if (o.QBOUND) return q < o.QSTARMAX;
    // Exact comparison, so several pairs that tie for the least Q* can all merge in one pass.
    if (o.MINQAGG) return q == qmin;
    // Under the collapse rule a pair without a marked line is left alone rather than put to the
    // user.
    if (collapse) return false;
    con().screen(pair_text(" Combine lines ", i, k, q) + "?");
    // The question is already on the screen here, but no answer is read.
    if (q == 0.0 && !ask_at_zero) return true;
    return is_yes(ask());
  }

  void merge(int b, int a) {
    merge_lines(S, b, a, N, GROUP);
    aggmade = true;
  }

  bool merge_pass() {
    MatrixView<int> R = S.RMAT();
    MatrixView<double> Q = S.QMAT();
    const bool collapse = o.COLLMIN && !o.COLLEND;
    bool merged = false;
    for (int i = 1; i <= N; ++i) {
      // The test on i is repeated for each k because merging an included line i into k makes i
      // inactive in mid-row.
      for (int k = i + 1; k <= N && S.active(i); ++k) {
        if (!S.active(k)) continue;
        const int code = R(i, k);
        if (code == 3) {
          merge(k, i);
        } else if (code == 4) {
          if (!decide(i, k, Q(i, k), collapse, false)) continue;
          merge(k, i);
          if (o.NEARMODE && o.PTVERBOS) con().log(pair_text(" Combining lines ", i, k, Q(i, k)));
        } else if (included_code(code) || included_code(R(k, i))) {
          if (!decide(i, k, Q(i, k), collapse, false)) continue;
          // The line that is included disappears into the one that includes it: a code of 1 or 2
          // in R(i, k) sends i into k, and one found only in R(k, i) sends k into i.
          if (included_code(code)) {
            merge(i, k);
          } else {
            merge(k, i);
          }
          if (loud()) con().log(pair_text(" Combining lines ", i, k, Q(i, k)));
        } else {
          continue;
        }
        merged = true;
      }
    }
    return merged;
  }

  Next relations_phase() {
    for (;;) {
      relfound = false;
      rebuild();
      // With a rule given, the tests run right after the rebuild has refreshed NLPOW, so a stop
      // prevents further merging. Without a rule they wait until after the pause.
      if (o.RULEGIVN && stop()) return Next::End;
      if (relfound) {
        SETUPQ(S, RAWSCR, MATRIX, GROUP, N, qmin);
        if (merge_pass()) {
          // The lines have changed, so the next round looks for strict relations again before near
          // ones.
          o.NEARMODE = false;
          finished(".");
          continue;
        }
      } else if (loud()) {
        con().both(free_form("No relations found."));
      }
      finished("o");
      if (!o.RULEGIVN) pause();
      if (loud()) con().both(" There were " + num(NLPOW, 2) + " lines of power found so far.");
      // Strict and near relations are both used up once a near-mode pass merges nothing.
      if (o.NEARMODE) break;
      if (stop()) return Next::End;
      if (o.RULEGIVN) {
        if (loud()) con().log_then_screen(free_form("Now examining near-equivalence"));
      } else {
        con().screen(free_form("Go on to examine aggregations of near-equivalence?"));
        con().screen(free_form("(i and j equivalent over all k<>i,j) default=Yes"));
        // Only an explicit no leaves the loop; Enter counts as yes, unlike the forced aggregation
        // question below.
        if (is_no(ask())) break;
      }
      o.NEARMODE = true;
    }
    if (o.RULEGIVN) return stop() ? Next::End : Next::Forced;
    if (NLPOW <= 2) return Next::End;
    con().screen(free_form("The algorithm finds no identitical groups."));
    con().screen(free_form("Forcibly aggregate some lines of power? (def=No)"));
    char c = ask();
    con().log(free_form("Forcibly aggregate some lines of power? ", std::string(1, c)));
    return is_yes(c) ? Next::Forced : Next::End;
  }

  Next forced_pass() {
    // Set again by a join or merge below; if it stays false, the algorithm ends.
    aggmade = false;
    if (o.COLLMIN) {
      for (int i = 1; i <= N; ++i) {
        // Cleared before the activity test, so that a line merged away keeps no mark from an
        // earlier pass.
        S.COLME()(i) = false;
        if (!S.active(i)) continue;
        bool isunion = S.UNCHECK()(i);
        DOUNION(i, S.RMAT(), S.YMAT(), isunion, N, false, NLPOW);
        S.UNCHECK()(i) = isunion;
        S.COLME()(i) = S.GPSIZE()(i) < o.MINSIZE && !isunion;
      }
    }
    std::vector<PricedPair> pairs = forced_prices(S, RAWSCR, MATRIX, GROUP, N, o.IGNUNION, o.COLLMIN, qmin);
    if (!o.RULEGIVN || o.PTVERBOS) {
      int count = 0;
      for (const PricedPair& p : pairs) {
        con().both(" Q* for combining Row " + num(p.i, 2) + " and Row " + num(p.k, 2) + " = " + real(p.q, 10, 2));
        // The pause comes after the 21st pair, when count reaches 21, and then again after each
        // further 21.
        if (++count > FORCED_PAGE && !o.RULEGIVN) {
          con().screen(free_form("Press <CR> to continue...."));
          con().read_line();
          count = 0;
        }
      }
    }
    for (const PricedPair& p : pairs) {
      // The pairs were priced before any join, so a later pair may name a line that has since been
      // absorbed. Prices are not refreshed within the pass.
      if (!S.active(p.i) || !S.active(p.k)) continue;
      if (!decide(p.i, p.k, p.q, o.COLLMIN, true)) continue;
      if (loud()) con().both(pair_text(" Combining lines ", p.i, p.k, p.q));
      join_lines(S, p.k, p.i, N, GROUP);
      aggmade = true;
    }
    // IGNLOGIC skips the relations phase, so equivalent lines have to be merged here.
    if (o.IGNLOGIC) merge_identical_rows();
    if (!aggmade) {
      if (loud()) con().both(free_form("No aggregations made.  End of Algorithm."));
      rebuild();
      return Next::End;
    }
    o.NEARMODE = false;
    if (!o.IGNLOGIC) return Next::Relations;
    // PTVERBOS is switched off for this rebuild only; without the restore, later listings would
    // stay quiet.
    const bool verbose = o.PTVERBOS;
    o.PTVERBOS = false;
    rebuild();
    o.PTVERBOS = verbose;
    return o.RULEGIVN && stop() ? Next::End : Next::Forced;
  }

  // Lines whose rows of the image matrix agree over the active lines.
  void merge_identical_rows() {
    MatrixView<int> Y = S.YMAT();
    for (int i = 1; i <= N; ++i) {
      for (int k = i + 1; k <= N && S.active(i); ++k) {
        if (!S.active(k)) continue;
        bool identical = true;
        // Columns i and k take part too. As the diagonal of YMAT is 1, two lines can agree only
        // when they are tied to each other.
        for (int l = 1; l <= N && identical; ++l) {
          if (S.active(l) && Y(i, l) != Y(k, l)) identical = false;
        }
        if (!identical) continue;
        if (loud()) con().both(" Lines " + num(i, 2) + " and " + num(k, 2) + " are equivalent.");
        // A plain merge is enough: the rows agree, so there are no ties to carry over.
        merge(k, i);
      }
    }
  }

  void end_stage() {
    if (loud()) con().log_then_screen(free_form("Matrix of Comparability for Persons:"));
    comparability(S, N, GROUP, CMAT);
    if (loud()) {
      for (int i = 1; i <= N; ++i) {
        std::string line = " ";
        for (int k = 1; k <= N; ++k) {
          // Breaks the row before columns 31, 61 and 91; the continuation lines start without the
          // leading blank.
          if (k > 1 && (k - 1) % CMAT_LINE_VALUES == 0) {
            con().both(line);
            line.clear();
          }
          line += num(CMAT(i, k), 1) + " ";
        }
        con().both(line);
      }
    }
    if (!o.RULEGIVN) pause();
  }
};

}  // namespace

void BLOCKIT(VectorView<const int> RAWSCR, bool FIRSTCALL, int& NLPOW, MatrixView<const int> MATRIX, int NPERS,
             VectorView<int> GROUP, MatrixView<int> CMAT, VectorView<int> LASTGP) {
  Driver(RAWSCR, NLPOW, MATRIX, NPERS, GROUP, CMAT, LASTGP).run(FIRSTCALL);
}

}  // namespace kebo
