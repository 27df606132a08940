// The dyadic data file's record parser: it reads the file from a stream and
// returns its count line, names and records, a status and what happened on
// the way (progress marks, self-pair records), and it prints and asks
// nothing. The reader (datafile.h) calls it with the counts the load's
// questions settled and prints its report.
#pragma once

#include <istream>
#include <map>
#include <string>
#include <vector>

#include "matrix/view.h"
#include "data/data_table.h"
#include "data/record_layout.h"
#include "data/dyadstore.h"
#include "platform/text_tokens.h"

namespace kebo {

// What the first line of the file told, and whether the file can be read
// as a table at all.
struct DataFileHead {
  bool too_long = false;    // a line is longer than DATA_LINE_LIMIT (fault.line)
  bool tagged = false;      // the first line begins with "$NVAR:"
  bool count_line = false;  // tagged, with a count (1 or more) in columns 7-9
  int count = 0;            // that count
  TableFault fault;         // what refuses the file before anything is asked (None: nothing)
};

// Where the records go, as the program's arrays hold them (indexed from 1;
// COMID, EGO and ALTER have room for MAXREC + 1 records).
struct RecordArrays {
  int* COMID;
  int* EGO;
  int* ALTER;
  MatrixView<double> VARS;   // VARS(v, d)
  MatrixView<double> DIAGS;  // DIAGS(p, v), self-pair values by identifier 1..MAXID (MAXVAR columns)
  bool* DIAGREAD;            // by identifier 1..MAXID: its one self-pair record's values are in DIAGS
  bool* GROUPIN;             // by group number: the group was met
  std::string* VARNAME;      // 1..NVARS: names as read (at most 60 characters)
  std::string* CAPSNAME;     // 1..NVARS: their first 8 characters upper-cased
  // Every self-pair record read, with its group number and line, and the
  // values of those DIAGS cannot hold (place_self_records, dyadstore.h);
  // null: given back in the parse's result (ParsedRecords::selfrecs, spare).
  std::vector<SelfRecord>* SELFRECS = nullptr;
  std::vector<double>* SPARESELF = nullptr;
};

// How many records and variables to read.
struct RecordRequest {
  int NVARS = 0;            // variables per record read
  int file_vars = 0;        // variables per record as the file holds them (0: NVARS)
  int MAXREC = 0;           // records the store holds
  int MAXVAR = 0;           // variables the store holds
  int lines = 0;            // record lines to read at most (self-pair records included)
  double missing = 0.0;     // the value an empty item is read as (the missing-value code)
};

// How the parse ended.
enum class ParseEnd {
  Empty,       // the file holds no record after its count line and names line: nothing was read
  FirstGroup,  // the first record (no names line) has a group outside 1..LASTGROUP
  EndOfFile,   // the file ended (the normal end)
  TooLong,     // a line is longer than DATA_LINE_LIMIT (misfit.line)
  StoreFull,   // a dyad record beyond MAXREC
  GroupRange,  // a record's group lies outside 1..99
  AllRead,     // every asked-for line was read
  Misfit,      // the file cannot be read as it means, at one line (see ParsedRecords::misfit)
  Unkept,      // records asked for lie past the lines the table keeps whole (see ParsedRecords::kept):
               // a file without a count line whose records run over several lines each
};

// A line at which the file cannot be read as it means: nothing of it is
// loaded.
using MisfitLine = TableFault;

// One thing that happened while the records were read, in order.
struct ParseEvent {
  enum Kind { SLASH, BACKSLASH, DIAGONALS } kind;
};

// What the parse returns besides the arrays.
struct ParsedRecords {
  ParseEnd end = ParseEnd::Empty;
  bool started = false;            // the records began: groups, high_group and low_group hold
  bool names_line = false;         // the file has a names line
  bool names_read = false;         // and it was read
  bool names_matched = false;      // its titles match the records' columns, one to one
  int titles = 0;                  // its titles, the three headers included
  int columns = 0;                 // the items of a record as the file holds them: columns past its values
                                   // that every record leaves empty not counted, unless the names line titles them
  std::vector<std::string> unread_titles;  // the names line's titles of the columns past those read (names_matched)
  std::vector<ParseEvent> events;  // the record events, the first self-pair only
  int stored = 0;                  // dyad records stored in places 1..stored
  int lines = 0;                   // records read, self-pair records included
  int groups = 0;                  // changes of group number
  int high_group = 0, low_group = 0;
  bool more = false;        // AllRead, and records follow
  int bad_group = 0;        // GroupRange: the group number met
  int bad_line = 0;         // FirstGroup, GroupRange: the file's line of the record refused
  int longer_records = 0;   // records read that hold a further value (an item not empty) after their last value read
  int file_records = 0;     // the file's records, self-pair records included (0: the table holds a part of the file)
  int empty_items = 0;      // empty items read as missing (an empty TAB- or comma-separated cell)
  int empty_lines = 0;      // the lines that hold them
  int first_empty_line = 0;  // the first of those lines
  MisfitLine misfit;        // Misfit, TooLong: the line
  int kept = 0;             // Unkept: the records whose lines the table keeps whole
  int lines_per_record = 1; // Unkept: the lines each record runs over
  // Where the records stand, for the data check's lines: by stored record
  // 1..stored (element 0 unused), the file line it begins on.
  std::vector<int> record_lines;
  // The records past the last line read (dyad and self-pair records whose
  // group lies in 1..LASTGROUP), when the parse stopped before the end of
  // the file (StoreFull, GroupRange, AllRead with more), to the end of the
  // file, past the table's bound too, in file order: the data check judges
  // the groups of the part with them, as the whole file has them. The
  // lines of the records there of another group (the one a GroupRange stop
  // stopped at first) are kept beside them (PastList::outside).
  PastList past;
  // The self-pair records read and their spare values, when the arrays
  // given keep none (RecordArrays::SELFRECS null).
  std::vector<SelfRecord> selfrecs;
  std::vector<double> spare;
};

// The parser over one stream: the stream is read whole as a table (see
// data_table.h) when the parser is made, before anything is asked.
class DataFileParser {
 public:
  explicit DataFileParser(std::istream& in);

  // The count line, and whether the file is refused before anything is
  // asked: a line too long, a ';' separator, an item that is not a number,
  // a count line of 0 or one that does not fit the record lines.
  DataFileHead head() const;

  // The names and the records, laid out as records of request.file_vars
  // values (NVARS of them read), into `out`. Each record is one line (or,
  // where every record runs over the same whole lines, those lines); a line
  // whose items do not fit that layout, a record's group, ego or alter that
  // is empty or not a whole number, and a file ending inside a record stop
  // the parse before anything is read (Misfit). An empty value is read as
  // `missing`, and counted. A record is stored as it is read; once the store
  // is full, further records are read into a spare place and a dyad
  // record's identifiers are shown in place MAXREC + 1. Self-pair records
  // (ego = alter) take no place in the store: each is kept with its group
  // number and line, once the parse has ended, by place_self_records
  // (dyadstore.h), so that a person's diagonal value depends on the set of
  // self-pair records read, not on their order. Without a count line the
  // table keeps whole the lines of as many records as the store can take
  // only where each record is one line: records asked for past the lines
  // it keeps stop the parse, nothing stored (Unkept). Called once: the
  // lines past the table's bound are taken to make `past`.
  ParsedRecords records(const RecordRequest& request, const RecordArrays& out);

  // What refuses the file laid out as records of FILE_VARS values (None:
  // nothing); records() stops there without writing anything.
  TableFault layout_fault(int FILE_VARS) const;

  // The number of values for which the file's records lay out without a
  // fault, of those its first lines offer (fitting_candidates; 0: none).
  int fitting_count() const;

  const DataTable& table() const { return table_; }

 private:
  // The table laid out as records of FILE_VARS values: once for each count
  // asked, and kept (the lines past the bound are walked once a count).
  const RecordLayout& layout(int FILE_VARS) const;

  DataTable table_;
  mutable std::map<int, RecordLayout> layouts_;
};

// The default name of variable n (1..999): the digits of n written over the
// end of "Var00X" (Var001, Var042, Var100).
std::string default_var_name(int n);

}  // namespace kebo
