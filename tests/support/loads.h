// The load reports the data check's tests hand it, as GETDATA gives them:
// a file read whole, or a part of one with the records it holds past the
// stop; each puts its picture of the file in place as the load does
// (put_loaded_file), keeping the self records a test placed.
#pragma once

#include <utility>
#include <vector>

#include "data/datafile.h"
#include "data/dyadstore.h"

namespace kebo::testing {

// A load of the whole file; LINES (by record from 1, element 0 unused): the
// file line each record begins on (none: records are named by their place).
inline LoadReport whole_load(std::vector<int> LINES = {}) {
  LoadReport r;
  r.outcome = LoadOutcome::Whole;
  LoadedFile& file = DATASET.LOADED;
  file.LINES = std::move(LINES);
  file.PAST = PastList{};
  file.STOREFULL = false;
  file.CUT.clear();
  return r;
}

// A load in part: PAST, the records the file holds past the stop (group,
// ego, alter, line); STORE_FULL, the stop was the store's limit.
inline LoadReport part_load(PastList PAST, bool STORE_FULL = false, std::vector<int> LINES = {}) {
  LoadReport r = whole_load(std::move(LINES));
  r.outcome = LoadOutcome::Part;
  DATASET.LOADED.PAST = std::move(PAST);
  DATASET.LOADED.STOREFULL = STORE_FULL;
  return r;
}

}  // namespace kebo::testing
