// State of the main program that lives for the whole run, shared by the files
// of the main program.
#pragma once

#include <array>
#include <string>

#include "kebo_limits.h"

namespace kebo {

struct MainState {
  bool KNOWN = false;        // the data file offered from the settings file was accepted
  bool DATACHECKED = false;  // the data check has been done for the data in the store
  bool NETDATA = true;       // the data look like network data
  bool DIAGOUT = false;      // the last answer to SAVE's "Add diagonals to file?"
  bool BYNAME = true;        // effective copy of the saved BYNAME
  std::array<bool, MAXGROUPS + 1> FIXTHISGP{};  // group to be made square, by group number
  std::string COMTAIL;       // the rest of the main-menu line after its command word
  bool HASTAIL = false;      // the line had such a rest
  void reset() { *this = MainState{}; }
};
extern MainState MAIN;

}  // namespace kebo
