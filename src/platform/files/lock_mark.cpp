#include "platform/files/lock_mark.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

namespace kebo {

namespace {

// Tries of one take: a mark given back or taken over between this run's
// steps sends it round again; more than a few such races in a row is taken
// as the mark being busy.
constexpr int TAKE_TRIES = 8;

// Whether the name LEAF of the folder open as DIR still holds, itself and
// not through a link, the file open on FD.
bool still_named(int fd, int dir, const std::string& leaf) {
  struct stat own {}, named {};
  return fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && fstatat(dir, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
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
    : fd_(std::exchange(other.fd_, -1)),
      dir_(std::exchange(other.dir_, -1)),
      error_(other.error_),
      path_(std::move(other.path_)),
      leaf_(std::move(other.leaf_)) {}

LockMark& LockMark::operator=(LockMark&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    dir_ = std::exchange(other.dir_, -1);
    error_ = other.error_;
    path_ = std::move(other.path_);
    leaf_ = std::move(other.leaf_);
  }
  return *this;
}

LockMark::Outcome LockMark::take(const std::string& path, bool make) {
  release();
  const std::filesystem::path p(path);
  const std::string folder = p.parent_path().string();
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    error_ = errno;
    return Outcome::CannotMake;
  }
  const Outcome got = take_at(dir, p.filename().string(), path, make);
  close(dir);
  return got;
}

LockMark::Outcome LockMark::take_at(int folder, const std::string& leaf, const std::string& path, bool make) {
  release();
  error_ = 0;
  const int dir = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (dir < 0) {
    error_ = errno;
    return Outcome::CannotMake;
  }
  auto kept = [&](int fd) {
    fd_ = fd;
    dir_ = dir;
    path_ = path;
    leaf_ = leaf;
    return Outcome::Held;
  };
  auto given_up = [&](Outcome why) {
    close(dir);
    return why;
  };
  for (int attempt = 0; attempt < TAKE_TRIES; ++attempt) {
    if (make) {
      const int fd = openat(dir, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        // Made here. Locked before it is signed: a run that opens it meanwhile
        // finds it unsigned and leaves it, and this lock waits for that run
        // to let go. Readable by all, so that other users' runs can wait on it.
        bool ok = flock(fd, LOCK_EX) == 0 && fchmod(fd, 0644) == 0;
        const ssize_t n = ok ? ::write(fd, SIGNATURE.data(), SIGNATURE.size()) : -1;
        ok = ok && n == static_cast<ssize_t>(SIGNATURE.size()) && still_named(fd, dir, leaf);
        if (!ok) {
          error_ = errno;
          if (still_named(fd, dir, leaf)) unlinkat(dir, leaf.c_str(), 0);
          close(fd);
          return given_up(Outcome::CannotMake);
        }
        return kept(fd);
      }
      if (errno != EEXIST) {
        error_ = errno;
        return given_up(Outcome::CannotMake);
      }
    }
    // A mark is there: held by a live run (locked), or left by a run that
    // was killed (unlocked), which is taken over. Only a regular file,
    // never through a link, never waiting on a FIFO.
    const int fd = openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) {
        if (!make) return given_up(Outcome::NotOurs);
        continue;  // given back meanwhile
      }
      if (errno == EACCES) return given_up(Outcome::Busy);  // another user's mark that this one may not read
      if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) {
        error_ = errno;  // no descriptor left: said with its own cause
        return given_up(Outcome::CannotMake);
      }
      return given_up(Outcome::NotOurs);
    }
    struct stat own {};
    if (fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)) {
      close(fd);
      return given_up(Outcome::NotOurs);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return given_up(Outcome::Busy);
    }
    // Locked; but the holder before may have removed its mark meanwhile, and
    // a lock on a removed mark holds nothing.
    if (!still_named(fd, dir, leaf)) {
      close(fd);
      continue;
    }
    if (!signed_mark(fd)) {
      close(fd);
      return given_up(Outcome::NotOurs);
    }
    return kept(fd);
  }
  return given_up(Outcome::Busy);
}

void LockMark::release() {
  if (fd_ < 0) return;
  // Removed while still locked, and only while the name still leads to this
  // mark: a run waiting on it finds, once it has the lock, that the name no
  // longer leads there, and makes its own.
  // Through the folder it was made in, whatever its path leads to now.
  if (still_named(fd_, dir_, leaf_)) unlinkat(dir_, leaf_.c_str(), 0);
  flock(fd_, LOCK_UN);
  close(fd_);
  close(dir_);
  fd_ = -1;
  dir_ = -1;
  path_.clear();
  leaf_.clear();
}

std::vector<std::string> remove_left_marks(const std::string& folder, std::string_view suffix) {
  std::vector<std::string> removed;
  // The folder opened once: its names are listed, and each mark taken and
  // removed, through that one descriptor, whatever its path leads to
  // meanwhile.
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return removed;
  const int listing = fcntl(dir, F_DUPFD_CLOEXEC, 0);
  DIR* names = listing >= 0 ? fdopendir(listing) : nullptr;
  if (names == nullptr) {
    if (listing >= 0) close(listing);
    close(dir);
    return removed;
  }
  // Both closed however the listing ends (a failed allocation among them).
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(names, closedir);
  const std::unique_ptr<const int, void (*)(const int*)> dir_closer(&dir, [](const int* fd) { close(*fd); });
  while (const dirent* e = readdir(names)) {
    const std::string leaf = e->d_name;
    if (leaf.size() <= suffix.size() || !leaf.ends_with(suffix)) continue;
    const std::string path = folder.empty() ? leaf : (std::filesystem::path(folder) / leaf).string();
    LockMark mark;
    if (mark.take_at(dir, leaf, path, /*make=*/false) != LockMark::Outcome::Held) continue;
    mark.release();
    removed.push_back(path);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

}  // namespace kebo
