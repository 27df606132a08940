// A fresh folder that is the current folder for the lifetime of the object;
// the previous current folder comes back and the folder is removed after.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace kebo::testing {

class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) : old_(std::filesystem::current_path()) {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kebo-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(path_);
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
