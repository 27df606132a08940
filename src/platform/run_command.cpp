#include "platform/run_command.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

#include "platform/interrupt_note.h"

extern char** environ;

namespace kebo {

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
  // ignored already, and of SIGXFSZ where the run ignores it itself.
  struct sigaction ignore{}, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (old_int.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  if (file_size_signal_set_aside()) sigaddset(&defaults, SIGXFSZ);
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

}  // namespace kebo
