/*
 * Writes a finished StatusTables to the console and the normed person scores, as free-form
 * records, to the individual scores file when there is one. print_status_tables runs the sections
 * in a fixed order, and each section decides from the model or the input flags what applies to it.
 * Most figures come from T, but b, c and the model 6 slopes are read through in.P, and group codes
 * and NUMGP from PECKCOM. Those must therefore still belong to the same network and fit as T when
 * printing starts.
 */
#include "status/peck_tables_print.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/console.h"
#include "platform/edit_list.h"
#include "status/stores.h"

namespace kebo {

namespace {

// Columns of an integer field of at least `least` that v fits in.
int width_of(long long v, int least) { return std::max(least, static_cast<int>(std::to_string(v).size())); }

void head(const char* text) { con().log(free_form(text)); }

// Positions count from 1 while PECKEGO is indexed from 0, hence the i - 1.
std::string idx(int i, const TablesPrintInput& in) { return std::to_string(in.USEIDNUM ? in.PECKEGO[i - 1] : i); }

// (1X,I4,':  ',F8.4) with the person's position or id.
void person_line(int i, double value, const TablesPrintInput& in) {
  // The field grows with the number: 37 is set in I4, and an id of 12345 in I5.
  const long long who = in.USEIDNUM ? in.PECKEGO[i - 1] : i;
  con().log(edit_result("(1X,I" + std::to_string(width_of(who, 4)) + ",':  ',F8.4)", who, value));
}

void record(const TablesPrintInput& in, const std::vector<EditValue>& fields) {
  // Without a scores file this does nothing, so callers need no test of their own.
  if (in.IND != nullptr) *in.IND << free_form(std::span<const EditValue>(fields)) << '\n';
}

void slope_line(double m) { con().log(edit_widened("(1X,'slope m:  ',F8.4)", m)); }
void b_line(double b) { con().log(edit_widened("(1X,'constant b:  ',F8.4)", b)); }

// The edit descriptor of an integer field of width w.
std::string int_field(int w) {
  std::string f = "I";
  f += std::to_string(w);
  return f;
}

// Codes up to 99 take I2 and code 100 takes I3.
std::string group_field(int g) { return int_field(width_of(g, 2)); }

// Model 4 prints only the heading and the correlation here, as its statuses are listed by
// within_between. Model 6 lists its single-normed statuses but, having no double normalisation,
// prints no normed list or slope and writes no records.
void persons(const StatusTables& T, const TablesPrintInput& in) {
  const PeckCom& pc = PECKCOM;
  head("Person parameters:");
  if (T.model != 4) {
    head("Single-normed:");
    for (int i = 1; i <= T.N; ++i) person_line(i, T.single[static_cast<std::size_t>(i - 1)], in);
  }
  if (T.model != 4 && T.model != 6) {
    head("Normed:");
    for (int i = 1; i <= T.N; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      person_line(i, T.normed[k], in);
      // The record has five fields, and a sixth, the group code, only when groups are known; a
      // reader of the file must allow for both lengths.
      std::vector<EditValue> f = {in.NETNUM, i, in.PECKEGO[k], T.single[k], T.normed[k]};
      if (in.GROUPS) f.emplace_back(pc.group(i));
      record(in, f);
    }
    head("Other parameters:");
    slope_line(T.slope);
  }
  head(T.model == 4 ? "Correlation of Within Group and Between Group Scores"
                    : "Correlation of Observed and True Score:");
  if (T.corr_defined) {
    con().log(edit_widened("(1X,'Correlation: ',F5.4,'          R-sq: ',F5.4)", T.corr, T.corr * T.corr));
  } else {
    // Dots in A5 fields take the place of the two F5.4 numbers, so the line keeps its columns.
    con().log(edit("(1X,'Correlation: ',A5,'          R-sq: ',A5,A)", ".", ".", " undefined"));
  }
}

void group_slopes(const StatusTables& T, const TablesPrintInput& in) {
  if (T.model != 6) return;
  for (int g = 1; g <= PECKCOM.NUMGP; ++g) {
    head("Differential slope parameters (last group fixed)");
    con().log(edit_widened("(1X,'Group #'," + group_field(g) + ",':  Multiplicative Slope Parameter:',F8.4)", g,
                   in.P->GPM[static_cast<std::size_t>(g - 1)]));
  }
}

// The between statuses cover all persons, while each WithinGroup holds only its own members, so
// the two kinds of list need different indexes.
void within_between(const StatusTables& T, const TablesPrintInput& in) {
  if (T.model != 4) return;
  const StatusParams& P = *in.P;
  head("Between-Group Person Parameters");
  head("Single normed:");
  for (int i = 1; i <= T.N; ++i) person_line(i, T.between_single[static_cast<std::size_t>(i - 1)], in);
  head("Normed:");
  for (int i = 1; i <= T.N; ++i) person_line(i, T.between_normed[static_cast<std::size_t>(i - 1)], in);
  head("And for between-groups, slope:");
  slope_line(T.between_slope);
  b_line(P.BINT);
  for (const WithinGroup& w : T.within) {
    con().log(edit("(1X,'Within-group params for group '," + group_field(w.g) + ")", w.g));
    head("Single normed:");
    for (std::size_t k = 0; k < w.persons.size(); ++k) person_line(w.persons[k], w.single[k], in);
    head("Double Normed:");
    for (std::size_t k = 0; k < w.persons.size(); ++k) {
      const int i = w.persons[k];
      // k indexes the group's own lists and at the lists of the whole network. With persons {2, 5}
      // and k = 1, w.single[1] goes with T.between_single[4].
      const auto at = static_cast<std::size_t>(i - 1);
      person_line(i, w.normed[k], in);
      // Model 4 records have eight fields with the group code fourth, unlike the other models,
      // where it comes last. Records follow group order, not person order.
      record(in,
             {in.NETNUM, i, in.PECKEGO[at], w.g, w.single[k], w.normed[k], T.between_single[at], T.between_normed[at]});
    }
    head("And for this group, slope:");
    slope_line(w.slope);
  }
}

// The switch picks the form of b: one per person in model 2, one per group in 7 and 8, two per
// group in 9, and a single constant otherwise. The c parameters follow separately because model 1
// shares the constant b and model 8 the group b with models that have no c.
void b_and_c(const StatusTables& T, const TablesPrintInput& in) {
  const StatusParams& P = *in.P;
  const int G = PECKCOM.NUMGP;
  switch (T.model) {
    case 2:
      head("Individual Propensities to Equality:");
      for (int i = 1; i <= T.N; ++i) person_line(i, P.BPARAM[static_cast<std::size_t>(i - 1)], in);
      break;
    case 7:
    case 8:
      head("Group b parameters.");
      for (int g = 1; g <= G; ++g) {
        con().log(edit_widened("(1X,'Propensity to equality for group '," + group_field(g) + ",': ',F10.4)", g,
                       P.GPB[static_cast<std::size_t>(g - 1)]));
      }
      break;
    case 9:
      head("B parameters:");
      con().log(free_form());
      head("Group     B to other groups      B within own group");
      for (int g = 1; g <= G; ++g) {
        con().log(edit_result("(3X," + group_field(g) + ",12X,F8.4,17X,F8.4)", g, P.GPB[static_cast<std::size_t>(g - 1)],
                       P.WINGPB[static_cast<std::size_t>(g - 1)]));
      }
      break;
    default:
      b_line(P.BINT);
      break;
  }
  if (T.model == 1) con().log(edit_widened("(1X,'constant c:  ',F8.4)", P.CASYM));
  if (T.model == 8) {
    head("Group c parameters.");
    for (int g = 1; g <= G; ++g) {
      con().log(edit_widened("(1X,'C parameter for group '," + group_field(g) + ",': ',F10.4)", g,
                     P.GPC[static_cast<std::size_t>(g - 1)]));
    }
  }
}

// Walks T.means instead of counting to NUMGP, because that list already leaves out codes without
// persons.
void group_means(const StatusTables& T, const TablesPrintInput& in) {
  if (!in.GROUPS) return;
  head("GROUP MEAN Un-normed STATUSES");
  for (const GroupMean& m : T.means) {
    con().log(edit_widened("(1X,'Mean status for group '," + group_field(m.g) + ",': ',F8.5)", m.g, m.single));
  }
  // The normed means of these two models were never accumulated and hold 0, so they must not be
  // printed.
  if (T.model == 4 || T.model == 6) return;
  head("GROUP MEAN Normed STATUSES");
  for (const GroupMean& m : T.means) {
    con().log(edit_widened("(1X,'Mean status for group '," + group_field(m.g) + ",': ',F8.5)", m.g, m.normed));
  }
}

void probabilities(const StatusTables& T, const TablesPrintInput& in) {
  // This blank line appears even when the table itself is switched off.
  con().log(free_form());
  if (!in.PRTPRED) return;
  head("Predicted probabilities.");
  head("   i     j     i-->j       i = j      i<--j");
  head("-------------------------------------------");
  // N is the largest position, so one width fits every row: up to 99 persons use I2 and 120
  // persons use I3.
  const int pos = width_of(T.N, 2);
  for (const ProbabilityRow& r : T.rows) {
    // An unmarked outcome carries a blank, which fills its A1 field and keeps the columns aligned.
    const std::string m1(1, r.mark1), m2(1, r.mark2), m3(1, r.mark3);
    if (r.comparable) {
      const std::string f = int_field(pos);
      con().log(edit_result("(3X," + f + ",4X," + f + ",4X,F6.4,A1,4X,F6.4,A1,4X,F6.4,A1,A)", r.i, r.j, r.p1, m1, r.p2, m2,
                     r.p3, m3, r.note));
    } else {
      // Pairs that are not comparable show ids when USEIDNUM is set, with at least four columns
      // each, whereas comparable rows show positions. The two row forms therefore differ in width.
      const std::string a = idx(r.i, in), b = idx(r.j, in);
      const std::string fa = int_field(std::max<int>(4, static_cast<int>(a.size())));
      const std::string fb = int_field(std::max<int>(4, static_cast<int>(b.size())));
      // idx returns text, which served to size the fields; the integer descriptors need numbers,
      // so it is converted back.
      con().log(edit_result("(1X," + fa + ",2X," + fb + ",4X,F6.4,A1,4X,F6.4,A1,4X,F6.4,A1,A)", std::stoll(a), std::stoll(b),
                     r.p1, m1, r.p2, m2, r.p3, m3, r.note));
    }
  }
}

}  // namespace

// Every section reads T without changing it, so the order of the calls fixes only the order of the
// printout and of the records.
void print_status_tables(const StatusTables& T, const TablesPrintInput& in) {
  persons(T, in);
  group_slopes(T, in);
  within_between(T, in);
  b_and_c(T, in);
  group_means(T, in);
  probabilities(T, in);
  con().log(free_form());
  con().log(edit_widened("(1X,'Likelihood of Null Model: ',F10.5)", T.LLNULL));
  // The null model's line shows the log-likelihood itself, but this one is scaled by -2: a cooked
  // sum of -8.5 prints as 17.
  if (in.TRIAL) con().log(edit_widened("(1X,'Likelihood Chi-Sq of Cooked Model: ',F10.5)", -2.0 * T.cooked));
}

}  // namespace kebo
