#include "platform/lock_mark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kebo {

namespace {

// Tries of one take: a mark given back or taken over between this run's
// steps sends it round again; more than a few such races in a row is taken
// as the mark being busy.
constexpr int TAKE_TRIES = 8;

// Whether PATH still leads, itself and not through a link, to the file open
// on FD.
bool still_named(int fd, const std::string& path) {
  struct stat own {}, named {};
  return fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && lstat(path.c_str(), &named) == 0 &&
         named.st_dev == own.st_dev && named.st_ino == own.st_ino;
}

// Whether the open file holds the signature and nothing else.
bool signed_mark(int fd) {
  char text[LockMark::SIGNATURE.size() + 1];
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = pread(fd, text + got, sizeof text - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == sizeof text) break;
  }
  return got == LockMark::SIGNATURE.size() && std::string_view(text, got) == LockMark::SIGNATURE;
}

}  // namespace

LockMark::~LockMark() { release(); }

LockMark::LockMark(LockMark&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), path_(std::move(other.path_)) {}

LockMark& LockMark::operator=(LockMark&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    path_ = std::move(other.path_);
  }
  return *this;
}

LockMark::Outcome LockMark::take(const std::string& path, bool make) {
  release();
  error_ = 0;
  for (int attempt = 0; attempt < TAKE_TRIES; ++attempt) {
    if (make) {
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        // Made here. Locked before it is signed: a run that opens it meanwhile
        // finds it unsigned and leaves it, and this lock waits for that run
        // to let go. Readable by all, so that other users' runs can wait on it.
        bool ok = flock(fd, LOCK_EX) == 0 && fchmod(fd, 0644) == 0;
        const ssize_t n = ok ? ::write(fd, SIGNATURE.data(), SIGNATURE.size()) : -1;
        ok = ok && n == static_cast<ssize_t>(SIGNATURE.size()) && still_named(fd, path);
        if (!ok) {
          error_ = errno;
          if (still_named(fd, path)) unlink(path.c_str());
          close(fd);
          return Outcome::CannotMake;
        }
        fd_ = fd;
        path_ = path;
        return Outcome::Held;
      }
      if (errno != EEXIST) {
        error_ = errno;
        return Outcome::CannotMake;
      }
    }
    // A mark is there: held by a live run (locked), or left by a run that
    // was killed (unlocked), which is taken over. Only a regular file,
    // never through a link, never waiting on a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) {
        if (!make) return Outcome::NotOurs;
        continue;  // given back meanwhile
      }
      if (errno == EACCES) return Outcome::Busy;  // another user's mark that this one may not read
      return Outcome::NotOurs;
    }
    struct stat own {};
    if (fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)) {
      close(fd);
      return Outcome::NotOurs;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return Outcome::Busy;
    }
    // Locked; but the holder before may have removed its mark meanwhile, and
    // a lock on a removed mark holds nothing.
    if (!still_named(fd, path)) {
      close(fd);
      continue;
    }
    if (!signed_mark(fd)) {
      close(fd);
      return Outcome::NotOurs;
    }
    fd_ = fd;
    path_ = path;
    return Outcome::Held;
  }
  return Outcome::Busy;
}

void LockMark::release() {
  if (fd_ < 0) return;
  // Removed while still locked, and only while the name still leads to this
  // mark: a run waiting on it finds, once it has the lock, that the name no
  // longer leads there, and makes its own.
  if (still_named(fd_, path_)) unlink(path_.c_str());
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
  path_.clear();
}

std::vector<std::string> remove_left_marks(const std::string& folder, std::string_view suffix) {
  namespace fs = std::filesystem;
  std::vector<std::string> removed;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) return removed;
  for (const fs::directory_entry& e : it) {
    const std::string leaf = e.path().filename().string();
    if (leaf.size() <= suffix.size() || !leaf.ends_with(suffix)) continue;
    const std::string path = folder.empty() ? leaf : (fs::path(folder) / leaf).string();
    LockMark mark;
    if (mark.take(path, /*make=*/false) != LockMark::Outcome::Held) continue;
    mark.release();
    removed.push_back(path);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

}  // namespace kebo
