// The data file read as a table, as spreadsheets, R and editors write it:
// one separator for the file, line ends of every kind, quoted titles, each
// line one record (or every record over the same whole lines), an empty TAB-
// or comma-separated cell read as missing and counted; a file that cannot be
// read as it means (an item that is not a number, a line whose items do not
// fit the layout, a count line that does not fit) refused at its line with
// nothing read. The rules are checked on a table of cases and on generated
// files against what each file means; the generated files also hold titles
// over several lines, and are written again with their rows' names (sorted,
// with gaps), which refuses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/record_parser.h"
#include "data/record_store.h"
#include "kebo_limits.h"
#include "platform/console.h"

namespace kebo {
namespace {

constexpr double MISSING = -99.0;  // the missing-value code the parser is given
constexpr int MAXNV = 6;           // variables of the generated files at most

using Store = testing::RecordStore;

struct Parsed {
  DataFileHead head;
  ParsedRecords records;
};

Parsed parse(const std::string& text, Store& s) {
  std::istringstream in(text);
  DataFileParser parser(in);
  Parsed p;
  p.head = parser.head();
  RecordRequest request;
  request.NVARS = s.nv;
  request.file_vars = p.head.count_line ? p.head.count : s.nv;
  request.MAXREC = static_cast<int>(s.comid.size()) - 2;
  request.MAXVAR = s.nv;
  request.lines = 10000;
  request.missing = MISSING;
  p.records = parser.records(request, s.view());
  return p;
}

// The README's examples/friends.dat, record by record (group, ego, alter,
// friend, talk), copied by hand from the file.
struct Rec {
  int g, e, a;
  double friend_, talk;
};
const std::vector<Rec> FRIENDS = {
    {1, 1, 2, 1, 5}, {1, 1, 3, 0, 0}, {1, 2, 1, 1, 4}, {1, 2, 3, 1, 3}, {1, 3, 1, 1, 2}, {1, 3, 2, 0, 1},
    {2, 4, 5, 1, 6}, {2, 4, 6, 0, 1}, {2, 4, 7, 1, 2}, {2, 5, 4, 1, 5}, {2, 5, 6, 1, 4}, {2, 5, 7, 0, 0},
    {2, 6, 4, 0, 0}, {2, 6, 5, 1, 3}, {2, 6, 7, 1, 7}, {2, 7, 4, 0, 1}, {2, 7, 5, 0, 1}, {2, 7, 6, 1, 6},
};

std::string n(double x) { return std::to_string(static_cast<int>(x)); }

// friends.dat's text with SEP between the items, HEAD as its names line (the
// file's own when empty), record K's (from 1) line replaced by LINE, and
// the records of CHANGED (by record from 1) replaced too.
std::string friends_text(const std::string& sep, int k = 0, const std::string& line = "", std::string head = "",
                         const std::map<int, std::string>& changed = {}) {
  if (head.empty()) head = "Group" + sep + "Ego" + sep + "Alter" + sep + "friend" + sep + "talk";
  std::string text = "$NVAR:  2\n" + head + "\n";
  for (std::size_t i = 0; i < FRIENDS.size(); ++i) {
    const Rec& r = FRIENDS[i];
    const int rec = static_cast<int>(i) + 1;
    if (rec == k) {
      text += line + "\n";
      continue;
    }
    if (auto it = changed.find(rec); it != changed.end()) {
      text += it->second + "\n";
      continue;
    }
    text += n(r.g) + sep + n(r.e) + sep + n(r.a) + sep + n(r.friend_) + sep + n(r.talk) + "\n";
  }
  return text;
}

// friends.dat with its first K records short of TALK, as R's write.table(na =
// "", quote = FALSE) writes a missing value.
std::string talk_left_out(int K) {
  std::map<int, std::string> lines;
  for (int r = 1; r <= K; ++r) {
    const Rec& f = FRIENDS[static_cast<std::size_t>(r - 1)];
    lines[r] = n(f.g) + " " + n(f.e) + " " + n(f.a) + " " + n(f.friend_);
  }
  return friends_text(" ", 0, "", "", lines);
}

// friends.dat with every line one item longer (a column more than the count).
std::string a_column_more() {
  std::map<int, std::string> lines;
  for (int r = 1; r <= 18; ++r) {
    const Rec& f = FRIENDS[static_cast<std::size_t>(r - 1)];
    lines[r] = n(f.g) + " " + n(f.e) + " " + n(f.a) + " " + n(f.friend_) + " " + n(f.talk) + " 9";
  }
  return friends_text(" ", 0, "", "Group Ego Alter friend talk extra", lines);
}

std::string with_line_ends(std::string text, const std::string& eol) {
  std::string out;
  for (char c : text) out += c == '\n' ? eol : std::string(1, c);
  return out;
}

TEST(RecordLines, FriendsWithOneChangeIsReadAsItMeansOrRefusedAtItsLine) {
  // Record k of friends.dat stands on line k + 2 (after the count and names lines).
  struct Case {
    const char* what;
    std::string text;
    TableFault::Kind fault = TableFault::None;  // the file is refused (None: read)
    int line = 0;                   // at this line
    std::string item{};             // naming this item (NotANumber, DecimalComma)
    std::vector<std::string> names{"friend", "talk"};
    int missing_record = 0;   // the record whose value is read as missing (0: none)
    int missing_var = 0;      // and which variable
    int empty_items = 0;      // empty items counted
    int first_empty_line = 0;
  };
  const TableFault::Kind NONE = TableFault::None;
  const Case cases[] = {
      {"friends.dat as it is", friends_text(" ")},
      {"TAB-separated", friends_text("\t")},
      {"comma-separated", friends_text(",")},
      {"CRLF line ends", with_line_ends(friends_text(" "), "\r\n")},
      {"CR line ends (CSV for the Macintosh)", with_line_ends(friends_text(","), "\r")},
      // write.table(sep = "\t", na = ""): FRIEND of record 1 2 3 (line 6) empty.
      {"an empty TAB cell", friends_text("\t", 4, "1\t2\t3\t\t3"), NONE, 0, "", {"friend", "talk"}, 4, 1, 1, 6},
      {"an empty last TAB cell", friends_text("\t", 18, "2\t7\t6\t1\t"), NONE, 0, "", {"friend", "talk"}, 18, 2, 1,
       20},
      {"a CSV empty item", friends_text(",", 4, "1,2,3,,3"), NONE, 0, "", {"friend", "talk"}, 4, 1, 1, 6},
      {"a CSV empty last item", friends_text(",", 4, "1,2,3,1,"), NONE, 0, "", {"friend", "talk"}, 4, 2, 1, 6},
      // TABs in a file of blanks align: no empty cell.
      {"TABs aligning", friends_text(" ", 4, "1\t\t2\t\t3\t1\t3")},
      {"a spreadsheet's empty row", friends_text(",", 4, "1,2,3,1,3\n,,,,")},
      // Titles: blanks inside, empty, in quotes, a header left out.
      {"TAB titles with blanks", friends_text("\t", 0, "", "Group\tEgo\tAlter\tclose friend\ttalk often"), NONE, 0,
       "", {"close friend", "talk often"}},
      {"an empty TAB title", friends_text("\t", 0, "", "Group\tEgo\tAlter\t\ttalk"), NONE, 0, "", {"Var#1", "talk"}},
      {"CSV titles with blanks", friends_text(",", 0, "", "Group,Ego,Alter,close friend,talk often"), NONE, 0, "",
       {"close friend", "talk often"}},
      {"write.csv's quoted titles", friends_text(",", 0, "", "\"Group\",\"Ego\",\"Alter\",\"close friend\",\"talk\""),
       NONE, 0, "", {"close friend", "talk"}},
      {"quoted titles in a file of blanks", friends_text(" ", 0, "", "Group Ego Alter \"close friend\" talk"), NONE, 0,
       "", {"close friend", "talk"}},
      {"quoted titles in a TAB file", friends_text("\t", 0, "", "\"Group\"\t\"Ego\"\t\"Alter\"\t\"close friend\"\t\"t\""),
       NONE, 0, "", {"close friend", "t"}},
      {"a header left out", friends_text(" ", 0, "", "Ego Alter friend talk"), NONE, 0, "", {"Var#1", "Var#2"}},
      {"a title too many", friends_text(" ", 0, "", "Group Ego Alter friend talk extra"), NONE, 0, "",
       {"Var#1", "Var#2"}},
      {"a byte-order mark", "\xEF\xBB\xBF" + friends_text(" ")},
      // Items that are not numbers: refused at their line.
      {"R's NA", friends_text(" ", 4, "1 2 3 NA 3"), TableFault::NotANumber, 6, "NA"},
      {"Inf", friends_text(" ", 4, "1 2 3 Inf 3"), TableFault::NotANumber, 6, "Inf"},
      {"NaN", friends_text(" ", 4, "1 2 3 1 NaN"), TableFault::NotANumber, 6, "NaN"},
      {"TRUE", friends_text(" ", 1, "1 1 2 TRUE 5"), TableFault::NotANumber, 3, "TRUE"},
      {"a quoted row name", friends_text(" ", 1, "\"1\" 1 1 2 1 5"), TableFault::QuotedFirst, 3, "\"1\""},
      {"a decimal comma", friends_text(" ", 2, "1 1 3 0 0,5"), TableFault::DecimalComma, 4, "0,5"},
      {"a decimal comma in a TAB file", friends_text("\t", 7, "2\t4\t5\t1\t6,25"), TableFault::DecimalComma, 9, "6,25"},
      {"a ; separator", friends_text(";"), TableFault::Semicolon, 3},
      // Lines whose items do not fit: named, whatever share of the lines they are.
      {"an item left out", friends_text(" ", 4, "1 2 3 3"), TableFault::ItemCount, 6},
      {"TALK left out on 10 lines", talk_left_out(10), TableFault::ItemCount, 3},
      {"TALK left out on 17 lines", talk_left_out(17), TableFault::ItemCount, 3},
      {"a record over two lines", friends_text(" ", 4, "1 2 3\n1 3"), TableFault::ItemCount, 6},
      {"one item more on one line", friends_text(" ", 5, "1 3 1 1 2 9"), TableFault::ItemCount, 7},
      {"the last line short", friends_text(" ", 18, "2 7 6 1"), TableFault::ItemCount, 20},
      {"an empty TAB cell of the ego", friends_text("\t", 4, "1\t\t3\t1\t3"), TableFault::EmptyId, 6},
      {"an ego that is no whole number", friends_text(" ", 4, "1 2.5 3 1 3"), TableFault::NotAnInteger, 6, "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s(2);
    const Parsed p = parse(c.text, s);
    const ParsedRecords& r = p.records;
    if (c.fault != TableFault::None) {
      ASSERT_EQ(r.end, ParseEnd::Misfit);
      EXPECT_EQ(r.misfit.kind, c.fault);
      EXPECT_EQ(r.misfit.line, c.line);
      EXPECT_EQ(r.misfit.item, c.item);
      EXPECT_EQ(r.stored, 0);  // nothing of it is read
      EXPECT_EQ(r.lines, 0);
      continue;
    }
    ASSERT_EQ(r.end, ParseEnd::EndOfFile);
    EXPECT_EQ(r.empty_items, c.empty_items);
    EXPECT_EQ(r.first_empty_line, c.first_empty_line);
    ASSERT_EQ(r.stored, 18);
    EXPECT_EQ(r.longer_records, 0);
    EXPECT_EQ(s.varname[1], c.names[0]);
    EXPECT_EQ(s.varname[2], c.names[1]);
    for (int d = 1; d <= r.stored; ++d) {
      const Rec& want = FRIENDS[static_cast<std::size_t>(d - 1)];
      EXPECT_EQ(s.comid[static_cast<std::size_t>(d)], want.g) << d;
      EXPECT_EQ(s.ego[static_cast<std::size_t>(d)], want.e) << d;
      EXPECT_EQ(s.alter[static_cast<std::size_t>(d)], want.a) << d;
      const double f = d == c.missing_record && c.missing_var == 1 ? MISSING : want.friend_;
      const double t = d == c.missing_record && c.missing_var == 2 ? MISSING : want.talk;
      EXPECT_EQ(s.value(1, d), f) << d;
      EXPECT_EQ(s.value(2, d), t) << d;
    }
  }
}

TEST(RecordLines, EveryLineAColumnMoreIsReadForTheCountAndCounted) {
  Store s(2);
  const ParsedRecords r = parse(a_column_more(), s).records;
  ASSERT_EQ(r.end, ParseEnd::EndOfFile);
  ASSERT_EQ(r.stored, 18);
  EXPECT_EQ(r.longer_records, 18);  // every record: "Every record holds more" is said
  EXPECT_EQ(s.value(2, 18), 6.0);
  EXPECT_EQ(s.varname[2], "talk");  // six titles on six columns
}

TEST(RecordLines, ACountLineThatDoesNotFitTheLinesIsNamedAtItsLine) {
  struct Case {
    const char* count;
    TableFault::Kind fault;
  };
  // "$NVAR:  3" on lines of 5 items; the count a column too far reads as 0.
  for (const Case& c : {Case{"$NVAR:  3", TableFault::CountMisfit}, Case{"$NVAR:   2", TableFault::ZeroCount}}) {
    SCOPED_TRACE(c.count);
    std::string text = friends_text(" ");
    text.replace(0, 9, c.count);
    Store s(3);
    const Parsed p = parse(text, s);
    EXPECT_EQ(p.head.fault.kind, c.fault);
    EXPECT_EQ(p.head.fault.line, 1);
    ASSERT_EQ(p.records.end, ParseEnd::Misfit);
    EXPECT_EQ(p.records.stored, 0);
  }
  std::string text = friends_text(" ");
  text.replace(0, 9, "$NVAR:  3");
  Store s(3);
  EXPECT_EQ(misfit_lines(parse(text, s).head.fault, 3, true),
            std::vector<std::string>{"Line 1 of the data file gives 3 variables, where every record line holds 5 "
                                     "items: group, ego, alter and 2 values."});
}

TEST(RecordLines, TheLinesThatSayWhatWasMet) {
  auto fault = [](TableFault::Kind kind, int line, std::string item, std::string items = "", int column = 0) {
    MisfitLine f;
    f.kind = kind;
    f.line = line;
    f.item = std::move(item);
    f.items = std::move(items);
    f.column = column;
    return f;
  };
  struct Case {
    MisfitLine line;
    std::string said;
  };
  MisfitLine row_name = fault(TableFault::NotANumber, 3, "\"1\"");
  row_name.first_item = true;
  MisfitLine cut;
  cut.kind = TableFault::Cut;
  cut.record = 7;
  const Case cases[] = {
      {fault(TableFault::DecimalComma, 4, "0,5"), "Line 4 of the data file holds 0,5: decimals are written with a point."},
      {fault(TableFault::EmptyId, 6, "", "1 3 1 3", 1),
       "Line 6 of the data file has no ego (1 3 1 3): a record's group, ego and alter cannot be missing."},
      {fault(TableFault::NotANumber, 6, "NA"),
       "Line 6 of the data file holds NA where a number is due; KEBO reads numbers only: write a missing value as "
       "the missing-value code, -99."},
      {fault(TableFault::NotANumber, 6, "TRUE"),
       "Line 6 of the data file holds TRUE where a number is due; KEBO reads numbers only: write TRUE as 1 and FALSE "
       "as 0."},
      {row_name,
       "Line 3 of the data file begins with \"1\", a text in quotes where a group number is due: a first column of "
       "row names is no part of a data file; write the file without row names (in R, row.names = FALSE)."},
      {fault(TableFault::NotANumber, 6, "\x1b[31m"),
       "Line 6 of the data file holds \\x1B[31m where a number is due; KEBO reads numbers only: write a missing "
       "value as the missing-value code, -99."},
      {fault(TableFault::NotAnInteger, 6, "2.5", "", 1),
       "Line 6 of the data file holds 2.5 where an ego is due: a record's group, ego and alter are whole numbers."},
      {fault(TableFault::Semicolon, 3, ""),
       "Line 3 of the data file separates its items with ;, which KEBO does not read: save the file with blanks, "
       "TABs or commas between items and points in decimals."},
      {fault(TableFault::ZeroCount, 1, "$NVAR:   2"),
       "Line 1 of the data file gives 0 variables ($NVAR:   2): the count stands in columns 7 to 9, as in $NVAR:  2."},
      {fault(TableFault::TooLong, 9, ""), "Line 9 of the data file is longer than 2500 characters; it cannot be read."},
      {cut, "The data file ends inside record 7."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(misfit_lines(c.line, 2, true), std::vector<std::string>{c.said});
  }
  MisfitLine typed;  // a count typed for a file without a count line
  typed.kind = TableFault::ItemCount;
  typed.line = 1;
  typed.items = "1 1 2 1 \x07";
  typed.count = 5;
  typed.record_items = 4;
  typed.every_line = 5;
  EXPECT_EQ(misfit_lines(typed, 1, false),
            (std::vector<std::string>{
                "Line 1 of the data file holds 5 items (1 1 2 1 \\x07) where a record has 4: group, ego, alter and 1 "
                "value.",
                "Every record line of the data file holds 5 items: 2 values, where the count typed was 1."}));
  MisfitLine over = typed;
  over.span = 2;
  over.count = 2;
  over.items = "5 6";
  over.record_items = 3;
  EXPECT_EQ(misfit_lines(over, 3, false),
            std::vector<std::string>{
                "Line 1 of the data file holds 2 items (5 6) where its records, each over 2 lines, hold 3 on this line."});
  EXPECT_EQ(names_misfit_line(2, 4, 5, 2),
            "The names line (line 2) holds 4 titles where the records hold 5 items; no title can be put on its "
            "column, so the variables are called Var#1 to Var#2.");
  EXPECT_EQ(names_misfit_line(2, 3, 4, 1),
            "The names line (line 2) holds 3 titles where the records hold 4 items; no title can be put on its "
            "column, so the variable is called Var#1.");
  EXPECT_EQ(empty_items_line(1, 1, 6, -99),
            "Line 6 of the data file has an empty item, read as the missing value -99.");
  EXPECT_EQ(empty_items_line(2, 1, 6, -99),
            "Line 6 of the data file has 2 empty items, read as the missing value -99.");
  EXPECT_EQ(empty_items_line(5, 4, 9, -1.5),
            "5 items of the data file are empty, on 4 lines from line 9; they are read as the missing value -1.5.");
}

TEST(RecordLines, AByteOrderMarkBeforeTheCountLineIsPassedOver) {
  for (const std::string& text : {"\xEF\xBB\xBF" + friends_text(" "), "\xEF\xBB\xBF" + friends_text(" ").substr(10)}) {
    SCOPED_TRACE(text.substr(3, 6));
    Store s(2);
    const Parsed p = parse(text, s);
    EXPECT_EQ(p.head.count_line, text.find("$NVAR") != std::string::npos);
    ASSERT_EQ(p.records.end, ParseEnd::EndOfFile);
    EXPECT_TRUE(p.records.names_line);
    EXPECT_EQ(s.varname[1], "friend");
    EXPECT_EQ(p.records.stored, 18);
  }
}

TEST(RecordLines, RecordsOverWholeLinesAreReadOnlyWhereEveryRecordIsLaidOutSo) {
  struct Case {
    const char* what;
    std::string text;
    bool read;
    int line;  // refused: the line named
  };
  const Case cases[] = {
      {"each record over two lines", "$NVAR:  2\n1 1 2\n5 6\n1 2 1\n7 8\n", true, 0},
      {"each record over three lines", "$NVAR:  2\n1 1 2\n5\n6\n1 2 1\n7\n8\n", true, 0},
      {"one record laid out otherwise", "$NVAR:  2\n1 1 2\n5 6\n1 2\n1 7 8\n", false, 4},
      {"the file ends inside a record", "$NVAR:  2\n1 1 2\n5 6\n1 2 1\n", false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s(2);
    const ParsedRecords r = parse(c.text, s).records;
    if (!c.read) {
      ASSERT_EQ(r.end, ParseEnd::Misfit);
      EXPECT_EQ(r.misfit.line, c.line);
      continue;
    }
    ASSERT_EQ(r.end, ParseEnd::EndOfFile);
    ASSERT_EQ(r.stored, 2);
    EXPECT_EQ(s.value(1, 1), 5.0);
    EXPECT_EQ(s.value(2, 1), 6.0);
    EXPECT_EQ(s.ego[2], 2);
    EXPECT_EQ(s.value(2, 2), 8.0);
  }
}

// A generated data file: its lines and what they mean.
struct Generated {
  std::vector<std::string> lines;  // without line ends
  std::string eol = "\n";
  bool bom = false;
  int nv = 0;
  bool count_line = false;
  bool names = false;
  std::size_t names_first = 0, names_last = 0;  // the names line's first and last line (from 0): a title may run over lines
  std::vector<std::string> var_names;   // 1..nv at [0..nv-1] as read
  std::vector<std::array<int, 3>> ids;  // by record
  std::vector<std::vector<double>> values;  // by record; MISSING where the cell is empty
  std::vector<int> record_line;             // by record: the line (from 1) of its values' last line
  std::vector<int> first_line;              // by record: its first line
  int empties = 0, empty_lines = 0, first_empty_line = 0;
  bool split = false;  // each record over two lines: group, ego, alter; the values
  std::string text() const {
    std::string t = bom ? "\xEF\xBB\xBF" : "";
    for (const std::string& l : lines) t += l + eol;
    return t;
  }
};

// How the items of a generated file are separated.
enum class Sep { Blanks, Tab, Comma, CommaBlank };

std::string separator(Sep sep, std::mt19937& rng) {
  switch (sep) {
    case Sep::Blanks:
      return std::string(std::uniform_int_distribution<int>(1, 3)(rng), ' ');
    case Sep::Tab:
      return "\t";
    case Sep::Comma:
      return ",";
    case Sep::CommaBlank:
      return ", ";
  }
  return " ";
}

std::string joined_items(const std::vector<std::string>& items, Sep sep, std::mt19937& rng) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : separator(sep, rng)) + items[i];
  return text;
}

// A file of 2 to 4 persons in one or two groups, 1 to MAXNV variables, the
// given separators and line ends; with cells (or quotes), value cells left
// empty at random; numbers in quotes and identifiers with zero decimals at
// random; a count line, a names line (titles plain, with blanks, in quotes
// or empty, as the separator allows; a title in quotes holding one or two
// line ends, as a spreadsheet's cell over lines), a byte-order mark at
// random; in a file of blanks, records over two lines at random.
Generated generate(std::mt19937& rng, Sep sep) {
  Generated g;
  const bool cells = sep != Sep::Blanks;
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int> tenths(-50, 150);
  g.nv = std::uniform_int_distribution<int>(1, MAXNV)(rng);
  static const char* const EOLS[] = {"\n", "\r\n", "\r"};
  g.eol = EOLS[std::uniform_int_distribution<int>(0, 2)(rng)];
  g.bom = std::uniform_int_distribution<int>(0, 5)(rng) == 0;
  g.count_line = coin(rng) == 1;
  g.names = coin(rng) == 1;
  g.split = !cells && std::uniform_int_distribution<int>(0, 3)(rng) == 0;
  // Numbers in quotes at random and empty cells as "" (python's csv.QUOTE_ALL
  // and QUOTE_NONNUMERIC), identifiers as 1.0 or 1.000 (whole numbers that
  // passed through floating point), as R's read.table reads them.
  const bool quoting = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
  const bool float_ids = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
  auto maybe_quoted = [&](std::string item) { return quoting && coin(rng) == 1 ? "\"" + item + "\"" : item; };
  if (g.count_line) g.lines.push_back("$NVAR:" + std::string(g.nv < 10 ? "  " : " ") + std::to_string(g.nv));
  if (g.names) {
    std::vector<std::string> titles = {"Group", "Ego", "Alter"};
    for (int v = 1; v <= g.nv; ++v) {
      const std::string plain = "v" + std::to_string(v);
      const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
      if (kind == 1) {
        // A title with a blank: in quotes where blanks separate; in quotes
        // over two or three lines, each line end read as a blank.
        const std::string title = "close friend " + std::to_string(v);
        std::string written = title;
        const int wraps = std::uniform_int_distribution<int>(0, 2)(rng);
        for (int w = 0; w < wraps; ++w) written[written.find(' ')] = '\n';
        titles.push_back(cells && wraps == 0 ? title : "\"" + written + "\"");
        g.var_names.push_back(title);
      } else if (kind == 2) {
        titles.push_back("\"" + plain + "\"");
        g.var_names.push_back(plain);
      } else if (kind == 3 && cells) {
        titles.emplace_back();  // an empty title: its generated name
        g.var_names.push_back("Var#" + std::to_string(v));
      } else {
        titles.push_back(plain);
        g.var_names.push_back(plain);
      }
    }
    g.names_first = g.lines.size();
    std::istringstream head(joined_items(titles, sep, rng));
    for (std::string line; std::getline(head, line);) g.lines.push_back(line);
    g.names_last = g.lines.size() - 1;
  } else {
    for (int v = 1; v <= g.nv; ++v) g.var_names.push_back(default_var_name(v));
  }
  const int groups = std::uniform_int_distribution<int>(1, 2)(rng);
  int first_person = 1;
  for (int grp = 1; grp <= groups; ++grp) {
    const int persons = std::uniform_int_distribution<int>(2, 4)(rng);
    for (int e = first_person; e < first_person + persons; ++e) {
      for (int a = first_person; a < first_person + persons; ++a) {
        if (a == e) continue;
        std::vector<std::string> ids;
        for (int id : {grp, e, a}) {
          static const char* const DECIMALS[] = {"", ".0", ".000"};
          ids.push_back(maybe_quoted(std::to_string(id) +
                                     (float_ids ? DECIMALS[std::uniform_int_distribution<int>(0, 2)(rng)] : "")));
        }
        std::vector<std::string> items;
        std::vector<double> vals;
        int line_empties = 0;
        for (int v = 1; v <= g.nv; ++v) {
          if ((cells || quoting) && std::uniform_int_distribution<int>(0, 5)(rng) == 0) {
            items.emplace_back(quoting ? "\"\"" : "");
            vals.push_back(MISSING);
            ++line_empties;
            continue;
          }
          const int t = tenths(rng);
          std::string item = std::to_string(t / 10);
          if (t % 10 != 0) item = (t < 0 && t > -10 ? "-" : "") + item + "." + std::to_string(std::abs(t % 10));
          items.push_back(maybe_quoted(item));
          vals.push_back(std::stod(item));
        }
        g.first_line.push_back(static_cast<int>(g.lines.size()) + 1);
        if (g.split) {
          g.lines.push_back(joined_items(ids, sep, rng));
          g.lines.push_back(joined_items(items, sep, rng));
        } else {
          ids.insert(ids.end(), items.begin(), items.end());
          g.lines.push_back(joined_items(ids, sep, rng));
        }
        g.record_line.push_back(static_cast<int>(g.lines.size()));
        g.ids.push_back({grp, e, a});
        g.values.push_back(vals);
        if (line_empties > 0) {
          if (g.empty_lines == 0) g.first_empty_line = g.record_line.back();
          g.empties += line_empties;
          ++g.empty_lines;
        }
      }
    }
    first_person += persons;
  }
  return g;
}

void expect_read_as_meant(const Generated& g, const std::string& text) {
  Store s(g.nv);
  const ParsedRecords r = parse(text, s).records;
  ASSERT_EQ(r.end, ParseEnd::EndOfFile);
  ASSERT_EQ(r.stored, static_cast<int>(g.ids.size()));
  EXPECT_EQ(r.empty_items, g.empties);
  EXPECT_EQ(r.empty_lines, g.empty_lines);
  EXPECT_EQ(r.first_empty_line, g.first_empty_line);
  EXPECT_EQ(r.longer_records, 0);
  EXPECT_EQ(r.names_line, g.names);
  for (int v = 1; v <= g.nv; ++v) EXPECT_EQ(s.varname[static_cast<std::size_t>(v)], g.var_names[static_cast<std::size_t>(v - 1)]);
  for (int d = 1; d <= r.stored; ++d) {
    const auto k = static_cast<std::size_t>(d - 1);
    ASSERT_EQ(s.comid[k + 1], g.ids[k][0]) << d;
    ASSERT_EQ(s.ego[k + 1], g.ids[k][1]) << d;
    ASSERT_EQ(s.alter[k + 1], g.ids[k][2]) << d;
    for (int v = 1; v <= g.nv; ++v) ASSERT_EQ(s.value(v, d), g.values[k][static_cast<std::size_t>(v - 1)]) << d;
  }
}

// The file refused at LINE: nothing of it read.
void expect_refused(const Generated& g, const std::string& text, int line, TableFault::Kind kind) {
  Store s(g.nv);
  const ParsedRecords r = parse(text, s).records;
  ASSERT_EQ(r.end, ParseEnd::Misfit) << text;
  EXPECT_EQ(r.misfit.kind, kind) << text;
  EXPECT_EQ(r.misfit.line, line);
  EXPECT_EQ(r.stored, 0);
}

// The fault of a record line of one item more: R's row name where its one
// quoted item opens it, else the count of its items.
TableFault::Kind one_item_more(const Generated& g, const std::string& l) {
  const bool row_name = !g.split && l[0] == '"' && std::count(l.begin(), l.end(), '"') == 2;
  return row_name ? TableFault::QuotedFirst : TableFault::ItemCount;
}

// The file G as R or pandas writes it with its rows' names, cut to some
// rows and sorted (as d[order(d$alter, d$ego), ] is): the records sorted by
// alter, then ego, each opened by its place among the records as written
// before, from 0 or 1 with gaps (rows left out), quoted under an empty
// quoted title (R's write.csv, write.table(col.names = NA)), bare under no
// title of its own (write.table(quote = FALSE)), or bare under an empty
// head cell (pandas' to_csv, in a TAB or CSV file).
std::string with_row_names(const Generated& g, std::mt19937& rng, Sep sep) {
  const std::string s = sep == Sep::Blanks ? " " : sep == Sep::Tab ? "\t" : ",";
  const int form = std::uniform_int_distribution<int>(0, sep == Sep::Blanks ? 1 : 2)(rng);
  std::vector<std::string> lines(g.lines.begin(), g.lines.begin() + static_cast<std::ptrdiff_t>(g.names_last) + 1);
  if (form == 0) lines[g.names_first] = "\"\"" + s + lines[g.names_first];
  if (form == 2) lines[g.names_first] = s + lines[g.names_first];
  std::vector<int> names(g.ids.size());
  int name = std::uniform_int_distribution<int>(0, 1)(rng);
  for (int& n : names) {
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) name += std::uniform_int_distribution<int>(1, 3)(rng);
    n = name++;
  }
  std::vector<std::size_t> order(g.ids.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::make_pair(g.ids[a][2], g.ids[a][1]) < std::make_pair(g.ids[b][2], g.ids[b][1]);
  });
  for (const std::size_t k : order) {
    const std::string n = std::to_string(names[k]);
    lines.push_back((form == 0 ? "\"" + n + "\"" : n) + s + g.lines[static_cast<std::size_t>(g.record_line[k] - 1)]);
  }
  std::string t = g.bom ? "\xEF\xBB\xBF" : "";
  for (const std::string& l : lines) t += l + g.eol;
  return t;
}

// A title as the names line gives it: its quotes taken off.
std::string unquoted_title(const std::string& title) {
  return title.size() >= 2 && title.front() == '"' ? title.substr(1, title.size() - 2) : title;
}

void generated_family(unsigned seed, int files) {
  std::mt19937 rng(seed);
  for (int f = 0; f < files; ++f) {
    const Sep sep = static_cast<Sep>(f % 4);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(f));
    const Generated g = generate(rng, sep);
    SCOPED_TRACE(g.text());
    expect_read_as_meant(g, g.text());
    if (::testing::Test::HasFatalFailure()) return;
    // Written with its rows' names: refused at its first record line.
    if (g.names && !g.split && std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
      const std::string named = with_row_names(g, rng, sep);
      SCOPED_TRACE(named);
      expect_refused(g, named, static_cast<int>(g.names_last) + 2, TableFault::RowNames);
    }

    // One change at a record's value line: NA, a decimal comma, a value left
    // out, a value too many; refused at that line. Every line a value more
    // (a column more than the count) is read for the count.
    // (Not the first record of a file whose records run over lines: that
    // record shows the layout.)
    const std::size_t k = std::uniform_int_distribution<std::size_t>(g.split ? 1 : 0, g.ids.size() - 1)(rng);
    const int line = g.record_line[k];
    const std::size_t at = static_cast<std::size_t>(line - 1);
    const std::string sep_text = sep == Sep::Blanks ? " " : sep == Sep::Tab ? "\t" : ",";
    Generated changed = g;
    std::string& l = changed.lines[at];
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
      case 0:
        // NA in place of the last value.
        l = g.lines[at].substr(0, g.lines[at].find_last_of(sep == Sep::Blanks ? " " : sep_text) + 1) + "NA";
        expect_refused(g, changed.text(), line, TableFault::NotANumber);
        break;
      case 1:
        l = g.lines[at].substr(0, g.lines[at].find_last_of(sep == Sep::Blanks ? " " : sep_text) + 1) + "3,25";
        expect_refused(g, changed.text(), line,
                       sep == Sep::Comma || sep == Sep::CommaBlank ? one_item_more(g, l) : TableFault::DecimalComma);
        break;
      case 2: {
        // The last value left out, its separator with it (R's na = "" in a
        // file of blanks); a record over lines loses its line's last item.
        const std::size_t cut = g.lines[at].find_last_of(sep == Sep::Blanks ? " " : sep_text);
        if (cut == std::string::npos) {
          // A value line of one item: the line goes, and the file is laid out otherwise.
          break;
        }
        std::size_t keep = cut;
        while (keep > 0 && g.lines[at][keep - 1] == ' ') --keep;
        l = g.lines[at].substr(0, keep);
        expect_refused(g, changed.text(), line, TableFault::ItemCount);
        break;
      }
      case 3:
        l += sep_text + "7";
        if (g.ids.size() == 1 && !g.split) break;  // every line longer: read for the count
        expect_refused(g, changed.text(), line, one_item_more(g, l));
        break;
      default: {
        if (g.split) break;
        for (std::size_t r = 0; r < g.ids.size(); ++r) {
          changed.lines[static_cast<std::size_t>(g.record_line[r] - 1)] += sep_text + "7";
        }
        if (g.names) changed.lines[g.names_last] += sep_text + "extra";
        Store s(g.nv);
        const ParsedRecords r = parse(changed.text(), s).records;
        ASSERT_EQ(r.end, ParseEnd::EndOfFile);
        EXPECT_EQ(r.longer_records, static_cast<int>(g.ids.size()));
        for (int d = 1; d <= r.stored; ++d) {
          for (int v = 1; v <= g.nv; ++v) {
            EXPECT_EQ(s.value(v, d), g.values[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(v - 1)]);
          }
        }
        for (int v = 1; v <= g.nv; ++v) {
          EXPECT_EQ(s.varname[static_cast<std::size_t>(v)], g.var_names[static_cast<std::size_t>(v - 1)]);
        }
        break;
      }
    }
  }
}

// The record lines of G (each one line) each opened by FIRST(k, line) for
// record k, under G's lines before its records, whose names line (if any)
// opens with HEAD; in the order ORDER (by record from 0).
std::string with_first_item(const Generated& g, const std::string& head, const std::vector<std::size_t>& order,
                            const std::function<std::string(std::size_t, const std::string&)>& first) {
  const std::size_t before = static_cast<std::size_t>(g.first_line[0] - 1);
  std::vector<std::string> lines(g.lines.begin(), g.lines.begin() + static_cast<std::ptrdiff_t>(before));
  if (g.names) lines[g.names_first] = head + lines[g.names_first];
  for (const std::size_t k : order) {
    lines.push_back(first(k, g.lines[static_cast<std::size_t>(g.record_line[k] - 1)]));
  }
  std::string t = g.bom ? "\xEF\xBB\xBF" : "";
  for (const std::string& l : lines) t += l + g.eol;
  return t;
}

// The records of G in their order, or sorted by alter, then ego (as R's
// d[order(d$alter, d$ego), ] and pandas' sort_values(["alter", "ego"])
// sort them), at random.
std::vector<std::size_t> some_order(const Generated& g, std::mt19937& rng) {
  std::vector<std::size_t> order(g.ids.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  if (std::uniform_int_distribution<int>(0, 1)(rng) == 1) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::make_pair(g.ids[a][2], g.ids[a][1]) < std::make_pair(g.ids[b][2], g.ids[b][1]);
    });
  }
  return order;
}

// Each generated file read as meant, then written again as R and pandas
// write it after a round trip and as a spreadsheet's user labels it: its
// rows' numbers kept as a first column under a title of their own (R's X,
// pandas' Unnamed: 0, index, a named index id) or, without a names line, as
// R's write.table(col.names = FALSE) writes them, from 0 or 1, with gaps,
// sorted or not: refused at the first record line as row numbers; its
// group numbers written as labels (A, B; in quotes or not): refused there as
// group labels; its group column titled id: read as meant.
void first_column_family(unsigned seed, int files) {
  std::mt19937 rng(seed);
  for (int f = 0; f < files; ++f) {
    const Sep sep = static_cast<Sep>(f % 4);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(f));
    const Generated g = generate(rng, sep);
    if (g.split) continue;
    SCOPED_TRACE(g.text());
    expect_read_as_meant(g, g.text());
    if (::testing::Test::HasFatalFailure()) return;
    const std::string s = sep == Sep::Blanks ? " " : sep == Sep::Tab ? "\t" : sep == Sep::Comma ? "," : ", ";
    const int first_record = g.first_line[0];

    // Row numbers under a title of their own, or without a names line.
    static const char* const TITLES[] = {"X", "\"X\"", "Unnamed: 0", "index", "id"};
    std::string title = TITLES[std::uniform_int_distribution<int>(0, 4)(rng)];
    if (sep == Sep::Blanks && title.find(' ') != std::string::npos) title = "\"" + title + "\"";
    std::vector<int> numbers(g.ids.size());
    int number = std::uniform_int_distribution<int>(0, 1)(rng);
    for (int& n : numbers) {
      if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) number += std::uniform_int_distribution<int>(1, 3)(rng);
      n = number++;
    }
    const bool quoted = !g.names && std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    const std::string numbered = with_first_item(g, title + s, some_order(g, rng), [&](std::size_t k, const std::string& l) {
      const std::string n = std::to_string(numbers[k]);
      return (quoted ? "\"" + n + "\"" : n) + s + l;
    });
    {
      SCOPED_TRACE(numbered);
      Store st(g.nv);
      const Parsed p = parse(numbered, st);
      EXPECT_EQ(p.records.misfit.kind, TableFault::RowNumbers);
      EXPECT_EQ(p.records.misfit.line, first_record);
      EXPECT_EQ(p.records.misfit.title, g.names ? unquoted_title(title) : "");
      EXPECT_EQ(p.records.stored, 0);
    }

    // The group numbers written as labels.
    const bool quote_labels = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    const std::string labelled = with_first_item(g, "", some_order(g, rng), [&](std::size_t k, const std::string& l) {
      const std::string label = g.ids[k][0] == 1 ? "A" : "B";
      const std::size_t end = l.find_first_of(sep == Sep::Blanks ? " " : sep == Sep::Tab ? "\t" : ",");
      return (quote_labels ? "\"" + label + "\"" : label) + l.substr(end);
    });
    {
      SCOPED_TRACE(labelled);
      Store st(g.nv);
      const Parsed p = parse(labelled, st);
      EXPECT_EQ(p.records.misfit.kind, TableFault::GroupLabels);
      EXPECT_EQ(p.records.misfit.line, first_record);
    }

    // The group column titled id: read as meant.
    if (g.names) {
      std::string titled = g.text();
      const std::size_t at = titled.find("Group");
      ASSERT_NE(at, std::string::npos);
      titled.replace(at, 5, "id");
      expect_read_as_meant(g, titled);
    }
  }
}

TEST(RecordLines, GeneratedFirstColumnsAreJudgedByWhatTheyHold) {
  first_column_family(/*seed=*/20261217u, 300);
}

TEST(RecordLines, ASecondFamilyOfFirstColumnsDrawnAfterTheRuleWasDone) {
  first_column_family(/*seed=*/406732512u, 300);
}

TEST(RecordLines, GeneratedFilesAreReadAsTheyMean) {
  generated_family(/*seed=*/20261216u, 400);
}

TEST(RecordLines, ASecondFamilyDrawnAfterTheReaderWasDone) {
  generated_family(/*seed=*/1987684605u, 400);
}

}  // namespace
}  // namespace kebo
