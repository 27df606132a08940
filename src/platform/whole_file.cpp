#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <system_error>

namespace kebo {

namespace fs = std::filesystem;
using namespace write_steps;

// The temporary's stream buffer: a fixed buffer written through the
// descriptor when full, so that what is written stays small in memory.
class WholeFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) { setp(block_, block_ + sizeof block_); }
  // Writes out what the buffer holds; false once a write has failed.
  bool drain() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    if (n > 0) {
      lines_ += std::count(pbase(), pptr(), '\n');
      bytes_ += static_cast<long long>(n);
      if (!failed_ && !write_all(fd_, pbase(), n)) failed_ = true;
      setp(block_, block_ + sizeof block_);
    }
    return !failed_;
  }
  bool failed() const { return failed_; }
  long long lines() const { return lines_ + std::count(pbase(), pptr(), '\n'); }
  long long bytes() const { return bytes_ + (pptr() - pbase()); }
  // The bytes the buffer can hold at most.
  static constexpr std::size_t SIZE = 1 << 16;

 protected:
  // A full buffer is written up to its last line end, so that what is on
  // disk ends with a whole record (unless one record fills the buffer).
  int_type overflow(int_type c) override {
    char* end = pptr();
    while (end > pbase() && end[-1] != '\n') --end;
    if (end == pbase()) {
      if (!drain()) return traits_type::eof();
    } else {
      const std::size_t whole = static_cast<std::size_t>(end - pbase()), rest = static_cast<std::size_t>(pptr() - end);
      lines_ += std::count(pbase(), end, '\n');
      bytes_ += static_cast<long long>(whole);
      if (!failed_ && !write_all(fd_, pbase(), whole)) failed_ = true;
      if (failed_) return traits_type::eof();
      std::memmove(block_, end, rest);
      setp(block_, block_ + sizeof block_);
      pbump(static_cast<int>(rest));
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  int fd_;
  bool failed_ = false;
  long long lines_ = 0, bytes_ = 0;
  char block_[SIZE];
};

WholeFile::WholeFile(const std::string& name) : name_(name) {
  // What the name holds: a regular file (replaced), nothing (made), or a
  // symbolic link to a regular file (written through: the file it points at
  // is replaced, and the link stays). A device, a FIFO or a folder, and a
  // link to one or to nothing, are never replaced.
  fs::path target = name;
  struct stat seen {};
  bool replacing = false;
  if (lstat(name.c_str(), &seen) == 0) {
    if (S_ISLNK(seen.st_mode)) {
      struct stat led {};
      if (stat(name.c_str(), &led) != 0 || !S_ISREG(led.st_mode)) {
        opened_ = WholeWrite::NotAFile;
        return;
      }
      std::error_code ec;
      target = fs::canonical(name, ec);
      if (ec) {
        opened_ = WholeWrite::NotAFile;
        return;
      }
    } else if (!S_ISREG(seen.st_mode)) {
      opened_ = WholeWrite::NotAFile;
      return;
    }
    replacing = true;
  } else if (errno != ENOENT) {
    return;  // NotWritten
  }
  folder_ = target.parent_path().string();
  leaf_ = target.filename().string();
  if (leaf_.empty()) return;
  dir_ = open_folder(folder_);
  if (dir_ < 0) return;
  // A file that may not be written (made read-only) is not replaced by a
  // rename either.
  if (replacing && faccessat(dir_, leaf_.c_str(), W_OK, 0) != 0) return;
  fd_ = create_temporary(dir_, leaf_, temp_leaf_);
  if (fd_ < 0) return;
  struct stat made {};
  if (fstat(fd_, &made) != 0) {
    abandon();
    return;
  }
  dev_ = made.st_dev;
  ino_ = made.st_ino;
  temp_path_ = joined(folder_, temp_leaf_);
  buffer_ = new Buffer(fd_);
  stream_ = new std::ostream(buffer_);
  opened_ = WholeWrite::Done;
}

WholeFile::~WholeFile() {
  abandon();
  delete stream_;
  if (dir_ >= 0) close(dir_);
}

std::ostream& WholeFile::out() {
  // Without a temporary (or once it is done with), a stream that takes nothing.
  if (stream_ == nullptr) stream_ = new std::ostream(nullptr);
  return *stream_;
}

bool WholeFile::good() const {
  return fd_ >= 0 && buffer_ != nullptr && !buffer_->failed() && stream_ != nullptr && !stream_->fail();
}

bool WholeFile::flush() { return buffer_ != nullptr && buffer_->drain(); }

long long WholeFile::lines() const { return buffer_ != nullptr ? buffer_->lines() : lines_; }

long long WholeFile::bytes() const { return buffer_ != nullptr ? buffer_->bytes() : bytes_; }

void WholeFile::release_buffer() {
  if (buffer_ == nullptr) return;
  lines_ = buffer_->lines();
  bytes_ = buffer_->bytes();
  if (stream_ != nullptr) stream_->rdbuf(nullptr);  // what is written after this is dropped
  delete buffer_;
  buffer_ = nullptr;
}

void WholeFile::abandon() {
  release_buffer();
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
    // The name is removed only while it still names this file.
    if (names_file(dir_, temp_leaf_, dev_, ino_)) unlinkat(dir_, temp_leaf_.c_str(), 0);
  }
}

WholeWrite WholeFile::commit(const std::string& backup) {
  if (fd_ < 0) return opened_;
  auto given_up = [this](WholeWrite why) {
    abandon();
    return why;
  };
  // Every byte written, through the descriptor.
  if (stream_->fail() || !buffer_->drain()) return given_up(WholeWrite::NotWritten);
  // What the name holds now: the file replaced, or nothing.
  struct stat old {};
  bool replacing = false;
  if (fstatat(dir_, leaf_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(old.st_mode)) return given_up(WholeWrite::NotAFile);
    replacing = true;
  } else if (errno != ENOENT) {
    return given_up(WholeWrite::NotWritten);
  }
  // The backup's folder; a name that leads to its own backup is not replaced.
  int backup_dir = -1;
  std::string backup_folder, backup_leaf;
  if (!backup.empty() && replacing) {
    const fs::path b(backup);
    backup_folder = b.parent_path().string();
    backup_leaf = b.filename().string();
    backup_dir = open_folder(backup_folder);
    if (backup_dir < 0 || backup_leaf.empty()) {
      if (backup_dir >= 0) close(backup_dir);
      return given_up(WholeWrite::NotRenamed);
    }
    struct stat here {};
    struct stat there {};
    if (fstat(dir_, &here) == 0 && fstat(backup_dir, &there) == 0 && here.st_dev == there.st_dev &&
        here.st_ino == there.st_ino) {
      // One folder: everything is done through the one descriptor.
      close(backup_dir);
      backup_dir = dir_;
      if (backup_leaf == leaf_) return given_up(WholeWrite::OwnBackup);
    }
  }
  struct BackupFolder {
    int& fd;
    int same;
    ~BackupFolder() {
      if (fd >= 0 && fd != same) close(fd);
    }
  } backup_folder_closed{backup_dir, dir_};
  // Owner, group and mode through the descriptor: of the file replaced, or
  // what a new file gets.
  if (replacing) {
    if (!take_owner_and_mode(fd_, old)) return given_up(WholeWrite::NotWritten);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0666 & ~mask) != 0) return given_up(WholeWrite::NotWritten);
  }
  if (flush_to_disk(fd_) != 0) return given_up(WholeWrite::NotWritten);
  release_buffer();
  const int fd = fd_;
  fd_ = -1;
  auto remove_temporary = [this] {
    if (names_file(dir_, temp_leaf_, dev_, ino_)) unlinkat(dir_, temp_leaf_.c_str(), 0);
  };
  if (close(fd) != 0) {
    remove_temporary();
    return WholeWrite::NotWritten;
  }
  // The backup first: the old file stays where it is, under both names.
  const bool backing_up = backup_dir >= 0;
  if (backing_up) {
    std::string link_leaf;
    bool linked = false;
    for (int tries = 0; tries < 100 && !linked; ++tries) {
      link_leaf = backup_leaf + std::string(TEMP_MARK) + random_tail();
      if (link_at(dir_, leaf_.c_str(), backup_dir, link_leaf.c_str()) == 0) {
        linked = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
    // Where the file system allows no link (another device, no links): a
    // copy, with the old file's owner, group and mode.
    if (!linked && !copy_file_at(dir_, leaf_, backup_dir, backup_leaf, link_leaf)) {
      remove_temporary();
      return WholeWrite::NotRenamed;
    }
    struct stat link_st {};
    const bool known = fstatat(backup_dir, link_leaf.c_str(), &link_st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!rename_at(backup_dir, backup_folder, link_leaf, backup_dir, backup_folder, backup_leaf)) {
      if (known && names_file(backup_dir, link_leaf, link_st.st_dev, link_st.st_ino))
        unlinkat(backup_dir, link_leaf.c_str(), 0);
      remove_temporary();
      return WholeWrite::NotRenamed;
    }
    // Renamed over the same file (the backup was a hard link to it): the
    // rename left both names; the temporary one goes.
    if (known && names_file(backup_dir, link_leaf, link_st.st_dev, link_st.st_ino))
      unlinkat(backup_dir, link_leaf.c_str(), 0);
    if (backup_dir != dir_) flush_to_disk(backup_dir);  // (the file's own folder is flushed at the end)
  }
  // The name in the folder must still be this file: one put there in its
  // place (a link to another file) is never renamed over the file.
  if (!names_file(dir_, temp_leaf_, dev_, ino_)) {
    unlinkat(dir_, temp_leaf_.c_str(), 0);
    return backing_up ? WholeWrite::BackupOnly : WholeWrite::NotRenamed;
  }
  // One rename puts the new file in place of the old.
  if (!rename_at(dir_, folder_, temp_leaf_, dir_, folder_, leaf_)) {
    remove_temporary();
    return backing_up ? WholeWrite::BackupOnly : WholeWrite::NotRenamed;
  }
  remove_temporary();  // renamed over the same file: both names were left
  flush_to_disk(dir_);
  return WholeWrite::Done;
}

WholeWrite write_whole_file(const std::string& name, const std::function<void(std::ostream&)>& write,
                            const std::string& backup) {
  WholeFile file(name);
  if (!file.is_open()) return file.opened();
  write(file.out());  // a throw leaves through the file's end, which removes the temporary
  return file.commit(backup);
}

}  // namespace kebo
