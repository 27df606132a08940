#include "platform/foreground_group.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace kebo {

namespace {

// The group the terminal is given back to; 0 while nothing was taken.
std::atomic<pid_t> came_from{0};
struct sigaction tstp_before {};

// Ctrl-Z reaches this group alone: whatever of it stopped (a DOS command)
// goes on at once, so that nothing waits for a continue that cannot come.
void let_pass(int) {
  const int saved_errno = errno;
  kill(0, SIGCONT);
  errno = saved_errno;
}

// tcsetpgrp from a group that is not in the foreground stops the caller
// with SIGTTOU unless that signal is blocked.
bool hand_terminal_to(pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  const bool done = tcsetpgrp(STDIN_FILENO, group) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return done;
}

}  // namespace

ForegroundGroup::ForegroundGroup() {
  if (came_from.load() != 0 || !isatty(STDIN_FILENO)) return;
  const pid_t group = getpgrp();
  if (tcgetpgrp(STDIN_FILENO) != group || group == getpid()) return;
  if (setpgid(0, 0) != 0) return;
  if (!hand_terminal_to(getpid())) {
    setpgid(0, group);  // back where it was: the terminal stays with that group
    return;
  }
  came_from.store(group);
  took_ = true;
  struct sigaction pass {};
  pass.sa_handler = let_pass;
  sigemptyset(&pass.sa_mask);
  pass.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &pass, &tstp_before);
}

ForegroundGroup::~ForegroundGroup() {
  if (!took_) return;
  sigaction(SIGTSTP, &tstp_before, nullptr);
  give_terminal_back_now();
}

void give_terminal_back_now() {
  const pid_t group = came_from.exchange(0);
  if (group == 0) return;
  // Only while the terminal is still this program's to give.
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) hand_terminal_to(group);
}

}  // namespace kebo
