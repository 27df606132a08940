#include "data/data_table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <streambuf>
#include <utility>

#include "data/dyadstore.h"
#include "data/first_column.h"
#include "data/record_layout.h"
#include "kebo_limits.h"
#include "platform/field_read.h"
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

  // The end of the file. True where the lines held for the first judgement
  // ended the reading at a fault.
  bool finish() {
    if (!judged_) judge();
    const bool ended_at_fault = t_.fault.kind != TableFault::None;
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
    return ended_at_fault;
  }

  // The reading ended (ENDED_EARLY: at a fault, the lines after it unread):
  // a word met on an earlier line than the fault is judged on the lines
  // read, whatever came after them.
  void settle(bool ENDED_EARLY = true) {
    const int ended_at = ENDED_EARLY && t_.fault.kind != TableFault::None ? t_.fault.line : 0;
    if (deferred_.kind != TableFault::None && (t_.fault.kind == TableFault::None || deferred_.line < t_.fault.line)) {
      t_.fault = deferred_;
    }
    if (first_word_line_ != 0 && t_.fault.kind != TableFault::None && t_.fault.line > first_word_line_) {
      const TableFault verdict = first_column_verdict(t_);
      if (verdict.kind != TableFault::None && verdict.line < t_.fault.line) t_.fault = verdict;
    }
    // The cure, judged on the table as read. A verdict on lines above the
    // fault the reading ended at has none: the table holds no line past
    // that fault, and no cure of those lines mends it.
    t_.fault.cure = ended_at != 0 && t_.fault.line != ended_at ? TableCure{}
                                                                : cure_of(t_, t_.fault, t_.count_line ? t_.count : 0);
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
    // (A comment's text shows no separator of the file.)
    for (std::size_t i = pending_.size() >= 2 && !numbers_only ? 1 : 0; i < pending_.size(); ++i) {
      if (!opens_with(pending_[i].text, '#')) lines.push_back(pending_[i].text);
    }
    // (A file of one line may be a names line alone, whose titles may hold ';'.)
    if (pending_.size() >= 2 && !lines.empty() &&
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
  // and those of its first items that may be a record's group, ego and
  // alter, as whole numbers where they are; its text where it may be at
  // fault (PastLineWatch), or where one of those items is written NA (the
  // layout judges it: a record without an identifier, or an NA among the
  // values of a record over several lines).
  void note(const TableLine& row, const std::string& line) {
    if (!watch_) watch_.emplace(t_);
    BeyondLine b;
    b.number = row.number;
    b.items = static_cast<int>(row.count);
    int first = 0;
    bool written_missing = false;
    for (std::size_t i = 0; i < row.count && first < 3; ++i) {
      const TableItem item = t_.item(row, i);
      written_missing = written_missing || (!item.empty && !item.number && missing_word(item.text));
      b.ids[static_cast<std::size_t>(first++)] = item.whole && item.value >= INT_MIN && item.value <= INT_MAX
                                                     ? static_cast<int>(item.value)
                                                     : BeyondLine::NOT_WHOLE;
    }
    const PastLineWatch::Keep keep = watch_->next(b.items, b.ids, first);
    b.count = static_cast<std::uint8_t>(std::min(first, keep.ids));
    t_.beyond.push_back(b, keep.text || written_missing ? std::string_view(line) : std::string_view());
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
    if (opens_with(line, '#')) return false;  // a comment, judged as one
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
  // missing (NA or empty), and values all missing (NA, empty, or the
  // missing-value code): items of whole numbers or missing, four at least.
  bool no_id_nor_value(const TableLine& row) const {
    if (row.count < 4) return false;
    bool no_id = false;
    for (std::size_t i = 0; i < row.count; ++i) {
      const TableItem item = t_.item(row, i);
      const bool missing = item.empty || (!item.number && missing_word(item.text));
      if (i < 3 && !missing && !item.whole) return false;
      if (i < 3) no_id = no_id || missing;
      if (i >= 3 && !missing && !(item.number && item.value == DATAOPTS.MISSVAL)) return false;
    }
    return no_id;
  }

  // How many of ROW's first items, a record's group, ego and alter on a line
  // of one record, are left to the layout: those written as missing (NA),
  // where each of the first three is a whole number or missing, one of
  // them written NA at least. The layout names a record without a group,
  // ego or alter as such (with the cure to drop such records where that
  // loses no value), wherever the line lies, and an NA among the values of
  // a record over several lines where a number is due; 0: none.
  std::size_t ids_left_to_layout(const TableLine& row) const {
    const std::size_t n = std::min<std::size_t>(row.count, 3);
    bool written = false;
    for (std::size_t i = 0; i < n; ++i) {
      const TableItem item = t_.item(row, i);
      const bool word = !item.empty && !item.number && missing_word(item.text);
      if (!word && !item.empty && !item.whole) return 0;
      written = written || word;
    }
    return written ? n : 0;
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
    // A record without a group, ego or alter (NA or empty): named where the
    // records are laid out, with the cure to drop it where it holds no value
    // (a nomination left blank).
    if (!untitled && no_id_nor_value(row)) return true;
    const std::size_t from = untitled ? 0 : ids_left_to_layout(row);
    for (std::size_t i = from; i < row.count; ++i) {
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
  std::optional<PastLineWatch> watch_;  // once the bound is met
  TableFault deferred_;       // a title line or header lines above the records, named once the file is read
  std::vector<Pending> trailing_;  // lines after the records that are no records (no_record), held
};

}  // namespace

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

DataTable one_line_table(std::string_view TEXT, int NUMBER, Separator SEP) {
  DataTable t;
  t.separator = SEP;
  std::vector<ItemPlace> places;
  std::size_t where = 0;
  bool all_empty = true;
  TableLine row;
  if (put_line(t, NUMBER, TEXT, places, where, row, all_empty) == Split::Done) t.rows.push_back(row);
  return t;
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
  builder.settle(builder.finish());
  return t;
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
