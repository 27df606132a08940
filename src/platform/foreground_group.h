// The terminal's foreground process group. Started from a terminal under
// another program that stays in between (make, a shell script), KEBO would
// share that program's process group, and a Ctrl-C typed for KEBO would end
// it too, leaving KEBO running without its terminal. So on a terminal KEBO
// takes a foreground process group of its own for the time it runs and gives
// the terminal back to the group it came from when it ends.
#pragma once

namespace kebo {

// Takes the terminal of standard input for a process group of its own when
// standard input is a terminal, the program's group is its foreground group,
// and the program does not lead that group already (started by a shell with
// job control, it has a group of its own and nothing changes). While it
// holds the terminal, Ctrl-Z (SIGTSTP) is let pass without stopping the
// program: stopped in a group of its own, it could not be continued by the
// shell, which waits on the program that started it. The destructor gives
// the terminal back.
class ForegroundGroup {
 public:
  ForegroundGroup();
  ~ForegroundGroup();
  ForegroundGroup(const ForegroundGroup&) = delete;
  ForegroundGroup& operator=(const ForegroundGroup&) = delete;
  // Whether this object took a group of its own.
  bool took() const { return took_; }

 private:
  bool took_ = false;
};

// Gives the terminal back to the group the program came from, when a
// ForegroundGroup took it; async-signal-safe (for an end by a signal).
void give_terminal_back_now();

}  // namespace kebo
