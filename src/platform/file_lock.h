// A lock that every run of KEBO takes before it reads and rewrites a file
// that other runs, or the user, may change too (the menu files): an
// exclusive flock(2) on a lock file beside it. The lock file is made when the
// lock is taken and removed when it is given back, so that no file stays
// behind; a run that dies gives its lock back with its descriptors.
#pragma once

#include <string>

namespace kebo {

// The lock file of NAME: NAME's folder, and NAME's file name in lower case
// followed by ".lock" (so that "KEBO.MNU" and "kebo.mnu", one file on a
// file system without letter case, share one lock).
std::string lock_file_name(const std::string& name);

// An exclusive lock on a file's lock file, held while the object lives (or
// until release()).
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Removes the lock file and gives the lock back.
  void release();

  // Takes the lock of NAME, waiting while another run holds it, at most
  // WAIT_MS milliseconds. Not taken (held() false): WHY (out) says why ("it
  // is held by another run", "the lock file X cannot be made: <reason>").
  static FileLock take(const std::string& name, std::string& why, int wait_ms = DEFAULT_WAIT_MS);

  static constexpr int DEFAULT_WAIT_MS = 20000;

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace kebo
