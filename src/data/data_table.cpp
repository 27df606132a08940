#include "data/data_table.h"

#include <algorithm>
#include <map>
#include <optional>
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

bool is_blank(char c) { return c == ' ' || c == '\t'; }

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
bool holds_outside_quotes(const std::string& line, char sep) {
  bool in_quotes = false;
  for (char c : line) {
    if (c == QUOTE) in_quotes = !in_quotes;
    if (c == sep && !in_quotes) return true;
  }
  return false;
}

// A quoted text opening at line[i] (a double quote): its text, a doubled
// quote standing for one, and the place after its closing quote; nullopt
// when the quote does not close on the line.
std::optional<std::pair<std::string, std::size_t>> quoted_text(const std::string& line, std::size_t i) {
  std::string text;
  for (std::size_t k = i + 1; k < line.size(); ++k) {
    if (line[k] != QUOTE) {
      text += line[k];
      continue;
    }
    if (k + 1 < line.size() && line[k + 1] == QUOTE) {
      text += QUOTE;
      ++k;
      continue;
    }
    return std::make_pair(text, k + 1);
  }
  return std::nullopt;
}

// The items of a line split at runs of blanks and TABs; an item opening
// with a double quote runs to its closing quote.
std::vector<TableItem> blank_items(const std::string& line) {
  std::vector<TableItem> items;
  std::size_t i = 0;
  while (i < line.size()) {
    if (is_blank(line[i])) {
      ++i;
      continue;
    }
    TableItem item;
    if (line[i] == QUOTE) {
      if (auto q = quoted_text(line, i)) {
        item.text = q->first;
        item.quoted = true;
        i = q->second;
      }
    }
    while (i < line.size() && !is_blank(line[i])) item.text += line[i++];
    items.push_back(std::move(item));
  }
  return items;
}

// The items of a line split at each `sep`, blanks (and, for a comma, TABs)
// around an item not kept; a separator ending the line leaves an empty last
// item. An item opening with a double quote runs to its closing quote,
// separators inside it included.
std::vector<TableItem> separated_items(const std::string& line, char sep) {
  auto trims = [sep](char c) { return c == ' ' || (c == '\t' && sep != '\t'); };
  std::vector<TableItem> items;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && trims(line[i])) ++i;
    TableItem item;
    std::size_t kept = 0;  // the quoted text is kept whole, blanks included
    if (i < line.size() && line[i] == QUOTE) {
      if (auto q = quoted_text(line, i)) {
        item.text = q->first;
        item.quoted = true;
        i = q->second;
        kept = item.text.size();
      }
    }
    while (i < line.size() && line[i] != sep) item.text += line[i++];
    while (item.text.size() > kept && trims(item.text.back())) item.text.pop_back();
    items.push_back(std::move(item));
    if (i >= line.size()) break;
    ++i;  // past the separator
  }
  return items;
}

std::vector<TableItem> split_line(const std::string& line, Separator sep) {
  switch (sep) {
    case Separator::Tab:
      return separated_items(line, '\t');
    case Separator::Comma:
      return separated_items(line, ',');
    default:
      return blank_items(line);
  }
}

bool all_empty(const std::vector<TableItem>& items) {
  return std::all_of(items.begin(), items.end(), [](const TableItem& t) { return t.text.empty() && !t.quoted; });
}

// Whether every line holds `sep`, and no item of the lines split at it holds
// a blank inside (where the lines' items are separated by blanks instead).
bool separates_every_line(const std::vector<std::string>& lines, char sep) {
  for (const std::string& line : lines) {
    if (!holds_outside_quotes(line, sep)) return false;
    for (const TableItem& item : separated_items(line, sep)) {
      if (!item.quoted && item.text.find_first_of(" \t") != std::string::npos) return false;
    }
  }
  return !lines.empty();
}

// Whether `word` is a number written with a decimal comma: an optional
// sign, digits, one comma, digits.
bool decimal_comma(const std::string& word) {
  std::size_t i = word.size() > 0 && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  const std::size_t comma = word.find(',', i);
  if (comma == std::string::npos || comma == i || comma + 1 >= word.size()) return false;
  auto digits = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      if (word[k] < '0' || word[k] > '9') return false;
    }
    return true;
  };
  return digits(i, comma) && digits(comma + 1, word.size());
}

bool is_number(const TableItem& item) { return !item.quoted && read_free_value(item.text).has_value(); }

bool is_whole_number(const TableItem& item) {
  return !item.quoted && !item.text.empty() && read_I_field(item.text).has_value() &&
         item.text.find_first_of(" \t") == std::string::npos;
}

std::string joined(const std::vector<const TableItem*>& items) {
  std::string text;
  for (const TableItem* item : items) {
    if (!text.empty()) text += ' ';
    text += item->quoted ? QUOTE + item->text + QUOTE : item->text;
  }
  return text;
}

std::string joined(const std::vector<TableItem>& items) {
  std::vector<const TableItem*> p;
  for (const TableItem& item : items) p.push_back(&item);
  return joined(p);
}

// The fault of the first item of a record line that is not a number, or
// None. Empty items are judged when the records are laid out.
TableFault item_fault(const TableLine& row) {
  TableFault f;
  for (std::size_t i = 0; i < row.items.size(); ++i) {
    const TableItem& item = row.items[i];
    if (item.text.empty() && !item.quoted) continue;
    if (is_number(item)) continue;
    f.line = row.number;
    f.item = item.quoted ? QUOTE + item.text + QUOTE : item.text;
    f.first_item = i == 0;
    f.column = -1;
    f.kind = !item.quoted && decimal_comma(item.text) ? TableFault::DecimalComma : TableFault::NotANumber;
    return f;
  }
  return f;
}

}  // namespace

DataTable read_data_table(std::istream& in, int MAXLINES) {
  DataTable t;
  std::streambuf* buf = in.rdbuf();
  if (buf == nullptr) return t;

  // The lines holding items, with their numbers; blank lines are passed over.
  struct Raw {
    int number;
    std::string text;
  };
  std::vector<Raw> raws;
  std::string line;
  int number = 0;
  for (;;) {
    const LineGot got = next_line(*buf, line);
    if (got == LineGot::End) break;
    ++number;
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
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (static_cast<int>(raws.size()) > MAXLINES) {
      t.more = true;
      break;
    }
    raws.push_back({number, line});
  }
  if (raws.empty()) return t;

  // The separator, judged on the record lines (the first line may be the
  // names line, whose titles may hold blanks).
  std::vector<std::string> judged;
  for (std::size_t i = raws.size() >= 2 ? 1 : 0; i < raws.size(); ++i) judged.push_back(raws[i].text);
  // (A file of one line may be a names line alone, whose titles may hold ';'.)
  if (raws.size() >= 2 &&
      std::all_of(judged.begin(), judged.end(), [](const std::string& l) { return holds_outside_quotes(l, ';'); })) {
    t.fault.kind = TableFault::Semicolon;
    t.fault.line = raws[raws.size() >= 2 ? 1 : 0].number;
    return t;
  }
  if (separates_every_line(judged, '\t')) {
    t.separator = Separator::Tab;
  } else if (separates_every_line(judged, ',')) {
    t.separator = Separator::Comma;
  }

  // The names line: the first line, when it holds a word and does not begin
  // with a record's three whole numbers. Split at the file's separator where
  // it holds it, else at blanks.
  {
    const Raw& first = raws.front();
    const char sep = t.separator == Separator::Tab ? '\t' : ',';
    const bool own = t.separator == Separator::Blanks || holds_outside_quotes(first.text, sep);
    std::vector<TableItem> items = own ? split_line(first.text, t.separator) : blank_items(first.text);
    const bool word = std::any_of(items.begin(), items.end(), [](const TableItem& item) {
      return !(item.text.empty() && !item.quoted) && !is_number(item);
    });
    const bool ids = items.size() >= HEADER_FIELDS && is_whole_number(items[0]) && is_whole_number(items[1]) &&
                     is_whole_number(items[2]);
    if (word && !ids) {
      t.names = true;
      t.names_number = first.number;
      for (const TableItem& item : items) t.titles.push_back(item.text);
    }
  }

  for (std::size_t i = t.names ? 1 : 0; i < raws.size(); ++i) {
    TableLine row;
    row.number = raws[i].number;
    row.items = split_line(raws[i].text, t.separator);
    if (all_empty(row.items)) continue;  // a spreadsheet's empty row
    TableFault f = item_fault(row);
    if (f.kind != TableFault::None) {
      t.fault = f;
      t.rows.clear();
      return t;
    }
    t.rows.push_back(std::move(row));
  }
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
  auto count = [&](int i) { return static_cast<int>(rows[static_cast<std::size_t>(i)].items.size()); };

  auto item_count_fault = [&](int i, int expected, int every) {
    const TableLine& row = rows[static_cast<std::size_t>(i)];
    out.fault.kind = TableFault::ItemCount;
    out.fault.line = row.number;
    out.fault.count = count(i);
    out.fault.record_items = expected;
    out.fault.every_line = every;
    out.fault.items = joined(row.items);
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
        out.fault.items = joined(rows[0].items);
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
  if (n % p != 0) {
    out.fault.kind = TableFault::Cut;
    out.fault.line = rows.back().number;
    out.fault.record = n / p + 1;
    return out;
  }

  // The records, and their group, ego and alter.
  for (int r = 0; r < n / p; ++r) {
    TableRecord rec;
    rec.line = rows[static_cast<std::size_t>(r * p)].number;
    for (int k = 0; k < p; ++k) {
      const TableLine& row = rows[static_cast<std::size_t>(r * p + k)];
      for (const TableItem& item : row.items) {
        rec.items.push_back(&item);
        rec.item_lines.push_back(row.number);
      }
    }
    for (int c = 0; c < HEADER_FIELDS; ++c) {
      const TableItem& item = *rec.items[static_cast<std::size_t>(c)];
      const int line = rec.item_lines[static_cast<std::size_t>(c)];
      if (item.text.empty()) {
        out.fault.kind = TableFault::EmptyId;
        out.fault.line = line;
        out.fault.column = c;
        std::vector<const TableItem*> on_line;
        for (std::size_t k = 0; k < rec.items.size(); ++k) {
          if (rec.item_lines[k] == line && !rec.items[k]->text.empty()) on_line.push_back(rec.items[k]);
        }
        out.fault.items = joined(on_line);
        out.records.clear();
        return out;
      }
      if (!is_whole_number(item)) {
        out.fault.kind = TableFault::NotAnInteger;
        out.fault.line = line;
        out.fault.column = c;
        out.fault.item = item.text;
        out.records.clear();
        return out;
      }
    }
    out.records.push_back(std::move(rec));
  }
  return out;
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
