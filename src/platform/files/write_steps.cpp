#include "platform/files/write_steps.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/files/file_names.h"
#include "platform/files/read_file.h"
#include "platform/files/source_mode.h"

namespace kebo {

namespace fs = std::filesystem;

namespace {

Renamer renamer = nullptr;
FileCalls file_calls{};

}  // namespace

Renamer set_renamer(Renamer r) {
  Renamer previous = renamer;
  renamer = r;
  return previous;
}

FileCalls set_file_calls(const FileCalls& calls) {
  const FileCalls previous = file_calls;
  file_calls = calls;
  return previous;
}

namespace write_steps {

int give_owner(int fd, uid_t owner, gid_t group) {
  return file_calls.give_owner != nullptr ? file_calls.give_owner(fd, owner, group) : fchown(fd, owner, group);
}

int flush_to_disk(int fd) { return file_calls.flush != nullptr ? file_calls.flush(fd) : fsync(fd); }

int link_at(int from_dir, const char* from, int to_dir, const char* to) {
  return file_calls.link != nullptr ? file_calls.link(from_dir, from, to_dir, to, 0)
                                    : linkat(from_dir, from, to_dir, to, 0);
}

int rename_no_replace_at(int from_dir, const char* from, int to_dir, const char* to) {
  return file_calls.rename_no_replace != nullptr ? file_calls.rename_no_replace(from_dir, from, to_dir, to)
                                                 : renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE);
}

// A name relative to an open folder, as the path a renamer stand-in gets.
std::string joined(const std::string& folder, const std::string& leaf) {
  return folder.empty() ? leaf : (fs::path(folder) / leaf).string();
}

// Renames `from` to `to` within the folders open as `from_dir` and `to_dir`
// (through the renamer stand-in, by the paths, when one is installed).
bool rename_at(int from_dir, const std::string& from_folder, const std::string& from, int to_dir,
               const std::string& to_folder, const std::string& to) {
  if (renamer != nullptr) return renamer(joined(from_folder, from).c_str(), joined(to_folder, to).c_str()) == 0;
  return renameat(from_dir, from.c_str(), to_dir, to.c_str()) == 0;
}

// Six letters or digits for a temporary name.
std::string random_tail() {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  static std::mt19937_64 draw((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                              static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              static_cast<std::uint64_t>(getpid()));
  std::string tail(6, 'A');
  for (char& c : tail) c = letters[draw() % (sizeof letters - 1)];
  return tail;
}

// Whether `leaf` is `stem` followed by the temporary mark and six letters or
// digits; with `stem` empty, any name so ended.
bool temporary_of(const std::string& leaf, const std::string& stem) {
  constexpr std::size_t TAIL = 6;
  const std::size_t mark_at = leaf.size() >= TEMP_MARK.size() + TAIL ? leaf.size() - TAIL - TEMP_MARK.size() : 0;
  if (leaf.size() < TEMP_MARK.size() + TAIL + 1 || leaf.compare(mark_at, TEMP_MARK.size(), TEMP_MARK) != 0)
    return false;
  if (!stem.empty() && (mark_at != stem.size() || leaf.compare(0, stem.size(), stem) != 0)) return false;
  return std::all_of(leaf.end() - static_cast<std::ptrdiff_t>(TAIL), leaf.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Opens a folder for the names in it; -1 when it cannot be.
int open_folder(const std::string& folder) {
  return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int folder_at(int held) {
  if (held < 0) return -1;
  const int fd = openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 ? fd : fcntl(held, F_DUPFD_CLOEXEC, 0);
}

// Writes all of `size` bytes; false on a failed write.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = file_calls.write != nullptr ? file_calls.write(fd, data, size) : ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = 0;  // nothing written and no error given: no cause known
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void step_done(WriteStep step, int dir, const std::string& name) {
  if (file_calls.after_step != nullptr) file_calls.after_step(step, dir, name.c_str());
}

int create_temporary(int dir, const std::string& stem, std::string& leaf, mode_t* new_mode) {
  // The mode the text gets once whole, read before the file is made.
  if (new_mode != nullptr) *new_mode = new_file_mode();
  for (int tries = 0; tries < 100; ++tries) {
    leaf = stem + std::string(TEMP_MARK) + random_tail();
    // The owner's alone from open(2) on: no other user may open it at any
    // moment, also not before its text is whole.
    const int fd = openat(dir, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Locked while it is open, so that no run lists it as left over; the
    // lock goes with the descriptor (also when the run is killed).
    flock(fd, LOCK_EX | LOCK_NB);
    return fd;
  }
  return -1;
}

// The owner and group of `old` given to the open file `fd` where they could
// read every file the run read and the running user may give them (a user
// may give a file only a group of its own), the group alone where only it
// may be; then its mode and ACL. The mode comes after the owner, as a
// change of owner clears the set-id bits: so they are what the old file had.
bool take_owner_and_mode(int fd, const struct stat& old, const FileAccess& old_access, GivenBack* given,
                         bool access_unread) {
  const bool owner_ok = user_reads_all(old.st_uid), group_ok = group_reads_all(old.st_gid);
  const uid_t owner = owner_ok ? old.st_uid : static_cast<uid_t>(-1);
  const gid_t group = group_ok ? old.st_gid : static_cast<gid_t>(-1);
  if ((owner_ok || group_ok) && give_owner(fd, owner, group) != 0 && owner_ok && group_ok &&
      give_owner(fd, static_cast<uid_t>(-1), group) != 0) {
    // Neither may be given: the new file keeps the running user's own.
  }
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  std::vector<AclEntry> lost;
  const FileAccess access = allowed_access(old_access, now.st_gid, &lost);
  if (!give_access(fd, access)) return false;
  if (given != nullptr) {
    given->replaced = true;
    given->was_owner = old.st_uid;
    given->was_group = old.st_gid;
    given->was_mode = old.st_mode & 07777;
    given->owner = now.st_uid;
    given->group = now.st_gid;
    given->mode = access.mode;
    given->owner_withheld = !owner_ok && now.st_uid != old.st_uid;
    given->group_withheld = !group_ok && now.st_gid != old.st_gid;
    given->acl = old_access.extended();
    given->lost = std::move(lost);
    // An owner or group that could read it all and that the system would
    // not let the run give back: whether they may still read the new file.
    given->owner_not_given = owner_ok && now.st_uid != old.st_uid;
    given->group_not_given = group_ok && now.st_gid != old.st_gid;
    // Who could read the old file is judged by what it granted: where that
    // could not be read (OLD_ACCESS is its owner's bits alone, made up for
    // the new file), by its mode bits, which its status always shows.
    const FileAccess was = access_unread ? FileAccess::of_mode(old.st_mode) : old_access;
    given->owner_shut_out = given->owner_not_given && !user_may_read(old.st_uid, now.st_uid, now.st_gid, access);
    given->group_shut_out = given->group_not_given && group_may_read(old.st_gid, old.st_uid, old.st_gid, was) &&
                            !group_may_read(old.st_gid, now.st_uid, now.st_gid, access);
    given->access_unread = access_unread;
  }
  return true;
}

bool copy_owner_and_mode(int fd, const struct stat& old, const FileAccess& access) {
  if (give_owner(fd, old.st_uid, old.st_gid) != 0 && give_owner(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Neither may be given: the copy keeps the running user's own.
  }
  return give_access(fd, access);
}

bool give_new_access(int fd, const FileAccess& access) {
  struct stat now {};
  return fstat(fd, &now) == 0 && give_access(fd, allowed_access(access, now.st_gid));
}

bool kept_of(const std::string& leaf, const std::string& stem) {
  constexpr std::size_t TAIL = 6;
  if (leaf.size() < KEPT_MARK.size() + TAIL + 1) return false;
  const std::size_t mark_at = leaf.size() - TAIL - KEPT_MARK.size();
  if (leaf.compare(mark_at, KEPT_MARK.size(), KEPT_MARK) != 0) return false;
  if (!stem.empty() && (mark_at != stem.size() || leaf.compare(0, stem.size(), stem) != 0)) return false;
  return std::all_of(leaf.end() - static_cast<std::ptrdiff_t>(TAIL), leaf.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool names_open_file(int dir, const std::string& leaf, int fd) {
  struct stat open_st {}, named {};
  return fstat(fd, &open_st) == 0 && fstatat(dir, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(named.st_mode) && S_ISREG(open_st.st_mode) && named.st_dev == open_st.st_dev &&
         named.st_ino == open_st.st_ino;
}

bool renamer_installed() { return renamer != nullptr; }

namespace {

// Whether the files open as A and B hold the same bytes.
bool same_bytes(int a, int b) {
  char x[1 << 14], y[1 << 14];
  for (off_t at = 0;;) {
    const ssize_t n = pread(a, x, sizeof x, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    ssize_t m = 0;
    while (m < n) {
      const ssize_t got = pread(b, y + m, static_cast<std::size_t>(n - m), at + m);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      m += got;
    }
    if (n == 0) {
      char one;
      return pread(b, &one, 1, at) == 0;
    }
    if (std::memcmp(x, y, static_cast<std::size_t>(n)) != 0) return false;
    at += n;
  }
}

// A text kept earlier in the folder open as DIR under STEM's mark that holds
// the bytes of the file open as FD: the running user's own regular file that
// no one else may write (as keep_text makes them). Its name, or empty.
std::string kept_already(int dir, const std::string& stem, int fd) {
  struct stat own {};
  if (fstat(fd, &own) != 0) return {};
  const int listed = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return {};
  DIR* d = fdopendir(listed);
  if (d == nullptr) {
    close(listed);
    return {};
  }
  // Closed however the listing ends (a failed allocation among them).
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(d, closedir);
  std::string found;
  while (const dirent* e = readdir(d)) {
    const std::string leaf = e->d_name;
    if (!kept_of(leaf, stem)) continue;
    const int other = openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (other < 0) continue;
    struct stat st {};
    const bool same = fstat(other, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                      (st.st_mode & 077) == 0 && st.st_size == own.st_size && same_bytes(fd, other);
    close(other);
    if (same) {
      found = leaf;
      break;
    }
  }
  return found;
}

}  // namespace

std::string folder_now(int dir, const std::string& folder) {
  struct stat held {}, named {};
  if (fstat(dir, &held) != 0) return folder;
  if (stat(folder.empty() ? "." : folder.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino)
    return folder;
  std::string path(PATH_MAX, '\0');
  const ssize_t n = readlink(proc_path("self/fd/" + std::to_string(dir)).c_str(), path.data(), path.size());
  if (n <= 0 || path[0] != '/') return folder;
  path.resize(static_cast<std::size_t>(n));
  if (path.ends_with(" (deleted)")) return folder;
  return shown_path(path);
}

std::string keep_text(int dir, const std::string& given_folder, const std::string& stem, int fd, bool* earlier) {
  const std::string folder = folder_now(dir, given_folder);
  if (earlier != nullptr) *earlier = false;
  // One kept text is enough for one text: a write refused again with the
  // same text (the same data saved twice) names the earlier copy.
  const std::string before = kept_already(dir, stem, fd);
  if (!before.empty()) {
    if (earlier != nullptr) *earlier = true;
    return joined(folder, before);
  }
  for (int tries = 0; tries < 100; ++tries) {
    const std::string leaf = stem + std::string(KEPT_MARK) + random_tail();
    const int out = openat(dir, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    bool ok = fchmod(out, 0600) == 0;
    char block[1 << 14];
    for (off_t at = 0; ok;) {
      const ssize_t n = pread(fd, block, sizeof block, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      if (!write_all(out, block, static_cast<std::size_t>(n))) ok = false;
      at += n;
    }
    ok = ok && flush_to_disk(out) == 0;
    if (close(out) != 0) ok = false;
    if (!ok) {
      unlinkat(dir, leaf.c_str(), 0);
      return {};
    }
    return joined(folder, leaf);
  }
  return {};
}

}  // namespace write_steps

}  // namespace kebo
