#include "platform/file_names.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace kebo {

namespace fs = std::filesystem;

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool file_exists(const std::string& name, bool* failed) {
  if (failed) *failed = false;
  std::error_code ec;
  fs::file_status st = fs::status(name, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    if (failed) *failed = true;
    return false;
  }
  return fs::exists(st) && !fs::is_directory(st);
}

bool name_in_use(const std::string& name, bool* failed) {
  if (failed) *failed = false;
  std::error_code ec;
  fs::file_status st = fs::symlink_status(name, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    if (failed) *failed = true;
    return false;
  }
  return fs::exists(st);
}

std::string folder_problem(const std::string& name) {
  const fs::path folder = fs::path(name).parent_path();
  const std::string shown = folder.empty() ? "." : folder.string();
  std::error_code ec;
  const fs::file_status st = fs::status(folder.empty() ? fs::path(".") : folder, ec);
  if (!fs::exists(st)) return "the folder " + shown + " does not exist";
  if (!fs::is_directory(st)) return shown + " is not a folder";
  if (access(shown.c_str(), W_OK | X_OK) != 0) return "the folder " + shown + " cannot be written";
  return {};
}

std::optional<std::string> find_file(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (file_exists(name)) return name;
  fs::path p(name);
  fs::path dir = p.parent_path();
  std::string leaf = p.filename().string();
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  for (const fs::directory_entry& e : it) {
    std::string candidate = e.path().filename().string();
    if (same_ignoring_case(candidate, leaf) && e.is_regular_file(ec)) {
      return dir.empty() ? candidate : (dir / candidate).string();
    }
  }
  return std::nullopt;
}

bool delete_file(const std::string& name) {
  std::error_code ec;
  return fs::remove(name, ec) && !ec;
}

std::string current_directory() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

std::string safe_file_part(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '_' || c == '.')) c = '_';
  }
  return s;
}

}  // namespace kebo
