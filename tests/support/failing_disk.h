// A failing disk under one file name, through the file layer's read seam
// (set_read_call), for the life of the object: the first read of a file of
// that name gives at most its first GOOD bytes, and every later read of it
// fails with EIO, as a disk or a network file system that fails part way
// does (GOOD 0: every read fails). Reads of every other file go to the
// system. One at a time.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <string>

#include "platform/files/read_file.h"

namespace kebo::testing {

// Whether descriptor FD is open on a file whose path ends in "/NAME".
inline bool open_on(int fd, const std::string& name) {
  char link[PATH_MAX];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
  if (n <= 0) return false;
  const std::string path(link, static_cast<std::size_t>(n));
  return path.size() > name.size() && path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0;
}

class FailingDisk {
 public:
  FailingDisk(std::string name, std::size_t good) {
    name_() = std::move(name);
    good_() = good;
    reads_() = 0;
    previous_ = set_read_call(read);
  }
  ~FailingDisk() { set_read_call(previous_); }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // The reads of the file asked for so far, the one that gave bytes among them.
  static int reads() { return reads_(); }

 private:
  static std::string& name_() {
    static std::string name;
    return name;
  }
  static std::size_t& good_() {
    static std::size_t good = 0;
    return good;
  }
  static int& reads_() {
    static int reads = 0;
    return reads;
  }
  static ssize_t read(int fd, void* buf, std::size_t count) {
    if (!open_on(fd, name_())) return ::read(fd, buf, count);
    if (reads_()++ == 0 && good_() > 0) return ::read(fd, buf, count < good_() ? count : good_());
    errno = EIO;
    return -1;
  }

  ReadCall previous_ = nullptr;
};

}  // namespace kebo::testing
