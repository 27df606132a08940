#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace kebo {

namespace {

constexpr int POLL_MS = 10;  // pause between two tries while another run holds the lock

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string lock_file_name(const std::string& name) {
  const std::filesystem::path p(name);
  const std::string leaf = lower(p.filename().string()) + ".lock";
  return p.parent_path().empty() ? leaf : (p.parent_path() / leaf).string();
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

void FileLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked: a run waiting on this file finds, once it
  // has the lock, that the name no longer leads to it, and tries again.
  unlink(path_.c_str());
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

FileLock FileLock::take(const std::string& name, std::string& why, int wait_ms) {
  why.clear();
  FileLock lock;
  const std::string path = lock_file_name(name);
  int waited = 0;
  for (;;) {
    // Never through a symbolic link, never a FIFO or a device; a lock file
    // of another user that this one may not write is still locked when read.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      why = "the lock file " + path + " cannot be made: " + std::strerror(errno);
      return lock;
    }
    struct stat own {};
    if (fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)) {
      close(fd);
      why = "the lock file " + path + " is not a regular file";
      return lock;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      close(fd);
      if (err != EWOULDBLOCK && err != EINTR) {
        why = "the lock file " + path + " cannot be locked: " + std::strerror(err);
        return lock;
      }
      if (waited >= wait_ms) {
        why = "another run holds the lock file " + path;
        return lock;
      }
      usleep(POLL_MS * 1000);
      waited += POLL_MS;
      continue;
    }
    // Locked: but the holder before may have removed the file meanwhile, and
    // a lock on a removed file locks nothing. The name must still lead here.
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0 || named.st_dev != own.st_dev || named.st_ino != own.st_ino) {
      close(fd);
      continue;
    }
    lock.fd_ = fd;
    lock.path_ = path;
    return lock;
  }
}

}  // namespace kebo
