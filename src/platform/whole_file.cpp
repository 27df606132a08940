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

#include "platform/file_names.h"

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
  const WrittenFile target = written_file(name);
  if (target.kind == WrittenFile::Kind::NotAFile) {
    opened_ = WholeWrite::NotAFile;
    return;
  }
  if (target.kind == WrittenFile::Kind::Failed) return;  // NotWritten
  const bool replacing = target.kind == WrittenFile::Kind::File;
  folder_ = target.folder;
  leaf_ = target.leaf;
  if (leaf_.empty()) return;
  dir_ = open_folder(folder_);
  if (dir_ < 0) return;
  // A file that may not be written (made read-only) is not replaced by a
  // rename either.
  if (replacing && faccessat(dir_, leaf_.c_str(), W_OK, 0) != 0) return;
  fd_ = create_temporary(dir_, leaf_, temp_leaf_, &new_mode_);
  if (fd_ < 0) return;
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
    // The name is removed only while it still names this file, looked at
    // while the file is open (closed, its number may pass to another file).
    if (names_open_file(dir_, temp_leaf_, fd_)) unlinkat(dir_, temp_leaf_.c_str(), 0);
    close(fd_);
    fd_ = -1;
  }
}

WholeWrite WholeFile::commit(const std::string& backup) {
  if (fd_ < 0) return opened_;
  kept_.clear();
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
  // The backup's folder; a name whose links pass through or end at its own
  // backup is not replaced.
  int backup_dir = -1;
  std::string backup_folder, backup_leaf;
  if (!backup.empty() && replacing) {
    if (on_link_chain(name_, backup)) return given_up(WholeWrite::OwnBackup);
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
  } else if (fchmod(fd_, new_mode_) != 0) {
    return given_up(WholeWrite::NotWritten);
  }
  if (flush_to_disk(fd_) != 0) return given_up(WholeWrite::NotWritten);
  release_buffer();
  step_done(WriteStep::Temporary, dir_, temp_leaf_);
  // The backup first: the old file stays where it is, under both names.
  const bool backing_up = backup_dir >= 0;
  if (backing_up) {
    if (!make_backup(dir_, leaf_, backup_dir, backup_folder, backup_leaf))
      return given_up(WholeWrite::NotRenamed);
    if (backup_dir != dir_) flush_to_disk(backup_dir);  // (the file's own folder is flushed at the end)
  }
  step_done(WriteStep::Backup, dir_, temp_leaf_);
  // The temporary's name must still hold this very file, not a link nor
  // another file put there in its place: only then is it renamed. The text
  // is still on the open descriptor, so where the name was taken from it the
  // text is kept under a name of its own.
  if (!names_open_file(dir_, temp_leaf_, fd_)) return changed();
  step_done(WriteStep::Check, dir_, temp_leaf_);
  // One rename puts the new file in place of the old.
  if (!rename_at(dir_, folder_, temp_leaf_, dir_, folder_, leaf_))
    return given_up(backing_up ? WholeWrite::BackupOnly : WholeWrite::NotRenamed);
  step_done(WriteStep::Rename, dir_, temp_leaf_);
  // The name must now hold this very file: where another program put
  // something else there at once, the text is not under the name.
  if (!names_open_file(dir_, leaf_, fd_)) return changed();
  abandon();  // a name still left to the temporary (renamed over the same file) goes; the file is closed
  flush_to_disk(dir_);
  step_done(WriteStep::Flush, dir_, temp_leaf_);
  return WholeWrite::Done;
}

WholeWrite WholeFile::commit_beside(const std::string& suffix, std::string& placed, bool* replaced) {
  const std::string own = leaf_;
  leaf_ += suffix;
  placed = joined(folder_, leaf_);
  struct stat there {};
  if (replaced != nullptr) *replaced = dir_ >= 0 && fstatat(dir_, leaf_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
  const WholeWrite done = commit();
  leaf_ = own;
  return done;
}

WholeWrite WholeFile::changed() {
  kept_ = keep_text(dir_, folder_, leaf_, fd_);
  abandon();
  return WholeWrite::Changed;
}

WholeWrite write_whole_file(const std::string& name, const std::function<void(std::ostream&)>& write,
                            const std::string& backup, std::string* kept) {
  WholeFile file(name);
  if (!file.is_open()) return file.opened();
  write(file.out());  // a throw leaves through the file's end, which removes the temporary
  const WholeWrite done = file.commit(backup);
  if (kept != nullptr) *kept = file.kept();
  return done;
}

std::string changed_during_write_line(const std::string& name, const std::string& kept) {
  return name + " was changed by another program during the save; " +
         (kept.empty() ? std::string("the new text could not be kept.") : "the new text is in " + kept + ".");
}

}  // namespace kebo
