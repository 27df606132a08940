// The cures of the lines that end the reading (comment lines, a second
// names line, a second count line, "sep=,", a count line below other
// lines), judged on generated families of small valid data files into
// which such lines are put: where the reader names a cure, the cure done
// by hand on the text loads every record and value of the valid file;
// where it names none, the lines a user would remove hold a record of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/record_parser.h"
#include "data/record_store.h"
#include "kebo_limits.h"

namespace kebo {
namespace {

constexpr double MISSING = -99.0;

// The families' seeds: the first chosen while the code was written, the
// second drawn from /dev/urandom once it was final.
constexpr unsigned FIRST_SEED = 125;
constexpr unsigned SECOND_SEED = 2347894615u;

// A record of the valid file: group, ego, alter and its values (MISSING
// where none).
using Record = std::vector<double>;

// A generated file: its lines (without line ends), the records of the
// valid file it was made from, and the lines a user would remove to have
// that file again, noting whether one of them is a record line of it.
struct Made {
  std::vector<std::string> lines;
  std::vector<Record> records;
  int nvars = 0;
  std::vector<int> to_remove;  // line numbers, from 1, ascending
  bool removes_record = false;
  bool comments_only = false;  // the lines put in are comment lines alone
  std::string kind;
};

std::string number_text(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The file of LINES ended by EOL each.
std::string text_of_lines(const std::vector<std::string>& lines, const std::string& eol) {
  std::string out;
  for (const std::string& l : lines) out += l + eol;
  return out;
}

// LINES without those numbered REMOVE (from 1), as a user removes them.
std::vector<std::string> without(const std::vector<std::string>& lines, const std::vector<int>& remove) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::find(remove.begin(), remove.end(), static_cast<int>(i) + 1) == remove.end()) out.push_back(lines[i]);
  }
  return out;
}

// Whether TEXT loads whole, NVARS values a record, as exactly the records
// WANT (in any order).
::testing::AssertionResult loads_as(const std::string& text, int nvars, std::vector<Record> want) {
  std::istringstream in(text);
  DataFileParser parser(in);
  const DataFileHead head = parser.head();
  const int file_vars = head.count_line ? head.count : nvars;
  const TableFault fault = head.fault.kind != TableFault::None ? head.fault : parser.layout_fault(file_vars);
  if (fault.kind != TableFault::None) {
    return ::testing::AssertionFailure() << "refused: " << misfit_lines(fault, nvars, head.count_line)[0];
  }
  const int maxrec = 200;
  testing::RecordStore s(nvars, maxrec);
  RecordRequest request;
  request.NVARS = nvars;
  request.file_vars = file_vars;
  request.MAXREC = maxrec;
  request.MAXVAR = nvars;
  request.lines = maxrec + MAXID;
  request.missing = MISSING;
  const ParsedRecords r = parser.records(request, s.view());
  if (r.end != ParseEnd::EndOfFile) return ::testing::AssertionFailure() << "read ends " << static_cast<int>(r.end);
  std::vector<Record> got;
  for (int d = 1; d <= r.stored; ++d) {
    const auto at = static_cast<std::size_t>(d);
    Record rec = {static_cast<double>(s.comid[at]), static_cast<double>(s.ego[at]), static_cast<double>(s.alter[at])};
    for (int v = 1; v <= nvars; ++v) rec.push_back(s.value(v, d));
    got.push_back(rec);
  }
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  if (got != want) return ::testing::AssertionFailure() << got.size() << " records read of " << want.size();
  return ::testing::AssertionSuccess();
}

TEST(WholeFileCure, EveryCommentLineIsRemovedTogetherAndTheLineSaysWhich) {
  // Small files of two groups (persons 1-2 and 3-4), one value: the line
  // said, and the lines it names removed by hand load the records R reads
  // from the file without its '#' lines (read.table(comment.char = "#")).
  const std::string g1 = "1 1 2 3\n1 2 1 -99\n";
  const std::string g2 = "2 3 4 1\n2 4 3 0\n";
  const std::vector<Record> both = {{1, 1, 2, 3}, {1, 2, 1, MISSING}, {2, 3, 4, 1}, {2, 4, 3, 0}};
  struct Case {
    const char* what;
    std::string text;
    std::string said;
    std::vector<int> cure;  // empty: no cure
  };
  // A group of 33 persons: 1056 records.
  std::string big;
  for (int e = 1; e <= 33; ++e) {
    for (int a = 1; a <= 33; ++a) {
      if (a != e) big += "1 " + std::to_string(e) + " " + std::to_string(a) + " 1\n";
    }
  }
  const std::string comment = " of the data file is a comment (";
  const std::string late = "Line 2 of the data file is a $NVAR: line, which KEBO reads only as the file's first line";
  const Case cases[] = {
      {"two comments", "# wave 1\n" + g1 + "# group 2\n" + g2,
       "Line 1" + comment + "# wave 1), which a data file cannot hold, as line 4 is: remove lines 1 and 4 and load "
       "the file again.", {1, 4}},
      {"three comments, CR line ends, one after the records", "$NVAR:  1\r# wave 1\r" + g1 + "# group 2\r" + g2 + "  # end\r",
       "Line 2" + comment + "# wave 1), which a data file cannot hold, as lines 5 and 8 are: remove lines 2, 5 and 8 "
       "and load the file again.", {2, 5, 8}},
      {"one comment, a byte-order mark before it", "\xEF\xBB\xBF# wave 1\n" + g1 + g2,
       "Line 1" + comment + "# wave 1), which a data file cannot hold: remove the line.", {1}},
      {"two comments, a byte-order mark before the second", g1 + "# a\n\xEF\xBB\xBF# b\n" + g2,
       "Line 3" + comment + "# a), which a data file cannot hold, as line 4 is: remove lines 3 and 4 and load the file "
       "again.", {3, 4}},
      // A word after the names line, or after the records, opening with
      // '#' is a comment, not a header line or a line of notes.
      {"a note below the names line", "group ego alter talk\n#note: NA is -99\n" + g1 + "# group 2\n" + g2,
       "Line 2" + comment + "#note: NA is -99), which a data file cannot hold, as line 5 is: remove lines 2 "
       "and 5 and load the file again.", {2, 5}},
      {"a note after the records", g1 + g2 + "#source: survey\n",
       "Line 5" + comment + "#source: survey), which a data file cannot hold: remove the line.", {5}},
      // A comment's TABs are no separator of a file of commas.
      {"a comment of TABs in a CSV file", "group,ego,alter,talk\n1,1,2,3\n#\tsurvey\t2024\n1,2,1,-99\n2,3,4,1\n2,4,3,0\n",
       "Line 3" + comment + "#\\x09survey\\x092024), which a data file cannot hold: remove the line.", {3}},
      // A record left out with a comment in the file: no cure.
      {"two comments, a record short further on", "# wave 1\n" + g1 + "# group 2\n2 3 4\n2 4 3 0\n",
       "Line 1" + comment + "# wave 1), which a data file cannot hold.", {}},
      {"comments only", "# a\n# b\n", "Line 1" + comment + "# a), which a data file cannot hold.", {}},
      // A line of blanks longer than a line is read (then too long), after
      // the lines the separator is judged on: the reading again judges it
      // no comment at once.
      {"a comment, then a line of 300000 blanks", big + "# a\n" + std::string(300000, ' ') + "\n2 34 35 1\n",
       "Line 1057" + comment + "# a), which a data file cannot hold.", {}},
      // A count line below a comment, comments further on.
      {"a comment above the count line, one further on", "# wave 1\n$NVAR:  1\n" + g1 + "# group 2\n" + g2,
       late + "; the line above it (# wave 1) is no part of a data file, nor is the comment on line 5: remove lines 1 "
       "and 5 and load the file again.", {1, 5}},
      {"two lines above the count line, two comments further on",
       "Friendship study\n# wave 1\n$NVAR:  1\n" + g1 + "# group 2\n" + g2 + "# end\n",
       "Line 3 of the data file is a $NVAR: line, which KEBO reads only as the file's first line; the 2 lines above it, "
       "from Friendship study, are no part of a data file, nor are the comments on lines 6 and 9: remove lines 1, 2, 6 "
       "and 9 and load the file again.", {1, 2, 6, 9}},
      {"an empty line above the count line, a comment further on", "\n$NVAR:  1\n" + g1 + "# group 2\n" + g2,
       late + "; the empty lines above it and the comment on line 5 are no part of a data file: remove lines 1 and 5 "
       "and load the file again.", {1, 5}},
      {"a record above the count line, a comment further on", "1 1 2 3\n$NVAR:  1\n1 2 1 -99\n# group 2\n" + g2,
       late + ".", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    DataFileParser parser(in);
    const TableFault f = parser.head().fault;
    EXPECT_EQ(misfit_lines(f, 1, parser.head().count_line), std::vector<std::string>{c.said});
    EXPECT_EQ(f.cure.lines, c.cure);
    if (c.cure.empty()) continue;
    std::vector<std::string> lines;
    std::string line;
    for (char ch : c.text) {
      if (ch == '\n' || ch == '\r') {
        lines.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    EXPECT_TRUE(loads_as(text_of_lines(without(lines, c.cure), "\n"), 1, both));
  }
}

// One file of a family: a valid file (a count line, a names line, both or
// neither; blanks, TABs or commas; 1 to 3 groups of 2 to 4 persons
// numbered on from group to group, every ordered pair a record; 1 to 3
// values, some missing), and lines put in that end the reading.
Made made_file(std::mt19937& rng) {
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Made m;
  m.nvars = draw(1, 3);
  const int form = draw(0, 2);  // blanks, TAB, comma
  const std::string sep = form == 0 ? " " : form == 1 ? "\t" : ",";
  const bool count = draw(0, 1) != 0;
  const bool names = draw(0, 1) != 0;
  auto joined = [&](const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
    return out;
  };
  const std::string count_line = "$NVAR:  " + std::to_string(m.nvars);
  std::vector<std::string> titles = {"group", "ego", "alter"};
  for (int v = 1; v <= m.nvars; ++v) titles.push_back(std::string("v") + std::to_string(v));
  const std::string names_line = joined(titles);

  std::vector<std::string> head, body;
  if (count) head.push_back(count_line);
  if (names) head.push_back(names_line);
  int first = 1;
  for (int g = 1, groups = draw(1, 3); g <= groups; ++g) {
    const int n = draw(2, 4);
    for (int e = first; e < first + n; ++e) {
      for (int a = first; a < first + n; ++a) {
        if (a == e) continue;
        Record rec = {static_cast<double>(g), static_cast<double>(e), static_cast<double>(a)};
        std::vector<std::string> items = {std::to_string(g), std::to_string(e), std::to_string(a)};
        for (int v = 0; v < m.nvars; ++v) {
          const int pick = draw(0, 9);
          if (pick == 0) {
            rec.push_back(MISSING);
            // An empty cell in a file of TABs or commas, else the code.
            items.push_back(form != 0 && draw(0, 1) ? "" : "-99");
          } else {
            const double value = pick == 1 ? 0.5 * draw(0, 9) : draw(0, 5);
            rec.push_back(value);
            items.push_back(number_text(value));
          }
        }
        m.records.push_back(rec);
        body.push_back(joined(items));
      }
    }
    first += n;
  }

  // The lines put in, at their places in the valid file's lines: a place
  // K puts a line before the valid file's line K (from 0).
  std::vector<std::string> valid = head;
  valid.insert(valid.end(), body.begin(), body.end());
  std::vector<std::pair<std::size_t, std::string>> put;  // place, text
  const std::size_t after_first = head.size() + 1;     // places after the first record line
  auto any_place = [&](std::size_t from) {
    return static_cast<std::size_t>(draw(static_cast<int>(from), static_cast<int>(valid.size())));
  };
  const char* const comments[] = {"# wave 1", "# group 2", "#note: -99 is no answer", "  # indented",
                                  "#",        "# 2 1 3 4", "# friends,,,",             "#\tsurvey\t2024"};
  const char* const above[] = {"Friendship study", "", "# wave 1", "Friendship study,,,"};
  int kind = draw(0, 4);
  if (kind == 2 && !count) kind = 1;  // a second count line where the file has a first
  if (kind == 3 && form != 2) kind = 0;  // sep=, written over CSV files
  if (kind == 4 && !count) kind = 0;     // the file's count line below other lines
  switch (kind) {
    case 0:
      m.kind = "comments";
      m.comments_only = true;
      for (int c = draw(1, 3); c > 0; --c) put.emplace_back(any_place(0), comments[draw(0, 7)]);
      break;
    case 1:
      m.kind = "a second names line";
      put.emplace_back(any_place(after_first), names_line);
      break;
    case 2: {
      m.kind = "a second count line";
      const std::size_t at = any_place(after_first);
      put.emplace_back(at, count_line);
      if (draw(0, 1)) {
        m.kind += " over a names line";
        put.emplace_back(at, names_line);
      }
      break;
    }
    case 3:
      m.kind = "sep=,";
      put.emplace_back(0, "sep=,");
      break;
    default: {
      // Lines above the count line: titles, comments, empty lines, or the
      // first records put above it; comments further on, at times.
      m.kind = "a count line below other lines";
      const bool records = draw(0, 3) == 0;
      std::vector<std::string> lines_above;
      if (records) {
        m.kind += ", records above it";
        m.removes_record = true;
        const int moved = draw(1, 2);
        lines_above.assign(body.begin(), body.begin() + moved);
        valid.erase(valid.begin() + static_cast<std::ptrdiff_t>(head.size()),
                    valid.begin() + static_cast<std::ptrdiff_t>(head.size()) + moved);
      } else {
        for (int c = draw(1, 2); c > 0; --c) lines_above.push_back(above[draw(0, 3)]);
      }
      for (const std::string& l : lines_above) put.emplace_back(0, l);
      if (draw(0, 1)) {
        m.kind += ", comments further on";
        for (int c = draw(1, 2); c > 0; --c) put.emplace_back(any_place(1), comments[draw(0, 7)]);
      }
      break;
    }
  }
  // The lines in order: those put at one place in the order drawn, before
  // the valid line there.
  std::stable_sort(put.begin(), put.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t next = 0;
  for (std::size_t k = 0; k <= valid.size(); ++k) {
    for (; next < put.size() && put[next].first == k; ++next) {
      m.lines.push_back(put[next].second);
      m.to_remove.push_back(static_cast<int>(m.lines.size()));
    }
    if (k < valid.size()) m.lines.push_back(valid[k]);
  }
  return m;
}

void cures_load_the_family(unsigned seed, int files) {
  std::mt19937 rng(seed);
  int cured = 0, comments_cured = 0, several = 0, uncured = 0;
  for (int k = 0; k < files; ++k) {
    const Made m = made_file(rng);
    const std::string eol = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? "\r\n" : "\n";
    const std::string text = text_of_lines(m.lines, eol);
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " file " << k << ": " << m.kind << "\n" << text);
    // The valid file again, as the generator means it (the family's own
    // check): the lines a user would remove, removed, load it whole unless
    // one of them is a record.
    if (!m.removes_record) {
      ASSERT_TRUE(loads_as(text_of_lines(without(m.lines, m.to_remove), eol), m.nvars, m.records));
    }
    std::istringstream in(text);
    DataFileParser parser(in);
    const TableFault f = parser.head().fault;
    ASSERT_NE(f.kind, TableFault::None) << "read as it stands";
    const std::string said = misfit_lines(f, m.nvars, parser.head().count_line)[0];
    SCOPED_TRACE(said);
    if (f.cure.kind == TableCure::None) {
      // No cure: the lines to remove hold a record of the file.
      EXPECT_TRUE(m.removes_record) << "no cure named";
      ++uncured;
      continue;
    }
    EXPECT_FALSE(m.removes_record) << "a cure named that loses a record";
    ASSERT_EQ(f.cure.kind, TableCure::RemoveLines);
    // The cure the line names, done by hand: every record and value of the
    // valid file.
    EXPECT_TRUE(loads_as(text_of_lines(without(m.lines, f.cure.lines), eol), m.nvars, m.records));
    ++cured;
    if (m.comments_only) {
      // Every comment line put in is found at once.
      EXPECT_EQ(f.cure.lines, m.to_remove);
      ++comments_cured;
      several += m.to_remove.size() >= 2 ? 1 : 0;
    }
  }
  // The family spans cures of several comment lines and lines not cured.
  EXPECT_GT(cured, files / 2);
  EXPECT_GT(several, 0);
  EXPECT_GT(uncured, 0);
  EXPECT_GT(comments_cured, 0);
}

TEST(WholeFileCure, EveryCureNamedDoneByHandLoadsEveryValueOfTheFile) { cures_load_the_family(FIRST_SEED, 300); }

TEST(WholeFileCure, EveryCureNamedLoadsEveryValueInASecondFamily) { cures_load_the_family(SECOND_SEED, 300); }

}  // namespace
}  // namespace kebo
