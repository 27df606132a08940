// Ctrl-C typed at a real (pseudo-)terminal reaches kebo alone, whichever way
// it was started: the bare program, ./kebo-run, and `make run` (where make
// would otherwise share kebo's foreground group and end at the Ctrl-C,
// leaving kebo without its terminal). Each way: Ctrl-C at a question leaves
// the command, at the main menu a line says how to end, during a long
// command the command stops, twice quickly ends the run; and the terminal
// comes back to the shell that started it. Skipped where no pseudo-terminal
// can be had.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/file_text.h"
#include "support/session.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program run on the slave side of a pseudo-terminal; the test types on
// the master side and reads all the terminal shows (typed text echoed too).
class PtyRun {
 public:
  // Runs /bin/sh -c SCRIPT in FOLDER as a session leader whose controlling
  // terminal is the pseudo-terminal, as a terminal's shell is.
  PtyRun(const std::string& script, const fs::path& folder, const std::string& path_front) {
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("SOURCE_DATE_EPOCH", EPOCH_2009_03_05_1407, 1);
      setenv("TZ", "UTC", 1);
      setenv("LC_ALL", "C", 1);
      setenv("TERM", "dumb", 1);
      unsetenv("MAKEFLAGS");
      unsetenv("MFLAGS");
      unsetenv("MAKELEVEL");
      if (!path_front.empty()) setenv("PATH", (path_front + ":" + getenv("PATH")).c_str(), 1);
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }

  void type(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = write(master_, text.data() + at, text.size() - at);
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  }
  // Waits until the terminal has shown TEXT COUNT times; false after SECONDS
  // (a guard against a hang, generous for a loaded machine).
  bool wait_for(const std::string& text, int count = 1, int seconds = 300) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      int found = 0;
      for (std::size_t at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + text.size()))
        ++found;
      if (found >= count) return true;
      if (Clock::now() > deadline) return false;
      read_some(50);
    }
  }
  // The exit status of the shell, -1 when it had to be killed.
  int finish(int seconds = 300) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (Clock::now() > deadline) return -1;
      read_some(20);
    }
    pid_ = -1;
    read_some(0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& shown() const { return shown_; }

 private:
  void read_some(int milliseconds) {
    struct pollfd p {
      master_, POLLIN, 0
    };
    if (poll(&p, 1, milliseconds) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) shown_.append(buffer, static_cast<std::size_t>(n));
  }
  int pid_ = -1;
  int master_ = -1;
  std::string shown_;
};

// A copy of the checkout's two ways to start (the Makefile and kebo-run)
// whose built program is the one under test, a folder of data, and a `make`
// that builds nothing for kebo-run.
class Place {
 public:
  Place() {
    std::string templ = (fs::temp_directory_path() / "kebo-pty-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("no folder");
    root = templ;
    checkout = root / "checkout";
    work = root / "work";
    fake_bin = root / "bin";
    fs::create_directories(checkout / "build" / "release");
    fs::create_directories(work);
    fs::create_directories(fake_bin);
    fs::copy_file(fs::path(KEBO_SOURCE_DIR) / "Makefile", checkout / "Makefile");
    fs::copy_file(fs::path(KEBO_SOURCE_DIR) / "kebo-run", checkout / "kebo-run");
    fs::create_symlink(KEBO_PROGRAM, checkout / "build" / "release" / "kebo");
    std::ofstream(fake_bin / "make") << "#!/bin/sh\nexit 0\n";
    fs::permissions(fake_bin / "make", fs::perms::owner_all);
    std::ofstream(work / "qap_groups.dat") << session_data("qap_groups.dat");
    std::ofstream(work / "KEBO.STS") << settings_file([] {
      MAINOPTS.BEEP = false;
      MAINOPTS.PATHPROMPT = false;
      MAINOPTS.NFIXPERM = 5000000;
      DATASET.DATANAME = "qap_groups.dat";
    });
  }
  ~Place() { fs::remove_all(root); }
  fs::path root, checkout, work, fake_bin;
};

bool have_make() { return std::system("command -v make >/dev/null 2>&1") == 0; }

const std::string STOPPED = " QAP stopped by Ctrl-C; back to the main menu.";
const std::string HOW = " Type EXIT to end KEBO.";
const std::string TWICE = " KEBO ended by Ctrl-C typed twice.";
// After the program, the shell reads a line from the terminal: it can only
// when the terminal was given back to it.
const std::string AFTER = "; echo \"STATUS:$?\"; read answer; echo \"GOT:$answer\"";

struct Way {
  std::string what;
  std::string script;  // run by /bin/sh -c in the folder of data
  bool fake_make;      // kebo-run's build step made a no-op
  bool needs_make;
};

std::vector<Way> ways(const Place& p) {
  const std::string q = "'" + p.checkout.string();
  return {
      {"the bare program", "'" + std::string(KEBO_PROGRAM) + "'" + AFTER, false, false},
      {"./kebo-run", q + "/kebo-run' ." + AFTER, true, false},
      {"make run", "make -s -C " + q + "' -o build-release run DIR='" + p.work.string() + "'" + AFTER, false, true},
  };
}

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

TEST(TerminalInterrupt, CtrlCReachesKeboAloneHoweverItIsStarted) {
  Place place;
  for (const Way& way : ways(place)) {
    SCOPED_TRACE(way.what);
    if (way.needs_make && !have_make()) continue;
    PtyRun run(way.script, place.work, way.fake_make ? place.fake_bin.string() : "");
    if (!run.started()) GTEST_SKIP() << "no pseudo-terminal";
    // The offer of the settings' data file, then QAP's first question.
    run.type("\n\nQAP\n");
    ASSERT_TRUE(run.wait_for("Do only some groups?")) << run.shown();
    settle();
    run.type("\x03");
    ASSERT_TRUE(run.wait_for(STOPPED)) << run.shown();
    ASSERT_TRUE(run.wait_for("*** MAIN MENU ***", 2)) << run.shown();
    // A long command: five million permutations, stopped at the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    run.type("QAP\nn\nR\n\nSCORE\nX1 X2\n\n");
    ASSERT_TRUE(run.wait_for(".....")) << run.shown();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    run.type("\x03");
    ASSERT_TRUE(run.wait_for(STOPPED, 2)) << run.shown();
    ASSERT_TRUE(run.wait_for("*** MAIN MENU ***", 3)) << run.shown();
    // At the main menu: how to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    run.type("\x03");
    ASSERT_TRUE(run.wait_for(HOW)) << run.shown();
    // Twice quickly: the run ends, and the shell has its terminal back.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    run.type("\x03");
    ASSERT_TRUE(run.wait_for(HOW, 2)) << run.shown();
    run.type("\x03");
    ASSERT_TRUE(run.wait_for(TWICE)) << run.shown();
    ASSERT_TRUE(run.wait_for("STATUS:")) << run.shown();
    run.type("back\n");
    EXPECT_TRUE(run.wait_for("GOT:back")) << run.shown();
    EXPECT_EQ(run.finish(), 0) << run.shown();
    // KEBO's own status: 130 from the program or kebo-run; make reports it as its error.
    if (way.needs_make)
      EXPECT_NE(run.shown().find("STATUS:2"), std::string::npos) << run.shown();
    else
      EXPECT_NE(run.shown().find("STATUS:130"), std::string::npos) << run.shown();
  }
}

TEST(TerminalInterrupt, EndedByExitTheTerminalComesBackToTheShell) {
  Place place;
  for (const Way& way : ways(place)) {
    SCOPED_TRACE(way.what);
    if (way.needs_make && !have_make()) continue;
    PtyRun run(way.script, place.work, way.fake_make ? place.fake_bin.string() : "");
    if (!run.started()) GTEST_SKIP() << "no pseudo-terminal";
    run.type("\n\nEXIT\n\n");
    ASSERT_TRUE(run.wait_for("STATUS:0")) << run.shown();
    run.type("back\n");
    EXPECT_TRUE(run.wait_for("GOT:back")) << run.shown();
    EXPECT_EQ(run.finish(), 0) << run.shown();
  }
}

}  // namespace
}  // namespace kebo::testing
