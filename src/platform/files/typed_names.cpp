/*
 * Answers questions about a typed name from a fresh look at the file system, keeping nothing
 * between calls, so an answer can be out of date once the caller acts on it.
 */
#include "platform/files/typed_names.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/files/file_names.h"

namespace kebo {

namespace fs = std::filesystem;

bool file_exists(const std::string& name, bool* failed) {
  if (failed) *failed = false;
  std::error_code ec;
  fs::file_status st = fs::status(name, ec);
  // A missing name, or a path through a non-folder ("a/b" where a is a file), also sets ec, but is
  // a plain no.
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    if (failed) *failed = true;
    return false;
  }
  // Links are followed, so a dangling one gives false; a FIFO or device gives true.
  return fs::exists(st) && !fs::is_directory(st);
}

bool name_in_use(const std::string& name, bool* failed) {
  if (failed) *failed = false;
  std::error_code ec;
  // The link itself is looked at, so a dangling one counts as in use.
  fs::file_status st = fs::symlink_status(name, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    if (failed) *failed = true;
    return false;
  }
  return fs::exists(st);
}

std::string folder_problem(const std::string& name) {
  const fs::path folder = fs::path(name).parent_path();
  // "a.txt" has an empty parent, so "." is tested; "d/a.txt" tests "d".
  const std::string shown = folder.empty() ? "." : folder.string();
  std::error_code ec;
  const fs::file_status st = fs::status(folder.empty() ? fs::path(".") : folder, ec);
  if (!fs::exists(st)) return "the folder " + shown + " does not exist";
  if (!fs::is_directory(st)) return shown + " is not a folder";
  if (access(shown.c_str(), W_OK | X_OK) != 0) return "the folder " + shown + " cannot be written";
  return {};
}

std::optional<std::string> find_file(const std::string& name, int* failed) {
  if (failed != nullptr) *failed = 0;
  if (name.empty()) return std::nullopt;
  const ResolvedName look = resolve_found(name);
  if (!look.names_a_file()) {
    if (failed != nullptr && look_failed_itself(look)) *failed = look.found().error;
    return std::nullopt;
  }
  return look.name();
}

}  // namespace kebo
