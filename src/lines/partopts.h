// The partitioning options PARTOPTS and their dialogue GETBINFO.
//
// PARTOPTS steers the lines-of-power partitioning: when to stop reducing, when
// the driver hands a partition back for fitting, which lines are collapsed
// for being small, which Q* rule merges lines without asking, how much is
// printed and whether the logical relations between lines are used. It is
// process-wide, starts from the values below, is not saved in the settings
// file and keeps its values from one network to the next. The status-model
// run sets PTBATCH, PTMONTE and MINQAGG itself.
#pragma once

namespace kebo {

struct PartOpts {
  bool STOPATN = false;   // stop the reduction at NSTOPLIN lines (and allow the hand-back)
  int MAXLINES = 0;       // hand back for fitting only at or below this many lines (dialogue: 99)
  int MINSIZE = 0;        // a line with fewer persons is undersized
  double QSTARMAX = 0.0;  // with QBOUND: merge a pair whose Q* is below this
  bool PTBATCH = false;   // a series of networks is run: the dialogue insists on a rule
  int NSTOPLIN = 2;       // the number of lines at which STOPATN stops
  bool MINQAGG = false;   // merge every pair whose Q* equals the least Q* of the pass
  bool QBOUND = false;    // merge every pair whose Q* is below QSTARMAX
  bool PTVERBOS = false;  // print the detailed listings (also during a Monte Carlo run)
  bool COLLMIN = false;   // collapse undersized lines into a related line
  bool RULEGIVN = false;  // a merge rule is given: no pauses, near-equivalence and forcing by rule
  bool NOFITRED = false;  // do not hand back for fitting after each reduction
  bool COLLEND = false;   // collapse undersized lines only in the forced aggregation
  bool IGNLOGIC = false;  // ignore the logical relations: forced aggregation only
  bool RESTUNI = true;    // limit the union search to UNILEVEL lines
  int UNILEVEL = 5;       // the largest number of lines in a union combination
  bool NEARMODE = false;  // working flag: the relation pass in progress is a near-equivalence pass
  double MINRATIO = 0.0;  // when positive: MINSIZE = N / MINRATIO at every driver call
  double MAXRATIO = 0.0;  // when positive: MAXLINES = N / MAXRATIO at every driver call
  bool IGNUNION = false;  // union lines take part in the forced aggregation
  bool PTMONTE = false;   // a Monte Carlo test runs: listings only with PTVERBOS
  void reset() { *this = PartOpts{}; }
};
extern PartOpts PARTOPTS;

// The largest number of lines the dialogue sets on every call.
constexpr int PART_DIALOGUE_MAXLINES = 99;

// Whether the options give a merge rule: MINQAGG, a relative maximum number of
// lines (MAXRATIO > 0), COLLMIN or QBOUND.
bool rule_given(const PartOpts& opt);

// The sizes the driver takes from the ratios at each call for N persons: when
// MINRATIO > 0, MINSIZE = the whole part of N / MINRATIO; when MAXRATIO > 0,
// MAXLINES = the whole part of N / MAXRATIO (a quotient beyond the integers
// is held at the largest integer of its sign).
void apply_ratios(PartOpts& opt, int N);

// GETBINFO(N): the partitioning options dialogue. N (the number of persons)
// is not read. Asks the stopping, starting-maximum, undersized-line, Q* bound,
// least-Q*, verbosity, logical-relations and union-limit questions, writes
// the answers into PARTOPTS and a record of them to the log, and computes
// RULEGIVN. With PTBATCH set and no rule given it asks for a redo and starts
// again at the heading, until a rule is given. Numbers are read as READINT
// and READREAL read them: an empty or unreadable answer keeps the value.
void GETBINFO(int N);

}  // namespace kebo
