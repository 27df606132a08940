#include "platform/name_claim.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kebo {

NameClaim::~NameClaim() { release(); }

NameClaim::NameClaim(NameClaim&& other) noexcept : mark_(std::exchange(other.mark_, std::string())) {}

NameClaim& NameClaim::operator=(NameClaim&& other) noexcept {
  if (this != &other) {
    release();
    mark_ = std::exchange(other.mark_, std::string());
  }
  return *this;
}

std::string NameClaim::mark_of(const std::string& name) { return name + ".taken"; }

NameClaim::Outcome NameClaim::claim(const std::string& name) {
  release();
  const std::string mark = mark_of(name);
  const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? Outcome::Taken : Outcome::NoMark;
  ::close(fd);
  mark_ = mark;
  return Outcome::Claimed;
}

void NameClaim::release() {
  if (mark_.empty()) return;
  ::unlink(mark_.c_str());
  mark_.clear();
}

}  // namespace kebo
