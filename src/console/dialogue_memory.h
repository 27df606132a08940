// What the dialogue remembers for the whole run: remembered answers, saved
// lines and notes already shown. One object, so that reset() starts a run (or
// a test) clean.
#pragma once

#include <array>
#include <string>

#include "platform/no_storage.h"

namespace kebo {

// Width of a remembered line of values or names.
constexpr int DIALOGUE_LINE_WIDTH = 1055;
// Width of a remembered single-variable choice.
constexpr int DIALOGUE_CHOICE_WIDTH = 60;

struct DialogueMemory {
  bool frqvrt_noted = false;  // FRQVRT's note about an outdated request was shown

  // READREALS: the last line of values read completely, and whether there is one.
  std::string readreals_line = std::string(DIALOGUE_LINE_WIDTH, ' ');
  bool readreals_saved = false;

  // CHOOSEWORDS: the two remembered answers (index 0: first slot, 1: second).
  std::array<std::string, 2> words_slot = {std::string(DIALOGUE_LINE_WIDTH, ' '),
                                           std::string(DIALOGUE_LINE_WIDTH, ' ')};

  // CHOOSE1V: the two remembered choices, and one logged flag shared by both.
  std::array<std::string, 2> variable_slot = {std::string(DIALOGUE_CHOICE_WIDTH, ' '),
                                              std::string(DIALOGUE_CHOICE_WIDTH, ' ')};
  bool variable_logged = false;

  DialogueMemory() = default;
  // The global store's form before main: no storage, its lines empty
  // (no_storage.h); reset() gives them.
  constexpr explicit DialogueMemory(NoStorage) : readreals_line(), words_slot{}, variable_slot{} {}
  void reset() { *this = DialogueMemory{}; }
};
extern DialogueMemory DIALOGUE_MEMORY;  // made without storage: the start-up gives it

}  // namespace kebo
