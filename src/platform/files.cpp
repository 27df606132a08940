#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <istream>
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

// A name not in use beside `name`: `name`, a point and six characters. The
// file that reserved it is removed again when `keep` is false (a hard link
// is then made under it).
std::optional<std::string> fresh_name(const std::string& name, bool keep) {
  std::string temp = name + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return std::nullopt;
  close(fd);
  if (!keep) unlink(temp.c_str());
  return temp;
}

// Flushes a written file to disk.
bool flushed_to_disk(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// The old file `from` under the new name `to`: a hard link, or a copy where
// the file system allows no link (another device, a file system without
// links).
bool link_or_copy(const fs::path& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return true;
  std::error_code ec;
  if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec) {
    fs::remove(to, ec);
    return false;
  }
  return flushed_to_disk(to);
}

}  // namespace

namespace {
Renamer renamer = nullptr;

// Flushes the folder that holds `name`, so that a name given by rename lasts
// (a file system that cannot flush a folder is left as it is).
void flush_folder_of(const std::string& name) {
  const fs::path folder = fs::path(name).parent_path();
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Renames `from` to `to`. When both named one file, rename leaves both names
// in place: the name `from` is then removed, as the rename would have done.
bool rename_away(const std::string& from, const std::string& to) {
  if (!rename_file(from, to)) return false;
  struct stat left {};
  if (lstat(from.c_str(), &left) == 0) unlink(from.c_str());
  return true;
}

// The new file `temp` takes the owner, group and mode of the file `old`
// describes: the owner and group where the running user may give them (a
// user may give a file only a group of its own), the group alone otherwise.
// The mode comes last, as a change of owner may clear its set-id bits.
void take_owner_and_mode(const std::string& temp, const struct stat& old) {
  if (chown(temp.c_str(), old.st_uid, old.st_gid) != 0 &&
      chown(temp.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Neither may be given: the new file keeps the running user's own.
  }
  chmod(temp.c_str(), old.st_mode & 07777);
}

}  // namespace

Renamer set_renamer(Renamer r) {
  Renamer previous = renamer;
  renamer = r;
  return previous;
}

bool rename_file(const std::string& from, const std::string& to) {
  return (renamer != nullptr ? renamer(from.c_str(), to.c_str()) : std::rename(from.c_str(), to.c_str())) == 0;
}

WholeWrite write_whole_file(const std::string& name, const std::function<void(std::ostream&)>& write,
                            const std::string& backup) {
  std::error_code ec;
  // What the name holds: a regular file (replaced), nothing (made), or a
  // symbolic link to a regular file (written through: the file it points at
  // is replaced, and the link stays). A device, a FIFO or a folder, and a
  // link to one or to nothing, are never replaced.
  fs::path target = name;
  struct stat old {};
  bool replacing = false;
  struct stat seen {};
  if (lstat(name.c_str(), &seen) == 0) {
    if (S_ISLNK(seen.st_mode)) {
      if (stat(name.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return WholeWrite::NotAFile;
      fs::path resolved = fs::canonical(name, ec);
      if (ec) return WholeWrite::NotAFile;
      target = resolved;
    } else if (S_ISREG(seen.st_mode)) {
      old = seen;
    } else {
      return WholeWrite::NotAFile;
    }
    replacing = true;
  } else if (errno != ENOENT) {
    return WholeWrite::NotWritten;
  }
  // A file that may not be written (made read-only) is not replaced by a
  // rename either.
  if (replacing && access(target.c_str(), W_OK) != 0) return WholeWrite::NotWritten;
  // A fresh temporary file beside the target, so that the rename stays in
  // one folder (and one file system).
  const std::optional<std::string> made = fresh_name(target.string(), /*keep=*/true);
  if (!made) return WholeWrite::NotWritten;
  const std::string temp = *made;
  std::string backup_temp;
  auto given_up = [&](WholeWrite why) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    if (!backup_temp.empty()) fs::remove(backup_temp, ignored);
    return why;
  };
  {
    std::ofstream out(temp, std::ios::out | std::ios::trunc);
    if (!out.is_open()) return given_up(WholeWrite::NotWritten);
    try {
      write(out);
    } catch (...) {
      out.close();
      given_up(WholeWrite::NotWritten);
      throw;
    }
    out.close();
    if (out.fail()) return given_up(WholeWrite::NotWritten);
  }
  // The owner, group and mode of the file replaced, or the mode a new file gets.
  if (replacing) {
    take_owner_and_mode(temp, old);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fs::permissions(temp, static_cast<fs::perms>(0666 & ~mask), ec);
  }
  if (!flushed_to_disk(temp)) return given_up(WholeWrite::NotWritten);
  // The backup first: the old file stays where it is, under both names.
  if (!backup.empty() && replacing) {
    const std::optional<std::string> reserved = fresh_name(backup, /*keep=*/false);
    if (!reserved) return given_up(WholeWrite::NotRenamed);
    if (!link_or_copy(target, *reserved)) return given_up(WholeWrite::NotRenamed);
    backup_temp = *reserved;
    if (!rename_away(backup_temp, backup)) return given_up(WholeWrite::NotRenamed);
    backup_temp.clear();
    flush_folder_of(backup);
    // One rename puts the new file in place of the old.
    if (!rename_away(temp, target.string())) return given_up(WholeWrite::BackupOnly);
    flush_folder_of(target.string());
    return WholeWrite::Done;
  }
  if (!rename_away(temp, target.string())) return given_up(WholeWrite::NotRenamed);
  flush_folder_of(target.string());
  return WholeWrite::Done;
}

std::vector<std::string> leftover_temporaries(const std::string& name) {
  std::vector<std::string> found;
  const fs::path p(name);
  const fs::path folder = p.parent_path();
  const std::string stem = p.filename().string() + ".";
  constexpr std::size_t TEMP_SUFFIX = 6;  // mkstemp's six characters
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return found;
  for (const fs::directory_entry& e : it) {
    const std::string leaf = e.path().filename().string();
    if (leaf.size() != stem.size() + TEMP_SUFFIX || !leaf.starts_with(stem)) continue;
    const bool letters = std::all_of(leaf.begin() + static_cast<std::ptrdiff_t>(stem.size()), leaf.end(),
                                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    if (letters) found.push_back(folder.empty() ? leaf : (folder / leaf).string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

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
