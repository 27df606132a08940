// What the dialogue remembers for the whole run: remembered answers, saved
// lines and notes already shown. One object, so that reset() starts a run (or
// a test) clean.
#pragma once

namespace kebo {

struct DialogueMemory {
  bool frqvrt_noted = false;  // FRQVRT's note about an outdated request was shown
  void reset() { *this = DialogueMemory{}; }
};
extern DialogueMemory DIALOGUE_MEMORY;

}  // namespace kebo
