#include "data/table_cure.h"

#include <algorithm>
#include <istream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "data/data_lines.h"
#include "data/data_table.h"
#include "data/dyadstore.h"
#include "data/record_layout.h"
#include "kebo_limits.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

// A cured table is read with a bound no file of the store's size meets.
constexpr int CURED_BOUND = 1 << 22;

// The cure being judged: the cured table's own faults get no cure.
thread_local int judging = 0;

struct Judging {
  Judging() { ++judging; }
  ~Judging() { --judging; }
  Judging(const Judging&) = delete;
  Judging& operator=(const Judging&) = delete;
};

// An item that holds no value: empty, or a word written for a missing value.
bool no_value(const TableItem& item) {
  if (item.empty) return true;
  if (item.number) return false;
  const std::string w = upper(without_blanks_around(item.text));
  return w == "NA" || w == "NAN" || w == "N/A" || w == "#N/A" || w == "NULL" || w == "NONE" || w == "." ||
         w == "-" || w == "?";
}

// An item as the file writes it, for a file separated by SEP: in quotes
// where it was, or where it holds a quote or the separator (a blank or an
// empty item in a file of blanks).
std::string written(std::string_view text, bool quoted, Separator sep) {
  const bool blanks = sep == Separator::Blanks;
  const bool needs = quoted || text.find('"') != std::string_view::npos ||
                     (!blanks && text.find(separator_char(sep)) != std::string_view::npos) ||
                     (blanks && (text.empty() || text.find_first_of(" \t") != std::string_view::npos));
  if (!needs) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string line_of(const std::vector<std::string>& items, Separator sep) {
  const char c = sep == Separator::Blanks ? ' ' : separator_char(sep);
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += c;
    out += items[i];
  }
  return out;
}

// Whether ROW is a record without a group, ego or alter.
bool without_id(const DataTable& t, const TableLine& row) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (i >= row.count || no_value(t.item(row, i))) return true;
  }
  return false;
}

// Whether every value of ROW (its items after the group, ego and alter)
// is missing: empty, a missing word, or MISSING.
bool every_value_missing(const DataTable& t, const TableLine& row, double missing) {
  if (row.count <= 3) return false;
  for (std::size_t i = 3; i < row.count; ++i) {
    const TableItem item = t.item(row, i);
    if (!no_value(item) && !(item.number && item.value == missing)) return false;
  }
  return true;
}

bool removed(const DataTable& t, const TableLine& row, const TableCure& cure) {
  switch (cure.kind) {
    case TableCure::RemoveLines:
      return std::binary_search(cure.lines.begin(), cure.lines.end(), row.number);
    case TableCure::DropRecordsWithoutId:
      return without_id(t, row);
    case TableCure::DropMissingRecords:
      return every_value_missing(t, row, cure.missing);
    default:
      return false;
  }
}

// Where the items of a line that CURE keeps come from, by the cured
// line's item: the places (from 0) in the line as the file has it, one
// place for an item kept as it is, the places of a group label numbered
// as one, none for the value of 1 a list of ties gains. The places the
// cure drops (a first column, the column dropped) are in none.
// LINE_ITEMS: the line's items. The cured line's first three items are its
// group, ego and alter, the rest its values.
struct CurePlaces {
  std::vector<std::vector<std::size_t>> items;
};

CurePlaces cure_places(const TableCure& cure, std::size_t line_items) {
  CurePlaces p;
  const std::size_t from = cure.first_dropped && line_items > 0 ? 1 : 0;
  for (std::size_t i = from; i < line_items; ++i) p.items.push_back({i});
  const auto c = static_cast<std::size_t>(std::max(cure.column, 0));
  const auto at = [&](std::size_t k) { return p.items.begin() + static_cast<std::ptrdiff_t>(k); };
  switch (cure.kind) {
    case TableCure::DropColumn:
      if (c < p.items.size()) p.items.erase(at(c));
      break;
    case TableCure::MoveColumnFirst:
      if (c < p.items.size()) std::rotate(p.items.begin(), at(c), at(c + 1));
      break;
    case TableCure::NumberGroups: {
      const auto span = static_cast<std::size_t>(std::max(cure.span, 1));
      if (c + span > p.items.size()) break;
      for (std::size_t k = c + 1; k < c + span; ++k) p.items[c].push_back(p.items[k].front());
      p.items.erase(at(c + 1), at(c + span));
      break;
    }
    case TableCure::ValueColumnOfOnes:
      p.items.emplace_back();
      break;
    default:
      break;
  }
  return p;
}

// cure_places of CURE for each count of items a line holds, worked out
// once.
class PlacesByCount {
 public:
  explicit PlacesByCount(const TableCure& cure) : cure_(cure) {}
  const CurePlaces& of(std::size_t line_items) {
    auto at = by_count_.find(line_items);
    if (at == by_count_.end()) at = by_count_.emplace(line_items, cure_places(cure_, line_items)).first;
    return at->second;
  }

 private:
  const TableCure& cure_;
  std::map<std::size_t, CurePlaces> by_count_;
};

// Whether ITEM holds no value: empty, a missing word, or the code MISSING.
bool missing_value(const TableItem& item, double missing) {
  return no_value(item) || (item.number && item.value == missing);
}

// Whether READ, an item of the cured file read back, is the value ITEM of
// the file as read: both missing, or the same number, or else the same
// text.
bool same_value(const TableItem& read, const TableItem& item, double missing) {
  const bool gone = missing_value(read, missing);
  if (gone || missing_value(item, missing)) return gone == missing_value(item, missing);
  if (read.number || item.number) return read.number && item.number && read.value == item.value;
  return read.text == item.text;
}

// The values that are not missing on the lines of T that CURE keeps, in
// the NVARS value columns of each (the lines as one record each).
long values_kept(const DataTable& t, const TableCure& cure, int nvars) {
  long n = 0;
  PlacesByCount places(cure);
  for (const TableLine& row : t.rows) {
    // (A record dropped for want of an identifier keeps its values here:
    // dropped, they are lost.)
    if (cure.kind == TableCure::RemoveLines && removed(t, row, cure)) continue;
    const CurePlaces& p = places.of(row.count);
    for (std::size_t k = 3; k < p.items.size() && k < 3 + static_cast<std::size_t>(nvars); ++k) {
      if (p.items[k].size() == 1 && !missing_value(t.item(row, p.items[k].front()), cure.missing)) ++n;
    }
  }
  return n;
}

// A numbering one-to-one: each key one number, each number one key.
template <typename Key, typename Number>
class OneToOne {
 public:
  bool add(const Key& key, const Number& number) {
    const auto to = number_of_.emplace(key, number).first;
    const auto back = key_of_.emplace(number, key).first;
    return to->second == number && back->second == key;
  }

 private:
  std::map<Key, Number> number_of_;
  std::map<Number, Key> key_of_;
};

// Whether C, the text of T with CURE applied read again and laid out as LAY
// (records of NVARS values), holds every value of the lines of T that CURE
// keeps, none changed and none moved to another variable.
// Where each line the cure keeps holds a whole record once cured, C holds
// one record a line, in file order, whose values are the items at their
// places in the line (cure_places), and whose group, ego and alter are the
// line's where the cure does not number them; where it numbers them, one
// label is one number (the persons' within each group). Where the records
// run over lines, the records' items are the kept lines' items as they
// stand, in file order (so a cure of the columns is refused), and a line
// dropped as a record holds a whole one with no value.
bool every_value_kept(const DataTable& t, const TableCure& cure, int nvars, const DataTable& c, const RecordLayout& lay) {
  const auto record_items = static_cast<std::size_t>(3 + nvars);
  PlacesByCount places(cure);
  std::vector<const TableLine*> kept;
  bool whole_lines = true;
  for (const TableLine& row : t.rows) {
    if (removed(t, row, cure)) continue;
    kept.push_back(&row);
    whole_lines = whole_lines && places.of(row.count).items.size() >= record_items;
  }

  if (!whole_lines) {
    if (cure.kind == TableCure::DropRecordsWithoutId || cure.kind == TableCure::DropMissingRecords) {
      for (const TableLine& row : t.rows) {
        if (!removed(t, row, cure)) continue;
        if (row.count < record_items) return false;
        for (std::size_t i = 3; i < record_items && i < row.count; ++i) {
          if (!missing_value(t.item(row, i), cure.missing)) return false;
        }
      }
    }
    std::vector<TableItem> file_items, read_items;
    for (const TableLine* row : kept) {
      for (std::size_t i = 0; i < row->count; ++i) file_items.push_back(t.item(*row, i));
    }
    for (const TableRecord& r : lay.records) {
      int items = 0;
      for (std::size_t row = r.row; row < c.rows.size() && items < r.items; ++row) {
        for (std::size_t i = 0; i < c.rows[row].count; ++i) read_items.push_back(c.item(c.rows[row], i));
        items += static_cast<int>(c.rows[row].count);
      }
    }
    if (read_items.size() != file_items.size()) return false;
    for (std::size_t k = 0; k < file_items.size(); ++k) {
      if (!same_value(read_items[k], file_items[k], cure.missing)) return false;
    }
    return true;
  }

  if (lay.lines_per_record != 1 || lay.records.size() != kept.size()) return false;
  OneToOne<std::vector<std::string>, double> groups;
  OneToOne<std::pair<double, std::string>, std::pair<double, double>> persons;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const TableLine& row = c.rows[lay.records[k].row];
    if (row.count < record_items) return false;
    const TableLine& line = *kept[k];
    const CurePlaces& p = places.of(line.count);
    const double group = c.item(row, 0).value;
    for (std::size_t i = 0; i < record_items; ++i) {
      const TableItem read = c.item(row, i);
      const std::vector<std::size_t>& at = p.items[i];
      if (at.empty()) {
        // The value of 1 the cure adds.
        if (!read.number || read.value != 1.0) return false;
      } else if (i == 0 && cure.kind == TableCure::NumberGroups) {
        std::vector<std::string> label;
        for (std::size_t place : at) label.emplace_back(t.item(line, place).text);
        if (!read.number || !groups.add(label, read.value)) return false;
      } else if ((i == 1 || i == 2) && cure.kind == TableCure::NumberPersons) {
        const std::string code(t.item(line, at.front()).text);
        if (!read.number || !persons.add({group, code}, {group, read.value})) return false;
      } else if (at.size() != 1 || !same_value(read, t.item(line, at.front()), cure.missing)) {
        return false;
      }
    }
  }
  return true;
}

// The lines of FILE, each ended by LF, CRLF or CR alone as the reader
// ends them, with the lines numbered LEFT_OUT (ascending) left out and,
// where COMMENTS, every line the reader takes for a comment (opening with
// '#' after blanks and TABs, past a byte-order mark); each line kept ends
// with LF. The lines left out are listed as they end, and whether one of
// them holds numbers only (a record's, which the cure would lose) is noted.
class LinesLeftOut : public std::streambuf {
 public:
  LinesLeftOut(std::streambuf& file, const std::vector<int>& left_out, bool comments)
      : file_(file), left_out_(left_out), comments_(comments), state_(start_state()) {}
  bool data_left_out() const { return data_left_out_; }
  const std::vector<int>& lines_left_out() const { return left_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    out_.clear();
    while (out_.size() < CHUNK && !ended_) {
      const int_type c = file_.sbumpc();
      if (traits_type::eq_int_type(c, traits_type::eof())) {
        if (started_) end_line();
        ended_ = true;
        break;
      }
      const char ch = traits_type::to_char_type(c);
      if (ch == '\n' || ch == '\r') {
        if (ch == '\r' && traits_type::eq_int_type(file_.sgetc(), traits_type::to_int_type('\n'))) file_.sbumpc();
        end_line();
        continue;
      }
      started_ = true;
      if (state_ == State::Opening) {
        // The line's start held until it shows whether the line is a comment.
        head_ += ch;
        state_ = opening_after(ch);
        if (state_ == State::Kept) out_ += head_;
        if (state_ == State::Out) line_ = head_;
        if (state_ != State::Opening) head_.clear();
      } else if (state_ == State::Kept) {
        out_ += ch;
      } else if (line_.size() <= DATA_LINE_LIMIT) {
        line_ += ch;
      }
    }
    if (out_.empty()) return traits_type::eof();
    setg(out_.data(), out_.data(), out_.data() + out_.size());
    return traits_type::to_int_type(out_[0]);
  }

 private:
  static constexpr std::size_t CHUNK = 65536;

  // A line is kept, left out, or (where comments are left out) still opening:
  // a byte-order mark, blanks and TABs so far.
  enum class State { Kept, Out, Opening };

  State start_state() const {
    if (std::binary_search(left_out_.begin(), left_out_.end(), number_)) return State::Out;
    return comments_ ? State::Opening : State::Kept;
  }

  // What the line is, its opening (head_) ending in CH, as the reader
  // judges a comment: its mark taken off, its first character after blanks
  // and TABs a '#'. (Past the mark's length only CH is new; an opening
  // longer than a line the reader reads is no comment.)
  State opening_after(char ch) const {
    std::string_view head = head_;
    if (head.size() > UTF8_BOM.size()) {
      if (head.size() > DATA_LINE_LIMIT + UTF8_BOM.size()) return State::Kept;
      return ch == ' ' || ch == '\t' ? State::Opening : ch == '#' ? State::Out : State::Kept;
    }
    if (head.size() < UTF8_BOM.size() && UTF8_BOM.substr(0, head.size()) == head) return State::Opening;
    if (starts_with(head, UTF8_BOM)) head.remove_prefix(UTF8_BOM.size());
    const std::size_t at = head.find_first_not_of(" \t");
    if (at == std::string_view::npos) return State::Opening;
    return head[at] == '#' ? State::Out : State::Kept;
  }

  void end_line() {
    if (state_ == State::Opening) {
      // Empty, or blanks only: kept.
      out_ += head_;
      head_.clear();
      state_ = State::Kept;
    }
    if (state_ == State::Out) {
      judge_left_out();
      left_.push_back(number_);
    } else {
      out_ += '\n';
    }
    ++number_;
    started_ = false;
    state_ = start_state();
  }

  // The line left out, ended: numbers only, three items or more, split at
  // blanks, TABs or commas, are a record's.
  void judge_left_out() {
    for (const Separator sep : {Separator::Blanks, Separator::Tab, Separator::Comma}) {
      const auto items = split_items(line_, sep);
      bool number = false;
      bool only = items.size() >= 3;
      for (const ItemText& item : items) {
        double value = 0.0;
        const std::uint32_t flags = judged_item(item.text, item.quoted, value);
        number = number || (flags & ITEM_NUMBER) != 0;
        only = only && (flags & (ITEM_NUMBER | ITEM_EMPTY)) != 0;
      }
      if (only && number) data_left_out_ = true;
    }
    line_.clear();
  }

  std::streambuf& file_;
  const std::vector<int>& left_out_;
  const bool comments_;
  int number_ = 1;  // the line being read, from 1
  State state_;
  bool started_ = false;  // the line being read holds a character
  std::string head_;  // the opening of the line being read, while it is judged
  std::string line_;  // the line left out being read (its first characters)
  std::string out_;
  std::vector<int> left_;
  bool ended_ = false;
  bool data_left_out_ = false;
};

// Whether C, a table read again, loads as records of NVARS values (0: the
// count its count line gives, else the count its records fit): no fault,
// records that lay out, the first record's group in range.
bool reread_loads(const DataTable& c, int nvars) {
  if (c.fault.kind != TableFault::None || c.rows.empty()) return false;
  const int n = nvars > 0 ? nvars : c.count_line ? c.count : fitting_count(c);
  if (n <= 0) return false;
  const RecordLayout lay = lay_out_records(c, n);
  if (lay.fault.kind != TableFault::None || lay.records.empty()) return false;
  const TableItem group = c.item(c.rows[lay.records.front().row], 0);
  return group.number && group.value >= 1 && group.value <= LASTGROUP;
}

}  // namespace

std::string cured_text(const DataTable& t, const TableCure& cure) {
  std::string out;
  const Separator sep = t.separator;
  if (t.count_line) out += t.count_text + "\n";
  const std::size_t width = t.rows.empty() ? 0 : t.rows.front().count;
  // The titles: a first column without a title of its own has none to drop.
  const bool untitled = t.names && t.titles.size() + 1 == width;
  if (t.names) {
    std::vector<std::string> titles(t.titles.begin(), t.titles.end());
    const auto c = static_cast<std::size_t>(std::max(cure.column, 0));
    if (cure.first_dropped && !untitled && !titles.empty()) titles.erase(titles.begin());
    if (cure.kind == TableCure::DropColumn && !untitled && c < titles.size()) titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(c));
    if (cure.kind == TableCure::MoveColumnFirst && c < titles.size()) std::rotate(titles.begin(), titles.begin() + static_cast<std::ptrdiff_t>(c), titles.begin() + static_cast<std::ptrdiff_t>(c) + 1);
    if (cure.kind == TableCure::NumberGroups && cure.span == 2 && !untitled && titles.size() > 1) titles.erase(titles.begin() + 1);
    if (cure.kind == TableCure::ValueColumnOfOnes) titles.push_back("tie");
    std::vector<std::string> shown;
    for (const std::string& s : titles) shown.push_back(written(s, false, sep));
    out += line_of(shown, sep) + "\n";
  }
  std::map<std::string, int> groups;
  std::map<std::pair<std::string, std::string>, int> persons;
  for (const TableLine& row : t.rows) {
    if (removed(t, row, cure)) continue;
    std::vector<std::string> items;
    for (std::size_t i = 0; i < row.count; ++i) {
      const TableItem item = t.item(row, i);
      items.push_back(written(item.text, item.quoted, sep));
    }
    const std::size_t from = cure.first_dropped ? 1 : 0;  // the row's items as the rest of the cure sees them
    if (from == 1 && !items.empty()) items.erase(items.begin());
    const auto c = static_cast<std::size_t>(std::max(cure.column, 0));
    switch (cure.kind) {
      case TableCure::DropColumn:
        if (c < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(c));
        break;
      case TableCure::MoveColumnFirst:
        if (c < items.size()) std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(c), items.begin() + static_cast<std::ptrdiff_t>(c) + 1);
        break;
      case TableCure::NumberGroups: {
        const auto span = static_cast<std::size_t>(std::max(cure.span, 1));
        if (c + span > items.size()) break;
        std::string label;
        for (std::size_t k = c; k < c + span; ++k) label += std::string(t.item(row, k + from).text) + " ";
        const int number = groups.emplace(label, static_cast<int>(groups.size()) + 1).first->second;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(c), items.begin() + static_cast<std::ptrdiff_t>(c + span));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(c), std::to_string(number));
        break;
      }
      case TableCure::NumberPersons: {
        if (c == 0 || c + 2 > items.size()) break;
        const std::string group(t.item(row, c - 1 + from).text);
        for (std::size_t k = c; k < c + 2; ++k) {
          const int number =
              persons.emplace(std::pair(group, std::string(t.item(row, k + from).text)), static_cast<int>(persons.size()) + 1)
                  .first->second;
          items[k] = std::to_string(number);
        }
        break;
      }
      case TableCure::ValueColumnOfOnes:
        items.push_back("1");
        break;
      default:
        break;
    }
    out += line_of(items, sep) + "\n";
  }
  return out;
}

bool cure_loads(const DataTable& t, const TableCure& cure, int nvars) {
  if (cure.kind == TableCure::None) return false;
  const Judging judged;
  std::istringstream in(cured_text(t, cure));
  const DataTable c = read_data_table(in, CURED_BOUND);
  if (c.fault.kind != TableFault::None || c.rows.empty()) return false;
  const int n = nvars > 0 ? nvars : c.count_line ? c.count : fitting_count(c);
  if (n <= 0) return false;
  const RecordLayout lay = lay_out_records(c, n);
  if (lay.fault.kind != TableFault::None || lay.records.empty()) return false;

  // The records' groups in range, each person in one group, and their
  // values that are not missing.
  std::map<double, double> group_of;
  long values = 0;
  for (const TableRecord& r : lay.records) {
    std::vector<TableItem> items;
    for (std::size_t row = r.row; row < c.rows.size() && static_cast<int>(items.size()) < 3 + n; ++row) {
      for (std::size_t i = 0; i < c.rows[row].count && static_cast<int>(items.size()) < 3 + n; ++i) {
        items.push_back(c.item(c.rows[row], i));
      }
      if (static_cast<int>(items.size()) >= lay.items_per_record) break;
    }
    if (items.size() < 3) return false;
    const double group = items[0].value;
    if (group < 1 || group > LASTGROUP) return false;
    if (cure.kind == TableCure::DropMissingRecords || cure.kind == TableCure::DropRecordsWithoutId) {
      for (std::size_t k = 1; k <= 2; ++k) {
        const auto [at, fresh] = group_of.emplace(items[k].value, group);
        if (!fresh && at->second != group) return false;
      }
    }
    for (std::size_t k = 3; k < items.size(); ++k) {
      values += no_value(items[k]) || (items[k].number && items[k].value == cure.missing) ? 0 : 1;
    }
  }
  // Every value of the file's data kept: each original line one record.
  const bool one_line_each = std::all_of(t.rows.begin(), t.rows.end(), [&](const TableLine& row) {
    return static_cast<int>(row.count) >= 3 + n;
  });
  if (one_line_each && lay.lines_per_record == 1 && cure.kind != TableCure::ValueColumnOfOnes) {
    if (values != values_kept(t, cure, n)) return false;
  }
  if (cure.kind == TableCure::ValueColumnOfOnes && values != static_cast<long>(lay.records.size())) return false;
  return every_value_kept(t, cure, n, c, lay);
}

TableCure cure_of(const DataTable& t, const TableFault& f, int nvars) {
  if (judging > 0 || t.rows.empty()) return {};
  TableCure cure;
  switch (f.kind) {
    case TableFault::RowNames:
    case TableFault::RowNameWords:
    case TableFault::RowNumbers:
      cure.kind = TableCure::DropColumn;
      cure.column = 0;
      cure.title = f.title;
      break;
    case TableFault::GroupLabels:
      // After a column of row numbers or names: that column dropped first.
      cure.kind = TableCure::NumberGroups;
      cure.span = f.span;
      cure.first_dropped = !f.first_item;
      break;
    case TableFault::PersonCodes:
      cure.kind = TableCure::NumberPersons;
      cure.column = 1;
      break;
    case TableFault::GroupElsewhere:
      cure.kind = TableCure::MoveColumnFirst;
      cure.column = f.column;
      cure.title = f.item;
      break;
    case TableFault::TitleLine:
    case TableFault::TotalsRow:
    case TableFault::NoRecordLines:
    case TableFault::HeaderLines:
      cure.kind = TableCure::RemoveLines;
      cure.lines = f.lines.empty() ? std::vector<int>{f.line} : f.lines;
      std::sort(cure.lines.begin(), cure.lines.end());
      break;
    case TableFault::EmptyId:
      cure.kind = TableCure::DropRecordsWithoutId;
      cure.missing = DATAOPTS.MISSVAL;  // a dropped record's values: missing where they are this code
      break;
    case TableFault::MissingRecords:
      cure.kind = TableCure::DropMissingRecords;
      cure.missing = f.missing;
      break;
    case TableFault::ItemCount:
      // Lines of a group, an ego and an alter where a record has one value:
      // a list of ties, each a value of 1.
      if (f.every_line != 3 || f.record_items != 4) return {};
      cure.kind = TableCure::ValueColumnOfOnes;
      break;
    default:
      return {};
  }
  if (!cure_loads(t, cure, nvars)) return {};
  // The lines past the table's bound, which the table does not hold: they
  // lay out as records once the cure is applied to them too, and the
  // records it drops there hold no value.
  if (t.more && (cure.kind == TableCure::RemoveLines || cure.kind == TableCure::DropRecordsWithoutId ||
                 cure.kind == TableCure::DropMissingRecords)) {
    const int n = nvars > 0 ? nvars : t.count_line ? t.count : static_cast<int>(t.rows.front().count) - 3;
    if (!past_lines_fit(t, n, cure.lines, cure.kind == TableCure::DropRecordsWithoutId, cure.missing)) return {};
  }
  return cure;
}

TableCure whole_file_cure(std::streambuf& file, const TableFault& f, int maxrecords) {
  if (judging > 0) return {};
  std::vector<int> lines;
  switch (f.kind) {
    case TableFault::SecondNames:
    case TableFault::SecondCount:
    case TableFault::SeparatorLine:
      lines = {f.line};
      break;
    case TableFault::Comment:
      // Every comment line of the file, found as it is read again: with
      // one left in, the reading ends there.
      break;
    case TableFault::LateCount:
      // The lines above the count line, empty ones too.
      for (int k = 1; k < f.line; ++k) lines.push_back(k);
      if (lines.empty()) return {};
      break;
    default:
      return {};
  }
  // The file read again from its start without LINES (and, where
  // COMMENTS, without its comment lines): the cure that removes the lines
  // left out, where that reading loads and none of them holds a record.
  auto cure_without = [&](const std::vector<int>& numbered, bool comments) {
    const auto start = std::streambuf::pos_type(std::streambuf::off_type(0));
    if (file.pubseekpos(start, std::ios_base::in) != start) return TableCure{};
    const Judging judged;
    LinesLeftOut left(file, numbered, comments);
    std::istream in(&left);
    const DataTable c = read_data_table(in, maxrecords);
    if (left.data_left_out() || left.lines_left_out().empty() || !reread_loads(c, 0)) return TableCure{};
    TableCure cure;
    cure.kind = TableCure::RemoveLines;
    cure.lines = left.lines_left_out();
    return cure;
  };
  const bool comment = f.kind == TableFault::Comment;
  if (TableCure cure = cure_without(lines, comment); cure.kind != TableCure::None) return cure;
  // A second count line over a names line (two KEBO files joined): both
  // lines removed.
  if (f.kind == TableFault::SecondCount) return cure_without({f.line, f.line + 1}, false);
  // A count line below a comment, with more comments further on: every
  // comment line removed as well.
  if (f.kind == TableFault::LateCount) return cure_without(lines, true);
  return {};
}

}  // namespace kebo
