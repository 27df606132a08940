// The one writer of files that hold the user's data: the whole text written
// under a temporary name, then given the file's name by one rename, the old
// file kept as the backup when asked for.
#pragma once

#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/files/file_names.h"
#include "platform/files/write_steps.h"

namespace kebo {

// How write_whole_file went.
enum class WholeWrite {
  Done,        // the new text has the name; the old file is the backup (when one was asked for)
  NotWritten,  // the text could not be written whole: every file is as it was
  NotRenamed,  // written whole, but the backup could not be made or the new file not take the name: every file is
               // as it was (an older backup the backup had replaced was given its name back)
  BackupOnly,  // the backup was made (a copy of the old file), but the new file could not take the name: the file
               // is as it was; the backup's name had no older backup, or the older one could not be kept aside
               // (no links) or given its name back (older_kept says where it lies)
  NotAFile,    // the name is, or leads by a symbolic link to, no regular file (a device, a FIFO, a folder), or is a
               // link that leads nowhere: nothing was written, nothing made beside it
  OwnBackup,   // the backup's name lies on the name's chain of links (D.DAT -> D.BAK, D.DAT -> D.BAK -> D.OLD):
               // replacing it would leave the earlier version under no name or the name leading to the backup, so
               // nothing was replaced and every file is as it was
  Changed,     // another program changed the folder during the write (the temporary's name, the file's name
               // before or right after the rename, or the earlier file being backed up no longer held what it
               // held): the new text is not under the name; it was kept under a name of its own (NAME.kept-
               // and six characters, kept()), listed at the next load, or, when even that could not be made,
               // is lost. The backup, when one was asked for, may have been made. Where the rename itself
               // moved another program's object onto the name, it was taken back out and the name given
               // back the file it held.
  Moved,       // the name no longer leads to the file the run read (a link put in place of a regular file, a
               // link that now leads elsewhere, or its folder replaced): nothing was written through it; the
               // new text was kept beside the name (kept()), and why is moved_how()
  BackupChanged,  // another program changed the backup's name while the backup took it: the file is as it was,
                  // the backup's name holds what it held before (where that could be put back), and the new
                  // text was kept (kept())
  ForeignLink,    // the name is, or passes through, a symbolic link of another user's that leads to a file not of
                  // that user's own: nothing was written through it; the new text was kept beside the name
                  // (kept()), and moved_how() is where the link leads
  NoPrivateFolder,  // no folder of the run's own could be made beside the file (or its backup), also after other
                    // names were tried (another program put its own things at them): every file is as it was,
                    // the new text was kept (kept()), and why is moved_how()
  ReadUnknown,  // the run read a file of this name but holds no identity of it (READ not known): what the name
                // holds now may not be the file read, so it is not replaced; the new text was kept beside the
                // name (kept())
  BackupNotAFile,  // the backup's name holds something that is no regular file and no link (a FIFO, a device, a
                   // folder, a socket): it is not replaced, nothing was written, and what it is is moved_how()
};

// How one whole write went, for the lines that say so (write_outcome.h).
struct WriteReport {
  WholeWrite done = WholeWrite::NotWritten;
  std::string name;     // the name written, as the caller gave it
  std::string backup;   // the backup's name ("" without one)
  bool existed = false; // a regular file had the name (or the file its link leads to) when the write began
  bool looked = true;    // the look at the name succeeded (false: whether a file had it is not known)
  std::string kept;     // Changed, Moved, BackupChanged: where the new text was kept ("" when it could not be)
  bool kept_before = false;  // `kept` is a text kept earlier that holds the same bytes
  std::string through;  // the name is a symbolic link: the file written through it, as shown_path gives it
  std::string moved_how;  // Moved: what the name is now ("it is now a link to /x/y"); ForeignLink: where the link
                          // leads; NoPrivateFolder: why no folder could be made
  // An older backup that was kept aside while the backup took its name, and could not be given it back when the
  // save failed after that: where it lies now (the backup's name + KEPT_MARK + six characters, or its name in the
  // private folder); "" otherwise.
  std::string older_kept;
  int error = 0;  // NotWritten, NotRenamed, BackupOnly: the system's error of the step that failed, when known
  bool text_failed = false;  // NotWritten: `error` is that of the text's own write or flush to disk (a full disk,
                             // a quota, a file-size limit, a failing disk)
  // NotRenamed, BackupOnly: the system refused (EPERM) to put a file in place of another user's in a folder with
  // the sticky bit that is not the running user's, where only the file's owner may replace it, or would have
  // refused it (the save is then refused before anything moves: NotRenamed): that file's name as the lines show it
  // (the name, the file a link leads to, or the backup's name) and its owner.
  struct StickyRefusal {
    std::string name;
    uid_t owner = 0;
  };
  std::optional<StickyRefusal> sticky;
  FileIdentity written;  // Done: the file the name holds now, as file_identity would find it
  GivenBack given;       // Done: what the file replaced had and the new one was given (given_lines)
};

// A file written whole, on its open temporary. Made, it takes one look at
// the name (resolve_name, or the look it is given) and acts only through
// the descriptors that look holds: the folder of the file, the folder of the
// name, and the file judged, which is the file the rename replaces (a file
// put at the name since, or one taken away, or one made where the look
// found none, is another program's change: Changed, the text kept). It
// holds a temporary
// file beside the file (in the folder of the file a symbolic link leads to),
// created its owner's alone and kept open (O_EXCL, O_CLOEXEC), never
// reopened by name; out() writes into it through a small buffer, so records
// reach the disk as they are made and the text is never held whole.
// commit() first refuses (NotRenamed) where the sticky rule of a folder
// would refuse the backup's rename or the last one (another user's file in
// a folder with the sticky bit that is not the running user's), before
// anything moves, so that an older backup is never given up for a save that
// cannot take place; then flushes the text (fsync); moves it into the
// private folder and there
// gives it the old file's owner, group, mode and ACL (fchown, then the ACL
// and fchmod, so that set-id bits are kept as the old file had them) or
// what a new file gets in its folder (the mode the file mode mask gives, or
// the folder's default ACL, read on the private folder, which holds it as
// its own), as far as what the run read allows
// (take_owner_and_mode, give_new_access), each checked;
// makes the backup (an older backup it replaces kept aside in the private
// folder, and given its name back where the save then fails); checks that
// the temporary's name
// still holds the open file; renames it to the name, relative to one open
// descriptor of the folder; checks that the name now holds the open file;
// and only then closes it and flushes the folder. The descriptor stays open
// throughout, so the file's number cannot pass to another file between the
// checks. Destroyed without commit(), the temporary is removed.
//
// The name: a regular file is replaced; no file is made; a symbolic link to a
// regular file is written through to that file and stays a link; anything
// else (a device, a FIFO, a folder, a link to one or to nothing) is never
// written (NotAFile), and a file that may not be written (read-only) is not
// replaced (NotWritten). With READ (the file as this run read it, given for
// a file the run read and rewrites), a name that no longer leads where it
// did (moved_since) is not written through: the text goes beside the name
// itself (in the folder it was read from, or, where the name's folder is no
// longer that one, in the current folder) and commit() keeps it (Moved); a
// READ that holds no identity (the file read is not known) never lets the
// name be replaced: the text goes beside the name likewise (ReadUnknown). A
// name that is, or passes through, a link of another user's to a file not
// of that user's own is not written through either (ForeignLink).
//
// The commit's renames move only the run's own files: the text is moved
// into a private folder beside the file (PrivateFolder) and checked there
// before its rename, and the backup is made there from the earlier file,
// checked to be that file, before it takes the backup's name; each name
// replaced is first linked aside, so that where a rename moved something
// else (put in the private folder by root) it is taken back out and the
// name given back what it held.
class WholeFile {
 public:
  explicit WholeFile(const std::string& name, const FileIdentity* read = nullptr);
  // On a look taken before (resolve_name): everything acts through it.
  explicit WholeFile(ResolvedName target, const FileIdentity* read = nullptr);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Whether the temporary is open; when not, opened() says why (NotAFile or
  // NotWritten).
  bool is_open() const { return fd_ >= 0; }
  WholeWrite opened() const { return opened_; }
  // Where the text goes. A write that fails (a full disk) sets the stream's
  // badbit; what follows is dropped and commit() gives NotWritten.
  std::ostream& out();
  // Every byte handed to out() so far reached the temporary or its buffer.
  bool good() const;
  // Writes what the buffer holds to the temporary now (a part of the text is
  // done); false once a write has failed.
  bool flush();
  // Lines (line ends) and bytes handed to out() so far (also after commit).
  long long lines() const;
  long long bytes() const;
  // The temporary's name (with the folder part of the file it stands for).
  const std::string& temporary() const { return temp_path_; }
  // Where the temporary is while it waits (before a commit): the folder it
  // is in (open), its name there, and the file itself (open); -1 where
  // there is none. The file's, not the caller's to close.
  int temporary_folder() const { return fd_ >= 0 ? dir_ : -1; }
  const std::string& temporary_leaf() const { return temp_leaf_; }
  int temporary_fd() const { return fd_; }

  // The mode a new file gets (in place of the mode the file mode mask
  // gives): a copy of a file made anew keeps the mode of the file copied.
  void new_file_mode(mode_t mode) { new_mode_ = create_mode_ = mode & 0777; }
  // Puts the text in place of the file, as write_whole_file says; with
  // BACKUP not empty, a file that is replaced first becomes BACKUP. The
  // temporary is gone afterwards, whatever the outcome.
  WholeWrite commit(const std::string& backup = {});
  // Puts the text, as commit() does without a backup, under the file's own
  // name followed by SUFFIX, beside it (in the folder of the file a symbolic
  // link leads to), so that the file itself stays as it is: the part of a
  // text a command cut short kept (RANK.Ind.part). A regular file of that
  // name is replaced (REPLACED, when given, says whether one was there);
  // anything else there (a link among them) is never written (NotAFile):
  // the text is then kept under a name of its own (kept()).
  // PLACED receives the name, with the folder part as temporary() has it.
  WholeWrite commit_beside(const std::string& suffix, std::string& placed, bool* replaced = nullptr);
  // Removes the temporary.
  void abandon();
  // After commit() gave Changed, Moved or BackupChanged: where the new text
  // was kept (with the folder part); empty when it could not be kept.
  const std::string& kept() const { return kept_; }
  // The name is a symbolic link: the file written through it (shown_path);
  // empty otherwise.
  std::string through() const;
  // The name no longer leads to the file read: what it is now; empty
  // otherwise.
  const std::string& moved_how() const { return moved_how_; }
  // Whether the one look at the name found a regular file there (itself, or
  // through links, another user's link among them).
  bool existed() const { return target_.kind() == WrittenFile::Kind::File; }
  // The system's error of the step that failed where the write gave
  // NotWritten (no descriptor left, no permission); 0 when none is known.
  int error() const { return error_; }
  // The report of a commit that gave DONE (with BACKUP, the backup asked for).
  WriteReport report(WholeWrite done, const std::string& backup = {}) const;
  // After a commit that gave Done: DONE (a report made before the commit)
  // becomes its report, the file written moved into it; nothing is allocated.
  void take_written(WriteReport& done) noexcept;

 private:
  class Buffer;
  std::string name_, folder_, leaf_, temp_leaf_, temp_path_, kept_, moved_how_;
  std::string older_kept_;  // where an older backup that could not be put back lies
  ResolvedName target_;  // the one look at the name: every step acts through it
  int dir_ = -1, fd_ = -1;
  int error_ = 0;  // the system's error of a step that failed (NotWritten), when known
  bool text_failed_ = false;  // error_ is that of the text's write or flush (WriteReport::text_failed)
  std::optional<WriteReport::StickyRefusal> sticky_;  // a rename the sticky bit of its folder refused
  // Where the text is named now (the temporary's folder and name, then the
  // private folder's): abandon() removes that name while it is the text.
  int text_dir_ = -1;
  std::string text_leaf_;
  bool linked_ = false;   // the name is a symbolic link to the file written
  bool existed_ = false;  // a regular file had the name when the write began
  bool beside_ = false;   // the commit is commit_beside's
  bool foreign_ = false;  // the name passes through another user's link: the text is only kept
  bool unknown_read_ = false;  // the file read at the name is not known: the text is only kept
  bool kept_before_ = false;  // kept_ was kept earlier, with the same text
  FileIdentity written_;      // after a commit that gave Done: the file the name holds
  GivenBack given_;           // the owner, group and mode given to the text in place of the old file's
  mode_t new_mode_ = 0600;     // the mode a new file gets (without the rule of source_mode.h)
  mode_t create_mode_ = 0666;  // the mode it is made with, which a folder's default ACL applies to
  WholeWrite opened_ = WholeWrite::NotWritten;
  Buffer* buffer_ = nullptr;         // while the temporary is open
  std::ostream* stream_ = nullptr;   // lives as long as the file, so that a held reference stays valid
  long long lines_ = 0, bytes_ = 0;  // what was written, once the buffer is gone
  void release_buffer();
  // The text goes beside the name itself, as a text kept (the name is not
  // written through): in the name's folder while it is still the folder
  // READ was read from, else in the current folder.
  void keep_beside_name(const FileIdentity* read);
  // Makes the temporary in the folder open as dir_.
  void open_temporary();
  // The text could not take its name: kept under a name of its own, the
  // temporary gone; returns WHY.
  WholeWrite changed(WholeWrite why);
  // A rename over LEAF of the folder DIR failed with errno: the error kept,
  // and where it is a sticky folder's refusal, whose file (SHOWN) it is.
  void note_rename_failed(int dir, const std::string& leaf, const std::string& shown);
  // Whether the rename over LEAF of the folder DIR would be refused by the
  // sticky rule (another user's file in a folder with the sticky bit that
  // is not the running user's, which may not pass the rule): the error and
  // whose file it is (SHOWN) kept, as a refused rename keeps them.
  bool sticky_refuses(int dir, const std::string& leaf, const std::string& shown);
};

// Writes a file that holds the user's data so that no failure leaves it cut
// short and its name always holds a whole file: `write` writes the whole text
// into a WholeFile of that name, which is committed (with `backup`) only when
// every byte was written. When `backup` is not empty, the file that has the
// name is first made the backup: a hard link to it (a copy, with the old
// file's owner, group and mode, where the file system has none), made in a
// private folder beside the backup and checked to be the old file, takes
// `backup` by rename, in place of any older file of that name (make_backup;
// the older file is kept aside until the new text has the name, and where
// that rename fails it is given its name back); otherwise the file is
// replaced. The backup is made in the folder the look
// found the name in (held since the look, never looked up again; the
// folder the text is written in unless the name is a link to a file in
// another folder), and a backup named in another folder is refused
// (NotRenamed). A name whose chain of symbolic links
// passes through or ends at `backup` is not replaced (OwnBackup); a name and
// backup that are hard links to one file are saved as any other (the backup
// keeps the old file). The new file gets the owner, group and mode of the
// file it replaces, as far as the running user may set them. A temporary
// name still in use after its rename (the file it was renamed over was the
// same file) is removed. On a failure every temporary file is removed, also
// when `write` throws (the exception goes on), except the text kept when
// another program changed a name during the write (Changed, BackupChanged):
// its name goes to `kept` when given.
WholeWrite write_whole_file(const std::string& name, const std::function<void(std::ostream&)>& write,
                            const std::string& backup = {}, std::string* kept = nullptr);

// A copy of the regular file a look found at its name (not through a
// link), checked to be the file the look judged, kept beside it in the
// folder the look holds under a name of its own (NAME.kept- and six
// characters, as a text a write could not put in place is kept, and listed
// likewise at the next load): that name, or empty when no copy could be
// made.
std::string keep_copy(const ResolvedName& look);

// write_whole_file with the whole report; with READ, as WholeFile takes it.
WriteReport write_whole(const std::string& name, const std::function<void(std::ostream&)>& write,
                        const std::string& backup = {}, const FileIdentity* read = nullptr);
// The same on a look taken before (resolve_name, resolve_again).
WriteReport write_whole(ResolvedName target, const std::function<void(std::ostream&)>& write,
                        const std::string& backup = {}, const FileIdentity* read = nullptr);

}  // namespace kebo
