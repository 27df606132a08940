// A fresh folder that is the current folder for the lifetime of the object;
// the previous current folder comes back and the folder is removed after.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kebo::testing {

class TempFolder {
 public:
  // A new folder of its own, never one left by an earlier process (a test
  // cut short leaves its folder, and process numbers come round again).
  explicit TempFolder(const std::string& tag) : old_(std::filesystem::current_path()) {
    std::string templ = (std::filesystem::temp_directory_path() / ("kebo-" + tag + "-XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) {
      throw std::filesystem::filesystem_error("mkdtemp", templ, std::error_code(errno, std::generic_category()));
    }
    path_ = templ;
    // The mode a folder made under the process's mask has (ordinary users'
    // tests enter it).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(templ.c_str(), 0777 & ~mask);
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& previous() const { return old_; }

 private:
  std::filesystem::path old_, path_;
};

}  // namespace kebo::testing
