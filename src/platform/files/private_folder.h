// The private folder of a commit and the checked renames out of it: a folder
// beside the file that only the running user can change, into which the
// text is moved and the backup's step made, each checked there before a
// rename gives it its name, and each name a rename replaces kept aside so
// that a rename that moved something else can be undone.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace kebo::write_steps {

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

// Moves `from` of the folder `from_dir` to `to` of `to_dir` only where
// nothing has that name (renameat2 with RENAME_NOREPLACE, or a hard link and
// the removal of the old name where the file system knows no such rename);
// false (errno set) otherwise. Never through the renamer stand-in: these
// moves name no file of the user's (the rename and the link go through
// FileCalls' stand-ins, so that tests can take either away).
bool move_no_replace(int from_dir, const std::string& from, int to_dir, const std::string& to);

// A folder of the run's own beside a file: made new in the file's folder
// under `stem` + TEMP_MARK + six characters, readable, writable and
// searchable by the running user alone (0700), checked when opened to be a
// folder of the running user that neither its group nor others may write
// (a file system that keeps no modes shows its own), and held open (and
// locked, so that no run lists it as left over) while the object lives. No
// other user can change the names in it, so a file moved into it and
// checked there is the file that a rename out of it moves. Destroyed, it is
// removed when empty (a run that is killed leaves it, and the next load
// lists it).
class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  // Makes it in the folder open as `dir` (named `folder`, "" for the current
  // one); false when none can be made (why() then says why). A name at which
  // another program put something of its own between the making and the
  // opening (a link, a folder, a lock) is left to it, and another tried.
  bool make(int dir, const std::string& folder, const std::string& stem);
  // Why make() failed: the system's words, or that another program took
  // the names tried.
  const std::string& why() const { return why_; }
  bool made() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Its name with the folder part, as the renamer stand-in takes names.
  const std::string& path() const { return path_; }

 private:
  int dir_ = -1;  // the folder it is in (not owned)
  int fd_ = -1;
  std::string leaf_, path_, why_;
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
// check. `to_folder` is the folder's name for the renamer stand-in, through
// which this rename goes when one is installed. Afterwards nothing of the
// call is left in `p` but `from` where it was not moved (NotRenamed,
// NameChanged: the caller's to keep or remove) and what another user put
// there that cannot be taken away without loss; with `keep_was`, where the
// rename was Done, also what the name held, linked aside (its name in `p`
// goes to `keep_was`, left empty where none could be linked).
Placed place(PrivateFolder& p, const std::string& from, const FileId& mine, int to_dir, const std::string& to_folder,
             const std::string& to, const FileId* was, bool rename_seam = false, std::string* keep_was = nullptr);

// An older file a backup took the name of, kept aside in the private folder
// until the save it was made for has ended: its name there (`leaf`, empty
// where none was kept), the older file itself and the backup put at its
// name in its place.
struct Aside {
  std::string leaf;
  FileId older, placed;
};

// The backup step: the earlier file `leaf` of the folder `dir` (the file
// `old`, whose owner, group and mode are `old_st`) also under `backup_leaf`
// of the folder `backup_dir` (`backup_folder` its name), in place of any
// older file of that name: a hard link to it (a copy, with its owner, group
// and mode, where the file system makes no link), made in the private folder
// `p` of the backup's folder, checked to be the earlier file, and placed.
// Returns how the placing went (NotRenamed also when neither link nor copy
// could be made; NameChanged when `leaf` no longer named the earlier file).
// With `older`, an older file the backup took the place of is kept aside in
// `p` (where the file system makes links), so that a save that then fails
// can give it its name back (put_back).
Placed make_backup(int dir, const std::string& leaf, const FileId& old, const struct stat& old_st, PrivateFolder& p,
                   int backup_dir, const std::string& backup_folder, const std::string& backup_leaf,
                   Aside* older = nullptr);

// The older file kept aside (`a`, in `p`) given back the backup's name
// `backup_leaf` of the folder `backup_dir` by one rename, in place of the
// backup made, which the name must still hold (placed as place() places).
Placed put_back(PrivateFolder& p, const Aside& a, int backup_dir, const std::string& backup_folder,
                const std::string& backup_leaf);

// The older file kept aside (`a`, in `p`) that could not be put back moved
// out of the private folder beside the backup, under a name of its own
// (`backup_leaf` + KEPT_MARK + six characters, listed at the next load as a
// kept text): that name with the folder part; where it cannot be moved, the
// name it keeps in the private folder (which then stays); empty where `p`
// no longer holds it.
std::string keep_aside(PrivateFolder& p, const Aside& a, int backup_dir, const std::string& backup_folder,
                       const std::string& backup_leaf);

}  // namespace kebo::write_steps
