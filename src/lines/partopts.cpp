#include "lines/partopts.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "console/questions.h"
#include "console/readers.h"
#include "lines/lines_internal.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

PartOpts PARTOPTS;

bool rule_given(const PartOpts& opt) { return opt.MINQAGG || opt.MAXRATIO > 0.0 || opt.COLLMIN || opt.QBOUND; }

namespace {

// The whole part of a quotient, held within the integers.
int whole_part(double q) {
  if (std::isnan(q)) return 0;
  if (q >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (q <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(q);
}

using lines_detail::is_no;
using lines_detail::is_yes;

// Writes the question lines to the screen (free-form), then the prompt " ? ",
// and reads the first character of the answer.
template <class... Ts>
char ask(const Ts&... lines) {
  (con().screen(free_form(std::string_view(lines))), ...);
  con().screen_open(" ? ");
  return con().read_char();
}

// A yes/no question (YESNO): the question lines on the screen, then the
// prompt; the answer's first letter (y, Y, n or N), or a blank for Enter.
template <class... Ts>
char ask_yes_no(const Ts&... lines) {
  (con().screen(free_form(std::string_view(lines))), ...);
  char first = ' ';
  YESNO([&](const std::string& typed) {
    const std::size_t at = typed.find_first_not_of(' ');
    first = at == std::string::npos ? ' ' : typed[at];
  });
  return first;
}

// The log record of an answer: the text followed directly by the character.
void log_answer(std::string_view text, char c) { con().log(free_form(text, std::string(1, c))); }

// Asks for a number on the screen and reads it in place.
template <class... Ts>
void ask_int(int& value, const Ts&... lines) {
  (con().screen(free_form(std::string_view(lines))), ...);
  con().screen_open(" ? ");
  READINT(value, con().read_line());
}

template <class... Ts>
void ask_real(double& value, const Ts&... lines) {
  (con().screen(free_form(std::string_view(lines))), ...);
  con().screen_open(" ? ");
  READREAL(value, con().read_line());
}

}  // namespace

void apply_ratios(PartOpts& opt, int N) {
  if (opt.MINRATIO > 0.0) opt.MINSIZE = whole_part(static_cast<double>(N) / opt.MINRATIO);
  if (opt.MAXRATIO > 0.0) opt.MAXLINES = whole_part(static_cast<double>(N) / opt.MAXRATIO);
}

void GETBINFO(int /*N*/) {
  PartOpts& o = PARTOPTS;
  o.MAXLINES = PART_DIALOGUE_MAXLINES;
  for (;;) {
    con().screen(free_form("Enter criteria for stopping/starting partitioning"));
    con().log(free_form("Criteria for stopping/starting partitioning:"));

    // Stopping at a number of lines, and the hand-back after each reduction.
    char c = ask_yes_no("Continue reduction to some number of lines of power?");
    if (is_no(c)) {
      o.STOPATN = false;
    } else if (is_yes(c)) {
      o.STOPATN = true;
      ask_int(o.NSTOPLIN, "And how many lines should algorithm stop at?");
      con().log(" Continuing reduction to " + lines_detail::num(o.NSTOPLIN, 2) + "lines of power.");
      c = ask_yes_no("Should fitting occur after each reduction?", "(default=No)");
      log_answer("Should fitting occur after each reduction? ", c);
      // Only a yes hands back after each reduction, as the default shown says.
      o.NOFITRED = !is_yes(c);
    }

    // Starting maximum number of lines.
    c = ask_yes_no("Start from some maximum number of lines? (def=n)");
    log_answer("Start from some maximum number of lines? ", c);
    o.MAXRATIO = 0.0;
    if (is_yes(c)) {
      c = ask("Relative (R) or Absolute (A) Number? (def=R)");
      log_answer("Relative (R) or Absolute (A) Number? ", c);
      if (c == 'A' || c == 'a') {
        ask_int(o.MAXLINES, "Number of Maximum Lines?");
        con().log(free_form("Number of Maximum Lines?", o.MAXLINES));
      } else {
        ask_real(o.MAXRATIO, "Enter Ratio of Total N to Maximum Lines", "(EX:  3.5 means that 4 lines will only be",
                 "looked for in communes n > 13) ");
        con().log(free_form("Enter Ratio of N to Maximum Lines", o.MAXRATIO));
      }
    }

    // Undersized lines.
    c = ask_yes_no("Collapse lines under some minimum N? (def=n)");
    log_answer("Collapse lines under some minimum N ", c);
    o.MINSIZE = 0;
    if (is_yes(c)) {
      o.COLLMIN = true;
      c = ask("Relative (R) or Absolute (A) Number? (def=R)");
      log_answer("Relative (R) or Absolute (A) Number? ", c);
      if (c == 'A' || c == 'a') {
        ask_int(o.MINSIZE, "Minimum Number of Persons in a Line?");
        con().log(free_form("Minimum Number of Persons in a Line?", o.MINSIZE));
        // An absolute minimum replaces a ratio of an earlier dialogue.
        o.MINRATIO = 0.0;
      } else {
        ask_real(o.MINRATIO, "Enter Ratio of Total N to Minimum Number", "(EX:  5 means that lines with less than ",
                 "1/5 of the total N will be aggregated)");
        con().log(free_form("Enter Ratio of Total N to Minimum Number", o.MINRATIO));
      }
      c = ask_yes_no("Do this only at end of routine (Y) or at any stage (N)?");
      log_answer("Do this only at end of routine (Y) or at any stage (N) ", c);
      if (is_yes(c)) o.COLLEND = true;
      if (is_no(c)) o.COLLEND = false;
    } else if (is_no(c)) {
      o.COLLMIN = false;
    }

    // Q* bound.
    c = ask_yes_no("Collapse all with Q* less than some number?", "(Default=No)");
    log_answer("Collapse all with Q* less than some number? ", c);
    o.QSTARMAX = 0.0;
    if (is_yes(c)) {
      o.QBOUND = true;
      ask_real(o.QSTARMAX, "What is the maximum Q* to AVOID aggregation?");
      con().log(free_form("Maximum Q* to AVOID aggregation=", o.QSTARMAX));
    } else {
      o.QBOUND = false;
    }

    // Least Q*.
    c = ask_yes_no("Select lines with minimum Q* to aggregate?",
                   "(Other methods take precedence over this when specified)");
    log_answer("Always aggregate lines with minimum Q*? ", c);
    if (is_yes(c)) o.MINQAGG = true;
    if (is_no(c)) o.MINQAGG = false;

    // Verbosity.
    c = ask_yes_no("Print out lots of information at each step?");
    log_answer("Print out lots of information at each step? ", c);
    if (is_no(c)) o.PTVERBOS = false;
    if (is_yes(c)) o.PTVERBOS = true;

    o.RULEGIVN = false;

    // Logical relations.
    c = ask_yes_no("Ignore logical relations when partitioning?");
    log_answer("Ignore logical relations when partitioning? ", c);
    if (is_no(c)) {
      o.IGNLOGIC = false;
    } else if (is_yes(c)) {
      o.IGNLOGIC = true;
      c = ask_yes_no("Even ignore Unions? (def=No)");
      if (is_yes(c)) o.IGNUNION = true;
      if (is_no(c)) o.IGNUNION = false;
    }

    // Union limit.
    c = ask_yes_no("Restrict Union Search to Maximum Number?");
    if (is_no(c)) {
      o.RESTUNI = false;
    } else if (is_yes(c)) {
      o.RESTUNI = true;
      ask_int(o.UNILEVEL, "And what number is that?");
      con().log(free_form("Restricting unions to level ", o.UNILEVEL));
    }

    o.RULEGIVN = rule_given(o);
    if (!o.PTBATCH || o.RULEGIVN) return;
    con().screen(free_form("Algorithm can't fucntion without more direction"));
    con().screen(free_form("when using series list....redo."));
  }
}

}  // namespace kebo
