// A cure of a data file as a value: a transformation of the table as read
// (remove lines, drop a column, move a column first, drop the records
// without an identifier or whose every value is missing, number the groups
// or the persons, add a value column of 1s). The reader names a cure only
// where it has applied it to the table in memory and judged the result by
// the same rules as any file (read_data_table, first_column_verdict,
// lay_out_records, a person in one group only): the cured table loads and
// holds every value of the file that is data, none changed, none moved to
// another variable. Otherwise the fault is said without a cure. It prints
// and asks nothing.
#pragma once

#include <streambuf>
#include <string>
#include <vector>

namespace kebo {

struct DataTable;
struct TableFault;

struct TableCure {
  enum Kind {
    None,
    RemoveLines,      // remove the file's lines `lines`
    DropColumn,       // drop column `column` (from 0), titled `title` ("" none)
    MoveColumnFirst,  // put column `column` (titled `title`) first
    DropRecordsWithoutId,  // drop the records whose group, ego or alter is missing (NA or empty)
    DropMissingRecords,    // drop the records whose every value is missing (`missing` or empty)
    NumberGroups,     // number the group labels (items `column` .. `column` + `span` - 1) 1, 2, ... in
                      // the order met
    NumberPersons,    // number the persons' codes (ego and alter at `column`, `column` + 1) 1, 2, ...
                      // in the order met, each group's apart
    ValueColumnOfOnes,  // add a value of 1 after each record line's items (a tie)
  } kind = None;
  std::vector<int> lines;  // RemoveLines: their numbers in the file, ascending
  int column = 0;
  int span = 1;
  std::string title;
  double missing = -99.0;  // the missing-value code (DropMissingRecords; values counted as kept)
  bool first_dropped = false;  // the first column (row numbers or names) is dropped before the rest
};

// The file TABLE holds (its count line, names line and record lines, each
// item as written, in quotes where it was), with CURE applied, as text.
// The lines past the table's bound are not in it.
std::string cured_text(const DataTable& TABLE, const TableCure& CURE);

// Whether TABLE with CURE applied loads as records of NVARS values (0:
// the count its count line gives, else the count its records fit): read
// again, it holds no fault and no verdict on its columns, its records lay
// out, no person is in two groups (where the cure drops records), it holds
// as many values that are not missing as the lines of TABLE the cure
// keeps hold in their value columns, and it holds each of them where it
// was. Where each line kept holds a whole record once cured, the cured
// table holds one record for each, in file order, each value the item at
// its place in the line (after the identifiers and the columns the cure
// drops or merges; missing, a missing word or the code, on both sides;
// numbers by value, else by text), its group, ego and alter the line's
// where the cure does not number them, and one number for each label
// where it does (a person's within a group). Where the records run over
// lines, only a cure that keeps lines as they are (removes lines, drops
// records) loads: the records hold the kept lines' items in file order,
// and each line dropped as a record holds a whole record without a value.
bool cure_loads(const DataTable& TABLE, const TableCure& CURE, int NVARS);

// The cure of FAULT (a fault of TABLE as read, or of its records laid out
// as NVARS values) that loads (cure_loads); kind None where its kind has
// no cure or its cure does not load. The cured table is judged without
// cures of its own.
TableCure cure_of(const DataTable& TABLE, const TableFault& FAULT, int NVARS);

// The cure of FAULT, a fault that ends the reading of the table at its
// line (a second names line or count line, a comment, a count line below
// other lines, a spreadsheet's "sep=," line), judged on the whole file
// FILE holds, since the table holds only the lines above it: FILE is read
// again from its start with the cure's lines left out (that line; for a
// comment, every comment line of the file; for a count line below other
// lines, the lines above it, and where the file does not load without
// them alone, every comment line as well), bounded as the table is (MAXRECORDS),
// and the cure, the lines so left out, is kept only where that reading
// holds no fault, its records lay out, and no line left out holds numbers
// only (a record's values). Kind None where FAULT's kind has no such cure,
// FILE cannot be read from its start again, or the file so read does not
// load. FILE is left wherever the reading ends.
TableCure whole_file_cure(std::streambuf& FILE, const TableFault& FAULT, int MAXRECORDS);

}  // namespace kebo
