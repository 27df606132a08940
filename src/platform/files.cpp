#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <random>
#include <system_error>
#include <vector>

extern char** environ;

namespace kebo {

namespace fs = std::filesystem;

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool file_exists(const std::string& name, bool* failed) {
  if (failed) *failed = false;
  std::error_code ec;
  fs::file_status st = fs::status(name, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    if (failed) *failed = true;
    return false;
  }
  return fs::exists(st) && !fs::is_directory(st);
}

bool name_in_use(const std::string& name, bool* failed) {
  if (failed) *failed = false;
  std::error_code ec;
  fs::file_status st = fs::symlink_status(name, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    if (failed) *failed = true;
    return false;
  }
  return fs::exists(st);
}

std::string folder_problem(const std::string& name) {
  const fs::path folder = fs::path(name).parent_path();
  const std::string shown = folder.empty() ? "." : folder.string();
  std::error_code ec;
  const fs::file_status st = fs::status(folder.empty() ? fs::path(".") : folder, ec);
  if (!fs::exists(st)) return "the folder " + shown + " does not exist";
  if (!fs::is_directory(st)) return shown + " is not a folder";
  if (access(shown.c_str(), W_OK | X_OK) != 0) return "the folder " + shown + " cannot be written";
  return {};
}

std::optional<std::string> find_file(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (file_exists(name)) return name;
  fs::path p(name);
  fs::path dir = p.parent_path();
  std::string leaf = p.filename().string();
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  for (const fs::directory_entry& e : it) {
    std::string candidate = e.path().filename().string();
    if (same_ignoring_case(candidate, leaf) && e.is_regular_file(ec)) {
      return dir.empty() ? candidate : (dir / candidate).string();
    }
  }
  return std::nullopt;
}

bool delete_file(const std::string& name) {
  std::error_code ec;
  return fs::remove(name, ec) && !ec;
}

namespace {

Renamer renamer = nullptr;
FileCalls file_calls{};

int give_owner(int fd, uid_t owner, gid_t group) {
  return file_calls.give_owner != nullptr ? file_calls.give_owner(fd, owner, group) : fchown(fd, owner, group);
}

int flush_to_disk(int fd) { return file_calls.flush != nullptr ? file_calls.flush(fd) : fsync(fd); }

int link_at(int from_dir, const char* from, int to_dir, const char* to) {
  return file_calls.link != nullptr ? file_calls.link(from_dir, from, to_dir, to, 0)
                                    : linkat(from_dir, from, to_dir, to, 0);
}

// A name relative to an open folder, as the path a renamer stand-in gets.
std::string joined(const std::string& folder, const std::string& leaf) {
  return folder.empty() ? leaf : (fs::path(folder) / leaf).string();
}

// Renames `from` to `to` within the folders open as `from_dir` and `to_dir`
// (through the renamer stand-in, by the paths, when one is installed).
bool rename_at(int from_dir, const std::string& from_folder, const std::string& from, int to_dir,
               const std::string& to_folder, const std::string& to) {
  if (renamer != nullptr) return renamer(joined(from_folder, from).c_str(), joined(to_folder, to).c_str()) == 0;
  return renameat(from_dir, from.c_str(), to_dir, to.c_str()) == 0;
}

// Six letters or digits for a temporary name.
std::string random_tail() {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  static std::mt19937_64 draw((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                              static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              static_cast<std::uint64_t>(getpid()));
  std::string tail(6, 'A');
  for (char& c : tail) c = letters[draw() % (sizeof letters - 1)];
  return tail;
}

// Whether `leaf` is `stem` followed by the temporary mark and six letters or
// digits; with `stem` empty, any name so ended.
bool temporary_of(const std::string& leaf, const std::string& stem) {
  constexpr std::size_t TAIL = 6;
  const std::size_t mark_at = leaf.size() >= TEMP_MARK.size() + TAIL ? leaf.size() - TAIL - TEMP_MARK.size() : 0;
  if (leaf.size() < TEMP_MARK.size() + TAIL + 1 || leaf.compare(mark_at, TEMP_MARK.size(), TEMP_MARK) != 0)
    return false;
  if (!stem.empty() && (mark_at != stem.size() || leaf.compare(0, stem.size(), stem) != 0)) return false;
  return std::all_of(leaf.end() - static_cast<std::ptrdiff_t>(TAIL), leaf.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Opens a folder for the names in it; -1 when it cannot be.
int open_folder(const std::string& folder) {
  return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Writes all of `size` bytes; false on a failed write.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Creates a new file `stem` + the temporary mark + six characters in the
// folder open as `dir`, open for writing; -1 when none can be made. `leaf`
// receives its name.
int create_temporary(int dir, const std::string& stem, std::string& leaf) {
  for (int tries = 0; tries < 100; ++tries) {
    leaf = stem + std::string(TEMP_MARK) + random_tail();
    const int fd = openat(dir, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Locked while it is open, so that no run lists it as left over; the
    // lock goes with the descriptor (also when the run is killed).
    if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The owner and group of `old` given to the open file `fd` where the running
// user may give them (a user may give a file only a group of its own), the
// group alone otherwise; then its mode. The mode comes after the owner, as a
// change of owner clears the set-id bits: so they are what the old file had.
bool take_owner_and_mode(int fd, const struct stat& old) {
  if (give_owner(fd, old.st_uid, old.st_gid) != 0 && give_owner(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Neither may be given: the new file keeps the running user's own.
  }
  return fchmod(fd, old.st_mode & 07777) == 0;
}

// A copy of the regular file `leaf` of the folder `from_dir` as a new file in
// the folder `to_dir`, with the old file's owner, group and mode, flushed;
// its name goes to `copy`. False (nothing left) when it cannot be made.
bool copy_file_at(int from_dir, const std::string& leaf, int to_dir, const std::string& stem, std::string& copy) {
  const int in = openat(from_dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  struct stat old {};
  if (fstat(in, &old) != 0 || !S_ISREG(old.st_mode)) {
    close(in);
    return false;
  }
  const int out = create_temporary(to_dir, stem, copy);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  char block[1 << 14];
  for (;;) {
    const ssize_t n = ::read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!write_all(out, block, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  close(in);
  ok = ok && take_owner_and_mode(out, old) && flush_to_disk(out) == 0;
  if (close(out) != 0) ok = false;
  if (!ok) unlinkat(to_dir, copy.c_str(), 0);
  return ok;
}

// Whether the name `leaf` of the folder `dir` is the file (dev, ino).
bool names_file(int dir, const std::string& leaf, dev_t dev, ino_t ino) {
  struct stat st {};
  return fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == dev && st.st_ino == ino;
}

}  // namespace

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

Renamer set_renamer(Renamer r) {
  Renamer previous = renamer;
  renamer = r;
  return previous;
}

FileCalls set_file_calls(const FileCalls& calls) {
  const FileCalls previous = file_calls;
  file_calls = calls;
  return previous;
}

bool rename_file(const std::string& from, const std::string& to) {
  return (renamer != nullptr ? renamer(from.c_str(), to.c_str()) : std::rename(from.c_str(), to.c_str())) == 0;
}

WholeWrite write_whole_file(const std::string& name, const std::function<void(std::ostream&)>& write,
                            const std::string& backup) {
  WholeFile file(name);
  if (!file.is_open()) return file.opened();
  write(file.out());  // a throw leaves through the file's end, which removes the temporary
  return file.commit(backup);
}

namespace {

// Whether a temporary is open in a run that is writing it (it holds its lock).
bool being_written(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

std::vector<std::string> temporaries_in(const fs::path& folder, const std::string& stem) {
  std::vector<std::string> found;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return found;
  for (const fs::directory_entry& e : it) {
    const std::string leaf = e.path().filename().string();
    if (!temporary_of(leaf, stem)) continue;
    const std::string path = folder.empty() ? leaf : (folder / leaf).string();
    if (!being_written(path)) found.push_back(path);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<std::string> leftover_temporaries(const std::string& name) {
  const fs::path p(name);
  const std::string stem = p.filename().string();
  if (stem.empty()) return {};
  return temporaries_in(p.parent_path(), stem);
}

std::vector<std::string> leftover_temporaries_in(const std::string& folder) { return temporaries_in(folder, {}); }

std::string current_directory() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

namespace {
CommandRunner command_runner = nullptr;
}  // namespace

CommandRunner set_command_runner(CommandRunner runner) {
  CommandRunner previous = command_runner;
  command_runner = runner;
  return previous;
}

int run_command(const std::string& line) {
  if (command_runner != nullptr) return command_runner(line);
  std::vector<char*> argv = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()),
                             nullptr};
  // As system() does: while the shell runs, an interrupt or quit typed at the
  // terminal (sent to the whole process group) reaches the shell only; the
  // program ignores both until the shell has ended, then handles them as
  // before. The shell gets the default handling of each signal that was not
  // ignored already.
  struct sigaction ignore{}, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (old_int.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int result = -1;
  if (posix_spawn(&pid, "/bin/sh", nullptr, &attr, argv.data(), environ) == 0) {
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (done == pid && WIFEXITED(status)) result = WEXITSTATUS(status);
  }
  posix_spawnattr_destroy(&attr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

bool read_text_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

LineRead read_bounded_line(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  if (!in.good() || buf == nullptr) {
    in.setstate(std::ios::failbit);
    return LineRead::End;
  }
  bool ended = false;  // a line end was met
  for (;;) {
    int c = 0;
    try {
      c = buf->sbumpc();
    } catch (const std::exception&) {  // a read error (a folder opened as a file): as the stream's own reads do
      in.setstate(std::ios::badbit);
      return LineRead::End;
    }
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      break;
    }
    if (c == '\n') {
      ended = true;
      break;
    }
    line += static_cast<char>(c);
    if (line.size() > limit + 1) return LineRead::TooLong;  // room for the carriage return only
  }
  if (!ended && line.empty()) {
    in.setstate(std::ios::failbit);
    return LineRead::End;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.size() > limit ? LineRead::TooLong : LineRead::Line;
}

std::string safe_file_part(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '_' || c == '.')) c = '_';
  }
  return s;
}

}  // namespace kebo
