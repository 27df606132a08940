/*
 * Holds the block variable in two forms: BLOCK.NAME finds it in the store, and MAINOPTS.BLOCKVAR
 * numbers it within BLOCK.DISKNAMES. A load or a save takes DISKNAMES afresh from the store, and a
 * choice made in between is numbered against that list. Giving the constraint up goes through
 * clear_block_constraint, which prints the reason and empties the name.
 */
#include "app/block_constraint.h"

#include <cstddef>

#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

BlockConstraint BLOCK;

namespace {

constexpr const char* OTHER_FILE = "its block variable was chosen for another data file.";

std::string store_name(int v) { return trimmed(DYADSTOR.CAPSNAME[static_cast<std::size_t>(v)]); }

// The place (from 1) of NAME among the data file's names on disk; 0: absent.
int disk_number(const std::string& NAME) {
  if (NAME.empty()) return 0;
  for (std::size_t i = 0; i < BLOCK.DISKNAMES.size(); ++i) {
    if (BLOCK.DISKNAMES[i] == NAME) return static_cast<int>(i) + 1;
  }
  return 0;
}

void take_disk_names() {
  BLOCK.DISKNAMES.clear();
  for (int v = 1; v <= DYADSTOR.NVARS; ++v) BLOCK.DISKNAMES.push_back(store_name(v));
}

}  // namespace

int block_variable() {
  if (BLOCK.NAME.empty()) return 0;
  for (int v = 1; v <= DYADSTOR.NVARS; ++v) {
    if (store_name(v) == BLOCK.NAME) return v;
  }
  return 0;
}

void choose_block_variable(int K) {
  if (K < 1 || K > DYADSTOR.NVARS) return;
  BLOCK.NAME = store_name(K);
  // K can differ from the number on disk: with A, B, C on disk and B dropped since, choosing C
  // comes with K = 2 but stores 3. A variable that is not on disk yet gets 0 until
  // block_after_save numbers it.
  MAINOPTS.BLOCKVAR = disk_number(BLOCK.NAME);
}

void clear_block_constraint(std::string_view WHY) {
  if (MAINOPTS.CONSTRAIN) {
    con().both(free_form("Permutations are no longer constrained within blocks: " + std::string(WHY)));
    MAINOPTS.BLOCKVAR = 0;
  }
  MAINOPTS.CONSTRAIN = false;
  // Emptied even when the constraint was already off, so that block_variable() gives 0 from here
  // on.
  BLOCK.NAME.clear();
}

void block_after_load(bool SETTINGS_FILE, int SETTINGS_NVARS) {
  // Done before the early return: a block variable chosen later is numbered by these names, even
  // if no constraint was on at loading.
  take_disk_names();
  BLOCK.NAME.clear();
  if (!MAINOPTS.CONSTRAIN) return;
  const int nvars = DYADSTOR.NVARS;
  const int k = MAINOPTS.BLOCKVAR;
  if (!SETTINGS_FILE) {
    clear_block_constraint(OTHER_FILE);
  } else if (nvars != SETTINGS_NVARS) {
    clear_block_constraint("the data file has " + std::to_string(nvars) + " variables, not the " +
                           std::to_string(SETTINGS_NVARS) + " its block variable was chosen among.");
  } else if (k < 1 || k > nvars) {
    clear_block_constraint("its block variable (number " + std::to_string(k) + ") is not in the data file.");
  } else {
    BLOCK.NAME = store_name(k);
  }
}

void block_for_other_file() { clear_block_constraint(OTHER_FILE); }

void block_not_loaded(bool SETTINGS_FILE, const std::string& NAME) {
  if (!SETTINGS_FILE) {
    block_for_other_file();
    return;
  }
  clear_block_constraint("the data file it was chosen for, " + shown_escaped(trimmed(NAME)) + ", was not loaded.");
}

void block_after_save() {
  take_disk_names();
  // DISKNAMES now equals the store's names, so the store's number is also the one on disk.
  if (!BLOCK.NAME.empty()) MAINOPTS.BLOCKVAR = block_variable();
}

void block_after_import(bool APPENDED) {
  if (!APPENDED) {
    clear_block_constraint("the data set was replaced.");
    BLOCK.DISKNAMES.clear();
  }
}

void block_after_drop(const std::string& NAME) {
  // Without the test for an empty name, a blank NAME would match when there is no block variable.
  if (BLOCK.NAME.empty() || trimmed(NAME) != BLOCK.NAME) return;
  clear_block_constraint("its block variable " + BLOCK.NAME + " was dropped.");
}

void block_results_line(bool CONSTRAINED, const std::string& NAME) {
  if (!CONSTRAINED) return;
  con().both(free_form("Permutations were constrained within blocks of " + NAME + "."));
}

}  // namespace kebo
