// How widely the files this run makes may be read. What the run writes (a
// saved data file, a result file, an imported matrix, the log) holds what it
// read; so no file it makes or replaces may be read by more users than every
// file it read allows. Each regular file of data read is noted (its owner,
// group, mode and ACL, and its name for the lines); a file the run makes or
// replaces then gives:
//   its group's bits only where its group could read every file read;
//   the others' bits only where the others could;
//   each user or group its ACL names (inherited from the folder's default
//   ACL, or kept from the file replaced) its entry only where that user
//   (every member of that group) could read every file read;
//   to the owner of a file it replaces (and to that file's group) the file
//   back only where that user (that group) could read every file read.
// Who could read a file read is judged with its ACL where it has one: a
// named user or group that may not read it counts as one that may not, and
// the mask limits every named entry and the group's. The owner's own bits
// are never taken away. Files that hold the run's own choices (KEBO.STS,
// the menu files) are no data: reading them narrows nothing. The state is
// one per run, safe to use from any thread, and nothing of it is kept
// between runs.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/files/file_acl.h"

namespace kebo {

// What a file read holds, for the rule.
enum class ReadHolds {
  Data,     // the user's data (a data file, a matrix, a names file): it narrows what the run writes
  Choices,  // the run's own choices (KEBO.STS, the menu files): it narrows nothing
};

// A regular file whose status is ST was read under NAME (as the lines name
// it), open as FD: the files the run makes or replaces from now on give no
// one more than it allows, as its mode and its ACL grant. Anything but a
// regular file is passed over; a file whose ACL cannot be read counts as
// its owner's alone.
void note_file_read(int fd, const struct stat& st, const std::string& name);
// The same for a file that grants ACCESS (its mode alone when not given).
void note_file_read(const struct stat& st, const std::string& name, const FileAccess* access = nullptr);

// ACCESS (what a file would get without the rule) as far as what the run
// has read allows for a file whose group is GROUP: the group's bits cleared
// unless GROUP could read every file read, the others' unless the others
// could, each named entry taken away unless its user (every member of its
// group) could; the mask narrowed to what is left where an entry went. LOST
// (when given) receives what was taken away: the named entries as they
// were, and the group's and the others' entries where they held anything.
FileAccess allowed_access(const FileAccess& access, gid_t group, std::vector<AclEntry>* lost = nullptr);

// MODE (permission bits, with any set-id or sticky bits) as far as what the
// run has read allows for a file without an ACL whose group is GROUP.
mode_t allowed_mode(mode_t mode, gid_t group);

// Whether the user USER (the group GROUP) could read every file the run
// read: the running user and root always could.
bool user_reads_all(uid_t user);
bool group_reads_all(gid_t group);

// Whether the user USER (every member of the group GROUP) may read a file
// of owner OWNER and group FILE_GROUP that grants ACCESS, judged as the
// files read are (its owner and root always may; the running user here as
// any other).
bool user_may_read(uid_t user, uid_t owner, gid_t file_group, const FileAccess& access);
bool group_may_read(gid_t group, uid_t owner, gid_t file_group, const FileAccess& access);

// The name of the first file read that USER (GROUP, the others of a file
// whose group is GROUP) could not read; empty where there is none.
std::string first_unread_by_user(uid_t user);
std::string first_unread_by_group(gid_t group);
std::string first_unread_by_others(gid_t group);

// The mode a new file is given by the process's file mode mask, read
// without changing the mask (which another thread may rely on): 0666 less
// the mask; where /proc cannot be used, less the mask the process started
// with (read once, before any thread).
mode_t new_file_mode();

// Back to nothing read (for tests).
void forget_files_read();

}  // namespace kebo
