// The guards every command that makes files goes through before it writes
// one: the files of the data in use are never written over, and a word typed
// for a file made in the current folder is a plain name.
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

}  // namespace kebo
