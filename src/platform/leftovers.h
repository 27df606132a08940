// The temporaries of whole writes that a killed run left behind, found by
// their mark, never removed (they may hold the only copy of a text).
#pragma once

#include <string>
#include <vector>

namespace kebo {

// The names beside `name` that a whole write of it cut off (a killed run)
// may have left: `name` followed by TEMP_MARK and six letters or digits, each
// with the folder part of `name`, sorted. A temporary that a run is writing
// now (it holds the file's lock while it is open) is not one. Nothing is
// removed.
std::vector<std::string> leftover_temporaries(const std::string& name);

// Every temporary of a whole write left in `folder` ("" for the current
// folder): any name followed by TEMP_MARK and six letters or digits, not
// being written now, with the folder part, sorted. Nothing is removed.
std::vector<std::string> leftover_temporaries_in(const std::string& folder);

}  // namespace kebo
