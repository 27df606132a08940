#include "data/record_parser.h"

#include <algorithm>
#include <map>
#include <optional>

#include "kebo_limits.h"
#include "platform/field_read.h"

namespace kebo {

namespace {

constexpr std::size_t LONG_NAME = 60;   // a name as read
constexpr int HEADER_FIELDS = 3;        // group, ego and alter headers of the names line
constexpr int PROGRESS_EVERY = 50;      // records per pair of progress marks
constexpr int PROGRESS_SLASH = 2;       // k mod 50 giving "/"
constexpr int PROGRESS_BACKSLASH = 27;  // k mod 50 giving "\"
constexpr const char* COUNT_TAG = "$NVAR:";
constexpr std::size_t COUNT_FIELD_START = 6;  // columns 7-9
constexpr std::size_t COUNT_FIELD_WIDTH = 3;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// How reading one record went. Cut: the file ended after some of its items.
// Misfit: its line's items are not one record's.
enum class Record { Read, End, Cut, Unreadable, TooLong, Misfit };

// The items of a record line. Runs of blanks and TABs separate items, and
// so does one comma (blanks and TABs around it aside); two commas hold an
// empty item between them, and a comma before the first item an empty item
// before it. With TABS_EACH, each TAB separates as a comma does (a
// spreadsheet's TAB-separated cells), and a TAB or a comma ending the line
// leaves an empty last item.
std::vector<std::string> line_items(const std::string& line, bool TABS_EACH) {
  std::vector<std::string> items;
  std::string item;
  bool in_item = false;  // inside an item
  bool strong = false;   // a comma (or a TAB under TABS_EACH) stands after the last item
  bool any = false;      // an item (empty or not) was met
  for (char c : line) {
    const bool weak = c == ' ' || (c == '\t' && !TABS_EACH);
    const bool separates = c == ',' || (c == '\t' && TABS_EACH);
    if (weak || separates) {
      if (in_item) {
        items.push_back(item);
        item.clear();
        in_item = false;
        any = true;
        strong = separates;
        continue;
      }
      if (separates) {
        if (!any || strong) items.emplace_back();  // an empty item before this separator
        any = true;
        strong = true;
      }
      continue;
    }
    if (!in_item) {
      in_item = true;
      strong = false;
    }
    item += c;
  }
  if (in_item) {
    items.push_back(item);
  } else if (strong && TABS_EACH) {
    items.emplace_back();
  }
  return items;
}

// The items of a line split at runs of blanks and TABs alone (a comma
// inside an item); with TABS_EACH, each TAB separates a cell, so that two
// TABs hold an empty cell.
std::vector<std::string> blank_words(const std::string& line, bool TABS_EACH) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, tab = false, any = false;
  for (char c : line) {
    if (is_blank(c)) {
      if (in_word) {
        words.push_back(word);
        word.clear();
        in_word = false;
        any = true;
        tab = false;
      }
      if (c == '\t' && TABS_EACH) {
        if (!any || tab) words.emplace_back();
        any = true;
        tab = true;
      }
      continue;
    }
    in_word = true;
    word += c;
  }
  if (in_word) words.push_back(word);
  return words;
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

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
  return text;
}

// The lines of the records, each with its items as line_items splits them
// (TABs not each a separator); lines without an item are passed over.
// Lines taken and not used go back to be read again.
class RecordLines {
 public:
  explicit RecordLines(FreeFormatReader& file) : file_(file) {}

  struct Line {
    std::string text;
    int number = 0;
    std::vector<std::string> items;
  };

  FreeFormatReader::Item next(Line& line) {
    if (!back_.empty()) {
      line = std::move(back_.back());
      back_.pop_back();
      return FreeFormatReader::Item::Read;
    }
    for (;;) {
      const FreeFormatReader::Item got = file_.next_line(line.text);
      line.number = file_.line_number();
      if (got != FreeFormatReader::Item::Read) return got;
      line.items = line_items(line.text, /*TABS_EACH=*/false);
      if (!line.items.empty()) return got;
    }
  }

  // Back in the order taken: the last taken is read first.
  void put_back(std::vector<Line>& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) back_.push_back(std::move(*it));
    lines.clear();
  }

 private:
  FreeFormatReader& file_;
  std::vector<Line> back_;  // read next from the back
};

// What the record lines of a file mostly hold.
struct Shape {
  int K = 0;           // items of one record: group, ego, alter, values
  int usual = 0;       // the item count most record lines have
  int every_line = 0;  // the count every record line has (0: they differ)
  bool by_lines = true;  // at least half the record lines hold a record's K items or more
  // Records are lines, or (a file whose lines mostly hold fewer than K
  // items) run over lines.
  bool lines() const { return by_lines; }
  // Whether a line of n items holds one record: K items, or the count the
  // file's lines mostly have when that is more (a file read for fewer
  // variables than it has).
  bool fits(std::size_t n) const {
    const int c = static_cast<int>(n);
    return c == K || (usual > K && c == usual);
  }
};

// One record as read_line_record found it.
struct LineRecord {
  int line = 0;            // the record's first line
  int empties = 0;         // empty values, read as missing
  bool longer = false;     // its last line holds more than K items
  bool unusual = false;    // more than K items, unlike the file's lines
  int count = 0;           // its line's items
  std::string bad;         // Unreadable: the item
  int bad_line = 0;        // and its line
  MisfitLine misfit;       // Misfit: the line
};

// Reads one record into place p: its items are stored as they are read, so
// a record that fails shows how far it got.
Record read_line_record(RecordLines& lines, const Shape& shape, int p, int nvars, double missing, int* COMID, int* EGO,
                        int* ALTER, MatrixView<double> VARS, LineRecord& out) {
  out = LineRecord{};
  COMID[p] = 0;
  EGO[p] = 0;
  ALTER[p] = 0;
  RecordLines::Line first;
  const FreeFormatReader::Item got = lines.next(first);
  out.line = first.number;
  if (got == FreeFormatReader::Item::End) return Record::End;
  if (got == FreeFormatReader::Item::TooLong) return Record::TooLong;
  const int K = shape.K;
  const std::size_t k = static_cast<std::size_t>(K);
  out.count = static_cast<int>(first.items.size());
  auto misfit = [&]() {
    out.misfit.line = first.number;
    out.misfit.items = joined(first.items);
    out.misfit.count = out.count;
    out.misfit.record_items = K;
    out.misfit.every_line = shape.every_line;
    return Record::Misfit;
  };
  auto has_empty = [](const std::vector<std::string>& items) {
    return std::any_of(items.begin(), items.end(), [](const std::string& i) { return i.empty(); });
  };

  // A number with a decimal comma, on a line that holds one record when the
  // comma is read as its decimal point.
  for (bool tabs_each : {false, true}) {
    const std::vector<std::string> words = blank_words(first.text, tabs_each);
    if (!shape.fits(words.size())) continue;
    for (const std::string& w : words) {
      if (decimal_comma(w)) {
        out.misfit.decimal = w;
        return misfit();
      }
    }
  }

  std::vector<std::string> items;
  std::vector<int> item_line;  // the line of each item
  bool chosen = false;
  auto take = [&](const std::vector<std::string>& from, int number) {
    items.insert(items.end(), from.begin(), from.end());
    item_line.insert(item_line.end(), from.size(), number);
  };
  auto try_cells = [&]() {
    // Each TAB a cell's end: an empty cell between two TABs.
    std::vector<std::string> cells = line_items(first.text, /*TABS_EACH=*/true);
    if (!chosen && shape.fits(cells.size())) {
      take(cells, first.number);
      chosen = true;
    }
  };
  if (shape.fits(first.items.size())) {
    take(first.items, first.number);
    chosen = true;
  }
  if (!chosen && shape.lines()) try_cells();
  if (!chosen && first.items.size() > k && !has_empty(first.items)) {
    take(first.items, first.number);
    out.unusual = true;
    chosen = true;
  }
  bool cut = false;
  if (!chosen && !has_empty(first.items)) {
    // A record running over whole lines whose items make exactly K.
    std::vector<RecordLines::Line> held;
    std::size_t total = first.items.size();
    bool empty_met = false;  // an empty item: no record runs over it
    while (total < k) {
      RecordLines::Line next;
      const FreeFormatReader::Item more = lines.next(next);
      if (more == FreeFormatReader::Item::End) {
        cut = true;
        break;
      }
      if (more == FreeFormatReader::Item::TooLong) {
        out.line = next.number;
        return Record::TooLong;
      }
      total += next.items.size();
      empty_met = has_empty(next.items);
      held.push_back(std::move(next));
      if (empty_met) break;
    }
    // In a file whose records run over lines, the rest of a record's last
    // line after its K items is passed over, unless every line of the file
    // holds the same count: then the lines are records of another size.
    const bool over = !shape.lines() && shape.every_line == 0 && total > k;
    if ((total == k || over) && !empty_met) {
      take(first.items, first.number);
      for (const RecordLines::Line& l : held) take(l.items, l.number);
      chosen = true;
    } else {
      lines.put_back(held);
    }
  }
  if (!chosen && !shape.lines()) try_cells();
  if (!chosen) {
    return cut ? Record::Cut : misfit();
  }

  int* ids[] = {&COMID[p], &EGO[p], &ALTER[p]};
  for (std::size_t i = 0; i < 3; ++i) {
    if (items[i].empty()) {
      out.misfit.empty_id = static_cast<int>(i) + 1;
      return misfit();
    }
    std::optional<int> v = read_I_field(items[i]);
    if (!v) {
      out.bad = items[i];
      out.bad_line = item_line[i];
      return Record::Unreadable;
    }
    *ids[i] = *v;
  }
  for (int v = 1; v <= nvars; ++v) {
    const std::size_t i = static_cast<std::size_t>(2 + v);
    if (items[i].empty()) {
      VARS(v, p) = missing;
      ++out.empties;
      continue;
    }
    std::optional<double> x = read_free_value(items[i]);
    if (!x) {
      out.bad = items[i];
      out.bad_line = item_line[i];
      return Record::Unreadable;
    }
    VARS(v, p) = *x;
  }
  out.longer = items.size() > k;
  return Record::Read;
}

// Whether the first record line holds a word where a number is due among
// its first K items: then it is the names line.
bool names_line_first(const std::vector<std::string>& items, int K) {
  for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(K); ++i) {
    if (items[i].empty()) continue;
    const bool number = i < 3 ? read_I_field(items[i]).has_value() : read_free_value(items[i]).has_value();
    if (!number) return true;
  }
  return false;
}

// The upper-case form of a name: its first 8 characters, letters a to z made
// capitals and NUL characters blanks.
std::string caps_of(const std::string& name) {
  std::string caps = upper(name.substr(0, std::min<std::size_t>(name.size(), NAMELEN)));
  std::replace(caps.begin(), caps.end(), '\0', ' ');
  return caps;
}

}  // namespace

std::vector<std::string> names_line_fields(const std::string& line) {
  std::string text = line.substr(0, std::min(line.size(), DATA_LINE_LIMIT));
  while (!text.empty() && is_blank(text.back())) text.pop_back();
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  // Commas separate when every run of blanks and TABs between fields
  // touches a comma: the head of a comma-separated file.
  bool commas = text.find(',') != std::string::npos;
  for (std::size_t i = 0; commas && i < text.size(); ++i) {
    if (!is_blank(text[i]) || i == 0) continue;
    std::size_t end = i;
    while (end < text.size() && is_blank(text[end])) ++end;
    if (text[i - 1] != ',' && (end >= text.size() || text[end] != ',')) commas = false;
    i = end - 1;
  }
  std::size_t i = 0;
  if (commas) {
    for (;;) {
      std::size_t end = std::min(text.find(',', i), text.size());
      std::size_t from = i, to = end;
      while (from < to && is_blank(text[from])) ++from;
      while (to > from && is_blank(text[to - 1])) --to;
      fields.push_back(text.substr(from, to - from));
      if (end >= text.size()) break;
      i = end + 1;
    }
  } else {
    for (;;) {
      std::size_t start = i;
      while (i < text.size() && !is_blank(text[i])) ++i;
      fields.push_back(text.substr(start, i - start));
      if (i >= text.size()) break;
      while (i < text.size() && is_blank(text[i])) ++i;
    }
  }
  // R writes every field of its head in quotes, the three headers too: such
  // a line's names are the texts between the quotes. A line with a field
  // not in quotes (SAVE's own, whose names may begin and end with a quote)
  // keeps its quotes.
  auto quoted = [](const std::string& field) {
    return field.size() >= 3 && (field[0] == '"' || field[0] == '\'') && field.back() == field[0] &&
           field.find_first_of("\"'", 1) == field.size() - 1;
  };
  if (std::all_of(fields.begin(), fields.end(), quoted)) {
    for (std::string& field : fields) field = field.substr(1, field.size() - 2);
  }
  return fields;
}

std::string default_var_name(int n) {
  std::string name = "Var00X";
  std::string digits = std::to_string(n);
  name.replace(name.size() - digits.size(), digits.size(), digits);
  return name;
}

DataFileHead DataFileParser::head() {
  DataFileHead h;
  std::string line;
  FreeFormatReader::Item first = file_.next_line(line);
  if (first == FreeFormatReader::Item::TooLong) {
    h.too_long = true;
    return h;
  }
  h.tagged = first == FreeFormatReader::Item::Read && starts_with(line, COUNT_TAG);
  if (h.tagged) {
    std::string field = line.size() > COUNT_FIELD_START ? line.substr(COUNT_FIELD_START, COUNT_FIELD_WIDTH) : "";
    std::optional<int> n = read_I_field(field);
    if (n && *n >= 0) {
      h.count = *n;
      h.count_line = true;
    }
  } else {
    file_.rewind();
  }
  return h;
}

ParsedRecords DataFileParser::records(const RecordRequest& request, const RecordArrays& out) {
  ParsedRecords r;
  const int NVARS = request.NVARS;
  const int MAXREC = request.MAXREC;
  const int K = 3 + NVARS;
  std::string line;

  // The layout: a first record line that holds a word where a number is due
  // is the names line.
  RecordLines first_lines(file_);
  RecordLines::Line first;
  const FreeFormatReader::Item head_got = first_lines.next(first);
  if (head_got == FreeFormatReader::Item::End) {
    r.end = ParseEnd::Empty;
    return r;
  }
  if (head_got == FreeFormatReader::Item::TooLong) {
    r.end = ParseEnd::TooLong;
    r.line_number = first.number;
    return r;
  }
  const bool names = names_line_first(first.items, K);

  // Back to the start, past the count line and the names line.
  auto to_records = [&]() {
    file_.rewind();
    if (request.count_line) file_.next_line(line);
    if (names) file_.next_line(line);
  };

  // What the record lines mostly hold (read as far as the lines asked for).
  Shape shape;
  shape.K = K;
  {
    to_records();
    RecordLines scan(file_);
    std::map<int, int> counts;  // items per line, and the lines of that count
    RecordLines::Line l;
    for (int n = 0; n < request.lines && scan.next(l) == FreeFormatReader::Item::Read; ++n) {
      // A spreadsheet's line counts its TAB-separated cells, empty ones too.
      const std::size_t cells = l.text.find('\t') == std::string::npos ? 0 : line_items(l.text, true).size();
      ++counts[static_cast<int>(std::max(l.items.size(), cells))];
    }
    // The count most lines have; of counts as common, K, else the larger.
    int most = 0;
    for (const auto& [items, many] : counts) {
      if (many > most || (many == most && shape.usual != K)) {
        most = many;
        shape.usual = items;
      }
    }
    shape.every_line = counts.size() == 1 ? counts.begin()->first : 0;
    int whole = 0, all = 0;  // lines holding K items or more, and all lines
    for (const auto& [items, many] : counts) {
      all += many;
      if (items >= K) whole += many;
    }
    shape.by_lines = 2 * whole >= all;
  }

  int current_group = 0;
  bool group_met = false;
  if (names) {
    // The names line.
    file_.rewind();
    if (request.count_line) file_.next_line(line);
    r.names_line = true;
    FreeFormatReader::Item got = file_.next_line(line);
    if (got != FreeFormatReader::Item::Read) {
      r.end = got == FreeFormatReader::Item::TooLong ? ParseEnd::TooLong : ParseEnd::Unreadable;
      r.line_number = file_.line_number();
      return r;
    }
    std::vector<std::string> fields = names_line_fields(line);
    const int named = std::max(0, static_cast<int>(fields.size()) - HEADER_FIELDS);
    for (int v = 1; v <= NVARS && v <= named; ++v) {
      std::string name = fields[static_cast<std::size_t>(HEADER_FIELDS + v - 1)];
      // An empty field of a comma-separated head names nothing.
      out.VARNAME[v] = name.empty() ? "Var#" + std::to_string(v) : name.substr(0, std::min(name.size(), LONG_NAME));
    }
    r.names_found = named;
    r.headers_short = static_cast<int>(fields.size()) < HEADER_FIELDS;
    for (int v = named + 1; v <= NVARS; ++v) out.VARNAME[v] = "Var#" + std::to_string(v);
    for (int v = 1; v <= NVARS; ++v) out.CAPSNAME[v] = caps_of(out.VARNAME[v]);
    r.names_read = true;
    r.groups = 0;
    current_group = -99;
    r.high_group = 0;
    r.low_group = 99;
    r.started = true;
  } else {
    for (int v = 1; v <= NVARS; ++v) {
      out.VARNAME[v] = default_var_name(v);
      out.CAPSNAME[v] = caps_of(out.VARNAME[v]);
    }
  }
  to_records();
  RecordLines lines(file_);

  // The records. A record is read into the next free place; once the store
  // is full, into a spare place, so that a self-pair record can still be
  // taken and a further record shows where reading stopped.
  int stored = 0;
  bool diagonals_met = false;
  std::vector<double> spare_values(static_cast<std::size_t>(std::max(request.MAXVAR, 1)), 0.0);
  int spare_ids[3][2] = {};
  LineRecord got;
  for (int k = 1; k <= request.lines; ++k) {
    const bool full = stored >= MAXREC;
    const int p = full ? 1 : stored + 1;
    int* comid = full ? spare_ids[0] : out.COMID;
    int* ego = full ? spare_ids[1] : out.EGO;
    int* alter = full ? spare_ids[2] : out.ALTER;
    MatrixView<double> values =
        full ? MatrixView<double>(spare_values.data(), request.MAXVAR, request.MAXVAR, 1) : out.VARS;
    Record rec = read_line_record(lines, shape, p, NVARS, request.missing, comid, ego, alter, values, got);
    if (full) {
      // The place after the store shows the record's identifiers.
      out.COMID[MAXREC + 1] = comid[1];
      out.EGO[MAXREC + 1] = ego[1];
      out.ALTER[MAXREC + 1] = alter[1];
    }
    if (k == 1 && !names) {
      // Without a names line the first record opens the reading: a file
      // without a whole record holds nothing, and its group must lie
      // within 1..MAXGRP.
      if (rec == Record::End || rec == Record::Cut) {
        r.end = ParseEnd::Empty;
        if (rec == Record::Cut) r.cut_record = 1;
        return r;
      }
      if (rec == Record::TooLong) {
        r.end = ParseEnd::TooLong;
        r.line_number = got.line;
        return r;
      }
      if (rec == Record::Read) {
        if (out.COMID[1] < 1 || out.COMID[1] > request.MAXGRP) {
          r.end = ParseEnd::FirstGroup;
          return r;
        }
        r.groups = 1;
        out.GROUPIN[out.COMID[1]] = true;
        current_group = out.COMID[1];
        r.high_group = current_group;
        r.low_group = current_group;
        group_met = true;
      }
      r.started = true;
    }
    if (rec != Record::Read) {
      switch (rec) {
        case Record::End:
        case Record::Cut:
          r.end = ParseEnd::EndOfFile;
          break;
        case Record::TooLong:
          r.end = ParseEnd::TooLong;
          break;
        case Record::Misfit:
          r.end = ParseEnd::Misfit;
          r.misfit = got.misfit;
          break;
        default:
          r.end = ParseEnd::Unreadable;
          r.bad_item = got.bad;
          break;
      }
      if (rec == Record::Cut) r.cut_record = k;
      r.line_number = rec == Record::Unreadable ? got.bad_line : got.line;
      r.lines = k - 1;
      r.stored = stored;
      return r;
    }

    const bool diagonal = ego[p] == alter[p];
    if (full && !diagonal) {
      // A record beyond the store's room: the load stops short of the file's end.
      r.end = ParseEnd::StoreFull;
      r.lines = k - 1;
      r.stored = stored;
      return r;
    }

    const bool too_high = ego[p] > MAXREC || alter[p] > MAXREC;
    const bool too_low = ego[p] < 1 || alter[p] < 1 || comid[p] < 1;
    if ((too_high || too_low) && !r.id_problem) {
      r.id_problem = true;
      r.events.push_back({too_high ? ParseEvent::ID_TOO_HIGH : ParseEvent::ID_TOO_LOW});
    }

    if (diagonal) {
      if (!diagonals_met) {
        r.events.push_back({ParseEvent::DIAGONALS});
        diagonals_met = true;
      }
      if (ego[p] >= 1 && ego[p] <= MAXID) {
        for (int v = 1; v <= NVARS; ++v) out.DIAGS(ego[p], v) = values(v, p);
        out.DIAGREAD[ego[p]] = true;
      }
    }

    if (k % PROGRESS_EVERY == PROGRESS_SLASH) {
      r.events.push_back({ParseEvent::SLASH});
    } else if (k % PROGRESS_EVERY == PROGRESS_BACKSLASH) {
      r.events.push_back({ParseEvent::BACKSLASH});
    }

    if (!group_met || comid[p] != current_group) {
      group_met = true;
      ++r.groups;
      current_group = comid[p];
      if (current_group < 1 || current_group > LASTGROUP) {
        // The record is not held, nor its group.
        r.end = ParseEnd::GroupRange;
        r.lines = k - 1;
        --r.groups;
        r.bad_group = current_group;
        r.stored = stored;
        return r;
      }
      out.GROUPIN[current_group] = true;
      r.high_group = std::max(r.high_group, current_group);
      r.low_group = std::min(r.low_group, current_group);
    }
    // Counted once the record is held.
    r.lines = k;
    if (got.longer) ++r.longer_records;
    if (got.empties > 0) {
      if (r.empty_lines == 0) r.first_empty_line = got.line;
      r.empty_items += got.empties;
      ++r.empty_lines;
    }
    if (got.unusual) {
      if (r.longer_lines == 0) {
        r.first_longer_line = got.line;
        r.longer_count = got.count;
      }
      ++r.longer_lines;
    }
    if (!diagonal) stored = p;
  }

  // Every asked-for record was read.
  r.end = ParseEnd::AllRead;
  r.stored = stored;
  RecordLines::Line after;
  r.more = lines.next(after) != FreeFormatReader::Item::End;
  return r;
}

}  // namespace kebo
