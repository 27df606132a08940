// Questions with defaults, and blank lines.
#pragma once

namespace kebo {

// LINES(N): N blank lines, each a free-form line holding one blank, to the
// screen and then to the log; none when N is 0 or less.
void LINES(int N);

}  // namespace kebo
