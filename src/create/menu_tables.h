// The tables of an effects or combinations menu file: one entry per record,
// entry i of each table belonging to record i (from 1). Every user holds its
// own set.
#pragma once

#include <array>
#include <string>

namespace kebo {

constexpr int MAXMENU = 100;         // records of a menu file
constexpr int MENU_RECORD = 308;     // characters of a record: name 8, label 45, program 255
constexpr int MENU_LABEL_AT = 9;     // first column of the label
constexpr int MENU_PROGRAM_AT = 54;  // first column of the program

struct MenuTables {
  std::array<std::string, MAXMENU + 1> PNAME;     // names as written (8, blank-padded)
  std::array<std::string, MAXMENU + 1> PLABEL;    // labels (45)
  std::array<std::string, MAXMENU + 1> PPROG;     // programs (255)
  std::array<std::string, MAXMENU + 1> CAPSMENU;  // upper-case names (8)
  int NMENU = 0;                                  // entries read
  void reset() { *this = MenuTables{}; }
};

}  // namespace kebo
