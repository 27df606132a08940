// Lines that tell, when the program is ended by a signal (Ctrl-C, a
// termination request, a hang-up), where its unfinished work was left: a
// result file's records under their temporary name.
#pragma once

#include <string>

namespace kebo {

// While an InterruptNote lives, an interrupt (SIGINT), termination request
// (SIGTERM) or hang-up (SIGHUP) first writes its line (a line end is added)
// straight to the screen, then ends the program as the signal would have; a
// signal the program ignores stays ignored. At most MAX_NOTES notes are held
// at once; a further one is not written. Nothing is written in the log,
// whose last lines may still be in memory when the signal comes.
class InterruptNote {
 public:
  static constexpr int MAX_NOTES = 8;
  explicit InterruptNote(const std::string& line);
  ~InterruptNote();
  InterruptNote(const InterruptNote&) = delete;
  InterruptNote& operator=(const InterruptNote&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace kebo
