// Running a command line through the shell.
#pragma once

#include <string>

namespace kebo {

// Runs a command line through /bin/sh -c and waits for it; its output goes
// straight to the terminal. Returns the command's exit status, or -1 when it
// could not be started or was ended by a signal. While it runs the program
// ignores SIGINT and SIGQUIT (a Ctrl-C at the terminal ends the command, not
// the program); the shell gets their default handling, and the program's
// own handling is restored when the shell has ended.
int run_command(const std::string& line);

// A stand-in for the shell: while one is installed, run_command hands it the
// line and returns what it returns, and no shell is started. Tests and the
// fuzz targets install one so that typed text never runs. Returns the
// previous stand-in; nullptr puts the shell back.
using CommandRunner = int (*)(const std::string& line);
CommandRunner set_command_runner(CommandRunner runner);

}  // namespace kebo
