#include "console/dialogue_memory.h"

namespace kebo {

DialogueMemory DIALOGUE_MEMORY;

}  // namespace kebo
