// Helpers and state shared by the files of the main program.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kebo_limits.h"

namespace kebo {

class ResolvedName;

// State of the main program that lives for the whole run.
struct MainState {
  bool KNOWN = false;                           // the data file offered from the settings file was accepted
  bool DATACHECKED = false;                     // the data check has been done for the data in the store
  bool NETDATA = true;                          // the data look like network data
  bool DIAGOUT = false;                         // the last answer to SAVE's "Add diagonals to file?"
  bool BYNAME = true;                           // effective copy of the saved BYNAME
  std::array<bool, MAXGROUPS + 1> FIXTHISGP{};  // group to be made square, by group number
  std::string COMTAIL;                          // the rest of the main-menu line after its command word
  bool HASTAIL = false;                         // the line had such a rest
  bool HINT = true;                             // the main menu still shows "Enter HELP for a list of commands."
  bool AT_COMMAND_PROMPT = false;               // the dialogue waits at the main-menu prompt
  // The data file the next load reads, as the data-file question or the
  // start-up's offer chose it, and its root; the data set's own name changes
  // only when the load takes it.
  std::string LOADNAME;
  std::string LOADSHORT;
  // The one look at LOADNAME that found the file, read through by the load
  // (which takes it); null where the load looks at the name itself.
  std::shared_ptr<const ResolvedName> LOADLOOK;
  int DSPMODE = 0;         // double semi-partialling: 0 none, 1 one pivotal variable, 2 each, 3 each non-significant
  bool DEBUGFIX = false;   // "Debug non-consecutive fixing & reverse routines?"
  bool DEBUGEXEC = false;  // "Debug execute stack routine?", shared by CREATE and the structural steps
  // The defaults dialogue's three double-semi-partialling answers, set from
  // DSPMODE after every load: "Do some Double Semi-Partiallying?", "Do DSP
  // for only one variable at a time?", "Do DSP for only non-significant variables?".
  bool DSP_SOME = false;
  bool DSP_ONE_AT_A_TIME = false;
  bool DSP_NONSIGNIFICANT = false;
  void reset() { *this = MainState{}; }
};
extern MainState MAIN;

// Where the run goes next.
enum class Next { Restart, Question, Read, MainMenu, End };

// The main menu: runs commands until EXIT ends the run (End) or NEW asks for
// another data file (Question).
Next main_menu();

// EXIT: asks for confirmation, offers to save changed data, rewrites the
// settings file and closes the log. True when the run ends.
bool exit_command();

// EXIT's offer to save changed data ("Data file has been changed; save new
// version?"), which NEW and IMPORT's replacement make as well; nothing is
// asked when the data are unchanged. False when a save was tried and failed,
// or the part's question (partial_save_confirmed) was declined.
bool offer_save();

// NEW: when the data were changed, first offers to save them as EXIT does;
// then forgets the data set (forget_data_set). False when a save was tried
// and failed: the data set stays and the main menu returns.
bool new_command();

// Gives up the data set before another load: the store becomes empty (no
// records, variables or groups; no self-pair values) and unmarked, a partial
// load is forgotten, and the flags NEW resets are reset ("Constrain
// permutations within groups?" off, the effective BYNAME from its setting).
// The record lines and variable count of the data file (NRECREAD, NVARREAD)
// are kept: they are what the next load of that file is offered.
void forget_data_set();

// NEW and IMPORT: the answer to "Do only some groups?" was given on the data
// given up or changed; QAP, DESCRIBE, PECK and STRUCTURE each offer no again,
// for the data in memory.
void forget_group_answers();

// The main menu's last resort: runs one command's BODY; an exception it lets
// out (other than the end of input, which goes on to the main program) is
// reported in one line on the screen and in the log ("Unexpected error in
// <COMMAND>: <what>; back to the main menu.") and false is returned, so that
// the menu can come back instead of the run ending without EXIT's offer.
// A command stopped by Ctrl-C (Interrupted) says so in one line ("<COMMAND>
// stopped by Ctrl-C; back to the main menu.") and false is returned; an end
// of the run asked by a signal (RunEnded) goes on to the main program.
// ENDS_RUN: the command ends the run (EXIT): where its unit cannot be made
// for want of memory, the run ends at once (ShortOfMemory) rather than the
// menu coming back, which could then never be left but by the end of input.
bool run_guarded(std::string_view COMMAND, const std::function<void()>& BODY, bool ENDS_RUN = false);

// Thrown where the run cannot go on for want of memory and must end at once:
// the main program ends it with " Not enough memory to go on; KEBO ends
// here.", the settings file written where it was read, and status 1.
struct ShortOfMemory {};

}  // namespace kebo
