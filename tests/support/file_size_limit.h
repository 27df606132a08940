// A full disk for the tests of writers: while a FileSizeLimit lives, a file
// may grow to at most LIMIT bytes and a write past that fails (EFBIG), as on
// a full disk; SIGXFSZ is ignored meanwhile so that the write fails rather
// than the process ending.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace kebo::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit now = old_;
    now.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_signal_)(int) = SIG_DFL;
};

}  // namespace kebo::testing
