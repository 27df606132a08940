// Files and the operating system: existence, lookup without regard to letter
// case, deletion, the current directory, running a command line, and text
// lines read from files.
#pragma once

#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kebo {

// Whether a file of that name exists. When the test itself fails (a
// directory that cannot be searched), `failed` is set and false returned.
bool file_exists(const std::string& name, bool* failed = nullptr);

// Whether anything (a file or a folder) bears that name. When the test
// itself fails, `failed` is set and false returned.
bool name_in_use(const std::string& name, bool* failed = nullptr);

// Why no file of that name can be made: "the folder F does not exist", "F
// is not a folder" or "the folder F cannot be written" (F the name's folder
// part, "." for the current folder); empty when one can.
std::string folder_problem(const std::string& name);

// The name under which a typed file name is found: the name itself when a
// file of that exact name exists, otherwise the one file in the same folder
// whose name differs only in letter case; nothing when neither exists.
std::optional<std::string> find_file(const std::string& name);

// Deletes a file; false when it could not be deleted.
bool delete_file(const std::string& name);

// How write_whole_file went.
enum class WholeWrite {
  Done,        // the new text has the name; the old file is the backup (when one was asked for)
  NotWritten,  // the text could not be written whole: every file is as it was
  NotRenamed,  // written whole, but the backup could not be made or the new file not take the name: every file is
               // as it was
  BackupOnly,  // the backup was made (a copy of the old file, in place of any older backup), but the new file
               // could not take the name: the file is as it was
  NotAFile,    // the name is, or leads by a symbolic link to, no regular file (a device, a FIFO, a folder), or is a
               // link that leads nowhere: nothing was written, nothing made beside it
  OwnBackup,   // the name leads by a symbolic link to its own backup name (D.DAT -> D.BAK): replacing it would
               // leave the earlier version under no name, so nothing was replaced and every file is as it was
};

// The mark every temporary file of a whole write carries after the name it
// stands in for: "<name>.kebo-tmp-" and six letters or digits. No file of the
// user's is expected to bear it, so leftover_temporaries lists only these.
inline constexpr std::string_view TEMP_MARK = ".kebo-tmp-";

// A file written whole, on its open temporary. Made, it holds a temporary
// file beside the file (in the folder of the file a symbolic link leads to),
// created and kept open (O_EXCL, O_CLOEXEC), never reopened by name; out()
// writes into it through a small buffer, so records reach the disk as they
// are made and the text is never held whole. commit() gives it the old
// file's owner, group and mode (fchown, then fchmod, so that set-id bits are
// kept as the old file had them), flushes it (fsync) and closes it, each
// checked, makes the backup and renames it to the name, relative to one open
// descriptor of the folder, which is then flushed. Destroyed without commit()
// or keep(), the temporary is removed.
//
// The name: a regular file is replaced; no file is made; a symbolic link to a
// regular file is written through to that file and stays a link; anything
// else (a device, a FIFO, a folder, a link to one or to nothing) is never
// written (NotAFile), and a file that may not be written (read-only) is not
// replaced (NotWritten).
class WholeFile {
 public:
  explicit WholeFile(const std::string& name);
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

  // Puts the text in place of the file, as write_whole_file says; with
  // BACKUP not empty, a file that is replaced first becomes BACKUP. The
  // temporary is gone afterwards, whatever the outcome.
  WholeWrite commit(const std::string& backup = {});
  // Puts the text, as commit() does without a backup, under the file's own
  // name followed by SUFFIX, beside it (in the folder of the file a symbolic
  // link leads to), so that the file itself stays as it is: the part of a
  // text a command cut short kept (RANK.Ind.part). A regular file of that
  // name is replaced (REPLACED, when given, says whether one was there);
  // anything else there (a link among them) is never written (NotAFile).
  // PLACED receives the name, with the folder part as temporary() has it.
  WholeWrite commit_beside(const std::string& suffix, std::string& placed, bool* replaced = nullptr);
  // Removes the temporary.
  void abandon();

 private:
  class Buffer;
  std::string name_, folder_, leaf_, temp_leaf_, temp_path_;
  int dir_ = -1, fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  WholeWrite opened_ = WholeWrite::NotWritten;
  Buffer* buffer_ = nullptr;         // while the temporary is open
  std::ostream* stream_ = nullptr;   // lives as long as the file, so that a held reference stays valid
  long long lines_ = 0, bytes_ = 0;  // what was written, once the buffer is gone
  void release_buffer();
};

// Writes a file that holds the user's data so that no failure leaves it cut
// short and its name always holds a whole file: `write` writes the whole text
// into a WholeFile of that name, which is committed (with `backup`) only when
// every byte was written. When `backup` is not empty, the file that has the
// name is first made the backup: a hard link to it (a copy, with the old
// file's owner, group and mode, where the file system has none) under a
// temporary name takes `backup` by rename, in place of any older file of that
// name; otherwise the file is replaced. A name that leads by a symbolic link
// to `backup` itself is not replaced (OwnBackup); a name and backup that are
// hard links to one file are saved as any other (the backup keeps the old
// file). The new file gets the owner, group and mode of the file it
// replaces, as far as the running user may set them. A temporary name still
// in use after its rename (the file it was renamed over was the same file)
// is removed. On a failure every temporary file is removed, also when
// `write` throws (the exception goes on).
WholeWrite write_whole_file(const std::string& name, const std::function<void(std::ostream&)>& write,
                            const std::string& backup = {});

// The names beside `name` that a whole write of it cut off (a killed run)
// may have left: `name` followed by TEMP_MARK and six letters or digits, each
// with the folder part of `name`, sorted. A temporary that a run is writing
// now (it holds the file's lock while it is open) is not one. Nothing is
// removed.
std::vector<std::string> leftover_temporaries(const std::string& name);

// Every temporary of a whole write left in `folder` ("" for the current
// folder): any name followed by TEMP_MARK and six letters or digits, not
// being written now, with the folder part, sorted. Nothing is removed.
std::vector<std::string> leftover_temporaries_in(const std::string& folder);

// Stand-ins for the system calls of a whole write that tests make fail or
// watch: the owner given to the open temporary (fchown), the flush of a file
// or folder to disk (fsync) and the hard link of the backup (linkat). A
// member left null is the system's call. Returns the previous stand-ins;
// FileCalls{} puts the system's calls back.
struct FileCalls {
  int (*give_owner)(int fd, uid_t owner, gid_t group) = nullptr;
  int (*flush)(int fd) = nullptr;
  int (*link)(int from_dir, const char* from, int to_dir, const char* to, int flags) = nullptr;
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

// The current directory.
std::string current_directory();

// Runs a command line through /bin/sh -c and waits for it; its output goes
// straight to the terminal. Returns the command's exit status, or -1 when it
// could not be started or was ended by a signal. While it runs the program
// ignores SIGINT and SIGQUIT (a Ctrl-C at the terminal ends the command, not
// the program); the shell gets their default handling, and the program's
// own handling is restored when the shell has ended.
int run_command(const std::string& line);

// A stand-in for the shell: while one is installed, run_command hands it the
// line and returns what it returns, and no shell is started. Tests and the
// fuzz targets install one so that typed text never runs. Returns the
// previous stand-in; nullptr puts the shell back.
using CommandRunner = int (*)(const std::string& line);
CommandRunner set_command_runner(CommandRunner runner);

// Reads one line of a text file without its line end; a trailing carriage
// return is removed as well. False at end of file.
bool read_text_line(std::istream& in, std::string& line);

// What read_bounded_line met.
enum class LineRead { Line, End, TooLong };

// Reads one line as read_text_line does, but never more than `limit`
// characters of it (a trailing carriage return not counted): a longer line
// gives TooLong after limit + 2 characters were taken, so that input without
// line ends (a device) cannot be read for ever; `line` then holds what was
// taken. End at end of file, and at a read error (the stream's badbit set).
LineRead read_bounded_line(std::istream& in, std::string& line, std::size_t limit);

// A name built from data (a variable's name used as a file stem): every
// character that is not a letter, a digit, '-', '_' or '.' becomes '_'.
std::string safe_file_part(std::string_view text);

}  // namespace kebo
