#include "platform/files/private_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/file_acl.h"
#include "platform/files/write_steps.h"

namespace kebo::write_steps {

FileId id_of(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }

bool id_at(int dir, const std::string& leaf, FileId& id) {
  struct stat st {};
  if (fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  id = id_of(st);
  return true;
}

bool move_no_replace(int from_dir, const std::string& from, int to_dir, const std::string& to) {
  if (rename_no_replace_at(from_dir, from.c_str(), to_dir, to.c_str()) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a link never takes a name in use.
  // (Without links too, errno says the link's failure: the cause said.)
  if (link_at(from_dir, from.c_str(), to_dir, to.c_str()) != 0) return false;
  unlinkat(from_dir, from.c_str(), 0);
  return true;
}

namespace {

// Names tried for a private folder: taken ones (EEXIST) are passed over,
// and names at which another program put things of its own are left to it.
constexpr int NAME_TRIES = 100;
constexpr int DISTURBED_TRIES = 8;

// Whether the name `leaf` of the folder `dir` holds the file `id`.
bool holds(int dir, const std::string& leaf, const FileId& id) {
  FileId now;
  return id_at(dir, leaf, now) && now == id;
}

// A copy of the file open as `in` (of owner, group and mode `old`, and its
// ACL) as the new file `leaf` of the folder `dir`, flushed; its descriptor
// (open, so that its identity holds), or -1 (nothing left) when it cannot
// be made.
int copy_into(int in, const struct stat& old, int dir, const std::string& leaf) {
  FileAccess access;
  if (!access_of(in, old, access)) return -1;
  const int out = openat(dir, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return -1;
  bool ok = true;
  char block[1 << 14];
  for (off_t at = 0;;) {
    const ssize_t n = pread(in, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!write_all(out, block, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
    at += n;
  }
  ok = ok && copy_owner_and_mode(out, old, access) && flush_to_disk(out) == 0;
  if (!ok) {
    unlinkat(dir, leaf.c_str(), 0);
    close(out);
    return -1;
  }
  return out;
}

}  // namespace

void let_go(int dir, const std::string& leaf) {
  struct stat st {};
  if (fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISLNK(st.st_mode) || (!S_ISDIR(st.st_mode) && st.st_nlink > 1)) unlinkat(dir, leaf.c_str(), 0);
}

PrivateFolder::~PrivateFolder() {
  if (fd_ < 0) return;
  // Removed by its name only while the name is this folder; a folder that
  // still holds something (another user's, which could not be let go) stays.
  if (holds(dir_, leaf_, id_)) unlinkat(dir_, leaf_.c_str(), AT_REMOVEDIR);
  close(fd_);
}

bool PrivateFolder::make(int dir, const std::string& folder, const std::string& stem) {
  why_.clear();
  int disturbed = 0;
  int exhausted = 0;  // the error of the last open, where no descriptor or memory was left
  for (int tries = 0; tries < NAME_TRIES && disturbed < DISTURBED_TRIES; ++tries) {
    const std::string leaf = stem + std::string(TEMP_MARK) + random_tail();
    // A descriptor held back for its opening: a folder is made only where
    // it can then be opened, for one that could not be is not known to be
    // the run's own and stays. No descriptor left is said at once.
    const int spare = fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) {
      why_ = std::strerror(errno);
      return false;
    }
    if (mkdirat(dir, leaf.c_str(), 0700) != 0) {
      const int err = errno;
      close(spare);
      if (err == EEXIST) continue;
      why_ = std::strerror(err);
      return false;
    }
    step_done(WriteStep::FolderMade, dir, leaf);
    close(spare);
    // Opened without following a link, and the run's own only once that is
    // known: a folder of the running user's that no other run holds (locked
    // here), made here and not swapped for another between the calls. Only
    // then is its mode set, and it is taken where no one else may change a
    // name in it (a file system that keeps no modes, such as FAT, shows its
    // own; it is taken when that lets no one else write). Anything else at
    // the name is neither changed nor removed: it is left to whoever put it
    // there, and another name is tried; a folder of the run's own that is
    // not taken is removed (empty, nothing is lost with it).
    const int fd = openat(dir, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // No descriptor or memory left is no other program's doing: where every
    // try ends so, that cause is said.
    exhausted = fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOMEM) ? errno : 0;
    struct stat st {};
    const bool own = fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
                     flock(fd, LOCK_EX | LOCK_NB) == 0;
    const FileId made = id_of(st);
    if (!own || fchmod(fd, 0700) != 0 || fstat(fd, &st) != 0 || (st.st_mode & 022) != 0) {
      if (own && holds(dir, leaf, made)) unlinkat(dir, leaf.c_str(), AT_REMOVEDIR);
      if (fd >= 0) close(fd);
      ++disturbed;
      continue;
    }
    dir_ = dir;
    fd_ = fd;
    leaf_ = leaf;
    path_ = joined(folder, leaf);
    id_ = id_of(st);
    return true;
  }
  why_ = exhausted != 0  ? std::string(std::strerror(exhausted))
         : disturbed > 0 ? "another program put things of its own at the names tried"
                         : "no free name was found";
  return false;
}

Placed place(PrivateFolder& p, const std::string& from, const FileId& mine, int to_dir, const std::string& to_folder,
             const std::string& to, const FileId* was, bool rename_seam, std::string* keep_was) {
  // What the name holds is linked into the private folder first, where it
  // stays what it is: the name can be given it back, and it must be what
  // the name held when the write began.
  const std::string aside = from + ".was";
  bool kept_aside = false;
  if (was != nullptr) {
    if (linkat(to_dir, to.c_str(), p.fd(), aside.c_str(), 0) == 0) {
      kept_aside = true;
      if (!holds(p.fd(), aside, *was)) {
        unlinkat(p.fd(), aside.c_str(), 0);
        return Placed::NameChanged;
      }
    } else if (!holds(to_dir, to, *was)) {  // no links here (or a folder): looked at only
      return Placed::NameChanged;
    }
  }
  auto drop_aside = [&] {
    if (kept_aside && holds(p.fd(), aside, *was)) unlinkat(p.fd(), aside.c_str(), 0);
  };
  // What the rename moves: in a private folder, what was checked there.
  FileId moved;
  const bool known = id_at(p.fd(), from, moved);
  bool renamed = false;
  if (was == nullptr && !renamer_installed()) {
    renamed = move_no_replace(p.fd(), from, to_dir, to);
    if (!renamed && errno == EEXIST) return Placed::NameChanged;
  } else {
    renamed = rename_at(p.fd(), p.path(), from, to_dir, to_folder, to);
  }
  if (!renamed) {
    const int err = errno;  // the rename's cause, for the lines
    drop_aside();
    errno = err;
    return Placed::NotRenamed;
  }
  if (rename_seam) step_done(WriteStep::Rename, to_dir, to);
  if (holds(to_dir, to, mine)) {
    // Renamed over another name of the same file, the rename leaves both.
    if (holds(p.fd(), from, mine)) unlinkat(p.fd(), from.c_str(), 0);
    if (keep_was != nullptr && kept_aside && holds(p.fd(), aside, *was)) {
      *keep_was = aside;
      return Placed::Done;
    }
    drop_aside();
    return Placed::Done;
  }
  if (known && !(moved == mine) && holds(to_dir, to, moved)) {
    // The rename moved what another user had put in the private folder:
    // out of the name again, and the name given back what it held.
    if (move_no_replace(to_dir, to, p.fd(), from)) {
      if (kept_aside) move_no_replace(p.fd(), aside, to_dir, to);
      let_go(p.fd(), from);
    }
    drop_aside();
    return Placed::Foreign;
  }
  drop_aside();
  return Placed::After;
}

Placed make_backup(int dir, const std::string& leaf, const FileId& old, const struct stat& old_st, PrivateFolder& p,
                   int backup_dir, const std::string& backup_folder, const std::string& backup_leaf,
                   Aside* older_aside) {
  // The earlier file under the backup's name in the private folder: a link
  // to it, checked to be that file, or where the file system makes no link
  // a copy of it, read from the file checked to be it.
  FileId step;
  int copy = -1;
  if (link_at(dir, leaf.c_str(), p.fd(), backup_leaf.c_str()) == 0) {
    if (!holds(p.fd(), backup_leaf, old)) {
      unlinkat(p.fd(), backup_leaf.c_str(), 0);
      return Placed::NameChanged;
    }
    step = old;
  } else {
    const int in = openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno == ENOENT || errno == ELOOP ? Placed::NameChanged : Placed::NotRenamed;
    struct stat st {};
    if (fstat(in, &st) != 0 || !(id_of(st) == old)) {
      close(in);
      return Placed::NameChanged;
    }
    copy = copy_into(in, old_st, p.fd(), backup_leaf);
    close(in);
    struct stat made {};
    if (copy < 0 || fstat(copy, &made) != 0) {
      if (copy >= 0) {
        unlinkat(p.fd(), backup_leaf.c_str(), 0);
        close(copy);
      }
      return Placed::NotRenamed;
    }
    step = id_of(made);
  }
  step_done(WriteStep::BackupStep, p.fd(), backup_leaf);
  FileId older;
  const bool had_older = id_at(backup_dir, backup_leaf, older);
  // Something put at the backup's name since the save looked at it that is
  // no regular file and no link (a FIFO, a device) is never replaced.
  struct stat there {};
  const bool no_file = had_older && fstatat(backup_dir, backup_leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                       !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode);
  std::string aside;
  const Placed placed = no_file ? Placed::Foreign
                                : place(p, backup_leaf, step, backup_dir, backup_folder, backup_leaf,
                                        had_older ? &older : nullptr, false, older_aside != nullptr ? &aside : nullptr);
  if (older_aside != nullptr) *older_aside = Aside{aside, older, step};
  // Whatever is left of the step in the private folder goes: it is the
  // earlier file's second name, or a copy of it.
  if (holds(p.fd(), backup_leaf, step)) unlinkat(p.fd(), backup_leaf.c_str(), 0);
  if (copy >= 0) close(copy);
  return placed;
}

Placed put_back(PrivateFolder& p, const Aside& a, int backup_dir, const std::string& backup_folder,
                const std::string& backup_leaf) {
  return place(p, a.leaf, a.older, backup_dir, backup_folder, backup_leaf, &a.placed);
}

std::string keep_aside(PrivateFolder& p, const Aside& a, int backup_dir, const std::string& backup_folder,
                       const std::string& backup_leaf) {
  if (a.leaf.empty() || !holds(p.fd(), a.leaf, a.older)) return {};
  for (int tries = 0; tries < NAME_TRIES; ++tries) {
    const std::string kept = backup_leaf + std::string(KEPT_MARK) + random_tail();
    if (move_no_replace(p.fd(), a.leaf, backup_dir, kept)) {
      flush_to_disk(backup_dir);
      return joined(backup_folder, kept);
    }
    if (errno != EEXIST) break;
  }
  return joined(p.path(), a.leaf);
}

}  // namespace kebo::write_steps
