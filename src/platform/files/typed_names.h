// Checks on a name a user typed, before it is taken: whether a file or
// anything has the name, and why no file of it can be made. These are door checks: they answer a question the dialogue asks
// (may this name be offered, said, written over?), and no read or write of
// the file goes through them; the read or the write that follows makes its
// own look (file_names.h). And the lookup of a typed name by letter case,
// find_file, which gives the name under which the file is found.
#pragma once

#include <optional>
#include <string>

namespace kebo {

// Whether a file of that name exists. When the test itself fails (a
// directory that cannot be searched), `failed` is set and false returned.
bool file_exists(const std::string& name, bool* failed = nullptr);

// Whether anything (a file or a folder) bears that name. When the test
// itself fails, `failed` is set and false returned.
bool name_in_use(const std::string& name, bool* failed = nullptr);

// Why no file of that name can be made: "the folder F does not exist", "F
// is not a folder" or "the folder F cannot be written" (F the name's folder
// part, "." for the current folder); empty when one can.
std::string folder_problem(const std::string& name);

// The name under which a typed file name is found: the name itself when a
// file of that exact name exists, otherwise a file in the same folder whose
// name differs only in letter case (of several, the first in byte order,
// upper case before lower, that is a regular file; not the folder's listing
// order); nothing when neither exists.
// (resolve_found's look, by its name.) FAILED (when given): the system's
// error where the look failed for a cause of its own (look_failed_itself:
// no descriptor or memory left), 0 otherwise; nothing is then known of the
// name, and a caller says that cause, not that no file was found.
std::optional<std::string> find_file(const std::string& name, int* failed = nullptr);

}  // namespace kebo
