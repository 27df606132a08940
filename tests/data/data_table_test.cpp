// The data file as R's read.table and data.table's fread read it: a number
// in quotes is that number and "" an empty item, in every separator; an
// identifier whose decimals are all zero is that whole number; the
// separator is the one of the lines that agree, and a line that differs is
// named; a table's bound counts records, so records over two lines load
// whole; and a file that is no data file (UTF-16, Pajek, a comment, a
// count line below other lines, row names or numbers) is refused at its
// line with what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/record_parser.h"
#include "data/record_store.h"
#include "data/data_testing.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "support/file_text.h"

namespace kebo {
namespace {

constexpr double MISSING = -99.0;

std::string friends_dat() { return testing::text_of(std::string(KEBO_EXAMPLES_DIR) + "/friends.dat"); }

// The store a parse fills, as large as the program's.
using Store = testing::RecordStore;

struct Parsed {
  DataFileHead head;
  TableFault fault;  // the head's, else the layout's
  ParsedRecords records;
};

// The file parsed as GETDATA parses it after its questions: the count line's
// count, else NV typed; a store of MAXREC records.
Parsed parse(const std::string& text, Store& s, int maxrec) {
  std::istringstream in(text);
  DataFileParser parser(in);
  Parsed p;
  p.head = parser.head();
  const int file_vars = p.head.count_line ? p.head.count : s.nv;
  p.fault = p.head.fault.kind != TableFault::None ? p.head.fault : parser.layout_fault(file_vars);
  RecordRequest request;
  request.NVARS = s.nv;
  request.file_vars = file_vars;
  request.MAXREC = maxrec;
  request.MAXVAR = s.nv;
  request.lines = maxrec + MAXID;
  request.missing = MISSING;
  p.records = parser.records(request, s.view());
  return p;
}

// TEXT refused at LINE for the fault KIND with nothing read, and said in
// the line " Line LINE of the data file " + SAID.
void expect_refused_at(const std::string& text, TableFault::Kind kind, int line, const std::string& said,
                       int maxrec = 100) {
  Store s(2, maxrec);
  const Parsed p = parse(text, s, maxrec);
  EXPECT_EQ(p.fault.kind, kind);
  EXPECT_EQ(p.fault.line, line);
  EXPECT_EQ(p.records.stored, 0);
  EXPECT_EQ(misfit_lines(p.fault, 2, true, -99.0),
            std::vector<std::string>{"Line " + std::to_string(line) + " of the data file " + said});
}

// friends.dat's records as words: group, ego, alter, friend, talk.
std::vector<std::array<std::string, 5>> friends_records() {
  std::vector<std::array<std::string, 5>> recs;
  std::istringstream in(friends_dat());
  std::string line;
  std::getline(in, line);  // the count line
  std::getline(in, line);  // the names line
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::array<std::string, 5> r;
    for (std::string& w : r) words >> w;
    if (!r[0].empty()) recs.push_back(r);
  }
  return recs;
}

// friends.dat rewritten: SEP between items, each item through WRITE (its
// column 0..4), a names line of TITLES, the count line when COUNT.
std::string rewritten(const std::string& sep, std::string (*write)(const std::string&, int), const std::string& titles,
                      bool count = true) {
  std::string text = count ? "$NVAR:  2\n" : "";
  text += titles + "\n";
  for (const auto& r : friends_records()) {
    for (int c = 0; c < 5; ++c) text += (c == 0 ? "" : sep) + write(r[static_cast<std::size_t>(c)], c);
    text += "\n";
  }
  return text;
}

std::string quoted(const std::string& w, int) { return "\"" + w + "\""; }
std::string point_zero(const std::string& w, int c) { return c < 3 ? w + ".0" : w; }
std::string pandas_floats(const std::string& w, int c) { return c < 3 ? w + ".000" : "\"" + w + "\""; }
std::string quoted_values(const std::string& w, int c) { return c < 3 ? w : "\"" + w + "\""; }

TEST(DataTable, QuotedNumbersAndWholeDecimalsReadAsThePlainFile) {
  Store plain(2, 100);
  const Parsed want = parse(friends_dat(), plain, 100);
  ASSERT_EQ(want.records.end, ParseEnd::EndOfFile);
  ASSERT_EQ(want.records.stored, 18);

  const std::string q = "\"Group\",\"Ego\",\"Alter\",\"friend\",\"talk\"";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"python's csv.QUOTE_ALL", rewritten(",", quoted, q)},
      {"QUOTE_ALL without a count line", rewritten(",", quoted, q, false)},
      {"quoted numbers, TAB", rewritten("\t", quoted, "Group\tEgo\tAlter\tfriend\ttalk")},
      {"quoted numbers, blanks", rewritten(" ", quoted, "Group Ego Alter friend talk")},
      {"quoted values, blanks around the commas", rewritten(" , ", quoted_values, q)},
      {"identifiers written 1.0", rewritten(",", point_zero, "Group,Ego,Alter,friend,talk")},
      {"identifiers written 1.000, values quoted", rewritten(" ", pandas_floats, "Group Ego Alter friend talk")},
      {"a quoted number with blanks inside its quotes", [] {
         std::string t = friends_dat();
         t.replace(t.find("\n1 1 2 1 5\n"), 11, "\n1 1 2 \" 1 \" 5\n");
         return t;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s(2, 100);
    const Parsed p = parse(c.text, s, 100);
    ASSERT_EQ(p.fault.kind, TableFault::None) << misfit_lines(p.fault, 2, true)[0];
    ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
    ASSERT_EQ(p.records.stored, 18);
    EXPECT_EQ(p.records.empty_items, 0);
    EXPECT_EQ(s.comid, plain.comid);
    EXPECT_EQ(s.ego, plain.ego);
    EXPECT_EQ(s.alter, plain.alter);
    EXPECT_EQ(s.vars, plain.vars);
    EXPECT_EQ(s.varname, plain.varname);
  }
}

TEST(DataTable, TwoQuotesAreAnEmptyItemInEverySeparator) {
  // python's QUOTE_NONNUMERIC writes a missing value as "": FRIEND of record
  // 1 2 3 (line 6).
  for (const std::string sep : {",", "\t", " "}) {
    SCOPED_TRACE(sep == "\t" ? "TAB" : sep);
    std::string text = rewritten(sep, quoted_values, "Group" + sep + "Ego" + sep + "Alter" + sep + "friend" + sep + "talk");
    const std::string rec = "1" + sep + "2" + sep + "3" + sep + "\"1\"" + sep + "\"3\"\n";
    ASSERT_NE(text.find(rec), std::string::npos);
    text.replace(text.find(rec), rec.size(), "1" + sep + "2" + sep + "3" + sep + "\"\"" + sep + "\"3\"\n");
    Store s(2, 100);
    const Parsed p = parse(text, s, 100);
    ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
    EXPECT_EQ(p.records.empty_items, 1);
    EXPECT_EQ(p.records.first_empty_line, 6);
    EXPECT_EQ(s.value(1, 4), MISSING);
    EXPECT_EQ(s.value(2, 4), 3.0);
  }
  // An identifier cannot be "".
  Store s(2, 100);
  const Parsed p = parse("$NVAR:  2\n1,\"\",2,1,5\n1,2,1,1,4\n", s, 100);
  EXPECT_EQ(p.fault.kind, TableFault::EmptyId);
  EXPECT_EQ(p.fault.line, 2);
}

// friends.dat's 18 records as text lines, with SEP, line K (from 1, the
// file's line) replaced by LINE.
std::string friends_lines(const std::string& sep, int k, const std::string& line) {
  const std::string text = rewritten(sep, [](const std::string& w, int) { return w; },
                                     "Group" + sep + "Ego" + sep + "Alter" + sep + "friend" + sep + "talk");
  std::istringstream in(text);
  std::string out, l;
  for (int n = 1; std::getline(in, l); ++n) out += (n == k ? line : l) + "\n";
  return out;
}

std::string utf16le(const std::string& text, bool bom) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// friends.dat's records under the title line TITLES, items separated by
// SEP, in the ORDER given (records by their number from 1 in the file; all
// of them when empty), each opened by a first column: FIRST(k) for record k.
std::string with_first_column(const std::string& titles, const std::string& sep, std::string (*first)(int),
                              std::vector<int> order = {}) {
  const auto recs = friends_records();
  if (order.empty()) {
    for (int k = 1; k <= static_cast<int>(recs.size()); ++k) order.push_back(k);
  }
  std::string t = titles + "\n";
  for (const int k : order) {
    t += first(k);
    for (const std::string& w : recs[static_cast<std::size_t>(k - 1)]) t += sep + w;
    t += "\n";
  }
  return t;
}

TEST(DataTable, AFileThatCannotBeReadIsRefusedAtItsLineWithWhatItIs) {
  struct Case {
    const char* what;
    std::string text;
    TableFault::Kind kind;
    int line;
    std::string said;  // the line's words after " Line N of the data file " (or the whole line)
  };
  std::string wide = "1 1 2";
  for (int v = 0; v < MOST_LINE_ITEMS; ++v) wide += " 1";
  const Case cases[] = {
      {"a CSV with line 11 typed with blanks", friends_lines(",", 11, "2 4 6 0 1"), TableFault::NoSeparator, 11,
       "has no comma between its items, where the other lines have."},
      {"a TAB file with line 4 typed with blanks", friends_lines("\t", 4, "1 1 3 0 0"), TableFault::NoSeparator, 4,
       "has no TAB between its items, where the other lines have."},
      {"a CSV value with a blank inside", friends_lines(",", 9, "2,4,5,1,1 000"), TableFault::BlankInside, 9,
       "holds 1 000 where one number is due: the file's items are separated by commas, so a number holds no blank; "
       "write it without the blank."},
      {"a CSV of decimal commas in quotes", friends_lines(",", 4, "1,1,3,\"0,5\",0"), TableFault::DecimalComma, 4,
       "holds \"0,5\": decimals are written with a point."},
      {"an unclosed quote", friends_lines(",", 7, "1,3,1,\"1,2"), TableFault::Unclosed, 7,
       "opens a quote that does not close on the line (\"1,2): close it, or take the quote out."},
      {"a title's quote never closed", friends_lines(",", 2, "Group,Ego,Alter,\"friend,talk"), TableFault::Unclosed, 2,
       "opens a quote that does not close on the line (\"friend,talk): close it, or take the quote out."},
      {"a line of more items than any record", friends_lines(" ", 14, wide), TableFault::TooManyItems, 14,
       "holds more than 1002 items, more than any record: a record is a group, an ego, an alter and at most 999 "
       "values."},
      {"a comment above the count line", "# friends, wave 1\n" + friends_dat(), TableFault::LateCount, 2,
       "is a $NVAR: line, which KEBO reads only as the file's first line; the line above it (# friends, wave 1) is "
       "no part of a data file: remove it."},
      {"a comment among the records", friends_lines(" ", 9, "# group 2"), TableFault::Comment, 9,
       "is a comment (# group 2), which a data file cannot hold: remove the line."},
      {"a first column of respondents' names", friends_lines(" ", 5, "Anna 2 1 1 4"), TableFault::NotANumber, 5,
       "begins with Anna, a name where a group number is due: a data file gives each group and person a number "
       "(group, ego, alter, then the values); write the persons as numbers."},
      {"a Pajek file", "*Vertices 3\n1 \"Ann\"\n2 \"Bob\"\n3 \"Cy\"\n*Arcs\n1 2 1\n", TableFault::Pajek, 1,
       "is a Pajek network file's *Vertices line: a Pajek file is no dyadic data file, which holds one line for each "
       "pair: group, ego, alter and the values."},
      {"a Pajek file's arcs after a count line", "$NVAR:  1\n*Arcs\n1 2 1\n", TableFault::Pajek, 2,
       "is a Pajek network file's *Arcs line: a Pajek file is no dyadic data file, which holds one line for each "
       "pair: group, ego, alter and the values."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s(2, 100);
    const Parsed p = parse(c.text, s, 100);
    EXPECT_EQ(p.fault.kind, c.kind);
    EXPECT_EQ(p.fault.line, c.line);
    EXPECT_EQ(p.records.end, ParseEnd::Misfit);
    EXPECT_EQ(p.records.stored, 0);
    EXPECT_EQ(misfit_lines(p.fault, 2, true, MISSING),
              std::vector<std::string>{"Line " + std::to_string(c.line) + " of the data file " + c.said});
  }
  // UTF-16, with its byte-order mark or without: the encoding is named.
  for (const bool bom : {true, false}) {
    SCOPED_TRACE(bom);
    Store s(2, 100);
    const Parsed p = parse(utf16le(friends_dat(), bom), s, 100);
    EXPECT_EQ(p.fault.kind, TableFault::Utf16);
    EXPECT_EQ(p.fault.line, 1);
    EXPECT_EQ(misfit_lines(p.fault, 2, true, MISSING),
              std::vector<std::string>{"The data file is written in UTF-16LE (two bytes to a character), which KEBO "
                                       "does not read: save it as plain text (ASCII or UTF-8)."});
  }
}

// friends.dat's 18 records written with blanks COPIES times over (group
// numbers 1 to 2 * COPIES, persons numbered on), under its count and names
// lines; the records' line K (the file's, from 1) replaced by LINE.
std::string friends_copies(int copies, int k, const std::string& line) {
  std::string text = "$NVAR:  2\nGroup Ego Alter friend talk\n";
  int number = 2;
  for (int c = 0; c < copies; ++c) {
    for (const auto& r : friends_records()) {
      ++number;
      if (number == k) {
        text += line + "\n";
        continue;
      }
      text += std::to_string(std::stoi(r[0]) + 2 * c) + " " + std::to_string(std::stoi(r[1]) + 7 * c) + " " +
              std::to_string(std::stoi(r[2]) + 7 * c) + " " + r[3] + " " + r[4] + "\n";
    }
  }
  return text;
}

TEST(DataTable, TheSeparatorIsTheOneOfTheLinesThatAgree) {
  // A file of blanks with a line of numbers separated by commas: the line
  // is named with what it has, among the first lines on which the
  // separator is judged or after them.
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string said = "has commas between its items, where the other lines have blanks.";
  };
  const Case cases[] = {
      {"among the first lines", friends_lines(" ", 6, "1,2,3,1,3"), 6},
      {"after the first 1000 lines", friends_copies(60, 1040, "40,281,283,1,3"), 1040},
      {"with a blank after each comma", friends_copies(60, 1040, "40, 281, 283, 1, 3"), 1040},
      {"in a TAB file", friends_lines("\t", 6, "1,2,3,1,3"), 6,
       "has no TAB between its items, where the other lines have."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_refused_at(c.text, TableFault::NoSeparator, c.line, c.said, MAXDYADS);
  }
  // The first line holding numbers only has its vote: two lines of commas
  // and one of blanks are a CSV whose third line has no comma.
  Store v(1, 100);
  const Parsed first = parse("1,1,2,5\n1,2,1,6\n1 1 3 7\n", v, 100);
  EXPECT_EQ(first.fault.kind, TableFault::NoSeparator);
  EXPECT_EQ(first.fault.line, 3);
  EXPECT_EQ(first.fault.separator, Separator::Comma);
  // Two record lines of blanks, the second with a decimal comma after
  // quoted items: the comma separates nothing (what follows a closing quote
  // up to it holds blanks), and the first line is judged with it.
  Store d(4, 100);
  const Parsed r = parse("$NVAR:  4\n1   \"1\" \"2\" \"-3.6\" 2.5 8.2 -2\n\"1\"   \"2\"  1  5.1 \"-4.8\" \"2.2\"   3,25\n", d, 100);
  EXPECT_EQ(r.fault.kind, TableFault::DecimalComma);
  EXPECT_EQ(r.fault.line, 3);
  // A CSV whose records run over two lines, the second of one item: no line
  // of one item tells a separator.
  Store t(2, 100);
  const Parsed q = parse("$NVAR:  2\n1,1,2,5\n6\n1,2,1,7\n8\n", t, 100);
  ASSERT_EQ(q.records.end, ParseEnd::EndOfFile);
  EXPECT_EQ(q.records.stored, 2);
  EXPECT_EQ(t.value(2, 2), 8.0);
}

// R's d[order(d$alter, d$ego), ] of friends.dat: its records in the order
// of the row names R wrote (write.csv, R 4).
const std::vector<int> BY_ALTER = {3, 5, 1, 6, 2, 4, 10, 13, 16, 7, 14, 17, 8, 11, 18, 9, 12, 15};
// R's na.omit(d) with TALK of record 4 missing, and d[d$group == 2, ].
const std::vector<int> WITHOUT_4 = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
const std::vector<int> GROUP_2 = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

std::string quoted_number(int k) { return "\"" + std::to_string(k) + "\""; }
std::string bare_number(int k) { return std::to_string(k); }
std::string pandas_index(int k) { return std::to_string(k - 1); }
std::string index_by_group(int k) { return std::to_string(k <= 6 ? k - 1 : k - 7); }
std::string quoted_word(int k) { return "\"pair" + std::to_string(k) + "\""; }
std::string bare_word(int k) { return "pair" + std::to_string(k); }

TEST(DataTable, AFirstColumnOfRowNamesIsRefusedWhateverItsNumbering) {
  const std::string write_csv = "\"\",\"group\",\"ego\",\"alter\",\"friend\",\"talk\"";  // R's "" title
  const std::string one_short = "group ego alter friend talk";                      // write.table(quote = FALSE)
  const std::string quoted_short = "\"group\" \"ego\" \"alter\" \"friend\" \"talk\"";  // write.table
  const std::string pandas = ",group,ego,alter,friend,talk";                       // to_csv: an empty head cell
  struct Case {
    const char* what;
    std::string text;
    std::string first;  // the row name named
    TableFault::Kind kind = TableFault::RowNames;
    int line = 2;
  };
  const Case cases[] = {
      {"write.csv", with_first_column(write_csv, ",", quoted_number), "\"1\""},
      {"write.csv, sorted", with_first_column(write_csv, ",", quoted_number, BY_ALTER), "\"3\""},
      {"write.csv, a record left out", with_first_column(write_csv, ",", quoted_number, WITHOUT_4), "\"1\""},
      {"write.csv of one group", with_first_column(write_csv, ",", quoted_number, GROUP_2), "\"7\""},
      {"write.table, bare", with_first_column(one_short, " ", bare_number), "1"},
      {"write.table, bare, sorted", with_first_column(one_short, " ", bare_number, BY_ALTER), "3"},
      {"write.table, quoted, sorted", with_first_column(quoted_short, " ", quoted_number, BY_ALTER), "\"3\""},
      {"to_csv, sorted", with_first_column(pandas, ",", pandas_index, BY_ALTER), "2"},
      {"to_csv after dropna", with_first_column(pandas, ",", pandas_index, WITHOUT_4), "0"},
      {"to_csv of one group", with_first_column(pandas, ",", pandas_index, GROUP_2), "6"},
      {"to_csv, an index from 0 in each group", with_first_column(pandas, ",", index_by_group), "0"},
      // R's rbind of split groups: "2.10" is no "2.1" (a group of ten rows or more).
      {"write.csv of split groups bound again", testing::text_of(std::string(KEBO_WRITERS_DIR) + "/friends_split.csv"),
       "\"1.13\""},
      {"write.table under a count line", "$NVAR:  2\n" + with_first_column(one_short, " ", bare_number, BY_ALTER),
       "3", TableFault::RowNames, 3},
      {"write.csv of named rows", with_first_column(write_csv, ",", quoted_word, BY_ALTER), "\"pair3\"",
       TableFault::RowNameWords},
      {"write.table of named rows, bare", with_first_column(one_short, " ", bare_word), "pair1",
       TableFault::RowNameWords},
  };
  const std::string cure = "write the file without it: in R, row.names = FALSE; in pandas, index=False.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why = c.kind == TableFault::RowNames
                                ? "the first column has no title of its own and never repeats within a group, where "
                                  "a group number would; "
                                : "the first column has no title of its own and holds a word where a group number "
                                  "is due; ";
    expect_refused_at(c.text, c.kind, c.line, "begins with " + c.first + ", a row name: " + why + cure);
  }
}

TEST(DataTable, AGroupColumnUnderAnEmptyTitleIsReadAsMeant) {
  // A spreadsheet whose head cell over the group column was left empty: the
  // group numbers repeat within their groups, in any order of the records.
  Store plain(2, 100);
  ASSERT_EQ(parse(friends_dat(), plain, 100).records.stored, 18);
  const std::vector<int> reversed = {18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  };
  auto none = [](int) { return std::string(); };
  auto unprefixed = [&](const std::string& titles, const std::string& sep, const std::vector<int>& order) {
    std::string text = with_first_column(titles, sep, none, order);
    std::string out;
    std::istringstream in(text);
    std::getline(in, out);  // the titles as they stand
    out += "\n";
    for (std::string l; std::getline(in, l);) out += l.substr(sep.size()) + "\n";
    return out;
  };
  const Case cases[] = {
      {"an empty head cell", unprefixed(",Ego,Alter,friend,talk", ",", {}), {"friend", "talk"}},
      {"an empty head cell, records reversed", unprefixed(",Ego,Alter,friend,talk", ",", reversed),
       {"friend", "talk"}},
      {"a header left out", unprefixed("Ego Alter friend talk", " ", BY_ALTER), {"Var#1", "Var#2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s(2, 100);
    const Parsed p = parse(c.text, s, 100);
    ASSERT_EQ(p.fault.kind, TableFault::None) << misfit_lines(p.fault, 2, false)[0];
    ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
    ASSERT_EQ(p.records.stored, 18);
    EXPECT_EQ(s.varname[1], c.names[0]);
    EXPECT_EQ(s.varname[2], c.names[1]);
  }
  // Groups of two persons: each ego holds one record, and the group numbers
  // repeat.
  Store s(1, 100);
  const Parsed p = parse(",ego,alter,tie\n1,1,2,5\n1,2,1,6\n2,3,4,7\n2,4,3,8\n", s, 100);
  ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
  EXPECT_EQ(p.records.stored, 4);
  EXPECT_EQ(s.comid[4], 2);
}

TEST(DataTable, HeadCellsOverSeveralLinesAreOneTitleEach) {
  // Spreadsheet cells holding line ends, as R's read.csv reads them: the
  // names line runs on while a quote is open; the records keep their lines.
  struct Case {
    const char* what;
    std::string head;  // with its line ends
    std::vector<std::string> names;
    int first;  // the first record's line (the count line is line 1)
  };
  const Case cases[] = {
      {"two cells over two lines each", "Group,Ego,Alter,\"close\nfriend\",\"talk\n(per week)\"",
       {"close friend", "talk (per week)"}, 5},
      {"a cell over three lines", "Group,Ego,Alter,friend,\"talk\nper\nweek\"", {"friend", "talk per week"}, 5},
      {"TAB cells", "Group\tEgo\tAlter\t\"close\nfriend\"\t\"talk\nper\nweek\"", {"close friend", "talk per week"},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sep = c.head.find('\t') != std::string::npos ? "\t" : ",";
    std::string text = with_first_column(c.head, sep, [](int) { return std::string(); });
    // The records open with the separator of an empty first column: take it off.
    std::string records;
    std::istringstream in(text.substr(c.head.size() + 1));
    for (std::string l; std::getline(in, l);) records += l.substr(sep.size()) + "\n";
    text = "$NVAR:  2\n" + c.head + "\n" + records;
    Store s(2, 100);
    const Parsed p = parse(text, s, 100);
    ASSERT_EQ(p.records.end, ParseEnd::EndOfFile) << misfit_lines(p.fault, 2, true)[0];
    ASSERT_EQ(p.records.stored, 18);
    EXPECT_EQ(s.varname[1], c.names[0]);
    EXPECT_EQ(s.varname[2], c.names[1]);
    EXPECT_EQ(s.value(2, 18), 6.0);
    // An NA at record 4 is named at its own line.
    std::string na = text;
    const std::string rec4 = "1" + sep + "2" + sep + "3" + sep + "1" + sep + "3\n";
    na.replace(na.find(rec4), rec4.size(), "1" + sep + "2" + sep + "3" + sep + "NA" + sep + "3\n");
    Store t(2, 100);
    const Parsed q = parse(na, t, 100);
    EXPECT_EQ(q.fault.kind, TableFault::NotANumber);
    EXPECT_EQ(q.fault.line, c.first + 3);
  }
}

TEST(DataTable, ACountLineWrittenOtherwiseOrASecondHeadIsNamedAtItsLine) {
  struct Case {
    const char* what;
    std::string text;
    TableFault::Kind kind;
    int line;
    std::string said;  // after " Line N of the data file "
  };
  const std::string friends = friends_dat();
  const std::string records = friends.substr(friends.find("\n1 1 2") + 1);
  const std::string head = "group,ego,alter,friend,talk\n";
  std::string csv;  // friends.dat as a CSV without its count line
  for (char c : records) csv += c == ' ' ? ',' : c;
  const std::string group1 = csv.substr(0, csv.find("\n2,"));
  const std::string group2 = csv.substr(group1.size() + 1);
  const std::string mark = "\xEF\xBB\xBF";
  std::vector<Case> cases;
  for (const char* count : {"$nvar:  2", "$Nvar:  2", " $NVAR:  2", "$NVAR  2"}) {
    cases.push_back({count, std::string(count) + friends.substr(friends.find('\n')), TableFault::CountForm, 1,
                     "is a count line KEBO cannot read (" + std::string(count[0] == ' ' ? count + 1 : count) +
                         "): write $NVAR: in capitals from column 1 and the number in columns 7 to 9, as in $NVAR:  "
                         "2."});
  }
  // Two exports joined, each with its byte-order mark and names line.
  cases.push_back({"two CSV files joined", mark + head + group1 + "\n" + mark + head + group2, TableFault::SecondNames, 8,
                   "is a names line (group,ego,alter,friend,talk); a data file has one, at its top: remove it."});
  cases.push_back({"two KEBO files joined", "$NVAR:  2\nGroup Ego Alter friend talk\n" + records.substr(0, 60) +
                                                "$NVAR:  2\nGroup Ego Alter friend talk\n" + records.substr(60),
                   TableFault::SecondCount, 9, "is a second $NVAR: line ($NVAR:  2) over a second names line; a data "
                                               "file has one of each, at its top: remove lines 9 and 10 and load the "
                                               "file again."});
  cases.push_back({"a row of units under the titles", head + ",,,(0/1),(per week)\n" + csv, TableFault::SecondNames, 2,
                   "is a names line (,,,(0/1),(per week)); a data file has one, at its top: remove it."});
  // A character that shows nothing is shown escaped.
  cases.push_back({"a second head with a zero-width space", head + group1 + "\ngro\xE2\x80\x8Bup,ego,alter,x,y\n" + group2,
                   TableFault::SecondNames, 8,
                   "is a names line (gro\\xE2\\x80\\x8Bup,ego,alter,x,y); a data file has one, at its top: remove it."});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_refused_at(c.text, c.kind, c.line, c.said);
  }
}

TEST(DataTable, AByteOrderMarkIsNoPartOfALinesLength) {
  // A names line of 2500 characters after the mark is read; one of 2501 is
  // not.
  for (const std::size_t length : {std::size_t{2500}, std::size_t{2501}}) {
    SCOPED_TRACE(length);
    const std::string names = "Group Ego Alter " + std::string(length - 16, 'x');
    Store s(1, 100);
    const Parsed p = parse("\xEF\xBB\xBF" + names + "\n1 1 2 5\n1 2 1 6\n", s, 100);
    if (length == DATA_LINE_LIMIT) {
      ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
      EXPECT_EQ(p.records.stored, 2);
      EXPECT_EQ(s.varname[1], std::string(60, 'x'));
    } else {
      EXPECT_EQ(p.fault.kind, TableFault::TooLong);
      EXPECT_EQ(p.fault.line, 1);
    }
  }
}

TEST(DataTable, ASpreadsheetsEmptyLastColumnHoldsNoValues) {
  // A separator ending every record line (and the names line or not): no
  // record holds more values than it is read for, and the titles stand on
  // their columns.
  Store plain(2, 100);
  parse(friends_dat(), plain, 100);
  for (const std::string sep : {",", "\t"}) {
    for (const bool head_too : {false, true}) {
      SCOPED_TRACE((sep == "," ? "CSV" : "TAB") + std::string(head_too ? ", the head too" : ""));
      std::string text = rewritten(sep, [](const std::string& w, int) { return w; },
                                   "Group" + sep + "Ego" + sep + "Alter" + sep + "friend" + sep + "talk" +
                                       (head_too ? sep : ""));
      std::string ended;
      std::istringstream in(text);
      for (std::string l; std::getline(in, l);) ended += l + (l[0] >= '0' && l[0] <= '9' ? sep : "") + "\n";
      Store s(2, 100);
      const Parsed p = parse(ended, s, 100);
      ASSERT_EQ(p.records.end, ParseEnd::EndOfFile) << misfit_lines(p.fault, 2, true)[0];
      EXPECT_EQ(p.records.longer_records, 0);
      EXPECT_TRUE(p.records.names_matched);
      EXPECT_EQ(s.varname[1], "friend");
      EXPECT_EQ(s.varname[2], "talk");
      EXPECT_EQ(s.vars, plain.vars);
    }
  }
}

TEST(DataTable, ATitleOverTwoLinesIsOneTitleAndLinesKeepTheirNumbers) {
  // A spreadsheet cell holding a line end: the names line runs over lines 2
  // and 3; the records start on line 4, and NA on record 4 is named at line 7.
  std::string text = friends_lines(",", 2, "Group,Ego,Alter,\"close\nfriend\",talk");
  Store s(2, 100);
  const Parsed p = parse(text, s, 100);
  ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
  EXPECT_EQ(s.varname[1], "close friend");
  EXPECT_EQ(s.varname[2], "talk");
  EXPECT_EQ(p.records.stored, 18);
  text.replace(text.find("\n1,2,3,1,3\n"), 11, "\n1,2,3,NA,3\n");
  Store t(2, 100);
  const Parsed q = parse(text, t, 100);
  EXPECT_EQ(q.fault.kind, TableFault::NotANumber);
  EXPECT_EQ(q.fault.line, 7);
}

// COUNT records of 20 groups (n persons each, all ordered pairs), each
// written over two lines: group, ego and alter; friend and talk.
std::string two_line_records(int groups, int persons, bool names) {
  std::string text = names ? "Group Ego Alter\nfriend talk\n" : "";
  int first = 1;
  for (int g = 1; g <= groups; ++g) {
    for (int e = first; e < first + persons; ++e) {
      for (int a = first; a < first + persons; ++a) {
        if (a == e) continue;
        text += std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a) + "\n" +
                std::to_string((e + a) % 2) + " " + std::to_string(e % 7) + "\n";
      }
    }
    first += persons;
  }
  return text;
}

TEST(DataTable, RecordsOverTwoLinesBeyondTheLineCountOfTheStoreLoadWhole) {
  // 20 groups of 26 persons: 13 000 records on 26 000 lines, more lines than
  // the store and a self-pair record for each person could take.
  for (const bool names : {false, true}) {
    SCOPED_TRACE(names);
    const std::string text = "$NVAR:  2\n" + (names ? std::string("Group Ego Alter friend talk\n") : "") +
                             two_line_records(20, 26, false);
    Store s(2, MAXDYADS);
    const Parsed p = parse(text, s, MAXDYADS);
    ASSERT_EQ(p.fault.kind, TableFault::None) << misfit_lines(p.fault, 2, true)[0];
    ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
    EXPECT_FALSE(p.records.more);
    ASSERT_EQ(p.records.stored, 13000);
    EXPECT_EQ(p.records.groups, 20);
    // The last record: group 20, persons 495..520, ego 520 and alter 519.
    EXPECT_EQ(s.comid[13000], 20);
    EXPECT_EQ(s.ego[13000], 520);
    EXPECT_EQ(s.alter[13000], 519);
    EXPECT_EQ(s.value(1, 13000), 1.0);
    EXPECT_EQ(s.value(2, 13000), 520 % 7);
  }
}

TEST(DataTable, RecordsOverTwoLinesOfAFileWithoutCountLineAreReadAsFarAsItsLinesAreKept) {
  // 13 000 records of 7 values over two lines of 5 items, without a count
  // line: the table keeps the lines of 25 001 records of one line (25 001
  // lines: 12 500 whole records and the first line of record 12 501).
  std::string text;
  for (int g = 1, first = 1; g <= 20; ++g, first += 26)
    for (int e = first; e < first + 26; ++e)
      for (int a = first; a < first + 26; ++a)
        if (a != e) text.append(std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a) + " 1 2\n3 4 5 6 7\n");
  for (const int lines : {MAXDYADS + MAXID, 12501, 12500}) {
    SCOPED_TRACE(lines);
    Store s(7, MAXDYADS);
    std::istringstream in(text);
    DataFileParser parser(in);
    ASSERT_EQ(parser.layout_fault(7).kind, TableFault::None);
    RecordRequest request;
    request.NVARS = request.file_vars = request.MAXVAR = 7;
    request.MAXREC = MAXDYADS;
    request.lines = lines;
    request.missing = MISSING;
    const ParsedRecords r = parser.records(request, s.view());
    if (lines > 12500) {
      // Records asked for past the lines kept: none is stored.
      EXPECT_EQ(r.end, ParseEnd::Unkept);
      EXPECT_EQ(r.kept, 12500);
      EXPECT_EQ(r.lines_per_record, 2);
      EXPECT_EQ(r.stored, 0);
      EXPECT_TRUE(r.past.empty());
      continue;
    }
    // The part asked for, and the 500 records past it from the table's last
    // line and the lines past its bound: record 12 501 is group 20's 151st
    // (ego 501's first, alter 495) on line 25 001, record 13 000 ego 520's
    // last (alter 519) on line 25 999.
    EXPECT_EQ(r.end, ParseEnd::AllRead);
    EXPECT_TRUE(r.more);
    EXPECT_EQ(r.stored, 12500);
    ASSERT_EQ(r.past.size(), 500u);
    EXPECT_EQ(r.past[0], (FileRecord{20, 501, 495, 25001}));
    EXPECT_EQ(r.past.back(), (FileRecord{20, 520, 519, 25999}));
  }
}

// Files past the table's bound, loaded in part: with a count line or
// without, each record one line or two, the records of the part stored
// and every record past the stop whose group lies in 1..99 (a few of
// groups 0 and 150 among the last) listed with its line, as the file
// holds them, or, without a count line, the load refused where the
// records asked for run past the lines kept (those of 25 001 lines of 5
// items: 12 500 records of two lines).
void check_files_past_the_bound(unsigned seed, int files) {
  std::mt19937 draw(seed);
  int spans[4] = {};  // by count line and layout
  int refused = 0;
  for (int f = 0; f < files; ++f) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(f));
    // Each kind of file in turn (count line or not, one line or two), each
    // with a count drawn from the store's range, at or just below the 12 500
    // records of two lines kept without a count line, or just past them.
    const bool counted = f % 2 == 0;
    const int per = 1 + (f / 2) % 2;
    const int nvars = per == 1 ? 2 : 7;
    const int persons = 20 + static_cast<int>(draw() % 21);
    const int groups = std::min(99, 26000 / (persons * (persons - 1)) + 1 + static_cast<int>(draw() % 4));
    std::vector<FileRecord> records;  // each record, its line included
    std::string text = counted ? "$NVAR:  " + std::to_string(nvars) + "\n" : "";
    int line = counted ? 1 : 0;
    auto add = [&](int g, int e, int a) {
      records.push_back({g, e, a, line + 1});
      text.append(std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a) + " " +
                  std::to_string((e * a) % 5) + " 1\n");
      line += 1;
      if (per == 2) {
        text.append("2 3 4 5 " + std::to_string(e % 9) + "\n");
        line += 1;
      }
    };
    for (int g = 1, first = 1; g <= groups; ++g, first += persons)
      for (int e = first; e < first + persons; ++e)
        for (int a = first; a < first + persons; ++a)
          if (a != e) add(g, e, a);
    // A few records of groups out of range at the end, past every stop.
    for (int k = 0; k < 5; ++k) add(k % 2 == 0 ? 150 : 0, 1, 2);
    const int round = (f / 4) % 4;
    const int lines = round == 1   ? 12401 + static_cast<int>(draw() % 100)
                      : round == 3 ? 12501 + static_cast<int>(draw() % 100)
                                   : 1 + static_cast<int>(draw() % MAXDYADS);
    Store s(nvars, MAXDYADS);
    std::istringstream in(text);
    DataFileParser parser(in);
    ASSERT_TRUE(parser.table().more);
    ASSERT_EQ(parser.layout_fault(nvars).kind, TableFault::None);
    RecordRequest request;
    request.NVARS = request.file_vars = request.MAXVAR = nvars;
    request.MAXREC = MAXDYADS;
    request.lines = lines;
    request.missing = MISSING;
    const ParsedRecords r = parser.records(request, s.view());
    ++spans[(counted ? 2 : 0) + per - 1];
    if (!counted && per == 2 && lines > 12500) {
      EXPECT_EQ(r.end, ParseEnd::Unkept);
      EXPECT_EQ(r.stored, 0);
      ++refused;
      continue;
    }
    ASSERT_EQ(r.end, ParseEnd::AllRead);
    EXPECT_TRUE(r.more);
    ASSERT_EQ(r.stored, lines);
    const FileRecord& last = records[static_cast<std::size_t>(lines - 1)];
    EXPECT_EQ(s.comid[lines], last.G);
    EXPECT_EQ(s.ego[lines], last.EGO);
    EXPECT_EQ(s.alter[lines], last.ALTER);
    EXPECT_EQ(s.value(1, lines), (last.EGO * last.ALTER) % 5);
    if (per == 2) {
      EXPECT_EQ(s.value(7, lines), last.EGO % 9);
    }
    std::vector<FileRecord> past;
    for (std::size_t k = static_cast<std::size_t>(lines); k < records.size(); ++k)
      if (records[k].G >= 1 && records[k].G <= 99) past.push_back(records[k]);
    EXPECT_EQ(r.past.size(), past.size());
    EXPECT_TRUE(r.past == past);
  }
  // The family spans every kind of file and the refusal.
  for (const int n : spans) EXPECT_GE(n, 2);
  EXPECT_GE(refused, 1);
}

TEST(DataTable, FilesPastTheBoundLoadInPartWithTheRecordsPastTheStopTheFileHolds) {
  check_files_past_the_bound(1181, 16);
}

// Drawn once the reading of the lines past the bound was final.
TEST(DataTable, ASecondFamilyOfFilesPastTheBound) { check_files_past_the_bound(36450, 16); }

// The fault of TEXT read with a bound of 10 records, laid out as records
// of NV values: the table's, else the layout's.
TableFault fault_of(const std::string& text, int nv) {
  std::istringstream in(text);
  const DataTable t = read_data_table(in, 10);
  return t.fault.kind != TableFault::None ? t.fault : lay_out_records(t, nv).fault;
}

// A line at fault refuses the file at its line with the same fault and
// the same lines said wherever it lies: among the table's lines, or past
// the table's bound, where only the first items of a line are kept.
TEST(DataTable, ALineAtFaultPastTheBoundRefusesTheFileAsInTheTable) {
  // 60 records of one group (persons 1..8, ordered pairs but 4 of them).
  auto file = [](bool counted, char sep, const std::string& odd, int at) {
    std::vector<std::string> lines;
    for (int e = 1; e <= 8; ++e)
      for (int a = 1; a <= 8; ++a)
        if (a != e && lines.size() < 60) {
          std::string l = "1 " + std::to_string(e) + " " + std::to_string(a) + " " + std::to_string((e + a) % 2) + " 3";
          std::replace(l.begin(), l.end(), ' ', sep);
          lines.push_back(l);
        }
    lines[static_cast<std::size_t>(at)] = odd;
    std::string text = counted ? "$NVAR:  2\n" : "";
    for (const std::string& l : lines) text += l + "\n";
    return text;
  };
  const struct {
    const char* line;
    char sep;
    TableFault::Kind kind;
  } cases[] = {
      {"1 2 3 1", ' ', TableFault::ItemCount},          // a value left out
      {"1 2 3 1 2 3", ' ', TableFault::ItemCount},      // one more
      {"\"1\" 2 3 1 2 3", ' ', TableFault::QuotedFirst},  // a row name
      {"1 2.5 3 1 2", ' ', TableFault::NotAnInteger},
      {"1,,3,1,2", ',', TableFault::EmptyId},
      {"1 2 10007 1 2", ' ', TableFault::IdRange},
      {"1 -1 3 1 2", ' ', TableFault::IdRange},         // a whole number below 1
      {"1 0 3 1 2", ' ', TableFault::IdRange},
      {"1 2 3 NA 2", ' ', TableFault::NotANumber},
      {"1 2 3 0,5 2", ' ', TableFault::DecimalComma},
      {"1,2,3,1,2", ' ', TableFault::NoSeparator},      // commas where the file has blanks
      {"# wave 2", ' ', TableFault::Comment},
      {"$NVAR:  2", ' ', TableFault::SecondCount},
      {"1 2 3 \"1 2", ' ', TableFault::Unclosed},
  };
  for (const auto& c : cases) {
    for (const bool counted : {true, false}) {
      SCOPED_TRACE(std::string(c.line) + (counted ? ", counted" : ""));
      const int first = counted ? 2 : 1;  // the file line of record 1
      const TableFault early = fault_of(file(counted, c.sep, c.line, 2), 2);
      const TableFault late = fault_of(file(counted, c.sep, c.line, 50), 2);
      if (c.kind == TableFault::SecondCount && !counted) continue;  // a count line below others is another fault
      EXPECT_EQ(early.kind, c.kind);
      EXPECT_EQ(early.line, first + 2);
      EXPECT_EQ(late.kind, c.kind);
      EXPECT_EQ(late.line, first + 50);
      const std::vector<std::string> said_early = misfit_lines(early, 2, counted);
      std::vector<std::string> said_late = misfit_lines(late, 2, counted);
      ASSERT_FALSE(said_late.empty());
      // The same lines, but for the line's number.
      const std::string from = std::to_string(first + 50), to = std::to_string(first + 2);
      for (std::string& l : said_late)
        for (std::size_t at = l.find(from); at != std::string::npos; at = l.find(from, at + to.size()))
          l.replace(at, from.size(), to);
      EXPECT_EQ(said_late, said_early);
    }
  }
  // A word among the values: in the table it is judged with the others
  // (answers written as words); past the bound, where the lines are not
  // kept, it is not a number at its line.
  EXPECT_EQ(fault_of(file(true, ' ', "1 2 3 yes 2", 50), 2).kind, TableFault::NotANumber);
  EXPECT_EQ(fault_of(file(true, ' ', "1 2 3 yes 2", 50), 2).line, 52);
  // A line too long, wherever it lies.
  const std::string long_line = "1 2 3 1 " + std::string(2600, '2');
  for (const int at : {2, 50}) {
    const TableFault f = fault_of(file(true, ' ', long_line, at), 2);
    EXPECT_EQ(f.kind, TableFault::TooLong);
    EXPECT_EQ(f.line, at + 2);
  }
}

// Files of every shape with one line at fault, read with a bound of 10
// records and with none: the same fault, at the same line, said in the
// same lines, whether the line lies in the table or past its bound.
void check_faults_past_the_bound(unsigned seed, int files) {
  std::mt19937 draw(seed);
  int past = 0;
  std::map<int, int> kinds;  // files by the kind of their fault
  for (int f = 0; f < files; ++f) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(f));
    const bool counted = draw() % 2 == 0;
    const bool two = draw() % 3 == 0;  // records over two lines of 3 and 2 items
    const char sep = draw() % 2 == 0 ? ' ' : ',';
    const int records = 40 + static_cast<int>(draw() % 40);
    std::vector<std::string> lines;
    for (int k = 0; k < records; ++k) {
      const std::string g = std::to_string(1 + k / 30), e = std::to_string(1 + k % 30 / 6), a = std::to_string(7 + k % 6);
      if (two) {
        lines.push_back(g + sep + e + sep + a);
        lines.push_back(std::to_string(k % 2) + sep + std::to_string(k % 5));
      } else {
        lines.push_back(g + sep + e + sep + a + sep + std::to_string(k % 2) + sep + std::to_string(k % 5));
      }
    }
    // One line at fault, anywhere: a value left out or one more, an
    // identifier that is no whole number, empty, outside 1..10000, a value
    // that is no number, a comment, a second count line, a quote left open,
    // the file cut inside a record.
    const std::size_t at = draw() % lines.size();
    std::string& l = lines[at];
    const std::size_t cut = l.rfind(sep);
    const std::size_t first_sep = l.find(sep);
    switch (draw() % 10) {
      case 0: l = l.substr(0, cut); break;
      case 1: l += sep + std::string("4"); break;
      case 2: l = "2.5" + l.substr(first_sep); break;
      case 3: l = (sep == ',' ? "" : "\"\"") + l.substr(first_sep); break;
      case 4: {
        // The ego (a values line of two items: its second value).
        const std::size_t second = l.find(sep, first_sep + 1);
        l = l.substr(0, first_sep + 1) + (draw() % 2 == 0 ? "10007" : "-1") +
            (second == std::string::npos ? "" : l.substr(second));
        break;
      }
      case 5: l = l.substr(0, cut) + sep + "NA"; break;
      case 6: l = "# a note"; break;
      case 7: l = "$NVAR:  2"; break;
      case 8: l = l.substr(0, cut) + sep + "\"5"; break;
      default: if (two) lines.pop_back(); else l = l.substr(0, cut); break;
    }
    std::string text = counted ? "$NVAR:  2\n" : "";
    for (const std::string& x : lines) text += x + "\n";
    std::istringstream a_in(text), b_in(text);
    const DataTable cut_table = read_data_table(a_in, 10);
    const DataTable whole = read_data_table(b_in, 1000000);
    const TableFault in_cut = cut_table.fault.kind != TableFault::None ? cut_table.fault : lay_out_records(cut_table, 2).fault;
    const TableFault in_whole = whole.fault.kind != TableFault::None ? whole.fault : lay_out_records(whole, 2).fault;
    EXPECT_EQ(in_cut.kind, in_whole.kind) << text;
    EXPECT_EQ(in_cut.line, in_whole.line);
    if (in_whole.kind != TableFault::None) {
      EXPECT_EQ(misfit_lines(in_cut, 2, counted), misfit_lines(in_whole, 2, counted));
    }
    if (cut_table.more && in_whole.line > cut_table.rows.back().number) ++past;
    ++kinds[in_whole.kind];
  }
  // Faults past the bound, of many kinds.
  EXPECT_GT(past, files / 3);
  EXPECT_GE(kinds.size(), 8u);
}

TEST(DataTable, ALineAtFaultInFilesOfEveryShapeIsJudgedAlikePastTheBound) { check_faults_past_the_bound(2606, 400); }

// Drawn once the judgement of the lines past the bound was final.
TEST(DataTable, ASecondFamilyOfFilesWithALineAtFault) { check_faults_past_the_bound(34290, 400); }

// Records over lines past the bound: a line of another count than its
// place in the record, even where it holds as many items as the line two
// before (its text is then not kept: the items known are said), and a
// file ending inside a record.
TEST(DataTable, RecordsOverLinesPastTheBoundAreJudgedAsTheTableJudgesThem) {
  // 40 records of 3 lines of 3, 2 and 2 items: 7 values.
  std::string text = "$NVAR:  4\n";
  for (int k = 0; k < 40; ++k) text += "1 " + std::to_string(k / 7 + 1) + " " + std::to_string(k % 7 + 10) + "\n5 6\n7 8\n";
  EXPECT_EQ(fault_of(text, 4).kind, TableFault::None);
  // Line 103 is record 34's last line, where 2 items are due; line 101,
  // two before it, holds 3 (record 34's first line), and so does it; line
  // 102, its second, another 3.
  for (const int line : {103, 102}) {
    SCOPED_TRACE(line);
    std::string wrong = text;
    std::size_t at = 0;
    for (int l = 1; l < line; ++l) at = wrong.find('\n', at) + 1;
    wrong.replace(at, wrong.find('\n', at) - at, "5 6 9");
    const TableFault f = fault_of(wrong, 4);
    EXPECT_EQ(f.kind, TableFault::ItemCount);
    EXPECT_EQ(f.line, line);
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.record_items, 2);
    EXPECT_EQ(f.span, 3);
    EXPECT_EQ(f.items, "5 6 9");
  }
  // The file cut inside record 40.
  const TableFault cut = fault_of(text.substr(0, text.size() - 4), 4);
  EXPECT_EQ(cut.kind, TableFault::Cut);
  EXPECT_EQ(cut.line, 120);
  EXPECT_EQ(cut.record, 40);
}

// The fault of TEXT read with a bound of BOUND records, laid out as records
// of NV values: the table's, else the layout's.
TableFault fault_at_bound(const std::string& text, int nv, int bound) {
  std::istringstream in(text);
  const DataTable t = read_data_table(in, bound);
  return t.fault.kind != TableFault::None ? t.fault : lay_out_records(t, nv).fault;
}

// Two groups of four persons, every ordered pair a record "g e a x y" on
// its line under a names line (24 records, lines 2-25), the records at
// lines AT written as given instead.
std::string pairs_with(const std::map<int, std::string>& at) {
  std::string text = "group ego alter x y\n";
  int line = 2;
  for (int g = 1; g <= 2; ++g) {
    for (int e = 1; e <= 4; ++e) {
      for (int a = 1; a <= 4; ++a, ++line) {
        if (e == a) {
          --line;
          continue;
        }
        const auto given = at.find(line);
        text += given != at.end() ? given->second
                                  : std::to_string(g) + " " + std::to_string(4 * (g - 1) + e) + " " +
                                        std::to_string(4 * (g - 1) + a) + " 1 2";
        text += "\n";
      }
    }
  }
  return text;
}

// A record without a group, ego or alter, written NA or empty, is named as
// such at its line, and the cure to drop such records is named only where
// every record it drops in the file holds no value: the same verdict with
// the line in the table or past its bound (3 records), with the other
// record lying before or after it.
TEST(DataTable, ARecordWithoutAnIdentifierIsNamedAlikeWhereverItLiesAndDroppedOnlyWhereItHoldsNoValue) {
  struct Case {
    const char* what;
    std::map<int, std::string> lines;
    int line;    // the line named
    int column;  // the identifier missing
    bool cure;
  };
  const Case cases[] = {
      {"an alter written NA, values given", {{20, "2 6 NA 1 2"}}, 20, 2, false},
      {"a group written NA, values given", {{20, "NA 6 7 1 2"}}, 20, 0, false},
      {"an ego written #N/A, values given", {{20, "2 #N/A 7 1 2"}}, 20, 1, false},
      {"an alter written NA, no value", {{20, "2 6 NA NA NA"}}, 20, 2, true},
      {"an alter written NA, the values the missing code", {{20, "2 6 NA -99 -99"}}, 20, 2, true},
      {"another record without an ego holds a value, after it", {{5, "1 1 NA NA NA"}, {22, "2 NA 8 0 -99"}}, 5, 2,
       false},
      {"another record without an ego holds a value, before it", {{5, "1 NA 4 5 -99"}, {22, "2 7 NA NA NA"}}, 5, 1,
       false},
      {"two records, neither holding a value", {{5, "1 1 NA NA NA"}, {22, "2 NA 8 NA -99"}}, 5, 2, true},
  };
  for (const Case& c : cases) {
    const std::string text = pairs_with(c.lines);
    for (const int bound : {1000, 3}) {
      SCOPED_TRACE(std::string(c.what) + ", bound " + std::to_string(bound));
      std::istringstream in(text);
      const DataTable t = read_data_table(in, bound);
      ASSERT_EQ(t.fault.kind, TableFault::None);
      EXPECT_EQ(t.more, bound == 3);
      const TableFault f = lay_out_records(t, 2).fault;
      EXPECT_EQ(f.kind, TableFault::EmptyId);
      EXPECT_EQ(f.line, c.line);
      EXPECT_EQ(f.column, c.column);
      EXPECT_EQ(cure_of(t, f, 2).kind, c.cure ? TableCure::DropRecordsWithoutId : TableCure::None);
    }
  }
}

// Files of records without an identifier (NA or empty; values given,
// missing, or the missing-value code) at random lines, CSV or blanks, read
// with the whole file in the table and with bounds that leave those lines
// past it: the same verdict at the same line, and the cure to drop them
// named exactly where every such record holds no value (judged here from
// the records written).
TEST(DataTable, RecordsWithoutAnIdentifierGetTheSameVerdictWhateverTheBound) {
  for (const unsigned seed : {20261218u, 2973047013u}) {
    std::mt19937 rng(seed);
    for (int trial = 0; trial < 60; ++trial) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
      const bool csv = rng() % 2 == 0;
      const std::string sep = csv ? "," : " ";
      std::map<int, std::string> lines;
      bool all_without_value = true;
      int first = 0;
      const int bad = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < bad; ++k) {
        const int line = 2 + static_cast<int>(rng() % 24);
        const int g = line <= 13 ? 1 : 2;
        std::string ids[3] = {std::to_string(g), std::to_string(4 * (g - 1) + 1), std::to_string(4 * (g - 1) + 2)};
        const int missing_at = static_cast<int>(rng() % 3);
        ids[missing_at] = csv && rng() % 2 == 0 ? "" : "NA";
        const char* values[] = {"1", "0", "NA", "-99", ""};
        std::string v[2];
        bool holds = false;
        for (std::string& x : v) {
          x = values[rng() % (csv ? 5 : 4)];
          holds = holds || x == "1" || x == "0";
        }
        if (holds && (v[0] == "NA" || v[1] == "NA")) v[v[0] == "NA" ? 0 : 1] = "-99";  // NA among values is refused
        if (!holds && rng() % 2 == 0) v[0] = v[1] = "NA";
        lines[line] = ids[0] + sep + ids[1] + sep + ids[2] + sep + v[0] + sep + v[1];
      }
      for (const auto& [line, text] : lines) {
        // The values: the items after the third separator.
        const std::size_t cut = text.find(sep, text.find(sep, text.find(sep) + 1) + 1);
        const std::string values = text.substr(cut);
        const bool value = values.find(sep + "1") != std::string::npos || values.find(sep + "0") != std::string::npos;
        all_without_value = all_without_value && !value;
        if (first == 0) first = line;
      }
      std::string text = pairs_with(lines);
      if (csv) {
        for (char& c : text) c = c == ' ' ? ',' : c;
      }
      TableFault whole;
      for (const int bound : {1000, 2 + static_cast<int>(rng() % 20)}) {
        SCOPED_TRACE("bound " + std::to_string(bound));
        std::istringstream in(text);
        const DataTable t = read_data_table(in, bound);
        ASSERT_EQ(t.fault.kind, TableFault::None);
        const TableFault f = lay_out_records(t, 2).fault;
        EXPECT_EQ(f.kind, TableFault::EmptyId);
        EXPECT_EQ(f.line, first);
        EXPECT_EQ(cure_of(t, f, 2).kind, all_without_value ? TableCure::DropRecordsWithoutId : TableCure::None);
        if (bound == 1000) {
          whole = f;
        } else {
          EXPECT_EQ(f.column, whole.column);
          EXPECT_EQ(f.items, whole.items);
        }
      }
    }
  }
}

// A verdict on lines above the fault the reading ended at names no cure:
// the lines past that fault were never read, and the cure of the lines
// above leaves it. Group labels (line 2) over a decimal comma (line 6).
TEST(DataTable, AVerdictAboveTheFaultTheReadingEndedAtNamesNoCure) {
  const std::string head = "group,ego,alter,x\nA,1,2,1\nA,2,1,0\nB,3,4,1\nB,4,3,1\n";
  for (const bool comma : {false, true}) {
    SCOPED_TRACE(comma);
    std::istringstream in(head + (comma ? "B,3,5,\"0,5\"\n" : "B,3,5,0\n") + "B,5,3,1\n");
    const DataTable t = read_data_table(in, 1000);
    EXPECT_EQ(t.fault.kind, TableFault::GroupLabels);
    EXPECT_EQ(t.fault.line, 2);
    EXPECT_EQ(t.fault.cure.kind, comma ? TableCure::None : TableCure::NumberGroups);
  }
}

// An NA among the first items of a line of a record over several lines,
// where a value is due, is named where a number is due, in the table or
// past its bound.
TEST(DataTable, AnNAWhereAValueOfARecordOverLinesIsDueIsNoIdentifier) {
  // Records of 4 values over two lines: group, ego, alter; then the values.
  // 400 records, enough lines past a bound of 2 for their counts to show
  // that the second line of each holds no identifier.
  std::string text = "$NVAR:  4\n";
  for (int e = 1; e <= 20; ++e) {
    for (int a = 1; a <= 20; ++a) text += "1 " + std::to_string(e) + " " + std::to_string(a) + "\n5 6 7 8\n";
  }
  text.replace(text.find("5 6 7 8", text.size() - 20), 7, "NA 6 7 8");  // line 801
  for (const int bound : {1000, 2}) {
    SCOPED_TRACE(bound);
    const TableFault f = fault_at_bound(text, 4, bound);
    EXPECT_EQ(f.kind, TableFault::NotANumber);
    EXPECT_EQ(f.line, 801);
    EXPECT_EQ(f.item, "NA");
  }
}

// friends.dat under its count line (when COUNTED) and names line, each
// record over lines as SHAPE splits its five items ({3, 2}: group, ego
// and alter, then friend and talk), record WHOLE (from 0; -1 none) written
// on one line.
std::string friends_over_lines(const std::vector<int>& shape, bool counted, int whole) {
  std::string text = (counted ? "$NVAR:  2\n" : "") + std::string("Group Ego Alter friend talk\n");
  const auto records = friends_records();
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::size_t at = 0;
    for (const int n : static_cast<int>(r) == whole ? std::vector<int>{5} : shape) {
      for (int i = 0; i < n; ++i) text += (i == 0 ? "" : " ") + records[r][at++];
      text += "\n";
    }
  }
  return text;
}

// Records over several lines are laid out by the counts their first lines
// repeat, even where a later line holds a whole record: that line is the
// one at fault, named alike whatever the table's bound (2 records, 10, or
// the parser's, which holds the file whole).
TEST(DataTable, RecordsOverLinesAreLaidOutByTheirFirstLinesAndALineOfAnotherCountIsRefusedAtIt) {
  const struct {
    const char* name;
    std::vector<int> shape;
    int whole;      // the record written on one line (from 0)
    int line;       // the line at fault under a count line (by hand: 2 + lines of the records before)
    int count;      // its items
    int due;        // the items its place in a record holds
    const char* items;
  } cases[] = {
      // Records 1-9 on lines 3-20 (two lines each): record 10 on line 21.
      {"over 2 lines, record 10 whole", {3, 2}, 9, 21, 5, 3, "2 5 4 1 5"},
      // Records 1-17 on lines 3-36: the last record on line 37.
      {"over 2 lines, the last record whole", {3, 2}, 17, 37, 5, 3, "2 7 6 1 6"},
      // Records 1-4 on lines 3-14 (three lines each): record 5 on line 15.
      {"over 3 lines, record 5 whole", {3, 1, 1}, 4, 15, 5, 3, "1 3 1 1 2"},
      // Identifiers over two lines (group and ego; alter, friend, talk):
      // records 1-6 on lines 3-14, record 7 on line 15.
      {"identifiers over 2 lines, record 7 whole", {2, 3}, 6, 15, 5, 2, "2 4 5 1 6"},
  };
  for (const auto& c : cases) {
    for (const bool counted : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (counted ? ", counted" : ", typed"));
      const std::string text = friends_over_lines(c.shape, counted, c.whole);
      const int line = c.line - (counted ? 0 : 1);
      const std::string said = "Line " + std::to_string(line) + " of the data file holds " + std::to_string(c.count) +
                               " items (" + c.items + ") where its records, each over " +
                               std::to_string(c.shape.size()) + " lines, hold " + std::to_string(c.due) +
                               " on this line.";
      // Read through the parser, as a load reads it.
      Store s(2, 100);
      const Parsed p = parse(text, s, 100);
      std::vector<TableFault> faults = {p.fault};
      for (const int bound : {2, 10}) faults.push_back(fault_at_bound(text, 2, bound));
      for (const TableFault& f : faults) {
        EXPECT_EQ(f.kind, TableFault::ItemCount);
        EXPECT_EQ(f.line, line);
        EXPECT_EQ(misfit_lines(f, 2, counted), std::vector<std::string>{said});
      }
      EXPECT_EQ(p.records.stored, 0);
      // The same file without the whole record loads.
      Store whole(2, 100);
      const Parsed loaded = parse(friends_over_lines(c.shape, counted, -1), whole, 100);
      EXPECT_EQ(loaded.fault.kind, TableFault::None);
      EXPECT_EQ(loaded.records.stored, 18);
    }
  }
}

// Each record one line, where the lines hold two counts of items: the lines
// of the count most of the file's lines hold (where it is more than a
// record's) are the records, and the first line of the other count is the
// one at fault, whatever the table's bound and wherever the lines lie.
TEST(DataTable, WhereLinesHoldTwoCountsTheLineOfTheFewerIsAtFault) {
  // friends.dat with a third value on the records of LONGER (from 0), typed
  // as 2 values without a count line.
  auto file = [](const std::vector<int>& longer) {
    std::string text = "Group Ego Alter friend talk\n";
    const auto records = friends_records();
    for (std::size_t r = 0; r < records.size(); ++r) {
      for (int i = 0; i < 5; ++i) text += (i == 0 ? "" : " ") + records[r][static_cast<std::size_t>(i)];
      if (std::find(longer.begin(), longer.end(), static_cast<int>(r)) != longer.end()) text += " 9";
      text += "\n";
    }
    return text;
  };
  std::vector<int> all_but_first, all_but_three;
  for (int r = 1; r < 18; ++r) all_but_first.push_back(r);
  for (int r = 3; r < 18; ++r) all_but_three.push_back(r);
  const struct {
    const char* name;
    std::vector<int> longer;
    int line;  // by hand: the names line is line 1, record r on line r + 2
    const char* said;
  } cases[] = {
      // 17 lines of 6 items, one of 5: the first record (line 2) holds a value less.
      {"all but the first longer", all_but_first, 2,
       "Line 2 of the data file holds 5 items (1 1 2 1 5) where a record has 6: group, ego, alter and 3 values."},
      // 15 lines of 6 items, 3 of 5, the first: with a bound of 2 records
      // the table holds two lines of 5 items, the lines past it the 6.
      {"all but the first three longer", all_but_three, 2,
       "Line 2 of the data file holds 5 items (1 1 2 1 5) where a record has 6: group, ego, alter and 3 values."},
      // 17 lines of 5 items: record 12 (line 13) holds a value more.
      {"record 12 longer", {11}, 13,
       "Line 13 of the data file holds 6 items (2 5 7 0 0 9) where a record has 5: group, ego, alter and 2 values."},
      // 9 lines of each: a record's count wins the tie; record 2 (line 3) is the first longer.
      {"half longer", {1, 3, 5, 7, 9, 11, 13, 15, 17}, 3,
       "Line 3 of the data file holds 6 items (1 1 3 0 0 9) where a record has 5: group, ego, alter and 2 values."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = file(c.longer);
    for (const int bound : {2, 10, 1000}) {
      SCOPED_TRACE(bound);
      const TableFault f = fault_at_bound(text, 2, bound);
      EXPECT_EQ(f.kind, TableFault::ItemCount);
      EXPECT_EQ(f.line, c.line);
      EXPECT_EQ(misfit_lines(f, 2, false), std::vector<std::string>{c.said});
    }
  }
}

// A file of SHAPE's records (the counts of their lines: {5}, {3, 2},
// {3, 1, 1}, {2, 3}) under a count line of 2 values: RECORDS records of
// groups of 40 persons, values 0, 1 or a half where DECIMALS.
std::vector<std::string> shaped_lines(const std::vector<int>& shape, int records, bool decimals) {
  std::vector<std::string> lines = {"$NVAR:  2"};
  for (int k = 0; k < records; ++k) {
    const int g = 1 + k / 1560, e = 1 + (k % 1560) / 39, a0 = 1 + (k % 1560) % 39;
    const int a = a0 >= e ? a0 + 1 : a0;  // every ordered pair of 40 persons
    const std::string items[5] = {std::to_string(g), std::to_string(40 * (g - 1) + e), std::to_string(40 * (g - 1) + a),
                                  decimals && k % 3 == 0 ? "0.5" : std::to_string(k % 2), decimals ? "1.5" : "1"};
    std::size_t at = 0;
    for (const int n : shape) {
      std::string l;
      for (int i = 0; i < n; ++i) l += (i == 0 ? "" : " ") + items[at++];
      lines.push_back(l);
    }
  }
  return lines;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// A line past the table's bound keeps its text only where it may be at
// fault by the lines read before it, and its first items only where they
// may be a record's group, ego and alter: a file past its bound costs few
// bytes a line, whatever the lines its records run over.
TEST(DataTable, ALinePastTheBoundKeepsItsTextOnlyWhereItMayBeAtFault) {
  const std::vector<std::vector<int>> shapes = {{5}, {3, 2}, {3, 1, 1}, {2, 3}};
  for (const auto& shape : shapes) {
    const std::size_t per = shape.size();
    // The items of a record's identifiers on each of its lines.
    std::vector<int> ids_on;
    for (std::size_t i = 0, before = 0; i < per; before += static_cast<std::size_t>(shape[i]), ++i)
      ids_on.push_back(std::clamp(3 - static_cast<int>(before), 0, 3));
    for (const int fault : {0, 1, 2}) {  // none; a line of another count; an ego that is no whole number
      SCOPED_TRACE(std::to_string(per) + " lines, fault " + std::to_string(fault));
      std::vector<std::string> lines = shaped_lines(shape, 4000, true);
      // Record 3500's last line, or its ego, past the bound of 1000 records
      // (the file's line of record r's first line: 2 + (r - 1) * per).
      const int record_line = 2 + 3499 * static_cast<int>(per);
      const int at = fault == 1 ? record_line + static_cast<int>(per) - 1 : record_line;
      std::string& l = lines[static_cast<std::size_t>(at - 1)];
      if (fault == 1) l += " 7";
      if (fault == 2) {
        const std::size_t first = l.find(' ');
        const std::size_t second = shape[0] >= 3 ? l.find(' ', first + 1) : std::string::npos;
        l = l.substr(0, first + 1) + "2.5" + (second == std::string::npos ? "" : l.substr(second));
      }
      std::istringstream in(joined_lines(lines));
      const DataTable t = read_data_table(in, 1000);
      ASSERT_EQ(t.fault.kind, TableFault::None);
      ASSERT_TRUE(t.more);
      BeyondLines::Reader reader(t.beyond);
      BeyondLine b;
      int texts = 0;
      std::size_t index = t.rows.size();  // the line's place among the record lines
      for (; reader.next(b); ++index) {
        const bool at_fault = fault != 0 && b.number == at;
        if (t.beyond.text_of(b.number) != nullptr) {
          ++texts;
          EXPECT_TRUE(at_fault) << b.number;
        }
        if (at_fault) {
          EXPECT_NE(t.beyond.text_of(b.number), nullptr);
        } else if (fault == 1 && b.number > at) {
          EXPECT_EQ(b.count, 0) << b.number;  // nothing after the first line at fault is judged
        } else {
          EXPECT_EQ(b.count, std::min(ids_on[index % per], b.items)) << b.number;
        }
      }
      EXPECT_EQ(texts, fault != 0 ? 1 : 0);
      const RecordLayout layout = lay_out_records(t, 2);
      if (fault == 0) {
        EXPECT_EQ(layout.fault.kind, TableFault::None);
      } else {
        EXPECT_EQ(layout.fault.kind, fault == 1 ? TableFault::ItemCount : TableFault::NotAnInteger);
        EXPECT_EQ(layout.fault.line, at);
      }
    }
  }
}

// Files of every shape (records over one, two or three lines, identifiers
// over two), large enough that the lines past a bound of 2 or 10 records
// outrun every layout's first lines, with one fault or none: read with
// those bounds and whole, the same fault at the same line, said alike.
void check_shapes_past_the_bound(unsigned seed, int files) {
  std::mt19937 draw(seed);
  const std::vector<std::vector<int>> shapes = {{5}, {3, 2}, {3, 1, 1}, {2, 3}, {1, 2, 2}};
  std::map<int, int> kinds;
  int past = 0;
  for (int f = 0; f < files; ++f) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(f));
    const auto& shape = shapes[draw() % shapes.size()];
    const int per = static_cast<int>(shape.size());
    const int records = 300 + static_cast<int>(draw() % 1200);
    std::vector<std::string> lines = shaped_lines(shape, records, draw() % 2 == 0);
    const bool counted = draw() % 4 != 0;
    if (!counted) lines.erase(lines.begin());
    const int first = counted ? 1 : 0;  // lines before the records
    const int record = static_cast<int>(draw() % static_cast<unsigned>(records));
    const int at = first + record * per + static_cast<int>(draw() % static_cast<unsigned>(per));  // from 0
    std::string& l = lines[static_cast<std::size_t>(at)];
    const std::size_t cut = l.rfind(' ');
    switch (draw() % 9) {
      case 0: if (cut != std::string::npos) l = l.substr(0, cut); break;  // an item less
      case 1: l += " 4"; break;                                            // one more
      case 2: {  // the record on one line
        std::string whole;
        const std::size_t begin = static_cast<std::size_t>(first + record * per);
        for (int i = 0; i < per; ++i) whole += (i == 0 ? "" : " ") + lines[begin + static_cast<std::size_t>(i)];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin), lines.begin() + static_cast<std::ptrdiff_t>(begin) + per);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(begin), whole);
        break;
      }
      case 3: l = "2.5" + (l.find(' ') == std::string::npos ? "" : l.substr(l.find(' '))); break;
      case 4: l = "\"\"" + (l.find(' ') == std::string::npos ? "" : l.substr(l.find(' '))); break;
      case 5: {  // an ego outside 1..10000: the second item of the record
        const std::size_t begin = static_cast<std::size_t>(first + record * per);
        std::string& id_line = lines[begin + (shape[0] >= 2 ? 0 : 1)];
        const std::size_t a = shape[0] >= 2 ? id_line.find(' ') + 1 : 0;
        const std::size_t b = id_line.find(' ', a);
        id_line = id_line.substr(0, a) + "10007" + (b == std::string::npos ? "" : id_line.substr(b));
        break;
      }
      case 6: lines.pop_back(); break;  // the file ends inside its last record (or a record short)
      case 7: if (per > 1) std::swap(lines[static_cast<std::size_t>(first + record * per)],
                                     lines[static_cast<std::size_t>(first + record * per + 1)]); break;
      default: break;  // none
    }
    const std::string text = joined_lines(lines);
    const TableFault whole = fault_at_bound(text, 2, 1000000);
    for (const int bound : {2, 10}) {
      SCOPED_TRACE(bound);
      const TableFault cut_short = fault_at_bound(text, 2, bound);
      EXPECT_EQ(cut_short.kind, whole.kind);
      EXPECT_EQ(cut_short.line, whole.line);
      if (whole.kind != TableFault::None) {
        EXPECT_EQ(misfit_lines(cut_short, 2, counted), misfit_lines(whole, 2, counted));
      }
    }
    ++kinds[whole.kind];
    if (whole.line > 200) ++past;
  }
  // Faults of many kinds, most far past the bounds.
  EXPECT_GE(kinds.size(), 6u);
  EXPECT_GT(past, files / 2);
}

TEST(DataTable, RecordsOfEveryShapeAreRefusedAtTheSameLineWhateverTheBound) { check_shapes_past_the_bound(5150, 150); }

// Drawn once the layout of records over lines was final.
TEST(DataTable, ASecondFamilyOfFilesOfEveryShape) { check_shapes_past_the_bound(80417, 150); }

TEST(DataTable, TheBoundCountsRecordsAndATableCutShortEndsAtItsLastWholeRecord) {
  // 2 000 records of 4 values, each over two lines of 3 and 4 items.
  std::string text;
  for (int k = 0; k < 2000; ++k) text += "1 " + std::to_string(k / 40 + 1) + " " + std::to_string(k % 40 + 1) + "\n5 6 7 8\n";
  // Without a count line, a bound of 10 records of one line of the widest
  // line's 4 items: 40 items. The table keeps lines while it holds fewer
  // (38 items after 11 lines, 42 after 12), is cut after record 6, tells
  // that the file holds more, and lays out as its whole records.
  std::istringstream in(text);
  const DataTable t = read_data_table(in, 10);
  EXPECT_EQ(t.fault.kind, TableFault::None);
  EXPECT_TRUE(t.more);
  EXPECT_EQ(t.rows.size(), 12u);
  const RecordLayout layout = lay_out_records(t, 4);
  EXPECT_EQ(layout.fault.kind, TableFault::None);
  EXPECT_EQ(layout.records.size(), 6u);
  // With a count line the widest record is known: 10 records of 7 items.
  std::istringstream counted("$NVAR:  4\n" + text);
  const DataTable c = read_data_table(counted, 10);
  EXPECT_TRUE(c.more);
  EXPECT_EQ(lay_out_records(c, 4).records.size(), 10u);
}

// The lines past the bound are kept packed, and read back as they were:
// their numbers over blank lines and long gaps, and their first three
// items, whole numbers of any size and sign, or none.
TEST(DataTable, LinesPastTheBoundReadBackAsTheFileHasThem) {
  // A bound of 2 records of 4 items: lines 2 and 3 are the table's.
  std::string text = "$NVAR:  1\n1 1 2 5\n1 2 1 6\n1 3 4 7\n\n\n2 9999 10000 8\n";
  for (int k = 0; k < 9; ++k) text += "\n";
  text += "-5 2147483647 -2147483648 1\n7\n1.5 2.5\n";
  for (int k = 0; k < 300; ++k) text += "\n";
  text += "99 200 16384 0\n";
  std::istringstream in(text);
  const DataTable t = read_data_table(in, 2);
  ASSERT_TRUE(t.more);
  EXPECT_EQ(t.rows.size(), 2u);
  const std::vector<std::array<int, 6>> expected = {
      // number, count, first items (NOT_WHOLE: -1), items
      {4, 3, 1, 3, 4, 4},
      {7, 3, 2, 9999, 10000, 4},
      {17, 3, -5, 2147483647, -2147483647 - 1, 4},
      {18, 1, 7, 0, 0, 1},
      {19, 2, -1, -1, 0, 2},
      {320, 3, 99, 200, 16384, 4},
  };
  ASSERT_EQ(t.beyond.size(), expected.size());
  BeyondLines::Reader reader(t.beyond);
  BeyondLine line;
  for (const auto& e : expected) {
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.number, e[0]);
    ASSERT_EQ(line.count, e[1]);
    for (int c = 0; c < e[1]; ++c) EXPECT_EQ(line.ids[static_cast<std::size_t>(c)], e[static_cast<std::size_t>(c) + 2]);
    EXPECT_EQ(line.items, e[5]);
  }
  EXPECT_FALSE(reader.next(line));
}

// An item's number is read from its text when it is asked for: the same
// number the free-form reading gives, a sign and digits alone included.
TEST(DataTable, AnItemReadsAsTheNumberItsTextGives) {
  std::istringstream in("$NVAR:  9\n1 2 3 -0 +5 007 1e3 12.000 \" 4 \" 12345678901234567 -12 2.5\n");
  const DataTable t = read_data_table(in, 10);
  ASSERT_EQ(t.fault.kind, TableFault::None);
  ASSERT_EQ(t.rows.size(), 1u);
  const TableLine& row = t.rows[0];
  ASSERT_EQ(row.count, 12u);
  const double expected[] = {1, 2, 3, -0.0, 5, 7, 1000, 12, 4, 12345678901234567.0, -12, 2.5};
  for (std::size_t i = 0; i < row.count; ++i) {
    const TableItem item = t.item(row, i);
    EXPECT_TRUE(item.number) << i;
    EXPECT_EQ(item.value, expected[i]) << i;
    EXPECT_EQ(std::signbit(item.value), std::signbit(expected[i])) << i;
  }
}

// A file R or pandas wrote of friends.dat (tests/data/writers, made by
// writers.R and writers.py there), whole.
std::string written(const std::string& name) { return testing::text_of(std::string(KEBO_WRITERS_DIR) + "/" + name); }

// friends.dat's records as the store holds them (group, ego, alter, friend,
// talk), in the file's order, with TALK times TALK_TIMES.
std::vector<std::array<double, 5>> friends_values(double talk_times = 1.0) {
  std::vector<std::array<double, 5>> out;
  for (const auto& r : friends_records()) {
    out.push_back({std::stod(r[0]), std::stod(r[1]), std::stod(r[2]), std::stod(r[3]), std::stod(r[4]) * talk_times});
  }
  return out;
}

// The records a parse stored, as (group, ego, alter, friend, talk), sorted
// (a file may hold friends.dat's records in another order).
std::vector<std::array<double, 5>> stored_sorted(const Store& s, int stored) {
  std::vector<std::array<double, 5>> out;
  for (int d = 1; d <= stored; ++d) {
    out.push_back({static_cast<double>(s.comid[static_cast<std::size_t>(d)]),
                   static_cast<double>(s.ego[static_cast<std::size_t>(d)]),
                   static_cast<double>(s.alter[static_cast<std::size_t>(d)]), s.value(1, d), s.value(2, d)});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// TEXT, a cure applied, loads whole with friends.dat's records (those of
// KEPT, by record from 1; all when empty; TALK times TALK_TIMES), named
// friend and talk.
void expect_loads_as_friends(const std::string& text, const std::vector<int>& kept = {}, double talk_times = 1.0) {
  Store s(2, 100);
  const Parsed p = parse(text, s, 100);
  ASSERT_EQ(p.fault.kind, TableFault::None) << misfit_lines(p.fault, 2, false)[0];
  ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
  std::vector<std::array<double, 5>> want;
  const auto all = friends_values(talk_times);
  if (kept.empty()) want = all;
  for (int k : kept) want.push_back(all[static_cast<std::size_t>(k - 1)]);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(stored_sorted(s, p.records.stored), want);
  EXPECT_EQ(s.varname[1], "friend");
  EXPECT_EQ(s.varname[2], "talk");
}

// R's d[d$talk > 0, ] of friends.dat: the records whose TALK is not 0.
const std::vector<int> TALK_NOT_0 = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18};

TEST(DataTable, AFirstColumnIsJudgedByWhatItHoldsWhateverItsTitle) {
  // Row numbers kept as a column under a title (R's X after read.csv,
  // pandas' Unnamed: 0 after read_csv, reset_index's index, a named index),
  // in order, sorted, with gaps, and words: the column never repeats, where
  // a group number repeats on each of its group's records; refused at the
  // first record line with the title and a cure that drops the column.
  const std::string never = ": the first column never repeats, so it holds row numbers, not group numbers; ";
  const std::string anew = ": the first column starts again in each group and never repeats within one, so it holds "
                           "row numbers, not group numbers; ";
  // The cure: the column dropped in R (R_DROP, or READER) or in pandas.
  auto drop = [](const std::string& r_drop, const std::string& reader, const std::string& title) {
    return "drop that column (in R, " + r_drop + " or " + reader + "; in pandas, index_col=0 or drop(columns=\"" +
           title + "\")) and load the file again.";
  };
  const std::string csv = "read.csv(..., row.names = 1)";
  const std::string table = "read.table(..., header = TRUE, row.names = 1)";
  const std::string r_x = drop("d$X <- NULL", csv, "X");
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string said;  // after " Line N of the data file "
    std::string cured;  // the file the cure gives ("": none committed)
    std::vector<int> kept = {};  // the records the cured file holds (all: empty)
  };
  std::string write_table_bare;  // R's write.table(d, col.names = FALSE): quoted row names, no names line
  const auto records = friends_records();
  for (std::size_t k = 1; k <= records.size(); ++k) {
    const auto& r = records[k - 1];
    write_table_bare += "\"" + std::to_string(k) + "\" " + r[0] + " " + r[1] + " " + r[2] + " " + r[3] + " " + r[4] + "\n";
  }
  const Case cases[] = {
      {"R's X round trip", written("friends_X.csv"), 2, "begins with 1 under the title X" + never + r_x,
       written("friends_X_cured.csv")},
      {"R's X round trip, sorted", written("friends_X_sorted.csv"), 2, "begins with 3 under the title X" + never + r_x,
       written("friends_X_sorted_cured.csv")},
      {"R's X round trip with gaps", written("friends_X_gaps.csv"), 2, "begins with 1 under the title X" + never + r_x,
       written("friends_X_gaps_cured.csv"), TALK_NOT_0},
      {"R's X round trip by write.table", written("friends_X.txt"), 2,
       "begins with 1 under the title X" + never + drop("d$X <- NULL", table, "X"),
       written("friends_X_txt_cured.txt")},
      {"R's X round trip under a count line", "$NVAR:  2\n" + written("friends_X.txt"), 3,
       "begins with 1 under the title X" + never + drop("d$X <- NULL", table, "X"),
       ""},
      {"pandas' Unnamed: 0", written("friends_unnamed.csv"), 2,
       "begins with 0 under the title Unnamed: 0" + never + drop("d[[1]] <- NULL", csv, "Unnamed: 0"),
       written("friends_unnamed_cured.csv")},
      {"pandas' reset_index", written("friends_index.csv"), 2,
       "begins with 0 under the title index" + never + drop("d$index <- NULL", csv, "index"),
       written("friends_index_cured.csv")},
      {"pandas' reset_index, sorted", written("friends_index_sorted.csv"), 2,
       "begins with 2 under the title index" + never + drop("d$index <- NULL", csv, "index"),
       written("friends_index_sorted_cured.csv")},
      {"pandas' index named id, 0 to 17", written("friends_id.csv"), 2,
       "begins with 0 under the title id" + never + drop("d$id <- NULL", csv, "id"),
       written("friends_id_cured.csv")},
      {"words under a title of their own", written("friends_pair.csv"), 2,
       "begins with \"pair1\" under the title pair: the first column never repeats, so it holds row names, not group "
       "numbers; drop that column (in R, d$pair <- NULL or read.csv(..., row.names = 1); in pandas, index_col=0 or "
       "drop(columns=\"pair\")) and load the file again.",
       written("friends_pair_cured.csv")},
      // A study put together group by group: a column numbering each
      // group's lines from 0 or from 1, under index, row and Unnamed: 0.
      {"pandas' per-group frames after reset_index", written("friends_groups_index.csv"), 2,
       "begins with 0 under the title index" + anew + drop("d$index <- NULL", csv, "index"),
       written("friends_groups_index_cured.csv")},
      {"pandas' per-group frames under a named index", written("friends_groups_row.csv"), 2,
       "begins with 0 under the title row" + anew + drop("d$row <- NULL", csv, "row"),
       written("friends_groups_row_cured.csv")},
      {"pandas' per-group frames read back", written("friends_groups_unnamed.csv"), 2,
       "begins with 0 under the title Unnamed: 0" + anew + drop("d[[1]] <- NULL", csv, "Unnamed: 0"),
       written("friends_groups_unnamed_cured.csv")},
      {"pandas' cumcount() + 1 under index", written("friends_cumcount.csv"), 2,
       "begins with 1 under the title index" + anew + drop("d$index <- NULL", csv, "index"),
       written("friends_cumcount_cured.csv")},
      {"R's ave(..., FUN = seq_along) under row", written("friends_ave.csv"), 2,
       "begins with 1 under the title row" + anew + drop("d$row <- NULL", csv, "row"),
       written("friends_ave_cured.csv")},
      {"R's X before group labels, the labels numbered", written("friends_X_labels_numbered.csv"), 2,
       "begins with 1 under the title X" + never + r_x, written("friends_X_labels_cured.csv")},
      {"R's write.table without a names line", write_table_bare, 1,
       "begins with \"1\": the first column never repeats, so it holds row numbers, not group numbers; drop that "
       "column (in R, d[[1]] <- NULL or read.table(..., header = TRUE, row.names = 1); in pandas, index_col=0) and "
       "load the file again.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    expect_refused_at(c.text, TableFault::RowNumbers, c.line, c.said);
    if (!c.cured.empty()) {
      SCOPED_TRACE("cured");
      expect_loads_as_friends(c.cured, c.kept);
    }
  }
  // The cure applied to the file without a names line: its first column dropped.
  std::string dropped;
  std::istringstream in(write_table_bare);
  for (std::string l; std::getline(in, l);) dropped += l.substr(l.find(' ') + 1) + "\n";
  Store s(2, 100);
  const Parsed p = parse(dropped, s, 100);
  ASSERT_EQ(p.fault.kind, TableFault::None);
  EXPECT_EQ(stored_sorted(s, p.records.stored), stored_sorted([] {
              Store f(2, 100);
              parse(friends_dat(), f, 100);
              return f;
            }(), 18));
}

TEST(DataTable, AGroupColumnUnderAnyTitleIsReadAsToday) {
  // A group column repeats within its groups, whatever its title: a group
  // column titled id, a file of one group, groups of two persons. A file in
  // which every group holds one record of two persons numbered on is read as
  // its groups (short ones), not taken for row numbers; so is a file of one
  // record.
  struct Case {
    const char* what;
    std::string text;
    int nv;
    int stored;
  };
  const Case cases[] = {
      {"a group column titled id", written("friends_group_id.csv"), 2, 18},
      {"one group", written("friends_group2.csv"), 2, 12},
      {"groups of two persons", "id,ego,alter,tie\n1,1,2,5\n1,2,1,6\n2,3,4,7\n2,4,3,8\n", 1, 4},
      {"each group one record", "group,ego,alter,tie,w\n1,1,2,5,1\n2,3,4,6,1\n3,5,6,7,1\n", 2, 3},
      {"each group one record, no names line", "1 1 2 5 1\n2 3 4 6 1\n3 5 6 7 1\n", 2, 3},
      {"one record", "X,group,ego,alter,tie\n1,2,1,2,5\n", 2, 1},
      // The count line gives each line as group, ego, alter and its values:
      // no item is left for a column of row numbers (a file as SAVE writes
      // it, of groups that hold one record each), and the same records
      // written over several lines each are read alike.
      {"a count line giving one record a line", "$NVAR:  2\n 1     1     2       5.0000000      1.0000000 \n"
       " 2     1     3       6.0000000      1.0000000 \n", 2, 2},
      {"the same records over two lines each", "$NVAR:  2\n1 1 2\n5 1\n2 1 3\n6 1\n", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s(c.nv, 100);
    const Parsed p = parse(c.text, s, 100);
    ASSERT_EQ(p.fault.kind, TableFault::None) << misfit_lines(p.fault, c.nv, false)[0];
    EXPECT_EQ(p.records.stored, c.stored);
  }
  expect_loads_as_friends(written("friends_group_id.csv"));
}

TEST(DataTable, AWordWhereAnIdentifierIsDueIsNamedForWhatItIs) {
  // Group labels (R's factor written without row names) and person codes,
  // in quotes and bare: each named with its own cure, and the cure applied
  // loads friends.dat's values.
  const std::string labels_after = ", a group label where a group number is due: a data file numbers its groups; drop the "
                                   "first column (row numbers or names), number the groups 1 to 99 (one number for each "
                                   "label) and load the file again.";
  const std::string labels = ", a group label where a group number is due: a data file numbers its groups; number the "
                             "groups 1 to 99 (one number for each label) and load the file again.";
  const std::string codes = " where an ego is due: a data file numbers its persons; number the persons 1 to 10000 (one "
                            "number for each code, no number in two groups) and load the file again.";
  struct Case {
    const char* what;
    std::string text;
    TableFault::Kind kind;
    std::string said;  // after " Line 2 of the data file "
  };
  std::string alter_codes = friends_lines(" ", 4, "1 2 p3 1 3");
  // R's write.csv(g) with its row names: the labels in the second column.
  std::string labels_after_row_names = "\"\",\"group\",\"ego\",\"alter\",\"friend\",\"talk\"\n";
  const auto records = friends_records();
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto& r = records[k];
    labels_after_row_names += "\"" + std::to_string(k + 1) + "\"," + (r[0] == "1" ? "\"A\"" : "\"B\"") + "," + r[1] +
                              "," + r[2] + "," + r[3] + "," + r[4] + "\n";
  }
  const Case cases[] = {
      {"group labels A and B", written("friends_labels.csv"), TableFault::GroupLabels, "begins with \"A\"" + labels},
      {"group labels A and 2", written("friends_labels_mixed.csv"), TableFault::GroupLabels,
       "begins with \"A\"" + labels},
      // The labels are named over the NA the reading ended at, without the
      // cure: numbered, the file would still hold the NA.
      {"group labels after an NA", [] {
         std::string t = written("friends_labels.csv");
         t.replace(t.find("\"B\",5,6,1,4"), 11, "\"B\",5,6,NA,4");
         return t;
       }(),
       TableFault::GroupLabels,
       "begins with \"A\", a group label where a group number is due: a data file numbers its groups 1 to 99."},
      {"group labels after R's row names", labels_after_row_names, TableFault::GroupLabels, "holds \"A\"" + labels_after},
      {"group labels after R's X", written("friends_X_labels.csv"), TableFault::GroupLabels, "holds \"g1\"" + labels_after},
      {"person codes in quotes", written("friends_codes.csv"), TableFault::PersonCodes, "holds \"s1\"" + codes},
      {"person codes, bare", written("friends_codes.txt"), TableFault::PersonCodes, "holds s1" + codes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_refused_at(c.text, c.kind, 2, c.said);
  }
  // One code of an alter, on line 4 of a file of blanks.
  expect_refused_at(alter_codes, TableFault::PersonCodes, 4,
                    "holds p3 where an alter is due: a data file numbers its persons; number the persons 1 to 10000 "
                    "(one number for each code, no number in two groups) and load the file again.");
  // A name in the first column of one line is still a name where a group
  // number is due, and a word among the values a word where a number is.
  expect_refused_at(friends_lines(" ", 5, "Anna 2 1 1 4"), TableFault::NotANumber, 5,
                    "begins with Anna, a name where a group number is due: a data file gives each group and person a "
                    "number (group, ego, alter, then the values); write the persons as numbers.");
  // The cures applied.
  expect_loads_as_friends(written("friends_labels_cured.csv"));
  expect_loads_as_friends(written("friends_codes_cured.csv"));
}

TEST(DataTable, ANumberWithACommaIsNamedWithEachReadingItMayHave) {
  // A spreadsheet's CSV of TALK times 250 shown with thousands separators
  // ("1,250" in quotes), the same as a TAB file: both readings and the cure;
  // a decimal comma keeps its line.
  const std::string either = ", which may be 1250 (a comma between thousands) or 1.25 (a decimal comma); write numbers "
                             "without thousands separators and with a point for decimals: 1250, or 1.25 if the comma "
                             "marks decimals.";
  struct Case {
    const char* what;
    std::string text;
    TableFault::Kind kind;
    int line;
    std::string said;
  };
  const Case cases[] = {
      {"\"1,250\" in a CSV", written("friends_thousands.csv"), TableFault::CommaNumber, 2, "holds \"1,250\"" + either},
      {"1,250 in a TAB file", written("friends_thousands.txt"), TableFault::CommaNumber, 2, "holds 1,250" + either},
      {"1,250 in a file of blanks", friends_lines(" ", 3, "1 1 2 1 1,250"), TableFault::CommaNumber, 3,
       "holds 1,250" + either},
      {"1,250,000 in a CSV", friends_lines(",", 5, "1,2,1,1,\"1,250,000\""), TableFault::CommaNumber, 5,
       "holds \"1,250,000\", a number with commas between thousands; write numbers without thousands separators and "
       "with a point for decimals: 1250000."},
      {"0,5 in a TAB file", friends_lines("\t", 4, "1\t1\t3\t0,5\t0"), TableFault::DecimalComma, 4,
       "holds 0,5: decimals are written with a point."},
      {"0,5 in a file of blanks", friends_lines(" ", 4, "1 1 3 0,5 0"), TableFault::DecimalComma, 4,
       "holds 0,5: decimals are written with a point."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_refused_at(c.text, c.kind, c.line, c.said);
  }
  // The cure applied: the numbers written plainly load as the file means
  // them, TALK times 250 (its mean 708.333333 by hand: 250 * 51 / 18).
  expect_loads_as_friends(written("friends_thousands_cured.csv"), {}, 250.0);
  Store s(2, 100);
  const Parsed p = parse(written("friends_thousands_cured.csv"), s, 100);
  double sum = 0.0;
  for (int d = 1; d <= p.records.stored; ++d) sum += s.value(2, d);
  EXPECT_NEAR(sum / p.records.stored, 708.333333, 1e-6);
  // A point is always a decimal point: TALK / 4 written with three places
  // ("1.250") is read as 1.25, not refused.
  std::string decimals = "group,ego,alter,friend,talk\n";
  for (const auto& r : friends_records()) {
    char talk[16];
    std::snprintf(talk, sizeof talk, "%.3f", std::stod(r[4]) / 4);
    decimals += r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + talk + "\n";
  }
  ASSERT_NE(decimals.find(",1.250\n"), std::string::npos);
  expect_loads_as_friends(decimals, {}, 0.25);
}

TEST(DataTable, ALineAboveTheNamesLineIsTheLineToRemove) {
  // A spreadsheet's title typed in its first cell over the head cells, with
  // commas and without, in a CSV, a TAB file and a file of blanks; Excel's
  // "sep=," line: refused at line 1, and without it the file keeps its
  // titles.
  const std::string csv = [] {
    std::string t;
    for (char c : friends_dat().substr(friends_dat().find('\n') + 1)) t += c == ' ' ? ',' : c;
    return t;
  }();
  const std::string tab = [] {
    std::string t;
    for (char c : friends_dat().substr(friends_dat().find('\n') + 1)) t += c == ' ' ? '\t' : c;
    return t;
  }();
  const std::string blanks = friends_dat().substr(friends_dat().find('\n') + 1);
  const std::string remove = ") above the names line; a data file opens with its names line (or its $NVAR: line): "
                             "remove line 1.";
  struct Case {
    const char* what;
    std::string first;  // the line above the names line
    std::string rest;   // the names line and the records
    std::string said;   // after " Line 1 of the data file "
  };
  const Case cases[] = {
      {"a CSV title", "Friendship study,,,,", csv, "holds a title (Friendship study,,,," + remove},
      {"a CSV title with commas", "\"Friendship study, wave 1\",,,,", csv,
       "holds a title (\"Friendship study, wave 1\",,,," + remove},
      {"a TAB title", "Friendship study\t\t\t\t", tab, "holds a title (Friendship study" + remove},
      {"a title over blanks", "Friendship study", blanks, "holds a title (Friendship study" + remove},
      // Longer than the names line: its titles fit the records' items, the
      // title's words do not.
      {"a long title over blanks", "Friendship survey of the third grade classes, May 2024", blanks,
       "holds a title (Friendship survey of the third grade cla" + remove},  // its first 40 characters
      {"Excel's sep=,", "sep=,", csv,
       "is a spreadsheet's separator line (sep=,), no part of a data file: remove line 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_refused_at(c.first + "\n" + c.rest, c.first.rfind("sep", 0) == 0 ? TableFault::SeparatorLine
                                                                            : TableFault::TitleLine,
                      1, c.said);
    // The cure: line 1 removed.
    SCOPED_TRACE("cured");
    expect_loads_as_friends(c.rest);
  }
  // A row of units under the names line is still the line to remove, also
  // where it is as wide as the names line; removed, the file loads with
  // the names line's titles.
  expect_refused_at("group,ego,alter,friend,talk\n,,,(0/1),(per week)\n" + csv.substr(csv.find('\n') + 1),
                    TableFault::SecondNames, 2,
                    "is a names line (,,,(0/1),(per week)); a data file has one, at its top: remove it.");
  const std::string records = blanks.substr(blanks.find('\n') + 1);
  expect_refused_at("Group Ego Alter friend talk\nnumber id id yes/no minutes\n" + records, TableFault::SecondNames, 2,
                    "is a names line (number id id yes/no minutes); a data file has one, at its top: remove it.");
  expect_loads_as_friends("Group Ego Alter friend talk\n" + records);
}

TEST(DataTable, AnEdgeListWithoutAGroupColumnIsNamedWithItsCure) {
  // igraph's write_graph(format = "ncol") of group 2's TALK network: ego,
  // alter and weight, one line each pair, no group column. Read for one
  // variable, the lines are named with the cure; given a first column of 1s
  // the file loads as one group with TALK's values.
  std::string ncol, cured;
  for (const auto& r : friends_records()) {
    if (r[0] != "2") continue;
    ncol += r[1] + " " + r[2] + " " + r[4] + "\n";
    cured += "1 " + r[1] + " " + r[2] + " " + r[4] + "\n";
  }
  Store s(1, 100);
  const Parsed p = parse(ncol, s, 100);
  EXPECT_EQ(p.fault.kind, TableFault::NoGroupColumn);
  EXPECT_EQ(p.fault.line, 1);
  EXPECT_EQ(misfit_lines(p.fault, 1, false),
            std::vector<std::string>{
                "Line 1 of the data file holds 3 items (4 5 6), as every line does, where a record has 4: group, ego, "
                "alter and 1 value; lines of an ego, an alter and a value, no pair on two lines, are an edge list of "
                "one network (as igraph's ncol format writes it) without a group column: write a line for every "
                "ordered pair of persons, a first column of 1s (group 1), the ego and the alter, then the value, 0 "
                "where the list holds no tie (a pair left out is read as missing), and load the file again."});
  // With a count line of 1 too.
  Store c(1, 100);
  EXPECT_EQ(parse("$NVAR:  1\n" + ncol, c, 100).fault.kind, TableFault::NoGroupColumn);
  // The cure applied: group 1, persons 4 to 7, TALK (friends.dat's last 12 records).
  Store t(1, 100);
  const Parsed q = parse(cured, t, 100);
  ASSERT_EQ(q.fault.kind, TableFault::None);
  ASSERT_EQ(q.records.stored, 12);
  const auto all = friends_values();
  for (int d = 1; d <= 12; ++d) {
    const auto& want = all[static_cast<std::size_t>(d + 5)];
    EXPECT_EQ(t.ego[static_cast<std::size_t>(d)], want[1]);
    EXPECT_EQ(t.alter[static_cast<std::size_t>(d)], want[2]);
    EXPECT_EQ(t.value(1, d), want[4]);
  }
  // Lines of a group, an ego and an alter repeat their first two items from
  // a group of three persons on: a count that does not fit them is said as
  // before.
  Store g(1, 100);
  EXPECT_EQ(parse("1 1 2\n1 1 3\n1 2 1\n1 2 3\n1 3 1\n1 3 2\n", g, 100).fault.kind, TableFault::ItemCount);
}

TEST(DataTable, AnIdentifierOutOfRangeIsNamedAtItsLine) {
  // The lowest record by group, ego and alter that holds a person outside
  // 1..10000, whatever the order of the file.
  std::string high = friends_dat();
  high.replace(high.find("\n2 4 7 1 2\n"), 11, "\n2 4 10007 1 2\n");
  high.replace(high.find("\n2 7 4 0 1\n"), 11, "\n2 10007 4 0 1\n");
  std::string low = friends_dat();
  low.replace(low.find("\n2 6 5 1 3\n"), 11, "\n2 6 0 1 3\n");
  const std::string records = high.substr(high.find("\n1 1 2") + 1);
  std::string reversed;
  std::istringstream in(records);
  for (std::string l; std::getline(in, l);) reversed = l + "\n" + reversed;
  expect_refused_at(high, TableFault::IdRange, 11,
                    "holds a record of ego 4 and alter 10007 (group 2), but person identifiers run from 1 to 10000.");
  expect_refused_at("$NVAR:  2\nGroup Ego Alter friend talk\n" + reversed, TableFault::IdRange, 12,
                    "holds a record of ego 4 and alter 10007 (group 2), but person identifiers run from 1 to 10000.");
  expect_refused_at(low, TableFault::IdRange, 16,
                    "holds a record of ego 6 and alter 0 (group 2), but person identifiers start at 1.");
  // A self record of a person outside the range is refused at its line as a
  // pair is, before anything is asked, wherever the file holds it.
  expect_refused_at(friends_dat() + "2 10001 10001 1 1\n", TableFault::IdRange, 21,
                    "holds a record of ego 10001 and alter 10001 (group 2), but person identifiers run from 1 to 10000.");
  expect_refused_at(friends_dat() + "1 0 0 1 1\n", TableFault::IdRange, 21,
                    "holds a record of ego 0 and alter 0 (group 1), but person identifiers start at 1.");
  std::string first = friends_dat();
  first.replace(first.find("\n1 1 2"), 1, "\n1 0 0 1 1\n");
  expect_refused_at(first, TableFault::IdRange, 3,
                    "holds a record of ego 0 and alter 0 (group 1), but person identifiers start at 1.");
}

TEST(DataTable, AnotherProgramsBinaryFileIsNamedWithTheCure) {
  // R's saveRDS and save, a spreadsheet's .xlsx: named for what they are,
  // with the cure, which applied (R's write.csv(d, row.names = FALSE))
  // loads friends.dat's values.
  struct Case {
    const char* file;
    std::string kind;
  };
  const Case cases[] = {
      {"friends.rds", "compressed with gzip (as R's .rds and .RData files are)"},
      {"friends.RData", "compressed with gzip (as R's .rds and .RData files are)"},
      {"friends.xlsx", "a zip archive (as a spreadsheet's .xlsx or .ods file is)"},
      {"friends_plain.rds", "a binary file"},  // saveRDS(compress = FALSE): NUL bytes from line 2 on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Store s(2, 100);
    const Parsed p = parse(written(c.file), s, 100);
    EXPECT_EQ(p.fault.kind, TableFault::Binary);
    EXPECT_EQ(p.records.stored, 0);
    EXPECT_EQ(misfit_lines(p.fault, 2, false),
              std::vector<std::string>{"The data file is " + c.kind +
                                       ", not text, which KEBO does not read: save the data as a CSV file "
                                       "(comma-separated text; in a spreadsheet, Save As CSV; in R, write.csv(d, "
                                       "\"data.csv\", row.names = FALSE)) and load that."});
  }
  expect_loads_as_friends(written("friends_rds_cured.csv"));
}

TEST(DataTable, TheSeparatorIsTheMajorityOfTheLinesWhereTheFirstDiffer) {
  // friends.dat as a CSV whose first two records were typed with blanks,
  // and as a file of blanks whose first two records were typed with commas:
  // the separator is the one most lines have (neither the first record's
  // nor one that any line or only every line shows), and the first line
  // that differs is named.
  std::string csv = friends_lines(",", 3, "1 1 2 1 5");
  csv.replace(csv.find("\n1,1,3,0,0\n"), 11, "\n1 1 3 0 0\n");
  expect_refused_at(csv, TableFault::NoSeparator, 3, "has no comma between its items, where the other lines have.");
  std::string blanks = friends_lines(" ", 3, "1,1,2,1,5");
  blanks.replace(blanks.find("\n1 1 3 0 0\n"), 11, "\n1,1,3,0,0\n");
  expect_refused_at(blanks, TableFault::NoSeparator, 3, "has commas between its items, where the other lines have blanks.");
}

TEST(DataTable, RowNamesOfSplitGroupsWrittenWithoutThemLoad) {
  // The cure of R's rbind of split groups (row.names = FALSE) loads
  // friends.dat's values.
  expect_loads_as_friends(written("friends_split_cured.csv"));
}

TEST(DataTable, AGroupColumnWrittenElsewhereIsNamedAtTheNamesLine) {
  // R's cbind(frame, group = g) of each group, stacked; igraph's
  // as_data_frame of each group's graph with the group added last: the
  // names line titles a column other than the first group, named at the
  // names line with the cure, which applied loads friends.dat's values.
  const std::string cure = ": a data file's first column holds the group numbers, then the ego, the alter and the "
                           "values; put the group column first (in R, d <- d[c(\"group\", setdiff(names(d), "
                           "\"group\"))]) and load the file again.";
  expect_refused_at(written("friends_group_last.csv"), TableFault::GroupElsewhere, 1, "titles its column 5 group" + cure);
  expect_refused_at(written("friends_igraph_last.csv"), TableFault::GroupElsewhere, 1,
                    "titles its column 5 group" + cure);
  expect_refused_at("$NVAR:  2\n" + written("friends_group_last.csv"), TableFault::GroupElsewhere, 2,
                    "titles its column 5 group" + cure);
  // Under grp and group_id too, in any case.
  for (const char* title : {"GRP", "Group_ID"}) {
    SCOPED_TRACE(title);
    std::string text = written("friends_group_last.csv");
    text.replace(text.find("\"group\""), 7, std::string("\"") + title + "\"");
    Store s(2, 100);
    EXPECT_EQ(parse(text, s, 100).fault.kind, TableFault::GroupElsewhere);
  }
  expect_loads_as_friends(written("friends_group_last_cured.csv"));
}

TEST(DataTable, AnswersWrittenAsWordsAreNamedWithTheWordsToNumber) {
  // FRIEND written as "yes" and "no": quoted by write.csv, bare by
  // write.table(quote = FALSE). Named as answers written as words, listed
  // for the user to number in the order the user gives (never compared with
  // one word); a word for a missing value is still said as one.
  const std::string said = " where a number is due: column 4 (friend) holds 2 answers written as words and no "
                           "numbers; KEBO reads answers as numbers, whose order is yours to give: write each answer "
                           "as its number (in R, d$friend <- match(d$friend, c(\"no\", \"yes\")), which numbers the "
                           "words from 1 in the order listed: list them in yours) and load the file again.";
  expect_refused_at(written("friends_words.csv"), TableFault::AnswerWords, 2, "holds \"yes\"" + said);
  expect_refused_at(written("friends_words.txt"), TableFault::AnswerWords, 2, "holds yes" + said);
  // The first answer a "no": the words are listed alike; a column without
  // a title is named by its place.
  std::string no_first = written("friends_words.txt");
  no_first.replace(no_first.find("\n1 1 2 yes 5\n"), 13, "\n1 1 2 no 5\n");
  expect_refused_at(no_first, TableFault::AnswerWords, 2, "holds no" + said);
  expect_refused_at("1 1 2 4 maybe\n1 2 1 3 maybe\n", TableFault::AnswerWords, 1,
                    "holds maybe where a number is due: column 5 holds 1 answer written as words and no numbers; "
                    "KEBO reads answers as numbers, whose order is yours to give: write each answer as its number "
                    "(in R, d[[5]] <- match(d[[5]], c(\"maybe\")), which numbers the words from 1 in the order "
                    "listed: list them in yours) and load the file again.");
  expect_refused_at(friends_lines(" ", 4, "1 1 3 NA 0"), TableFault::NotANumber, 4,
                    "holds NA where a number is due; KEBO reads numbers only: write a missing value as the "
                    "missing-value code, -99.");
  expect_loads_as_friends(written("friends_words_cured.csv"));
}

TEST(DataTable, ARowOfTotalsIsNamedAsSuch) {
  // A spreadsheet's sums below the records (11 friends and 51 for TALK, by
  // hand from friends.dat): named as a row of totals; removed, the file
  // loads.
  std::string csv;
  for (char c : friends_dat().substr(friends_dat().find('\n') + 1)) csv += c == ' ' ? ',' : c;
  for (const char* totals : {"Total,,,11,51", "\"Total\",\"\",\"\",11,51", "SUM,,,11,51"}) {
    SCOPED_TRACE(totals);
    const std::string first = std::string(totals).substr(0, std::string(totals).find(','));
    expect_refused_at(csv + totals + "\n", TableFault::TotalsRow, 20,
                      "begins with " + first + ", a row of totals, no record: remove line 20 and load the file again.");
  }
  expect_loads_as_friends(csv);
}

TEST(DataTable, IgraphsEdgeListsAreNamedWithACureThatLoads) {
  // igraph's write_graph of group 2 (persons 4 to 7 as vertices 0 to 3):
  // ncol (ego, alter, TALK's ties), edgelist (ego, alter: FRIEND's ties),
  // and ncol with a loop. Each is an edge list whatever count is typed (no
  // two edges read as one record, no count offered); the cure (every
  // ordered pair a record of group 1, persons from 1, 0 for no tie) loads
  // group 2's values.
  const std::string tail = " (a pair left out is read as missing), and load the file again.";
  struct Case {
    const char* what;
    std::string text;
    int nv;
    std::string said;
  };
  const Case cases[] = {
      {"ncol from 0", written("friends_ncol.txt"), 1,
       "holds 3 items (0 1 6), as every line does, where a record has 4: group, ego, alter and 1 value; lines of an "
       "ego, an alter and a value, no pair on two lines, are an edge list of one network (as igraph's ncol format "
       "writes it) without a group column: write a line for every ordered pair of persons, a first column of 1s "
       "(group 1), the ego and the alter (numbered from 1: igraph numbers them from 0), then the value, 0 where the "
       "list holds no tie" + tail},
      {"ncol with a loop", written("friends_ncol_loop.txt"), 1,
       "holds 3 items (0 1 6), as every line does, where a record has 4: group, ego, alter and 1 value; lines of an "
       "ego, an alter and a value, no pair on two lines, are an edge list of one network (as igraph's ncol format "
       "writes it) without a group column: write a line for every ordered pair of persons, a first column of 1s "
       "(group 1), the ego and the alter (numbered from 1: igraph numbers them from 0), then the value, 0 where the "
       "list holds no tie" + tail},
      {"edgelist, 1 typed", written("friends_edgelist.txt"), 1,
       "holds 2 items (0 1), as every line does, where a record has 4: group, ego, alter and 1 value; lines of an "
       "ego and an alter, no pair on two lines, are an edge list of one network (as igraph's edgelist format writes "
       "it) without a group column: write a line for every ordered pair of persons, a first column of 1s (group 1), "
       "the ego and the alter (numbered from 1: igraph numbers them from 0), then 1 where the list holds the pair and "
       "0 where not" + tail},
      {"edgelist, 2 typed", written("friends_edgelist.txt"), 2,
       "holds 2 items (0 1), as every line does, where a record has 5: group, ego, alter and 2 values; lines of an "
       "ego and an alter, no pair on two lines, are an edge list of one network (as igraph's edgelist format writes "
       "it) without a group column: write a line for every ordered pair of persons, a first column of 1s (group 1), "
       "the ego and the alter (numbered from 1: igraph numbers them from 0), then 1 where the list holds the pair and "
       "0 where not" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s(c.nv, 100);
    const Parsed p = parse(c.text, s, 100);
    EXPECT_EQ(p.fault.kind, TableFault::NoGroupColumn);
    EXPECT_EQ(p.records.stored, 0);
    EXPECT_EQ(misfit_lines(p.fault, c.nv, false), std::vector<std::string>{"Line 1 of the data file " + c.said});
    std::istringstream in(c.text);
    EXPECT_EQ(fitting_count(read_data_table(in, 100)), 0);  // no count to offer
  }
  // The cures applied: group 2's TALK and FRIEND, persons 4 to 7 as 1 to 4.
  const auto all = friends_values();
  for (const auto& [file, column] : {std::pair<const char*, int>{"friends_ncol_cured.txt", 4},
                                     std::pair<const char*, int>{"friends_edgelist_cured.txt", 3}}) {
    SCOPED_TRACE(file);
    Store t(1, 100);
    const Parsed q = parse(written(file), t, 100);
    ASSERT_EQ(q.fault.kind, TableFault::None);
    ASSERT_EQ(q.records.stored, 12);
    std::vector<std::array<double, 3>> got, want;
    for (int d = 1; d <= 12; ++d) {
      got.push_back({static_cast<double>(t.ego[static_cast<std::size_t>(d)]),
                     static_cast<double>(t.alter[static_cast<std::size_t>(d)]), t.value(1, d)});
      const auto& r = all[static_cast<std::size_t>(d + 5)];
      want.push_back({r[1] - 3, r[2] - 3, r[static_cast<std::size_t>(column)]});
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST(DataTable, TheSeparatorIsTheMajorityWhereRecordLinesHoldTwoCountsOfItems) {
  // A CSV whose records hold 5 items, and 6 on line 9 (a value typed more),
  // with lines 3 and 14 typed with blanks: the file's separator is the
  // comma of most lines, and the line named is the first typed otherwise.
  std::string csv = friends_lines(",", 3, "1 1 2 1 5");
  csv.replace(csv.find("\n2,4,5,1,6\n"), 11, "\n2,4,5,1,6,1\n");
  csv.replace(csv.find("\n2,5,7,0,0\n"), 11, "\n2 5 7 0 0\n");
  expect_refused_at(csv, TableFault::NoSeparator, 3, "has no comma between its items, where the other lines have.");
}

}  // namespace

namespace testing {
namespace {

class LoadRefused : public DataFolder {};

TEST_F(LoadRefused, AnEdgeListIsGivenTheGroupColumnNotAnotherCount) {
  // Read for one variable, an edge list's lines would lay out as records of
  // 3 values over two lines each: the cure is the group column, never that
  // count.
  write("edges.dat", "4 5 6\n4 6 1\n4 7 2\n5 4 5\n");
  ScriptConsole script("\n1\n");
  const ReadOutcome r = get_data("edges.dat");
  EXPECT_EQ(r.outcome, LoadOutcome::Refused);
  EXPECT_EQ(DYADSTOR.NDYADS, 0);
  const std::vector<std::string> log = script.log_lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2].rfind(" Line 1 of the data file holds 3 items (4 5 6), as every line does,", 0), 0u);
  EXPECT_EQ(log.back(), " The data file edges.dat is not loaded: correct line 1 and load it again.");
}

TEST_F(LoadRefused, ACountTypedThatDoesNotFitTheFileSaysTheCount) {
  struct Case {
    const char* what;
    std::string text;
    const char* typed;
    std::string said;  // the last line
  };
  const std::string one_line = "1 1 2 5 6\n1 2 1 7 8\n";
  const Case cases[] = {
      {"each record one line", one_line, "3",
       " The data file typed.dat is not loaded: its records hold 2 values; load it again and give 2 as the number "
       "of variables."},
      {"each record over two lines", "1 1 2\n5.5 6 7\n1 2 1\n8.5 9 10\n", "2",
       " The data file typed.dat is not loaded: its records hold 3 values; load it again and give 3 as the number "
       "of variables."},
      // Lines that fit no count: the line is the cure.
      {"one line short", "1 1 2 5 6\n1 2 1 7\n", "2",
       " The data file typed.dat is not loaded: correct line 2 and load it again."},
      // Every line a whole record of the count typed, one without an alter:
      // read as 7 values over two lines, the lines would lay out, the empty
      // alter a value and the next records' identifiers values too; that
      // count is no cure.
      {"an alter missing where each line is a record", "1,1,2,5,6\n1,2,,7,8\n1,2,1,3,4\n1,1,3,5,5\n", "2",
       " The data file typed.dat is not loaded: correct line 2 and load it again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    write("typed.dat", c.text);
    ScriptConsole script(std::string("\n") + c.typed + "\n");
    const ReadOutcome r = get_data("typed.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);
    EXPECT_EQ(script.log_lines().back(), c.said);
  }
}

TEST_F(LoadRefused, AFileOfAnotherKindHasNoLineToCorrect) {
  struct Case {
    std::string text;
    std::string said;
  };
  const Case cases[] = {
      {utf16le("$NVAR:  1\n1 1 2 5\n1 2 1 6\n", true),
       " The data file is written in UTF-16LE (two bytes to a character), which KEBO does not read: save it as plain "
       "text (ASCII or UTF-8)."},
      {"*Vertices 2\n1 \"Ann\"\n2 \"Bob\"\n*Edges\n1 2\n",
       " Line 1 of the data file is a Pajek network file's *Vertices line: a Pajek file is no dyadic data file, which "
       "holds one line for each pair: group, ego, alter and the values."},
      {kebo::written("friends_plain.rds"),
       " The data file is a binary file, not text, which KEBO does not read: save the data as a CSV file "
       "(comma-separated text; in a spreadsheet, Save As CSV; in R, write.csv(d, \"data.csv\", row.names = FALSE)) "
       "and load that."},
      {kebo::written("friends.rds"),
       " The data file is compressed with gzip (as R's .rds and .RData files are), not text, which KEBO does not "
       "read: save the data as a CSV file (comma-separated text; in a spreadsheet, Save As CSV; in R, write.csv(d, "
       "\"data.csv\", row.names = FALSE)) and load that."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    reset_stores();
    write("other.dat", c.text);
    ScriptConsole script("");
    const ReadOutcome r = get_data("other.dat");
    EXPECT_EQ(r.outcome, LoadOutcome::Refused);
    EXPECT_EQ(script.log_lines(), (std::vector<std::string>{c.said, " The data file other.dat is not loaded."}));
  }
}

// TEXT without its lines LINES (from 1), as a user removes them.
std::string without_lines(const std::string& text, const std::vector<int>& lines) {
  std::istringstream in(text);
  std::string out, l;
  for (int n = 1; std::getline(in, l); ++n) {
    if (std::find(lines.begin(), lines.end(), n) == lines.end()) out += l + "\n";
  }
  return out;
}

TEST(DataTable, ALineThatEndsTheReadingIsToldToBeRemovedOnlyWhereTheWholeFileThenLoads) {
  // The fault stops the reading at its line, so the cure is judged on the
  // whole file: where the file without the line loads, the line says to
  // remove it; where the file still holds a fault further on (a record
  // missing its TALK value, line 20 of each file), or the lines to remove
  // hold a record, the line says what it holds and the rule, and no cure.
  const std::string friends = friends_dat();
  const std::string count = friends.substr(0, friends.find('\n') + 1);
  const std::string head = "Group Ego Alter friend talk\n";
  const std::string records = friends.substr(friends.find("\n1 1 2") + 1);
  const std::string group1 = records.substr(0, records.find("\n2 ") + 1);  // 6 lines
  const std::string group2 = records.substr(group1.size());                 // 12 lines
  // Group 2's last record (2 7 6 1 6) without its TALK value.
  const std::string short2 = group2.substr(0, group2.rfind("2 7 6 1 6")) + "2 7 6 1\n";
  std::string csv_head = head, csv_records = records, csv_group1 = group1, csv_short = short2;
  for (std::string* t : {&csv_head, &csv_records, &csv_group1, &csv_short}) {
    std::replace(t->begin(), t->end(), ' ', ',');
  }
  struct Case {
    const char* what;
    std::string text;
    TableFault::Kind kind;
    int line;
    std::string said;         // after " Line N of the data file "
    std::vector<int> remove;  // the cure's lines, where one is said
  };
  const Case cases[] = {
      {"two files joined, names line twice", head + group1 + head + group2, TableFault::SecondNames, 8,
       "is a names line (Group Ego Alter friend talk); a data file has one, at its top: remove it.", {8}},
      {"names line twice, a record short further on", head + group1 + head + short2, TableFault::SecondNames, 8,
       "is a names line (Group Ego Alter friend talk); a data file has one, at its top.", {}},
      {"a comment between the groups", head + group1 + "# group 2\n" + group2, TableFault::Comment, 8,
       "is a comment (# group 2), which a data file cannot hold: remove the line.", {8}},
      {"a comment, a record short further on", head + group1 + "# group 2\n" + short2, TableFault::Comment, 8,
       "is a comment (# group 2), which a data file cannot hold.", {}},
      // Every comment line is removed together: with one left, the
      // reading would end there.
      {"two comments", head + "# group 1\n" + group1 + "# group 2\n" + group2, TableFault::Comment, 2,
       "is a comment (# group 1), which a data file cannot hold, as line 9 is: remove lines 2 and 9 and load the "
       "file again.", {2, 9}},
      {"two comments, a record short further on", head + "# group 1\n" + group1 + "# group 2\n" + short2,
       TableFault::Comment, 2, "is a comment (# group 1), which a data file cannot hold.", {}},
      {"Excel's sep=,", "sep=,\n" + csv_head + csv_records, TableFault::SeparatorLine, 1,
       "is a spreadsheet's separator line (sep=,), no part of a data file: remove line 1.", {1}},
      {"sep=, and a record short further on", "sep=,\n" + csv_head + csv_group1 + csv_short,
       TableFault::SeparatorLine, 1, "is a spreadsheet's separator line (sep=,), no part of a data file.", {}},
      {"a title above the count line", "Friendship study\n" + friends, TableFault::LateCount, 2,
       "is a $NVAR: line, which KEBO reads only as the file's first line; the line above it (Friendship study) is "
       "no part of a data file: remove it.", {1}},
      {"empty lines above the count line", "\n\n" + friends, TableFault::LateCount, 3,
       "is a $NVAR: line, which KEBO reads only as the file's first line: remove the empty lines above it.", {1, 2}},
      {"a title above the count line, a record short further on", "Friendship study\n" + count + head + group1 + short2,
       TableFault::LateCount, 2, "is a $NVAR: line, which KEBO reads only as the file's first line.", {}},
      // Removed, the record above the count line would be lost.
      {"a record above the count line", "1 3 2 0 1\n" + count + head + group1.substr(0, group1.rfind("1 3 2")) + group2,
       TableFault::LateCount, 2, "is a $NVAR: line, which KEBO reads only as the file's first line.", {}},
      {"two KEBO files joined", count + head + group1 + count + group2, TableFault::SecondCount, 9,
       "is a second $NVAR: line ($NVAR:  2); a data file has one, at its top: remove it.", {9}},
      {"two KEBO files joined, each with its names line", count + head + group1 + count + head + group2,
       TableFault::SecondCount, 9,
       "is a second $NVAR: line ($NVAR:  2) over a second names line; a data file has one of each, at its top: "
       "remove lines 9 and 10 and load the file again.", {9, 10}},
      // The line under the second count line a record: kept, the file
      // does not load; removed, a record would be lost.
      {"count line twice over a names line, a record short further on", count + head + group1 + count + head + short2,
       TableFault::SecondCount, 9, "is a second $NVAR: line ($NVAR:  2); a data file has one, at its top.", {}},
      {"count line twice, a record short further on", count + head + group1 + count + short2, TableFault::SecondCount,
       9, "is a second $NVAR: line ($NVAR:  2); a data file has one, at its top.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_refused_at(c.text, c.kind, c.line, c.said);
    if (c.remove.empty()) continue;
    // The cure said, done by hand: friends.dat's 18 records, as the file
    // holds them.
    SCOPED_TRACE("cured");
    expect_loads_as_friends(without_lines(c.text, c.remove));
  }
}

}  // namespace
}  // namespace testing
}  // namespace kebo
