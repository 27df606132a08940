// The guards every command that makes files goes through before it writes
// one: the files of the data in use are never written over, a word typed for
// a file made in the current folder is a plain name, and a file that holds a
// dyadic data set is not replaced by a result.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

// Whether `name` is a file of the data in use: the data file (DATASET.DATANAME),
// its backup (backup_name), its names file (its root, or its name before the
// first point, with ".NAM") or the settings file. Two names are the same file
// when both exist and are one file, or when their paths are the same. A
// protected name is refused with "<name> is a file of the data in use; it is
// not written over." on the screen and in the log.
bool protected_name(const std::string& name);

// Whether a typed file-name word holds a folder part: '/', '\' or "..".
bool has_folder_part(std::string_view word);

// Whether the file `name` exists and its first line begins with "$NVAR:",
// the count line of a dyadic data file. Prints nothing.
bool holds_data_set(const std::string& name);

}  // namespace kebo
