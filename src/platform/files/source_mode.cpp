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

#include "platform/files/read_file.h"

namespace kebo {

namespace {

// One file read, as its status and its ACL gave it.
struct Read {
  dev_t dev;
  ino_t ino;
  uid_t owner;
  gid_t group;
  FileAccess access;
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

// The entries of a file read that a member of a group may be matched by:
// the file's group and each named group, each with whether it lets read
// (its permissions within the mask).
struct GroupEntry {
  gid_t group;
  bool reads;
};
std::vector<GroupEntry> group_entries(const Read& r) {
  const unsigned mask = r.access.mask();
  std::vector<GroupEntry> entries{{r.group, (r.access.own_group & mask & 4u) != 0}};
  for (const AclEntry& e : r.access.named)
    if (e.kind == AclKind::Group) entries.push_back({static_cast<gid_t>(e.id), (e.perm & mask & 4u) != 0});
  return entries;
}

bool others_bit(const Read& r) { return (r.access.mode & S_IROTH) != 0; }

// Whether EACH holds for every user named in the file read's ACL who may not
// read it (its owner and root aside, whom the entry does not stop).
template <typename Each>
bool every_kept_out_user(const Read& r, Each each) {
  const unsigned mask = r.access.mask();
  for (const AclEntry& e : r.access.named)
    if (e.kind == AclKind::User && (e.perm & mask & 4u) == 0 && e.id != r.owner && e.id != 0 && !each(e.id))
      return false;
  return true;
}

// Whether the user could read the file READ: its owner (who may always give
// itself the read), root, the running user (who did read it), else its own
// entry where the ACL names it, else as the entries of the groups it is of
// let it (one that lets is enough; one that matches and does not keeps it
// out), else the others' bits. Where its membership of a group is not known,
// only where that group's entry and the others' bits both let it.
bool user_reads(uid_t user, const Read& r, bool running_reads = true) {
  if (user == 0 || (running_reads && user == geteuid()) || user == r.owner) return true;
  const unsigned mask = r.access.mask();
  for (const AclEntry& e : r.access.named)
    if (e.kind == AclKind::User && e.id == user) return (e.perm & mask & 4u) != 0;
  const bool others = others_bit(r);
  const std::vector<GroupEntry> entries = group_entries(r);
  if (std::all_of(entries.begin(), entries.end(), [others](const GroupEntry& g) { return g.reads == others; }))
    return others;
  bool matched = false, unknown_keep_out = false;
  for (const GroupEntry& g : entries) {
    const int member = member_of(user, g.group);
    if (member == 1 && g.reads) return true;
    if (member == 1) matched = true;
    if (member < 0 && !g.reads) unknown_keep_out = true;
  }
  return !matched && others && !unknown_keep_out;
}

// Whether every member of GROUP could read it: no user its ACL keeps out
// may be a member; then its entry for GROUP (the file's group's, or a named
// one) where it has one; elsewhere a member may be of any group it names or
// of none, so each of those entries and the others' bits must let it.
bool group_reads(gid_t group, const Read& r) {
  if (!every_kept_out_user(r, [group](unsigned user) { return member_of(user, group) == 0; })) return false;
  const std::vector<GroupEntry> entries = group_entries(r);
  for (const GroupEntry& g : entries)
    if (g.group == group) return g.reads;
  return others_bit(r) &&
         std::all_of(entries.begin(), entries.end(), [](const GroupEntry& g) { return g.reads; });
}

// Whether every user outside GROUP (the others of a file of that group)
// could read it: no user its ACL keeps out may be outside GROUP; the
// others' bits, and the entry of every group but GROUP (an outsider may be
// of that group).
bool others_read(gid_t group, const Read& r) {
  if (!every_kept_out_user(r, [group](unsigned user) { return member_of(user, group) == 1; })) return false;
  if (!others_bit(r)) return false;
  const std::vector<GroupEntry> entries = group_entries(r);
  return std::all_of(entries.begin(), entries.end(),
                     [group](const GroupEntry& g) { return g.group == group || g.reads; });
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

void note_file_read(const struct stat& st, const std::string& name, const FileAccess* access) {
  if (!S_ISREG(st.st_mode)) return;
  Read r{st.st_dev, st.st_ino, st.st_uid, st.st_gid,
         access != nullptr ? *access : FileAccess::of_mode(st.st_mode), name};
  Reads& all = reads();
  std::lock_guard<std::mutex> hold(all.lock);
  // A file read again as it was adds nothing: the list grows only with
  // what narrows differently.
  for (const Read& had : all.list)
    if (had.dev == r.dev && had.ino == r.ino && had.owner == r.owner && had.group == r.group &&
        had.access == r.access)
      return;
  all.list.push_back(std::move(r));
}

void note_file_read(int fd, const struct stat& st, const std::string& name) {
  if (!S_ISREG(st.st_mode)) return;
  FileAccess access;
  // An ACL that cannot be read (no memory) is taken as granting no one
  // but the owner: what the run writes is then narrowed the most.
  if (!access_of(fd, st, access)) access = FileAccess::of_mode(st.st_mode & ~static_cast<mode_t>(077));
  note_file_read(st, name, &access);
}

FileAccess allowed_access(const FileAccess& access, gid_t group, std::vector<AclEntry>* lost) {
  FileAccess out = access;
  out.named.clear();
  Reads& all = reads();
  std::lock_guard<std::mutex> hold(all.lock);
  auto every = [&all](auto reads_it) {
    return std::all_of(all.list.begin(), all.list.end(), reads_it);
  };
  bool narrowed = false;
  for (const AclEntry& e : access.named) {
    const bool kept = e.kind == AclKind::User
                          ? every([&e](const Read& r) { return user_reads(static_cast<uid_t>(e.id), r); })
                          : every([&e](const Read& r) { return group_reads(static_cast<gid_t>(e.id), r); });
    if (kept) {
      out.named.push_back(e);
    } else {
      narrowed = true;
      if (lost != nullptr) lost->push_back(e);
    }
  }
  const unsigned mask = access.mask();
  if (!every([group](const Read& r) { return group_reads(group, r); })) {
    if (lost != nullptr && (access.own_group & mask) != 0)
      lost->push_back(AclEntry{AclKind::OwnGroup, 0, access.own_group});
    narrowed = narrowed || (access.own_group & mask) != 0;
    out.own_group = 0;
  }
  if (!every([group](const Read& r) { return others_read(group, r); })) {
    if (lost != nullptr && (access.mode & 07) != 0) lost->push_back(AclEntry{AclKind::Others, 0, access.mode & 07u});
    out.mode &= ~static_cast<mode_t>(S_IRWXO);
  }
  if (narrowed) {
    // The mask no wider than what is left of the group class.
    unsigned left = out.own_group;
    for (const AclEntry& e : out.named) left |= e.perm;
    out.mode = static_cast<mode_t>((out.mode & ~static_cast<mode_t>(070)) | ((mask & left) << 3));
  }
  out.settle();
  return out;
}

mode_t allowed_mode(mode_t mode, gid_t group) {
  return allowed_access(FileAccess::of_mode(mode), group).mode | (mode & ~static_cast<mode_t>(07777));
}

bool user_may_read(uid_t user, uid_t owner, gid_t file_group, const FileAccess& access) {
  return user_reads(user, Read{0, 0, owner, file_group, access, {}}, /*running_reads=*/false);
}

bool group_may_read(gid_t group, uid_t owner, gid_t file_group, const FileAccess& access) {
  return group_reads(group, Read{0, 0, owner, file_group, access, {}});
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

namespace {

// The file mode mask the process started with, read by umask(2) while the
// process's static objects are made: before main, on its one thread, where
// setting the mask and setting it back changes nothing for anyone.
mode_t mask_at_start() {
  const mode_t mask = umask(077);
  umask(mask);
  return mask & 0777;
}
const mode_t START_MASK = mask_at_start();

}  // namespace

mode_t new_file_mode() {
  // The mask as the system shows it now ("Umask:\t0022"); reading it by
  // umask(2) would change it for a moment under every other thread. Where
  // /proc cannot be used, the mask the process started with: the program
  // never changes it.
  const mode_t at_start = static_cast<mode_t>(0666 & ~START_MASK);
  const int fd = open(proc_path("self/status").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return at_start;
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
  if (at == std::string_view::npos) return at_start;
  char* end = nullptr;
  const long mask = std::strtol(text + at + 7, &end, 8);
  if (end == text + at + 7 || mask < 0 || mask > 0777) return at_start;
  return static_cast<mode_t>(0666 & ~mask);
}

void forget_files_read() {
  Reads& all = reads();
  std::lock_guard<std::mutex> hold(all.lock);
  all.list.clear();
}

}  // namespace kebo
