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
// or folder to disk (fsync) and the hard link of the backup (linkat). A
// member left null is the system's call. Returns the previous stand-ins;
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
//   Flush       the folder flushed (the same).
enum class WriteStep { Temporary, Backup, Check, Rename, Flush, BackupStep };
struct FileCalls {
  int (*give_owner)(int fd, uid_t owner, gid_t group) = nullptr;
  int (*flush)(int fd) = nullptr;
  int (*link)(int from_dir, const char* from, int to_dir, const char* to, int flags) = nullptr;
  void (*after_step)(WriteStep step, int dir, const char* name) = nullptr;
};
FileCalls set_file_calls(const FileCalls& calls);

// Renames a file as rename(2) does, through the stand-in below when one is
// installed; true when done. write_whole_file and the menu swaps rename only
// through it.
bool rename_file(const std::string& from, const std::string& to);

// A stand-in for rename(2) (0 when done, as it returns): tests install one to
// make one chosen rename fail. Returns the previous stand-in; nullptr puts
// the system's rename back.
using Renamer = int (*)(const char* from, const char* to);
Renamer set_renamer(Renamer renamer);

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

// Writes all of `size` bytes; false on a failed write.
bool write_all(int fd, const char* data, std::size_t size);

// The stand-ins' calls: fchown, fsync and linkat unless FileCalls replaces them.
int give_owner(int fd, uid_t owner, gid_t group);
int flush_to_disk(int fd);
int link_at(int from_dir, const char* from, int to_dir, const char* to);

// Renames `from` to `to` within the folders open as `from_dir` and `to_dir`
// (through the renamer stand-in, by the paths, when one is installed).
bool rename_at(int from_dir, const std::string& from_folder, const std::string& from, int to_dir,
               const std::string& to_folder, const std::string& to);

// The seam after each step (FileCalls::after_step); nothing when none is set.
void step_done(WriteStep step, int dir, const std::string& name);

// Creates a new file `stem` + TEMP_MARK + six characters in the folder open
// as `dir`, open for writing and locked (so that no run lists it as left
// over while it is open), readable and writable by its owner only; -1 when
// none can be made. `leaf` receives its name; `new_mode` (when given) the
// mode a new file gets under the process's file mode mask, learnt from the
// file itself, so that the mask is never changed to read it.
int create_temporary(int dir, const std::string& stem, std::string& leaf, mode_t* new_mode = nullptr);

// The owner and group of `old` given to the open file `fd` where the running
// user may give them, the group alone otherwise; then its mode (after the
// owner, as a change of owner clears the set-id bits).
bool take_owner_and_mode(int fd, const struct stat& old);

// Whether `leaf` is `stem` followed by KEPT_MARK and six letters or digits;
// with `stem` empty, any name so ended.
bool kept_of(const std::string& leaf, const std::string& stem);

// A file's identity while some name or descriptor holds it: its device and
// number. Compared only while the file is held open or named, so that its
// number cannot have passed to another file.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};
FileId id_of(const struct stat& st);
// The identity of what the name `leaf` of the folder `dir` holds, itself and
// not through a link; false when nothing has the name.
bool id_at(int dir, const std::string& leaf, FileId& id);

// Whether the name `leaf` of the folder `dir` is, itself and not through a
// link, the regular file open as `fd`. While `fd` is open its file's number
// cannot pass to another file, so a match is that file.
bool names_open_file(int dir, const std::string& leaf, int fd);

// Moves `from` of the folder `from_dir` to `to` of `to_dir` only where
// nothing has that name (renameat2 with RENAME_NOREPLACE, or a hard link and
// the removal of the old name where the file system knows no such rename);
// false (errno set) otherwise. Never through the renamer stand-in: these
// moves name no file of the user's.
bool move_no_replace(int from_dir, const std::string& from, int to_dir, const std::string& to);

// A folder of the run's own beside a file: made new in the file's folder
// under `stem` + TEMP_MARK + six characters, readable, writable and
// searchable by the running user alone (0700), checked when opened to be a
// folder of the running user that neither its group nor others may write
// (a file system that keeps no modes shows its own), and held open (and locked, so
// that no run lists it as left over) while the object lives. No other user
// can change the names in it, so a file moved into it and checked there is
// the file that a rename out of it moves. Destroyed, it is removed when
// empty (a run that is killed leaves it, and the next load lists it).
class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  // Makes it in the folder open as `dir` (named `folder`, "" for the current
  // one); false when none can be made.
  bool make(int dir, const std::string& folder, const std::string& stem);
  bool made() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Its name with the folder part, as the renamer stand-in takes names.
  const std::string& path() const { return path_; }

 private:
  int dir_ = -1;  // the folder it is in (not owned)
  int fd_ = -1;
  std::string leaf_, path_;
  FileId id_;
};

// Something another user put in the private folder `dir` as `leaf`, which
// no name of the user's holds: a symbolic link, or a name of a file that has
// other names, is removed (nothing is lost with it); anything else stays,
// and with it the folder, which the next load lists.
void let_go(int dir, const std::string& leaf);

// What happened when an entry of a private folder was given a name.
enum class Placed {
  Done,         // the name holds the file meant
  NotRenamed,   // the rename failed: the name is as it was
  NameChanged,  // the name no longer held what it held when the write began
                // (or something took a name that was free): nothing was moved
  Foreign,      // the rename moved something that was not the file meant (put
                // in the private folder by a user who may change it: root); it
                // was taken back out of the name, and the name given back what
                // it held where that could be kept aside
  After,        // right after the rename another program put something else
                // at the name (or removed it)
};

// Gives the entry `from` of the private folder `p`, the file `mine`, the
// name `to` of the folder `to_dir` by one rename. `was` is what the name
// held when the write began (nullptr: nothing): it must hold it still, and
// is first linked into the private folder, so that where the rename moved
// something other than `mine` the name can be given it back. With
// `rename_seam`, the seam's Rename step comes between the rename and its
// check. `to_folder` is the
// folder's name for the renamer stand-in, through which this rename goes
// when one is installed. Afterwards nothing of the call is left in `p`,
// except what another user put there and cannot be taken away without loss.
Placed place(PrivateFolder& p, const std::string& from, const FileId& mine, int to_dir, const std::string& to_folder,
             const std::string& to, const FileId* was, bool rename_seam = false);

// The backup step: the earlier file `leaf` of the folder `dir` (the file
// `old`, whose owner, group and mode are `old_st`) also under `backup_leaf`
// of the folder `backup_dir` (`backup_folder` its name), in place of any
// older file of that name: a hard link to it (a copy, with its owner, group
// and mode, where the file system makes no link), made in the private folder
// `p` of the backup's folder, checked to be the earlier file, and placed.
// Returns how the placing went (NotRenamed also when neither link nor copy
// could be made; NameChanged when `leaf` no longer named the earlier file).
Placed make_backup(int dir, const std::string& leaf, const FileId& old, const struct stat& old_st, PrivateFolder& p,
                   int backup_dir, const std::string& backup_folder, const std::string& backup_leaf);

// Where the text of the open file `fd` goes when it could not take its name:
// a copy under a new name `stem` + KEPT_MARK + six characters in the folder
// `dir` (`folder` its name), readable by its owner only, flushed and closed.
// Its name with the folder part; empty when no copy could be made.
std::string keep_text(int dir, const std::string& folder, const std::string& stem, int fd);

}  // namespace write_steps

}  // namespace kebo
