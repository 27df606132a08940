#include "data/record_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "data/record_store.h"
#include "support/late_answer_study.h"
#include "kebo_limits.h"
#include "platform/console.h"

namespace kebo {
namespace {

constexpr int NV = 2;  // variables per record in these files

// A small store of NV variables for the parser to fill.
struct Arrays : testing::RecordStore {
  explicit Arrays(int maxrec) : RecordStore(NV, maxrec) {}
};

struct Parsed {
  DataFileHead head;
  ParsedRecords records;
};

// Parses `text` as GETDATA would after its questions: NV variables, `lines`
// record lines at most, a store of `maxrec` records.
Parsed parse(const std::string& text, Arrays& a, int maxrec = 20, int lines = 100) {
  std::istringstream in(text);
  DataFileParser parser(in);
  Parsed p;
  p.head = parser.head();
  RecordRequest request;
  request.NVARS = NV;
  request.MAXREC = maxrec;
  request.MAXVAR = NV;
  request.lines = lines;
  p.records = parser.records(request, a.view());
  return p;
}

std::vector<ParseEvent::Kind> kinds(const ParsedRecords& r) {
  std::vector<ParseEvent::Kind> k;
  for (const ParseEvent& e : r.events) k.push_back(e.kind);
  return k;
}

TEST(RecordParser, ReadsAStreamIntoRecordsNamesAndAStatusWithoutDialogue) {
  ScriptConsole script;  // nothing may be shown, logged or asked
  Arrays a(20);
  Parsed p = parse("$NVAR:  2\r\nGroup Ego Alter like trust\n1 1 2 5 0.5\n1 1 1 7 8\n1 2 1 6 1.5\n3 4 5 1 2\n", a);
  EXPECT_TRUE(p.head.count_line);
  EXPECT_EQ(p.head.count, 2);
  const ParsedRecords& r = p.records;
  EXPECT_EQ(r.end, ParseEnd::EndOfFile);
  EXPECT_TRUE(r.names_line);
  EXPECT_TRUE(r.names_read);
  EXPECT_EQ(a.varname[1], "like");
  EXPECT_EQ(a.capsname[2], "TRUST");
  EXPECT_EQ(r.stored, 3);  // the self-pair record takes no place
  EXPECT_EQ(r.lines, 4);
  EXPECT_EQ(r.groups, 2);
  EXPECT_EQ(r.low_group, 1);
  EXPECT_EQ(r.high_group, 3);
  EXPECT_EQ(a.vars[2], 6.0);
  EXPECT_EQ(a.vars[3], 1.5);
  EXPECT_EQ(a.comid[3], 3);
  EXPECT_TRUE(a.diagread[1]);
  EXPECT_EQ(a.diags[0], 7.0);
  EXPECT_EQ(a.diags[MAXID], 8.0);
  EXPECT_TRUE(a.groupin[3]);
  EXPECT_EQ(kinds(r), (std::vector<ParseEvent::Kind>{ParseEvent::DIAGONALS, ParseEvent::SLASH}));
  EXPECT_TRUE(script.screen_lines().empty());
  EXPECT_TRUE(script.log_lines().empty());
}

TEST(RecordParser, HowAParseEnds) {
  struct Case {
    const char* name;
    std::string text;
    int maxrec, lines;
    ParseEnd end;
    int stored, read_lines;
    std::vector<ParseEvent::Kind> events;
  };
  const std::string long_line = "1 2 1 " + std::string(DATA_LINE_LIMIT, '5') + " 6\n";
  const Case cases[] = {
      {"empty after the count line", "$NVAR:  2\n", 20, 100, ParseEnd::Empty, 0, 0, {}},
      {"first group above the limit", "101 1 2 3 4\n", 20, 100, ParseEnd::FirstGroup, 0, 0, {}},
      // A file that cannot be read as it means: nothing of it is read.
      {"an unreadable value", "1 1 2 3 4\n1 2 1 x 4\n", 20, 100, ParseEnd::Misfit, 0, 0, {}},
      {"two commas in a file of blanks", "1 1 2 3 4\n1,,2 1 3 4\n", 20, 100, ParseEnd::Misfit, 0, 0, {}},
      {"a line too long", "1 1 2 3 4\n" + long_line, 20, 100, ParseEnd::TooLong, 0, 0, {}},
      // A store of one record: identifier 2 lies above it, and a self-pair
      // record is still taken once the store is full.
      {"a full store",
       "1 1 2 3 4\n1 2 2 0 0\n1 2 1 3 4\n",
       1,
       100,
       ParseEnd::StoreFull,
       1,
       2,
       {ParseEvent::DIAGONALS, ParseEvent::SLASH}},
      // The record of a group out of range is not read, nor its group held.
      {"a group above 99", "1 1 2 3 4\n100 2 1 3 4\n", 20, 100, ParseEnd::GroupRange, 1, 1, {ParseEvent::SLASH}},
      // After a names line the first record's group is checked like any
      // other, -99 included.
      {"a first group of -99 after names",
       "G E A x y\n-99 1 2 3 4\n",
       20,
       100,
       ParseEnd::GroupRange,
       0,
       0,
       {}},
      {"an identifier above the store",
       "1 1 2 3 4\n1 2 99 3 4\n",
       20,
       100,
       ParseEnd::EndOfFile,
       2,
       2,
       {ParseEvent::SLASH}},
      // A person below 1 refuses the file at its line (the table's layout).
      {"an identifier below 1", "1 0 2 3 4\n1 2 99 3 4\n", 20, 100, ParseEnd::Misfit, 0, 0, {}},
      {"fewer lines asked than the file holds", "1 1 2 3 4\n1 2 1 3 4\n", 20, 1, ParseEnd::AllRead, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrays a(c.maxrec);
    ParsedRecords r = parse(c.text, a, c.maxrec, c.lines).records;
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.stored, c.stored);
    EXPECT_EQ(r.lines, c.read_lines);
    EXPECT_EQ(kinds(r), c.events);
  }
  // What the ends show: the record that stopped the load stands after the
  // stored ones, and a line too long gives its number.
  Arrays a(1);
  ParsedRecords full = parse("1 1 2 3 4\n1 2 1 3 4\n", a, 1).records;
  EXPECT_EQ(full.end, ParseEnd::StoreFull);
  EXPECT_EQ(a.ego[2], 2);
  EXPECT_EQ(a.alter[2], 1);
  Arrays b(20);
  ParsedRecords longer = parse("1 1 2 3 4\n" + long_line, b).records;
  EXPECT_EQ(longer.misfit.line, 2);
  Arrays c(20);
  ParsedRecords range = parse("1 1 2 3 4\n100 2 1 3 4\n", c).records;
  EXPECT_EQ(range.bad_group, 100);
  Arrays d(20);
  EXPECT_TRUE(parse("1 1 2 3 4\n1 2 1 3 4\n", d, 20, 1).records.more);
}

TEST(RecordParser, DefaultNamesFollowTheTemplate) {
  struct Case {
    int n;
    const char* name;
  };
  for (Case c : {Case{1, "Var001"}, Case{9, "Var009"}, Case{42, "Var042"}, Case{100, "Var100"}}) {
    EXPECT_EQ(default_var_name(c.n), c.name);
  }
}

TEST(RecordParser, NamesLineTitlesAreSplitAsTheRecordsAre) {
  struct Case {
    std::string line;
    std::string record;  // the record line after it
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"Group Ego Alter like trust", "1 1 2 3 4", {"Group", "Ego", "Alter", "like", "trust"}},
      {"Group\tEgo \t Alter\tlike   trust  \t ", "1 1 2 3 4", {"Group", "Ego", "Alter", "like", "trust"}},
      {"   g e a x y", "1 1 2 3 4", {"g", "e", "a", "x", "y"}},  // leading blanks: no empty first title
      // A TAB file: a title may hold blanks, or be empty.
      {"g\te\ta\tclose friend\t", "1\t1\t2\t3\t4", {"g", "e", "a", "close friend", ""}},
      {"g,e,a,close friend,talk often", "1,1,2,3,4", {"g", "e", "a", "close friend", "talk often"}},
      {"\"g\",\"e\",\"a\",\"close friend\",\"x, y\"", "1,1,2,3,4", {"g", "e", "a", "close friend", "x, y"}},
      {"g e a \"close friend\" \"say \"\"hi\"\"\"", "1 1 2 3 4", {"g", "e", "a", "close friend", "say \"hi\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::istringstream in(c.line + "\n" + c.record + "\n");
    const DataTable t = read_data_table(in, 100);
    EXPECT_EQ(t.fault.kind, TableFault::None);
    EXPECT_TRUE(t.names);
    EXPECT_EQ(t.titles, c.titles);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].count, 5u);
  }
  // A names line alone (a file saved without records) may hold ';' in its
  // titles: no records are separated by it.
  std::istringstream alone("$NVAR:  1\nGroup Ego Alter a;b\n");
  const DataTable t = read_data_table(alone, 100);
  EXPECT_EQ(t.fault.kind, TableFault::None);
  EXPECT_EQ(t.titles, (std::vector<std::string>{"Group", "Ego", "Alter", "a;b"}));
}

// A study larger than the table keeps (25 001 records with a count line),
// whose group 1 has a late answer as the file's last line (30 462 records,
// late_answer_study): a load stopped at a count typed, or at the store's
// limit, has group 1 among the groups with records past the stop, with
// every group after the stop; so with records over two lines.
TEST(RecordParser, TheGroupsPastAStopAreThoseOfTheWholeFile) {
  for (const bool two_lines : {false, true}) {
    SCOPED_TRACE(two_lines);
    const std::string text = "$NVAR:  2\n" + testing::late_answer_study("1 2", two_lines);
    struct Case {
      const char* name;
      int lines;
      ParseEnd end;
    };
    for (const Case& c : {Case{"89 records asked", 89, ParseEnd::AllRead},
                          Case{"the store's limit", MAXDYADS + MAXID, ParseEnd::StoreFull}}) {
      SCOPED_TRACE(c.name);
      Arrays a(MAXDYADS);
      const Parsed p = parse(text, a, MAXDYADS, c.lines);
      ASSERT_EQ(p.records.end, c.end);
      std::vector<int> past;  // the groups of the records past the stop, ascending, once each
      for (const FileRecord& r : p.records.past) past.push_back(r.G);
      std::sort(past.begin(), past.end());
      past.erase(std::unique(past.begin(), past.end()), past.end());
      // At the store's limit, record 15 001 is group 19's (11 records of
      // group 1, then 870 of each group).
      std::vector<int> want = {1};
      for (int g = c.lines == 89 ? 2 : 19; g <= 36; ++g) want.push_back(g);
      EXPECT_EQ(past, want);
      // The late answer, record 30 462, past the table's bound: with its line
      // (the count line first, then one line a record, or two).
      ASSERT_FALSE(p.records.past.empty());
      EXPECT_EQ(p.records.past.back(), (FileRecord{1, 4, 3, two_lines ? 2 * 30462 : 30462 + 1}));
      EXPECT_EQ(p.records.past.size(), static_cast<std::size_t>(30462 - p.records.lines));
    }
  }
}

// Self-pair records are records of their groups: each kept with its group
// number and line, its values in DIAGS when it is its person's only one, and
// apart when the person has two; those past a stop are among the records
// past it.
TEST(RecordParser, SelfPairRecordsAreKeptWithTheirGroupsAndLines) {
  const std::string text =
      "$NVAR:  2\n"
      "1 1 1 7 8\n1 1 2 5 0\n1 2 1 6 1\n1 2 2 9 9\n"  // lines 2-5
      "2 3 3 1 2\n2 3 4 1 1\n2 4 3 0 0\n2 3 3 4 4\n"  // lines 6-9: person 3's self record twice
      "2 4 4 3 3\n";                                    // line 10
  for (const int lines : {100, 6}) {
    SCOPED_TRACE(lines);
    Arrays a(20);
    std::vector<SelfRecord> selfrecs;
    std::vector<double> spare;
    RecordArrays out = a.view();
    out.SELFRECS = &selfrecs;
    out.SPARESELF = &spare;
    std::istringstream in(text);
    DataFileParser parser(in);
    RecordRequest request;
    request.NVARS = NV;
    request.MAXREC = 20;
    request.MAXVAR = NV;
    request.lines = lines;
    request.missing = -99.0;
    const ParsedRecords r = parser.records(request, out);
    std::vector<FileRecord> kept;
    for (const SelfRecord& s : selfrecs) kept.push_back(s.REC);
    if (lines == 6) {
      // Six records read: the rest, self records among them, lies past the stop.
      EXPECT_EQ(kept, (std::vector<FileRecord>{{1, 1, 1, 2}, {1, 2, 2, 5}, {2, 3, 3, 6}}));
      EXPECT_EQ(r.past, (std::vector<FileRecord>{{2, 4, 3, 8}, {2, 3, 3, 9}, {2, 4, 4, 10}}));
      EXPECT_TRUE(a.diagread[3]);
      EXPECT_EQ(a.diags[2], 1.0);
      continue;
    }
    EXPECT_TRUE(r.past.empty());
    EXPECT_EQ(kept, (std::vector<FileRecord>{{1, 1, 1, 2}, {1, 2, 2, 5}, {2, 3, 3, 6}, {2, 3, 3, 9}, {2, 4, 4, 10}}));
    // Person 3 has two: neither is its value, each is kept as the file has it.
    EXPECT_FALSE(a.diagread[3]);
    EXPECT_EQ(a.diags[2], -99.0);
    EXPECT_EQ(a.diags[2 + MAXID], -99.0);
    ASSERT_EQ(spare.size(), 2u * MAXVARS);
    EXPECT_EQ(selfrecs[2].SPARE, 0);
    EXPECT_EQ(selfrecs[3].SPARE, 1);
    EXPECT_EQ(spare[0], 1.0);
    EXPECT_EQ(spare[MAXVARS + 1], 4.0);
    EXPECT_TRUE(a.diagread[4]);
    EXPECT_EQ(a.diags[3 + MAXID], 3.0);
    EXPECT_FALSE(a.diagread[5]);
  }
}

}  // namespace
}  // namespace kebo
