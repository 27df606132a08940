/*
 * Hands the run to kebo::run_program and returns its result as the exit status.
 */
#include "app/main_program.h"

int main() { return kebo::run_program(); }
