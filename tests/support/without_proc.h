// A root without /proc (a chroot, a minimal container), for the life of the
// object: the file layer's reopening of a held file through /proc
// (set_reopen) fails with ENOENT, as it does where /proc is not mounted, and
// the times it was asked are counted; every other path under /proc (the
// file mode mask, a descriptor's link) leads nowhere. One at a time.
#pragma once

#include <cerrno>

#include "platform/files/read_file.h"

namespace kebo::testing {

class WithoutProc {
 public:
  WithoutProc() {
    asked_() = 0;
    previous_ = set_reopen(reopen);
    previous_root_ = set_proc_root("/nonexistent-kebo-test-proc");
  }
  ~WithoutProc() {
    set_proc_root(previous_root_);
    set_reopen(previous_);
  }
  WithoutProc(const WithoutProc&) = delete;
  WithoutProc& operator=(const WithoutProc&) = delete;

  // The reopenings asked for since it was made (or since the last reset).
  static int asked() { return asked_(); }
  static void reset() { asked_() = 0; }

 private:
  static int& asked_() {
    static int asked = 0;
    return asked;
  }
  static int reopen(int, int) {
    ++asked_();
    errno = ENOENT;
    return -1;
  }

  Reopen previous_ = nullptr;
  const char* previous_root_ = nullptr;
};

}  // namespace kebo::testing
