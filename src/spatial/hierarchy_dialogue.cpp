#include "spatial/hierarchy_dialogue.h"

#include <cmath>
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
// line led by `lead`.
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
    line += format_I(v, 2);
    line += ' ';
    ++on_line;
  }
  lines.push_back(line);
  return lines;
}

void log_then_screen(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) con().log_then_screen(l);
}

std::string big(double v, int w) {
  if (!std::isfinite(v)) return format_A(".", w);
  return format_F(v, w, 0);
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
                                 "; N for Alter's Type:" + format_I(B, 2) + "  ";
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
          line += big(std::exp(logW), 20);
          line += ' ';
          line += big(std::exp(logC), 22);
          line += ' ';
          line += big(std::exp(logW + logC), 33);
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
        const double all = std::exp(static_cast<double>(M) * std::log(static_cast<double>(B)));
        c.both(" ERROR:  Total number of microstates " + big(r.total * all, 50));
        c.both(" did not add to M^N=" + big(all, 50));
        continue;
      }
      c.both(" W=" + big(std::exp(r.logW0), 20));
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
