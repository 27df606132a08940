#include "platform/interrupt_note.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/parallel_tasks.h"
#include "support/file_text.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

// What interruption_point does now: "none", "stop" or the end's cause.
std::string at_safe_point() {
  try {
    interruption_point();
    return "none";
  } catch (const Interrupted&) {
    return "stop";
  } catch (const RunEnded& e) {
    return e.cause();
  }
}

TEST(Interrupts, CtrlCStopsAtEverySafePointUntilTheMenuTakesIt) {
  EXPECT_EQ(at_safe_point(), "none");  // no watch: signals are not looked at
  InterruptWatch watch;
  EXPECT_TRUE(InterruptWatch::active());
  EXPECT_EQ(at_safe_point(), "none");
  EXPECT_FALSE(interrupt_pending());
  simulate_signal(SIGINT);
  EXPECT_TRUE(interrupt_pending());
  // Every safe point stops (each task of a fit at its own) until the menu takes it.
  EXPECT_EQ(at_safe_point(), "stop");
  EXPECT_EQ(at_safe_point(), "stop");
  interrupt_handled();
  EXPECT_EQ(at_safe_point(), "none");
  // A second Ctrl-C within two seconds of the first ends the run.
  simulate_signal(SIGINT);
  EXPECT_EQ(at_safe_point(), "Ctrl-C typed twice");
  interrupt_handled();  // an end stays asked
  EXPECT_EQ(at_safe_point(), "Ctrl-C typed twice");
}

TEST(Interrupts, ACtrlCJustBeforeTheWaitForInputEndsTheWait) {
  // The Ctrl-C comes between the wait's last look at the flags and the wait
  // itself, with nothing to read: the wait ends and the Ctrl-C is pending.
  // In a child, so that a wait that missed it ends by the alarm, not a hang.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(20);
    InterruptWatch watch;
    int never[2];
    if (pipe(never) != 0) _exit(2);
    set_before_wait([] { raise(SIGINT); });
    wait_for_input(never[0]);
    _exit(interrupt_pending() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Interrupts, ASecondCtrlCLaterThanTwoSecondsStopsAgain) {
  InterruptWatch watch;
  simulate_signal(SIGINT);
  interrupt_handled();
  std::this_thread::sleep_for(std::chrono::milliseconds(STOP_TWICE_SECONDS * 1000 + 100));
  simulate_signal(SIGINT);
  EXPECT_EQ(at_safe_point(), "stop");
}

TEST(Interrupts, TerminationAndHangUpEndTheRunAtOnce) {
  struct Case {
    int sig;
    std::string cause;
  };
  for (const Case& c : {Case{SIGTERM, "a termination request (SIGTERM)"}, Case{SIGHUP, "a hang-up (SIGHUP)"}}) {
    InterruptWatch watch;
    simulate_signal(c.sig);
    EXPECT_EQ(at_safe_point(), c.cause);
  }
  // A watch's end forgets what was asked.
  InterruptWatch watch;
  EXPECT_EQ(at_safe_point(), "none");
}

TEST(Interrupts, EveryTaskOfACallStopsAndTheCallerGetsTheStop) {
  // The first task to reach its thousandth safe point meets the Ctrl-C; the
  // others loop on safe points until they see it: the call ends, and the
  // stop comes out on the calling thread. Whatever the threads the budget
  // has (KEBO_THREADS=1 runs the tasks one after another on this thread),
  // some task sends the Ctrl-C, so no task loops for ever.
  InterruptWatch watch;
  std::atomic<int> stopped{0};
  std::atomic<bool> sent{false};
  bool caught = false;
  try {
    run_tasks(6, [&](int) {
      try {
        for (long long i = 0;; ++i) {
          if (i == 1000 && !sent.exchange(true)) simulate_signal(SIGINT);
          interruption_point();
        }
      } catch (const Interrupted&) {
        ++stopped;
        throw;
      }
    });
  } catch (const Interrupted&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(stopped.load(), 6);
  interrupt_handled();
}

TEST(Interrupts, ASignalReallySentOnlySetsTheFlag) {
  InterruptWatch watch;
  ASSERT_EQ(raise(SIGINT), 0);  // the process goes on
  EXPECT_EQ(at_safe_point(), "stop");
  interrupt_handled();
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_EQ(at_safe_point(), "a termination request (SIGTERM)");
}

TEST(Interrupts, AFurtherSignalWhileAnEndIsAskedEndsAtOnceWithTheNotes) {
  // In a child: an end asked (SIGTERM), then Ctrl-C. The screen has the
  // kept note and the line; a temporary with nothing worth keeping is gone,
  // the kept one stays; the signal ends the child. A temporary whose name
  // another program gave a file of its own meanwhile is not the note's to
  // remove: that file stays.
  const fs::path dir = fs::temp_directory_path() / ("kebo-notes-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path kept = dir / "A.kebo-tmp-1", empty = dir / "B.kebo-tmp-2", taken = dir / "D.kebo-tmp-4";
  std::ofstream(kept) << "1 2 3\n";
  std::ofstream(empty) << "header\n";
  std::ofstream(taken) << "header\n";
  int screen[2];
  ASSERT_EQ(pipe(screen), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(screen[1], STDOUT_FILENO);
    close(screen[0]);
    InterruptWatch watch;
    const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int a_fd = open(kept.c_str(), O_RDONLY | O_CLOEXEC), b_fd = open(empty.c_str(), O_RDONLY | O_CLOEXEC),
              d_fd = open(taken.c_str(), O_RDONLY | O_CLOEXEC);
    InterruptNote a("A note", folder, kept.filename().string(), a_fd),
        b("B note", folder, empty.filename().string(), b_fd), c("C note"),
        d("D note", folder, taken.filename().string(), d_fd);
    std::ofstream(dir / "theirs") << "theirs\n";
    fs::rename(dir / "theirs", taken);
    a.keep();
    raise(SIGTERM);  // asks the end
    raise(SIGINT);   // ends at once
    _exit(0);        // not reached
  }
  close(screen[1]);
  std::string shown;
  char buffer[512];
  for (ssize_t n; (n = ::read(screen[0], buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
  close(screen[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  EXPECT_EQ(shown,
            "A note\nC note\n\n KEBO ended at once: changes not saved are lost, and the log ends before this.\n");
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_EQ(testing::text_of(taken), "theirs\n");
  fs::remove_all(dir);
}

TEST(Interrupts, AHangUpToldTwiceIsOneEnd) {
  InterruptWatch watch;
  ASSERT_EQ(raise(SIGHUP), 0);
  ASSERT_EQ(raise(SIGHUP), 0);  // the process goes on to end in order
  EXPECT_EQ(at_safe_point(), "a hang-up (SIGHUP)");
}

TEST(Interrupts, TheWatchPutsBackTheHandlingItFoundAndKeepsAnIgnoredSignalIgnored) {
  struct sigaction ignoring {}, before{}, int_before{}, during{}, after{};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  ASSERT_EQ(sigaction(SIGHUP, &ignoring, &before), 0);
  sigaction(SIGINT, nullptr, &int_before);
  {
    InterruptWatch watch;
    sigaction(SIGHUP, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
    sigaction(SIGINT, nullptr, &during);
    EXPECT_NE(during.sa_handler, int_before.sa_handler);
    EXPECT_EQ(during.sa_flags & SA_RESTART, 0);  // a read at a question is broken off
  }
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, int_before.sa_handler);
  sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace kebo
