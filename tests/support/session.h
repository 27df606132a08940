// Runs the built kebo as a user would: in a fresh folder, with typed input
// from a script, and with the clock pinned by SOURCE_DATE_EPOCH (TZ=UTC,
// LC_ALL=C). The screen, the exit status and every file left in the folder
// (the log among them) come back for checking.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kebo::testing {

// 5 March 2009, 14:07:00 UTC: the log is "KEBO 05-Mar-09--- 2-07 PM.log".
inline constexpr const char* EPOCH_2009_03_05_1407 = "1236262020";

struct Session {
  std::string input;                          // the typed lines
  std::string epoch = EPOCH_2009_03_05_1407;  // SOURCE_DATE_EPOCH
  std::map<std::string, std::string> files;   // files placed in the folder first ("dir/x" makes dir too)
  std::vector<std::string> folders{};         // folders made in the folder first
  std::map<std::string, std::string> links{};  // symbolic links made after the files: name -> what it points at
  std::map<std::string, unsigned> modes{};     // permission bits given to placed files (chmod), by name
  // A limit on the size of every file the run writes (RLIMIT_FSIZE, as
  // `ulimit -f` sets it, SIGXFSZ with its default handling: the program
  // ignores it itself, so that a write past the limit fails as on a full
  // disk); 0 for none. The screen, read through a pipe, is not limited.
  std::uint64_t file_size_limit = 0;
  // A limit on the descriptors the run may hold (RLIMIT_NOFILE, as `ulimit
  // -n` sets it), counting its standard input, output and error, which are
  // then the only ones it inherits; 0 for none.
  int open_files_limit = 0;
  // Runs kebo in a process group of its own, as a shell's job is, so that a
  // signal sent to its group (a Ctrl-C at the terminal) reaches kebo and
  // what it started, never the tests.
  bool own_process_group = false;
  // A limit on the run's address space in bytes (RLIMIT_AS, as `ulimit -v`
  // sets it in kilobytes); 0 for none. The sanitizers' runtime cannot start
  // under one: such a run takes the program built without them (PROGRAM).
  std::uint64_t address_space_limit = 0;
  // The program run: "" for the kebo this build made.
  std::string program{};
};

struct SessionResult {
  int status = -1;                           // exit status; -1 when killed
  int signal = 0;                            // the signal that ended the run; 0 when it exited
  std::string screen;                        // standard output and error
  std::map<std::string, std::string> files;  // the folder's files afterwards (a folder reads as "")
  std::map<std::string, unsigned> modes;     // their permission bits
  std::string log_name;                      // the log this run made ("" when none)
  std::string log() const;                   // the log's text
};

SessionResult run_session(const Session& session);

// A run of kebo in FOLDER (which the test makes and removes) whose typed
// input the test gives bit by bit, so that two runs can be stepped against
// each other in one folder. The clock is pinned to EPOCH as in run_session.
class LiveRun {
 public:
  LiveRun(const std::string& folder, const std::string& epoch);
  ~LiveRun();  // a run still going is killed
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;
  // Types TEXT (lines with their line ends).
  void type(const std::string& text);
  // Waits until the screen so far holds TEXT at least COUNT times; false
  // after SECONDS (a guard against a hang, generous for a loaded machine).
  bool wait_for(const std::string& text, int count = 1, int seconds = 300);
  // Ends the input and waits for the run to end; its exit status, -1 when it
  // had to be killed after SECONDS.
  int finish(int seconds = 300);
  // The screen so far.
  std::string screen() const;
  // Sends the signal SIG to the run (as a Ctrl-C at its terminal, a
  // termination request or a hang-up would).
  void signal(int SIG) const;

 private:
  int pid_ = -1;
  int input_ = -1;
  std::string screen_file_;
};

// The text of a settings file holding the built-in settings as changed by
// `adjust` (which sets the option groups and the data set's saved fields).
std::string settings_file(const std::function<void()>& adjust);

// Each block of lines occurs in `text` as consecutive whole lines, verbatim,
// and the blocks occur in the order given.
::testing::AssertionResult has_blocks(const std::string& text, const std::vector<std::vector<std::string>>& blocks);

}  // namespace kebo::testing
