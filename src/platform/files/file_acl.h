// Access to a file as the system grants it: its permission bits and, where
// it has one, its POSIX ACL (named users and groups, limited by the ACL's
// mask, which the mode shows as the group's bits). The one place that reads
// and gives ACLs, through the system's ACL library and always on open
// descriptors; a folder's default ACL, which the library reads by path
// alone, is decoded here from its extended attribute read on the folder's
// descriptor. A file system without ACLs gives and takes the mode alone.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace kebo {

// An entry of an ACL other than the owner's: a named user or group, the
// file's own group, the others. PERM holds read 4, write 2, execute 1.
enum class AclKind { User, Group, OwnGroup, Others };
struct AclEntry {
  AclKind kind = AclKind::User;
  unsigned id = 0;  // the user or group of a named entry
  unsigned perm = 0;
  bool operator==(const AclEntry&) const = default;
};

// What a file grants. MODE holds the permission bits with the set-id and
// sticky bits; where the ACL names users or groups, its group bits are the
// ACL's mask, which limits the file's group and every named entry. Without
// named entries the mode says it all (OWN_GROUP is then its group bits).
struct FileAccess {
  mode_t mode = 0;
  unsigned own_group = 0;  // the file's group's entry
  bool masked = false;     // the mode's group bits are a mask (an ACL with a mask)
  std::vector<AclEntry> named;  // named users (User) and groups (Group)

  static FileAccess of_mode(mode_t mode);
  // Whether it holds named entries (an ACL beyond the mode).
  bool extended() const { return !named.empty(); }
  // The mask every group-class entry is limited by (rwx without one).
  unsigned mask() const { return masked ? (mode >> 3) & 7u : 7u; }
  // The same access in the form the system keeps: without named entries no
  // mask (the group's bits are what the group may do).
  void settle();
  bool operator==(const FileAccess&) const = default;
};

// What the file open as FD, of status ST, grants. A descriptor that reads
// nothing (opened with O_PATH) is read through the file opened again for
// reading by the reopen in use (read_file.h's reopen_held_file, through
// /proc), or, where the file may not be read so or no descriptor is left,
// through /proc's link to it.
// False (errno set) where its ACL cannot be read: where no /proc can be used,
// errno is the reopen's (ENOENT), and the caller may read the file opened
// another way; a file system without ACLs gives the mode.
bool access_of(int fd, const struct stat& st, FileAccess& out);

// What open(2) gives a file it makes with CREATE_MODE in the folder open as
// DIR (AT_FDCWD: the current folder): the folder's default ACL applied to
// CREATE_MODE where the folder has one (the file mode mask then plays no
// part), else UMASKED (CREATE_MODE less the mask, as the caller read it).
// The default ACL is read on MADE_IN where given (a folder the run made in
// DIR and holds open for reading, such as a commit's private folder: a
// folder made inherits its folder's default ACL whole, and reading it there
// needs no descriptor, no read of DIR and no /proc); else on DIR opened for
// reading (no /proc needed, decoded from its extended attribute by hand, as
// the ACL library reads a default ACL by path alone), or, where it may not
// be opened so or no descriptor is left, through /proc. Where none of these
// can be used, the owner's bits of UMASKED alone (no more than any folder
// could give), and KNOWN (when given) is set false.
FileAccess new_file_access(int dir, mode_t create_mode, mode_t umasked, int made_in = -1, bool* known = nullptr);

// Gives the file open as FD the access: its ACL first (its named entries,
// or none, which takes away what the file had, inherited at its making),
// then its mode, so that at no moment it grants more than ACCESS. On a file
// system without ACLs the mode alone, its group's bits those of the file's
// group. False (errno set) when either fails.
bool give_access(int fd, const FileAccess& access);

// "rw-" for read and write.
std::string perm_text(unsigned perm);

}  // namespace kebo
