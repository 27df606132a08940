// The main program: start-up, the dialogue, and the end of the run.
#pragma once

namespace kebo {

// Runs the program and returns its exit status: 0 after a normal end or an
// end of input at the command prompt, 1 when the log cannot be created,
// input ends inside a question or memory runs out (" Not enough memory to
// go on; KEBO ends here.").
int run_program();

// The global stores that are made without storage before main (the dyad
// store, the data set, the dialogue's memory, the QAP command's state, the
// graphics window: no_storage.h) put in their built-in state with their
// storage taken. The start-up calls it; a program without the start-up
// (a test program, a fuzz target) calls it before it uses them. Throws
// std::bad_alloc.
void make_global_stores();

}  // namespace kebo
