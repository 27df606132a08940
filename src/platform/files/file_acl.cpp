#include "platform/files/file_acl.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/read_file.h"

namespace kebo {

namespace {

// An ACL of the library's, freed however its use ends.
struct AclFree {
  void operator()(void* p) const { acl_free(p); }
};
using Acl = std::unique_ptr<struct __acl_ext, AclFree>;

// The path through which /proc reaches the open descriptor FD itself (never
// a name another program could change).
std::string fd_path(int fd) { return proc_path("self/fd/" + std::to_string(fd)); }

bool unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

unsigned perm_of(acl_entry_t entry) {
  acl_permset_t set = nullptr;
  if (acl_get_permset(entry, &set) != 0) return 0;
  return (acl_get_perm(set, ACL_READ) == 1 ? 4u : 0u) | (acl_get_perm(set, ACL_WRITE) == 1 ? 2u : 0u) |
         (acl_get_perm(set, ACL_EXECUTE) == 1 ? 1u : 0u);
}

// The entries of ACL as an access; the mode's set-id and sticky bits from
// MODE. Its base entries (owner, group, others, mask) are read whatever
// their order.
bool from_acl(acl_t acl, mode_t mode, FileAccess& out, unsigned* mask_perm = nullptr) {
  out = FileAccess{};
  unsigned owner = 0, group = 0, others = 0, mask = 0;
  bool has_mask = false;
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    if (acl_get_tag_type(entry, &tag) != 0) return false;
    const unsigned perm = perm_of(entry);
    switch (tag) {
      case ACL_USER_OBJ:
        owner = perm;
        break;
      case ACL_GROUP_OBJ:
        group = perm;
        break;
      case ACL_OTHER:
        others = perm;
        break;
      case ACL_MASK:
        mask = perm;
        has_mask = true;
        break;
      case ACL_USER:
      case ACL_GROUP: {
        void* qualifier = acl_get_qualifier(entry);
        if (qualifier == nullptr) return false;
        const unsigned id = tag == ACL_USER ? static_cast<unsigned>(*static_cast<uid_t*>(qualifier))
                                            : static_cast<unsigned>(*static_cast<gid_t*>(qualifier));
        acl_free(qualifier);
        out.named.push_back(AclEntry{tag == ACL_USER ? AclKind::User : AclKind::Group, id, perm});
        break;
      }
      default:
        break;
    }
  }
  out.own_group = group;
  out.masked = has_mask;
  out.mode = static_cast<mode_t>((mode & 07000) | (owner << 6) | ((has_mask ? mask : group) << 3) | others);
  if (mask_perm != nullptr) *mask_perm = has_mask ? mask : group;
  return true;
}

bool add_entry(acl_t* acl, acl_tag_t tag, unsigned perm, const void* qualifier = nullptr) {
  acl_entry_t entry = nullptr;
  acl_permset_t set = nullptr;
  if (acl_create_entry(acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0) return false;
  if (qualifier != nullptr && acl_set_qualifier(entry, qualifier) != 0) return false;
  if (acl_get_permset(entry, &set) != 0 || acl_clear_perms(set) != 0) return false;
  if ((perm & 4) != 0 && acl_add_perm(set, ACL_READ) != 0) return false;
  if ((perm & 2) != 0 && acl_add_perm(set, ACL_WRITE) != 0) return false;
  if ((perm & 1) != 0 && acl_add_perm(set, ACL_EXECUTE) != 0) return false;
  return acl_set_permset(entry, set) == 0;
}

// The ACL that holds ACCESS (settled: a mask only with named entries).
Acl acl_for(const FileAccess& a) {
  Acl acl(acl_init(static_cast<int>(a.named.size()) + 4));
  if (!acl) return acl;
  acl_t raw = acl.get();
  bool ok = add_entry(&raw, ACL_USER_OBJ, (a.mode >> 6) & 7u) && add_entry(&raw, ACL_GROUP_OBJ, a.own_group) &&
            add_entry(&raw, ACL_OTHER, a.mode & 7u);
  if (ok && a.extended()) ok = add_entry(&raw, ACL_MASK, (a.mode >> 3) & 7u);
  for (const AclEntry& e : a.named) {
    if (!ok) break;
    if (e.kind == AclKind::User) {
      const uid_t user = e.id;
      ok = add_entry(&raw, ACL_USER, e.perm, &user);
    } else {
      const gid_t group = e.id;
      ok = add_entry(&raw, ACL_GROUP, e.perm, &group);
    }
  }
  acl.release();
  acl.reset(raw);  // (acl_create_entry may have moved it)
  if (!ok) acl.reset();
  return acl;
}

// The default ACL of the folder open for reading as FD, decoded from its
// extended attribute. The system's ACL library reads a default ACL only by
// a path (acl_get_file), which for a folder held by a descriptor means
// /proc; the attribute read on the descriptor itself needs neither /proc
// nor a name. It holds the ACL in the system's own form: a version 2, then
// for each entry its tag, its permissions and its id, little-endian; the
// tags are the library's. An ACL longer than the first buffer is read again
// at the size the system gives. An empty ACL where the folder has none;
// null (errno set) where it cannot be read.
Acl default_acl_on(int fd) {
  static constexpr char NAME[] = "system.posix_acl_default";
  std::vector<unsigned char> raw(4 + 8 * 16);
  ssize_t n = -1;
  for (int tries = 0; tries < 4; ++tries) {
    n = fgetxattr(fd, NAME, raw.data(), raw.size());
    if (n >= 0 || errno != ERANGE) break;
    const ssize_t need = fgetxattr(fd, NAME, nullptr, 0);
    if (need < 0) break;
    raw.resize(static_cast<std::size_t>(need) + 8);  // (it may grow in between: asked again)
  }
  if (n < 0 && errno == ENODATA) return Acl(acl_init(0));
  if (n < 0) return Acl();
  auto at = [&raw](std::size_t i, int bytes) {
    unsigned long value = 0;
    for (int b = bytes - 1; b >= 0; --b) value = (value << 8) | raw[i + static_cast<std::size_t>(b)];
    return value;
  };
  const std::size_t size = static_cast<std::size_t>(n);
  if (size < 4 || (size - 4) % 8 != 0 || at(0, 4) != 2) {
    errno = EINVAL;
    return Acl();
  }
  Acl acl(acl_init(static_cast<int>((size - 4) / 8)));
  if (!acl) return acl;
  acl_t built = acl.get();
  bool ok = true;
  for (std::size_t i = 4; ok && i < size; i += 8) {
    const auto tag = static_cast<acl_tag_t>(at(i, 2));
    const auto perm = static_cast<unsigned>(at(i + 2, 2)) & 7u;
    if (tag == ACL_USER) {
      const auto user = static_cast<uid_t>(at(i + 4, 4));
      ok = add_entry(&built, tag, perm, &user);
    } else if (tag == ACL_GROUP) {
      const auto group = static_cast<gid_t>(at(i + 4, 4));
      ok = add_entry(&built, tag, perm, &group);
    } else if (tag == ACL_USER_OBJ || tag == ACL_GROUP_OBJ || tag == ACL_MASK || tag == ACL_OTHER) {
      ok = add_entry(&built, tag, perm);
    } else {
      ok = false;
    }
  }
  acl.release();
  acl.reset(built);  // (acl_create_entry may have moved it)
  if (!ok) {
    acl.reset();
    errno = EINVAL;
  }
  return acl;
}

// The default ACL of the folder open as DIR (O_PATH or not), read on the
// folder opened again for reading, from "." relative to DIR (no /proc
// needed). Null (errno set) where it cannot be read: EACCES where the folder
// may not be opened for reading, EMFILE where no descriptor is left.
Acl default_acl_of(int dir) {
  const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Acl();
  Acl acl = default_acl_on(fd);
  const int err = errno;
  close(fd);
  errno = err;
  return acl;
}

}  // namespace

FileAccess FileAccess::of_mode(mode_t mode) {
  FileAccess a;
  a.mode = mode & 07777;
  a.own_group = (mode >> 3) & 7u;
  return a;
}

void FileAccess::settle() {
  if (!named.empty()) {
    masked = true;
    return;
  }
  own_group &= mask();
  mode = static_cast<mode_t>((mode & ~static_cast<mode_t>(070)) | (own_group << 3));
  masked = false;
}

bool access_of(int fd, const struct stat& st, FileAccess& out) {
  errno = 0;
  Acl acl(acl_get_fd(fd));
  if (!acl && errno == EBADF) {
    // A descriptor that reads nothing (O_PATH): the file it holds opened
    // again for reading (never a name another program could change), and
    // the ACL read there; a file that may not be read so, or where no
    // descriptor is left for it, through /proc's link to the descriptor,
    // which asks neither. Where no /proc can be used, the reopen's error
    // (ENOENT) is the caller's to take.
    const int readable = reopen_held_file(fd, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (readable >= 0) {
      struct stat now {};
      if (fstat(readable, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
        errno = 0;
        acl.reset(acl_get_fd(readable));
      } else {
        errno = ESTALE;  // not the file held
      }
      const int err = errno;
      close(readable);
      errno = err;
    } else if (errno == EACCES || errno == EMFILE || errno == ENFILE) {
      acl.reset(acl_get_file(fd_path(fd).c_str(), ACL_TYPE_ACCESS));
    }
  }
  if (!acl) {
    if (!unsupported(errno)) return false;
    out = FileAccess::of_mode(st.st_mode);
    return true;
  }
  if (!from_acl(acl.get(), st.st_mode, out)) return false;
  return true;
}

FileAccess new_file_access(int dir, mode_t create_mode, mode_t umasked, int made_in, bool* known) {
  if (known != nullptr) *known = true;
  errno = 0;
  // A folder the run made in DIR holds DIR's default ACL as its own (a
  // folder made inherits it whole): read on it, open already, no
  // descriptor, no reading of DIR and no /proc is needed. Else the current
  // folder (AT_FDCWD) is read as ".", which the process holds; another on
  // the folder opened for reading, or, where it may not be opened so or no
  // descriptor is left for it, through /proc's link to its descriptor.
  Acl defaults;
  if (made_in >= 0) defaults = default_acl_on(made_in);
  if (!defaults && !unsupported(errno)) {
    errno = 0;
    defaults = dir == AT_FDCWD ? Acl(acl_get_file(".", ACL_TYPE_DEFAULT)) : default_acl_of(dir);
    if (!defaults && dir != AT_FDCWD && (errno == EACCES || errno == EMFILE || errno == ENFILE)) {
      errno = 0;
      defaults.reset(acl_get_file(fd_path(dir).c_str(), ACL_TYPE_DEFAULT));
    }
  }
  if (!defaults) {
    if (unsupported(errno)) return FileAccess::of_mode(umasked);
    // What the folder gives cannot be known: no more than any folder could.
    if (known != nullptr) *known = false;
    return FileAccess::of_mode(umasked & 0700);
  }
  FileAccess d;
  unsigned group_class = 0;
  if (acl_entries(defaults.get()) <= 0 || !from_acl(defaults.get(), 0, d, &group_class)) return FileAccess::of_mode(umasked);
  // As open(2) applies a default ACL: the owner's, the group class's (the
  // mask, or the group's entry without one) and the others' permissions
  // limited by the mode asked for; named entries as they are.
  const unsigned owner = (d.mode >> 6) & 7u & (create_mode >> 6);
  const unsigned others = d.mode & 7u & create_mode;
  const unsigned group = group_class & (create_mode >> 3) & 7u;
  if (!d.masked) d.own_group = group;
  d.mode = static_cast<mode_t>((owner << 6) | (group << 3) | others);
  d.settle();
  return d;
}

bool give_access(int fd, const FileAccess& wanted) {
  FileAccess a = wanted;
  a.settle();
  // The ACL first: where the file holds entries (inherited from its
  // folder's default ACL when it was made, with a mask that let none of
  // them in), a mode given before the ACL would let them in for a moment.
  errno = 0;
  Acl now(acl_get_fd(fd));
  const bool has_entries = now && acl_entries(now.get()) > 3;  // more than the owner, group and others
  if (!now && !unsupported(errno)) return false;
  if (a.extended() || has_entries) {
    Acl acl = a.extended() ? acl_for(a) : Acl(acl_from_mode(a.mode));
    if (!acl) return false;
    if (acl_set_fd(fd, acl.get()) != 0) {
      if (!unsupported(errno)) return false;
      // No ACLs here: the group's bits are what its own entry allows.
      a.mode = static_cast<mode_t>((a.mode & ~static_cast<mode_t>(070)) | ((a.own_group & a.mask()) << 3));
    }
  }
  return fchmod(fd, a.mode) == 0;
}

std::string perm_text(unsigned perm) {
  std::string text = "---";
  if ((perm & 4) != 0) text[0] = 'r';
  if ((perm & 2) != 0) text[1] = 'w';
  if ((perm & 1) != 0) text[2] = 'x';
  return text;
}

}  // namespace kebo
