// The temporaries of whole writes that a killed run left behind, and the
// texts writes kept where they could not put them in place, found by their
// marks, never removed (they may hold the only copy of a text).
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
// (A private folder a commit made beside a file, left by a run killed during
// its renames, bears the mark too, and is listed with the rest.)
std::vector<std::string> leftover_temporaries_in(const std::string& folder);

// The texts kept beside `name` by writes that could not put them in place:
// `name` followed by KEPT_MARK and six letters or digits, with the folder
// part of `name`, sorted; only regular files of the running user's (not a
// link to one): what else bears the mark (a link, a folder, another user's
// file) is no text this program kept. Nothing is removed.
std::vector<std::string> kept_texts(const std::string& name);

// Every kept text in `folder` ("" for the current folder): any name followed
// by KEPT_MARK and six letters or digits, with the folder part, sorted.
std::vector<std::string> kept_texts_in(const std::string& folder);

// The line that names a file found under the scratch name of STRUCTURE R's
// swap (SCRATCH, as found): a run killed between the swap's renames left it,
// and it holds what FIRST (the menu file, the first name moved onto the
// scratch name) held then, maybe its only copy. R swaps through that name
// and never writes over it.
std::string swap_scratch_line(const std::string& SCRATCH, const std::string& FIRST);

}  // namespace kebo
