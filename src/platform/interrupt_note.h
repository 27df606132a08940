// Ctrl-C, termination requests and hang-ups while the dialogue runs.
//
// While an InterruptWatch lives (the whole run of the program), the signals
// only set flags:
//  - Ctrl-C (SIGINT) asks to stop the command that runs. Long loops call
//    interruption_point() at their safe points (a permutation, a data set, an
//    iteration or task of a fit, a group, a page); it throws Interrupted,
//    which unwinds to the main menu as end of input unwinds, so result files
//    cut short keep what they hold and say so. A read that Ctrl-C breaks off
//    throws Interrupted as well: at a question the command is left.
//  - A second Ctrl-C within STOP_TWICE_SECONDS of the first, a termination
//    request (SIGTERM) or a hang-up (SIGHUP) asks to end the run: the next
//    safe point or read throws RunEnded, which the main program catches to
//    end the run with its line, as end of input ends it.
//  - One more of these signals while an end is asked and not yet done ends
//    the program at once: the lines of the InterruptNotes held are written
//    straight to the screen, temporaries of result files with nothing worth
//    keeping are removed, and the signal ends the program as it would have.
// A signal the program ignored when the watch began stays ignored.
// The watch also ignores SIGXFSZ: a write past a file-size limit then fails
// as on a full disk, and the writer says so.
//
// Without a watch (a test, a tool), an InterruptNote makes those signals
// write its line, then end the program as they would have.
#pragma once

#include <signal.h>

#include <string>

namespace kebo {

inline constexpr int STOP_TWICE_SECONDS = 2;

// Thrown at a safe point or a read after Ctrl-C: the command stops and the
// main menu comes back. Not a std::exception, so that no handler of errors
// takes it for one.
class Interrupted {};

// Thrown at a safe point or a read when the run is to end (Ctrl-C twice, a
// termination request, a hang-up). SIGNAL is the signal that asked.
class RunEnded {
 public:
  explicit RunEnded(int SIGNAL) : signal_(SIGNAL) {}
  int signal() const { return signal_; }
  // What ended the run, as a line says it: "Ctrl-C typed twice", "a
  // termination request (SIGTERM)", "a hang-up (SIGHUP)".
  std::string cause() const;

 private:
  int signal_;
};

// Installs the handlers for the time it lives (one at a time; a second one
// while the first lives does nothing).
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  static bool active();

 private:
  bool mine_ = false;
};

// Whether the watch living now ignores SIGXFSZ that was not ignored before
// it (a command it starts gets that signal's default handling back).
bool file_size_signal_set_aside();

// A safe point: throws RunEnded when an end is asked, Interrupted when a
// Ctrl-C is pending, otherwise returns at once. Any thread may call it; the
// flags stay set until the main menu takes them (interrupt_handled), so every
// task of a fit stops at its own next safe point.
void interruption_point();
// Whether a Ctrl-C or an end is pending.
bool interrupt_pending();
// The main menu has stopped the command: the Ctrl-C is done with.
void interrupt_handled();
// Waits until FD has something to read or a watched signal has come. The
// signals are held back from the last look at the flags until the wait
// lets them in, so that one coming between the two cannot be missed (a
// Ctrl-C in that gap would otherwise leave a read waiting at a terminal,
// which drops what was typed before it). Without a watch it returns at once.
void wait_for_input(int FD);
// The tests' seam: called by wait_for_input between its look at the flags
// and the wait. Returns the one before; nullptr removes it.
using BeforeWait = void (*)();
BeforeWait set_before_wait(BeforeWait before);

// While it lives, the calling thread holds back SIGINT, SIGTERM and SIGHUP;
// threads started meanwhile keep them held back for good. So a worker thread
// never takes a signal meant for the dialogue: delivered to the main thread,
// it breaks off a read at a question.
class SignalsHeldBack {
 public:
  SignalsHeldBack();
  ~SignalsHeldBack();
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t before_;
};

// As if the signal SIGNAL came now while a watch lives (the handler's own
// steps), for tests.
void simulate_signal(int SIGNAL);

// While an InterruptNote lives, an end of the program by a signal writes its
// line (a line end is added) straight to the screen. A note given a
// temporary file (the name LEAF of the folder open as FOLDER, the file open
// as FILE) says its line only once keep() has been called; before that the
// temporary is removed instead and nothing is said, for it holds nothing
// worth keeping. It is removed only while LEAF still names that very file,
// as the ordinary end removes it: the note holds copies of both
// descriptors, so the file's number cannot pass to another file meanwhile
// (where they cannot be had, nothing is removed, and the next load lists
// the temporary). At most MAX_NOTES notes are held at once; a further one
// does nothing. Nothing is written in the log, whose last lines may still be
// in memory when the signal comes.
class InterruptNote {
 public:
  static constexpr int MAX_NOTES = 8;
  explicit InterruptNote(const std::string& line);
  InterruptNote(const std::string& line, int FOLDER, const std::string& LEAF, int FILE);
  ~InterruptNote();
  InterruptNote(const InterruptNote&) = delete;
  InterruptNote& operator=(const InterruptNote&) = delete;
  // From now on the line is said (and the temporary left in place).
  void keep();

 private:
  int slot_ = -1;
};

}  // namespace kebo
