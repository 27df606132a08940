#include "data/data_table.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <streambuf>

#include "platform/field_read.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr const char* COUNT_TAG = "$NVAR:";
constexpr std::size_t COUNT_FIELD_START = 6;  // columns 7-9
constexpr std::size_t COUNT_FIELD_WIDTH = 3;
constexpr int HEADER_FIELDS = 3;        // group, ego and alter
constexpr std::size_t LONG_NAME = 60;   // a name as read
constexpr char QUOTE = '"';
constexpr std::size_t JUDGED_LINES = 1000;  // the first lines holding items, on which the separator is judged
constexpr std::size_t SHOWN_TEXT = 40;      // characters of a line kept for a fault's text

// An item's place in its line, packed: its start and size (each below
// 4096, for a line is at most DATA_LINE_LIMIT long) and its flags.
constexpr unsigned PLACE_BITS = 12;
constexpr std::uint32_t PLACE_MASK = (1u << PLACE_BITS) - 1;
constexpr std::uint32_t QUOTED = 1u << 24;
constexpr std::uint32_t EMPTY = 1u << 25;
constexpr std::uint32_t NUMBER = 1u << 26;
constexpr std::uint32_t WHOLE = 1u << 27;
static_assert(DATA_LINE_LIMIT < (1u << PLACE_BITS));

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char separator_char(Separator sep) { return sep == Separator::Tab ? '\t' : ','; }

// How reading one line ended.
enum class LineGot { Line, End, TooLong };

// The next line of `in`, ended by LF, CRLF or CR alone; a line longer than
// DATA_LINE_LIMIT is not read further.
LineGot next_line(std::streambuf& in, std::string& line) {
  line.clear();
  using Traits = std::streambuf::traits_type;
  int c = in.sbumpc();
  if (Traits::eq_int_type(c, Traits::eof())) return LineGot::End;
  for (; !Traits::eq_int_type(c, Traits::eof()); c = in.sbumpc()) {
    const char ch = Traits::to_char_type(c);
    if (ch == '\n') return LineGot::Line;
    if (ch == '\r') {
      if (Traits::eq_int_type(in.sgetc(), Traits::to_int_type('\n'))) in.sbumpc();
      return LineGot::Line;
    }
    if (line.size() >= DATA_LINE_LIMIT) return LineGot::TooLong;
    line += ch;
  }
  return LineGot::Line;
}

// Whether `line` holds the character `sep` outside double quotes.
bool holds_outside_quotes(std::string_view line, char sep) {
  bool in_quotes = false;
  for (char c : line) {
    if (c == QUOTE) in_quotes = !in_quotes;
    if (c == sep && !in_quotes) return true;
  }
  return false;
}

// An item's place in a line being split.
struct Place {
  std::size_t at = 0, size = 0;
  bool quoted = false;
  std::size_t kept = 0;  // the size of its quoted text (what follows it was written after the quote)
};

// How splitting a line ended.
enum class Split { Done, Unclosed, TooMany };

// Splits buf[0..n) into items at `sep`, in place: a quoted item's text (a
// doubled quote made one) is written over its quotes. A quote opening an
// item that does not close on the line ends the split (`where`: the
// quote's place); so do more than `most` items.
//
// Blanks: items at runs of blanks and TABs; an item opening with a double
// quote runs to its closing quote. TAB or comma: items at each separator,
// blanks (and, for a comma, TABs) around an item not kept; a separator
// ending the line leaves an empty last item; an item opening with a double
// quote runs to its closing quote, separators inside it included.
Split split_places(char* buf, std::size_t n, Separator sep, std::size_t most, std::vector<Place>& out,
                   std::size_t& where) {
  out.clear();
  const char sc = separator_char(sep);
  const bool blanks = sep == Separator::Blanks;
  auto ends = [&](char c) { return blanks ? is_blank(c) : c == sc; };
  auto trims = [&](char c) { return c == ' ' || (c == '\t' && sep != Separator::Tab); };
  std::size_t i = 0;
  for (;;) {
    if (blanks) {
      while (i < n && is_blank(buf[i])) ++i;
      if (i >= n) break;
    } else {
      while (i < n && trims(buf[i])) ++i;
    }
    if (out.size() >= most) return Split::TooMany;
    Place p;
    p.at = i;
    std::size_t w = i;     // where the item's text is written
    std::size_t kept = 0;  // the quoted text is kept whole, blanks included
    if (i < n && buf[i] == QUOTE) {
      std::size_t k = i + 1;
      bool closed = false;
      while (k < n) {
        if (buf[k] != QUOTE) {
          buf[w++] = buf[k++];
        } else if (k + 1 < n && buf[k + 1] == QUOTE) {
          buf[w++] = QUOTE;
          k += 2;
        } else {
          closed = true;
          ++k;
          break;
        }
      }
      if (!closed) {
        where = i;
        return Split::Unclosed;
      }
      p.quoted = true;
      kept = w - i;
      i = k;
    }
    while (i < n && !ends(buf[i])) buf[w++] = buf[i++];
    p.size = w - p.at;
    p.kept = kept;
    if (!blanks) {
      while (p.size > kept && trims(buf[p.at + p.size - 1])) --p.size;
    }
    out.push_back(p);
    if (blanks) continue;
    if (i >= n) break;
    ++i;  // past the separator
  }
  return Split::Done;
}

// The items of a line as texts (a names line, or a line judged), split as
// split_places does: each item's text, whether it was quoted, and whether a
// blank stands in it outside its quotes; `unclosed` tells that a quote did
// not close.
struct ItemText {
  std::string first;
  bool second = false;
  bool blank_outside = false;
};
std::vector<ItemText> texts_of(std::string_view line, Separator sep, bool* unclosed = nullptr) {
  std::string buf(line);
  std::vector<Place> places;
  std::size_t where = 0;
  const Split s = split_places(buf.data(), buf.size(), sep, DATA_LINE_LIMIT + 1, places, where);
  if (unclosed) *unclosed = s == Split::Unclosed;
  std::vector<ItemText> items;
  for (const Place& p : places) {
    ItemText item{buf.substr(p.at, p.size), p.quoted, false};
    item.blank_outside = item.first.find_first_of(" \t", p.kept) != std::string::npos;
    items.push_back(std::move(item));
  }
  return items;
}

// Whether `word` is a number written with a decimal comma: an optional
// sign, digits, one comma, digits.
bool decimal_comma(std::string_view word) {
  std::size_t i = word.size() > 0 && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  const std::size_t comma = word.find(',', i);
  if (comma == std::string_view::npos || comma == i || comma + 1 >= word.size()) return false;
  auto digits = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      if (word[k] < '0' || word[k] > '9') return false;
    }
    return true;
  };
  return digits(i, comma) && digits(comma + 1, word.size());
}

std::string_view without_blanks_around(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Whether `word` is a whole number as an identifier may be written: an
// optional sign and digits, perhaps a point and zeros after them ("12.000",
// as a column of whole numbers that passed through floating point is
// written), within the range of an integer.
bool whole_form(std::string_view word) {
  const std::size_t point = word.find('.');
  const std::string_view digits = word.substr(0, point);
  if (point != std::string_view::npos) {
    const std::string_view zeros = word.substr(point + 1);
    if (zeros.find_first_not_of('0') != std::string_view::npos) return false;
  }
  if (digits.empty() || digits.find_first_of(" \t") != std::string_view::npos) return false;
  return read_I_field(digits).has_value();
}

// The flags and value of an item's text.
std::uint32_t judged(std::string_view text, bool quoted, double& value) {
  value = 0.0;
  std::uint32_t flags = quoted ? QUOTED : 0;
  // A number in quotes may have blanks around it.
  const std::string_view word = quoted ? without_blanks_around(text) : text;
  if (word.empty()) return text.empty() ? flags | EMPTY : flags;
  if (const std::optional<double> v = read_free_value(word)) {
    value = *v;
    flags |= NUMBER;
    if (whole_form(word)) flags |= WHOLE;
  }
  return flags;
}

std::string item_shown(const TableItem& item) {
  return item.quoted ? QUOTE + std::string(item.text) + QUOTE : std::string(item.text);
}

// The fault KIND (row names or row numbers: a first column that is no part
// of a data file), named at ROW's line with its first item.
TableFault first_column_fault(TableFault::Kind kind, const DataTable& t, const TableLine& row) {
  TableFault f;
  f.kind = kind;
  f.line = row.number;
  f.first_item = true;
  f.item = item_shown(t.item(row, 0));
  return f;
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

// Whether `word` is the keyword of a Pajek network file's section.
bool pajek_word(std::string_view word) {
  if (word.size() < 2 || word[0] != '*') return false;
  std::string w = upper(std::string(word.substr(1)));
  static const char* const WORDS[] = {"VERTICES", "ARCS", "EDGES", "ARCSLIST", "EDGESLIST", "MATRIX", "NETWORK",
                                      "PARTITION", "VECTOR"};
  return std::any_of(std::begin(WORDS), std::end(WORDS), [&](const char* k) { return w == k; });
}

// The first words of a line, for a fault's text.
std::string shown_start(std::string_view line) {
  const std::string_view t = without_blanks_around(line);
  return std::string(t.substr(0, std::min(t.size(), SHOWN_TEXT)));
}

// A line written in UTF-16: its byte-order mark, or a NUL byte in every
// other place. Returns the encoding's name, or "".
std::string utf16_name(std::string_view line) {
  if (starts_with(line, "\xFF\xFE")) return "UTF-16LE";
  if (starts_with(line, "\xFE\xFF")) return "UTF-16BE";
  if (line.size() < 4) return "";
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\0') ++(i % 2 == 0 ? even : odd);
  }
  const std::size_t half = line.size() / 2;
  if (odd >= half && odd > 0) return "UTF-16LE";
  if (even >= half && even > 0) return "UTF-16BE";
  return "";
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
    if (t_.fault.kind == TableFault::None) row_names();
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
    // A title in quotes holding a line end (a spreadsheet's cell over two
    // lines): the names line runs on to the line that closes the quote.
    while (pending_.size() >= 2 && !read_free_value(first_word(pending_[0].text)) &&
           std::count(pending_[0].text.begin(), pending_[0].text.end(), QUOTE) % 2 == 1 &&
           pending_[0].text.size() + 1 + pending_[1].text.size() <= DATA_LINE_LIMIT &&
           std::count(pending_[1].text.begin(), pending_[1].text.end(), QUOTE) % 2 == 1) {
      pending_[0].text += ' ' + pending_[1].text;
      pending_.erase(pending_.begin() + 1);
    }

    // The separator, judged on the record lines (the first line may be the
    // names line, whose titles may hold blanks).
    // The first line is judged too where it cannot be a names line: split
    // at blanks, it holds numbers only.
    std::vector<std::string_view> lines;
    const auto first_items = texts_of(pending_[0].text, Separator::Blanks);
    const bool numbers_only = std::all_of(first_items.begin(), first_items.end(), [](const ItemText& item) {
      double value = 0.0;
      return (judged(item.first, item.second, value) & (NUMBER | EMPTY)) != 0;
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
    const auto items = texts_of(first.text, own ? t_.separator : Separator::Blanks, &unclosed);
    std::vector<double> values(items.size());
    std::vector<std::uint32_t> flags(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) flags[i] = judged(items[i].first, items[i].second, values[i]);
    const bool word = unclosed || std::any_of(flags.begin(), flags.end(), [](std::uint32_t f) {
                        return !(f & EMPTY) && !(f & NUMBER);
                      });
    const bool ids = items.size() >= HEADER_FIELDS && (flags[0] & WHOLE) && (flags[1] & WHOLE) && (flags[2] & WHOLE);
    std::size_t from = 0;
    if (word && !ids && !starts_line(first.text, '#') && !pajek_word(first_word(first.text))) {
      if (unclosed) {
        unclosed_fault(first.number, first.text);
        return false;
      }
      t_.names = true;
      t_.names_number = first.number;
      for (const auto& item : items) t_.titles.push_back(item.first);
      from = 1;
    }
    for (std::size_t i = from; i < pending_.size(); ++i) {
      if (!keep(pending_[i].number, pending_[i].text)) return false;
    }
    pending_.clear();
    return true;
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
        if (!holds && texts_of(line, Separator::Blanks).size() < 2) continue;
        ++showing;
        if (!holds) continue;
        const auto items = texts_of(line, sep);
        if (std::none_of(items.begin(), items.end(), [](const ItemText& item) { return item.blank_outside; })) {
          ++agreeing;
        }
      }
      if (showing > 0 && 2 * agreeing > showing) return sep;
    }
    return Separator::Blanks;
  }

  static bool starts_line(std::string_view line, char c) {
    const std::size_t at = line.find_first_not_of(" \t");
    return at != std::string_view::npos && line[at] == c;
  }

  static std::string_view first_word(std::string_view line) {
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos) return {};
    const std::size_t end = line.find_first_of(" \t,", at);
    return line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  }

  void unclosed_fault(int number, std::string_view line) {
    t_.fault.kind = TableFault::Unclosed;
    t_.fault.line = number;
    const std::size_t at = line.find(QUOTE);
    t_.fault.item = shown_start(line.substr(at == std::string_view::npos ? 0 : at));
  }

  // A record line split into the table. False: a fault at it, or the
  // table's bound met.
  bool keep(int number, const std::string& line) {
    if (starts_line(line, '#')) {
      t_.fault.kind = TableFault::Comment;
      t_.fault.line = number;
      t_.fault.item = shown_start(line);
      return false;
    }
    if (const std::string_view w = first_word(line); pajek_word(w)) {
      t_.fault.kind = TableFault::Pajek;
      t_.fault.line = number;
      t_.fault.item = std::string(w);
      return false;
    }
    if (t_.separator != Separator::Blanks && !holds_outside_quotes(line, separator_char(t_.separator)) &&
        texts_of(line, Separator::Blanks).size() >= 2) {
      t_.fault.kind = TableFault::NoSeparator;
      t_.fault.line = number;
      t_.fault.separator = t_.separator;
      return false;
    }
    // The bound: more items than MAXRECORDS records of the widest layout
    // the file allows hold more records than the store takes.
    const std::size_t widest = t_.count_line
                                   ? static_cast<std::size_t>(std::max(3 + t_.count, widest_line_))
                                   : static_cast<std::size_t>(MOST_LINE_ITEMS);
    if (t_.values.size() >= static_cast<std::size_t>(maxrecords_) * widest) {
      t_.more = true;
      return false;
    }

    TableLine row;
    row.number = number;
    row.text = static_cast<std::uint32_t>(t_.text.size());
    row.first = static_cast<std::uint32_t>(t_.values.size());
    t_.text += line;
    std::size_t where = 0;
    const Split s = split_places(t_.text.data() + row.text, line.size(), t_.separator,
                                 static_cast<std::size_t>(MOST_LINE_ITEMS), places_, where);
    if (s != Split::Done) {
      t_.fault.line = number;
      if (s == Split::Unclosed) {
        unclosed_fault(number, std::string_view(line).substr(where));
      } else {
        t_.fault.kind = TableFault::TooManyItems;
        t_.fault.count = MOST_LINE_ITEMS + 1;
      }
      return false;
    }
    bool all_empty = true;
    for (const Place& p : places_) {
      double value = 0.0;
      const std::uint32_t flags = judged(std::string_view(t_.text).substr(row.text + p.at, p.size), p.quoted, value);
      all_empty = all_empty && (flags & EMPTY) && !(flags & QUOTED);
      t_.places.push_back(static_cast<std::uint32_t>(p.at) | static_cast<std::uint32_t>(p.size) << PLACE_BITS | flags);
      t_.values.push_back(value);
    }
    row.count = static_cast<std::uint32_t>(places_.size());
    if (all_empty) {
      // A spreadsheet's empty row (a row of "" holds empty values).
      t_.text.resize(row.text);
      t_.places.resize(row.first);
      t_.values.resize(row.first);
      return true;
    }
    if (!item_fault(row)) return false;
    widest_line_ = std::max(widest_line_, static_cast<int>(row.count));
    t_.rows.push_back(row);
    return true;
  }

  // False, with the fault, when an item of the line is not a number (empty
  // items are judged when the records are laid out).
  bool item_fault(const TableLine& row) {
    for (std::size_t i = 0; i < row.count; ++i) {
      const TableItem item = t_.item(row, i);
      if (item.empty || item.number) continue;
      TableFault& f = t_.fault;
      f.line = row.number;
      f.item = item_shown(item);
      f.first_item = i == 0;
      f.column = -1;
      if (decimal_comma(item.text)) {
        f.kind = TableFault::DecimalComma;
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

  // R's row names: a names line, and every record line one item longer,
  // opening with an item in quotes. A first column of row numbers (0 or 1,
  // then on by one) under an empty first title: pandas' index, R's
  // write.csv.
  void row_names() {
    if (!t_.names || t_.rows.size() < 2 || t_.titles.empty()) return;
    const TableLine& first = t_.rows.front();
    const std::size_t titles = t_.titles.size();
    const bool longer = std::all_of(t_.rows.begin(), t_.rows.end(), [&](const TableLine& r) {
      return r.count == titles + 1 && t_.item(r, 0).quoted;
    });
    if (longer) {
      t_.fault = first_column_fault(TableFault::RowNames, t_, first);
      return;
    }
    if (!t_.titles.front().empty()) return;
    double next = t_.item(first, 0).value;
    if (next != 0.0 && next != 1.0) return;
    for (const TableLine& r : t_.rows) {
      const TableItem item = t_.item(r, 0);
      if (r.count != titles || !item.whole || item.value != next) return;
      next += 1.0;
    }
    t_.fault = first_column_fault(TableFault::RowNumbers, t_, first);
  }

  DataTable& t_;
  const int maxrecords_;
  bool judged_ = false;
  std::vector<Pending> pending_;
  std::vector<Place> places_;
  int widest_line_ = 0;
};

}  // namespace

TableItem DataTable::item(const TableLine& row, std::size_t i) const {
  const std::uint32_t p = places[row.first + i];
  TableItem item;
  item.text = std::string_view(text).substr(row.text + (p & PLACE_MASK), (p >> PLACE_BITS) & PLACE_MASK);
  item.quoted = (p & QUOTED) != 0;
  item.empty = (p & EMPTY) != 0;
  item.number = (p & NUMBER) != 0;
  item.whole = (p & WHOLE) != 0;
  item.value = values[row.first + i];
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
    const LineGot got = next_line(*buf, line);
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
    if (got == LineGot::TooLong) {
      t.fault.kind = TableFault::TooLong;
      t.fault.line = number;
      return t;
    }
    if (number == 1 && starts_with(line, UTF8_BOM)) line.erase(0, UTF8_BOM.size());
    if (number == 1 && starts_with(line, COUNT_TAG)) {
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
    if (starts_with(line, COUNT_TAG) && !t.tagged) {
      // The count line below other lines (a comment, a title, empty lines).
      t.fault.kind = TableFault::LateCount;
      t.fault.line = number;
      t.fault.count = above;
      t.fault.item = first_text;
      return t;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (above++ == 0) first_text = shown_start(line);
    if (!builder.add(number, line)) return t;
  }
  builder.finish();
  return t;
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
    const TableLine& row = rows[static_cast<std::size_t>(i)];
    bool row_name = count(i) == expected + 1 && TABLE.item(row, 0).quoted && every == 0;
    for (std::size_t k = 1; row_name && k < row.count; ++k) row_name = !TABLE.item(row, k).quoted;
    if (row_name) {
      // One item more, opening with the line's one quoted item: a row name.
      out.fault = first_column_fault(TableFault::RowNames, TABLE, row);
      return;
    }
    out.fault.kind = TableFault::ItemCount;
    out.fault.line = row.number;
    out.fault.count = count(i);
    out.fault.record_items = expected;
    out.fault.every_line = every;
    out.fault.items = joined(TABLE, row);
  };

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
      if (TABLE.count_line) {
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
      const TableLine& line = rows[row];
      const TableItem item = TABLE.item(line, at++);
      if (item.empty) {
        out.fault.kind = TableFault::EmptyId;
        out.fault.line = line.number;
        out.fault.column = c;
        std::string shown;
        for (std::size_t k = 0; k < line.count; ++k) {
          const TableItem other = TABLE.item(line, k);
          if (other.empty) continue;
          if (!shown.empty()) shown += ' ';
          shown += item_shown(other);
        }
        out.fault.items = shown;
        out.records.clear();
        return out;
      }
      if (!item.whole) {
        out.fault.kind = TableFault::NotAnInteger;
        out.fault.line = line.number;
        out.fault.column = c;
        out.fault.item = std::string(item.text);
        out.records.clear();
        return out;
      }
    }
    out.records.push_back(rec);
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
  const bool match = static_cast<int>(TITLES.size()) == COLUMNS;
  for (int v = 1; v <= NVARS; ++v) {
    const std::size_t at = static_cast<std::size_t>(HEADER_FIELDS + v - 1);
    const std::string title = match && at < TITLES.size() ? TITLES[at] : std::string();
    NAMES[static_cast<std::size_t>(v)] =
        title.empty() ? "Var#" + std::to_string(v) : title.substr(0, std::min(title.size(), LONG_NAME));
  }
  return match;
}

}  // namespace kebo
