// Names of files: existence, lookup without regard to letter case,
// deletion, the folder a name can be made in, the current directory, and
// safe names built from data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// file of that exact name exists, otherwise the one file in the same folder
// whose name differs only in letter case; nothing when neither exists.
std::optional<std::string> find_file(const std::string& name);

// Deletes a file; false when it could not be deleted.
bool delete_file(const std::string& name);

// The current directory.
std::string current_directory();

// A name built from data (a variable's name used as a file stem): every
// character that is not a letter, a digit, '-', '_' or '.' becomes '_'.
std::string safe_file_part(std::string_view text);

}  // namespace kebo
