// Files as survey tools, tidyr, pandas and R write them (tests/data/writers:
// writers.R, writers.py), each loaded as a user would: the line the load
// says, and, where it names a cure, the cure applied here by the test (on
// the file's text, apart from the reader's own) and the cured file loaded,
// its values' means those R computes of the file's data (means.R; each
// number below with its R call).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::DataFolder;

std::string written(const std::string& name) { return testing::text_of(std::string(KEBO_WRITERS_DIR) + "/" + name); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string text_of_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::vector<std::string> fields(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string f;
  std::istringstream in(line);
  while (std::getline(in, f, sep)) out.push_back(f);
  if (!line.empty() && line.back() == sep) out.emplace_back();
  return out;
}

// The cures as a user applies them to the file's text.
using Cure = std::function<std::string(const std::string&)>;

// Lines NUMBERS (from 1) removed, and empty lines.
Cure remove_lines(std::vector<int> numbers) {
  return [numbers](const std::string& text) {
    std::vector<std::string> kept;
    const auto lines = lines_of(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      if (std::find(numbers.begin(), numbers.end(), n) == numbers.end() && !lines[i].empty()) kept.push_back(lines[i]);
    }
    return text_of_lines(kept);
  };
}

// The records (the lines after the names line) dropped where KEEP says no.
Cure keep_records(std::function<bool(const std::vector<std::string>&)> keep) {
  return [keep](const std::string& text) {
    const auto lines = lines_of(text);
    std::vector<std::string> kept{lines.front()};
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (keep(fields(lines[i], ','))) kept.push_back(lines[i]);
    }
    return text_of_lines(kept);
  };
}

bool missing_item(const std::string& f) { return f.empty() || f == "NA" || f == "-99"; }

struct Mean {
  int variable;  // from 1
  double mean;   // R's, over the values that are not missing
};

// The store's mean of variable V over its values that are not missing.
double store_mean(int v) {
  double sum = 0.0;
  int n = 0;
  for (int d = 1; d <= DYADSTOR.NDYADS; ++d) {
    const double x = DYADSTOR.VARS(v, d);
    if (x == DATAOPTS.MISSVAL) continue;
    sum += x;
    ++n;
  }
  return n == 0 ? 0.0 : sum / n;
}

class WritersTable : public DataFolder {};

TEST_F(WritersTable, EachFileIsNamedForWhatItHoldsAndItsCureLoadsItsValues) {
  struct Case {
    const char* file;
    const char* answers;  // the count questions' answers
    std::string said;     // the first line the load says ("": it loads)
    Cure cure;            // null: no cure named (or none needed)
    std::vector<Mean> means;
  };
  const std::string comma_cure = "; drop the records without a group, ego or alter (in R, d <- d[complete.cases(d[1:3]), "
                                 "]; in pandas, d = d.dropna(subset=d.columns[:3])) and load the file again.";
  const std::vector<Mean> friends = {{1, 0.611111}, {2, 2.833333}};  // read.csv(f, nrows = 18): friend, talk
  const Case cases[] = {
      // A first column titled network, a person attribute titled group
      // last: the group is a variable. read.csv("friends_rank_group.csv"):
      // rank 1.833333, group 1.444444.
      {"friends_rank_group.csv", "\n2\n", "", nullptr, {{1, 1.833333}, {2, 1.444444}}},
      // write.table(quote = FALSE, row.names = FALSE) of labels "class A":
      // read.table(text = sub("^class ", "", readLines(f)), header = TRUE):
      // friend 0.611111, talk 2.833333.
      {"friends_class_labels.txt", "\n2\n",
       " Line 2 of the data file begins with class A, a group label written with a blank, where a group number is "
       "due: a data file numbers its groups; number the groups 1 to 99 (one number for each label) and load the "
       "file again.",
       [](const std::string& text) {
         std::string out = text;
         for (const auto& [label, number] : {std::pair{"class A ", "1 "}, std::pair{"class B ", "2 "}}) {
           for (std::size_t at = out.find(label); at != std::string::npos; at = out.find(label)) {
             out.replace(at, std::string(label).size(), number);
           }
         }
         return out;
       },
       friends},
      // pandas' pivot table: read.csv(f, skip = 3, header = FALSE, ...):
      // talk_1 2.833333, talk_2 3.388889.
      {"friends_pivot.csv", "\n2\n",
       " Line 2 of the data file is a header line (wave,,,1,2) below the names line, as line 3 is, no record: a data "
       "file has one names line, then its records; remove lines 2 and 3 and load the file again.",
       remove_lines({2, 3}),
       {{1, 2.833333}, {2, 3.388889}}},
      // A title of as many words as a record has items over the names line:
      // read.table(f, header = TRUE, skip = 1): friend 0.611111, talk 2.833333.
      {"friends_title_words.txt", "\n2\n",
       " Line 1 of the data file holds a title (Friendship survey grade three 2024) above the names line; a data file "
       "opens with its names line (or its $NVAR: line): remove line 1.",
       remove_lines({1}), friends},
      // A wide matrix of each group made long over every column, NA written
      // -99 and empty: read.csv(f, na.strings = "-99"): friend 0.611111,
      // talk 2.833333.
      {"friends_melt_99.csv", "\n2\n",
       " Line 5 of the data file holds a record of ego 1 and alter 4 (group 1) whose every value is missing and that "
       "pairs persons of two groups, as 23 more records do: a wide matrix of each group made long over every column; "
       "drop the records whose every value is missing (in R, pivot_longer(..., values_drop_na = TRUE); in pandas, "
       "dropna()) and load the file again.",
       keep_records([](const std::vector<std::string>& f) {
         return !std::all_of(f.begin() + 3, f.end(), missing_item);
       }),
       friends},
      {"friends_melt_empty.csv", "\n2\n",
       " Line 5 of the data file holds a record of ego 1 and alter 4 (group 1) whose every value is missing and that "
       "pairs persons of two groups, as 23 more records do: a wide matrix of each group made long over every column; "
       "drop the records whose every value is missing (in R, pivot_longer(..., values_drop_na = TRUE); in pandas, "
       "dropna()) and load the file again.",
       keep_records([](const std::vector<std::string>& f) {
         return !std::all_of(f.begin() + 3, f.end(), missing_item);
       }),
       friends},
      // Nominations left blank (1,3,NA,NA): read.csv(f): talk 4.272727 over 11.
      {"friends_nominations_na.csv", "\n1\n", " Line 3 of the data file has no alter (1 1 NA NA): a record's group, ego and alter cannot be missing" + comma_cure,
       keep_records([](const std::vector<std::string>& f) {
         return !std::any_of(f.begin(), f.begin() + 3, missing_item);
       }),
       {{1, 4.272727}}},
      {"friends_nominations_empty.csv", "\n1\n", " Line 3 of the data file has no alter (1 1): a record's group, ego and alter cannot be missing" + comma_cure,
       keep_records([](const std::vector<std::string>& f) {
         return !std::any_of(f.begin(), f.begin() + 3, missing_item);
       }),
       {{1, 4.272727}}},
      // Lines after the records: read.csv(f, nrows = 18): friend 0.611111,
      // talk 2.833333.
      {"friends_mean_row.csv", "\n2\n",
       " Line 20 of the data file begins with Mean, a line after the records that is no record (a group, an ego, an "
       "alter and the values): remove line 20 and load the file again.",
       remove_lines({20}), friends},
      {"friends_average_row.csv", "\n2\n",
       " Line 20 of the data file begins with Average, a line after the records that is no record (a group, an ego, "
       "an alter and the values): remove line 20 and load the file again.",
       remove_lines({20}), friends},
      {"friends_note_row.csv", "\n2\n",
       " Line 20 of the data file begins with Note: -99 means no a..., a line after the records that is no record (a "
       "group, an ego, an alter and the values): remove line 20 and load the file again.",
       remove_lines({20}), friends},
      {"friends_source_row.csv", "\n2\n",
       " Line 21 of the data file begins with Source: friendship s..., a line after the records that is no record (a "
       "group, an ego, an alter and the values): remove line 21 and load the file again.",
       remove_lines({21}), friends},
      // Row names of words over a column of codes: dropping the row names
      // leaves no record, so no cure is named (the line and the rule).
      {"row_names_words.txt", "\n2\n",
       " Line 2 of the data file begins with Anna, a row name: the first column has no title of its own and holds a "
       "word where a group number is due; a data file's lines hold a group number, an ego, an alter and the values.",
       nullptr, {}},
      // A list of ties of two groups, 1 typed: read.csv("friends_ties_cured.csv"):
      // friend 1.000000 over 11.
      {"friends_ties.csv", "\n1\n",
       " Line 2 of the data file holds 3 items (1 1 2) where a record has 4: group, ego, alter and 1 value; lines of a "
       "group, an ego and an alter, no pair on two lines, are a list of ties: write a value of 1 after each (a column "
       "of 1s; a pair left out is read as missing) and load the file again.",
       [](const std::string& text) {
         std::vector<std::string> lines = lines_of(text);
         lines[0] += ",\"friend\"";
         for (std::size_t i = 1; i < lines.size(); ++i) lines[i] += ",1";
         return text_of_lines(lines);
       },
       {{1, 1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    reset_stores();
    write("f.csv", std::string(c.file) == "row_names_words.txt"
                       ? "group ego alter friend talk\nAnna x 1 2 1 5\nBert y 1 3 0 0\nCarl z 2 1 1 4\n"
                       : written(c.file));
    {
      ScriptConsole script(c.answers);
      const testing::ReadOutcome r = get_data("f.csv");
      if (c.said.empty()) {
        EXPECT_EQ(r.outcome, LoadOutcome::Whole) << script.log_text();
      } else {
        EXPECT_EQ(r.outcome, LoadOutcome::Refused);
        const auto log = script.log_lines();
        EXPECT_NE(std::find(log.begin(), log.end(), c.said), log.end()) << script.log_text();
      }
    }
    if (c.cure) {
      reset_stores();
      write("f.csv", c.cure(written(c.file)));
      ScriptConsole script(c.answers);
      const testing::ReadOutcome r = get_data("f.csv");
      ASSERT_EQ(r.outcome, LoadOutcome::Whole) << script.log_text();
    }
    for (const Mean& m : c.means) EXPECT_NEAR(store_mean(m.variable), m.mean, 5e-7) << "variable " << m.variable;
  }
}

// A file larger than the store, its row of totals last, past the table's
// bound: named as in a small file. 99 groups of 18 persons, 30 294 records.
TEST_F(WritersTable, ARowOfTotalsPastTheBoundIsNamedAsInASmallFile) {
  write("f.csv", written("friends_big_total.csv"));
  ScriptConsole script("\n2\n");
  EXPECT_EQ(get_data("f.csv").outcome, LoadOutcome::Refused);
  const auto log = script.log_lines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(),
            " Line 30296 of the data file begins with Total, a row of totals, no record: remove line 30296 and load "
            "the file again.");
}

}  // namespace
}  // namespace kebo
