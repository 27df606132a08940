/*
 * Starts the program as a child process in two ways and gathers what it shows and leaves. For a
 * whole run in one call, a fresh folder is filled, the child is forked, its screen pipe is drained
 * while its end is polled for, and the folder is read back and deleted. A stepwise run instead
 * keeps the child alive between calls, with a pipe for its input and a file for its screen, until
 * its input is closed or the object is destroyed. The two helpers at the end start no child: one
 * writes settings text from global state, the other matches blocks of lines.
 */
#include "support/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "support/file_text.h"

namespace kebo::testing {

namespace fs = std::filesystem;

namespace {

// A run still going after this long is taken for a hang and killed. It is a
// guard, not a speed check: a sanitizer build on a loaded machine may take
// minutes over a run of a few seconds, and the test's own time-out in CTest
// is longer still.
constexpr int TIMEOUT_SECONDS = 900;

std::string read_file(const fs::path& p) { return text_of(p); }

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A final line end adds no empty line: "a\nb\n" and "a\nb" both give {a, b}, and empty text gives
// no lines.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

std::string SessionResult::log() const {
  auto it = files.find(log_name);
  return it == files.end() ? std::string() : it->second;
}

SessionResult run_session(const Session& session) {
  std::string templ = (fs::temp_directory_path() / "kebo-session-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so templ holds the real path only after
  // this call.
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a session folder");
  fs::path dir = templ;
  // The input script lies beside the folder, not in it, so the run does not find it there and it
  // stays out of the collected files.
  fs::path input = dir.parent_path() / (dir.filename().string() + ".in");
  write_file(input, session.input);
  for (const std::string& folder : session.folders) fs::create_directory(dir / folder);
  for (const auto& [name, text] : session.files) {
    fs::create_directories((dir / name).parent_path());  // a name with a folder part places the folder too
    write_file(dir / name, text);
  }
  for (const auto& [name, to] : session.links) fs::create_symlink(to, dir / name);
  // Modes come last, since a mode without write permission could stop the file from being filled.
  for (const auto& [name, mode] : session.modes) chmod((dir / name).c_str(), static_cast<mode_t>(mode));

  std::string exe = session.program.empty() ? KEBO_EXE : session.program;  // by default the kebo this build made
  // The screen comes through a pipe, so that a limit on the size of the
  // files the run writes leaves it whole.
  int screen[2];
  if (pipe(screen) != 0) throw std::runtime_error("cannot make a pipe for the screen");
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    // A child that cannot be set up leaves through _exit, which skips the exit handlers and stream
    // buffers it copied from the test process.
    if (in < 0 || chdir(dir.c_str()) != 0) _exit(127);
    if (session.own_process_group && setpgid(0, 0) != 0) _exit(127);
    dup2(in, 0);
    dup2(screen[1], 1);
    dup2(screen[1], 2);
    close(screen[0]);
    close(screen[1]);
    setenv("SOURCE_DATE_EPOCH", session.epoch.c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C", 1);
    if (session.file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(session.file_size_limit), static_cast<rlim_t>(session.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      // As a shell's ulimit -f leaves it: a write past the limit signals
      // SIGXFSZ, which ends the run unless the program itself ignores it.
      signal(SIGXFSZ, SIG_DFL);
    }
    if (session.open_files_limit > 0) {
      // The run starts with its three standard descriptors alone, as from a
      // shell, so that the limit is what it has to work with.
      close_range(3, ~0U, 0);
      const rlimit limit{static_cast<rlim_t>(session.open_files_limit), static_cast<rlim_t>(session.open_files_limit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
    }
    if (session.address_space_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(session.address_space_limit),
                         static_cast<rlim_t>(session.address_space_limit)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    char* argv[] = {exe.data(), nullptr};
    execv(exe.c_str(), argv);
    _exit(127);
  }
  SessionResult result;
  close(screen[1]);
  // Without O_NONBLOCK a read would wait on a silent run, and the loop below would never reach its
  // deadline.
  fcntl(screen[0], F_SETFL, fcntl(screen[0], F_GETFL) | O_NONBLOCK);
  auto take_screen = [&] {
    char buffer[4096];
    for (ssize_t n; (n = read(screen[0], buffer, sizeof buffer)) > 0;)
      result.screen.append(buffer, static_cast<std::size_t>(n));
  };
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TIMEOUT_SECONDS);
  for (;;) {
    // Drained on every round, because a pipe holds only so much: a child writing to a full one
    // would block and never end.
    take_screen();
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // This second wait reaps the killed child and fills in status, so a hang comes back as
      // status -1 with signal SIGKILL.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Picks up what the child wrote between the last drain and its end.
  take_screen();
  close(screen[0]);
  // Only the folder's top level is listed; files inside its subfolders are not collected.
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    result.files[name] = read_file(e.path());
    struct stat st {};
    // lstat gives the mode of a symbolic link itself, not of what it points at.
    if (lstat(e.path().c_str(), &st) == 0) result.modes[name] = st.st_mode & 07777;
    // A log that the test placed itself is not taken for the one this run made.
    bool placed = session.files.count(name) > 0;
    if (!placed && name.rfind("KEBO ", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log") {
      result.log_name = name;
    }
  }
  fs::remove_all(dir);
  fs::remove(input);
  return result;
}

LiveRun::LiveRun(const std::string& folder, const std::string& epoch) {
  std::string templ = (fs::temp_directory_path() / "kebo-live-XXXXXX").string();
  const int fd = mkstemp(templ.data());
  if (fd < 0) throw std::runtime_error("cannot make a screen file");
  screen_file_ = templ;
  int input[2];
  if (pipe(input) != 0) throw std::runtime_error("cannot make a pipe for the input");
  std::string exe = KEBO_EXE;
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(input[0], 0);
    // Both descriptors share one file offset, so output and errors land in the file in the order
    // written.
    dup2(fd, 1);
    dup2(fd, 2);
    close(input[0]);
    // If the child kept this write end, it would hold its own input open and never see the end of
    // it.
    close(input[1]);
    close(fd);
    setenv("SOURCE_DATE_EPOCH", epoch.c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C", 1);
    char* argv[] = {exe.data(), nullptr};
    execv(exe.c_str(), argv);
    _exit(127);
  }
  close(fd);
  close(input[0]);
  input_ = input[1];
}

void LiveRun::signal(int SIG) const {
  // Once the run is reaped pid_ is -1, and kill(-1, ...) would signal every process it may reach.
  if (pid_ > 0) kill(pid_, SIG);
}

LiveRun::~LiveRun() {
  if (input_ >= 0) close(input_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  fs::remove(screen_file_);
}

void LiveRun::type(const std::string& text) {
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // A write may take only part of the text, so the loop goes on from where it stopped.
    const ssize_t n = write(input_, at, left);
    if (n <= 0) throw std::runtime_error("cannot type to the run");
    at += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string LiveRun::screen() const { return read_file(screen_file_); }

// Counts over the whole screen since the start, not since the last call: to await a prompt already
// shown twice, pass a count of 3.
bool LiveRun::wait_for(const std::string& text, int count, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const std::string now = screen();
    int found = 0;
    for (std::size_t at = now.find(text); at != std::string::npos; at = now.find(text, at + text.size())) ++found;
    if (found >= count) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int LiveRun::finish(int seconds) {
  // Closing the pipe is what the run sees as the end of its input; -1 then keeps the destructor
  // from closing it again.
  close(input_);
  input_ = -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  // A run ended by a signal gives -1 too, just like one that timed out.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string settings_file(const std::function<void()>& adjust) {
  reset_all_options();
  DATAOPTS.reset();
  DATASET.reset();
  // Set before adjust runs, so that adjust can override both.
  DYADSTOR.NDYADS = 15000;
  DYADSTOR.NVARS = 0;
  adjust();
  std::ostringstream out;
  write_settings(out);
  // Resets again so that the changes made by adjust do not carry over into later tests in this
  // process.
  reset_all_options();
  DATAOPTS.reset();
  DATASET.reset();
  return out.str();
}

::testing::AssertionResult has_blocks(const std::string& text, const std::vector<std::vector<std::string>>& blocks) {
  std::vector<std::string> lines = split(text);
  // The first line the next block may start on. It moves past each match, so no line serves two
  // blocks: {a, b} then {b} is found in a, b, b but not in a, b. Taking the earliest match leaves
  // the most lines for the rest.
  std::size_t from = 0;
  for (const auto& block : blocks) {
    bool found = false;
    // Written as a sum because lines.size() - block.size() would wrap around for a block longer
    // than the text.
    for (std::size_t i = from; i + block.size() <= lines.size(); ++i) {
      bool match = true;
      for (std::size_t k = 0; k < block.size() && match; ++k) match = lines[i + k] == block[k];
      if (match) {
        from = i + block.size();
        found = true;
        break;
      }
    }
    if (!found) {
      auto failure = ::testing::AssertionFailure() << "block not found (in order):\n";
      for (const auto& l : block) failure << "  [" << l << "]\n";
      failure << "in text:\n" << text;
      return failure;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kebo::testing
