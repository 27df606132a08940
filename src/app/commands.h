// The main menu's command table: each command word, whether it runs before a
// data file is loaded, and what it runs. A command is added by one line of
// the table in commands.cpp; its handler lives with its subsystem's dialogue.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace kebo {

// Where the main menu goes after a command.
enum class After {
  Banner,   // the menu top
  Prompt,   // the prompt alone (HELP, a line that names no command)
  NewData,  // the data-file question (NEW)
  End,      // the run ends (EXIT)
};

// One command word of the main menu.
struct CommandEntry {
  std::string_view WORD;       // the word as $LIST shows it
  bool WITHOUTDATA;            // accepted while no data file is loaded
  std::function<After()> RUN;  // carries the command out
  bool ENDS_RUN = false;       // the command ends the run (EXIT): it ends it even where no memory is left for its unit
};

// The command words in the menu's fixed order: matching by the first three
// letters, $LIST and a word's number all follow it.
std::span<const CommandEntry> COMMANDS();

// The simple commands of the main program itself (menu_commands.cpp).
void help_page();
void dos_dialogue();
void list_variables();
void drop_variable();

}  // namespace kebo
