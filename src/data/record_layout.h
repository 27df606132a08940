// The layout of a data table's records over its lines, once the number of
// variables is known: which lines make a record, and the line at fault
// where the lines do not fit. Every line is judged alike, the table's and
// those past its bound (BeyondLines), in file order, so that a file is
// refused at the same line whatever the table's bound. It prints and asks
// nothing.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "data/data_table.h"

namespace kebo {

// One record of the table: its lines, from rows[row].
struct TableRecord {
  int line = 0;  // the record's first line
  std::size_t row = 0;
  int items = 0;  // the items of its lines
};

// How the records lie over the lines, for records of NVARS values as the
// file holds them (3 + NVARS items each).
struct RecordLayout {
  TableFault fault;        // the line that does not fit (None: every line fits)
  int lines_per_record = 1;
  int items_per_record = 0;  // the items a record's lines hold (at least 3 + NVARS)
  // The items of a record as the file has them, the columns past its
  // values that are empty on every record not counted (a spreadsheet's
  // empty last column): the names line's titles must match them.
  int columns = 0;
  std::vector<TableRecord> records;  // the table's whole records
};

// Lays the table's record lines out as records of 3 + NVARS items, and
// judges every line of the file by that layout. The layout:
// - each line one record where every line holds the same number of items,
//   at least a record's (its extra items are not read);
// - records over several lines where the first lines, holding fewer items
//   than a record, add up to one record and the next lines repeat their
//   counts (or where every line holds fewer items than a record): each
//   record over as many lines, the counts repeating from record to record;
// - else each line one record, of the count most lines of the file hold
//   where that is more than a record's, else a record's.
// The first line in file order whose count differs from its place in the
// layout is a fault at its number, as is a record's group, ego or alter
// that is empty or no whole number, and a file ending inside a record
// (Cut). Lines that are an edge list of one network (edge_list: ego, alter
// and perhaps a value, no pair twice) are NoGroupColumn, and without a
// count line they are never laid out as records over lines. The lowest
// record (by group, ego and alter) of a pair with an ego or alter outside
// 1..MAXID is a fault at its line (IdRange). The lines past the table's
// bound are judged until a Reader takes them.
RecordLayout lay_out_records(const DataTable& TABLE, int NVARS);

// The numbers of values for which the table's records may lay out, judged
// from its first lines, in the order they are tried: each line one record,
// or each record over the first lines, at least twice.
std::vector<int> fitting_candidates(const DataTable& TABLE);

// The first of the candidates for which the table's records lay out
// without a fault (0: none).
int fitting_count(const DataTable& TABLE);

// Whether the lines past TABLE's bound lay out as records of NVARS values,
// one a line, each of as many items as the table's lines, its ego and alter
// in 1..MAXID, once the lines numbered REMOVED (ascending) are left out
// and, where DROP_WITHOUT_ID, the records without a group, ego or alter are
// dropped: each such record holding no value (every value empty, written
// NA, or MISSING), else false. For a cure judged on the table alone, which
// does not hold those lines.
bool past_lines_fit(const DataTable& TABLE, int NVARS, const std::vector<int>& REMOVED, bool DROP_WITHOUT_ID,
                    double MISSING);

// Which lines past a table's bound may be the first at fault in a layout
// of the file's records, by what is known when each is read: the table's
// lines and those past the bound before it. A layout runs each record over
// the same lines (one, or the first lines' count), so the counts of items
// of the lines before the first at fault repeat with its number of lines;
// once the lines known are many enough for every number a record's lines
// can have (each line holding one item at least, a record MOST_LINE_ITEMS
// at most), the counts that repeat with any of them repeat with the
// least (two periods of a sequence give their common divisor as a period
// when it is at least as long as both together). A line whose count
// differs from the line that many before is then the first at fault in
// every layout that fits the lines before it, and no line after it can be
// the first; a line that keeps the count repeating is at fault only by an
// identifier, on the lines that hold a record's group, ego and alter.
class PastLineWatch {
 public:
  // The table's record lines, read to its bound.
  explicit PastLineWatch(const DataTable& TABLE);

  // What a line past the bound keeps.
  struct Keep {
    bool text = false;  // its text: it may be at fault
    int ids = 3;        // its first items that may be a record's group, ego or alter (0..3)
  };
  // The next line: ITEMS items, its first items as the table judged them
  // (IDS[i], i < COUNT, BeyondLine::NOT_WHOLE where no whole number).
  Keep next(int ITEMS, const std::array<int, 3>& IDS, int COUNT);

 private:
  void settle();
  std::vector<int> counts_;  // the counts of the lines so far; once settled, those of one period
  std::vector<int> ids_on_;  // once settled, by place in the period: the identifiers its line may hold
  std::size_t index_ = 0;    // the place of the next line among the record lines
  bool settled_ = false;
  bool past_fault_ = false;  // every layout has its first fault at a line read
};

}  // namespace kebo
