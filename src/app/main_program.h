// The main program: start-up, the dialogue, and the end of the run.
#pragma once

namespace kebo {

// Runs the program and returns its exit status: 0 after a normal end or an
// end of input at the command prompt, 1 when the log cannot be created or
// input ends inside a question.
int run_program();

}  // namespace kebo
