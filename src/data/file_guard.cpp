/*
 * Compares a name about to be written with the open data set's files and the settings file,
 * reporting a match itself so callers need only stop.
 */
#include "data/file_guard.h"

#include <filesystem>
#include <system_error>

#include "data/dyadstore.h"
#include "data/filenames.h"
#include "data/settings.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// Two names of one file: the same file when both exist, else the same path.
bool same_file(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec)) return std::filesystem::equivalent(a, b, ec);
  // Reached when either file is not there yet, such as a backup still unmade; "./a.BAK" and
  // "a.BAK" then match by text alone, links unresolved.
  return std::filesystem::absolute(a, ec).lexically_normal() == std::filesystem::absolute(b, ec).lexically_normal();
}

}  // namespace

bool protected_name(const std::string& name) {
  const std::string& data = DATASET.DATANAME;
  // For "study.v2.DAT" these are study.v2.BAK, study.v2.NAM and study.NAM; with no data open the
  // empty entries match nothing.
  const std::string guarded[] = {data, data.empty() ? "" : backup_name(data),
                                 data.empty() ? "" : file_root(data) + ".NAM",
                                 data.empty() ? "" : first_point_root(data) + ".NAM", SETTINGS_FILE};
  for (const std::string& g : guarded)
    if (same_file(name, g)) {
      con().both(free_form(name + " is a file of the data in use; it is not written over."));
      return true;
    }
  return false;
}

bool has_folder_part(std::string_view word) {
  // Two points anywhere count, so "a..b" does too.
  return word.find_first_of("/\\") != std::string_view::npos || word.find("..") != std::string_view::npos;
}

}  // namespace kebo
