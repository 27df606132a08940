// The values of one dyadic variable over the chosen groups: their frequency
// table, median and mode. Nothing here prints; the DESCRIBE dialogue prints
// from the report.
#pragma once

#include <vector>

#include "data/dyadstore.h"

namespace kebo {

// One row of the frequency table: a run of exactly equal values.
struct FrequencyRow {
  double value = 0;
  int count = 0;
  double pct_valid = 0;  // 100 x count / n
  double pct_total = 0;  // 100 x count / (n + m)
  double cum_valid = 0;  // running sums of the two shares, this row included
  double cum_total = 0;
};

struct FrequencyReport {
  int n = 0;                       // valid values
  int m = 0;                       // missing values
  double minimum = 1.0e9;          // of the valid values (1.0e9 when there is none)
  double maximum = -1.0e9;         // (-1.0e9 when there is none)
  std::vector<double> Y;           // the valid values, sorted ascending
  std::vector<FrequencyRow> rows;  // ascending by value
  double missing_share = 0;        // 100 x m / (n + m); not a number when n + m is 0
  double cum_total = 0;            // the last row's cum_total plus missing_share
  double median = 0;               // both only when n > 0
  double mode = 0;
};

// describe_values(STORE, DOGROUP, IVAR, MISSVAL, report)
// The value pass over records 1..STORE.NDYADS in store order: a record counts
// when its group STORE.COMID(d) (1..MAXGROUPS) is set in DOGROUP (in, by group
// number, entry 0 unused); its value of variable IVAR (in, 1..NVARS) is missing
// when exactly equal to MISSVAL. The valid values are sorted; each run of
// exactly equal values is a row. Shares are double precision; the missing
// share is 100 x m / (n + m) in real division. Median: the middle value for
// odd n, (Y(n/2) + Y(n/2+1)) x 0.5 for even n. Mode: the value of the longest
// run, the smallest one among runs of equal length. The report is rewritten.
void describe_values(const DyadStor& STORE, const bool* DOGROUP, int IVAR, double MISSVAL, FrequencyReport& report);

}  // namespace kebo
