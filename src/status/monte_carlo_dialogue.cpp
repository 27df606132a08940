/*
 * Runs a Monte Carlo test from questions to summary. monte_dialogue fills the settings once;
 * monte_next then starts a data set on each call and returns false when the count is used up. For
 * a set it has drawn, the partitioning goes into PECKCOM.CMAT, monte_evaluate scores it and
 * monte_record writes the line with that score. The calls share the counters in RUN.STATE and the
 * global PECKCOM and PECKRUN, so one set must be finished before the next is drawn.
 */
#include "status/monte_carlo_dialogue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/questions.h"
#include "console/readers.h"
#include "data/file_guard.h"
#include "lines/partopts.h"
#include "lines/rebuild.h"
#include "matrix/view.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/interrupt_note.h"
#include "status/peck_state.h"
#include "status/person_scores.h"
#include "status/stores.h"

namespace kebo {

namespace {

constexpr const char* MONTE_FILE = "MONTE.SAV";
constexpr int MONTE_NOT_OPENED = 176;  // "MONTE.SAV file could not be opened.  Results not saved."
constexpr double UNSET = -1.0;

// A question on the screen, " ? ", and one free-form number; an empty or
// unreadable answer keeps VALUE.
void ask_number(const char* question, double& VALUE) {
  Console& c = con();
  c.screen(free_form(question));
  c.screen_open(" ? ");
  const std::string answer = c.read_line();
  const auto first = answer.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const auto last = answer.find_last_not_of(' ');
  const std::optional<double> v = read_free_value(std::string_view(answer).substr(first, last - first + 1));
  if (v) VALUE = *v;
}

// A count: the number typed, cut to a whole number. One past the int range
// counts as the int nearest to it, which every caller refuses as too many or
// too few; one that is not a number keeps CURRENT.
int ask_count(const char* question, int current) {
  // Starting from the current value lets an empty or unreadable answer return it unchanged.
  double v = current;
  ask_number(question, v);
  if (std::isnan(v)) return current;
  // The clamp comes before the cast because converting a double outside the int range is undefined
  // in C++. An answer of 2.9 becomes 2 and -2.9 becomes -2.
  return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// Asks until the answer lies in 1..most. An empty answer stands for current, so it is accepted
// only if current is itself in that range.
int ask_lines(int current, int most) {
  for (;;) {
    const int L = ask_count("How many lines of power?", current);
    if (L >= 1 && L <= most) return L;
    con().screen(
        free_form("The number of lines of power must be from 1 to", most, "(line codes are products of primes)."));
  }
}

void matrix_rows(const std::vector<int>& cells, int n, bool log_first) {
  std::vector<EditValue> v;
  for (int i = 1; i <= n; ++i) {
    v.clear();
    for (int j = 1; j <= n; ++j) v.emplace_back(cells[PeckCom::cell(i, j)]);
    const EditOutput out = edit("(1X,25(I2,1X))", v);
    if (log_first)
      con().log_then_screen(out);
    else
      con().both(out);
  }
}

}  // namespace

void monte_dialogue(MonteRun& RUN) {
  Console& c = con();
  MonteSettings& s = RUN.SET;
  // A file of the data in use is refused at once (protected_name); the run
  // goes on without the file.
  RUN.FILE.reset();
  if (!protected_name(MONTE_FILE)) {
    RUN.FILE = std::make_unique<ResultFile>(MONTE_FILE, "Monte Carlo results", /*backup=*/"", MONTE_NOT_OPENED);
    RUN.FILE->if_cut_short("PECK", "data set", "data sets");
  }
  s.L = ask_lines(s.L, MONTE_MAX_LINES);
  c.log(free_form("Monte Carlo:", s.L, " lines of power."));
  for (;;) {
    s.NPERS = ask_count("How many people?", s.NPERS);
    // NETDIM is the size of PRIMES and the side of MMAT, so a larger group would index past them.
    if (s.NPERS > NETDIM) {
      c.screen(free_form("Too many for current version"));
      continue;
    }
    if (s.NPERS < 2) {
      c.screen(free_form("At least two people are needed."));
      continue;
    }
    break;
  }
  c.log(free_form("Number of people: ", s.NPERS));
  // L was accepted before the number of people was known, so it is checked again here. With L = 5
  // and 3 people the question returns with 3 as both default and upper limit, and the log gets a
  // second line with the new number.
  if (s.L > s.NPERS) {
    c.screen(free_form("No more lines of power than people:", s.NPERS));
    s.L = ask_lines(s.NPERS, std::min(MONTE_MAX_LINES, s.NPERS));
    c.log(free_form("Monte Carlo:", s.L, " lines of power."));
  }
  // This waits until L is at most NPERS, since draw_lines reads the entries 1..L of PRIMES.
  DOPRIMES(VectorView<int>(RUN.STATE.PRIMES.data(), NETDIM), s.NPERS);
  ask_number("Std. Dev. of person parameters?", s.S);
  // The typed value is kept apart because monte_next passes s.S to NORMEM, which can replace a
  // negative one; monte_record writes this copy.
  RUN.S_ASKED = s.S;
  c.log(free_form("Std. Dev. of A(i)'s: ", s.S));
  ask_number("B intercept parameter?", s.BINT);
  PECKRUN.BINT = s.BINT;
  c.log(free_form("B intercept parameter: ", s.BINT));
  // Data sets from 1 to MAXRUNCOUNT, the count the run's int counters carry;
  // another number is refused with SET's line and asked again.
  for (;;) {
    const int k = ask_count("Number of generated data sets?", s.K);
    if (in_range(RUN_COUNT, k)) {
      s.K = k;
      break;
    }
    c.both(free_form(range_refusal(RUN_COUNT, k, /*INTEGER=*/true)));
  }
  // The user sees x while the settings hold T = 1 - x. An x of 0.3 gives T = 0.7, and draw_lines
  // joins a line when its uniform draw exceeds 0.7, about three times in ten.
  double x = 1.0 - s.T;
  c.screen(free_form("Cut off point for inclusion in line of power?"));
  ask_number("(0<x<1)", x);
  c.log(free_form("Inclusion cut-off point:", x));
  s.T = 1.0 - x;
  c.log(free_form("Number of generated data sets:", s.K));
  RUN.STATE.D = 0;
  GETBINFO(s.NPERS);
  c.screen(free_form("Do iterative fitting? (default=Y)"));
  // Only an explicit no turns fitting off; any other result of YESNO counts as yes.
  s.FIT = YESNO([](const std::string&) {}) != YesNo::NO;
  if (!s.FIT) {
    c.log(free_form("Skipping iterative fitting."));
  } else {
    c.screen(free_form("Method to use (C=Conjugate gradient; S=Simplex) ?"));
    c.screen_open(" ? ");
    PECKRUN.METHODCH = c.read_char();
    c.log(free_form("Fitting Method? ", std::string(1, PECKRUN.METHODCH)));
  }
}

bool monte_next(MonteRun& RUN, double* PARAM) {
  Console& c = con();
  MonteSettings& s = RUN.SET;
  MonteState& st = RUN.STATE;
  PeckCom& pc = PECKCOM;
  const bool verbose = PARTOPTS.PTVERBOS;
  interruption_point();  // Ctrl-C: the run stops before the next data set
  ++st.D;
  // D was raised before this test, so with K = 3 the fourth call is the one that closes the run.
  if (st.D > s.K) {
    c.screen("");
    // Sets without an equal pair added nothing to P or E and are left out of the divisor. With K =
    // 10, F = 2, P = 640 and E = 2, the average is 640 / 8 = 80.00 and the exact share 25.00.
    const int evaluated = s.K - st.F;
    if (evaluated <= 0) {
      c.both(free_form("No data set had pairs equal in both cells to evaluate."));
    } else {
      c.both(edit("(1X,'Average dyadic percentage correct: ',F6.2)", st.P / evaluated));
      c.both(edit("(1X,'And ',F6.2,'% of the comparability matrices were',' reproduced exactly.')",
                  st.E * 100.0 / evaluated));
    }
    if (RUN.FILE) RUN.FILE->finish(count_of(RUN.FILE->lines(), "data set", "data sets"), /*keep_when_empty=*/true);
    RUN.FILE.reset();
    return false;
  }
  if (RUN.FILE) RUN.FILE->part_begins(st.D);
  if (!verbose) {
    c.screen_open("|");
  } else {
    c.both(" ");
    c.both(edit("(1X,'Now creating data set #',I6)", st.D));
    c.log(free_form("Info for each person:"));
  }
  const int n = s.NPERS;
  pc.NPERS = n;
  draw_lines(s, st, PARAM, pc.LASTGP.data());
  if (verbose)
    for (const auto& [i, l] : st.JOINED) c.log(edit("(1X,'Person #',I2,' is in Group ',I2)", i, l));
  // The first NORMEM call brings the statuses to standard deviation S. The second, given the
  // negative UNSET, leaves them at unit length and hands their former length back in m. draw_pairs
  // multiplies differences by M, so the outcomes still reflect S.
  NORMEM(PARAM, n, s.S, true);
  if (verbose)
    for (int i = 1; i <= n; ++i) c.log(edit("(1X,I4,':  ',F8.4)", i, PARAM[i - 1]));
  double m = UNSET;
  NORMEM(PARAM, n, m, true);
  st.M = m;
  if (verbose) {
    c.both(edit("(1X,'slope m:  ',F8.4)", m));
    c.both(free_form("Matrix of Comparability:"));
  }
  // This must precede draw_pairs, which draws only for pairs marked comparable in MMAT and sets
  // the others to 2.
  comparability(n, pc.LASTGP.data(), st);
  if (verbose) matrix_rows(st.MMAT, n, false);
  pc.PORDFLG = true;
  PECKRUN.MSLOPE = 1.0;
  draw_pairs(s, st, PARAM, pc);
  if (verbose) {
    c.log_then_screen(free_form("Constructed Matrix:"));
    std::vector<int> cells(pc.MATRIX.begin(), pc.MATRIX.end());
    matrix_rows(cells, n, false);
  }
  return true;
}

MonteScore monte_evaluate(MonteRun& RUN) {
  const MonteScore s = score_partition(PECKCOM, RUN.STATE);
  // With no equal pair there is no percentage to print, only the -1.0 that marks its absence.
  if (s.N == 0)
    con().log(edit("(1X,'No observed equal dyads for simulation ',I6,'.')", RUN.STATE.D));
  else
    con().log(edit("(1X,'For simulation ',I6,' classification was correct ',F6.2,'% of the dyads.')", RUN.STATE.D,
                   s.PERCENT));
  count_score(s, RUN.STATE);
  return s;
}

void monte_record(MonteRun& RUN, const MonteScore& SCORE, const PeckResultsSummary* FIT) {
  if (!RUN.FILE) return;
  const MonteSettings& s = RUN.SET;
  // The first eight fields are written with or without a fit. The seventh is T, not the x that was
  // typed, and the fifth is -1.0 for a set without an equal pair.
  std::vector<EditValue> f = {
      EditValue(RUN.STATE.D),   EditValue(RUN.STATE.M), EditValue(RUN.S_ASKED), EditValue(s.BINT),
      EditValue(SCORE.PERCENT), EditValue(s.NPERS),     EditValue(s.T),         EditValue(s.L)};
  if (FIT != nullptr) {
    const EditValue miss(PECKCOM.PMISS);
    if (FIT->computed) {
      f.emplace_back(FIT->DFSAT);
      f.push_back(FIT->HAVE_PSAT ? EditValue(FIT->PSAT) : miss);
      f.emplace_back(FIT->BICTEST);
      f.emplace_back(FIT->BICNULL);
    } else {
      // Four missing codes keep the record at twelve fields, as after a computed fit, so the
      // columns line up.
      f.insert(f.end(), 4, miss);
    }
  }
  RUN.FILE->out() << free_form(std::span<const EditValue>(f)) << '\n';
}

}  // namespace kebo
