#include "platform/run_command.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <filesystem>

#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

class RunCommandTest : public ::testing::Test {
 protected:
  std::string path(const std::string& leaf) const { return (folder_.path() / leaf).string(); }
  testing::TempFolder folder_{"files"};
};

TEST(RunCommand, RunsACommandLineAndReportsItsStatus) {
  EXPECT_EQ(run_command("exit 3"), 3);
  EXPECT_EQ(run_command("true"), 0);
}

volatile std::sig_atomic_t interrupts = 0;
void count_interrupt(int) { interrupts = interrupts + 1; }

// A Ctrl-C at the terminal reaches the whole process group. The shell here
// interrupts its parent (this program) and then itself: the program, which
// ignores the interrupt while the shell runs, goes on untouched, and the
// shell, under the default handling, ends at once.
TEST_F(RunCommandTest, AnInterruptWhileTheShellRunsEndsTheShellOnly) {
  struct sigaction counting{}, before{};
  counting.sa_handler = count_interrupt;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &counting, &before), 0);
  interrupts = 0;
  EXPECT_EQ(run_command("kill -INT $PPID; kill -INT $$; touch " + path("not_reached")), -1);
  EXPECT_FALSE(fs::exists(path("not_reached")));
  EXPECT_EQ(interrupts, 0);
  // The program's own handling is back once the shell has ended.
  struct sigaction after{};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &count_interrupt);
  raise(SIGINT);
  EXPECT_EQ(interrupts, 1);
  // A quit likewise; and a signal the program ignored stays ignored in the
  // shell, as system() leaves it.
  struct sigaction ignoring{}, quit_before{};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  ASSERT_EQ(sigaction(SIGQUIT, &ignoring, &quit_before), 0);
  EXPECT_EQ(run_command("kill -QUIT $PPID; kill -QUIT $$; touch " + path("reached")), 0);
  EXPECT_TRUE(fs::exists(path("reached")));
  sigaction(SIGQUIT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigaction(SIGQUIT, &quit_before, nullptr);
  sigaction(SIGINT, &before, nullptr);
}

volatile std::sig_atomic_t quits = 0;
void count_quit(int) { quits = quits + 1; }

TEST_F(RunCommandTest, TheQuitHandlingIsPutBackAfterTheShell) {
  // A program with a quit handler of its own has it again once the shell
  // has ended.
  struct sigaction counting {
  }, before{};
  counting.sa_handler = count_quit;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(SIGQUIT, &counting, &before), 0);
  quits = 0;
  EXPECT_EQ(run_command("true"), 0);
  struct sigaction after {};
  sigaction(SIGQUIT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &count_quit);
  raise(SIGQUIT);
  EXPECT_EQ(quits, 1);
  sigaction(SIGQUIT, &before, nullptr);
}

// With a stand-in installed no shell runs: the line goes to it, and its
// answer is the status; taking it away brings the shell back.
std::string handed;
int stand_in(const std::string& line) {
  handed = line;
  return 7;
}

TEST(RunCommand, AStandInForTheShellRunsNothing) {
  EXPECT_EQ(set_command_runner(stand_in), nullptr);
  EXPECT_EQ(run_command("touch made_by_the_shell"), 7);
  EXPECT_EQ(handed, "touch made_by_the_shell");
  EXPECT_FALSE(std::filesystem::exists("made_by_the_shell"));
  EXPECT_EQ(set_command_runner(nullptr), stand_in);
  EXPECT_EQ(run_command("exit 3"), 3);
}

}  // namespace
}  // namespace kebo
