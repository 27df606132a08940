// Writes the parameter tables of a status-model fit to the log, and the
// individual scores records to their file.
#pragma once

#include <iosfwd>

#include "status/paramvec.h"
#include "status/peck_tables.h"

namespace kebo {

// What the tables' printing needs beyond the tables themselves.
struct TablesPrintInput {
  const StatusParams* P = nullptr;  // the named parameters (b, c, group values) after the tables
  const int* PECKEGO = nullptr;     // overall id of each person (1..N)
  int NETNUM = 0;                   // the network's number: first field of each record
  bool USEIDNUM = false;            // persons named by their id instead of their position
  bool GROUPS = false;              // group codes are known: group field, group means
  bool PRTPRED = false;             // the probability table
  bool TRIAL = false;               // typed parameters: the cooked model's chi-square
  std::ostream* IND = nullptr;      // the individual scores file, or null
};

// The log lines of the tables, in order: the person parameters (centred,
// normed, slope m), the correlation, model 6's slopes, model 4's between and
// within lists, the b and c parameters, the group means, the predicted
// probabilities when asked, the null model's log-likelihood and, for typed
// parameters, the cooked model's chi-square. A person's number too wide for
// its field widens it; an undefined correlation prints as "." with the word
// "undefined".
void print_status_tables(const StatusTables& T, const TablesPrintInput& in);

}  // namespace kebo
