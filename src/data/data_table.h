// The dyadic data file read whole as a table, before anything of it is
// loaded or asked: its lines (ended by LF, CRLF or CR alone), the one
// separator of the file (runs of blanks and TABs, each TAB, or each comma),
// quoted items, the count line, the names line and its titles, and every
// record line's items. It prints and asks nothing: what is wrong with a
// file is told by the line it is at (TableFault), and the caller says it.
// The records are laid out over the lines once the number of variables is
// known (record_layout.h).
//
// The table costs about the file's size: the record lines' text is kept
// once, each item as its place in its line with what it reads as (judged
// once, as the line is split; the number of a numeric item is read again
// from its text when asked), and a line holding more items than the
// widest record is refused as it is met. Past the table's bound a line is
// judged as every line is, then keeps its number, its count of items and
// the first items that may be a record's identifiers only, packed
// (BeyondLines), with its text where it may be at fault (PastLineWatch),
// and the layout judges its records as the table's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/beyond_lines.h"
#include "data/data_lines.h"
#include "data/table_cure.h"

namespace kebo {

// The most values a record can hold: the most the count line's three
// columns give (a typed count beyond it does not fit any line).
inline constexpr int MOST_RECORD_VALUES = 999;

// The most items a line can hold: group, ego, alter and the most values.
inline constexpr int MOST_LINE_ITEMS = 3 + MOST_RECORD_VALUES;

// One item of a line, as the table holds it.
struct TableItem {
  std::string_view text;  // without its quotes (a doubled quote inside made one)
  bool quoted = false;    // it was written in double quotes
  bool empty = false;     // nothing, or "" (an empty item: missing where a value is due)
  bool number = false;    // it reads as a number (in quotes or not): `value`
  bool whole = false;     // a whole number: digits, perhaps a sign, perhaps a point and zeros ("12.000")
  double value = 0.0;
};

// A line holding items (lines of blanks alone are no part of the table).
struct TableLine {
  int number = 0;          // from 1, the count line included
  std::uint32_t text = 0;  // where its text starts in DataTable::text
  std::uint32_t first = 0; // its first item among the table's items
  std::uint32_t count = 0; // its items
};

// What stops a file from being read as it means, at one line.
struct TableFault {
  enum Kind {
    None,
    TooLong,       // the line is longer than DATA_LINE_LIMIT
    Semicolon,     // the file's items are separated by ';'
    DecimalComma,  // `item` is a number written with a decimal comma
    CommaNumber,   // `item` is a number whose commas may be thousands separators: `thousands` true,
                   // they can be nothing else ("1,250,000"); false, they may be a decimal comma too ("1,250")
    NotANumber,    // `item` stands where a number is due
    NotAnInteger,  // `item` stands where a group number or an identifier is due
    EmptyId,       // the record's group, ego or alter (`column` 0..2) is empty
    ZeroCount,     // the count line gives no variables
    CountMisfit,   // the count line's number does not fit the record lines' items
    ItemCount,     // the line holds another number of items than its records
    Cut,           // the file ends inside record `record`
    TooManyItems,  // the line holds more than MOST_LINE_ITEMS items (`count`: MOST_LINE_ITEMS + 1)
    NoSeparator,   // the line has blanks between its items where the other lines have `separator`;
                   // or (`separator` Blanks) numbers separated by commas where the other lines have blanks
    Unclosed,      // a quote opened at `item` does not close on the line
    BlankInside,   // `item`, unquoted, holds a blank inside where the file's items are separated otherwise
    RowNames,      // the line begins with `item`, a row name: the first column has no title of its own
                   // and never repeats within a group
    RowNameWords,  // the line begins with `item`, a word under no title of its own: a row name
    QuotedFirst,   // the line begins with `item` in quotes, one item more than its records hold
    Utf16,         // the file is written in UTF-16 (`item`: "UTF-16LE" or "UTF-16BE")
    LateCount,     // a "$NVAR:" line below the first line (`count`: the lines above it holding items)
    CountForm,     // the first line is a count line written otherwise than "$NVAR:" (`item`: its text)
    SecondCount,   // a "$NVAR:" line below the count line (`item`: its text)
    SecondNames,   // a line of titles among the records (`item`: its text)
    Comment,       // the line is a comment (`item`: its text)
    Pajek,         // the line is a Pajek file's (`item`: its *word)
    RowNumbers,    // the line begins with `item`: the first column (under the title `title`; "" none)
                   // never repeats from record to record, where the second repeats as group numbers
                   // do: row numbers (`words`: row names), not group numbers
    GroupLabels,   // `item`, a word that the group column repeats (or one word of it after row names
                   // without a title): group labels (`first_item`: the column is the first)
    PersonCodes,   // `item`, a word, stands where an ego or alter (`column` 1 or 2) is due
    TitleLine,     // the first line (`item`: its text) is a title above the names line
    SeparatorLine, // the first line is a spreadsheet's separator line (`item`: "sep=,")
    Binary,        // the file is another program's binary file (`item`: what it is)
    NoGroupColumn, // every line holds 2 or 3 items, no two lines the same first two: an edge list of
                   // one network (ego, alter and perhaps a value) without a group column (`items`: the
                   // line's; `ids[0]`: the lowest person number, 0 where they start at 0)
    GroupElsewhere,// the names line titles column `column` (from 0, not the first) `item`, a group's title
    AnswerWords,   // `item`, a word, stands among the values (column `column` from 0, under the title
                   // `title`, "" none) as words do on two lines or more: how, `answers`; the words,
                   // `found` and `words_found`
    TotalsRow,     // the line begins with `item`, a word of totals: a row of totals, no record (`lines`:
                   // it and the lines after it that are no records either)
    NoRecordLines, // after the records, the line begins with `item`, a word, and its other items make no
                   // record (a row of means, a note, a source): no record (`lines`: it and those after it)
    HeaderLines,   // below the names line, lines that are no records (`lines`; `item`: the first's text)
                   // before the records: a table's header over several lines (pandas' pivot table)
    MissingRecords,// records whose every value is missing (`missing` or empty) and that pair persons of
                   // two groups (`ids`: the first's group, ego and alter; `count`: how many)
    IdRange,       // the record at the line has an ego or alter outside 1..MAXID (`ids`: its group,
                   // ego and alter): the lowest such record by group, ego and alter
  } kind = None;
  int line = 0;           // the line's number in the file
  std::string item;       // the item (DecimalComma, NotANumber, NotAnInteger, ...)
  int column = 0;         // its place in its record (0: group, 1: ego, 2: alter, 3: first value), or -1
  bool first_item = false;  // NotANumber: the item opens its line
  std::string items;      // ItemCount, EmptyId: the line's items, joined by one blank
  int count = 0;          // ItemCount: its items; CountMisfit: the items of every record line;
                          // TooManyItems: the items it was found to hold at least; LateCount: the lines above it
  int record_items = 0;   // ItemCount: the items of one record
  int every_line = 0;     // ItemCount: every record line holds this many items (0: they differ)
  int span = 1;           // ItemCount: the lines each record runs over (record_items: this line's items);
                          // GroupLabels: the items a label runs over (a label with a blank, unquoted)
  int record = 0;         // Cut: the record
  int variables = 0;      // ZeroCount, CountMisfit: the count line's number
  Separator separator = Separator::Blanks;  // NoSeparator: the separator of the other lines
  std::string title;      // RowNumbers: the first column's title; AnswerWords: the column's ("": none)
  // AnswerWords: how the column holds its words. Choices: words and no
  // number (answers written as their texts); AmongNumbers: numbers on its
  // other lines (values written otherwise); Units: every word a number
  // written with its unit ("5 min").
  enum class Answers { Choices, AmongNumbers, Units } answers = Answers::Choices;
  // AnswerWords: a word of the column as written (`text`, `shown` as a
  // line shows it), with the first of its lines (`lines`) and how many
  // lines hold it (`line_count`).
  struct FoundWord {
    std::string text, shown;
    std::vector<int> lines;
    int line_count = 0;
  };
  std::vector<FoundWord> found;  // AnswerWords: the first of the column's words (Choices: in the order
                                 // of their texts; else of their first lines)
  int words_found = 0;           // AnswerWords: the column's distinct words in all
  bool words = false;     // RowNumbers: the column holds words (row names)
  bool restarts = false;  // RowNumbers: the column repeats, numbering each group's lines anew
  bool thousands = false; // CommaNumber: the commas can only be thousands separators
  std::array<int, 3> ids{};  // IdRange: the record's group, ego and alter
  std::vector<int> lines;    // TotalsRow, NoRecordLines, HeaderLines: the lines that are no records
  double missing = -99.0;    // MissingRecords: the missing-value code
  TableCure cure;            // the cure that loads (cure_of), kind None where none does
};

// ITEM as a line shows it: in its quotes where it was written in quotes.
std::string item_shown(const TableItem& ITEM);

// The file as read.
struct DataTable {
  TableFault fault;            // a fault met while reading (None: the table is whole)
  bool tagged = false;         // the first line begins with "$NVAR:"
  bool count_line = false;     // tagged, with a count in columns 7-9
  int count = 0;               // that count
  std::string count_text;      // the count line as written
  Separator separator = Separator::Blanks;
  bool names = false;          // the first line after the count line is the names line
  int names_number = 0;        // its number
  std::vector<std::string> titles;  // its fields, the three headers included, quotes taken off
  std::vector<TableLine> rows;      // the record lines, in file order
  bool more = false;                // lines follow that were not kept (more records than the store can take)
  BeyondLines beyond;               // those lines, holding items, in file order

  // The record lines' text, and each item's place in its line and what it
  // reads as (see TableItem: its flags; its number is read from its text
  // when the item is asked for), by item from 0.
  std::string text;
  std::vector<std::uint32_t> places;

  // Item i (from 0) of a line.
  TableItem item(const TableLine& row, std::size_t i) const;
};

// Reads the stream whole (a "$NVAR:" line whose count cannot be read ends
// the reading: tagged, without count_line). The lines are kept until they
// hold more than MAXRECORDS records of the widest layout (the count line's
// records, or a line's widest; without a count line, one record a line of
// the widest line's items); `more` tells that the file holds more, and of the lines
// past that bound, each judged as the table's are (a word among its values
// is no number there: the table's words are judged together), only their
// count of items and the first items that may be identifiers are kept
// (`beyond`), and their text where they may be at fault. A
// UTF-8 byte-order mark before the first line is no part of it, nor of its length. A first
// line meant as a count line but written otherwise, and a count line below
// the first, are faults at their line. The separator is judged by the
// record lines that agree (most of the first lines, the first among them
// where it holds numbers only), and a line that differs is a fault at it
// (a line of numbers separated by commas in a file of blanks too). The
// names line is the first line after the count line when one of its items
// is not a number and its first three are not all whole numbers (a
// record's group, ego and alter); it runs on over the lines that follow
// while a quote in it is open (a title holding line ends), as far as
// DATA_LINE_LIMIT allows. A line of titles below it (a second names line,
// a row of units) is a fault at that line; so is a line of records with an
// item that is not a number; a number in quotes is that number, and "" an
// empty item. A word among the items (letters, not a missing-value or
// logical word) does not stop the reading: once the lines are read, what
// the first columns and the value columns hold is judged whole
// (first_column_verdict: row numbers or names, group labels, person codes,
// a group column written elsewhere, answers as words, a row of totals), and
// a verdict at an earlier line than a fault met later stands. A number
// whose comma may be a thousands separator is a fault naming its readings
// (CommaNumber); a point is always a decimal point. A stray line above the
// names line (stray_line_above_names), or a spreadsheet's "sep=," line, is
// a fault at line 1; another program's binary file (a zip archive, a
// compressed file, NUL bytes on any of the first lines) is Binary.
DataTable read_data_table(std::istream& in, int MAXRECORDS);

// TEXT, line NUMBER of a file whose items SEP separates, split as the
// reader splits a record line: a table of that line alone (rows[0]; no
// row where the line cannot be split).
DataTable one_line_table(std::string_view TEXT, int NUMBER, Separator SEP);

// The names of the variables 1..NVARS as the titles give them, when the
// titles match the record's COLUMNS (empty titles past them are none: a
// spreadsheet's empty last column); an empty title gives "Var#n". Returns
// false, with every name "Var#n", when the titles and columns cannot be
// matched.
bool names_from_titles(const std::vector<std::string>& TITLES, int COLUMNS, int NVARS, std::vector<std::string>& NAMES);

}  // namespace kebo
