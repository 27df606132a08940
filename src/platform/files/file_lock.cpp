#include "platform/files/file_lock.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/files/file_names.h"
#include "platform/interrupt_note.h"

namespace kebo {

namespace {

constexpr int POLL_MS = 10;  // pause between two tries while another run holds the lock
// How long an unsigned lock file is waited on before it is taken for a
// user's file: a run that has just made its mark signs it at once.
constexpr int UNSIGNED_GRACE_MS = 200;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

namespace {

// Where the lock of a write of the looked-at name lies: beside the file the
// write replaces (through its links, as the writer finds it), or beside the
// name itself where there is no file yet or where the name passes through
// another user's link (not written through). The folder as the look holds
// it (-1 where the look reached none), the mark's name there, and its name
// with the folder part.
struct LockPlace {
  int dir = -1;
  std::string leaf, shown;
};

LockPlace lock_place(const ResolvedName& target) {
  LockPlace at;
  std::filesystem::path where(target.name());
  if (target.kind() == WrittenFile::Kind::File && !target.found().leaf.empty() && !target.refused()) {
    where = std::filesystem::path(target.found().folder) / target.found().leaf;
    at.dir = target.folder_fd();
  } else {
    at.dir = target.name_folder_fd();
  }
  at.leaf = lower(where.filename().string()) + ".lock";
  at.shown = where.parent_path().empty() ? at.leaf : (where.parent_path() / at.leaf).string();
  return at;
}

}  // namespace

std::string lock_file_name(const std::string& name) { return lock_place(resolve_name(name)).shown; }

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept : mark_(std::move(other.mark_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) mark_ = std::move(other.mark_);
  return *this;
}

void FileLock::release() { mark_.release(); }

FileLock FileLock::take(const std::string& name, std::string& why, int wait_ms,
                       const std::function<void(const std::string& lock_file)>& waiting) {
  return take(resolve_name(name), why, wait_ms, waiting);
}

FileLock FileLock::take(const ResolvedName& target, std::string& why, int wait_ms,
                       const std::function<void(const std::string& lock_file)>& waiting) {
  why.clear();
  FileLock lock;
  const LockPlace at = lock_place(target);
  const std::string& path = at.shown;
  int waited = 0;
  int unsigned_for = 0;  // how long the mark has been found unsigned in a row
  bool said_waiting = false;
  for (;;) {
    // Only in the folder the look holds: where it reached none (a folder
    // missing, or passed through a link not followed), no mark is made.
    const LockMark::Outcome got =
        at.dir >= 0 ? lock.mark_.take_at(at.dir, at.leaf, path) : LockMark::Outcome::CannotMake;
    if (got == LockMark::Outcome::Held) return lock;
    if (got == LockMark::Outcome::CannotMake) {
      const int err = lock.mark_.error() != 0 ? lock.mark_.error()
                      : target.found().error != 0 ? target.found().error
                                                : ENOENT;
      why = "the lock file " + path + " cannot be made: " + std::strerror(err);
      return lock;
    }
    if (got == LockMark::Outcome::NotOurs) {
      if (unsigned_for >= std::min(wait_ms, UNSIGNED_GRACE_MS)) {
        why = "the lock file " + path + " is not one this program made";
        return lock;
      }
      unsigned_for += POLL_MS;
    } else {
      unsigned_for = 0;
      if (waited >= wait_ms) {
        why = "another run holds the lock file " + path;
        return lock;
      }
      if (waiting && !said_waiting) waiting(path);
      said_waiting = true;
    }
    // The wait is a safe point: a Ctrl-C stops the command here, with
    // nothing written yet.
    interruption_point();
    usleep(POLL_MS * 1000);
    waited += POLL_MS;
  }
}

}  // namespace kebo
