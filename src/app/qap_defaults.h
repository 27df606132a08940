// The defaults dialogue of the QAP command (the analysis menu's D).
#pragma once

namespace kebo {

// Goes through every QAP setting one question at a time, the current value
// as the default: the common defaults, the analysis settings, the debug
// section and the stopping rule; then rewrites the settings file and sounds
// the falling sweep. The permutation counts must be positive: another answer
// keeps the current value with a line that says so.
void qap_defaults_dialogue();

}  // namespace kebo
