// The judgements of a table's first columns, each called on the table as
// read, apart from the load: a column of row numbers or names over a
// generated family of studies (groups of 2 to 5 persons, 1 to 3 groups,
// in file order and sorted, numbered in the whole file, from 0 or from 1
// in each group, or as R names split groups' rows), and the group columns
// that stay read as they are; edge lists of one network from 0 and from 1,
// with a value or without, with a loop or without; the stray line above the
// names; binary content on any of the first lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_lines.h"
#include "data/data_table.h"
#include "data/first_column.h"

namespace kebo {
namespace {

struct Dyad {
  int group, ego, alter, friend_tie, talk;
};

// A study of groups of SIZES persons, numbered on from 1 over the groups,
// each group holding every ordered pair once.
std::vector<Dyad> study(const std::vector<int>& sizes) {
  std::vector<Dyad> out;
  int first = 1;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    for (int e = first; e < first + sizes[g]; ++e) {
      for (int a = first; a < first + sizes[g]; ++a) {
        if (e != a) out.push_back({static_cast<int>(g) + 1, e, a, (e + a) % 2, (e * 3 + a) % 7});
      }
    }
    first += sizes[g];
  }
  return out;
}

enum class Numbering { WholeFile, FromZeroInGroup, FromOneInGroup, SplitNames };

// The row label of dyad K (from 0) of D.
std::string label(const std::vector<Dyad>& d, std::size_t k, Numbering n) {
  int in_group = 0;
  for (std::size_t j = 0; j < k; ++j) in_group += d[j].group == d[k].group ? 1 : 0;
  switch (n) {
    case Numbering::WholeFile:
      return std::to_string(k + 1);
    case Numbering::FromZeroInGroup:
      return std::to_string(in_group);
    case Numbering::FromOneInGroup:
      return std::to_string(in_group + 1);
    case Numbering::SplitNames:
      return "\"" + std::to_string(d[k].group) + "." + std::to_string(in_group + 1) + "\"";
  }
  return "";
}

// D written as a CSV under TITLE (none: "" is written, as R does) with the
// row labels first, the lines in ORDER (indexes into D).
std::string with_labels(const std::vector<Dyad>& d, Numbering n, const std::string& title,
                        const std::vector<std::size_t>& order) {
  std::string text = title + ",group,ego,alter,friend,talk\n";
  for (std::size_t k : order) {
    const Dyad& r = d[k];
    text += label(d, k, n) + "," + std::to_string(r.group) + "," + std::to_string(r.ego) + "," +
            std::to_string(r.alter) + "," + std::to_string(r.friend_tie) + "," + std::to_string(r.talk) + "\n";
  }
  return text;
}

DataTable table_of(const std::string& text) {
  std::istringstream in(text);
  return read_data_table(in, 1000);
}

std::vector<std::size_t> in_order(std::size_t n) {
  std::vector<std::size_t> o(n);
  for (std::size_t i = 0; i < n; ++i) o[i] = i;
  return o;
}

TEST(FirstColumn, RowLabelsAreFoundInEveryStudyUnderAnyTitle) {
  const std::vector<std::vector<int>> studies = {{3}, {2, 2}, {3, 4}, {5, 2}, {2, 3, 4}, {4, 4, 3}};
  const Numbering numberings[] = {Numbering::WholeFile, Numbering::FromZeroInGroup, Numbering::FromOneInGroup,
                                  Numbering::SplitNames};
  const char* titles[] = {"X", "index", "row", "Unnamed: 0", "\"\""};
  for (const auto& sizes : studies) {
    const std::vector<Dyad> d = study(sizes);
    // In file order, and sorted by alter and ego (R's order(d$alter, d$ego)).
    std::vector<std::size_t> sorted = in_order(d.size());
    std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
      return std::pair(d[a].alter, d[a].ego) < std::pair(d[b].alter, d[b].ego);
    });
    for (Numbering n : numberings) {
      for (const char* title : titles) {
        for (const auto& order : {in_order(d.size()), sorted}) {
          SCOPED_TRACE(::testing::Message() << "groups " << sizes.size() << " first " << sizes[0] << " numbering "
                                            << static_cast<int>(n) << " title " << title << " sorted "
                                            << (order != in_order(d.size())));
          const DataTable t = table_of(with_labels(d, n, title, order));
          EXPECT_TRUE(row_label_column(t));
          const TableFault f = first_column_verdict(t);
          const bool untitled = std::string(title) == "\"\"";
          EXPECT_EQ(f.kind, untitled ? TableFault::RowNames : TableFault::RowNumbers);
          EXPECT_EQ(f.line, 2);
          EXPECT_EQ(f.item, label(d, order[0], n));
          if (!untitled) {
            EXPECT_EQ(f.title, title);
            // Numbered in each group, the column repeats once there are two groups.
            const bool repeats = sizes.size() >= 2 && n != Numbering::WholeFile && n != Numbering::SplitNames;
            EXPECT_EQ(f.restarts, repeats);
          }
        }
      }
    }
  }
}

TEST(FirstColumn, AGroupColumnIsReadAsItIsUnderAnyTitle) {
  // The study's own group column first, titled group, id or nothing, in
  // order and sorted; groups of one record; a file of one record.
  for (const auto& sizes : std::vector<std::vector<int>>{{3}, {2, 2}, {3, 4}, {2, 3, 4}}) {
    const std::vector<Dyad> d = study(sizes);
    for (const char* title : {"group", "id", "Group", "g"}) {
      SCOPED_TRACE(::testing::Message() << "groups " << sizes.size() << " title " << title);
      std::string text = std::string(title) + ",ego,alter,friend,talk\n";
      for (const Dyad& r : d) {
        text += std::to_string(r.group) + "," + std::to_string(r.ego) + "," + std::to_string(r.alter) + "," +
                std::to_string(r.friend_tie) + "," + std::to_string(r.talk) + "\n";
      }
      const DataTable t = table_of(text);
      EXPECT_FALSE(row_label_column(t));
      EXPECT_EQ(first_column_verdict(t).kind, TableFault::None);
    }
  }
  // Without a group column: ego, alter and values. The ego never repeats
  // within an alter's records, but what follows is no pair of persons.
  for (const auto& sizes : std::vector<std::vector<int>>{{4}, {4, 5}, {3, 4, 5}}) {
    SCOPED_TRACE(::testing::Message() << "no group column, groups " << sizes.size());
    std::string text = "ego,alter,friend,asked,talk\n";
    for (const Dyad& r : study(sizes)) {
      text += std::to_string(r.ego) + "," + std::to_string(r.alter) + "," + std::to_string(r.friend_tie) + ",0," +
              std::to_string(r.talk) + "\n";
    }
    const DataTable t = table_of(text);
    EXPECT_FALSE(row_label_column(t));
    EXPECT_EQ(first_column_verdict(t).kind, TableFault::None);
  }
  for (const char* text : {"group,ego,alter,tie,w\n1,1,2,5,1\n2,3,4,6,1\n3,5,6,7,1\n",
                           "1 1 2 5 1\n2 3 4 6 1\n3 5 6 7 1\n", "X,group,ego,alter,tie\n1,2,1,2,5\n"}) {
    SCOPED_TRACE(text);
    const DataTable t = table_of(text);
    EXPECT_FALSE(row_label_column(t));
    EXPECT_EQ(first_column_verdict(t).kind, TableFault::None);
  }
}

TEST(FirstColumn, EdgeListsOfOneNetworkAreFoundLoopsOrNot) {
  // Every ordered pair of N persons with a tie where (e + 2a) % 3 != 0,
  // numbered from FROM, with a value or not, with a loop or not.
  for (int n = 2; n <= 6; ++n) {
    for (int from : {0, 1}) {
      for (bool value : {false, true}) {
        for (bool loop : {false, true}) {
          SCOPED_TRACE(::testing::Message() << n << " persons from " << from << (value ? " valued" : "")
                                            << (loop ? " with a loop" : ""));
          std::string text;
          int lines = 0;
          for (int e = from; e < from + n; ++e) {
            for (int a = from; a < from + n; ++a) {
              if ((e == a && !(loop && e == from + 1)) || (e != a && (e + 2 * a) % 3 == 0)) continue;
              text += std::to_string(e) + " " + std::to_string(a) + (value ? " " + std::to_string(e + a) : "") + "\n";
              ++lines;
            }
          }
          const DataTable t = table_of(text);
          int lowest = -5;
          EXPECT_EQ(edge_list(t, &lowest), lines >= 2);
          if (lines >= 2) {
            EXPECT_EQ(lowest, from);
          }
        }
      }
    }
  }
  // A pair on two lines, a person that is no whole number, lines of
  // different counts, and group, ego and alter of a group of three: none.
  for (const char* text : {"1 2 5\n1 2 6\n", "1 2.5 5\n2 1 6\n", "1 2 5\n2 1\n", "1 1 2\n1 1 3\n1 2 1\n"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(edge_list(table_of(text)));
  }
}

// How the generated studies write TALK: numbers with words on some lines,
// numbers with their unit on some lines, one word alone, or a scale's
// choice texts on every line.
enum class Talk { WordsAmongNumbers, Units, OneWord, Choices };

TEST(FirstColumn, WordsAmongTheValuesAreNamedAsTheyStandInAnyOrderOfTheLines) {
  // Studies of 1 to 3 groups, their records in file order and shuffled,
  // TALK written otherwise on some lines: the verdict, its first line, the
  // words with their lines (counted here from where the study put them)
  // and, for choice texts, the words by their texts, never by the lines'
  // order.
  const char* const words[] = {"missing", "DK", "NR", "#DIV/0!", "n.a", "refused"};
  const char* const choices[] = {"Never", "Rarely", "Sometimes", "Often", "Daily", "Hourly", "Always", "Constantly"};
  std::mt19937 shuffle(125);
  for (const auto& sizes : std::vector<std::vector<int>>{{3}, {2, 2}, {3, 4}, {2, 3, 4}, {5, 6}}) {
    const std::vector<Dyad> d = study(sizes);
    for (Talk talk : {Talk::WordsAmongNumbers, Talk::Units, Talk::OneWord, Talk::Choices}) {
      for (int written_words : {2, 3, 6}) {
        for (bool shuffled : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "groups " << sizes.size() << " talk " << static_cast<int>(talk)
                                            << " words " << written_words << (shuffled ? " shuffled" : ""));
          std::vector<std::size_t> order = in_order(d.size());
          if (shuffled) std::shuffle(order.begin(), order.end(), shuffle);
          // Record k (from 0 in the study) holds a word where k % 3 == 1
          // and k / 3 < 4 * WRITTEN_WORDS (record 1 alone for OneWord),
          // the word (k / 3) % WRITTEN_WORDS of the list; choice texts on
          // every line, by TALK and FRIEND, WRITTEN_WORDS + 2 at most.
          std::map<std::string, std::vector<int>> lines;  // by word: its lines
          std::string text = "group,ego,alter,friend,talk\n";
          int line = 1, first = 0, placed = 0;
          for (std::size_t k : order) {
            ++line;
            const Dyad& r = d[k];
            std::string item = std::to_string(r.talk);
            const int most = talk == Talk::OneWord ? 1 : 4 * written_words;
            const bool word = talk == Talk::Choices || (k % 3 == 1 && static_cast<int>(k / 3) < most);
            if (word) {
              if (talk == Talk::Choices) {
                const auto choice = static_cast<std::size_t>((r.talk + 7 * r.friend_tie) % (written_words + 2));
                item = choices[choice];
              } else if (talk == Talk::Units) {
                item += k % 2 == 0 ? " min" : "min";
              } else {
                item = words[(k / 3) % static_cast<std::size_t>(written_words)];
              }
              lines[item].push_back(line);
              ++placed;
              if (first == 0) first = line;
            }
            text += std::to_string(r.group) + "," + std::to_string(r.ego) + "," + std::to_string(r.alter) + "," +
                    std::to_string(r.friend_tie) + "," + item + "\n";
          }
          const TableFault f = first_column_verdict(table_of(text));
          ASSERT_GT(placed, 0);
          EXPECT_EQ(f.line, first);
          if (placed == 1) {
            EXPECT_EQ(f.kind, TableFault::NotANumber);
            continue;
          }
          ASSERT_EQ(f.kind, TableFault::AnswerWords);
          EXPECT_EQ(f.column, 4);
          EXPECT_EQ(f.title, "talk");
          EXPECT_EQ(f.words_found, static_cast<int>(lines.size()));
          if (talk == Talk::Choices) {
            EXPECT_EQ(f.answers, TableFault::Answers::Choices);
            // The first 7 by their texts (std::map's order is the texts').
            std::vector<std::string> want;
            for (const auto& w : lines) {
              if (want.size() < 7) want.push_back(w.first);
            }
            std::vector<std::string> got;
            for (const auto& w : f.found) got.push_back(w.text);
            EXPECT_EQ(got, want);
            continue;
          }
          EXPECT_EQ(f.answers, talk == Talk::Units ? TableFault::Answers::Units : TableFault::Answers::AmongNumbers);
          // Each word with its first 3 lines and its count of lines, the
          // first 4 words by their first lines.
          std::vector<std::pair<int, std::string>> by_first;
          for (const auto& w : lines) by_first.push_back({w.second.front(), w.first});
          std::sort(by_first.begin(), by_first.end());
          ASSERT_EQ(f.found.size(), std::min<std::size_t>(4, lines.size()));
          for (std::size_t i = 0; i < f.found.size(); ++i) {
            const std::vector<int>& at = lines[by_first[i].second];
            EXPECT_EQ(f.found[i].text, by_first[i].second);
            const auto listed = static_cast<long>(std::min<std::size_t>(3, at.size()));
            EXPECT_EQ(f.found[i].lines, std::vector<int>(at.begin(), at.begin() + listed));
            EXPECT_EQ(f.found[i].line_count, static_cast<int>(at.size()));
          }
        }
      }
    }
  }
}

TEST(FirstColumn, NumbersWithTheirUnitAreNamedSoOnlyWhereEveryWordIsOne) {
  // TALK of a group of three with 5 min and 4 min typed, and with one of
  // them missing instead, in either order of the lines.
  const std::string head = "group,ego,alter,friend,talk\n";
  const std::string lines[] = {"1,1,2,1,5 min\n", "1,1,3,0,0\n", "1,2,1,1,4 min\n",
                               "1,2,3,1,3\n",     "1,3,1,1,2\n", "1,3,2,0,1\n"};
  for (const char* second : {"4 min", "missing"}) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << second << (reversed ? " reversed" : ""));
      std::string text = head;
      for (int k = 0; k < 6; ++k) {
        const std::string& l = lines[reversed ? 5 - k : k];
        text += l == lines[2] ? "1,2,1,1," + std::string(second) + "\n" : l;
      }
      const TableFault f = first_column_verdict(table_of(text));
      ASSERT_EQ(f.kind, TableFault::AnswerWords);
      EXPECT_EQ(f.answers, std::string(second) == "4 min" ? TableFault::Answers::Units
                                                          : TableFault::Answers::AmongNumbers);
      EXPECT_EQ(f.words_found, 2);
    }
  }
}

TEST(FirstColumn, ANumberWrittenWithAMarkIsReadAsTheNumberAlone) {
  struct Case {
    const char* item;
    MarkedNumber::Mark mark;
    const char* number;
  };
  const Case cases[] = {
      {"50%", MarkedNumber::Percent, "50"},      {" 12.5 % ", MarkedNumber::Percent, "12.5"},
      {"$5", MarkedNumber::Currency, "5"},       {"$5.00", MarkedNumber::Currency, "5.00"},
      {"-$5", MarkedNumber::Currency, "-5"},     {"$-5", MarkedNumber::Currency, "-5"},
      {"\u20AC5", MarkedNumber::Currency, "5"},  {"5 \u20AC", MarkedNumber::Currency, "5"},
      {"\u00A3.5", MarkedNumber::Currency, ".5"}, {"5 min", MarkedNumber::Unit, "5"},
      {"12kg", MarkedNumber::Unit, "12"},        {"+3 minutes", MarkedNumber::Unit, "3"},
      // No number with a mark: a number alone, words, two marks, a mark
      // alone, a unit too long to be one, letters around the number.
      {"5", MarkedNumber::None, ""},             {"missing", MarkedNumber::None, ""},
      {"$5%", MarkedNumber::None, ""},           {"%", MarkedNumber::None, ""},
      {"$", MarkedNumber::None, ""},             {"5 kilometres", MarkedNumber::None, ""},
      {"5 min 30", MarkedNumber::None, ""},      {"min 5", MarkedNumber::None, ""},
      {"#DIV/0!", MarkedNumber::None, ""},       {"5..5%", MarkedNumber::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const MarkedNumber m = marked_number(c.item);
    EXPECT_EQ(m.mark, c.mark);
    EXPECT_EQ(m.number, c.number);
  }
}

std::vector<ItemText> blanks_split(const std::string& line) { return split_items(line, Separator::Blanks); }

TEST(FirstColumn, AStrayLineAboveTheNamesIsJudgedByWhatFitsTheRecords) {
  struct Case {
    const char* first;
    const char* next;
    std::size_t record_items;
    bool stray;
  };
  const Case cases[] = {
      {"Friendship study", "group ego alter friend talk", 5, true},
      {"Friendship survey of the third grade classes, May 2024", "group ego alter friend talk", 5, true},
      {"Friendship survey of the third grade classes, May 2024", "group ego alter friend talk", 0, false},
      // A names line over a row of units as wide: the row of units is the slip.
      {"Group Ego Alter friend talk", "number id id yes/no minutes", 5, false},
      {"Group Ego Alter friend talk", "number id id minutes", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(stray_line_above_names(blanks_split(c.first), blanks_split(c.next), c.record_items), c.stray);
  }
}

TEST(FirstColumn, BinaryContentIsFoundOnAnyOfTheFirstLines) {
  using namespace std::string_literals;
  EXPECT_EQ(binary_content(1, "\x1F\x8B\x08"s), "compressed with gzip (as R's .rds and .RData files are)");
  EXPECT_EQ(binary_content(2, "\0\0\0\x03\0\x04"s), "a binary file");
  EXPECT_EQ(binary_content(7, "1 1 2\0 5"s), "a binary file");
  EXPECT_EQ(binary_content(1, "X"s), "");
  EXPECT_EQ(binary_content(2, "1 1 2 5 6"s), "");
  // R's saveRDS(compress = FALSE): "X" on line 1, NUL bytes from line 2.
  const DataTable t = table_of("X\n\0\0\0\x03\0\x04\x02\x02\n1 1 2 5\n"s);
  EXPECT_EQ(t.fault.kind, TableFault::Binary);
  EXPECT_EQ(t.fault.line, 2);
}

}  // namespace
}  // namespace kebo
