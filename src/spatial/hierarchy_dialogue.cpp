#include "spatial/hierarchy_dialogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "platform/console.h"
#include "platform/edit_list.h"
#include "spatial/hierarchy.h"

namespace kebo {

namespace {

// Values at most this many to a line of the echo.
constexpr int CELL_VALUES_PER_LINE = 50;
constexpr int PARTS_PER_LINE = 20;

// The width of a category number in a field of one column, widened to fit.
int width_of(int v) { return static_cast<int>(std::to_string(v).size()); }

// Values in fields of 2 columns and a blank, `per_line` to a line, the first
// line led by `lead`; a value of 100 or more widens its field just enough.
std::vector<std::string> value_lines(const std::string& lead, const std::vector<int>& values, int per_line) {
  std::vector<std::string> lines;
  std::string line = lead;
  int on_line = 0;
  for (int v : values) {
    if (on_line == per_line) {
      lines.push_back(line);
      line = ' ';
      on_line = 0;
    }
    line += format_I_result(v, 2);
    line += ' ';
    ++on_line;
  }
  lines.push_back(line);
  return lines;
}

void log_then_screen(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) con().log_then_screen(l);
}

// Significant digits of a count worked out from its logarithm: the
// logarithm holds about 13 of them for the sizes met here, so no more are
// shown.
constexpr int FROM_LOG_DIGITS = 12;

// A count too wide for its field, from its natural logarithm: the E form
// edit lists give a wide result ("0.265252859812E+33"; a three-digit
// exponent without its E, "0.113828198983+332", as edit lists write it;
// "E+1234" past that), right-aligned in w columns, with as many significant
// digits as fit up to FROM_LOG_DIGITS (at least 2, the field widened when
// even they do not fit). Counts past the largest double are written so too.
std::string e_form_from_log(double logv, int w) {
  const double l10 = logv / std::log(10.0);
  const double whole = std::floor(l10);
  for (int digits = std::min(w, FROM_LOG_DIGITS); digits >= 2; --digits) {
    long long exponent = static_cast<long long>(whole) + 1;
    double mantissa = std::pow(10.0, l10 - whole) / 10.0;  // in [0.1, 1)
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, mantissa);
    if (buf[0] == '1') {  // rounded up to 1: one more power of ten
      ++exponent;
      mantissa /= 10.0;
      std::snprintf(buf, sizeof buf, "%.*f", digits, mantissa);
    }
    char exp[32];
    if (exponent >= 0 && exponent <= 99)
      std::snprintf(exp, sizeof exp, "E+%02lld", exponent);
    else if (exponent >= 0 && exponent <= 999)
      std::snprintf(exp, sizeof exp, "+%03lld", exponent);
    else
      std::snprintf(exp, sizeof exp, "E%+lld", exponent);
    const std::string text = std::string(buf) + exp;
    if (static_cast<int>(text.size()) <= w || digits == 2)
      return format_A(text, std::max(w, static_cast<int>(text.size())));
  }
  return format_A(".", std::max(w, 1));  // not reached: the loop returns at 2 digits
}

// A count given by its natural logarithm, in a field of w columns with no
// digits after the point: the fixed form when it fits, the E form of a wide
// result otherwise (e_form_from_log); never asterisks.
std::string big(double logv, int w) {
  if (std::isnan(logv)) return format_A(".", w);
  const double v = std::exp(logv);
  if (std::isfinite(v)) {
    const std::string fixed = format_F(v, w, 0);
    if (fixed.find('*') == std::string::npos) return fixed;
  }
  return e_form_from_log(logv, w);
}

}  // namespace

void hierarchy_pass_over(int GROUP) {
  con().both(edit("(1X,'Analysis of Gp#',I2)", GROUP));
  con().both(free_form("Network", GROUP, "has fewer than two persons; it is not tested."));
}

void HIERARCH(bool ECHO, int GROUP, const HierarchyCells& CELLS, std::ostream* RESULTS) {
  Console& c = con();
  c.both(edit("(1X,'Analysis of Gp#',I2)", GROUP));
  const int Q = CELLS.Q;
  if (ECHO) {
    for (int i = 1; i <= Q; ++i) {
      for (int j = 1; j <= Q; ++j) {
        const std::vector<int>& v = CELLS.cell(i, j);
        const int B = static_cast<int>(v.size());
        c.log(free_form(B));
        const std::string lead = " Ego Type:" + format_I(i, width_of(i)) + "; Alter Type:" + format_I(j, width_of(j)) +
                                 "; N for Alter's Type:" + format_I_result(B, 2) + "  ";
        for (const std::string& l : value_lines(lead, v, CELL_VALUES_PER_LINE)) c.log(l);
      }
    }
  }
  for (int i = 1; i <= Q; ++i) {
    for (int j = 1; j <= Q; ++j) {
      const std::vector<int>& values = CELLS.cell(i, j);
      long long M = 0;
      for (int v : values) M += v;
      if (M < 2) {
        c.log(edit("(1X,'No observations from type ',I2,' to type ',I2)", i, j));
        continue;
      }
      if (ECHO) {
        c.log(" Ego group: " + format_I(i, width_of(i)) + "; Alter group: " + format_I(j, width_of(j)));
        log_then_screen(value_lines(" Observed distribution: ", values, PARTS_PER_LINE));
        c.log_then_screen(free_form("  Thermodynamic Prob     Number of Combs     Total Microstates"));
      }
      const int B = static_cast<int>(values.size());
      HierarchyVisit visit;
      if (ECHO) {
        visit = [&c, B](const int* parts, int np, double logW, double logC) {
          std::vector<int> shown(parts, parts + np);
          if (np < B) shown.push_back(0);
          log_then_screen(value_lines(" ", shown, PARTS_PER_LINE));
          std::string line = " ";
          line += big(logW, 20);
          line += ' ';
          line += big(logC, 22);
          line += ' ';
          line += big(logW + logC, 33);
          c.log_then_screen(line);
        };
      }
      const HierarchyResult r = hierarchy_cell(values, visit);
      if (r.outcome == HierarchyOutcome::TOO_MANY) {
        c.both(free_form("Type", i, "to type", j, "is not tested: its", M, "choices over", B, "dyads have",
                         r.partitions, "partitions, more than", HIERARCHY_MAX_PARTITIONS, "can be enumerated."));
        continue;
      }
      if (r.outcome == HierarchyOutcome::COUNT_MISMATCH) {
        const double log_all = static_cast<double>(M) * std::log(static_cast<double>(B));
        c.both(" ERROR:  Total number of microstates " + big(std::log(r.total) + log_all, 50));
        c.both(" did not add to M^N=" + big(log_all, 50));
        continue;
      }
      // The cell the W and shares below belong to.
      c.both(" Cell of ego type " + std::to_string(i) + " and alter type " + std::to_string(j) + ":");
      c.both(" W=" + big(r.logW0, 20));
      const double below = r.below / r.total;
      const double above = r.above / r.total;
      const double equal = 1.0 - above - below;
      c.both(edit("(1X,'p-value (proportion <): ',F6.4,'  proportion>: ',F6.4,' proportion =',F6.4)", below, above,
                  equal));
      if (RESULTS != nullptr) *RESULTS << free_form(GROUP, i, j, below, above) << '\n';
    }
  }
}

}  // namespace kebo
