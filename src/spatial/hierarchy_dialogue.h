// HIERARCH: the combinatorial hierarchy test of one group, cell by cell,
// with its printout and its group-results record.
#pragma once

#include <iosfwd>
#include <vector>

namespace kebo {

// The cells of one group: categories 1..Q (a category value less the lowest
// value, plus 1); cell(e, a) holds the values of the dyads whose ego is in
// category e and alter in category a, in record order.
struct HierarchyCells {
  int Q = 0;
  std::vector<std::vector<int>> cells;  // (e - 1) * Q + (a - 1)
  void size_for(int q) {
    Q = q;
    cells.assign(static_cast<std::size_t>(q) * static_cast<std::size_t>(q), {});
  }
  std::vector<int>& cell(int e, int a) { return cells[static_cast<std::size_t>((e - 1) * Q + (a - 1))]; }
  const std::vector<int>& cell(int e, int a) const { return cells[static_cast<std::size_t>((e - 1) * Q + (a - 1))]; }
};

// HIERARCH(ECHO, GROUP, CELLS, RESULTS)
// Screen, then log: (1X,'Analysis of Gp#',I2). Per cell (ego category
// outer, alter inner): fewer than 2 choices log
// (1X,'No observations from type ',I2,' to type ',I2); a cell needing more
// than 10^9 partitions gets one line saying so; microstates that do not add
// up to B^M give the two lines " ERROR:  Total number of microstates " and
// " did not add to M^N=" and the cell's results are skipped; otherwise the
// cell's name (" Cell of ego type 1 and alter type 2:"), (1X,'W=',F20.0) and
// (1X,'p-value (proportion <): ',F6.4,'  proportion>: ',F6.4,
// ' proportion =',F6.4), and when RESULTS is not null a free-form record:
// group, ego category, alter category, P<, P>. ECHO adds the cells' values
// and a line per partition visited. A count too wide for its field (W, the
// arrangements, the microstates), or past the largest double, is written in
// the E form of a wide result in the same columns, worked from its logarithm
// with at most 12 significant digits (" W=  0.265252859812E+33"); never as
// asterisks. The echo's values, parts and bin counts stand in fields of 2
// columns, widened for 100 and more.
void HIERARCH(bool ECHO, int GROUP, const HierarchyCells& CELLS, std::ostream* RESULTS);

// hierarchy_pass_over(GROUP): the header of HIERARCH and one line saying
// that a group of fewer than two persons is not tested (screen, then log).
void hierarchy_pass_over(int GROUP);

}  // namespace kebo
