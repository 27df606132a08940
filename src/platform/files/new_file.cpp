#include "platform/files/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <new>
#include <streambuf>

#include "platform/files/file_acl.h"
#include "platform/files/private_folder.h"
#include "platform/files/source_mode.h"
#include "platform/files/write_steps.h"

namespace kebo {

namespace {

constexpr std::size_t BUFFER_SIZE = 8192;

}  // namespace

// The stream buffer: what is written is held in a fixed block and written
// through the descriptor when the block is full or the stream is flushed.
class NewFile::Buffer : public std::streambuf {
 public:
  Buffer() { setp(block_, block_ + sizeof block_); }
  ~Buffer() override { close(); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  void attach(int fd, const FileAccess& access) {
    fd_ = fd;
    access_ = access;
    failed_ = false;
    setp(block_, block_ + sizeof block_);
  }
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool close() {
    if (fd_ < 0) return true;
    bool ok = drain();
    // Whole now: what it would have had (its folder's default ACL applied,
    // or the mode the file mode mask gives), as far as every file the run
    // read allows (what fails to be given leaves it the owner's: so does a
    // want of memory for its ACL's entries, as a close in a destructor may
    // not throw).
    try {
      write_steps::give_new_access(fd_, access_);
    } catch (const std::bad_alloc&) {
    }
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    setp(block_, block_ + sizeof block_);
    return ok;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  // Writes what the block holds; false once a write has failed (what is
  // written after that is dropped).
  bool drain() {
    const char* at = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    setp(block_, block_ + sizeof block_);
    if (fd_ < 0) return false;
    while (left > 0 && !failed_) {
      const ssize_t n = ::write(fd_, at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        break;
      }
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    return !failed_;
  }

  int fd_ = -1;
  FileAccess access_ = FileAccess::of_mode(0600);  // what it gets when closed (before the rule of source_mode.h)
  bool failed_ = false;
  char block_[BUFFER_SIZE];
};

NewFile::NewFile() : std::ostream(nullptr), buf_(std::make_unique<Buffer>()) {
  rdbuf(buf_.get());
  setstate(std::ios::failbit);  // nothing open yet
}

NewFile::~NewFile() { close(); }

NewFileMade NewFile::create(const std::string& name) {
  close();
  // The owner's alone from open(2) on, for as long as it is open: what it
  // holds may come from any file the run reads later, and a descriptor
  // another user opened on it would read on whatever mode it is given after.
  // Made in its folder, held open for the one look at what a new file gets
  // there (its default ACL).
  // A name in the current folder is made through the process's hold of
  // that folder, which takes no descriptor of its own: the making needs one
  // descriptor, the file's (the log is made first of all, when the run may
  // have no more).
  error_ = 0;
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  const int dir = slash == std::string::npos ? AT_FDCWD : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 && dir != AT_FDCWD) {
    error_ = errno;
    setstate(std::ios::failbit);
    return NewFileMade::Failed;
  }
  struct Closed {
    int fd;
    ~Closed() {
      if (fd >= 0) ::close(fd);
    }
  } dir_closed{dir};
  // Read before the file is made, as the mask is: a failed allocation then
  // leaves nothing made. Where the folder's default ACL cannot be read there
  // (a folder that may be written and not read, without /proc), it is read
  // on a folder of the run's own made in it for the look, which inherits it
  // whole, and removed at once.
  bool known = true;
  FileAccess access = new_file_access(dir, 0666, new_file_mode(), -1, &known);
  if (!known) {
    write_steps::PrivateFolder look;
    if (look.make(dir, folder, leaf)) access = new_file_access(dir, 0666, new_file_mode(), look.fd());
  }
  const int fd = ::openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const bool taken = errno == EEXIST;
    error_ = taken ? 0 : errno;
    setstate(std::ios::failbit);
    return taken ? NewFileMade::NameTaken : NewFileMade::Failed;
  }
  buf_->attach(fd, access);
  clear();
  return NewFileMade::Made;
}

bool NewFile::is_open() const { return buf_->is_open(); }

bool NewFile::close() {
  if (!buf_->is_open()) return true;
  const bool ok = buf_->close();
  if (!ok) setstate(std::ios::badbit);
  return ok;
}

}  // namespace kebo
