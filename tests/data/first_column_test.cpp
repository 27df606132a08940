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
#include <array>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_lines.h"
#include "data/data_table.h"
#include "data/first_column.h"
#include "data/record_layout.h"
#include "data/table_cure.h"

namespace kebo {
namespace {

constexpr unsigned SECOND_SEED = 907;  // drawn once the code was final
// Drawn (od -An -N4 -tu4 /dev/urandom) once the value-by-value judgement of
// cures was final.
constexpr unsigned THIRD_SEED = 1555428585u;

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

// The family of files a study is written as by the tools users have (row
// labels first, a title line above the names, lines after the records,
// records of missing values pairing two groups, nominations left blank, a
// group label with a blank, the group column last, persons written as
// codes, groups written as labels, after row numbers too), some values
// missing or none, its records in file order or shuffled, each judged; every cure the reader names is
// applied here to the file's text, by this test's own reading of the cure,
// and the cured file read again: it loads whole, and its records are the
// study's, every value as it was (found by group, ego and alter where the
// cure keeps them, by order where it numbers groups or persons, each label
// then one number).
namespace cured {

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  if (sep == ' ') {
    std::istringstream in(line);
    for (std::string f; in >> f;) out.push_back(f);
    return out;
  }
  std::string f;
  for (char c : line) {
    if (c == sep) {
      out.push_back(f);
      f.clear();
    } else {
      f += c;
    }
  }
  out.push_back(f);
  return out;
}

std::string join(const std::vector<std::string>& f, char sep) {
  std::string out;
  for (std::size_t i = 0; i < f.size(); ++i) out += (i ? std::string(1, sep) : "") + f[i];
  return out;
}

bool missing(const std::string& f) { return f.empty() || f == "NA" || f == "-99"; }

// TEXT (lines separated by SEP) with CURE applied as a user does it.
std::string apply(const std::string& text, char sep, const TableCure& cure) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::string out;
  std::map<std::string, int> labels;
  std::map<std::pair<std::string, std::string>, int> persons;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::vector<std::string> f = split(lines[i], sep);
    const bool names = i == 0 || (number == 2 && cure.kind == TableCure::RemoveLines && cure.lines == std::vector<int>{1});
    // Under a names line one title short, the names line keeps its own.
    const bool short_names = names && f.size() < split(lines.back(), sep).size();
    if (cure.first_dropped && !short_names) f.erase(f.begin());
    switch (cure.kind) {
      case TableCure::RemoveLines:
        if (std::find(cure.lines.begin(), cure.lines.end(), number) != cure.lines.end()) continue;
        break;
      case TableCure::DropColumn:
        if (!short_names) f.erase(f.begin());
        break;
      case TableCure::MoveColumnFirst:
        std::rotate(f.begin(), f.begin() + cure.column, f.begin() + cure.column + 1);
        break;
      case TableCure::DropMissingRecords:
        if (!names && std::all_of(f.begin() + 3, f.end(), missing)) continue;
        break;
      case TableCure::DropRecordsWithoutId:
        if (!names && std::any_of(f.begin(), f.begin() + 3, missing)) continue;
        break;
      case TableCure::NumberGroups:
        if (!names) {
          std::string label = f[0];
          for (int k = 1; k < cure.span; ++k) label += " " + f[static_cast<std::size_t>(k)];
          const int g = labels.emplace(label, static_cast<int>(labels.size()) + 1).first->second;
          f.erase(f.begin(), f.begin() + cure.span);
          f.insert(f.begin(), std::to_string(g));
        } else if (cure.span == 2 && !short_names) {
          f.erase(f.begin() + 1);
        }
        break;
      case TableCure::NumberPersons:
        // Each code of a group one number, on from the group before.
        if (!names) {
          for (std::size_t k = 1; k <= 2; ++k) {
            f[k] = std::to_string(persons.emplace(std::pair(f[0], f[k]), static_cast<int>(persons.size()) + 1).first->second);
          }
        }
        break;
      default:
        ADD_FAILURE() << "a cure this family has no use for: " << cure.kind;
    }
    out += join(f, sep) + "\n";
  }
  return out;
}

// Whether a numbering is one-to-one: each key one number, each number one key.
class OneToOne {
 public:
  bool add(double key, double number) {
    return number_of_.emplace(key, number).first->second == number && key_of_.emplace(number, key).first->second == key;
  }

 private:
  std::map<double, double> number_of_, key_of_;
};

}  // namespace cured

// One family of generated files, drawn with SEED.
void cures_load_the_study(unsigned seed, int files) {
  std::mt19937 rng(seed);
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char* const group_labels[] = {"north", "south", "east"};
  int named = 0;
  for (int k = 0; k < files; ++k) {
    std::vector<int> sizes(static_cast<std::size_t>(draw(1, 3)));
    for (int& n : sizes) n = draw(2, 5);
    std::vector<Dyad> d = study(sizes);
    // Half the files with some talk missing, written as the code -99.
    if (draw(0, 1) != 0) {
      for (Dyad& r : d) r.talk = (r.ego + r.alter) % 5 == 0 ? -99 : r.talk;
    }
    const int form = draw(0, 10);
    const char sep = form == 5 ? ' ' : ',';
    auto items = [&](const Dyad& r) {
      return std::vector<std::string>{std::to_string(r.group), std::to_string(r.ego), std::to_string(r.alter),
                                      std::to_string(r.friend_tie), std::to_string(r.talk)};
    };
    auto record = [&](const Dyad& r) { return cured::join(items(r), sep); };
    // The file: the lines above the records, the record lines (each with
    // the study's record it holds, -1 none), the lines after them.
    std::string head = cured::join({"group", "ego", "alter", "friend", "talk"}, sep) + "\n", tail;
    std::vector<std::pair<std::string, int>> lines;
    auto each = [&](const std::function<std::string(const Dyad&, std::size_t)>& line) {
      for (std::size_t i = 0; i < d.size(); ++i) lines.emplace_back(line(d[i], i), static_cast<int>(i));
    };
    switch (form) {
      case 0: {  // row labels first
        const Numbering n = static_cast<Numbering>(draw(0, 3));
        const char* titles[] = {"X", "index", "Unnamed: 0", "\"\""};
        head = std::string(titles[draw(0, 3)]) + ",group,ego,alter,friend,talk\n";
        each([&](const Dyad& r, std::size_t i) { return label(d, i, n) + "," + record(r); });
        break;
      }
      case 1:  // a title above the names, as wide as a record or not
        head = (draw(0, 1) ? "Friendship survey grade three 2024\n" : "Friendship study\n") + head;
        each([&](const Dyad& r, std::size_t) { return record(r); });
        break;
      case 2: {  // lines after the records
        each([&](const Dyad& r, std::size_t) { return record(r); });
        const char* rows[] = {"Total,,,11,51", "Mean,,,0.61,2.83", "N,,,18,18", "Note: -99 means no answer,,,,"};
        for (int m = draw(1, 2); m > 0; --m) tail += std::string(rows[draw(0, 3)]) + "\n";
        break;
      }
      case 3: {  // a wide matrix of each group made long over every column
        const bool empty = draw(0, 1) != 0;
        const std::string na = empty ? "" : "-99";
        int persons = 0;
        for (int n : sizes) persons += n;
        int at = 0;
        for (std::size_t g = 0; g < sizes.size(); ++g) {
          int first = 1;
          for (std::size_t h = 0; h < g; ++h) first += sizes[h];
          for (int e = first; e < first + sizes[g]; ++e) {
            for (int a = 1; a <= persons; ++a) {
              if (a >= first && a < first + sizes[g] && a != e) {
                lines.emplace_back(record(d[static_cast<std::size_t>(at)]), at);
                ++at;
              } else {
                lines.emplace_back(cured::join({std::to_string(g + 1), std::to_string(e), std::to_string(a), na, na}, sep), -1);
              }
            }
          }
        }
        break;
      }
      case 4: {  // nominations left blank, a record without an alter
        for (std::size_t i = 0; i < d.size(); ++i) {
          lines.emplace_back(record(d[i]), static_cast<int>(i));
          if (draw(0, 3) == 0) lines.emplace_back(cured::join({std::to_string(d[i].group), std::to_string(d[i].ego), "NA", "NA", "NA"}, sep), -1);
        }
        break;
      }
      case 5:  // group labels with a blank (write.table(quote = FALSE))
        each([&](const Dyad& r, std::size_t) {
          std::string line = record(r);
          return line.replace(0, line.find(' '), std::string("class ") + static_cast<char>('A' + r.group - 1));
        });
        break;
      case 6:  // the group column last, its first column the ego
        head = "ego,alter,friend,talk,group\n";
        each([&](const Dyad& r, std::size_t) {
          std::vector<std::string> f = items(r);
          std::rotate(f.begin(), f.begin() + 1, f.end());
          return cured::join(f, sep);
        });
        break;
      case 7:  // persons written as codes
        each([&](const Dyad& r, std::size_t) {
          std::vector<std::string> f = items(r);
          f[1] = "p" + f[1];
          f[2] = "p" + f[2];
          return cured::join(f, sep);
        });
        break;
      case 8:  // groups written as labels
      case 9:  // groups written as labels after row numbers
        if (form == 9) head = "X," + head;
        each([&](const Dyad& r, std::size_t i) {
          std::vector<std::string> f = items(r);
          f[0] = group_labels[r.group - 1];
          return (form == 9 ? std::to_string(i + 1) + "," : std::string()) + cured::join(f, sep);
        });
        break;
      default:  // as a data file is
        each([&](const Dyad& r, std::size_t) { return record(r); });
        break;
    }
    if (draw(0, 1) != 0) std::shuffle(lines.begin(), lines.end(), rng);
    std::string text = head;
    std::vector<int> written;  // the study's records in the file's order
    for (const auto& [line, at] : lines) {
      text += line + "\n";
      if (at >= 0) written.push_back(at);
    }
    text += tail;
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " file " << k << " form " << form << "\n" << text);
    const DataTable t = table_of(text);
    const TableFault f = t.fault.kind != TableFault::None ? t.fault : lay_out_records(t, 2).fault;
    TableCure cure = f.cure;
    if (cure.kind == TableCure::None && f.kind != TableFault::None) cure = cure_of(t, f, 2);
    if (f.kind == TableFault::None) {
      // (A matrix of one group, nominations none left blank, a data file.)
      EXPECT_TRUE(form == 3 || form == 4 || form == 10) << "read as it stands";
      continue;
    }
    // Each form here has a cure that loads.
    ASSERT_NE(cure.kind, TableCure::None) << "fault " << f.kind << " at line " << f.line;
    ++named;
    const std::string cured_file = cured::apply(text, sep, cure);
    const DataTable c = table_of(cured_file);
    ASSERT_EQ(c.fault.kind, TableFault::None) << cured_file;
    const RecordLayout lay = lay_out_records(c, 2);
    ASSERT_EQ(lay.fault.kind, TableFault::None) << cured_file;
    ASSERT_EQ(lay.records.size(), d.size()) << cured_file;
    // The study's records by group, ego and alter.
    std::map<std::array<double, 3>, std::size_t> by_ids;
    for (std::size_t r = 0; r < d.size(); ++r) by_ids[{double(d[r].group), double(d[r].ego), double(d[r].alter)}] = r;
    std::set<std::size_t> found;
    cured::OneToOne groups;
    std::map<double, cured::OneToOne> persons;  // by group
    const bool numbered = cure.kind == TableCure::NumberGroups || cure.kind == TableCure::NumberPersons;
    for (std::size_t r = 0; r < lay.records.size(); ++r) {
      SCOPED_TRACE(::testing::Message() << "cured record " << r);
      const TableLine& row = c.rows[lay.records[r].row];
      double got[5];
      for (std::size_t i = 0; i < 5; ++i) got[i] = c.item(row, i).value;
      std::size_t at = 0;
      if (numbered) {
        at = static_cast<std::size_t>(written[r]);
      } else {
        const auto it = by_ids.find({got[0], got[1], got[2]});
        ASSERT_NE(it, by_ids.end()) << "no record of the study";
        at = it->second;
      }
      ASSERT_TRUE(found.insert(at).second) << "a record of the study twice";
      const Dyad& s = d[at];
      const double want[] = {double(s.group), double(s.ego), double(s.alter), double(s.friend_tie), double(s.talk)};
      for (std::size_t i = 0; i < 5; ++i) {
        if (i == 0 && cure.kind == TableCure::NumberGroups) {
          EXPECT_TRUE(groups.add(want[0], got[0])) << "group " << want[0] << " numbered " << got[0];
        } else if (i > 0 && i < 3 && cure.kind == TableCure::NumberPersons) {
          EXPECT_TRUE(persons[got[0]].add(want[i], got[i])) << "person " << want[i] << " numbered " << got[i];
        } else {
          EXPECT_EQ(got[i], want[i]) << "item " << i;
        }
      }
    }
  }
  EXPECT_GT(named, files / 2);
}

TEST(FirstColumn, EveryCureNamedAppliedLoadsTheStudyWithEveryValue) { cures_load_the_study(20261218, 240); }

TEST(FirstColumn, EveryCureNamedLoadsTheStudyInASecondFamily) { cures_load_the_study(SECOND_SEED, 240); }

TEST(FirstColumn, EveryCureNamedLoadsTheStudyInAThirdFamily) { cures_load_the_study(THIRD_SEED, 240); }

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
