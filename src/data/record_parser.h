// The dyadic data file's record parser: it reads the file from a stream and
// returns its count line, names and records, a status and what happened on
// the way (progress marks, identifier problems, self-pair records), and it
// prints and asks nothing. The reader's dialogue (GETDATA in datafile.h)
// asks the cases and variables questions, calls it, and prints its report.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "matrix/view.h"
#include "platform/text_tokens.h"

namespace kebo {

// The longest line of the data file that is read.
inline constexpr std::size_t DATA_LINE_LIMIT = 2500;

// What the first line of the file told.
struct DataFileHead {
  bool too_long = false;    // the first line is longer than DATA_LINE_LIMIT
  bool tagged = false;      // it begins with "$NVAR:"
  bool count_line = false;  // tagged, with a count (0 or more) in columns 7-9
  int count = 0;            // that count
};

// Where the records go, as the program's arrays hold them (indexed from 1;
// COMID, EGO and ALTER have room for MAXREC + 1 records).
struct RecordArrays {
  int* COMID;
  int* EGO;
  int* ALTER;
  MatrixView<double> VARS;   // VARS(v, d)
  MatrixView<double> DIAGS;  // DIAGS(p, v), self-pair values by identifier 1..MAXID
  bool* DIAGREAD;            // by identifier 1..MAXID: its self-pair record was read
  bool* GROUPIN;             // by group number: the group was met
  std::string* VARNAME;      // 1..NVARS: names as read (at most 60 characters)
  std::string* CAPSNAME;     // 1..NVARS: their first 8 characters upper-cased
};

// How many records and variables to read.
struct RecordRequest {
  int NVARS = 0;            // variables per record
  int MAXREC = 0;           // records the store holds
  int MAXVAR = 0;           // variables the store holds
  int MAXGRP = 0;           // highest group number the first record may carry
  int lines = 0;            // record lines to read at most (self-pair records included)
  bool count_line = false;  // the stream's first line is a count line, passed over
  double missing = 0.0;     // the value an empty item is read as (the missing-value code)
};

// How the parse ended.
enum class ParseEnd {
  Empty,       // the file holds no record after its count line: nothing was read
  FirstGroup,  // the first record (no names line) has a group outside 1..MAXGRP
  EndOfFile,   // the file ended (the normal end)
  Unreadable,  // an item (or the names line) could not be read
  TooLong,     // a line is longer than DATA_LINE_LIMIT
  StoreFull,   // a dyad record beyond MAXREC
  GroupRange,  // a record's group lies outside 1..99
  AllRead,     // every asked-for line was read
  Misfit,      // a line's items are not one record's (see ParsedRecords::misfit)
};

// A line whose items are not one record's: the load stops before it.
struct MisfitLine {
  int line = 0;              // its number in the file
  std::string items;         // its items, joined by one blank
  int count = 0;             // how many
  int record_items = 0;      // the items of one record: 3 + NVARS
  int every_line = 0;        // every record line of the file holds this many items (0: they differ)
  std::string decimal;       // an item written with a decimal comma (0,5), or empty
  int empty_id = 0;          // 1 to 3: the group, ego or alter is an empty item (0: none)
};

// One thing that happened while the records were read, in order.
struct ParseEvent {
  enum Kind { SLASH, BACKSLASH, ID_TOO_HIGH, ID_TOO_LOW, DIAGONALS } kind;
};

// What the parse returns besides the arrays.
struct ParsedRecords {
  ParseEnd end = ParseEnd::Empty;
  bool started = false;            // the records began: groups, high_group and low_group hold
  bool names_line = false;         // the file has a names line
  bool names_read = false;         // and it was read
  int names_found = 0;             // names on it (after the three header fields)
  bool headers_short = false;      // it has fewer than three header fields
  std::vector<ParseEvent> events;  // the record events, first identifier problem and first self-pair only
  int stored = 0;                  // dyad records stored in places 1..stored
  int lines = 0;                   // record lines read, self-pair records included
  int groups = 0;                  // changes of group number
  int high_group = 0, low_group = 0;
  bool id_problem = false;  // an identifier outside 1..MAXREC or a group below 1
  bool more = false;        // AllRead, and items follow
  int line_number = 0;      // the line read last (for a line too long)
  int bad_group = 0;        // GroupRange: the group number met
  int cut_record = 0;       // Empty, EndOfFile: the record the file ended inside (counted as lines), or 0
  int longer_records = 0;   // records read whose last line holds items after their last value
  std::string bad_item;     // Unreadable in a record: the item that is not a number (on line line_number)
  int empty_items = 0;      // empty items read as missing (an empty TAB- or comma-separated cell)
  int empty_lines = 0;      // the lines that hold them
  int first_empty_line = 0;  // the first of those lines
  int longer_lines = 0;      // lines holding more items than a record, unlike the file's other lines
  int first_longer_line = 0;  // the first of those lines
  int longer_count = 0;       // the items that line holds
  MisfitLine misfit;        // Misfit: the line
};

// The parser over one stream.
class DataFileParser {
 public:
  explicit DataFileParser(std::istream& in) : file_(in, FORMAT) {}

  // Reads the first line. Unless it is tagged, the stream goes back to its
  // start, so that the line is read again as names or a record.
  DataFileHead head();

  // Reads the names line (when the first record line holds a word where a
  // number is due) and the records into `out`. Each record is one line (a
  // record of K = 3 + NVARS items may also run over whole lines whose items
  // make exactly K). A line is read as one record when its items, split at
  // runs of blanks and TABs and at single commas, are K (or as many as the
  // file's lines mostly hold, when that is more); an empty item (two commas,
  // or two TABs where each TAB separates a cell) is read as `missing` when
  // so the line holds a record, and counted; a line with more items than
  // the file's lines mostly hold is read for its first K and counted. A line
  // that holds a number with a decimal comma, a line that holds fewer items
  // than a record (and does not begin a record running over lines), and a
  // record with an empty group, ego or alter stop the parse (Misfit).
  // A record is stored as it is read, so a record that
  // fails shows how far it got in place stored + 1; once the store is full,
  // further records are read into a spare place and a dyad record's
  // identifiers are shown in place MAXREC + 1. Self-pair records (ego =
  // alter) take no place: their values go to DIAGS and DIAGREAD (for
  // identifiers 1..MAXID).
  ParsedRecords records(const RecordRequest& request, const RecordArrays& out);

 private:
  // Items: blanks and TABs with at most one comma between them; no quotes.
  static constexpr FreeFormat FORMAT{/*single_comma=*/true, /*quotes=*/false, /*slash_ends=*/false,
                                     /*max_line=*/DATA_LINE_LIMIT};
  FreeFormatReader file_;
};

// The fields of a names line (its first 2500 characters, trailing blanks and
// TABs not counted), split at runs of blanks and TABs; a line that begins
// with blanks has an empty first field. A line whose fields are separated
// by commas (with blanks or not: "Group,Ego,Alter,like", as a CSV file's
// head) is split at the commas, blanks and TABs around them not kept. A
// line whose every field is in quotes ("Group" "Ego" "Alter" "like", as R
// writes its head) has the texts between them as its fields.
std::vector<std::string> names_line_fields(const std::string& line);

// The default name of variable n (1..999): the digits of n written over the
// end of "Var00X" (Var001, Var042, Var100).
std::string default_var_name(int n);

}  // namespace kebo
