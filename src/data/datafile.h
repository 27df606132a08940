// The dyadic data file and its reader. The file is read whole as a table by
// DataFileParser (record_parser.h, data_table.h), which asks and prints
// nothing. The reader works in two steps with the load's count questions
// between them (GETDATA in app/load_questions.h asks them): read_whole_data_file
// reads the file and says why it is refused before any question;
// store_data_file lays out and stores its records for the counts answered and
// says what happened. Neither asks anything.
//
// The file, as the reader accepts it:
//   1. an optional count line: "$NVAR:" and the number of variables in
//      columns 7-9;
//   2. an optional names line: three header titles (skipped), then the
//      titles of the variables, separated as the records are (a title in
//      double quotes kept whole); a title left empty names its variable
//      Var#n;
//   3. one record per ordered pair: group, ego, alter (whole numbers), then
//      one value per variable. The file has one separator: runs of blanks
//      and TABs, each TAB, or each comma (an empty item between two TABs or
//      commas is a missing value); lines end with LF, CRLF or CR. Each line
//      is one record; a record runs over lines only where every record runs
//      over the same whole lines;
//   4. records with ego = alter carry that person's self-pair values and take
//      no place in the store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/loaded_file.h"
#include "data/record_parser.h"
#include "kebo_limits.h"
#include "matrix/view.h"
#include "platform/edit_list.h"
#include "platform/files/file_names.h"

namespace kebo {

// What a load left unread of its file's values, which a save would lose.
struct UnreadValues {
  int file_vars = 0;            // the file's variables, when more than were read; 0 otherwise
  // The values a record of the file holds, when some record of the file, or
  // its names line, holds a value past those read (an empty cell past a
  // record's values counts where another record holds a value there); 0
  // otherwise, and where file_vars tells it.
  int values = 0;
  bool longer_records = false;  // every record read held more values than were read
  std::vector<std::string> titles;  // the names line's titles of the columns not read
};

// How a load ended: the one outcome the dialogue reads.
enum class LoadOutcome {
  Whole,        // the file was read to its end: the store holds every record of it
  Part,         // the store holds part of the file; a line said why (the count typed, the store's
                // limit, a group number out of range after the first record)
  NoVariables,  // no number of variables was given: nothing read, the data-file question again
  Refused,      // nothing of the file is kept; a line said its line or its system cause (it
                // cannot be opened or read, there is not enough memory, it holds no record, its
                // first record is refused)
};

// What a load fills besides the store's arrays: the facts the caller puts
// in place (put_load_facts) once the load holds records. Nothing of them
// is set by a refused load.
struct LoadFacts {
  int NDYADS = 0;              // dyad records stored, in places 1..NDYADS
  int NVARS = 0;               // variables read of each record (at most MAXVARS)
  bool HAVENAMES = false;      // the file has a names line
  int NGROUPS = 0;             // changes of group number met among the records held
  int HIGHGP = 0, LOWGP = 0;   // the highest and lowest group number met
  bool DIAGPRESERVED = false;  // a self-pair record was read
  // The file's record lines, self-pair lines included, whatever part of
  // them the load holds; 0 when the file holds more than the reader keeps
  // (more than the store could take of it).
  int file_lines = 0;
};

// What a load reports back (GETDATA's result, app/load_questions.h).
struct LoadReport {
  LoadOutcome outcome = LoadOutcome::Refused;
  // The records read, self-pair records included (a record whose group
  // number is out of range is not read).
  int lines = 0;
  // What the file holds that was not read: the file's variable count when it
  // is above MAXVARS (only the first MAXVARS are read, as the lines "Request
  // exceeds maximum ..." say), and whether every record read held more
  // values than NVARS (the line "Every record holds more than n values; only
  // the first n of each were read." says so when the file is read).
  UnreadValues unread;
  // The file read, as file_identity gives it, on the one look the read was
  // opened on (unknown where the file was not opened).
  FileIdentity read_id;
  // The data set's picture of the file read (loaded_file.h), whole: its
  // name, where the records stored stand (LINES), its self records
  // (SELFRECS, SPARE), and after a load in part the records past the stop
  // (PAST) and whether the stop was the store's limit (STOREFULL). The
  // caller puts it in place (put_loaded_file) with the facts; nothing of it
  // is set by a refused load.
  LoadedFile file;
  // The names line, counts, groups and self-pair values of the load.
  LoadFacts facts;
};


// The data file read whole as a table, the step before the load's
// questions (read_whole_data_file): the table the records are stored from
// (store_data_file) once the counts are answered, or the refusal.
struct DataFileRead {
  // The refusal (LoadOutcome::Refused, no facts), its lines said, when the
  // file is refused before any question; empty when it can be asked about.
  std::optional<LoadReport> refusal;
  std::string DATANAME;  // the file's name
  FileIdentity read_id;  // the file read, on the one look it was opened on (unknown where it was not opened)
  DataFileHead head;     // its count line (head.count_line, head.count)
  std::optional<DataFileParser> parser;  // its table; empty when refused
};

// read_whole_data_file: opens the data file DATANAME and reads it whole as a
// table before anything is asked or loaded.
//   DATANAME (in): the file's name (it exists).
//   LOOK (in, when given): the look at DATANAME that found the file when its
//     name was chosen; the file is read through it, not looked up again.
// A file that cannot be read as it means is refused at its line, with
// nothing of it taken: a line longer than 2500 characters, items separated
// by ';', an item that is not a number (R's NA, Inf, NaN, TRUE, a row name
// in quotes, a decimal comma, a number whose comma may be a thousands
// separator, group labels, person codes), a first column of row names or row
// numbers (under any title), a title line above the names line, a second
// names line, a count line written otherwise than "$NVAR:", giving 0
// variables or a number that does not fit the record lines (misfit_lines),
// and another program's binary file, refused as such; a "$NVAR:" line whose
// count cannot be read gives error 184. A refused file is said with "The
// data file friends.dat is not loaded: correct line 4 and load it again."
// (screen and log). Every other way it can fail is a refusal too, said in
// one line: a name that is no regular file (not_a_file_line) or that cannot
// be opened (cannot_read_line: no permission, no descriptor left), a read
// that fails (EIO: cannot_read_line with the system's reason), an allocation
// that fails ("The data file friends.dat is not loaded: there is not enough
// memory to read it.") and a file without records ("The data file
// friends.dat holds no records; it is not loaded."). The file is always
// closed; nothing is asked and nothing of the store is touched.
DataFileRead read_whole_data_file(const std::string& DATANAME, const ResolvedName* LOOK = nullptr);

// What the load's count questions settled, for store_data_file.
struct RecordsAsked {
  int MAXREC = MAXDYADS;     // records the store holds (a smaller store in tests)
  int lines = 0;             // record lines to read at most, self-pair lines included
  bool lines_typed = false;  // that count was typed (not Enter, which reads to the end of the file)
  int lines_offered = 0;     // the count offered, kept of the file (0: none)
  bool told_full = false;    // the store's limit was said at the question
  int variables = 0;         // values of each record as the file holds them (1 or more)
};

// store_data_file: lays out the records of FILE (read whole, not refused) as
// records of ASKED.variables values and stores at most ASKED.lines of them
// into the arrays OUT, then says what happened.
//   OUT (out): the store's arrays (record_parser.h): COMID, EGO, ALTER and
//     VARS(v, d) of records from 1 (room for MAXREC + 1 records); VARNAME
//     and CAPSNAME (1..NVARS) the names as read (at most 60 characters) and
//     the upper-case form of their first 8; the self-pair records read, with
//     their values (DIAGS, DIAGREAD: place_self_records in dyadstore.h; the
//     records themselves, with their group numbers, lines and spare values,
//     in the report's picture of the file, unless OUT keeps them); GROUPIN
//     (by group number) set for every group met.
// At most MAXVARS variables are read ("Request exceeds maximum ..." says so
// when the file has more); self-pair records take no place in the store and
// do not count against MAXREC; a dyad record beyond MAXREC stops the load (a
// part, with the "Too many for this version" line unless the question said
// it). A line whose items do not fit the layout (an edge list without a
// group column named so), a group, ego or alter that is empty or not a whole
// number, a person outside 1..MAXID, and a file ending inside a record
// refuse the file at its line (misfit_lines; a count typed that does not fit
// the records says the count that does), before anything is stored.
// A group number outside 1..LASTGROUP stops the load with error 173, the
// line "Error was at line #    6 and data read was      0" (screen; the
// file's line) and the line "Group numbers run from 1 to 99; the load stops
// before this record." (screen and log): a part is loaded; at the first
// record the file is refused at that line. A load that would hold no record
// is refused: the file holds self-pair records only, or the count typed
// reads self-pair records only (said with what to type); so is a load
// whose records run past the lines the table keeps whole (unkept_records_line).
// Empty items read as missing are said in one line (empty_items_line). When
// some record of the file, or its names line, holds a value past those read
// (unread_values_lines): "Every record holds more than 1 value; only the
// first 1 of each were read." where every record read does, else "The data
// file's records hold 2 values; only the first 1 of each were read.", then
// the titles of the columns not read, where the names line gives them. A names
// line whose titles do not match the records' items one to one gives every
// variable its generated name, said with names_misfit_line. A count typed
// that stops before the file's end says "Stopped after ... records as
// asked; the data file holds more."; a file read whole that holds more
// records than the count offered says so ("friends.dat holds 25 records now,
// where KEBO.STS kept 18: the whole file is read.").
// What the load fills besides the arrays comes back in the report's facts
// (LoadFacts), which the caller puts in place (put_load_facts) when the load
// holds records. On every stop the facts' NDYADS is the number of records
// stored in places 1..NDYADS; after a group number out of range or a full
// store, the record that stopped the load stands in place NDYADS+1 (its
// identifiers only, when the store was full).
// Returns the load's report: Whole, Part or Refused.
LoadReport store_data_file(DataFileRead& FILE, const RecordsAsked& ASKED, const RecordArrays& OUT);

// The refusal of a file without a count line whose records run over
// LINES_PER_RECORD lines each, where the records asked for lie past the
// KEPT whose lines the table keeps whole: the line tells both cures, a
// count line for NVARS variables (the table then keeps the lines of as
// many such records as the store takes) or a count of KEPT or fewer.
std::string unkept_records_line(const std::string& SHOWN, int LINES_PER_RECORD, int KEPT, int NVARS);

// The "Too many for this version" line of a store of MAXREC records, said
// (log, then screen) where a count asked for or the file exceeds it.
EditOutput too_many_line(int MAXREC);

// The line that names an item of a record that is not a number (R's NA, a
// "." or a word), on line LINE of the data file: "Line 6 of the data file
// holds NA where a number is due; KEBO reads numbers only: write a missing
// value as the missing-value code, -99." A number written with %, a
// currency sign or a unit (marked_number) is named as such, with the number
// alone: "Line 2 of the data file holds 50%, a number written with %; KEBO
// reads numbers only: write the number alone, 50." The item is shown with
// its control bytes escaped.
std::string not_a_number_line(int LINE, const std::string& ITEM, double MISSVAL);

// The lines that name the line at which the data file is refused (NVARS
// variables; COUNT_LINE: the file has a $NVAR: line; MISSVAL the missing-
// value code of the advice), each item of the file shown with its control
// bytes escaped:
// "Line 4 of the data file holds 0,5: decimals are written with a point.";
// "Line 6 of the data file holds 4 items (1 2 3 1) where a record has 5:
// group, ego, alter and 2 values.", followed, when every record line holds
// the same other number of items, by "Every record line of the data file
// holds 5 items: 2 values, where the count typed was 3."; "Line 1 of the
// data file gives 3 variables, where every record line holds 5 items:
// group, ego, alter and 2 values."; "Line 6 of the data file has no ego
// (1 3 1 3): a record's group, ego and alter cannot be missing."; and the
// lines of a line too long, a ';' separator, a row name in quotes, TRUE, an
// identifier that is not a whole number, a count of 0 and a file ending
// inside a record.
std::vector<std::string> misfit_lines(const MisfitLine& LINE, int NVARS, bool COUNT_LINE, double MISSVAL = -99.0);

// The line said when the names line (line LINE, TITLES titles, headers
// included) does not match the records' COLUMNS items one to one: "The names
// line (line 2) holds 4 titles where the records hold 5 items; no title can
// be put on its column, so the variables are called Var#1 to Var#2."
std::string names_misfit_line(int LINE, int TITLES, int COLUMNS, int NVARS);

// The line that counts the empty items read as the missing value MISSVAL:
// "Line 6 of the data file has an empty item, read as the missing value
// -99." or "5 items of the data file are empty, on 4 lines from line 6;
// they are read as the missing value -99."
std::string empty_items_line(int ITEMS, int LINES, int FIRST, double MISSVAL);

// The lines that say a load read fewer values than its file's records hold
// (NVARS read, VALUES held, TITLES the names line's titles of the columns
// not read; EVERY: every record read holds more): "Every record holds more
// than 2 values; only the first 2 of each were read." where EVERY, else
// "The data file's records hold 3 values; only the first 2 of each were
// read."; then, with titles, "The column not read: talk." or "The columns
// not read: talk and kin." (the first ten named, then how many more).
std::vector<std::string> unread_values_lines(int NVARS, int VALUES, bool EVERY, const std::vector<std::string>& TITLES);

// The program's store as store_data_file fills it: DYADSTOR's records and variables,
// DATASET's names as read, self-pair values and groups. The load's self
// records are not written there: they come back in the report's picture.
RecordArrays store_arrays();

// A load's facts put in the program's store: DYADSTOR's counts (NDYADS,
// NVARS, NGROUPS), DATASET's names line (HAVENAMES; NODATA cleared), self-pair
// values (DIAGPRESERVED) and variable count of the file (NVARREAD), and the
// highest and lowest group number (DATAOPTS).
void put_load_facts(const LoadFacts& FACTS);

// A load's picture of its file put in place as the data set's
// (DATASET.LOADED), whole, with the load's facts.
void put_loaded_file(LoadedFile&& FILE);

}  // namespace kebo
