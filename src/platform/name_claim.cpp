#include "platform/name_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kebo {

NameClaim::~NameClaim() { release(); }

NameClaim::NameClaim(NameClaim&& other) noexcept
    : mark_(std::exchange(other.mark_, std::string())), fd_(std::exchange(other.fd_, -1)) {}

NameClaim& NameClaim::operator=(NameClaim&& other) noexcept {
  if (this != &other) {
    release();
    mark_ = std::exchange(other.mark_, std::string());
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

namespace {

// Tries of a claim: a mark given back or taken over between this run's steps
// sends it round again; more than a few such races in a row is taken as the
// name being in use.
constexpr int CLAIM_TRIES = 8;

// Whether the mark's name still leads to the file open on FD.
bool still_named(int fd, const std::string& mark) {
  struct stat own {}, named {};
  return fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && lstat(mark.c_str(), &named) == 0 &&
         named.st_dev == own.st_dev && named.st_ino == own.st_ino;
}

}  // namespace

std::string NameClaim::mark_of(const std::string& name) { return name + ".taken"; }

NameClaim::Outcome NameClaim::claim(const std::string& name) {
  release();
  const std::string mark = mark_of(name);
  for (int attempt = 0; attempt < CLAIM_TRIES; ++attempt) {
    int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno != EEXIST) return Outcome::NoMark;
      // A mark is there: held by a live claim (locked), or left by a run
      // that was killed (unlocked), which this claim takes over. A link or
      // anything but a regular file is never taken over.
      fd = ::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ENOENT) continue;  // given back meanwhile
        return Outcome::Taken;
      }
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return Outcome::Taken;
    }
    // Locked; but the claim before may have removed its mark meanwhile, and a
    // lock on a removed mark holds no name.
    if (!still_named(fd, mark)) {
      ::close(fd);
      struct stat named {};
      if (lstat(mark.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return Outcome::Taken;
      continue;
    }
    mark_ = mark;
    fd_ = fd;
    return Outcome::Claimed;
  }
  return Outcome::Taken;
}

void NameClaim::release() {
  if (mark_.empty()) return;
  // Removed while still locked: a claim waiting on this mark finds, once it
  // has the lock, that the name no longer leads to it, and makes its own.
  ::unlink(mark_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  mark_.clear();
}

}  // namespace kebo
