#include "data/record_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "data/beyond_lines.h"
#include "data/first_column.h"
#include "kebo_limits.h"

namespace kebo {

namespace {

constexpr int HEADER_FIELDS = 3;  // group, ego and alter

// The items of a line joined by one blank, as a fault shows them.
std::string joined(const DataTable& t, const TableLine& row) {
  std::string text;
  for (std::size_t i = 0; i < row.count; ++i) {
    if (!text.empty()) text += ' ';
    text += item_shown(t.item(row, i));
  }
  return text;
}

// A whole number read as an identifier: one outside an int's range as the
// nearest end of it (outside 1..MAXID all the same).
int id_value(double v) {
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

// The record lines of a table in file order: the table's, then those past
// its bound (until a Reader takes them), each with what is known of its
// items: all of them where its text is at hand (a line of the table, or
// one past the bound whose text was kept), else its first items kept.
class LineWalk {
 public:
  // ITEMS: the items of a line past the bound are to be read (else its count alone).
  explicit LineWalk(const DataTable& T, bool ITEMS = true) : t_(T), beyond_(T.beyond), items_wanted_(ITEMS) {}

  // To the next line; false at the end.
  bool next() {
    if (row_ < t_.rows.size()) {
      at_ = row_++;
      in_table_ = true;
      number_ = t_.rows[at_].number;
      items_ = static_cast<int>(t_.rows[at_].count);
      return true;
    }
    in_table_ = false;
    text_ = false;
    if (!t_.more || t_.beyond.taken() || !beyond_.next(known_)) return false;
    number_ = known_.number;
    items_ = known_.items;
    if (items_wanted_) {
      if (const std::string* text = t_.beyond.text_of(number_)) {
        line_ = one_line_table(*text, number_, t_.separator);
        text_ = !line_.rows.empty();
      }
    }
    return true;
  }

  int number() const { return number_; }
  int items() const { return items_; }
  bool in_table() const { return in_table_; }
  std::size_t row_index() const { return at_; }
  // Whether every item of the line can be read (table(), row()).
  bool readable() const { return in_table_ || text_; }
  const DataTable& table() const { return in_table_ ? t_ : line_; }
  const TableLine& row() const { return in_table_ ? t_.rows[at_] : line_.rows[0]; }
  // The first items kept of a line past the bound.
  const BeyondLine& known() const { return known_; }

 private:
  const DataTable& t_;
  BeyondLines::Reader beyond_;
  const bool items_wanted_;
  std::size_t row_ = 0, at_ = 0;
  bool in_table_ = false, text_ = false;
  int number_ = 0, items_ = 0;
  BeyondLine known_;
  DataTable line_;  // a line past the bound, split from its text
};

// The counts of items of the first MOST lines of T (the file's, past the
// bound too), with their numbers.
struct FirstLines {
  std::vector<int> counts;
  std::vector<int> numbers;
};
FirstLines first_lines(const DataTable& t, std::size_t most) {
  FirstLines f;
  LineWalk walk(t, false);
  while (f.counts.size() < most && walk.next()) {
    f.counts.push_back(walk.items());
    f.numbers.push_back(walk.number());
  }
  return f;
}

// How many lines of the file hold each count of items.
std::map<int, long> count_lines(const DataTable& t) {
  std::map<int, long> counts;
  for (const TableLine& row : t.rows) ++counts[static_cast<int>(row.count)];
  if (t.more && !t.beyond.taken()) {
    for (const auto& [items, lines] : t.beyond.item_counts()) counts[items] += static_cast<long>(lines);
  }
  return counts;
}

// Whether item AT of ROW of T, the record's identifier C (0: group, 1: ego,
// 2: alter), cannot be one: empty, or no whole number (F: the fault).
bool id_fault(const DataTable& t, const TableLine& row, std::size_t at, int c, TableFault& f) {
  const TableItem item = t.item(row, at);
  if (item.empty || (!item.number && missing_word(item.text))) {
    f.kind = TableFault::EmptyId;
    f.line = row.number;
    f.column = c;
    std::string shown;
    for (std::size_t k = 0; k < row.count; ++k) {
      const TableItem other = t.item(row, k);
      if (other.empty) continue;
      if (!shown.empty()) shown += ' ';
      shown += item_shown(other);
    }
    f.items = shown;
    return true;
  }
  if (!item.whole) {
    f.kind = TableFault::NotAnInteger;
    f.line = row.number;
    f.column = c;
    f.item = std::string(item.text);
    return true;
  }
  return false;
}

// An item among ROW's first three, from FROM on (the items before it the
// record's identifiers), written as missing (NA) where a value's number is
// due; kind None where none is.
TableFault written_missing_value(const DataTable& t, const TableLine& row, int from) {
  TableFault f;
  for (std::size_t i = static_cast<std::size_t>(from); i < std::min<std::size_t>(row.count, HEADER_FIELDS); ++i) {
    const TableItem item = t.item(row, i);
    if (item.empty || item.number || !missing_word(item.text)) continue;
    f.kind = TableFault::NotANumber;
    f.line = row.number;
    f.item = item_shown(item);
    f.first_item = i == 0;
    f.column = -1;
    break;
  }
  return f;
}

// The fault of line ROW of T that holds another count of items than
// EXPECTED (EVERY: every record line holds that many; 0, they differ).
TableFault item_count_fault_at(const DataTable& T, const TableLine& row, int expected, int every) {
  const int count = static_cast<int>(row.count);
  bool row_name = count == expected + 1 && T.item(row, 0).quoted && every == 0;
  for (std::size_t k = 1; row_name && k < row.count; ++k) row_name = !T.item(row, k).quoted;
  if (row_name) {
    // One item more, opening with the line's one quoted item: a row name.
    TableFault f;
    f.kind = TableFault::QuotedFirst;
    f.line = row.number;
    f.first_item = true;
    f.item = item_shown(T.item(row, 0));
    return f;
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

// The fault of a line that holds another count of items than EXPECTED
// (EVERY: every record line holds that many; 0, they differ), at WALK.
TableFault item_count_fault(const LineWalk& walk, int expected, int every) {
  if (walk.readable()) return item_count_fault_at(walk.table(), walk.row(), expected, every);
  // (Not reached: a line past the bound that may be at fault keeps its
  // text. The items known are said.)
  TableFault f;
  f.kind = TableFault::ItemCount;
  f.line = walk.number();
  f.count = walk.items();
  f.record_items = expected;
  f.every_line = every;
  const BeyondLine& b = walk.known();
  for (int i = 0; i < b.count; ++i) {
    if (i > 0) f.items += ' ';
    f.items += std::to_string(b.ids[static_cast<std::size_t>(i)]);
  }
  return f;
}

// The fault of line INDEX (from 0) of T's record lines, holding another
// count than EXPECTED (EVERY as for item_count_fault).
TableFault item_count_fault_at_index(const DataTable& t, std::size_t index, int expected, int every) {
  LineWalk walk(t);
  for (std::size_t i = 0; i <= index; ++i) walk.next();
  return item_count_fault(walk, expected, every);
}

// Every record line of T, the table's and those past its bound, judged in
// file order by PATTERN (the counts of a record's lines), records of
// RECORD_ITEMS items: the first line of another count than its place in a
// record, a record's group, ego or alter that is empty or no whole number,
// the file ending inside a record; then the lowest record with an ego or
// alter outside 1..MAXID. The table's whole records go to OUT.records.
// False, with OUT.fault, at a fault.
bool judge_record_lines(const DataTable& t, const std::vector<int>& pattern, int record_items, RecordLayout& out) {
  const std::size_t p = pattern.size();
  LineWalk walk(t);
  std::size_t j = 0;  // the lines walked
  int records = 0, last = 0;
  TableRecord record;
  int got = 0;
  std::array<int, 3> id{};
  // A person's identifier lies in 1..MAXID: the lowest record (by group,
  // ego and alter) with one outside it, a self record as a pair, is named,
  // wherever the file holds it.
  std::array<int, 3> low{};
  int low_line = 0;  // its line (0: none)
  auto failed = [&] {
    out.records.clear();
    return false;
  };
  while (walk.next()) {
    last = walk.number();
    const int expected = pattern[j % p];
    if (walk.items() != expected) {
      out.fault = item_count_fault(walk, expected, 0);
      out.fault.span = static_cast<int>(p);
      return failed();
    }
    if (j % p == 0) {
      record = TableRecord{walk.number(), walk.row_index(), record_items};
      got = 0;
    }
    // The record's identifiers, on its first lines.
    int on_line = 0;
    for (int i = 0; i < walk.items() && got < HEADER_FIELDS; ++i, ++on_line) {
      if (walk.readable()) {
        if (id_fault(walk.table(), walk.row(), static_cast<std::size_t>(i), got, out.fault)) return failed();
        id[static_cast<std::size_t>(got++)] = id_value(walk.table().item(walk.row(), static_cast<std::size_t>(i)).value);
      } else if (i < walk.known().count) {
        id[static_cast<std::size_t>(got++)] = walk.known().ids[static_cast<std::size_t>(i)];  // whole: else its text is kept
      } else {
        break;
      }
    }
    // The reader leaves an NA among a line's first three items to the
    // layout: where it is no identifier, it stands where a value's number
    // is due.
    if (walk.readable() && (out.fault = written_missing_value(walk.table(), walk.row(), on_line)).kind != TableFault::None) {
      return failed();
    }
    if (++j % p == 0) {
      ++records;
      const bool outside = id[1] < 1 || id[1] > MAXID || id[2] < 1 || id[2] > MAXID;
      if (got == HEADER_FIELDS && outside && (low_line == 0 || id < low)) {
        low = id;
        low_line = record.line;
      }
      if (walk.in_table()) out.records.push_back(record);
    }
  }
  if (j % p != 0) {
    out.fault.kind = TableFault::Cut;
    out.fault.line = last;
    out.fault.record = records + 1;
    return failed();
  }
  if (low_line != 0) {
    out.fault.kind = TableFault::IdRange;
    out.fault.line = low_line;
    out.fault.ids = low;
    return failed();
  }
  return true;
}

}  // namespace

RecordLayout lay_out_records(const DataTable& TABLE, int NVARS) {
  RecordLayout out;
  const int K = 3 + NVARS;
  out.items_per_record = K;
  out.columns = K;
  const std::vector<TableLine>& rows = TABLE.rows;
  if (rows.empty()) return out;
  const int first = static_cast<int>(rows[0].count);

  // An edge list of one network, without a group column.
  auto edge_list_fault = [&] {
    int lowest = 1;
    edge_list(TABLE, &lowest);
    out.fault.kind = TableFault::NoGroupColumn;
    out.fault.line = rows[0].number;
    out.fault.count = first;
    out.fault.record_items = K;
    out.fault.items = joined(TABLE, rows[0]);
    out.fault.ids = {lowest, 0, 0};
  };
  // Without a count line, lines that are an edge list are not laid out as
  // records over lines (two edges read as one record).
  if (!TABLE.count_line && first < K && edge_list(TABLE)) {
    edge_list_fault();
    return out;
  }

  // The item count of each line of a record. Records over the first lines,
  // where the lines after them repeat their counts.
  std::vector<int> pattern;
  const FirstLines head = first_lines(TABLE, 2 * static_cast<std::size_t>(MOST_LINE_ITEMS));
  std::size_t p = 0;
  int sum = 0;
  while (p < head.counts.size() && sum < K) sum += head.counts[p++];
  if (first < K && sum == K) {
    bool repeats = true;
    for (std::size_t i = p; i < head.counts.size() && i < 2 * p; ++i) repeats = repeats && head.counts[i] == head.counts[i - p];
    if (repeats) pattern.assign(head.counts.begin(), head.counts.begin() + static_cast<std::ptrdiff_t>(p));
  }
  if (pattern.empty()) {
    const std::map<int, long> counts = count_lines(TABLE);
    const bool same = counts.size() == 1;
    if (same && first >= K) {
      pattern = {first};
    } else if (counts.rbegin()->first < K) {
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
          out.fault.count = first;
          out.fault.items = joined(TABLE, rows[0]);
        } else {
          out.fault = item_count_fault_at(TABLE, rows[0], K, first);
        }
      };
      sum = 0;
      for (std::size_t i = 0; i < head.counts.size() && sum < K; ++i) {
        if (sum + head.counts[i] > K) {
          if (same) {
            same_lines_fault();
          } else {
            out.fault = item_count_fault_at_index(TABLE, i, K, 0);
          }
          return out;
        }
        pattern.push_back(head.counts[i]);
        sum += head.counts[i];
      }
      if (sum < K && same) {
        same_lines_fault();
        return out;
      }
      if (sum < K) {
        out.fault.kind = TableFault::Cut;
        out.fault.line = head.numbers.back();
        out.fault.record = 1;
        return out;
      }
    } else {
      // Each line one record: the count most lines of the file hold when
      // that is more than a record's, else a record's.
      int usual = K;
      long most = 0;
      for (const auto& [c, many] : counts) {
        if (many > most) {
          most = many;
          usual = c;
        }
      }
      const auto at_k = counts.find(K);
      if (usual < K || (at_k != counts.end() && at_k->second == most)) usual = K;
      pattern = {usual};
    }
  }

  out.lines_per_record = static_cast<int>(pattern.size());
  int per = 0;
  for (int c : pattern) per += c;
  out.items_per_record = per;
  out.columns = per;
  out.records.reserve(rows.size() / pattern.size());
  if (!judge_record_lines(TABLE, pattern, per, out)) return out;

  // Columns past a record's values that are empty on every line (a
  // spreadsheet's empty last column, a separator ending every line) hold
  // no values: no column.
  if (pattern.size() == 1) {
    while (out.columns > K && std::all_of(rows.begin(), rows.end(), [&](const TableLine& row) {
             return TABLE.item(row, static_cast<std::size_t>(out.columns - 1)).empty;
           })) {
      --out.columns;
    }
  }
  return out;
}

std::vector<int> fitting_candidates(const DataTable& TABLE) {
  const std::vector<TableLine>& rows = TABLE.rows;
  std::vector<int> candidates;
  if (rows.empty()) return candidates;
  // Each line one record; or each record over the first lines.
  candidates.push_back(static_cast<int>(rows[0].count) - 3);
  int sum = 0;
  // (A layout over lines only where it repeats: two records at least.)
  for (std::size_t i = 0; 2 * (i + 1) <= rows.size() && i < static_cast<std::size_t>(MOST_LINE_ITEMS); ++i) {
    sum += static_cast<int>(rows[i].count);
    if (sum > MOST_LINE_ITEMS) break;
    if (i > 0) candidates.push_back(sum - 3);
  }
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [](int c) { return c < 1 || c > MOST_RECORD_VALUES; }),
                   candidates.end());
  return candidates;
}

int fitting_count(const DataTable& TABLE) {
  for (int c : fitting_candidates(TABLE)) {
    if (lay_out_records(TABLE, c).fault.kind == TableFault::None) return c;
  }
  return 0;
}

bool past_lines_fit(const DataTable& TABLE, int NVARS, const std::vector<int>& REMOVED, bool DROP_WITHOUT_ID,
                    double MISSING) {
  if (!TABLE.more || TABLE.beyond.taken()) return true;
  if (TABLE.rows.empty()) return false;
  const int items = static_cast<int>(TABLE.rows.front().count);
  if (items < HEADER_FIELDS + NVARS) return false;
  auto no_value = [&](const TableItem& item) {
    return item.empty || (!item.number && missing_word(item.text)) || (item.number && item.value == MISSING);
  };
  LineWalk walk(TABLE);
  while (walk.next()) {
    if (walk.in_table() || std::binary_search(REMOVED.begin(), REMOVED.end(), walk.number())) continue;
    if (walk.items() != items) return false;
    std::array<int, 3> id{};
    if (walk.readable()) {
      const DataTable& t = walk.table();
      const TableLine& row = walk.row();
      bool without_id = false;
      for (std::size_t i = 0; i < HEADER_FIELDS; ++i) {
        const TableItem item = t.item(row, i);
        if (item.empty || (!item.number && missing_word(item.text))) {
          without_id = true;
        } else if (!item.whole) {
          return false;
        } else {
          id[i] = id_value(item.value);
        }
      }
      if (without_id) {
        if (!DROP_WITHOUT_ID) return false;
        for (std::size_t i = HEADER_FIELDS; i < row.count; ++i) {
          if (!no_value(t.item(row, i))) return false;  // a value the drop would lose
        }
        continue;
      }
    } else {
      const BeyondLine& known = walk.known();
      if (known.count < HEADER_FIELDS) return false;
      for (std::size_t i = 0; i < HEADER_FIELDS; ++i) id[i] = known.ids[i];
    }
    if (id[1] < 1 || id[1] > MAXID || id[2] < 1 || id[2] > MAXID) return false;
  }
  return true;
}

PastLineWatch::PastLineWatch(const DataTable& TABLE) {
  counts_.reserve(TABLE.rows.size());
  for (const TableLine& r : TABLE.rows) counts_.push_back(static_cast<int>(r.count));
  index_ = counts_.size();
  settle();
}

void PastLineWatch::settle() {
  // The most lines a record can run over: the first lines holding
  // MOST_LINE_ITEMS items at most; not known while the lines known may all
  // be one record's.
  std::size_t most = 0;
  int sum = 0;
  while (most < counts_.size() && sum + counts_[most] <= MOST_LINE_ITEMS) sum += counts_[most++];
  if (most == counts_.size() || counts_.size() < 2 * most) return;
  // The least period of the counts: the line count less the longest count
  // sequence that both opens and ends them (the prefix function).
  const std::size_t n = counts_.size();
  std::vector<std::uint32_t> border(n, 0);
  for (std::size_t i = 1; i < n; ++i) {
    std::size_t k = border[i - 1];
    while (k > 0 && counts_[i] != counts_[k]) k = border[k - 1];
    if (counts_[i] == counts_[k]) ++k;
    border[i] = static_cast<std::uint32_t>(k);
  }
  const std::size_t period = n - border[n - 1];
  settled_ = true;
  if (period > most) {
    // No layout fits the lines known.
    past_fault_ = true;
    counts_.clear();
    return;
  }
  counts_.resize(period);
  // A record's group, ego and alter are its first three items: on the
  // first lines of each period where these hold three items, else on any.
  ids_on_.assign(period, HEADER_FIELDS);
  int before = 0;
  for (int c : counts_) before += c;
  if (before < HEADER_FIELDS) return;
  before = 0;
  for (std::size_t i = 0; i < period; ++i) {
    ids_on_[i] = std::clamp(HEADER_FIELDS - before, 0, HEADER_FIELDS);
    before += counts_[i];
  }
}

PastLineWatch::Keep PastLineWatch::next(int ITEMS, const std::array<int, 3>& IDS, int COUNT) {
  Keep keep;
  if (past_fault_) {
    keep.ids = 0;
    return keep;
  }
  if (!settled_) {
    counts_.push_back(ITEMS);
    ++index_;
    settle();
    keep.text = true;
    return keep;
  }
  const std::size_t phase = index_++ % counts_.size();
  if (ITEMS != counts_[phase]) {
    past_fault_ = true;
    keep.text = true;
    return keep;
  }
  keep.ids = ids_on_[phase];
  for (int i = 0; i < std::min(keep.ids, COUNT); ++i) {
    if (IDS[static_cast<std::size_t>(i)] == BeyondLine::NOT_WHOLE) keep.text = true;
  }
  return keep;
}

}  // namespace kebo
