// The log of the run and time-stamped output files, named from the date and
// the time of day.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files/new_file.h"

namespace kebo {

// The 29-character log name: the 4-character program word, a blank, DD-Mon-YY,
// "---", the hour of a 12-hour clock in two columns, "-", the minute in two
// digits, a blank, AM or PM, ".log". Hours 13-23 are reduced by 12 and 12 is
// kept, both PM; hours 0-11 are unchanged and AM.
std::string log_file_name(std::string_view progword, const DateTime& when);

// The 33-character output name: the 8-character leading word (blanks kept), a
// blank, the same date and time stamp, ".", and the 3-character extension.
std::string output_file_name(std::string_view word, std::string_view ext, const DateTime& when);

// The result of looking for a free name.
enum class NameSearch { Free, TooMany, TestFailed };

// Makes `file` a new file (NewFile::create: never over anything that bears
// the name) under `name` or, while something bears it, under the next name
// of a counter written into it that ends at position `end` (from 1) and may
// grow leftwards no further than position `leftmost`: 1, 2, ..., 9, 10, ... .
// Free: `name` holds the name made and
// `file` is open on it; TooMany: no further name can be made; TestFailed: a
// name could not be made for another reason than being taken (`name` holds
// it, and file.error() the system's cause).
NameSearch make_free_file(std::string& name, int end, int leftmost, NewFile& file);

// OPENLOG(PROGWORD, IERR, LOGNAME): builds the log name from the clock and
// makes the log as a new file: a name borne by anything (the log of an
// earlier or simultaneous run of the same minute, a link, a FIFO, a folder)
// is never opened, and the next one is taken, with a counter in place of the
// M of AM or PM. Attaches it to the console and writes its three header
// lines; LOGNAME (out) receives its name. On failure: error 185, IERR set,
// and where the system gave a cause, on the screen "<name> cannot be made
// (<cause>)." (" KEBO 05-Mar-09--- 2-07 PM.log cannot be made (Too many open
// files).").
void OPENLOG(std::string_view PROGWORD, bool& IERR, std::string& LOGNAME);

}  // namespace kebo
