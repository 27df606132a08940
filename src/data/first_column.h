// What a data table's first columns and value columns hold, judged on the
// table as read: row numbers or row names kept as a column, group labels,
// person codes, a group column written elsewhere than first, answers
// written as words, a row of totals, an edge list without a group column,
// a stray line above the names line, and another program's binary content.
// Each judgement takes what was read and gives one verdict (a TableFault:
// its kind, its line and what the cure needs); it prints and asks nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_lines.h"
#include "data/data_table.h"

namespace kebo {

// The verdict on the record lines read of TABLE (its names line and
// titles, its count line, its rows with the words they hold), kind None
// where its columns are read as group, ego, alter and values. In order:
// - a title `group` (`grp`, `group_id`, any case) over a column other than
//   the first, where the first is no column of row numbers before it:
//   GroupElsewhere at the names line;
// - the first line holding a word (letters, not a missing-value or logical
//   word), judged by the column it opens at: a row of totals (`Total`);
//   row names without a title of their own; a first column of row names
//   under a title; group labels (a word the group column repeats, or the
//   group column after a column of row numbers or names); a name where a
//   group number is due; a person's code where an ego or alter is due;
//   words among the values on two lines or more (answer_fault: answers
//   written as their texts, values written otherwise among numbers, or
//   numbers written with their unit; one word alone is an item where a
//   number is due);
// - a first column of row numbers or names (RowNames without a title of
//   its own, else RowNumbers with its title): see row_label_column.
TableFault first_column_verdict(const DataTable& TABLE);

// Whether the first column of TABLE's rows holds row numbers or names
// rather than group numbers. Its items, compared as written ("1.10" is
// not "1.1"), never repeat within the groups the second column gives, on
// lines of one count each; where the column has no title of its own
// that is all (some group holding two records, or no item repeating in
// the whole file); otherwise the second column must repeat as group
// numbers do (whole numbers or labels, two records a group at least on
// the whole), the line hold a group, an ego, an alter and a value after
// the column, and, where the column repeats at all (a numbering that
// starts again in each group), the third and fourth columns hold each
// group's pairs of persons once. A count line that gives every line as
// one record leaves no item for such a column.
bool row_label_column(const DataTable& TABLE);

// Whether TABLE's lines are an edge list of one network without a group
// column: at least two lines, each of 2 items (ego, alter) or each of 3
// (ego, alter, value), the first two whole numbers, no pair on two lines
// (a loop, ego equal to alter, is a pair as any other). The lowest person
// number is LOWEST (0: numbered from 0, as igraph writes).
bool edge_list(const DataTable& TABLE, int* LOWEST = nullptr);

// Whether FIRST, the first line's items, is a stray line above the names
// line NEXT (items, titles_like checked by the caller) over records of
// RECORD_ITEMS items each (0: none known): NEXT fits the records' items
// where FIRST does not, whatever FIRST's length, or FIRST holds fewer
// filled items than NEXT. A names line over a row of units of its own
// width is no stray line (the row of units is named instead).
// FIRST is a stray line too where it holds as many items as NEXT and the
// records: a title holding a number (a year), which no line of titles
// does, or words over NEXT's titles of a group, an ego and an alter.
bool stray_line_above_names(const std::vector<ItemText>& FIRST, const std::vector<ItemText>& NEXT,
                            std::size_t RECORD_ITEMS);

// Whether WORD opens a row of totals (Total, Sum, Grand total, any case).
bool totals_word(std::string_view WORD);

// Whether TEXT is a word written for a missing item where an identifier is
// due (R's NA, a spreadsheet's #N/A, N/A; any case).
bool missing_word(std::string_view TEXT);

// A number written with a mark that is no part of it: a percent sign after
// it ("50%"), a currency sign ($, the euro's or the pound's) before or after
// it ("$5", "-$5", "5€"), or a unit of letters after it ("5 min", "12kg").
// `number` is the number as written without the mark ("50", "-5", "5.00");
// kind None where ITEM is no such number (a number alone included).
struct MarkedNumber {
  enum Mark { None, Percent, Currency, Unit } mark = None;
  std::string number;
};
MarkedNumber marked_number(std::string_view ITEM);

// What line NUMBER (from 1) shows of another program's binary file: the
// first line's mark (binary_kind), or NUL bytes on any line; "" for text.
std::string binary_content(int NUMBER, std::string_view LINE);

}  // namespace kebo
