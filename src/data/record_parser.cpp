#include "data/record_parser.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "kebo_limits.h"
#include "platform/field_read.h"

namespace kebo {

namespace {

constexpr int PROGRESS_EVERY = 50;      // records per pair of progress marks
constexpr int PROGRESS_SLASH = 2;       // k mod 50 giving "/"
constexpr int PROGRESS_BACKSLASH = 27;  // k mod 50 giving "\"

// The table's records the parser keeps: as many as the store and a
// self-pair record for each identifier can take, and one more to tell that
// the file holds more.
constexpr int TABLE_RECORDS = MAXDYADS + MAXID + 1;

// The upper-case form of a name: its first 8 characters, letters a to z made
// capitals and NUL characters blanks.
std::string caps_of(const std::string& name) {
  std::string caps = upper(name.substr(0, std::min<std::size_t>(name.size(), NAMELEN)));
  std::replace(caps.begin(), caps.end(), '\0', ' ');
  return caps;
}

// The records of LAYOUT from index FROM on whose group lies in
// 1..LASTGROUP, in file order, with their lines (and the lines of the
// others, as PastList::outside): the table's records, then,
// in a table cut at its bound, the records of the lines after its last
// whole record and past the bound (each of the layout's lines per record),
// read from their first items. Walked twice, to count them and then to
// keep them in a list of that size: grown by doubling, the list would take
// up to twice its size while it is made. The second walk takes the lines
// past the bound (TAKE): each of their blocks is given back once read, so
// that they and the list made of them are not held whole at once.
template <class Meet>
void walk_records_from(DataTable& table, const RecordLayout& layout, std::size_t from, bool TAKE, Meet&& meet) {
  for (std::size_t k = from; k < layout.records.size(); ++k) {
    // The record's group, ego and alter: its first three items, over its lines.
    std::size_t row = layout.records[k].row, at = 0;
    double id[3] = {0, 0, 0};
    for (double& v : id) {
      while (at >= table.rows[row].count) {
        ++row;
        at = 0;
      }
      v = table.item(table.rows[row], at++).value;
    }
    meet(id[0], id[1], id[2], layout.records[k].line);
  }
  if (!table.more) return;
  // The lines past the last whole record, as BeyondLine holds them: the
  // table's lines after it, then those past its bound.
  const std::size_t per = static_cast<std::size_t>(std::max(layout.lines_per_record, 1));
  std::size_t r = layout.records.size() * per;
  BeyondLines::Reader beyond = TAKE ? BeyondLines::Reader(table.beyond, BeyondLines::Reader::Take{})
                                    : BeyondLines::Reader(table.beyond);
  auto next_line = [&](BeyondLine& b) {
    if (r < table.rows.size()) {
      const TableLine& line = table.rows[r++];
      b = BeyondLine{};
      b.number = line.number;
      for (std::size_t i = 0; i < line.count && b.count < 3; ++i) {
        const TableItem item = table.item(line, i);
        b.ids[b.count++] = item.whole ? static_cast<int>(item.value) : BeyondLine::NOT_WHOLE;
      }
      return true;
    }
    return beyond.next(b);
  };
  BeyondLine b;
  for (;;) {
    // One record's lines: its identifiers from their first items, its line the first's.
    int id[3] = {0, 0, 0};
    int got = 0, first = 0;
    std::size_t lines = 0;
    for (; lines < per && next_line(b); ++lines) {
      if (lines == 0) first = b.number;
      for (int c = 0; c < b.count && got < 3; ++c) id[got++] = b.ids[static_cast<std::size_t>(c)];
    }
    if (lines < per) return;  // the file ends inside a record
    if (got == 3 && id[0] != BeyondLine::NOT_WHOLE && id[1] != BeyondLine::NOT_WHOLE &&
        id[2] != BeyondLine::NOT_WHOLE)
      meet(id[0], id[1], id[2], first);
  }
}

PastList records_from(DataTable& table, const RecordLayout& layout, std::size_t from) {
  std::size_t count = 0, outside = 0;
  walk_records_from(table, layout, from, false, [&](double g, double, double, int) {
    ++(g >= 1 && g <= LASTGROUP ? count : outside);
  });
  PastList past;
  past.reserve(count);
  past.reserve_outside(outside);
  walk_records_from(table, layout, from, true, [&](double g, double ego, double alter, int line) {
    if (g >= 1 && g <= LASTGROUP) {
      past.push_back({static_cast<int>(g), static_cast<int>(ego), static_cast<int>(alter), line});
    } else {
      past.push_outside(line);  // no record of a group, but a record between those named
    }
  });
  return past;
}

}  // namespace

std::string default_var_name(int n) {
  std::string name = "Var00X";
  std::string digits = std::to_string(n);
  name.replace(name.size() - digits.size(), digits.size(), digits);
  return name;
}

DataFileParser::DataFileParser(std::istream& in) : table_(read_data_table(in, TABLE_RECORDS)) {
  // A fault that ends the reading partway: its cure is judged on the whole
  // file, read again without the cure's lines.
  if (table_.fault.kind != TableFault::None && table_.fault.cure.kind == TableCure::None && in.rdbuf() != nullptr) {
    table_.fault.cure = whole_file_cure(*in.rdbuf(), table_.fault, TABLE_RECORDS);
  }
}

DataFileHead DataFileParser::head() const {
  DataFileHead h;
  h.tagged = table_.tagged;
  h.count_line = table_.count_line;
  h.count = table_.count;
  h.too_long = table_.fault.kind == TableFault::TooLong;
  h.fault = table_.fault;
  // A count line's number is judged against the record lines at once.
  if (h.fault.kind == TableFault::None && table_.count_line) {
    const RecordLayout& laid = layout(table_.count);
    if (laid.fault.kind != TableFault::None) h.fault = laid.fault;
  }
  return h;
}

const RecordLayout& DataFileParser::layout(int FILE_VARS) const {
  auto at = layouts_.find(FILE_VARS);
  if (at == layouts_.end()) at = layouts_.emplace(FILE_VARS, lay_out_records(table_, FILE_VARS)).first;
  return at->second;
}

TableFault DataFileParser::layout_fault(int FILE_VARS) const {
  if (table_.fault.kind != TableFault::None) return table_.fault;
  return layout(FILE_VARS).fault;
}

int DataFileParser::fitting_count() const {
  for (int c : fitting_candidates(table_)) {
    if (layout(c).fault.kind == TableFault::None) return c;
  }
  return 0;
}

ParsedRecords DataFileParser::records(const RecordRequest& request, const RecordArrays& out) {
  ParsedRecords r;
  const int NVARS = request.NVARS;
  const int MAXREC = request.MAXREC;
  if (table_.fault.kind != TableFault::None) {
    r.end = table_.fault.kind == TableFault::TooLong ? ParseEnd::TooLong : ParseEnd::Misfit;
    r.misfit = table_.fault;
    return r;
  }
  const int file_vars = std::max(request.file_vars, NVARS);
  const RecordLayout& layout = this->layout(file_vars);
  r.columns = layout.columns;
  if (layout.fault.kind != TableFault::None) {
    r.end = ParseEnd::Misfit;
    r.misfit = layout.fault;
    return r;
  }
  // A column that every record leaves empty holds values all the same where
  // the names line titles it: the records hold it, as cells left empty.
  if (table_.names && layout.lines_per_record == 1) {
    int titled = static_cast<int>(table_.titles.size());
    while (titled > r.columns && table_.titles[static_cast<std::size_t>(titled - 1)].empty()) --titled;
    if (titled > r.columns && titled <= layout.items_per_record) r.columns = titled;
  }

  // The names: the titles where they match the columns, else generated.
  int current_group = 0;
  bool group_met = false;
  if (table_.names) {
    r.names_line = true;
    r.titles = static_cast<int>(table_.titles.size());
    std::vector<std::string> names;
    r.names_matched = names_from_titles(table_.titles, layout.records.empty() ? 3 + file_vars : r.columns,
                                        NVARS, names);
    for (int v = 1; v <= NVARS; ++v) {
      out.VARNAME[v] = names[static_cast<std::size_t>(v)];
      out.CAPSNAME[v] = caps_of(out.VARNAME[v]);
    }
    // The titles of the columns the records hold past those read.
    for (int c = 3 + NVARS; r.names_matched && c < r.columns; ++c) {
      const std::string& title = table_.titles[static_cast<std::size_t>(c)];
      if (!title.empty()) r.unread_titles.push_back(title);
    }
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
  // The self-pair records read, with their values: kept at every end of the
  // parse from here on, once all are read.
  std::vector<FileRecord> self;
  std::vector<std::vector<double>> self_values;
  // (Moved out, never copied: the records past a stop may be many.)
  auto ended = [&]() -> ParsedRecords {
    place_self_records(self, self_values, NVARS, request.MAXVAR, request.missing, out.DIAGS, out.DIAGREAD,
                       out.SELFRECS != nullptr ? *out.SELFRECS : r.selfrecs,
                       out.SPARESELF != nullptr ? *out.SPARESELF : r.spare);
    return std::move(r);
  };
  if (layout.records.empty()) {
    r.end = ParseEnd::Empty;
    if (table_.names) r.end = ParseEnd::EndOfFile;
    return ended();
  }

  // The records. A record is read into the next free place; once the store
  // is full, into a spare place, so that a self-pair record can still be
  // taken and a further record shows where reading stopped.
  const int held = static_cast<int>(layout.records.size());
  r.file_records = table_.more ? 0 : held;
  int stored = 0;
  bool diagonals_met = false;
  std::vector<double> read_values(static_cast<std::size_t>(std::max(NVARS, 0)), 0.0);
  std::vector<double> spare_values(static_cast<std::size_t>(std::max(request.MAXVAR, 1)), 0.0);
  int spare_ids[3][2] = {};
  if (table_.more && request.lines > held) {
    // The records asked for run past the lines the table keeps whole (it
    // keeps the lines of the store's records and more where each record
    // is one line, or the file's count line gives the record's width):
    // none is stored, rather than a part the user did not ask for.
    r.end = ParseEnd::Unkept;
    r.kept = held;
    r.lines_per_record = layout.lines_per_record;
    return ended();
  }
  r.record_lines.assign(static_cast<std::size_t>(std::min(held, MAXREC)) + 1, 0);
  for (int k = 1; k <= request.lines && k <= held; ++k) {
    const TableRecord& rec = layout.records[static_cast<std::size_t>(k - 1)];
    const bool full = stored >= MAXREC;
    const int p = full ? 1 : stored + 1;
    int* comid = full ? spare_ids[0] : out.COMID;
    int* ego = full ? spare_ids[1] : out.EGO;
    int* alter = full ? spare_ids[2] : out.ALTER;
    MatrixView<double> values =
        full ? MatrixView<double>(spare_values.data(), request.MAXVAR, request.MAXVAR, 1) : out.VARS;
    // The record's items over its lines. The layout has checked the
    // identifiers (whole numbers) and the table every value.
    std::size_t row = rec.row, at = 0;
    auto next_item = [&](int& line) {
      while (at >= table_.rows[row].count) {
        ++row;
        at = 0;
      }
      line = table_.rows[row].number;
      return table_.item(table_.rows[row], at++);
    };
    int id_line = 0;
    comid[p] = static_cast<int>(next_item(id_line).value);
    ego[p] = static_cast<int>(next_item(id_line).value);
    alter[p] = static_cast<int>(next_item(id_line).value);
    int empties = 0, empty_line = 0;
    for (int v = 1; v <= NVARS; ++v) {
      int line = 0;
      const TableItem item = next_item(line);
      if (item.empty) {
        values(v, p) = request.missing;
        if (empties++ == 0) empty_line = line;
        continue;
      }
      values(v, p) = item.value;
    }
    if (full) {
      // The place after the store shows the record's identifiers.
      out.COMID[MAXREC + 1] = comid[1];
      out.EGO[MAXREC + 1] = ego[1];
      out.ALTER[MAXREC + 1] = alter[1];
    }
    if (k == 1 && !table_.names) {
      // Without a names line the first record opens the reading: its group
      // must lie within 1..LASTGROUP.
      if (comid[p] < 1 || comid[p] > LASTGROUP) {
        r.end = ParseEnd::FirstGroup;
        r.bad_line = rec.line;
        r.bad_group = comid[p];
        return ended();
      }
      r.groups = 1;
      out.GROUPIN[comid[p]] = true;
      current_group = comid[p];
      r.high_group = current_group;
      r.low_group = current_group;
      group_met = true;
      r.started = true;
    }

    const bool diagonal = ego[p] == alter[p];
    if (full && !diagonal) {
      // A record beyond the store's room: the load stops short of the file's end.
      r.end = ParseEnd::StoreFull;
      r.lines = k - 1;
      r.stored = stored;
      r.past = records_from(table_, layout, static_cast<std::size_t>(k - 1));
      return ended();
    }

    if (diagonal && !diagonals_met) {
      r.events.push_back({ParseEvent::DIAGONALS});
      diagonals_met = true;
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
        r.bad_line = rec.line;
        r.stored = stored;
        r.past = records_from(table_, layout, static_cast<std::size_t>(k - 1));  // from the record stopped at
        return ended();
      }
      out.GROUPIN[current_group] = true;
      r.high_group = std::max(r.high_group, current_group);
      r.low_group = std::min(r.low_group, current_group);
    }
    // Counted once the record is held. Items after its values read that
    // are empty (a separator ending the line) hold no further value.
    r.lines = k;
    bool further = false;
    for (int extra = 3 + NVARS; extra < rec.items && !further; ++extra) {
      int line = 0;
      further = !next_item(line).empty;
    }
    if (further) ++r.longer_records;
    if (empties > 0) {
      if (r.empty_lines == 0) r.first_empty_line = empty_line;
      r.empty_items += empties;
      ++r.empty_lines;
    }
    if (!diagonal) {
      stored = p;
      r.record_lines[static_cast<std::size_t>(p)] = rec.line;
    } else {
      // A self-pair record of its group, kept with its number and line.
      self.push_back({comid[p], ego[p], alter[p], rec.line});
      for (int v = 1; v <= NVARS; ++v) read_values[static_cast<std::size_t>(v - 1)] = values(v, p);
      self_values.push_back(read_values);
    }
  }

  r.stored = stored;
  if (r.lines < held || table_.more) {
    // Every asked-for record was read, and records follow.
    r.end = ParseEnd::AllRead;
    r.more = true;
    r.past = records_from(table_, layout, static_cast<std::size_t>(r.lines));
    return ended();
  }
  // The file ended: the normal end, or exactly the records asked for.
  r.end = r.lines == request.lines ? ParseEnd::AllRead : ParseEnd::EndOfFile;
  return ended();
}

}  // namespace kebo
