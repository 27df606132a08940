#include "platform/files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ios>
#include <system_error>
#include <utility>

#include "platform/files/file_names.h"
#include "platform/files/source_mode.h"

namespace kebo {

namespace {

std::atomic<const char*> proc_root{"/proc"};

int reopen_by_proc(int held, int flags) { return ::open(proc_path("self/fd/" + std::to_string(held)).c_str(), flags); }

Reopen reopen_held = reopen_by_proc;

ssize_t read_by_system(int fd, void* buf, std::size_t count) { return ::read(fd, buf, count); }

ReadCall read_call = read_by_system;

}  // namespace

ReadCall set_read_call(ReadCall read) { return std::exchange(read_call, read != nullptr ? read : read_by_system); }

Reopen set_reopen(Reopen reopen) { return std::exchange(reopen_held, reopen != nullptr ? reopen : reopen_by_proc); }

std::string proc_path(const std::string& rest) { return std::string(proc_root.load()) + "/" + rest; }

const char* set_proc_root(const char* root) { return proc_root.exchange(root != nullptr ? root : "/proc"); }

int reopen_held_file(int held, int flags) { return reopen_held(held, flags); }

DescriptorBuf::~DescriptorBuf() { close(); }

void DescriptorBuf::attach(int fd) {
  close();
  fd_ = fd;
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

void DescriptorBuf::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  error_ = 0;
  setg(nullptr, nullptr, nullptr);
}

DescriptorBuf::int_type DescriptorBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd_ < 0) return traits_type::eof();
  if (error_ != 0) fail(error_);  // nothing after a failed read is the file's text
  ssize_t got = 0;
  do {
    got = read_call(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    error_ = errno != 0 ? errno : EIO;
    fail(error_);
  }
  if (got == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(*gptr());
}

void DescriptorBuf::fail(int error) {
  // The failure's what() says the system's cause once (its code's message).
  throw std::ios_base::failure("read", std::error_code(error, std::generic_category()));
}

DescriptorBuf::pos_type DescriptorBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
  if (fd_ < 0) return pos_type(off_type(-1));
  off_t at = 0;
  if (dir == std::ios_base::cur) {
    // The descriptor stands at the end of what the buffer holds.
    const off_t now = ::lseek(fd_, 0, SEEK_CUR);
    if (now < 0) return pos_type(off_type(-1));
    at = now - (egptr() - gptr()) + off;
    if (off == 0) return pos_type(at);
  } else if (dir == std::ios_base::end) {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return pos_type(off_type(-1));
    at = end + off;
  } else {
    at = off;
  }
  if (::lseek(fd_, at, SEEK_SET) < 0) return pos_type(off_type(-1));
  setg(buffer_.data(), buffer_.data(), buffer_.data());
  return pos_type(at);
}

DescriptorBuf::pos_type DescriptorBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

ReadFile::ReadFile() : std::istream(nullptr) {
  rdbuf(&buf_);
  setstate(std::ios::failbit);
}

ReadFile::ReadFile(const std::string& name) : ReadFile() { open(name); }

ReadFile::ReadFile(ReadHolds holds) : ReadFile() { holds_ = holds; }

void ReadFile::close() {
  buf_.close();
  setstate(std::ios::failbit);
}

ReadOpen ReadFile::open(const std::string& name) {
  // Every name, typed or picked, is opened on one look at it, under the one
  // rule for another user's links: a name is never opened by its path,
  // which would follow any link. An empty name names no file.
  if (name.empty()) {
    buf_.close();
    mode_ = 0;
    return refuse(ReadOpen::Missing, std::strerror(ENOENT));
  }
  return open(resolve_name(name));
}

ReadOpen ReadFile::open(const ResolvedName& look) {
  buf_.close();
  why_.clear();
  mode_ = 0;
  switch (look.kind()) {
    case WrittenFile::Kind::None:
      return refuse(ReadOpen::Missing, std::strerror(ENOENT));
    case WrittenFile::Kind::NotAFile:
      // What the name leads to, as a reader says it.
      return refuse(ReadOpen::NotAFile, shape_wording(look.shape(), /*through_link=*/false));
    case WrittenFile::Kind::Failed:
      if (look.found().error == ENOENT || look.found().error == ENOTDIR)
        return refuse(ReadOpen::Missing, std::strerror(look.found().error));
      return refuse(ReadOpen::Failed, std::strerror(look.found().error));
    case WrittenFile::Kind::File:
      break;
  }
  if (look.refused())
    return refuse(ReadOpen::NotAFile, "a link of another user's to " + look.shown_target() + std::string(NOT_FOLLOWED));
  // The file the look judged, opened again through the descriptor the look
  // holds of it (whatever its name holds by now); where the system offers
  // no such reopening, through its folder's descriptor, and it must be that
  // very file. O_NONBLOCK: a FIFO put in its place returns at once instead
  // of waiting for a writer (and is no longer the file judged).
  constexpr int FLAGS = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = look.file_fd() >= 0 ? reopen_held_file(look.file_fd(), FLAGS) : -1;
  if (fd < 0 && (errno == EACCES || errno == EMFILE || errno == ENFILE || errno == ENOMEM))
    return refuse(ReadOpen::Failed, std::strerror(errno));
  if (fd < 0) fd = ::openat(look.folder_fd(), look.found().leaf.c_str(), FLAGS | O_NOFOLLOW);
  if (fd < 0) return refuse(ReadOpen::Failed, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_dev != look.file_st().st_dev || st.st_ino != look.file_st().st_ino) {
    ::close(fd);
    return refuse(ReadOpen::Failed, "it was changed by another program while it was opened");
  }
  return take(fd, st, look.name());
}

ReadOpen ReadFile::refuse(ReadOpen status, std::string why) {
  status_ = status;
  why_ = std::move(why);
  clear();
  setstate(std::ios::failbit);
  return status;
}

// The regular file open at fd, opened without blocking, read from now on.
ReadOpen ReadFile::take(int fd, const struct stat& st, const std::string& name) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    return refuse(ReadOpen::Failed, std::strerror(err));
  }
  buf_.attach(fd);
  clear();
  mode_ = st.st_mode & 07777;
  // What is read may reach what the run writes, unless it is the run's own
  // choices.
  if (holds_ == ReadHolds::Data) note_file_read(fd, st, name);
  status_ = ReadOpen::Opened;
  return status_;
}

int read_error_of(const std::istream& in) {
  if (const auto* buf = dynamic_cast<const DescriptorBuf*>(in.rdbuf())) {
    if (buf->error() != 0) return buf->error();
  }
  return in.bad() ? EIO : 0;
}

std::string not_a_file_line(const std::string& name, const std::string& why) {
  return name + " is not a regular file (" + why + "); it is not read.";
}

std::string cannot_read_line(const std::string& name, const std::string& why) {
  return name + " cannot be read: " + why + ".";
}

}  // namespace kebo
