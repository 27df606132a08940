// The variable that constrains the permutations within blocks, kept by name.
//
// "Constrain permutations within groups?" (CONSTRAIN) names a variable whose
// values split each group's persons into blocks. The settings file keeps it
// as a number (BLOCKVAR); that number is the variable's place in the data
// file as it is on disk, so it is renumbered only when the data file is
// saved. In the run the variable is known by its name (BLOCK.NAME), so that
// DROP, CREATE or IMPORT cannot make the permutations read another variable.
// Whenever the constraint cannot be carried over (the data set replaced, or
// loaded without its variable) it is switched off with one line saying why.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kebo {

struct BlockConstraint {
  std::string NAME;                    // the block variable's name (upper case); empty: none
  std::vector<std::string> DISKNAMES;  // the data file's names as last read or saved (upper case)
  void reset() { *this = BlockConstraint{}; }
};
extern BlockConstraint BLOCK;

// The store's number of the block variable: the variable named BLOCK.NAME
// (1..NVARS), or 0 when there is none.
int block_variable();

// The defaults dialogue chose variable K of the store as the block variable.
void choose_block_variable(int K);

// Switches the constraint off; when it was on, says so in one line (screen
// and log): " Permutations are no longer constrained within blocks: " WHY.
void clear_block_constraint(std::string_view WHY);

// A data file was read and checked. SETTINGS_FILE: it is the file the
// settings name, and SETTINGS_NVARS the variable count the settings give for
// it. The settings' BLOCKVAR holds only for that file and when the count
// still agrees; then the variable it numbers becomes the block variable by
// name; otherwise the constraint is switched off with its line.
void block_after_load(bool SETTINGS_FILE, int SETTINGS_NVARS);

// Another data file than the one the settings name is to be read (a name
// typed at the start-up's offer): a constraint kept for that one is
// switched off with its line.
void block_for_other_file();

// A data file was not loaded: the offer of the one the settings name (NAME)
// declined, or the file to be read refused at one of its lines
// (SETTINGS_FILE: it is the file the settings name). A constraint kept in
// the settings is switched off with its line, which names the file it was
// chosen for.
void block_not_loaded(bool SETTINGS_FILE, const std::string& NAME);

// The data file now holds the store (saved): its names are those of the
// store, and BLOCKVAR becomes the block variable's number in it.
void block_after_save();

// IMPORT gave the store a new data file name: its variables appended to the
// old data (APPENDED) or in place of them. Replacing data switches the
// constraint off with its line. After an append the names of the file on
// disk and BLOCKVAR stay those of the old file: the new name is not a file
// until it is saved, and until then the settings file names the old one.
void block_after_import(bool APPENDED);

// Variable K (its name NAME) was dropped from the store: when it was the
// block variable, the constraint is switched off with its line. The saved
// number is not touched: the data file on disk still holds the variable.
void block_after_drop(const std::string& NAME);

// The one line of the results: " Permutations were constrained within blocks
// of <name>." (screen and log) when the analysis was constrained by NAME.
void block_results_line(bool CONSTRAINED, const std::string& NAME);

}  // namespace kebo
