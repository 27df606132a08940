#include "console/dialogue_memory.h"

namespace kebo {

DialogueMemory DIALOGUE_MEMORY{NO_STORAGE};  // the start-up gives it its lines

}  // namespace kebo
