#include "data/data_table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <streambuf>
#include <utility>

#include "data/first_column.h"
#include "kebo_limits.h"
#include "platform/field_read.h"
#include "platform/free_memory.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr std::size_t COUNT_FIELD_START = 6;  // columns 7-9
constexpr std::size_t COUNT_FIELD_WIDTH = 3;
constexpr int HEADER_FIELDS = 3;        // group, ego and alter
constexpr int FEWEST_RECORD_ITEMS = 4;  // group, ego, alter and one value
constexpr std::size_t LONG_NAME = 60;   // a name as read
constexpr char QUOTE = '"';
constexpr std::size_t JUDGED_LINES = 1000;  // the first lines holding items, on which the separator is judged
constexpr std::array<Separator, 3> SEPARATORS = {Separator::Blanks, Separator::Tab, Separator::Comma};

// An item's place in its line, packed: its start and size (each below
// 4096, for a line is at most DATA_LINE_LIMIT long) and its flags
// (judged_item's, above them).
constexpr unsigned PLACE_BITS = 12;
constexpr std::uint32_t PLACE_MASK = (1u << PLACE_BITS) - 1;
static_assert(DATA_LINE_LIMIT < (1u << PLACE_BITS));
static_assert(((ITEM_QUOTED | ITEM_EMPTY | ITEM_NUMBER | ITEM_WHOLE) & ((1u << (2 * PLACE_BITS)) - 1)) == 0);

// The fault KIND at ROW's line, naming its first item.
TableFault first_column_fault(TableFault::Kind kind, const DataTable& t, const TableLine& row) {
  TableFault f;
  f.kind = kind;
  f.line = row.number;
  f.first_item = true;
  f.item = item_shown(t.item(row, 0));
  return f;
}

// A word written for a missing value (R's NA, a spreadsheet's #N/A).
bool missing_word(std::string_view text) {
  const std::string w = upper(without_blanks_around(text));
  return w == "NA" || w == "#N/A" || w == "N/A";
}

std::string joined(const DataTable& t, const TableLine& row) {
  std::string text;
  for (std::size_t i = 0; i < row.count; ++i) {
    const TableItem item = t.item(row, i);
    if (!text.empty()) text += ' ';
    text += item_shown(item);
  }
  return text;
}

// The fault KIND at line NUMBER, naming the line's first characters.
TableFault line_fault(TableFault::Kind kind, int number, std::string_view line) {
  TableFault f;
  f.kind = kind;
  f.line = number;
  f.item = shown_start(line);
  return f;
}

// LINE, line NUMBER of the file, split into T's text and items (PLACES:
// room for the split): ROW is it, ALL_EMPTY whether its items are all
// empty and unquoted; WHERE the quote of a split ended Unclosed. What T
// holds past its last whole line is then no part of it.
Split put_line(DataTable& t, int number, std::string_view line, std::vector<ItemPlace>& places, std::size_t& where,
               TableLine& row, bool& all_empty) {
  row.number = number;
  row.text = static_cast<std::uint32_t>(t.text.size());
  row.first = static_cast<std::uint32_t>(t.places.size());
  t.text += line;
  const Split s = split_places(t.text.data() + row.text, line.size(), t.separator,
                               static_cast<std::size_t>(MOST_LINE_ITEMS), places, where);
  if (s != Split::Done) return s;
  all_empty = true;
  for (const ItemPlace& p : places) {
    double value = 0.0;
    const std::uint32_t flags = judged_item(std::string_view(t.text).substr(row.text + p.at, p.size), p.quoted, value);
    all_empty = all_empty && (flags & ITEM_EMPTY) && !(flags & ITEM_QUOTED);
    t.places.push_back(static_cast<std::uint32_t>(p.at) | static_cast<std::uint32_t>(p.size) << PLACE_BITS | flags);
  }
  row.count = static_cast<std::uint32_t>(places.size());
  return s;
}

// Reads the record lines into the table, one by one, as they are met.
class TableBuilder {
 public:
  TableBuilder(DataTable& t, int MAXRECORDS) : t_(t), maxrecords_(MAXRECORDS) {}

  // A line holding items. False: the table ends here (a fault, or the
  // bound met).
  bool add(int number, const std::string& line) {
    if (!judged_) {
      pending_.push_back({number, line});
      if (pending_.size() >= JUDGED_LINES) return judge();
      return true;
    }
    return keep(number, line);
  }

  // The end of the file.
  void finish() {
    if (!judged_) judge();
    if (t_.fault.kind == TableFault::None) t_.fault = first_column_verdict(t_);
    if (t_.fault.kind == TableFault::None && !trailing_.empty()) {
      // Lines after the records that are no records: a row of totals or
      // means, a note, a source.
      const Pending& first = trailing_.front();
      const auto items = split_items(first.text, t_.separator);
      t_.fault.kind = totals_word(items.front().text) ? TableFault::TotalsRow : TableFault::NoRecordLines;
      t_.fault.line = first.number;
      t_.fault.first_item = true;
      t_.fault.item = items.front().quoted ? "\"" + items.front().text + "\"" : items.front().text;
      for (const Pending& p : trailing_) t_.fault.lines.push_back(p.number);
    }
  }

  // The reading ended at a fault: a word met on an earlier line than the
  // fault is judged on the lines read, whatever came after them.
  void settle() {
    if (deferred_.kind != TableFault::None && (t_.fault.kind == TableFault::None || deferred_.line < t_.fault.line)) {
      t_.fault = deferred_;
    }
    if (first_word_line_ != 0 && t_.fault.kind != TableFault::None && t_.fault.line > first_word_line_) {
      const TableFault verdict = first_column_verdict(t_);
      if (verdict.kind != TableFault::None && verdict.line < t_.fault.line) t_.fault = verdict;
    }
    // The cure, judged on the table as read.
    t_.fault.cure = cure_of(t_, t_.fault, t_.count_line ? t_.count : 0);
  }

 private:
  struct Pending {
    int number;
    std::string text;
  };

  // The separator and the names line, judged on the first lines; then
  // those lines kept.
  bool judge() {
    judged_ = true;
    if (pending_.empty()) return true;
    // A title in quotes holding line ends (a spreadsheet's cell over lines):
    // the names line runs on while a quote in it is open, counted over the
    // lines joined, as far as the line length allows; each line end is read
    // as a blank, and the lines after it keep their numbers. A quote that
    // stays open is said at the names line.
    if (!read_free_value(first_word(pending_[0].text)) && quote_open(pending_[0].text)) {
      std::string names = pending_[0].text;
      std::size_t next = 1;
      while (quote_open(names) && next < pending_.size() &&
             names.size() + 1 + pending_[next].text.size() <= DATA_LINE_LIMIT) {
        names += ' ' + pending_[next++].text;
      }
      if (!quote_open(names)) {
        pending_[0].text = std::move(names);
        pending_.erase(pending_.begin() + 1, pending_.begin() + static_cast<std::ptrdiff_t>(next));
      }
    }

    // A spreadsheet's "sep=," line is no part of a data file.
    if (separator_hint(pending_[0].text)) {
      t_.fault = line_fault(TableFault::SeparatorLine, pending_[0].number, pending_[0].text);
      return false;
    }

    // The separator, judged on the record lines (the first line may be the
    // names line, whose titles may hold blanks).
    // The first line is judged too where it cannot be a names line: split
    // at blanks, at TABs or at commas, it holds numbers only.
    std::vector<std::string_view> lines;
    const bool numbers_only = std::any_of(SEPARATORS.begin(), SEPARATORS.end(), [&](Separator sep) {
      const auto items = split_items(pending_[0].text, sep);
      return std::all_of(items.begin(), items.end(), [](const ItemText& item) {
        double value = 0.0;
        return (judged_item(item.text, item.quoted, value) & (ITEM_NUMBER | ITEM_EMPTY)) != 0;
      });
    });
    for (std::size_t i = pending_.size() >= 2 && !numbers_only ? 1 : 0; i < pending_.size(); ++i) {
      lines.push_back(pending_[i].text);
    }
    // (A file of one line may be a names line alone, whose titles may hold ';'.)
    if (pending_.size() >= 2 &&
        std::all_of(lines.begin(), lines.end(), [](std::string_view l) { return holds_outside_quotes(l, ';'); })) {
      t_.fault.kind = TableFault::Semicolon;
      t_.fault.line = pending_[1].number;
      return false;
    }
    t_.separator = judged_separator(lines);

    // The names line: the first line, when it holds a word and does not
    // begin with a record's three whole numbers. Split at the file's
    // separator where it holds it, else at blanks.
    const Pending& first = pending_.front();
    const bool own =
        t_.separator == Separator::Blanks || holds_outside_quotes(first.text, separator_char(t_.separator));
    bool unclosed = false;
    const auto items = split_items(first.text, own ? t_.separator : Separator::Blanks, &unclosed);
    std::vector<double> values(items.size());
    std::vector<std::uint32_t> flags(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) flags[i] = judged_item(items[i].text, items[i].quoted, values[i]);
    const bool word = unclosed || std::any_of(flags.begin(), flags.end(), [](std::uint32_t f) {
                        return !(f & ITEM_EMPTY) && !(f & ITEM_NUMBER);
                      });
    const bool ids = items.size() >= HEADER_FIELDS && (flags[0] & ITEM_WHOLE) && (flags[1] & ITEM_WHOLE) &&
                     (flags[2] & ITEM_WHOLE);
    // A record whose group is a word (a label, a row name) before its ego
    // and alter: a names line's second and third items are their titles.
    const bool labelled = !unclosed && items.size() >= HEADER_FIELDS && holds_letter(items[0].text) &&
                          (flags[1] & ITEM_WHOLE) && (flags[2] & ITEM_WHOLE);
    std::size_t from = 0;
    if (word && !ids && !labelled && !opens_with(first.text, '#') && !pajek_word(first_word(first.text))) {
      if (unclosed) {
        unclosed_fault(first.number, first.text);
        return false;
      }
      if (title_above_names(items)) {
        // Named once the file is read, where removing it is judged; the
        // names line is the next.
        deferred_ = line_fault(TableFault::TitleLine, first.number, first.text);
        pending_.erase(pending_.begin());
        return judge();
      }
      t_.names = true;
      t_.names_number = first.number;
      for (const auto& item : items) t_.titles.push_back(item.text);
      from = 1;
      // A header over several lines (pandas' pivot table: a line of the
      // columns' names, then the index's): lines below the names line that
      // are no records, one at least not a line of titles, before the
      // records. Named once the file is read.
      std::size_t below = 1;
      bool titles_only = true;
      while (below < pending_.size() && no_record(pending_[below].text)) {
        titles_only = titles_only && titles_like(split_items(pending_[below].text, split_of(pending_[below].text)));
        ++below;
      }
      if (below > 1 && below < pending_.size() && !titles_only) {
        deferred_ = line_fault(TableFault::HeaderLines, pending_[1].number, pending_[1].text);
        for (std::size_t k = 1; k < below; ++k) deferred_.lines.push_back(pending_[k].number);
        from = below;
      }
    }
    for (std::size_t i = from; i < pending_.size(); ++i) {
      if (!keep(pending_[i].number, pending_[i].text)) return false;
    }
    pending_.clear();
    return true;
  }

  // Whether the first line, split into FIRST, is a stray line above the
  // names line: the line after it is a line of titles, judged against the
  // first record line's items (stray_line_above_names).
  bool title_above_names(const std::vector<ItemText>& first) const {
    if (pending_.size() < 2) return false;
    auto split = [&](const std::string& line) {
      const bool own = t_.separator == Separator::Blanks || holds_outside_quotes(line, separator_char(t_.separator));
      return split_items(line, own ? t_.separator : Separator::Blanks);
    };
    const auto items = split(pending_[1].text);
    if (!titles_like(items)) return false;
    const std::size_t record_items = pending_.size() >= 3 ? split(pending_[2].text).size() : 0;
    return stray_line_above_names(first, items, record_items);
  }

  // The separator of the lines that agree: TAB, else comma, where most of
  // the lines that show one (lines of one item show none) hold it and split
  // at it into items without blanks inside; else blanks.
  static Separator judged_separator(const std::vector<std::string_view>& lines) {
    for (Separator sep : {Separator::Tab, Separator::Comma}) {
      const char c = separator_char(sep);
      std::size_t showing = 0, agreeing = 0;
      for (std::string_view line : lines) {
        const bool holds = holds_outside_quotes(line, c);
        if (!holds && split_items(line, Separator::Blanks).size() < 2) continue;
        ++showing;
        if (!holds) continue;
        const auto items = split_items(line, sep);
        if (std::none_of(items.begin(), items.end(), [](const ItemText& item) { return item.blank_outside; })) {
          ++agreeing;
        }
      }
      if (showing > 0 && 2 * agreeing > showing) return sep;
    }
    return Separator::Blanks;
  }

  void unclosed_fault(int number, std::string_view line) {
    const std::size_t at = line.find(QUOTE);
    t_.fault = line_fault(TableFault::Unclosed, number, line.substr(at == std::string_view::npos ? 0 : at));
  }

  // A line past the table's bound, judged as every line (ROW, its items in
  // the table until it is taken out again): its number, its count of items
  // and its first three, as whole numbers where they are; its text where
  // it is odd (BeyondLines).
  void note(const TableLine& row, const std::string& line) {
    BeyondLine b;
    b.number = row.number;
    b.items = static_cast<int>(row.count);
    for (std::size_t i = 0; i < row.count && b.count < 3; ++i) {
      const TableItem item = t_.item(row, i);
      b.ids[b.count++] = item.whole && item.value >= INT_MIN && item.value <= INT_MAX ? static_cast<int>(item.value)
                                                                                    : BeyondLine::NOT_WHOLE;
    }
    t_.beyond.push_back(b, line);
  }

  // The separator a line is split at: the file's where the line holds it,
  // else blanks.
  Separator split_of(const std::string& line) const {
    const bool own = t_.separator == Separator::Blanks || holds_outside_quotes(line, separator_char(t_.separator));
    return own ? t_.separator : Separator::Blanks;
  }

  // Whether LINE is no record: its first item a word, and no ego and
  // alter after it (a row of totals or means, a note, a source).
  bool no_record(const std::string& line) const {
    const auto items = split_items(line, split_of(line));
    auto flags = [&](std::size_t k) {
      double value = 0.0;
      return k < items.size() ? judged_item(items[k].text, items[k].quoted, value) : 0u;
    };
    if (items.empty() || (flags(0) & (ITEM_NUMBER | ITEM_EMPTY)) || !holds_letter(items[0].text) ||
        missing_or_logical_word(without_blanks_around(items[0].text))) {
      return false;
    }
    auto whole = [&](std::size_t k) { return (flags(k) & ITEM_WHOLE) != 0; };
    // (An ego and an alter after the word, or after a label of two words.)
    return !(whole(1) && whole(2)) && !(whole(2) && whole(3));
  }

  // A line after the first records. Lines that are no records are held
  // until a line that is one follows (then they are judged as every line)
  // or the file ends (then they are named as lines after the records,
  // wherever they lie, past the table's bound too).
  bool keep(int number, const std::string& line) {
    if ((!t_.rows.empty() || !t_.beyond.empty()) && no_record(line)) {
      trailing_.push_back({number, line});
      return true;
    }
    if (!trailing_.empty()) {
      std::vector<Pending> held;
      held.swap(trailing_);
      for (const Pending& p : held) {
        if (!keep_line(p.number, p.text)) return false;
      }
    }
    return keep_line(number, line);
  }

  // A record line split into the table. False: a fault at it. Once the
  // table's bound is met, each line is judged as the table's are and then
  // only noted (note).
  bool keep_line(int number, const std::string& line) {
    if (opens_with(line, '#')) {
      t_.fault = line_fault(TableFault::Comment, number, line);
      return false;
    }
    if (const std::string_view w = first_word(line); pajek_word(w)) {
      t_.fault.kind = TableFault::Pajek;
      t_.fault.line = number;
      t_.fault.item = std::string(w);
      return false;
    }
    // A line written with another separator than the file's: blanks or
    // commas where the file has TABs, blanks where it has commas, commas
    // where it has blanks.
    const bool without_own = t_.separator != Separator::Blanks &&
                             !holds_outside_quotes(line, separator_char(t_.separator)) &&
                             (split_items(line, Separator::Blanks).size() >= 2 ||
                              (t_.separator == Separator::Tab && comma_numbers(line)));
    if (without_own || (t_.separator == Separator::Blanks && comma_numbers(line))) {
      t_.fault.kind = TableFault::NoSeparator;
      t_.fault.line = number;
      t_.fault.separator = t_.separator;
      return false;
    }
    // The bound: more items than MAXRECORDS records of the widest layout
    // the count line allows hold more records than the store takes.
    // Without a count line, the widest layout of one record a line (a
    // record holds at least group, ego, alter and a value): the number of
    // values is typed only after the reading, and keeping the lines of
    // MAXRECORDS records of the widest record a file could hold would keep
    // the whole of almost every file. Records that run over several lines
    // and are asked for past the lines kept refuse the load, with what to
    // type (ParseEnd::Unkept).
    const std::size_t widest = static_cast<std::size_t>(
        t_.count_line ? std::max(3 + t_.count, widest_line_) : std::max(FEWEST_RECORD_ITEMS, widest_line_));
    // (Once met, the bound stays met.)
    if (t_.places.size() >= static_cast<std::size_t>(maxrecords_) * widest) t_.more = true;

    TableLine row;
    std::size_t where = 0;
    bool all_empty = true;
    const Split s = put_line(t_, number, line, places_, where, row, all_empty);
    if (s != Split::Done) {
      if (s == Split::Unclosed) {
        unclosed_fault(number, std::string_view(line).substr(where));
      } else {
        t_.fault.kind = TableFault::TooManyItems;
        t_.fault.line = number;
        t_.fault.count = MOST_LINE_ITEMS + 1;
      }
      return false;
    }
    if (all_empty) {
      // A spreadsheet's empty row (a row of "" holds empty values).
      t_.text.resize(row.text);
      t_.places.resize(row.first);
      return true;
    }
    if (titles_row(row)) {
      // A second names line (two files joined), a row of units under the
      // titles: no record.
      t_.fault = line_fault(TableFault::SecondNames, number, line);
      return false;
    }
    if (!item_fault(row, t_.more)) return false;
    if (t_.more) {
      note(row, line);
      t_.text.resize(row.text);
      t_.places.resize(row.first);
      return true;
    }
    widest_line_ = std::max(widest_line_, static_cast<int>(row.count));
    t_.rows.push_back(row);
    return true;
  }

  // Whether ROW is a record of a group, an ego and an alter, one of them
  // missing (NA or empty), and values all missing: items of whole numbers
  // or missing, four at least.
  bool no_id_nor_value(const TableLine& row) const {
    if (row.count < 4) return false;
    bool no_id = false;
    for (std::size_t i = 0; i < row.count; ++i) {
      const TableItem item = t_.item(row, i);
      const bool missing = item.empty || (!item.number && missing_word(item.text));
      if (i < 3 && !missing && !item.whole) return false;
      if (i < 3) no_id = no_id || missing;
      if (i >= 3 && !missing) return false;
    }
    return no_id;
  }

  // Whether the line's items are titles rather than values (titles_like).
  bool titles_row(const TableLine& row) const {
    std::vector<ItemText> items;
    for (std::size_t i = 0; i < row.count; ++i) {
      const TableItem item = t_.item(row, i);
      items.push_back({std::string(item.text), item.quoted, false});
    }
    return titles_like(items);
  }

  // Whether a line of COUNT items opens with a column that has no title of
  // its own: under an empty first title, or one item more than the titles.
  bool untitled_first_column(std::size_t count) const {
    if (!t_.names || t_.titles.empty()) return false;
    const std::size_t titles = t_.titles.size();
    return count == titles + 1 || (t_.titles.front().empty() && count == titles);
  }

  // False, with the fault, when an item of the line is not a number (empty
  // items are judged when the records are laid out). A word (letters, no
  // missing-value or logical word) is judged with the table's other items
  // once the lines are read (first_column_verdict): the line is kept; past
  // the table's bound (PAST), where the lines are not kept, it is a fault
  // at its line.
  bool item_fault(const TableLine& row, bool PAST) {
    const bool untitled = untitled_first_column(row.count);
    // A record without a group, ego or alter (NA or empty) that holds no
    // value either (a nomination left blank): named where the records are
    // laid out, with the cure to drop it.
    if (!untitled && no_id_nor_value(row)) return true;
    for (std::size_t i = 0; i < row.count; ++i) {
      const TableItem item = t_.item(row, i);
      if (item.empty || item.number) continue;
      if (!PAST && holds_letter(item.text) && !missing_or_logical_word(without_blanks_around(item.text))) {
        if (first_word_line_ == 0) first_word_line_ = row.number;
        continue;
      }
      TableFault& f = t_.fault;
      f.line = row.number;
      f.item = item_shown(item);
      f.first_item = i == 0;
      f.column = -1;
      if (const CommaReading reading = comma_reading(without_blanks_around(item.text));
          reading == CommaReading::Decimal) {
        f.kind = TableFault::DecimalComma;
      } else if (reading != CommaReading::None) {
        f.kind = TableFault::CommaNumber;
        f.thousands = reading == CommaReading::Thousands;
      } else if (i == 0 && untitled && !missing_or_logical_word(item.text)) {
        f.kind = TableFault::RowNameWords;  // R's row names of other texts, in quotes or not
      } else if (!item.quoted && t_.separator != Separator::Blanks &&
                 item.text.find_first_of(" \t") != std::string_view::npos) {
        f.kind = TableFault::BlankInside;
      } else {
        f.kind = TableFault::NotANumber;
      }
      return false;
    }
    return true;
  }

  DataTable& t_;
  const int maxrecords_;
  bool judged_ = false;
  std::vector<Pending> pending_;
  std::vector<ItemPlace> places_;
  int widest_line_ = 0;
  int first_word_line_ = 0;  // the first line holding a word (0: none)
  TableFault deferred_;       // a title line or header lines above the records, named once the file is read
  std::vector<Pending> trailing_;  // lines after the records that are no records (no_record), held
};

}  // namespace

namespace {

// A packed line's first byte: its count of first items (2 bits), which of
// them are no whole number (3 bits), whether it holds as many items as the
// line two before (1 bit; else the count follows as a number) and the step
// from the line before where it is below 4 (2 bits; 0: the step follows as
// a number).
constexpr unsigned BEYOND_COUNT_MASK = 0x3;
constexpr unsigned BEYOND_NOT_WHOLE_SHIFT = 2;
constexpr unsigned BEYOND_SAME_ITEMS = 1u << 5;
constexpr unsigned BEYOND_STEP_SHIFT = 6;
constexpr unsigned BEYOND_SMALL_STEPS = 4;
// A variable-length number: 7 bits a byte, the high bit set on every byte
// but the last.
constexpr unsigned VARINT_BITS = 7;
constexpr std::uint8_t VARINT_MORE = 0x80;

}  // namespace

void BeyondLines::put(std::uint32_t value) {
  std::vector<std::uint8_t>& bytes = blocks_.back();
  while (value >= VARINT_MORE) {
    bytes.push_back(static_cast<std::uint8_t>(value | VARINT_MORE));
    value >>= VARINT_BITS;
  }
  bytes.push_back(static_cast<std::uint8_t>(value));
}

void BeyondLines::push_back(const BeyondLine& LINE, std::string_view TEXT) {
  // A line's bytes: its first byte, its step, its count of items and its
  // three numbers, five bytes each at most. A block that cannot take them
  // is closed.
  constexpr std::size_t MOST_LINE_BYTES = 1 + 5 + 5 + 3 * 5;
  if (blocks_.empty() || blocks_.back().size() + MOST_LINE_BYTES > BLOCK) {
    blocks_.emplace_back();
    blocks_.back().reserve(BLOCK);
  }
  // Lines come in file order: each number above the last.
  const std::uint32_t step = static_cast<std::uint32_t>(LINE.number) - static_cast<std::uint32_t>(last_);
  unsigned head = LINE.count & BEYOND_COUNT_MASK;
  bool odd = LINE.count < 3;
  for (unsigned i = 0; i < LINE.count; ++i) {
    if (LINE.ids[i] != BeyondLine::NOT_WHOLE) continue;
    head |= 1u << (BEYOND_NOT_WHOLE_SHIFT + i);
    odd = true;
  }
  const bool same = count_ >= 2 && LINE.items == items_[0];
  if (same) {
    head |= BEYOND_SAME_ITEMS;
  } else {
    odd = true;
  }
  const bool small = step > 0 && step < BEYOND_SMALL_STEPS;
  if (small) head |= step << BEYOND_STEP_SHIFT;
  blocks_.back().push_back(static_cast<std::uint8_t>(head));
  if (!small) put(step);
  if (!same) put(static_cast<std::uint32_t>(LINE.items));
  for (unsigned i = 0; i < LINE.count; ++i) {
    if (LINE.ids[i] == BeyondLine::NOT_WHOLE) continue;
    // Zigzag: small numbers of either sign take few bytes.
    const auto v = static_cast<std::uint32_t>(LINE.ids[i]);
    put((v << 1) ^ (LINE.ids[i] < 0 ? 0xFFFFFFFFu : 0u));
  }
  if (odd) odd_.emplace_back(LINE.number, std::string(TEXT));
  items_ = {items_[1], LINE.items};
  last_ = LINE.number;
  ++count_;
}

const std::string* BeyondLines::text_of(int NUMBER) const {
  const auto at = std::lower_bound(odd_.begin(), odd_.end(), NUMBER,
                                   [](const std::pair<int, std::string>& o, int n) { return o.first < n; });
  return at != odd_.end() && at->first == NUMBER ? &at->second : nullptr;
}

std::uint32_t BeyondLines::Reader::number() {
  std::uint32_t value = 0;
  for (unsigned shift = 0;; shift += VARINT_BITS) {
    const std::uint8_t b = byte();
    value |= static_cast<std::uint32_t>(b & ~VARINT_MORE) << shift;
    if ((b & VARINT_MORE) == 0) return value;
  }
}

bool BeyondLines::Reader::next(BeyondLine& LINE) {
  // The block of the next line: a block read through is given back when the
  // lines are taken.
  while (block_ < lines_.blocks_.size() && at_ >= lines_.blocks_[block_].size()) {
    if (taken_ != nullptr) {
      std::vector<std::uint8_t>().swap(taken_->blocks_[block_]);
      give_back_free_memory();
    }
    ++block_;
    at_ = 0;
  }
  if (block_ >= lines_.blocks_.size()) {
    if (taken_ != nullptr && !taken_->taken_) {
      *taken_ = BeyondLines{};
      taken_->taken_ = true;
    }
    return false;
  }
  const unsigned head = byte();
  LINE = BeyondLine{};
  LINE.count = static_cast<std::uint8_t>(head & BEYOND_COUNT_MASK);
  std::uint32_t step = head >> BEYOND_STEP_SHIFT;
  if (step == 0) step = number();
  last_ = static_cast<int>(static_cast<std::uint32_t>(last_) + step);
  LINE.number = last_;
  LINE.items = (head & BEYOND_SAME_ITEMS) != 0 ? items_[0] : static_cast<int>(number());
  items_ = {items_[1], LINE.items};
  for (unsigned i = 0; i < LINE.count; ++i) {
    if (head & (1u << (BEYOND_NOT_WHOLE_SHIFT + i))) {
      LINE.ids[i] = BeyondLine::NOT_WHOLE;
      continue;
    }
    const std::uint32_t z = number();
    LINE.ids[i] = static_cast<int>((z >> 1) ^ (0u - (z & 1u)));
  }
  return true;
}

namespace {

// The most digits of a whole number read at once: below 2^53, every such
// number is a double exactly, as the free-form reading gives it.
constexpr std::size_t EXACT_DIGITS = 15;

// The number an item judged a number reads as (judged_item's VALUE): a
// sign and digits alone, as most items are, read at once.
double item_number(std::string_view text, bool quoted) {
  if (!quoted) {
    const bool sign = !text.empty() && (text[0] == '-' || text[0] == '+');
    const std::string_view digits = text.substr(sign ? 1 : 0);
    if (!digits.empty() && digits.size() <= EXACT_DIGITS &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      double v = 0.0;
      for (char c : digits) v = v * 10.0 + (c - '0');
      return text[0] == '-' ? -v : v;
    }
  }
  double value = 0.0;
  judged_item(text, quoted, value);
  return value;
}

}  // namespace

std::string item_shown(const TableItem& ITEM) {
  return ITEM.quoted ? QUOTE + std::string(ITEM.text) + QUOTE : std::string(ITEM.text);
}

TableItem DataTable::item(const TableLine& row, std::size_t i) const {
  const std::uint32_t p = places[row.first + i];
  TableItem item;
  item.text = std::string_view(text).substr(row.text + (p & PLACE_MASK), (p >> PLACE_BITS) & PLACE_MASK);
  item.quoted = (p & ITEM_QUOTED) != 0;
  item.empty = (p & ITEM_EMPTY) != 0;
  item.number = (p & ITEM_NUMBER) != 0;
  item.whole = (p & ITEM_WHOLE) != 0;
  // The number it reads as, read again from its text where it is one
  // (kept for every item, the numbers would take twice its place).
  if (item.number) item.value = item_number(item.text, item.quoted);
  return item;
}

DataTable read_data_table(std::istream& in, int MAXRECORDS) {
  DataTable t;
  std::streambuf* buf = in.rdbuf();
  if (buf == nullptr) return t;
  TableBuilder builder(t, MAXRECORDS);

  std::string line;
  int number = 0;
  int above = 0;  // lines holding items before the one read
  std::string first_text;  // the first of them, for a fault's text
  for (;;) {
    // A line may open with a byte-order mark, which its length does not
    // count.
    const LineGot got = next_data_line(*buf, line, DATA_LINE_LIMIT + UTF8_BOM.size());
    if (got == LineGot::End) break;
    ++number;
    if (number == 1) {
      if (const std::string name = utf16_name(line); !name.empty()) {
        t.fault.kind = TableFault::Utf16;
        t.fault.line = 1;
        t.fault.item = name;
        return t;
      }
    }
    // Another program's binary file (a spreadsheet's .xlsx, R's .rds, and
    // R's uncompressed .rds, whose NUL bytes begin on its second line).
    if (number <= static_cast<int>(JUDGED_LINES)) {
      if (std::string kind = binary_content(number, line); !kind.empty()) {
        t.fault = TableFault{};
        t.fault.kind = TableFault::Binary;
        t.fault.line = number;
        t.fault.item = std::move(kind);
        return t;
      }
    }
    // A mark is no part of its line: the first line's, or a later one's
    // (files joined, each with its mark).
    if (starts_with(line, UTF8_BOM)) line.erase(0, UTF8_BOM.size());
    if (got == LineGot::TooLong || line.size() > DATA_LINE_LIMIT) {
      t.fault.kind = TableFault::TooLong;
      t.fault.line = number;
      builder.settle();
      return t;
    }
    if (number == 1 && count_tagged(line)) {
      t.tagged = true;
      t.count_text = line;
      const std::string field =
          line.size() > COUNT_FIELD_START ? line.substr(COUNT_FIELD_START, COUNT_FIELD_WIDTH) : "";
      const std::optional<int> n = read_I_field(field);
      if (n && *n >= 0) {
        t.count_line = true;
        t.count = *n;
      }
      if (t.count_line && t.count == 0) {
        t.fault.kind = TableFault::ZeroCount;
        t.fault.line = 1;
        t.fault.variables = 0;
        t.fault.item = line;
        return t;
      }
      if (!t.count_line) return t;  // a count that cannot be read: nothing more is read
      continue;
    }
    if (count_like(line)) {
      // A count line written otherwise than KEBO reads it ("$nvar:  2",
      // "$NVAR  2"), one below other lines (a comment, a title, empty
      // lines), or a second one (two files joined).
      if (number == 1) {
        t.fault = line_fault(TableFault::CountForm, 1, line);
      } else if (t.tagged) {
        t.fault = line_fault(TableFault::SecondCount, number, line);
      } else {
        t.fault.kind = TableFault::LateCount;
        t.fault.line = number;
        t.fault.count = above;
        t.fault.item = first_text;
      }
      builder.settle();
      return t;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (above++ == 0) first_text = shown_start(line);
    if (!builder.add(number, line)) {
      builder.settle();
      return t;
    }
  }
  builder.finish();
  builder.settle();
  return t;
}

// The fault of a line ROW of T that holds another count of items than
// EXPECTED (EVERY: every record line holds that many; 0, they differ).
TableFault item_count_fault_at(const DataTable& T, const TableLine& row, int expected, int every) {
  const int count = static_cast<int>(row.count);
  bool row_name = count == expected + 1 && T.item(row, 0).quoted && every == 0;
  for (std::size_t k = 1; row_name && k < row.count; ++k) row_name = !T.item(row, k).quoted;
  if (row_name) {
    // One item more, opening with the line's one quoted item: a row name.
    return first_column_fault(TableFault::QuotedFirst, T, row);
  }
  TableFault f;
  f.kind = TableFault::ItemCount;
  f.line = row.number;
  f.count = count;
  f.record_items = expected;
  f.every_line = every;
  f.items = joined(T, row);
  return f;
}

// Whether item AT of line LINE of T, the record's identifier C (0: group,
// 1: ego, 2: alter), cannot be one: empty, or no whole number (F: the
// fault).
bool id_fault(const DataTable& T, const TableLine& line, std::size_t at, int c, TableFault& f) {
  const TableItem item = T.item(line, at);
  if (item.empty || (!item.number && missing_word(item.text))) {
    f.kind = TableFault::EmptyId;
    f.line = line.number;
    f.column = c;
    std::string shown;
    for (std::size_t k = 0; k < line.count; ++k) {
      const TableItem other = T.item(line, k);
      if (other.empty) continue;
      if (!shown.empty()) shown += ' ';
      shown += item_shown(other);
    }
    f.items = shown;
    return true;
  }
  if (!item.whole) {
    f.kind = TableFault::NotAnInteger;
    f.line = line.number;
    f.column = c;
    f.item = std::string(item.text);
    return true;
  }
  return false;
}

RecordLayout lay_out_records(const DataTable& TABLE, int NVARS) {
  RecordLayout out;
  const int K = 3 + NVARS;
  out.items_per_record = K;
  out.columns = K;
  const std::vector<TableLine>& rows = TABLE.rows;
  const int n = static_cast<int>(rows.size());
  if (n == 0) return out;
  auto count = [&](int i) { return static_cast<int>(rows[static_cast<std::size_t>(i)].count); };

  auto item_count_fault = [&](int i, int expected, int every) {
    out.fault = item_count_fault_at(TABLE, rows[static_cast<std::size_t>(i)], expected, every);
  };

  // An edge list of one network, without a group column.
  auto edge_list_fault = [&] {
    int lowest = 1;
    edge_list(TABLE, &lowest);
    out.fault.kind = TableFault::NoGroupColumn;
    out.fault.line = rows[0].number;
    out.fault.count = count(0);
    out.fault.record_items = K;
    out.fault.items = joined(TABLE, rows[0]);
    out.fault.ids = {lowest, 0, 0};
  };
  // Without a count line, lines that are an edge list are not laid out as
  // records over lines (two edges read as one record).
  if (!TABLE.count_line && count(0) < K && edge_list(TABLE)) {
    edge_list_fault();
    return out;
  }

  // The item count of each line of a record.
  std::vector<int> pattern;
  bool same = true, short_lines = true;
  for (int i = 0; i < n; ++i) {
    same = same && count(i) == count(0);
    short_lines = short_lines && count(i) < K;
  }
  if (same && count(0) >= K) {
    pattern = {count(0)};
  } else if (short_lines) {
    // Every line holds fewer items than a record: records run over whole
    // lines, the same for every record, as the first record's lines show.
    auto same_lines_fault = [&] {
      // Every line holds the same number of items, too few for a record
      // and not whole lines of one.
      if (edge_list(TABLE)) {
        edge_list_fault();
      } else if (TABLE.count_line) {
        out.fault.kind = TableFault::CountMisfit;
        out.fault.line = 1;
        out.fault.variables = NVARS;
        out.fault.count = count(0);
        out.fault.items = joined(TABLE, rows[0]);
      } else {
        item_count_fault(0, K, count(0));
      }
    };
    int sum = 0;
    for (int i = 0; i < n && sum < K; ++i) {
      if (sum + count(i) > K) {
        if (same) {
          same_lines_fault();
        } else {
          item_count_fault(i, K, 0);
        }
        return out;
      }
      pattern.push_back(count(i));
      sum += count(i);
    }
    if (sum < K && same) {
      same_lines_fault();
      return out;
    }
    if (sum < K) {
      out.fault.kind = TableFault::Cut;
      out.fault.line = rows.back().number;
      out.fault.record = 1;
      return out;
    }
  } else {
    // Each line one record: the count most lines hold when that is more
    // than a record's, else a record's.
    std::map<int, int> counts;
    for (int i = 0; i < n; ++i) ++counts[count(i)];
    int usual = K, most = 0;
    for (const auto& [c, many] : counts) {
      if (many > most) {
        most = many;
        usual = c;
      }
    }
    if (usual < K || counts[K] == most) usual = K;
    for (int i = 0; i < n; ++i) {
      if (count(i) != usual) {
        item_count_fault(i, usual, 0);
        return out;
      }
    }
    pattern = {usual};
  }

  const int p = static_cast<int>(pattern.size());
  out.lines_per_record = p;
  int per = 0;
  for (int c : pattern) per += c;
  out.items_per_record = per;
  out.columns = per;
  for (int i = 0; i < n; ++i) {
    const int expected = pattern[static_cast<std::size_t>(i % p)];
    if (count(i) != expected) {
      item_count_fault(i, expected, 0);
      out.fault.span = p;
      return out;
    }
  }
  // A table cut short ends at its last whole record; a file ends with one.
  if (n % p != 0 && !TABLE.more) {
    out.fault.kind = TableFault::Cut;
    out.fault.line = rows.back().number;
    out.fault.record = n / p + 1;
    return out;
  }
  // Columns past a record's values that are empty on every line (a
  // spreadsheet's empty last column, a separator ending every line) hold
  // no values: no column.
  if (p == 1) {
    while (out.columns > K && std::all_of(rows.begin(), rows.end(), [&](const TableLine& row) {
             return TABLE.item(row, static_cast<std::size_t>(out.columns - 1)).empty;
           })) {
      --out.columns;
    }
  }

  // The records, and their group, ego and alter.
  out.records.reserve(static_cast<std::size_t>(n / p));
  for (int r = 0; r < n / p; ++r) {
    TableRecord rec;
    const std::size_t first = static_cast<std::size_t>(r * p);
    rec.row = first;
    rec.line = rows[first].number;
    rec.items = per;
    // The three identifiers, on the record's first lines.
    std::size_t row = first, at = 0;
    for (int c = 0; c < HEADER_FIELDS; ++c) {
      while (at >= rows[row].count) {
        ++row;
        at = 0;
      }
      if (id_fault(TABLE, rows[row], at++, c, out.fault)) {
        out.records.clear();
        return out;
      }
    }
    out.records.push_back(rec);
  }

  // A person's identifier lies in 1..MAXID: the lowest record (by group,
  // ego and alter) with one outside it, a self record as a pair, is named,
  // wherever the file holds it.
  std::array<int, 3> low{};
  int low_line = 0;  // its line (0: none)
  auto judge_ids = [&](const std::array<int, 3>& id, int line) {
    const bool outside = id[1] < 1 || id[1] > MAXID || id[2] < 1 || id[2] > MAXID;
    if (outside && (low_line == 0 || id < low)) {
      low = id;
      low_line = line;
    }
  };
  for (const TableRecord& rec : out.records) {
    std::array<int, 3> id{};
    std::size_t row = rec.row, at = 0;
    for (int& v : id) {
      while (at >= rows[row].count) {
        ++row;
        at = 0;
      }
      v = static_cast<int>(TABLE.item(rows[row], at++).value);
    }
    judge_ids(id, rec.line);
  }

  // A table cut short: the lines after its last whole record, its own and
  // those past its bound, are judged as its lines are (their counts of
  // items, each record's group, ego and alter), so that a file is refused
  // at its line wherever the line lies. An odd line past the bound (the
  // only kind that can fail here) is split again from its text.
  if (TABLE.more && !TABLE.beyond.taken()) {
    BeyondLines::Reader beyond(TABLE.beyond);
    std::size_t next_row = static_cast<std::size_t>((n / p) * p);
    DataTable odd;
    odd.separator = TABLE.separator;
    std::vector<ItemPlace> places;
    std::size_t j = 0;  // the lines after the last whole record
    int records = n / p, last = 0, first = 0, got = 0;
    std::array<int, 3> id{};
    for (;;) {
      // The next line: its first items (b), and where its items can be
      // read (t, row) when it is the table's or odd.
      const DataTable* t = nullptr;
      TableLine row;
      BeyondLine b;
      if (next_row < rows.size()) {
        row = rows[next_row++];
        t = &TABLE;
        b.number = row.number;
        b.items = static_cast<int>(row.count);
      } else {
        if (!beyond.next(b)) break;
        if (const std::string* text = TABLE.beyond.text_of(b.number)) {
          odd.text.clear();
          odd.places.clear();
          std::size_t where = 0;
          bool all_empty = true;
          put_line(odd, b.number, *text, places, where, row, all_empty);
          t = &odd;
        }
      }
      last = b.number;
      const int expected = pattern[j % static_cast<std::size_t>(p)];
      if (b.items != expected) {
        if (t != nullptr) {
          out.fault = item_count_fault_at(*t, row, expected, 0);
        } else {
          out.fault.kind = TableFault::ItemCount;
          out.fault.line = b.number;
          out.fault.count = b.items;
          out.fault.record_items = expected;
          for (int i = 0; i < b.count; ++i)
            out.fault.items += (i > 0 ? " " : "") + std::to_string(b.ids[static_cast<std::size_t>(i)]);
        }
        out.fault.span = p;
        out.records.clear();
        return out;
      }
      if (j % static_cast<std::size_t>(p) == 0) {
        got = 0;
        first = b.number;
      }
      for (int i = 0; i < b.items && got < HEADER_FIELDS; ++i) {
        if (t != nullptr) {
          if (id_fault(*t, row, static_cast<std::size_t>(i), got, out.fault)) {
            out.records.clear();
            return out;
          }
          id[static_cast<std::size_t>(got++)] = static_cast<int>(t->item(row, static_cast<std::size_t>(i)).value);
        } else {
          id[static_cast<std::size_t>(got++)] = b.ids[static_cast<std::size_t>(i)];  // whole: the line is not odd
        }
      }
      if (++j % static_cast<std::size_t>(p) == 0) {
        judge_ids(id, first);
        ++records;
      }
    }
    if (j % static_cast<std::size_t>(p) != 0) {
      out.fault.kind = TableFault::Cut;
      out.fault.line = last;
      out.fault.record = records + 1;
      out.records.clear();
      return out;
    }
  }

  if (low_line != 0) {
    out.fault.kind = TableFault::IdRange;
    out.fault.line = low_line;
    out.fault.ids = low;
    out.records.clear();
  }
  return out;
}

int fitting_count(const DataTable& TABLE) {
  const std::vector<TableLine>& rows = TABLE.rows;
  if (rows.empty()) return 0;
  std::vector<int> candidates;
  // Each line one record; or each record over the first lines.
  candidates.push_back(static_cast<int>(rows[0].count) - 3);
  int sum = 0;
  // (A layout over lines only where it repeats: two records at least.)
  for (std::size_t i = 0; 2 * (i + 1) <= rows.size() && i < static_cast<std::size_t>(MOST_LINE_ITEMS); ++i) {
    sum += static_cast<int>(rows[i].count);
    if (sum > MOST_LINE_ITEMS) break;
    if (i > 0) candidates.push_back(sum - 3);
  }
  for (int c : candidates) {
    if (c < 1 || c > MOST_RECORD_VALUES) continue;
    if (lay_out_records(TABLE, c).fault.kind == TableFault::None) return c;
  }
  return 0;
}

bool names_from_titles(const std::vector<std::string>& TITLES, int COLUMNS, int NVARS, std::vector<std::string>& NAMES) {
  NAMES.assign(static_cast<std::size_t>(std::max(NVARS, 0)) + 1, std::string());
  // Empty titles past the columns title nothing (a spreadsheet's empty last
  // column).
  std::size_t titles = TITLES.size();
  while (static_cast<int>(titles) > COLUMNS && TITLES[titles - 1].empty()) --titles;
  const bool match = static_cast<int>(titles) == COLUMNS;
  for (int v = 1; v <= NVARS; ++v) {
    const std::size_t at = static_cast<std::size_t>(HEADER_FIELDS + v - 1);
    const std::string title = match && at < TITLES.size() ? TITLES[at] : std::string();
    NAMES[static_cast<std::size_t>(v)] =
        title.empty() ? "Var#" + std::to_string(v) : title.substr(0, std::min(title.size(), LONG_NAME));
  }
  return match;
}

}  // namespace kebo
