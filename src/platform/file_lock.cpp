#include "platform/file_lock.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/file_names.h"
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

std::string lock_file_name(const std::string& name) {
  // Beside the file that a write of NAME replaces: through its links, as
  // the writer finds it; beside the name itself where there is no file yet,
  // or where the name passes through another user's link (not written
  // through).
  const WrittenFile target = written_file(name);
  std::filesystem::path where(name);
  if (target.kind == WrittenFile::Kind::File && !target.leaf.empty() && target.foreign_link.empty())
    where = std::filesystem::path(target.folder) / target.leaf;
  const std::string leaf = lower(where.filename().string()) + ".lock";
  return where.parent_path().empty() ? leaf : (where.parent_path() / leaf).string();
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept : mark_(std::move(other.mark_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) mark_ = std::move(other.mark_);
  return *this;
}

void FileLock::release() { mark_.release(); }

FileLock FileLock::take(const std::string& name, std::string& why, int wait_ms,
                       const std::function<void(const std::string& lock_file)>& waiting) {
  why.clear();
  FileLock lock;
  const std::string path = lock_file_name(name);
  int waited = 0;
  int unsigned_for = 0;  // how long the mark has been found unsigned in a row
  bool said_waiting = false;
  for (;;) {
    const LockMark::Outcome got = lock.mark_.take(path);
    if (got == LockMark::Outcome::Held) return lock;
    if (got == LockMark::Outcome::CannotMake) {
      why = "the lock file " + path + " cannot be made: " + std::strerror(lock.mark_.error());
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
