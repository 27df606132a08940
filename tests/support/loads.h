// The load reports the data check's tests hand it, as GETDATA gives them:
// a file read whole, or a part of one with the groups it has records of
// past the stop.
#pragma once

#include <utility>
#include <vector>

#include "data/datafile.h"

namespace kebo::testing {

// A load of the whole file; LINES (by record from 1, element 0 unused): the
// file line each record begins on (none: records are named by their place).
inline LoadReport whole_load(std::vector<int> LINES = {}) {
  LoadReport r;
  r.outcome = LoadOutcome::Whole;
  r.where.line = std::move(LINES);
  return r;
}

// A load in part: GROUPS_PAST, the groups the file has records of past the
// stop; STORE_FULL, the stop was the store's limit.
inline LoadReport part_load(std::vector<int> GROUPS_PAST, bool STORE_FULL = false, std::vector<int> LINES = {}) {
  LoadReport r = whole_load(std::move(LINES));
  r.outcome = LoadOutcome::Part;
  r.where.groups_past = std::move(GROUPS_PAST);
  r.where.store_full = STORE_FULL;
  return r;
}

}  // namespace kebo::testing
