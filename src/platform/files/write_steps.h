// The steps of a whole write (whole_file.h), each on open descriptors so that
// it acts on the file itself and not on whatever a name holds a moment later:
// the temporary made, the owner and mode given, the backup made, the
// temporary checked, the rename, the flush to disk. The system calls they
// make that tests need to fail or watch go through stand-ins (FileCalls, the
// renamer).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_acl.h"

namespace kebo {

// The mark every temporary file of a whole write carries after the name it
// stands in for: "<name>.kebo-tmp-" and six letters or digits. No file of the
// user's is expected to bear it, so leftover_temporaries lists only these.
// The private folder a commit makes beside the file bears it too.
inline constexpr std::string_view TEMP_MARK = ".kebo-tmp-";

// The mark of a text a write could not put in place (another program changed
// a name during the write, or the name no longer leads to the file the run
// read): "<name>.kept-" and six letters or digits, listed at the next load
// with a line of its own.
inline constexpr std::string_view KEPT_MARK = ".kept-";

// Stand-ins for the system calls of a whole write that tests make fail or
// watch: the owner given to the open temporary (fchown), the flush of a file
// or folder to disk (fsync), the hard link of the backup (linkat) and the
// writes of the text, of a backup copied and of a text kept (write: a full
// disk, ENOSPC, as a test has it). A member left null is the system's call. Returns the previous stand-ins;
// FileCalls{} puts the system's calls back.
// `after_step`, when set, is called after each step of a commit with the
// step done and where the file that step made or moved now is (an open
// folder and the name in it): a test can change what the names hold there,
// as another program might at that moment (and as only the running user
// or root can do in the run's private folder):
//   Temporary   the text written whole, in the file's folder under its
//               temporary name;
//   BackupStep  the earlier file linked or copied into the private folder
//               of the backup's folder, under the backup's name there,
//               before it takes the backup's name;
//   Backup      the backup made (or none asked for); the text in the
//               private folder of the file's folder, under the file's name;
//   Check       the text checked there, just before its rename;
//   Rename      the file's name given to the text (the file's folder, the
//               file's name), before it is checked;
//   Flush       the folder flushed (the same);
//   FolderMade  a private folder just made (the folder it is in, its
//               name there), before it is opened.
enum class WriteStep { Temporary, Backup, Check, Rename, Flush, BackupStep, FolderMade };
struct FileCalls {
  int (*give_owner)(int fd, uid_t owner, gid_t group) = nullptr;
  int (*flush)(int fd) = nullptr;
  int (*link)(int from_dir, const char* from, int to_dir, const char* to, int flags) = nullptr;
  // renameat2 with RENAME_NOREPLACE (a file system without it says EINVAL)
  int (*rename_no_replace)(int from_dir, const char* from, int to_dir, const char* to) = nullptr;
  ssize_t (*write)(int fd, const void* data, std::size_t size) = nullptr;
  void (*after_step)(WriteStep step, int dir, const char* name) = nullptr;
};
FileCalls set_file_calls(const FileCalls& calls);

// A stand-in for rename(2) (0 when done, as it returns): tests install one to
// make one chosen rename fail. Returns the previous stand-in; nullptr puts
// the system's rename back.
using Renamer = int (*)(const char* from, const char* to);
Renamer set_renamer(Renamer renamer);

// What a file that replaced another was given, against what the other had;
// `owner_withheld` and `group_withheld` where the owner or the group was
// not given back because it could not read every file the run read
// (source_mode.h), not because the running user may not give it. Where the
// other had an ACL (`acl`), `lost` holds the entries it had that the new
// file was not given (the group's and the others' among them), and the mode
// is said through them.
struct GivenBack {
  bool replaced = false;
  uid_t was_owner = 0, owner = 0;
  gid_t was_group = 0, group = 0;
  mode_t was_mode = 0, mode = 0;
  bool owner_withheld = false, group_withheld = false;
  bool acl = false;
  std::vector<AclEntry> lost;
  // The owner (the group) of the other could read every file the run read,
  // but the system would not let the running user give it to the new file
  // (another user's file, written through an ACL entry or the group's
  // bits): the new file is the running user's (in the running user's
  // group); `owner_shut_out` (`group_shut_out`) where that owner (every
  // member of that group) could read the other and may not read the new one.
  bool owner_not_given = false, group_not_given = false;
  bool owner_shut_out = false, group_shut_out = false;
  // What the other granted could not be read (no /proc, and the file not
  // readable by the running user): the new file was given its owner's bits
  // alone.
  bool access_unread = false;
};

namespace write_steps {

// Six letters or digits for a temporary name.
std::string random_tail();

// Whether `leaf` is `stem` followed by TEMP_MARK and six letters or digits;
// with `stem` empty, any name so ended.
bool temporary_of(const std::string& leaf, const std::string& stem);

// A name relative to an open folder, as the path a renamer stand-in gets.
std::string joined(const std::string& folder, const std::string& leaf);

// Opens a folder for the names in it; -1 when it cannot be.
int open_folder(const std::string& folder);
// A folder held open by a look (O_PATH) opened for its names and for the
// flush to disk, relative to that descriptor (never by a path); a copy of
// the look's own descriptor where the folder may be searched but not read.
int folder_at(int held);

// Writes all of `size` bytes; false on a failed write, with errno the
// system's error (0 where the system wrote nothing and gave none).
bool write_all(int fd, const char* data, std::size_t size);

// The stand-ins' calls: fchown, fsync, linkat and renameat2 with
// RENAME_NOREPLACE unless FileCalls replaces them.
int give_owner(int fd, uid_t owner, gid_t group);
int flush_to_disk(int fd);
int link_at(int from_dir, const char* from, int to_dir, const char* to);
int rename_no_replace_at(int from_dir, const char* from, int to_dir, const char* to);

// Renames `from` to `to` within the folders open as `from_dir` and `to_dir`
// (through the renamer stand-in, by the paths, when one is installed).
bool rename_at(int from_dir, const std::string& from_folder, const std::string& from, int to_dir,
               const std::string& to_folder, const std::string& to);

// The seam after each step (FileCalls::after_step); nothing when none is set.
void step_done(WriteStep step, int dir, const std::string& name);

// Creates a new file `stem` + TEMP_MARK + six characters in the folder open
// as `dir`, open for writing and locked (so that no run lists it as left
// over while it is open), readable and writable by its owner only from its
// creation (made so by open(2) itself: a default ACL of the folder it
// inherits then lets no entry in); -1 when none can be made. `leaf`
// receives its name; `new_mode` (when given) the mode a new file gets under
// the process's file mode mask (new_file_mode), given only once the text is
// whole.
int create_temporary(int dir, const std::string& stem, std::string& leaf, mode_t* new_mode = nullptr);

// The owner and group of `old` given to the open file `fd` where they could
// read every file the run read and the running user may give them (the
// group alone where only it may be); then what `old` grants (`old_access`:
// its mode and ACL), as far as what the run read allows for the group it
// has (after the owner, as a change of owner clears the set-id bits).
// GIVEN (when given) says what was given. With ACCESS_UNREAD, what `old`
// granted could not be read and `old_access` is its owner's bits alone:
// whether its group could read it is then judged by its mode bits.
bool take_owner_and_mode(int fd, const struct stat& old, const FileAccess& old_access, GivenBack* given = nullptr,
                         bool access_unread = false);

// The owner, group, mode and ACL of `old` (which grants `access`) given as
// they are to `fd`, a copy of that very file (a backup where no link can be
// made): it holds nothing its readers could not read before.
bool copy_owner_and_mode(int fd, const struct stat& old, const FileAccess& access);

// A new file open as `fd`, which without the rule would grant ACCESS (its
// folder's default ACL applied, or the mode the file mode mask gives),
// given what the run read allows for the group it has (its folder's, in a
// set-group-id folder).
bool give_new_access(int fd, const FileAccess& access);

// Whether `leaf` is `stem` followed by KEPT_MARK and six letters or digits;
// with `stem` empty, any name so ended.
bool kept_of(const std::string& leaf, const std::string& stem);

// Whether the name `leaf` of the folder `dir` is, itself and not through a
// link, the regular file open as `fd`. While `fd` is open its file's number
// cannot pass to another file, so a match is that file.
bool names_open_file(int dir, const std::string& leaf, int fd);

// The folder open as DIR, named as it can be found now: FOLDER (as the
// caller gave it) while that name still leads to this very folder, else the
// path the system gives the descriptor (shown_path), so that a file put in
// a folder another program renamed is named where it is.
std::string folder_now(int dir, const std::string& folder);

// Whether a renamer stand-in is installed (set_renamer).
bool renamer_installed();

// Where the text of the open file `fd` goes when it could not take its name:
// a copy under a new name `stem` + KEPT_MARK + six characters in the folder
// `dir` (`folder` its name), readable by its owner only, flushed and closed.
// Its name with the folder part; empty when no copy could be made. Where a
// text kept earlier there under the same mark (the running user's own, that
// no one else may write) holds the same bytes, no copy is made: its name is
// given, and EARLIER (when given) set.
std::string keep_text(int dir, const std::string& folder, const std::string& stem, int fd, bool* earlier = nullptr);

}  // namespace write_steps

}  // namespace kebo
