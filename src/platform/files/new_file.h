// A file made new under its name: created only where nothing bears the name
// (O_CREAT | O_EXCL | O_NOFOLLOW), so that a file of the user's, a symbolic
// link (one that leads nowhere included), a FIFO or a folder at the name is
// never opened, followed or truncated, and of two runs that make one name at
// one moment only one gets it. The log of the run is made so: it is written
// line by line for the whole run, so it cannot wait under a temporary name.
// It is its owner's alone while it is open (what it holds may come from any
// file the run reads until it ends) and given its mode when it is closed:
// the mode a new file gets, as far as every file the run read allows.
#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace kebo {

// How making a new file went.
enum class NewFileMade {
  Made,       // the file is new and open
  NameTaken,  // something already bears the name (EEXIST): nothing was touched
  Failed,     // it could not be made (no folder, no permission, ...)
};

// An output stream on a file it made new. Writes go through a small buffer
// to the descriptor; a write that fails (a full disk) sets the badbit.
class NewFile : public std::ostream {
 public:
  NewFile();
  ~NewFile() override;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes NAME as a new file (owner-only until it is closed, then 0666 less
  // the umask, narrowed by what the run read) and opens it for writing,
  // closing what was open. Made: the stream is good and empty.
  // A NAME without a folder part is made in the current folder through the
  // process's own hold of it (AT_FDCWD), so that the making takes one
  // descriptor, the file's.
  NewFileMade create(const std::string& name);
  // The system's error of the last create that Failed (0 otherwise).
  int error() const { return error_; }
  bool is_open() const;
  // Writes out what is buffered and closes the file; false (and the badbit
  // set) when a write or the close failed. Nothing to close gives true.
  bool close();

 private:
  class Buffer;
  std::unique_ptr<Buffer> buf_;
  int error_ = 0;
};

}  // namespace kebo
