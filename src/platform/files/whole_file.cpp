#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <system_error>

#include "platform/files/file_names.h"
#include "platform/files/source_mode.h"
#include "platform/files/private_folder.h"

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
      if (!failed_ && !write_all(fd_, pbase(), n)) fail();
      setp(block_, block_ + sizeof block_);
    }
    return !failed_;
  }
  bool failed() const { return failed_; }
  // The system's error of the write that failed (a full disk: ENOSPC); 0
  // while none failed, or where the system gave none.
  int error() const { return error_; }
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
      if (!failed_ && !write_all(fd_, pbase(), whole)) fail();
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
  int error_ = 0;
  long long lines_ = 0, bytes_ = 0;
  char block_[SIZE];
  // A write failed: what follows is dropped, and the system's error is kept
  // for the lines that say why the file was not written.
  void fail() {
    failed_ = true;
    error_ = errno;
  }
};

WholeFile::WholeFile(const std::string& name, const FileIdentity* read) : WholeFile(resolve_name(name), read) {}

WholeFile::WholeFile(ResolvedName target, const FileIdentity* read) : name_(target.name()), target_(std::move(target)) {
  // What the name holds, on the one look at it: a regular file (replaced),
  // nothing (made), or a symbolic link to a regular file (written through:
  // the file it points at is replaced, and the link stays). A device, a
  // FIFO or a folder, and a link to one or to nothing, are never replaced.
  const WrittenFile& found = target_.found();
  if (found.kind == WrittenFile::Kind::NotAFile) {
    opened_ = WholeWrite::NotAFile;
    return;
  }
  // A look that failed for a cause of its own (no descriptor or memory
  // left, no permission) is said with that cause, before anything is
  // compared with the file read: it has seen nothing that could have moved.
  if (found.kind == WrittenFile::Kind::Failed && (read == nullptr || look_failed_itself(target_))) {
    error_ = found.error;
    return;  // NotWritten
  }
  const bool replacing = found.kind == WrittenFile::Kind::File;
  folder_ = found.folder;
  leaf_ = found.leaf;
  linked_ = target_.linked();
  existed_ = replacing && !target_.refused();
  // Another user's link is not written through (its owner could lead it to
  // any file of the running user's): the text goes beside the name itself.
  if (target_.refused()) {
    foreign_ = true;
    moved_how_ = target_.shown_target();
    keep_beside_name(nullptr);
    if (!is_open()) opened_ = WholeWrite::ForeignLink;
    return;
  }
  // A file the run read and rewrites: where the name no longer leads there
  // (its folder replaced, whether or not a file has the name now), nothing
  // is written through it; the folders are compared as the look holds them.
  // A file read whose identity was not kept: what the name holds now may
  // be another file (another user's, put there since), so nothing at the
  // name is replaced.
  if (read != nullptr && !read->known) {
    unknown_read_ = true;
    keep_beside_name(nullptr);
    if (!is_open()) opened_ = WholeWrite::ReadUnknown;
    return;
  }
  if (read != nullptr) {
    moved_how_ = moved_since(*read, target_);
    if (!moved_how_.empty()) {
      keep_beside_name(read);
      if (!is_open()) opened_ = WholeWrite::Moved;
      return;
    }
    if (found.kind == WrittenFile::Kind::Failed) {
      error_ = found.error;
      return;  // NotWritten
    }
  }
  if (leaf_.empty()) return;
  dir_ = folder_at(target_.folder_fd());
  if (dir_ < 0) {
    error_ = errno;
    return;
  }
  // A file that may not be written (made read-only) is not replaced by a
  // rename either. (One gone since the look is another program's change,
  // which the commit finds and says.)
  if (replacing && faccessat(dir_, leaf_.c_str(), W_OK, 0) != 0 && errno != ENOENT) {
    error_ = errno;
    return;
  }
  open_temporary();
}

void WholeFile::keep_beside_name(const FileIdentity* read) {
  // The text is kept under a name of its own beside the name: in the folder
  // the look found the name in while that is still the folder READ was read
  // from (by identity), else in the folder the run works in, never in a
  // folder reached through another program's change.
  leaf_ = target_.name_leaf().empty() ? fs::path(name_).filename().string() : target_.name_leaf();
  folder_ = target_.name_folder();
  linked_ = false;
  if (leaf_.empty()) return;
  const struct stat& here = target_.name_folder_st();
  if (target_.name_folder_fd() < 0 || (read != nullptr && read->known &&
                                     (here.st_dev != read->name_folder_dev || here.st_ino != read->name_folder_ino))) {
    folder_.clear();
    dir_ = open_folder(folder_);
  } else {
    dir_ = folder_at(target_.name_folder_fd());
  }
  if (dir_ < 0) return;
  open_temporary();
}

void WholeFile::open_temporary() {
  fd_ = create_temporary(dir_, leaf_, temp_leaf_, &new_mode_);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  // A failed allocation from here on (the constructor then throws, and no
  // destructor runs) leaves neither the temporary nor a descriptor.
  try {
    temp_path_ = joined(folder_, temp_leaf_);
    text_dir_ = dir_;
    text_leaf_ = temp_leaf_;
    std::unique_ptr<Buffer> buffer = std::make_unique<Buffer>(fd_);
    stream_ = new std::ostream(buffer.get());
    buffer_ = buffer.release();
  } catch (...) {
    if (names_open_file(dir_, temp_leaf_, fd_)) unlinkat(dir_, temp_leaf_.c_str(), 0);
    close(fd_);
    fd_ = -1;
    close(dir_);
    dir_ = -1;
    text_dir_ = -1;
    throw;
  }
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
    if (text_dir_ >= 0 && names_open_file(text_dir_, text_leaf_, fd_)) unlinkat(text_dir_, text_leaf_.c_str(), 0);
    close(fd_);
    fd_ = -1;
  }
  text_dir_ = -1;
}

std::string WholeFile::through() const { return linked_ ? shown_path(joined(folder_, leaf_)) : std::string(); }

WriteReport WholeFile::report(WholeWrite done, const std::string& backup) const {
  WriteReport r;
  r.done = done;
  r.name = name_;
  r.backup = backup;
  r.existed = existed_;
  r.looked = target_.kind() != WrittenFile::Kind::Failed;
  r.kept = kept_;
  r.kept_before = kept_before_;
  r.through = through();
  r.moved_how = moved_how_;
  r.older_kept = older_kept_;
  r.error = error_;
  r.text_failed = done == WholeWrite::NotWritten && text_failed_;
  if (done == WholeWrite::NotRenamed || done == WholeWrite::BackupOnly) r.sticky = sticky_;
  if (done == WholeWrite::Done) {
    r.written = written_;
    r.given = given_;
  }
  return r;
}

void WholeFile::take_written(WriteReport& done) noexcept {
  done.done = WholeWrite::Done;
  done.written = std::move(written_);
  done.given = std::move(given_);
}

WholeWrite WholeFile::commit(const std::string& backup) {
  if (fd_ < 0) return opened_;
  kept_.clear();
  older_kept_.clear();
  auto given_up = [this](WholeWrite why) {
    abandon();
    return why;
  };
  // Every byte written, through the descriptor; a write that failed is
  // said with the system's cause (a full disk, a quota, a file-size limit,
  // a failing disk).
  if (stream_->fail() || !buffer_->drain()) {
    error_ = buffer_->error();
    text_failed_ = true;
    return given_up(WholeWrite::NotWritten);
  }
  // A name that no longer leads to the file read, or leads through another
  // user's link, is not written through.
  if (foreign_) return changed(WholeWrite::ForeignLink);
  if (unknown_read_) return changed(WholeWrite::ReadUnknown);
  if (!moved_how_.empty()) return changed(WholeWrite::Moved);
  // What the name holds now: the file replaced, held open (without reading)
  // so that its identity holds through the commit, or nothing. A link put
  // in place of the file (or of nothing) since the write began is another
  // program's change; anything else there is no file to replace, and so is
  // a link at the name of a part, never looked at before.
  struct stat old {};
  FileAccess old_access;
  bool access_unread = false;  // what the file replaced grants could not be read: its owner's alone
  bool replacing = false;
  int held = -1;
  struct Held {
    int& fd;
    ~Held() {
      if (fd >= 0) close(fd);
    }
  } held_closed{held};
  // The file replaced is the file the look judged (held open since), or,
  // where the look found nothing, nothing: anything else now at the name is
  // another program's change.
  const bool judged = !beside_ && target_.kind() == WrittenFile::Kind::File;
  if (fstatat(dir_, leaf_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(old.st_mode) && !beside_) return changed(WholeWrite::Changed);
    // A part is kept under a name of its own where its name is taken by
    // something that is no regular file.
    if (!S_ISREG(old.st_mode)) return beside_ ? changed(WholeWrite::NotAFile) : given_up(WholeWrite::NotAFile);
    if (!beside_ && (!judged || !(id_of(old) == id_of(target_.file_st())))) return changed(WholeWrite::Changed);
    held = openat(dir_, leaf_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0 && errno != ENOENT) {
      // No descriptor left, no memory, no permission: not another program's
      // doing, and said with its own cause.
      error_ = errno;
      return given_up(WholeWrite::NotWritten);
    }
    struct stat now {};
    if (held < 0 || fstat(held, &now) != 0 || !S_ISREG(now.st_mode) || !(id_of(now) == id_of(old)))
      return changed(WholeWrite::Changed);
    // What it grants, its ACL included, read on the file held (no memory:
    // said with its cause); where /proc cannot be used, on the file opened
    // for reading from its folder, which must be the file held; where it
    // may not be read so, it is taken as granting its owner alone, and said.
    if (!access_of(held, now, old_access)) {
      if (errno == ENOMEM || errno == EMFILE || errno == ENFILE) {
        error_ = errno;
        return given_up(WholeWrite::NotWritten);
      }
      const int readable = openat(dir_, leaf_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (readable < 0 && errno != EACCES) {
        if (errno != ENOMEM && errno != EMFILE && errno != ENFILE) return changed(WholeWrite::Changed);
        error_ = errno;
        return given_up(WholeWrite::NotWritten);
      }
      if (readable >= 0) {
        struct stat opened {};
        const bool same = fstat(readable, &opened) == 0 && id_of(opened) == id_of(now);
        const bool read = same && access_of(readable, now, old_access);
        const int err = errno;
        close(readable);
        if (!same) return changed(WholeWrite::Changed);
        if (!read) {
          error_ = err;
          return given_up(WholeWrite::NotWritten);
        }
      } else {
        old_access = FileAccess::of_mode(now.st_mode & ~static_cast<mode_t>(077));
        access_unread = true;
      }
    }
    replacing = true;
  } else if (errno != ENOENT) {
    error_ = errno;
    return given_up(WholeWrite::NotWritten);
  } else if (judged) {
    return changed(WholeWrite::Changed);  // the file judged is gone from the name
  }
  const FileId old_id = id_of(old);
  // The backup's folder: the folder the look found the name in (it is the
  // name's own backup, beside it), held since the look, never looked up
  // again; a name whose links pass through or end at its own backup is not
  // replaced.
  int backup_dir = -1;
  std::string backup_folder, backup_leaf;
  if (!backup.empty() && replacing) {
    const fs::path b(backup);
    backup_folder = b.parent_path().string();
    backup_leaf = b.filename().string();
    if (backup_leaf.empty() || target_.name_folder_fd() < 0 ||
        b.parent_path().lexically_normal() != fs::path(name_).parent_path().lexically_normal())
      return given_up(WholeWrite::NotRenamed);
    if (target_.on_chain(target_.name_folder_st(), backup_leaf)) return given_up(WholeWrite::OwnBackup);
    backup_folder = target_.name_folder();
    struct stat here {};
    if (fstat(dir_, &here) == 0 && here.st_dev == target_.name_folder_st().st_dev &&
        here.st_ino == target_.name_folder_st().st_ino) {
      // One folder: everything is done through the one descriptor.
      backup_dir = dir_;
      if (backup_leaf == leaf_) return given_up(WholeWrite::OwnBackup);
    } else {
      backup_dir = folder_at(target_.name_folder_fd());
      if (backup_dir < 0) return given_up(WholeWrite::NotRenamed);
    }
  }
  struct BackupFolder {
    int& fd;
    int same;
    ~BackupFolder() {
      if (fd >= 0 && fd != same) close(fd);
    }
  } backup_folder_closed{backup_dir, dir_};
  // A backup's name that holds no regular file (a FIFO, a device, a folder,
  // a socket; a link there is the name's own, replaced as a file is) is
  // never replaced by the backup: nothing is written.
  if (backup_dir >= 0) {
    struct stat there {};
    if (fstatat(backup_dir, backup_leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(there.st_mode) &&
        !S_ISLNK(there.st_mode)) {
      moved_how_ = shape_wording(shape_of_mode(there.st_mode), /*through_link=*/false);
      return given_up(WholeWrite::BackupNotAFile);
    }
  }
  // A folder with the sticky bit lets only the owner of a file there (or of
  // the folder) replace it: where the backup's rename or the last one would
  // be refused so, the save is refused here, before anything moves, so that
  // no older backup is given up for a save that cannot take place.
  if ((backup_dir >= 0 && sticky_refuses(backup_dir, backup_leaf, backup)) ||
      (replacing && sticky_refuses(dir_, leaf_, linked_ ? through() : name_)))
    return given_up(WholeWrite::NotRenamed);
  // The text on the disk before anything is renamed: a flush that fails (a
  // failing disk, a network file system out of room) is said with its cause.
  if (flush_to_disk(fd_) != 0) {
    error_ = errno;
    text_failed_ = true;
    return given_up(WholeWrite::NotWritten);
  }
  release_buffer();
  step_done(WriteStep::Temporary, dir_, temp_leaf_);
  // The text into a folder of the run's own beside the file, where no other
  // user can put anything in its place: checked there, it is what its
  // rename moves. What another program put at the temporary's name goes
  // back there.
  PrivateFolder own;
  if (!own.make(dir_, folder_, leaf_)) {
    moved_how_ = own.why();
    return changed(WholeWrite::NoPrivateFolder);
  }
  if (!move_no_replace(dir_, temp_leaf_, own.fd(), leaf_)) {
    if (errno == ENOENT) return changed(WholeWrite::Changed);
    error_ = errno;  // (a file system with neither that rename nor links: EPERM)
    return given_up(WholeWrite::NotRenamed);
  }
  text_dir_ = own.fd();
  text_leaf_ = leaf_;
  if (!names_open_file(own.fd(), leaf_, fd_)) {
    if (!move_no_replace(own.fd(), leaf_, dir_, temp_leaf_)) let_go(own.fd(), leaf_);
    return changed(WholeWrite::Changed);
  }
  // Owner, group, mode and ACL through the descriptor, only now that the
  // text is whole and where no other user can reach it by a name (the
  // owner's alone until here, whatever its folder's default ACL gave it):
  // of the file replaced, or what a new file gets in this folder, each as
  // far as what the run read allows.
  given_ = GivenBack{};
  if (replacing) {
    if (!take_owner_and_mode(fd_, old, old_access, &given_, access_unread)) {
      error_ = errno;
      return given_up(WholeWrite::NotWritten);
    }
  } else if (!give_new_access(fd_, new_file_access(dir_, create_mode_, new_mode_, own.fd()))) {
    error_ = errno;
    return given_up(WholeWrite::NotWritten);
  }
  // What the name will hold once the text has it: its names copied before
  // the backup is made, so that a want of memory here ends the save while
  // every file is as it was.
  FileIdentity written;
  written.known = true;
  written.name = name_;
  written.leaf = leaf_;
  // The backup first: the old file stays where it is, under both names.
  // An older backup it takes the name of is kept aside in the private
  // folder of the backup's folder until the text has its name: a save that
  // ends otherwise puts it back, so that no earlier version is given up for
  // a save that did not take place.
  const bool backing_up = backup_dir >= 0;
  PrivateFolder beside;
  PrivateFolder* steps = &own;
  Aside older;
  // Whether the older backup (where there was one kept aside) has its name
  // again; where it cannot be given it, it is kept under a name of its own
  // beside it (older_kept_), never lost. Only while the file's name still
  // holds the earlier file: where it does not (another program took it, or
  // took it from the text once the text had it), the backup is the earlier
  // file's one copy and stays, and the older one goes as after a save. The
  // cause of the step that failed is kept.
  auto older_put_back = [&] {
    if (older.leaf.empty()) return false;
    const int err = errno;
    FileId now, aside;
    if (!id_at(dir_, leaf_, now) || !(now == old_id)) {
      if (id_at(steps->fd(), older.leaf, aside) && aside == older.older) unlinkat(steps->fd(), older.leaf.c_str(), 0);
      older.leaf.clear();
      errno = err;
      return false;
    }
    const bool back = put_back(*steps, older, backup_dir, backup_folder, backup_leaf) == Placed::Done;
    if (back) {
      flush_to_disk(backup_dir);
    } else {
      older_kept_ = keep_aside(*steps, older, backup_dir, backup_folder, backup_leaf);
    }
    older.leaf.clear();
    errno = err;
    return back;
  };
  if (backing_up) {
    if (backup_dir != dir_) {
      if (!beside.make(backup_dir, backup_folder, backup_leaf)) {
        moved_how_ = beside.why();
        return changed(WholeWrite::NoPrivateFolder);
      }
      steps = &beside;
    }
    switch (make_backup(dir_, leaf_, old_id, old, *steps, backup_dir, backup_folder, backup_leaf, &older)) {
      case Placed::Done:
        break;
      case Placed::NotRenamed:
        note_rename_failed(backup_dir, backup_leaf, backup);
        return given_up(WholeWrite::NotRenamed);
      case Placed::NameChanged:
        return changed(WholeWrite::Changed);
      case Placed::Foreign:
      case Placed::After:
        return changed(WholeWrite::BackupChanged);
    }
    if (backup_dir != dir_) flush_to_disk(backup_dir);  // (the file's own folder is flushed at the end)
  }
  step_done(WriteStep::Backup, own.fd(), leaf_);
  // The text must still be this very file, not a link nor another file put
  // there in its place: only then is it renamed. The text is still on the
  // open descriptor, so where the name was taken from it the text is kept
  // under a name of its own.
  if (!names_open_file(own.fd(), leaf_, fd_)) {
    older_put_back();
    const WholeWrite why = changed(WholeWrite::Changed);
    let_go(own.fd(), leaf_);
    return why;
  }
  step_done(WriteStep::Check, own.fd(), leaf_);
  struct stat mine {};
  if (fstat(fd_, &mine) != 0) {
    error_ = errno;
    const bool had_older = !older.leaf.empty();
    return given_up(older_put_back() || !had_older ? WholeWrite::NotRenamed : WholeWrite::BackupOnly);
  }
  // What the name will hold, as a later look would find it: this very file
  // (a rename keeps its size and time), in the folders the look holds.
  written.dev = mine.st_dev;
  written.ino = mine.st_ino;
  written.size = mine.st_size;
  written.modified_ns = static_cast<long long>(mine.st_mtim.tv_sec) * 1000000000LL + mine.st_mtim.tv_nsec;
  written.linked = linked_;
  written.folder_dev = target_.folder_st().st_dev;
  written.folder_ino = target_.folder_st().st_ino;
  written.name_folder_dev = target_.name_folder_st().st_dev;
  written.name_folder_ino = target_.name_folder_st().st_ino;
  // One rename puts the new file in place of the old, which the name must
  // still hold; the name must then hold this very file.
  switch (place(own, leaf_, id_of(mine), dir_, folder_, leaf_, replacing ? &old_id : nullptr, /*rename_seam=*/true)) {
    case Placed::Done:
      break;
    case Placed::NotRenamed:
      note_rename_failed(dir_, leaf_, linked_ ? through() : name_);
      // Every file as it was where the older backup has its name again; the
      // backup made stays where there was none (or it could not be kept
      // aside), or where it could not be put back.
      return given_up(backing_up && !older_put_back() ? WholeWrite::BackupOnly : WholeWrite::NotRenamed);
    case Placed::NameChanged:
    case Placed::Foreign:
    case Placed::After:
      older_put_back();
      return changed(WholeWrite::Changed);
  }
  text_dir_ = -1;  // the text has the file's name now
  // The save took place: the older backup kept aside goes (the private
  // folder's entry; nothing of the user's is lost with it).
  FileId aside;
  if (!older.leaf.empty() && id_at(steps->fd(), older.leaf, aside) && aside == older.older)
    unlinkat(steps->fd(), older.leaf.c_str(), 0);
  written_ = std::move(written);
  abandon();
  flush_to_disk(dir_);
  step_done(WriteStep::Flush, dir_, leaf_);
  return WholeWrite::Done;
}

WholeWrite WholeFile::commit_beside(const std::string& suffix, std::string& placed, bool* replaced) {
  const std::string own = leaf_;
  leaf_ += suffix;
  placed = joined(dir_ >= 0 ? folder_now(dir_, folder_) : folder_, leaf_);
  struct stat there {};
  if (replaced != nullptr) *replaced = dir_ >= 0 && fstatat(dir_, leaf_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
  beside_ = true;
  const WholeWrite done = commit();
  beside_ = false;
  leaf_ = own;
  return done;
}

namespace {

// The sticky rule: in a folder with the sticky bit (of status FOLDER), only
// the owner of an entry (of status THERE) or of the folder may remove it or
// rename over it, whatever the entry's mode or ACL lets others write (the
// system's own check, on the running user's id; a user holding CAP_FOWNER,
// root, is let through).
bool sticky_keeps_out(const struct stat& folder, const struct stat& there) {
  return (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != geteuid() && there.st_uid != geteuid();
}

// Whether the running user holds CAP_FOWNER, which the system lets past the
// sticky rule; true where that cannot be read (the rule is then left to the
// rename itself).
bool passes_sticky_rule() {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return true;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

}  // namespace

bool WholeFile::sticky_refuses(int dir, const std::string& leaf, const std::string& shown) {
  struct stat folder {}, there {};
  if (fstat(dir, &folder) != 0 || fstatat(dir, leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      !sticky_keeps_out(folder, there) || passes_sticky_rule())
    return false;
  error_ = EPERM;
  sticky_ = WriteReport::StickyRefusal{shown, there.st_uid};
  return true;
}

void WholeFile::note_rename_failed(int dir, const std::string& leaf, const std::string& shown) {
  error_ = errno;
  sticky_.reset();
  // Another user's file in a folder with the sticky bit, refused (EPERM):
  // said so, with whose file it is, as the system's cause.
  struct stat folder {}, there {};
  if (error_ == EPERM && fstat(dir, &folder) == 0 && fstatat(dir, leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      sticky_keeps_out(folder, there))
    sticky_ = WriteReport::StickyRefusal{shown, there.st_uid};
  errno = error_;
}

WholeWrite WholeFile::changed(WholeWrite why) {
  kept_ = keep_text(dir_, folder_, leaf_, fd_, &kept_before_);
  abandon();
  return why;
}

WholeWrite write_whole_file(const std::string& name, const std::function<void(std::ostream&)>& write,
                            const std::string& backup, std::string* kept) {
  const WriteReport done = write_whole(name, write, backup);
  if (kept != nullptr) *kept = done.kept;
  return done.done;
}

std::string keep_copy(const ResolvedName& look) {
  if (look.kind() != WrittenFile::Kind::File || look.linked() || look.refused() || look.folder_fd() < 0) return {};
  const int dir = folder_at(look.folder_fd());
  if (dir < 0) return {};
  std::string kept;
  const int in = openat(dir, look.found().leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  // The very file the look judged, or no copy.
  if (in >= 0 && fstat(in, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == look.file_st().st_dev &&
      st.st_ino == look.file_st().st_ino)
    kept = keep_text(dir, look.found().folder, look.found().leaf, in);
  if (in >= 0) close(in);
  close(dir);
  return kept;
}

WriteReport write_whole(const std::string& name, const std::function<void(std::ostream&)>& write,
                        const std::string& backup, const FileIdentity* read) {
  return write_whole(resolve_name(name), write, backup, read);
}

WriteReport write_whole(ResolvedName target, const std::function<void(std::ostream&)>& write,
                        const std::string& backup, const FileIdentity* read) {
  WholeFile file(std::move(target), read);
  if (!file.is_open()) return file.report(file.opened(), backup);
  write(file.out());  // a throw leaves through the file's end, which removes the temporary
  // The report of a write done is made before the commit: once the file has
  // its name, nothing is allocated before the caller has the report (a want
  // of memory then cannot hide a file written).
  WriteReport ready = file.report(WholeWrite::Done, backup);
  const WholeWrite done = file.commit(backup);
  if (done != WholeWrite::Done) return file.report(done, backup);
  file.take_written(ready);
  return ready;
}

}  // namespace kebo
