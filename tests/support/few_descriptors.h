// Descriptors held until only a given number are left free to the process
// (under a limit of 256); the limit and the descriptors are given back when
// the object goes. The sanitizers' runtime needs descriptors of its own to
// check a type it has not met yet: code run under it with none free should
// have run once before.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace kebo::testing {

class FewDescriptors {
 public:
  explicit FewDescriptors(int free) {
    getrlimit(RLIMIT_NOFILE, &was_);
    struct rlimit low = was_;
    low.rlim_cur = std::min<rlim_t>(was_.rlim_cur, 256);
    setrlimit(RLIMIT_NOFILE, &low);
    for (;;) {
      const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) break;
      held_.push_back(fd);
    }
    for (int i = 0; i < free && !held_.empty(); ++i) {
      close(held_.back());
      held_.pop_back();
    }
  }
  ~FewDescriptors() {
    for (const int fd : held_) close(fd);
    setrlimit(RLIMIT_NOFILE, &was_);
  }
  FewDescriptors(const FewDescriptors&) = delete;
  FewDescriptors& operator=(const FewDescriptors&) = delete;

 private:
  struct rlimit was_ {};
  std::vector<int> held_;
};

}  // namespace kebo::testing
