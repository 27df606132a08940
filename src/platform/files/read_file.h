// Opening a file for reading so that nothing the name leads to can hold the
// run: the file is opened without blocking (a FIFO without a writer would
// otherwise wait for one for ever), and what is not a regular file (a FIFO, a
// device, a folder, a socket) is refused before a byte is read. Every reader
// of a file the user names or keeps (the data file, the names file, KEBO.STS,
// the menu files, IMPORT's matrix files) opens it here.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/source_mode.h"

namespace kebo {

class ResolvedName;

// How an open for reading went.
enum class ReadOpen {
  Opened,    // a regular file, open
  Missing,   // nothing has the name
  NotAFile,  // the name is, or leads to, no regular file, or is a link that leads nowhere
  Failed,    // it could not be opened (no permission, too many links...)
};

// The stream buffer of a ReadFile: reads through a descriptor, seeks, and
// throws std::ios_base::failure on a read error (as the file streams do, so
// that a stream sets its badbit), its code() the system's error number in
// the generic category (EIO from a failing disk). A read that failed is
// remembered until the file is closed: every later read fails the same way
// (what follows a failed read is not the file's text), and error() says it
// however the stream's state was cleared or rewound since.
class DescriptorBuf : public std::streambuf {
 public:
  DescriptorBuf() = default;
  ~DescriptorBuf() override;
  DescriptorBuf(const DescriptorBuf&) = delete;
  DescriptorBuf& operator=(const DescriptorBuf&) = delete;
  void attach(int fd);
  void close();
  bool is_open() const { return fd_ >= 0; }
  // The system's error of the read that failed; 0 while none did.
  int error() const { return error_; }

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  static constexpr std::size_t BUFFER = 65536;
  // Throws the failure of a read whose error was ERROR.
  [[noreturn]] static void fail(int error);

  int fd_ = -1;
  int error_ = 0;
  std::vector<char> buffer_ = std::vector<char>(BUFFER);
};

// How why() of a link not followed ends.
inline constexpr std::string_view NOT_FOLLOWED = ", not followed";

// A file open for reading: an std::istream that open() fills. Every open,
// of a name the user typed or one the program picks itself, follows one
// rule for symbolic links: the name is opened on one look (resolve_name),
// through the descriptor of the file it judged, and another user's link is
// followed only where the system's protected links would follow it and it
// leads to a file of the link's own owner (link_followed).
class ReadFile : public std::istream {
 public:
  ReadFile();
  explicit ReadFile(const std::string& name);
  // A reader of a file that holds the run's own choices (KEBO.STS, the menu
  // files), whose reads narrow nothing (source_mode.h); every other read is
  // of data.
  explicit ReadFile(ReadHolds holds);
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  // Opens NAME for reading (closing what was open). Opened: the stream is
  // good and at the start of the file. Otherwise the stream has its failbit
  // set, nothing is open, and why() says what the name is ("a FIFO", "a
  // folder", "a device", "a socket", "a link that leads nowhere") or why it
  // failed (the system's reason).
  // A link not followed is refused as NotAFile, why() saying where it
  // leads ("a link of another user's to T, not followed").
  ReadOpen open(const std::string& name);
  // Opens the file a look judged (another user's link not followed), again
  // through the descriptor the look holds of it, whatever the name holds by
  // now (through the folder's descriptor where the system
  // offers no such reopening; a file no longer that one is then not read:
  // Failed).
  ReadOpen open(const ResolvedName& look);
  bool is_open() const { return buf_.is_open(); }
  void close();
  ReadOpen status() const { return status_; }
  // The mode of the file open (its permission bits), for a copy that keeps it.
  mode_t mode() const { return mode_; }
  const std::string& why() const { return why_; }
  // The system's error of a read of the file open that failed (EIO from a
  // failing disk); 0 while every read reached the file's text or its end. A
  // reader asks it once it has read, before it closes the file: a failed
  // read ends its reading as the end of the file would, and is never to be
  // taken for it.
  int read_error() const { return buf_.error(); }

 private:
  // Sets the status and the reason and leaves the stream failed.
  ReadOpen refuse(ReadOpen status, std::string why);
  // Clears O_NONBLOCK on fd (a regular file whose status is st) and reads from it.
  // NAME is the name read, as the lines name it.
  ReadOpen take(int fd, const struct stat& st, const std::string& name);

  DescriptorBuf buf_;
  ReadOpen status_ = ReadOpen::Missing;
  std::string why_;
  mode_t mode_ = 0;
  ReadHolds holds_ = ReadHolds::Data;
};

// How a reader on a look reopens the file the look holds (O_PATH) for
// reading: through the system's /proc/self/fd. A stand-in returns -1 with
// errno set, as where /proc cannot be used, so that the reader takes its
// other way (the folder's descriptor and the check that the file opened
// there is the one judged). Returns the previous one; nullptr puts the
// system's way back.
using Reopen = int (*)(int held, int flags);
Reopen set_reopen(Reopen reopen);

// The path of REST ("self/status") under the system's /proc, or under the
// root a test put in its place (set_proc_root: a root that does not exist
// stands for a system where /proc is not mounted). Every use of /proc by
// a path goes through it.
std::string proc_path(const std::string& rest);
// Puts ROOT in place of "/proc" (nullptr: the system's); returns the
// previous one.
const char* set_proc_root(const char* root);

// The file the descriptor HELD (O_PATH) holds, opened again with FLAGS by
// the reopen in use (the system's /proc, or a test's stand-in): a new
// descriptor, or -1 with errno set (ENOENT where /proc cannot be used,
// EACCES where the file may not be opened so).
int reopen_held_file(int held, int flags);

// How a DescriptorBuf reads from its descriptor: the system's read(2). A
// stand-in (a test's) may fail as a failing disk or a network file system
// does (-1, errno EIO). Returns the previous one; nullptr puts the system's
// back.
using ReadCall = ssize_t (*)(int fd, void* buf, std::size_t count);
ReadCall set_read_call(ReadCall read);

// The system's error of a failed read of IN: a ReadFile's read_error();
// for any other stream, EIO where its badbit is set; 0 when none failed. For
// a reader handed a stream, which may be a ReadFile or another.
int read_error_of(const std::istream& in);

// The line that refuses a name that is no regular file, naming it:
// "<name> is not a regular file (<why>); it is not read."
std::string not_a_file_line(const std::string& name, const std::string& why);

// The line that says a file could not be opened: "<name> cannot be read:
// <why>."
std::string cannot_read_line(const std::string& name, const std::string& why);

}  // namespace kebo
