// The data file's record lines as spreadsheets, R and editors write them:
// each line one record, an empty TAB- or comma-separated cell read as
// missing and counted, a line whose items are not one record's (a missing
// item, a decimal comma, a count line that does not fit) named by its number
// and what it holds, and a UTF-8 byte-order mark passed over. The rules are
// checked on a table of cases and on generated files (random numbers of
// variables, separators and empty items) against what each file means.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/record_parser.h"
#include "kebo_limits.h"
#include "platform/console.h"

namespace kebo {
namespace {

constexpr double MISSING = -99.0;  // the missing-value code the parser is given
constexpr int MAXNV = 6;           // variables of the generated files at most

// A small store for the parser to fill, of NV variables.
struct Store {
  int nv;
  std::vector<int> comid, ego, alter;
  std::vector<double> vars, diags;
  std::array<bool, MAXID + 1> diagread{};
  std::array<bool, MAXGROUPS + 1> groupin{};
  std::array<std::string, MAXNV + 1> varname, capsname;
  explicit Store(int NV, int maxrec = 200)
      : nv(NV),
        comid(static_cast<std::size_t>(maxrec) + 2),
        ego(comid.size()),
        alter(comid.size()),
        vars(static_cast<std::size_t>(NV) * comid.size()),
        diags(static_cast<std::size_t>(MAXID) * NV) {}
  RecordArrays view() {
    return {comid.data(),
            ego.data(),
            alter.data(),
            MatrixView<double>(vars.data(), nv),
            MatrixView<double>(diags.data(), MAXID),
            diagread.data(),
            groupin.data(),
            varname.data(),
            capsname.data()};
  }
  // Value v (from 1) of record d (from 1).
  double value(int v, int d) const {
    return vars[static_cast<std::size_t>(d - 1) * static_cast<std::size_t>(nv) + static_cast<std::size_t>(v - 1)];
  }
};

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
  request.MAXREC = static_cast<int>(s.comid.size()) - 2;
  request.MAXVAR = s.nv;
  request.MAXGRP = MAXGROUPS;
  request.lines = 10000;
  request.count_line = p.head.count_line;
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

// friends.dat's text with SEP between the items (`$NVAR:` and names lines
// as in the file), record K's (from 1) line replaced by LINE when given.
std::string friends_text(const std::string& sep, int k = 0, const std::string& line = "") {
  std::string text = "$NVAR:  2\nGroup" + sep + "Ego" + sep + "Alter" + sep + "friend" + sep + "talk\n";
  for (std::size_t i = 0; i < FRIENDS.size(); ++i) {
    const Rec& r = FRIENDS[i];
    if (static_cast<int>(i) + 1 == k) {
      text += line + "\n";
      continue;
    }
    auto n = [](double x) { return std::to_string(static_cast<int>(x)); };
    text += n(r.g) + sep + n(r.e) + sep + n(r.a) + sep + n(r.friend_) + sep + n(r.talk) + "\n";
  }
  return text;
}

TEST(RecordLines, SpreadsheetFilesAreReadAsTheyMeanOrRefusedAtTheirLine) {
  // Record k of friends.dat stands on line k + 2 (after the count and names lines).
  struct Case {
    const char* what;
    std::string text;
    ParseEnd end;
    int missing_record = 0;   // the record whose value is read as missing (0: none)
    int missing_var = 0;      // and which variable
    int empty_items = 0;      // empty items counted
    int first_empty_line = 0;
    int misfit_line = 0;      // Misfit: the line named
    int misfit_count = 0;     // and its items
    std::string decimal{};    // and its decimal-comma item
    int empty_id = 0;         // and its empty identifier
    int every_line = 0;       // and the items every record line holds
  };
  const Case cases[] = {
      {"friends.dat as it is", friends_text(" "), ParseEnd::EndOfFile},
      {"TAB-separated", friends_text("\t"), ParseEnd::EndOfFile},
      // write.table(sep = "\t", na = ""): FRIEND of record 1 2 3 (line 6) empty.
      {"an empty TAB cell", friends_text("\t", 4, "1\t2\t3\t\t3"), ParseEnd::EndOfFile, 4, 1, 1, 6},
      {"an empty last TAB cell", friends_text("\t", 18, "2\t7\t6\t1\t"), ParseEnd::EndOfFile, 18, 2, 1, 20},
      {"a CSV empty item", friends_text(",", 4, "1,2,3,,3"), ParseEnd::EndOfFile, 4, 1, 1, 6},
      {"a CSV empty last item", friends_text(",", 4, "1,2,3,1,"), ParseEnd::EndOfFile, 4, 2, 1, 6},
      // TABs in a run that still leaves one record's items: alignment, no empty cell.
      {"TABs aligning", friends_text(" ", 4, "1\t\t2\t\t3\t1\t3"), ParseEnd::EndOfFile},
      {"a decimal comma", friends_text(" ", 2, "1 1 3 0 0,5"), ParseEnd::Misfit, 0, 0, 0, 0, 4, 6, "0,5"},
      {"a decimal comma in a TAB file", friends_text("\t", 7, "2\t4\t5\t1\t6,25"), ParseEnd::Misfit, 0, 0, 0, 0, 9,
       6, "6,25"},
      {"an item left out", friends_text(" ", 4, "1 2 3 3"), ParseEnd::Misfit, 0, 0, 0, 0, 6, 4},
      {"an empty TAB cell of the ego", friends_text("\t", 4, "1\t\t3\t1\t3"), ParseEnd::Misfit, 0, 0, 0, 0, 6, 4, "",
       2},
      {"the last line short", friends_text(" ", 18, "2 7 6 1"), ParseEnd::EndOfFile},  // cut: said as such
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s(2);
    const Parsed p = parse(c.text, s);
    const ParsedRecords& r = p.records;
    ASSERT_EQ(r.end, c.end);
    EXPECT_EQ(r.empty_items, c.empty_items);
    EXPECT_EQ(r.first_empty_line, c.first_empty_line);
    if (c.end == ParseEnd::Misfit) {
      EXPECT_EQ(r.misfit.line, c.misfit_line);
      EXPECT_EQ(r.misfit.count, c.misfit_count);
      EXPECT_EQ(r.misfit.decimal, c.decimal);
      EXPECT_EQ(r.misfit.empty_id, c.empty_id);
      EXPECT_EQ(r.misfit.record_items, 5);
      EXPECT_EQ(r.stored, c.misfit_line - 3);  // the records before it
      continue;
    }
    const bool cut = std::string(c.what) == "the last line short";
    ASSERT_EQ(r.stored, cut ? 17 : 18);
    EXPECT_EQ(r.cut_record, cut ? 18 : 0);
    EXPECT_EQ(s.varname[1], "friend");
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

TEST(RecordLines, ACountLineThatDoesNotFitTheLinesIsNamedNotReadAcrossThem) {
  // friends.dat with "$NVAR:  3": every line holds 5 items where a record has 6.
  std::string text = friends_text(" ");
  text.replace(0, 9, "$NVAR:  3");
  Store s(3);
  const ParsedRecords r = parse(text, s).records;
  ASSERT_EQ(r.end, ParseEnd::Misfit);
  EXPECT_EQ(r.misfit.line, 3);
  EXPECT_EQ(r.misfit.items, "1 1 2 1 5");
  EXPECT_EQ(r.misfit.every_line, 5);
  EXPECT_EQ(r.stored, 0);
  EXPECT_EQ(r.longer_records, 0);  // no "holds more" line can follow
  EXPECT_EQ(misfit_lines(r.misfit, 3, true),
            (std::vector<std::string>{
                "Line 3 of the data file holds 5 items (1 1 2 1 5) where a record has 6: group, ego, alter and 3 "
                "values.",
                "Every record line of the data file holds 5 items: 2 values, where its $NVAR: line gives 3."}));
}

TEST(RecordLines, TheLinesThatSayWhatWasMet) {
  MisfitLine decimal;
  decimal.line = 4;
  decimal.decimal = "0,5";
  EXPECT_EQ(misfit_lines(decimal, 2, true),
            std::vector<std::string>{"Line 4 of the data file holds 0,5: decimals are written with a point."});
  MisfitLine ego;
  ego.line = 6;
  ego.items = "1 3 1 3";
  ego.empty_id = 2;
  EXPECT_EQ(misfit_lines(ego, 2, true),
            std::vector<std::string>{
                "Line 6 of the data file has no ego (1 3 1 3): a record's group, ego and alter cannot be missing."});
  MisfitLine typed;  // a count typed for a file without a count line
  typed.line = 1;
  typed.items = "1 1 2 1 5";
  typed.count = 5;
  typed.record_items = 4;
  typed.every_line = 5;
  EXPECT_EQ(misfit_lines(typed, 1, false),
            (std::vector<std::string>{
                "Line 1 of the data file holds 5 items (1 1 2 1 5) where a record has 4: group, ego, alter and 1 "
                "value.",
                "Every record line of the data file holds 5 items: 2 values, where the count typed was 1."}));
  EXPECT_EQ(empty_items_line(1, 1, 6, -99),
            "Line 6 of the data file has an empty item, read as the missing value -99.");
  EXPECT_EQ(empty_items_line(2, 1, 6, -99),
            "Line 6 of the data file has 2 empty items, read as the missing value -99.");
  EXPECT_EQ(empty_items_line(5, 4, 9, -1.5),
            "5 items of the data file are empty, on 4 lines from line 9; they are read as the missing value -1.5.");
  EXPECT_EQ(longer_lines_line(1, 7, 6, 5),
            "Line 7 of the data file holds 6 items where a record has 5; only its first 5 were read.");
  EXPECT_EQ(longer_lines_line(3, 7, 6, 5), "3 lines of the data file hold more items than a record's 5, the first "
                                            "line 7 (6 items); only the first 5 of each were read.");
}

TEST(RecordLines, OneLineHoldingMoreItemsIsReadForItsRecordAndCounted) {
  Store s(2);
  const ParsedRecords r = parse(friends_text(" ", 3, "1 2 1 1 4 9"), s).records;
  ASSERT_EQ(r.end, ParseEnd::EndOfFile);
  EXPECT_EQ(r.stored, 18);
  EXPECT_EQ(s.value(2, 3), 4.0);  // record 1 2 1: TALK 4, the 9 after it not read
  EXPECT_EQ(r.longer_lines, 1);
  EXPECT_EQ(r.first_longer_line, 5);
  EXPECT_EQ(r.longer_count, 6);
  EXPECT_EQ(r.longer_records, 1);  // not every record: no "Every record holds more" line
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

TEST(RecordLines, NamesInQuotesOrSeparatedByCommasAreReadAsRWritesThem) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"\"Group\" \"Ego\" \"Alter\" \"friend\" \"talk\"", {"Group", "Ego", "Alter", "friend", "talk"}},
      {"Group,Ego,Alter,friend,talk", {"Group", "Ego", "Alter", "friend", "talk"}},
      {"\"Group\",\"Ego\",\"Alter\",\"friend\",\"talk\"", {"Group", "Ego", "Alter", "friend", "talk"}},
      {"Group, Ego, Alter, friend, talk", {"Group", "Ego", "Alter", "friend", "talk"}},
      {"'g' 'e' 'a' 'x'", {"g", "e", "a", "x"}},
      {"\"g\" \"e\" \"a\" \"it's\"", {"\"g\"", "\"e\"", "\"a\"", "\"it's\""}},  // a quote inside: kept
      {"Group Ego Alter 'x'", {"Group", "Ego", "Alter", "'x'"}},  // a field not quoted: all kept
      {"g e a \"open", {"g", "e", "a", "\"open"}},           // a quote that does not close is kept
      {"g,e,a,,y", {"g", "e", "a", "", "y"}},                  // an empty field of a CSV head
      {"G E A a,b c", {"G", "E", "A", "a,b", "c"}},  // blanks separate: the comma is the name's
      {"\"g\"\t\"e\"\t\"a\"\t\"x\"", {"g", "e", "a", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(names_line_fields(c.line), c.fields);
  }
}

// A generated data file: the text and what it means.
struct Generated {
  std::string text;
  int nv = 0;
  std::vector<std::array<int, 3>> ids;        // by record
  std::vector<std::vector<double>> values;    // by record; MISSING where the cell is empty
  int empties = 0, empty_lines = 0, first_empty_line = 0;
  int bad_line = 0;  // the line made to misfit (0: none)
  std::string decimal;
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

// A file of 3 to 9 persons in one or two groups, NV variables, the given
// separators; with EMPTY, value cells left empty at random (only where TABs
// or commas separate cells); a count line and a names line at random.
Generated generate(std::mt19937& rng, Sep sep, bool empty) {
  Generated g;
  g.nv = std::uniform_int_distribution<int>(1, MAXNV)(rng);
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int> tenths(-50, 150);
  const bool count_line = coin(rng) == 1;
  const bool names = !count_line || coin(rng) == 1;
  int line = 0;
  if (count_line) {
    g.text += "$NVAR:" + std::string(std::to_string(g.nv).size() == 1 ? "  " : " ") + std::to_string(g.nv) + "\n";
    ++line;
  }
  if (names) {
    g.text += "Group Ego Alter";
    for (int v = 1; v <= g.nv; ++v) g.text += " v" + std::to_string(v);
    g.text += "\n";
    ++line;
  }
  const int groups = std::uniform_int_distribution<int>(1, 2)(rng);
  int first_person = 1;
  for (int grp = 1; grp <= groups; ++grp) {
    const int n = std::uniform_int_distribution<int>(2, 4)(rng);
    for (int e = first_person; e < first_person + n; ++e) {
      for (int a = first_person; a < first_person + n; ++a) {
        if (a == e) continue;
        ++line;
        std::vector<std::string> items = {std::to_string(grp), std::to_string(e), std::to_string(a)};
        std::vector<double> vals;
        int line_empties = 0;
        for (int v = 1; v <= g.nv; ++v) {
          if (empty && std::uniform_int_distribution<int>(0, 5)(rng) == 0) {
            items.emplace_back();
            vals.push_back(MISSING);
            ++line_empties;
            continue;
          }
          const int t = tenths(rng);
          std::string item = std::to_string(t / 10);
          if (t % 10 != 0) item = (t < 0 && t > -10 ? "-" : "") + item + "." + std::to_string(std::abs(t % 10));
          items.push_back(item);
          vals.push_back(std::stod(item));
        }
        std::string text;
        for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : separator(sep, rng)) + items[i];
        g.text += text + "\n";
        g.ids.push_back({grp, e, a});
        g.values.push_back(vals);
        if (line_empties > 0) {
          if (g.empty_lines == 0) g.first_empty_line = line;
          g.empties += line_empties;
          ++g.empty_lines;
        }
      }
    }
    first_person += n;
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
  EXPECT_EQ(r.longer_lines, 0);
  for (int d = 1; d <= r.stored; ++d) {
    const auto k = static_cast<std::size_t>(d - 1);
    ASSERT_EQ(s.comid[k + 1], g.ids[k][0]) << d;
    ASSERT_EQ(s.ego[k + 1], g.ids[k][1]) << d;
    ASSERT_EQ(s.alter[k + 1], g.ids[k][2]) << d;
    for (int v = 1; v <= g.nv; ++v) ASSERT_EQ(s.value(v, d), g.values[k][static_cast<std::size_t>(v - 1)]) << d;
  }
}

// The line numbers of a text's record lines, from 1 (after the count and names lines).
std::vector<std::size_t> line_starts(const std::string& text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

void generated_family(unsigned seed, int files) {
  std::mt19937 rng(seed);
  for (int f = 0; f < files; ++f) {
    const Sep sep = static_cast<Sep>(f % 4);
    const bool cells = sep != Sep::Blanks;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(f));
    // Read as meant: with empty cells where cells are separated.
    const Generated g = generate(rng, sep, cells);
    SCOPED_TRACE(g.text);
    expect_read_as_meant(g, g.text);
    if (::testing::Test::HasFatalFailure()) return;

    // A line with an item left out (not the last line: a file that ends
    // inside a record is said as such), or with a decimal comma, is named.
    const std::vector<std::size_t> starts = line_starts(g.text);
    const std::size_t records = g.ids.size();
    const std::size_t first_record_line = starts.size() - records;  // index of the first record line
    const std::size_t k = std::uniform_int_distribution<std::size_t>(0, records - 2)(rng);
    const std::size_t at = starts[first_record_line + k];
    const std::size_t end = g.text.find('\n', at);
    std::string line = g.text.substr(at, end - at);
    const int line_number = static_cast<int>(first_record_line + k) + 1;
    Store s(g.nv);
    if (!cells) {
      // Blank-separated: the last value left out.
      const std::size_t cut = line.find_last_of(' ');
      const std::string shorter = g.text.substr(0, at) + line.substr(0, line.find_last_not_of(' ', cut) + 1) +
                                  g.text.substr(end);
      const ParsedRecords r = parse(shorter, s).records;
      ASSERT_EQ(r.end, ParseEnd::Misfit);
      EXPECT_EQ(r.misfit.line, line_number);
      EXPECT_EQ(r.misfit.count, 2 + g.nv);
      EXPECT_EQ(r.stored, static_cast<int>(k));
    } else if (sep == Sep::Tab) {
      // A decimal comma in place of the last value.
      const std::size_t last = line.find_last_of('\t');
      const std::string decimal = g.text.substr(0, at) + line.substr(0, last + 1) + "3,25" + g.text.substr(end);
      const ParsedRecords r = parse(decimal, s).records;
      ASSERT_EQ(r.end, ParseEnd::Misfit);
      EXPECT_EQ(r.misfit.line, line_number);
      EXPECT_EQ(r.misfit.decimal, "3,25");
    }
  }
}

TEST(RecordLines, GeneratedFilesAreReadAsTheyMean) {
  generated_family(/*seed=*/20261215u, 200);
}

TEST(RecordLines, ASecondFamilyDrawnAfterTheReaderWasDone) {
  generated_family(/*seed=*/86u, 200);
}

}  // namespace
}  // namespace kebo
