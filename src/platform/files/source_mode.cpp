#include "platform/files/source_mode.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

namespace kebo {

namespace {

// One file read, as its status gave it.
struct Read {
  dev_t dev;
  ino_t ino;
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::string name;
};

// The files read so far, under one lock: the run reads on one thread, but
// any thread may make a file (tests make logs from many at once).
struct Reads {
  std::mutex lock;
  std::vector<Read> list;
};

Reads& reads() {
  static Reads held;
  return held;
}

// Whether USER is a member of GROUP (its own group or a supplementary one):
// 1 yes, 0 no, -1 not known (no such user in the user database).
int member_of(uid_t user, gid_t group) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE) buffer.resize(buffer.size() * 2);
  if (found == nullptr) return -1;
  if (found->pw_gid == group) return 1;
  std::vector<gid_t> groups(32);
  for (;;) {
    int count = static_cast<int>(groups.size());
    if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      break;
    }
    if (count <= static_cast<int>(groups.size())) return -1;
    groups.resize(static_cast<std::size_t>(count));
  }
  return std::find(groups.begin(), groups.end(), group) != groups.end() ? 1 : 0;
}

// Whether the user could read the file READ: its owner (who may always give
// itself the read), root, the running user (who did read it), else as its
// group's or the others' bits let it; where its membership of the file's
// group is not known, only where both let it.
bool user_reads(uid_t user, const Read& r) {
  if (user == 0 || user == geteuid() || user == r.owner) return true;
  const bool group = (r.mode & S_IRGRP) != 0, others = (r.mode & S_IROTH) != 0;
  if (group == others) return group;
  const int member = member_of(user, r.group);
  return member < 0 ? false : member == 1 ? group : others;
}

// Whether every member of GROUP could read it: its group's bits where it is
// the file's group; elsewhere a member may be in the file's group or not,
// so both bits must let it.
bool group_reads(gid_t group, const Read& r) {
  if ((r.mode & S_IRGRP) == 0) return false;
  return r.group == group || (r.mode & S_IROTH) != 0;
}

// Whether every user outside GROUP (the others of a file of that group)
// could read it: the others' bits, and, where the file's group is not
// GROUP, its group's bits too (an outsider may be of the file's group).
bool others_read(gid_t group, const Read& r) {
  if ((r.mode & S_IROTH) == 0) return false;
  return r.group == group || (r.mode & S_IRGRP) != 0;
}

template <typename Reads_>
std::string first_not(Reads_ reads_it) {
  Reads& all = reads();
  std::lock_guard<std::mutex> hold(all.lock);
  for (const Read& r : all.list)
    if (!reads_it(r)) return r.name;
  return {};
}

}  // namespace

void note_file_read(const struct stat& st, const std::string& name) {
  if (!S_ISREG(st.st_mode)) return;
  Read r{st.st_dev, st.st_ino, st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), name};
  Reads& all = reads();
  std::lock_guard<std::mutex> hold(all.lock);
  // A file read again as it was adds nothing: the list grows only with
  // what narrows differently.
  for (const Read& had : all.list)
    if (had.dev == r.dev && had.ino == r.ino && had.owner == r.owner && had.group == r.group && had.mode == r.mode)
      return;
  all.list.push_back(std::move(r));
}

mode_t allowed_mode(mode_t mode, gid_t group) {
  mode_t allowed = 07777;
  Reads& all = reads();
  std::lock_guard<std::mutex> hold(all.lock);
  for (const Read& r : all.list) {
    if (!group_reads(group, r)) allowed &= ~static_cast<mode_t>(S_IRWXG);
    if (!others_read(group, r)) allowed &= ~static_cast<mode_t>(S_IRWXO);
  }
  return mode & allowed;
}

bool user_reads_all(uid_t user) { return first_unread_by_user(user).empty(); }

bool group_reads_all(gid_t group) { return first_unread_by_group(group).empty(); }

// (A name read is never empty: a file is read by a name.)
std::string first_unread_by_user(uid_t user) {
  return first_not([user](const Read& r) { return user_reads(user, r); });
}

std::string first_unread_by_group(gid_t group) {
  return first_not([group](const Read& r) { return group_reads(group, r); });
}

std::string first_unread_by_others(gid_t group) {
  return first_not([group](const Read& r) { return others_read(group, r); });
}

mode_t new_file_mode() {
  // The mask as the system shows it ("Umask:\t0022"); reading it by
  // umask(2) would change it for a moment under every other thread.
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0600;
  char text[4096];
  std::size_t got = 0;
  for (ssize_t n; got < sizeof text - 1 && (n = read(fd, text + got, sizeof text - 1 - got)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  text[got] = '\0';
  const std::string_view all(text, got);
  const std::size_t at = all.find("\nUmask:");
  if (at == std::string_view::npos) return 0600;
  char* end = nullptr;
  const long mask = std::strtol(text + at + 7, &end, 8);
  if (end == text + at + 7 || mask < 0 || mask > 0777) return 0600;
  return static_cast<mode_t>(0666 & ~mask);
}

void forget_files_read() {
  Reads& all = reads();
  std::lock_guard<std::mutex> hold(all.lock);
  all.list.clear();
}

}  // namespace kebo
