#include "data/first_column.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "data/dyadstore.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr std::size_t GROUP = 1;  // the second column: the groups a first column of row labels is judged within
// A titled first column of row numbers: its line holds them, a group, an
// ego, an alter and a value at least.
constexpr std::size_t ROW_NUMBERED_ITEMS = 5;
constexpr std::size_t EGO_AFTER_ROW = 2, ALTER_AFTER_ROW = 3;

// A group column's item as compared: a number by its value ("2" is "2.0"),
// a label by its text.
using GroupKey = std::tuple<bool, double, std::string_view>;

GroupKey group_key(const TableItem& item) {
  return item.number ? GroupKey{true, item.value, {}} : GroupKey{false, 0.0, item.text};
}

// A word: letters, and none of the words written for a missing or logical
// value (those are said as such where they stand).
bool is_word(const TableItem& item) {
  return !item.empty && !item.number && holds_letter(item.text) &&
         !missing_or_logical_word(without_blanks_around(item.text));
}

// Whether a line of COUNT items opens with a column that has no title of
// its own: under an empty first title, or one item more than the titles.
bool untitled_first_column(const DataTable& t, std::size_t count) {
  if (!t.names || t.titles.empty()) return false;
  const std::size_t titles = t.titles.size();
  return count == titles + 1 || (t.titles.front().empty() && count == titles);
}

// Whether the count line gives every line as one record: group, ego, alter
// and the count's values, with no item left for a column of row numbers or
// names (as SAVE writes a file, one record a line).
bool count_gives_the_records(const DataTable& t) {
  if (!t.count_line) return false;
  const auto items = static_cast<std::size_t>(3 + t.count);
  return std::all_of(t.rows.begin(), t.rows.end(), [&](const TableLine& r) { return r.count == items; });
}

// The title of column COLUMN of lines of COUNT items ("" none): the titles
// over every item, or over every item but an untitled first.
std::string title_of(const DataTable& t, std::size_t column, std::size_t count) {
  if (!t.names) return "";
  if (t.titles.size() == count && column < count) return t.titles[column];
  if (t.titles.size() + 1 == count && column >= 1) return t.titles[column - 1];
  return "";
}

bool group_title(std::string_view title) {
  const std::string t = upper(without_blanks_around(title));
  return t == "GROUP" || t == "GRP" || t == "GROUP_ID";
}

TableFault at_item(TableFault::Kind kind, const DataTable& t, const TableLine& row, std::size_t column) {
  TableFault f;
  f.kind = kind;
  f.line = row.number;
  f.item = item_shown(t.item(row, column));
  f.first_item = column == 0;
  f.column = -1;
  return f;
}

// The first column as row numbers or names, with its title, at the first
// record line.
TableFault row_column_fault(const DataTable& t) {
  const TableLine& first = t.rows.front();
  if (untitled_first_column(t, first.count)) return at_item(TableFault::RowNames, t, first, 0);
  TableFault f = at_item(TableFault::RowNumbers, t, first, 0);
  f.title = title_of(t, 0, first.count);
  f.separator = t.separator;
  f.words = std::any_of(t.rows.begin(), t.rows.end(), [&](const TableLine& r) { return is_word(t.item(r, 0)); });
  std::set<std::string_view> seen;
  f.restarts = !std::all_of(t.rows.begin(), t.rows.end(), [&](const TableLine& r) {
    return seen.insert(t.item(r, 0).text).second;
  });
  return f;
}

// Whether column COLUMN repeats as group numbers do: whole numbers or
// labels on every line, two records a group at least on the whole.
bool repeats_as_groups(const DataTable& t, std::size_t column) {
  if (t.rows.size() < 2) return false;
  std::set<GroupKey> groups;
  for (const TableLine& r : t.rows) {
    if (r.count <= column) return false;
    const TableItem item = t.item(r, column);
    if (!item.whole && !is_word(item)) return false;
    groups.insert(group_key(item));
  }
  return 2 * groups.size() <= t.rows.size();
}

// Whether the first column's label (the group's word) repeats: group labels.
bool first_column_repeats_a_word(const DataTable& t) {
  std::map<std::string_view, int> words;
  for (const TableLine& r : t.rows) {
    const TableItem item = t.item(r, 0);
    if (is_word(item) && ++words[item.text] >= 2) return true;
  }
  return false;
}

// The most words a line names of a column: its answers' texts (a 7-point
// scale's), or the words found among numbers, each with its first lines.
constexpr std::size_t LISTED_CHOICES = 7, LISTED_WORDS = 4, LISTED_LINES = 3;

// A word at ROW's COLUMN among the values. Where the column holds words on
// two lines or more, they are named as they stand, never read as numbers
// by a rule of KEBO's: numbers written with their unit where every word is
// one; values written otherwise where the column holds numbers on its other
// lines; else answers written as their texts, whose numbers are the user's
// to give. One word alone (a slip, a mark of its own for a missing value)
// is an item where a number is due.
TableFault answer_fault(const DataTable& t, const TableLine& row, std::size_t column) {
  std::vector<TableFault::FoundWord> words;  // in the order of their first lines
  std::map<std::string_view, std::size_t> place;
  int lines = 0;
  bool numbers = false, units = true;
  for (const TableLine& r : t.rows) {
    if (r.count <= column) continue;
    const TableItem item = t.item(r, column);
    numbers = numbers || item.number;
    if (!is_word(item)) continue;
    ++lines;
    const auto [at, added] = place.try_emplace(item.text, words.size());
    if (added) {
      words.push_back({std::string(item.text), item_shown(item), {}, 0});
      units = units && marked_number(item.text).mark == MarkedNumber::Unit;
    }
    TableFault::FoundWord& w = words[at->second];
    if (w.lines.size() < LISTED_LINES) w.lines.push_back(r.number);
    ++w.line_count;
  }
  if (lines < 2) return at_item(TableFault::NotANumber, t, row, column);
  TableFault f = at_item(TableFault::AnswerWords, t, row, column);
  f.column = static_cast<int>(column);
  f.title = title_of(t, column, row.count);
  f.answers = units     ? TableFault::Answers::Units
              : numbers ? TableFault::Answers::AmongNumbers
                        : TableFault::Answers::Choices;
  f.words_found = static_cast<int>(words.size());
  if (f.answers == TableFault::Answers::Choices) {
    // Listed by their texts, so that no order of the file's lines reads as
    // the answers' order.
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.text < b.text; });
  }
  const std::size_t listed = f.answers == TableFault::Answers::Choices ? LISTED_CHOICES : LISTED_WORDS;
  if (words.size() > listed) words.resize(listed);
  f.found = std::move(words);
  return f;
}

// Whether the first column can be the groups: it repeats as group numbers
// do (whatever its title), the next two columns are whole numbers, each
// group holds each pair of them once, and each person (an item of either)
// is in one group only. A title over a later column is then a variable's
// name, as every title after the first three is.
bool first_column_can_be_groups(const DataTable& t) {
  if (!repeats_as_groups(t, 0)) return false;
  std::set<std::tuple<GroupKey, double, double>> pairs;
  std::map<double, GroupKey> group_of;
  for (const TableLine& r : t.rows) {
    if (r.count < 3) return false;
    const TableItem ego = t.item(r, 1), alter = t.item(r, 2);
    if (!ego.whole || !alter.whole) return false;
    const GroupKey g = group_key(t.item(r, 0));
    if (!pairs.insert({g, ego.value, alter.value}).second) return false;
    for (double person : {ego.value, alter.value}) {
      const auto [at, fresh] = group_of.emplace(person, g);
      if (!fresh && at->second != g) return false;
    }
  }
  return true;
}

// Whether the first two columns, each a word on every line, are one group
// label written with a blank and no quotes (write.table(quote = FALSE) of
// "class A"): the lines open with one item more than the titles, the
// labels repeat, and the ego and alter follow as whole numbers.
bool label_with_blank(const DataTable& t) {
  std::map<std::string, int> labels;
  bool repeats = false;
  for (const TableLine& r : t.rows) {
    if (r.count < 4 || !untitled_first_column(t, r.count)) return false;
    const TableItem a = t.item(r, 0), b = t.item(r, 1);
    if (!is_word(a) || a.quoted || b.quoted || b.empty || (b.number && !b.whole)) return false;
    if (!t.item(r, 2).whole || !t.item(r, 3).whole) return false;
    repeats = ++labels[std::string(a.text) + " " + std::string(b.text)] >= 2 || repeats;
  }
  return repeats;
}

// The verdict on the first line holding a word, by the column it opens at.
TableFault word_verdict(const DataTable& t, const TableLine& row, std::size_t column) {
  const bool untitled = untitled_first_column(t, row.count);
  // The identifiers' places: after a first column of row names without a title.
  const std::size_t id_column = column - (untitled && column >= 1 ? 1 : 0);
  if (column == 0) {
    if (totals_word(t.item(row, 0).text)) return at_item(TableFault::TotalsRow, t, row, 0);
    if (untitled && label_with_blank(t)) {
      TableFault f = at_item(TableFault::GroupLabels, t, row, 0);
      f.item += " " + item_shown(t.item(row, 1));
      f.span = 2;
      return f;
    }
    if (untitled) return at_item(TableFault::RowNameWords, t, row, 0);
    if (row_label_column(t)) return row_column_fault(t);
    if (first_column_repeats_a_word(t)) return at_item(TableFault::GroupLabels, t, row, 0);
    return at_item(TableFault::NotANumber, t, row, 0);
  }
  if (column == 1 && (untitled || row_label_column(t))) {
    // The group column after row numbers or names: group labels.
    return at_item(TableFault::GroupLabels, t, row, column);
  }
  if (id_column == 1 || id_column == 2) {
    TableFault f = at_item(TableFault::PersonCodes, t, row, column);
    f.column = static_cast<int>(id_column);
    return f;
  }
  return answer_fault(t, row, column);
}

// Whether every value of ROW (its items after group, ego and alter) is
// missing: empty, or the missing-value code MISSING.
bool values_missing(const DataTable& t, const TableLine& row, double missing) {
  if (row.count <= 3) return false;
  for (std::size_t i = 3; i < row.count; ++i) {
    const TableItem item = t.item(row, i);
    if (!item.empty && !(item.number && item.value == missing)) return false;
  }
  return true;
}

// Records whose every value is missing and that pair persons of two groups
// (a wide matrix of each group made long over every column): a person of
// a group is an ego or alter of one of its records holding a value; such
// a record's ego or alter is no person of its group but one of another.
// Named at the first, with how many there are.
TableFault missing_records(const DataTable& t, double missing) {
  std::map<double, std::set<GroupKey>> groups_of;  // the persons of the records holding a value
  for (const TableLine& r : t.rows) {
    if (r.count <= 3 || values_missing(t, r, missing)) continue;
    const TableItem g = t.item(r, 0), ego = t.item(r, 1), alter = t.item(r, 2);
    if (!g.whole || !ego.whole || !alter.whole) return {};
    groups_of[ego.value].insert(group_key(g));
    groups_of[alter.value].insert(group_key(g));
  }
  auto elsewhere = [&](double person, const GroupKey& g) {
    const auto at = groups_of.find(person);
    return at != groups_of.end() && at->second.count(g) == 0;
  };
  TableFault f;
  for (const TableLine& r : t.rows) {
    if (!values_missing(t, r, missing)) continue;
    const TableItem g = t.item(r, 0), ego = t.item(r, 1), alter = t.item(r, 2);
    if (!g.whole || !ego.whole || !alter.whole) continue;
    if (!elsewhere(ego.value, group_key(g)) && !elsewhere(alter.value, group_key(g))) continue;
    if (f.kind == TableFault::None) {
      f.kind = TableFault::MissingRecords;
      f.line = r.number;
      f.missing = missing;
      f.column = -1;
      f.ids = {static_cast<int>(g.value), static_cast<int>(ego.value), static_cast<int>(alter.value)};
      f.item = item_shown(t.item(r, 3));
    }
    ++f.count;
  }
  return f;
}

}  // namespace

bool row_label_column(const DataTable& t) {
  if (t.rows.size() < 2 || count_gives_the_records(t)) return false;
  const std::size_t count = t.rows.front().count;
  if (count < 2) return false;
  for (const TableLine& r : t.rows) {
    if (r.count != count) return false;
  }
  const bool untitled = untitled_first_column(t, count);
  if (!untitled && count < ROW_NUMBERED_ITEMS) return false;

  std::set<std::pair<std::string_view, GroupKey>> seen;  // (first item, group)
  std::set<std::string_view> firsts;
  std::map<GroupKey, int> records;  // by group
  bool distinct = true;
  for (const TableLine& r : t.rows) {
    const TableItem first = t.item(r, 0), group = t.item(r, GROUP);
    if (first.empty) return false;
    if (!seen.insert({first.text, group_key(group)}).second) return false;
    distinct = firsts.insert(first.text).second && distinct;
    ++records[group_key(group)];
  }
  if (untitled) {
    return distinct || std::any_of(records.begin(), records.end(), [](const auto& g) { return g.second >= 2; });
  }
  if (!repeats_as_groups(t, GROUP)) return false;
  if (distinct) return true;
  // A numbering that starts again in each group: the columns after the
  // group hold each group's pairs of persons once, as a data file does.
  std::set<std::tuple<GroupKey, double, double>> pairs;
  for (const TableLine& r : t.rows) {
    const TableItem ego = t.item(r, EGO_AFTER_ROW), alter = t.item(r, ALTER_AFTER_ROW);
    if (!ego.whole || !alter.whole) return false;
    if (!pairs.insert({group_key(t.item(r, GROUP)), ego.value, alter.value}).second) return false;
  }
  return true;
}

TableFault first_column_verdict(const DataTable& t) {
  if (t.rows.empty()) return {};

  // A group column written elsewhere than first (R's cbind(frame, group =
  // g), igraph's frames with the group added): named at the names line,
  // unless the column before it holds row numbers or names.
  if (t.names && !t.titles.empty() && !group_title(t.titles.front()) && !first_column_can_be_groups(t)) {
    for (std::size_t k = 1; k < t.titles.size(); ++k) {
      if (!group_title(t.titles[k]) || !repeats_as_groups(t, k)) continue;
      if (k == GROUP && row_label_column(t)) break;
      TableFault f;
      f.kind = TableFault::GroupElsewhere;
      f.line = t.names_number;
      f.item = t.titles[k];
      f.column = static_cast<int>(k);
      return f;
    }
  }

  // The first line holding a word, at its first word.
  for (const TableLine& r : t.rows) {
    for (std::size_t i = 0; i < r.count; ++i) {
      if (is_word(t.item(r, i))) return word_verdict(t, r, i);
    }
  }

  if (TableFault f = missing_records(t, DATAOPTS.MISSVAL); f.kind != TableFault::None) return f;
  if (row_label_column(t)) return row_column_fault(t);
  return {};
}

bool edge_list(const DataTable& t, int* LOWEST) {
  if (t.rows.size() < 2) return false;
  const std::size_t count = t.rows.front().count;
  if (count != 2 && count != 3) return false;
  std::set<std::pair<double, double>> pairs;
  double lowest = 0.0;
  for (const TableLine& r : t.rows) {
    if (r.count != count) return false;
    const TableItem ego = t.item(r, 0), alter = t.item(r, 1);
    if (!ego.whole || !alter.whole || !pairs.insert({ego.value, alter.value}).second) return false;
    const double low = std::min(ego.value, alter.value);
    if (&r == &t.rows.front() || low < lowest) lowest = low;
  }
  if (LOWEST != nullptr) *LOWEST = static_cast<int>(std::clamp(lowest, -1.0, 1.0));
  return true;
}

namespace {

// Whether the first three of ITEMS title a group, an ego and an alter.
bool id_titles(const std::vector<ItemText>& items) {
  static const std::set<std::string> GROUPS = {"GROUP", "GRP", "GROUP_ID", "NETWORK", "NET", "CLASS", "SCHOOL", "G"};
  static const std::set<std::string> PERSONS = {"EGO",    "ALTER",    "FROM",   "TO",    "SOURCE", "TARGET", "SENDER",
                                                "RECEIVER", "RATER", "RATEE", "I",     "J",      "ID1",    "ID2",
                                                "EGO_ID", "ALTER_ID", "V1",     "V2",    "NODE1",  "NODE2"};
  if (items.size() < 3) return false;
  auto word = [&](std::size_t k) { return upper(without_blanks_around(items[k].text)); };
  return GROUPS.count(word(0)) != 0 && PERSONS.count(word(1)) != 0 && PERSONS.count(word(2)) != 0;
}

}  // namespace

bool totals_word(std::string_view WORD) {
  const std::string w = upper(without_blanks_around(WORD));
  return w == "TOTAL" || w == "TOTALS" || w == "GRAND TOTAL" || w == "SUM" || w == "SUBTOTAL";
}

bool missing_word(std::string_view TEXT) {
  const std::string w = upper(without_blanks_around(TEXT));
  return w == "NA" || w == "#N/A" || w == "N/A";
}

bool stray_line_above_names(const std::vector<ItemText>& FIRST, const std::vector<ItemText>& NEXT,
                            std::size_t RECORD_ITEMS) {
  auto filled = [](const std::vector<ItemText>& line) {
    return std::count_if(line.begin(), line.end(), [](const ItemText& i) { return !i.text.empty(); });
  };
  const bool next_fits = RECORD_ITEMS != 0 && NEXT.size() == RECORD_ITEMS;
  const bool first_fits = RECORD_ITEMS != 0 && FIRST.size() == RECORD_ITEMS;
  if ((next_fits && !first_fits) || filled(FIRST) < filled(NEXT)) return true;
  // Of as many items as NEXT: a title of words where NEXT titles the
  // group, ego and alter, or a title holding a number (a year), which no
  // names line over NEXT's titles would.
  if (!next_fits || !first_fits) return false;
  return (id_titles(NEXT) && !id_titles(FIRST)) || !titles_like(FIRST);
}

namespace {

bool holds_letters_only(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

}  // namespace

MarkedNumber marked_number(std::string_view ITEM) {
  static constexpr std::string_view CURRENCY[] = {"$", "\xE2\x82\xAC", "\xC2\xA3"};  // $, the euro's, the pound's
  constexpr std::size_t MOST_UNIT = 8;  // letters of a unit ("min", "minutes", "kg")
  std::string_view s = without_blanks_around(ITEM);
  const auto currency = [&](std::string_view v) {
    return std::any_of(std::begin(CURRENCY), std::end(CURRENCY), [&](std::string_view c) { return v == c; });
  };
  const auto currency_first = [&] {
    for (std::string_view c : CURRENCY) {
      if (s.substr(0, c.size()) == c) {
        s.remove_prefix(c.size());
        return true;
      }
    }
    return false;
  };
  std::string sign;
  const auto sign_first = [&] {
    if (s.empty() || (s.front() != '-' && s.front() != '+')) return false;
    if (s.front() == '-') sign = "-";
    s.remove_prefix(1);
    return true;
  };
  const bool signed_first = sign_first();
  const bool before = currency_first();
  if (before && !signed_first) sign_first();
  std::size_t end = 0, digits = 0;
  bool point = false;
  for (; end < s.size(); ++end) {
    const char c = s[end];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      break;
    }
  }
  if (digits == 0) return {};
  const std::string_view mark = without_blanks_around(s.substr(end));
  MarkedNumber out;
  if (before) {
    if (!mark.empty()) return {};
    out.mark = MarkedNumber::Currency;
  } else if (mark == "%") {
    out.mark = MarkedNumber::Percent;
  } else if (currency(mark)) {
    out.mark = MarkedNumber::Currency;
  } else if (!mark.empty() && mark.size() <= MOST_UNIT && holds_letters_only(mark)) {
    out.mark = MarkedNumber::Unit;
  } else {
    return {};
  }
  out.number = sign + std::string(s.substr(0, end));
  return out;
}

std::string binary_content(int NUMBER, std::string_view LINE) {
  if (NUMBER == 1) return binary_kind(LINE);
  return LINE.find('\0') != std::string_view::npos ? "a binary file" : "";
}

}  // namespace kebo
