// The load of a data file with its count questions: the file is read whole
// (read_whole_data_file, data/datafile.h), the questions of how many record
// lines and (without a count line) how many variables to read are asked, and
// the records are stored for the answers (store_data_file). The data layer
// asks nothing; the questions are asked here.
#pragma once

#include <optional>
#include <string>

#include "data/datafile.h"
#include "kebo_limits.h"
#include "platform/files/file_names.h"

namespace kebo {

// What the callers of a load give it.
struct LoadRequest {
  int MAXREC = MAXDYADS;  // records the store holds (a smaller store in tests)
  // The file is the one the settings name: KNOWN_LINES and KNOWN_VARS are
  // its counts of last read or save, offered as the answers' defaults.
  bool KNOWN = false;
  int KNOWN_LINES = 0;   // below 1: no count of records known
  int KNOWN_VARS = 0;    // below 1: no count of variables known
  std::string DATANAME;  // the file's name (it exists)
  // The look at DATANAME that found the file when its name was chosen; the
  // file is read through it, not looked up again (null: one taken now).
  const ResolvedName* LOOK = nullptr;
};

// The count questions of the load of FILE (read whole, not refused), asked
// between its reading and the storing of its records; returns the counts
// settled, or none when no number of variables was given.
// The number of record lines: under REQUEST.KNOWN, " Press <CR> to read in
// 18 cases; otherwise enter a different number" offers the count kept
// (screen and log; a count below 1 is not known: " Press <CR> to read in
// every case; otherwise enter a number" offers none), and OUTSHORT (out)
// becomes the name's root (error 187 when the name has no extension, which
// does not stop the load); otherwise "Enter number of cases if known; if
// not, enter <CR>" (screen). The answer is echoed into the log after " ? ".
// Enter (or an answer below 1) reads the whole file: only a count typed is a
// count asked for, so a file that grew since its count was kept is read
// whole. A count above MAXREC + MAXID lines says "Too many for this version,
// which can only read ... cases." (log, then screen) and waits at "Press
// <CR> to read in only that many cases; or cntl-c" for Enter.
// The number of variables, when the file has no count line: under KNOWN
// with a count kept, " Press <CR> to read in 2 variables; otherwise enter a
// different number" (screen and log), otherwise "Number of variables to read
// in (not counting ego, alter, or network IDs)?" (screen); the answer is
// not logged. Fewer than 1 variable says no_variable_count_line and gives
// none.
std::optional<RecordsAsked> ask_load_counts(const LoadRequest& REQUEST, const DataFileRead& FILE,
                                            std::string& OUTSHORT);

// GETDATA: loads the data file REQUEST.DATANAME into the store's arrays OUT
// (store_arrays() for the program's store): read whole, refused before any
// question where it cannot be read as it means (read_whole_data_file), the
// count questions (ask_load_counts), then the records stored for the
// answers (store_data_file). Returns the load's report (LoadReport): its one
// outcome (Whole, Part, Refused, or NoVariables when no number of
// variables was given, with nothing read) and what the dialogue keeps of
// it; the caller puts its facts in place (put_load_facts) when the load
// holds records. Nothing of the store is touched before the last question
// is answered.
LoadReport GETDATA(const LoadRequest& REQUEST, std::string& OUTSHORT, const RecordArrays& OUT);

// The line said when the number of variables asked for a file without a
// count line is not a count (TYPED, the answer: Enter, 0, a word), before
// "Data file?" is asked again: "The file has no $NVAR: line, so KEBO needs the
// number of its variables (a names line only names them); <CR> is not a
// count. Type the number, or start the file with a line such as $NVAR:  2."
std::string no_variable_count_line(const std::string& TYPED);

}  // namespace kebo
