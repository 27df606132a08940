// A lock that every run of KEBO takes before it reads and rewrites a file
// that other runs, or the user, may change too (the menu files, the data
// file): a lock mark (lock_mark.h) beside the file that the write replaces.
// The mark is made when the lock is taken and removed when it is given back,
// so that no file stays behind; a run that dies gives its lock back with its
// descriptors.
#pragma once

#include <functional>
#include <string>

#include "platform/files/file_names.h"
#include "platform/files/lock_mark.h"

namespace kebo {

// The lock file of NAME: beside the file a write of NAME replaces (where NAME
// is a symbolic link to a regular file, beside the file the links end at, as
// write_whole_file finds it; otherwise beside NAME), that file's name in
// lower case followed by ".lock" (so that "KEBO.MNU" and "kebo.mnu", one file
// on a file system without letter case, share one lock).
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

  bool held() const { return mark_.held(); }
  // Removes the lock file and gives the lock back.
  void release();

  // Takes the lock of NAME, waiting while another run holds it, at most
  // WAIT_MS milliseconds; WAITING (when given) is called once, with the lock
  // file's name, when the wait begins. Not taken (held() false): WHY (out)
  // says why ("another run holds the lock file X", "the lock file X cannot
  // be made: <reason>", "the lock file X is not one this program made"; a
  // file of the user's at that name is left as it is). The wait is a safe
  // point: a Ctrl-C or an end of the run asked meanwhile throws there
  // (interruption_point), the lock not taken.
  static FileLock take(const std::string& name, std::string& why, int wait_ms = DEFAULT_WAIT_MS,
                       const std::function<void(const std::string& lock_file)>& waiting = {});

  // The same on a look taken before (resolve_name): the mark is made in the
  // folder the look holds, so that the lock lies beside the file that a
  // write on the same look replaces.
  static FileLock take(const ResolvedName& target, std::string& why, int wait_ms = DEFAULT_WAIT_MS,
                       const std::function<void(const std::string& lock_file)>& waiting = {});

  static constexpr int DEFAULT_WAIT_MS = 20000;

 private:
  LockMark mark_;
};

}  // namespace kebo
