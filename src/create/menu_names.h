// The names of the effects menu: a new effect or combination may not take a
// name an entry of the menu already has, so that every name the menu's users
// match (M, S, a combination's list, "@" in a program) means one entry.
#pragma once

#include <functional>
#include <string>

#include "create/menu_tables.h"

namespace kebo {

// A check of a name typed for a new entry: the line that refuses NAME, or
// an empty text when the name is free.
using NameCheck = std::function<std::string(const std::string& NAME)>;

// The line refusing NAME for WHAT ("the new effect") when an entry of MENU
// (read from the file FILE) has it already, case aside: "The name TWOPATH is
// that of effect 3 of kebo.mnu already; type another name for the new
// effect." An entry whose program starts with "%" is called a combination.
// Empty when no entry has the name.
std::string menu_name_refusal(const std::string& NAME, const MenuTables& MENU, const std::string& FILE,
                              const std::string& WHAT);

}  // namespace kebo
