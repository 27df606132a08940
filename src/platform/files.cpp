#include "platform/files.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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

WholeWrite write_whole_file(const std::string& name, const std::function<void(std::ostream&)>& write,
                            const std::string& backup) {
  // A file that may not be written (made read-only) is not replaced by a
  // rename either.
  std::error_code ec;
  const fs::file_status old = fs::status(name, ec);
  const bool replacing = !ec && fs::is_regular_file(old);
  if (replacing && access(name.c_str(), W_OK) != 0) return WholeWrite::NotWritten;
  // A fresh temporary file beside the target, so that the renames stay in
  // one folder (and one file system).
  std::string temp = name + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return WholeWrite::NotWritten;
  close(fd);
  auto given_up = [&](WholeWrite why) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return why;
  };
  {
    std::ofstream out(temp, std::ios::out | std::ios::trunc);
    if (!out.is_open()) return given_up(WholeWrite::NotWritten);
    write(out);
    out.close();
    if (out.fail()) return given_up(WholeWrite::NotWritten);
  }
  // The permissions of the file replaced, or those a new file gets.
  if (replacing) {
    fs::permissions(temp, old.permissions(), ec);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fs::permissions(temp, static_cast<fs::perms>(0666 & ~mask), ec);
  }
  const bool rotate = !backup.empty() && replacing;
  if (rotate) {
    fs::rename(name, backup, ec);
    if (ec) return given_up(WholeWrite::NotRenamed);
  }
  fs::rename(temp, name, ec);
  if (ec) {
    if (rotate) {
      std::error_code back;
      fs::rename(backup, name, back);
    }
    return given_up(WholeWrite::NotRenamed);
  }
  return WholeWrite::Done;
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
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
