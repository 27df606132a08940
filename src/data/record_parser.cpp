#include "data/record_parser.h"

#include <algorithm>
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
enum class Record { Read, End, Cut, Unreadable, TooLong };

Record record_of(FreeFormatReader::Item item, bool begun) {
  switch (item) {
    case FreeFormatReader::Item::End:
      return begun ? Record::Cut : Record::End;
    case FreeFormatReader::Item::TooLong:
      return Record::TooLong;
    default:
      return Record::Unreadable;
  }
}

// Reads one record into place p: group, ego, alter, then NVARS values. The
// items are stored as they are read, so a record that fails shows how far it
// got. The rest of the record's last line is passed over; LONGER (out) tells
// whether it held another item.
Record read_record(FreeFormatReader& file, int p, int nvars, int* COMID, int* EGO, int* ALTER, MatrixView<double> VARS,
                   bool& LONGER, std::string& BAD) {
  LONGER = false;
  BAD.clear();
  COMID[p] = 0;
  EGO[p] = 0;
  ALTER[p] = 0;
  int* ids[] = {&COMID[p], &EGO[p], &ALTER[p]};
  std::string word;
  for (int i = 0; i < 3; ++i) {
    FreeFormatReader::Item item = file.next(word, /*first=*/i == 0);
    if (item != FreeFormatReader::Item::Read) return record_of(item, i > 0);
    std::optional<int> v = read_I_field(word);
    if (!v) {
      BAD = word;
      return Record::Unreadable;
    }
    *ids[i] = *v;
  }
  for (int v = 1; v <= nvars; ++v) {
    FreeFormatReader::Item item = file.next(word);
    if (item != FreeFormatReader::Item::Read) return record_of(item, true);
    std::optional<double> x = read_free_value(word);
    if (!x) {
      BAD = word;
      return Record::Unreadable;
    }
    VARS(v, p) = *x;
  }
  LONGER = file.line_has_more();
  file.end_record();
  return Record::Read;
}

ParseEnd end_of(Record r) {
  switch (r) {
    case Record::End:
    case Record::Cut:
      return ParseEnd::EndOfFile;
    case Record::TooLong:
      return ParseEnd::TooLong;
    default:
      return ParseEnd::Unreadable;
  }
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
  std::size_t i = 0;
  for (;;) {
    std::size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    fields.push_back(text.substr(start, i - start));
    if (i >= text.size()) break;
    while (i < text.size() && is_blank(text[i])) ++i;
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

  // The layout: a first record that cannot be read is the names line.
  bool longer = false;
  std::string names_word;  // an item of the names line, not a bad item
  Record first = read_record(file_, 1, NVARS, out.COMID, out.EGO, out.ALTER, out.VARS, longer, names_word);
  if (first == Record::End || first == Record::Cut) {
    r.end = ParseEnd::Empty;
    if (first == Record::Cut) r.cut_record = 1;
    return r;
  }
  if (first == Record::TooLong) {
    r.end = ParseEnd::TooLong;
    r.line_number = file_.line_number();
    return r;
  }
  std::string line;
  file_.rewind();
  if (request.count_line) file_.next_line(line);

  int current_group = 0;
  // Whether a record's group has been met: after a names line none has, and
  // the first record opens its group whatever its number (-99 included).
  bool group_met = first == Record::Read;
  if (first == Record::Read) {
    // No names line.
    if (out.COMID[1] < 1 || out.COMID[1] > request.MAXGRP) {
      r.end = ParseEnd::FirstGroup;
      return r;
    }
    r.groups = 1;
    out.GROUPIN[out.COMID[1]] = true;
    current_group = out.COMID[1];
    r.high_group = current_group;
    r.low_group = current_group;
    for (int v = 1; v <= NVARS; ++v) {
      out.VARNAME[v] = default_var_name(v);
      out.CAPSNAME[v] = caps_of(out.VARNAME[v]);
    }
  } else {
    // The names line.
    r.names_line = true;
    FreeFormatReader::Item names = file_.next_line(line);
    if (names != FreeFormatReader::Item::Read) {
      r.end = names == FreeFormatReader::Item::TooLong ? ParseEnd::TooLong : ParseEnd::Unreadable;
      r.line_number = file_.line_number();
      return r;
    }
    std::vector<std::string> fields = names_line_fields(line);
    const int named = std::max(0, static_cast<int>(fields.size()) - HEADER_FIELDS);
    for (int v = 1; v <= NVARS && v <= named; ++v) {
      std::string name = fields[static_cast<std::size_t>(HEADER_FIELDS + v - 1)];
      out.VARNAME[v] = name.substr(0, std::min(name.size(), LONG_NAME));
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
  }

  // The records. A record is read into the next free place; once the store
  // is full, into a spare place, so that a self-pair record can still be
  // taken and a further record shows where reading stopped.
  r.started = true;
  int stored = 0;
  bool diagonals_met = false;
  std::vector<double> spare_values(static_cast<std::size_t>(std::max(request.MAXVAR, 1)), 0.0);
  int spare_ids[3][2] = {};
  for (int k = 1; k <= request.lines; ++k) {
    const bool full = stored >= MAXREC;
    const int p = full ? 1 : stored + 1;
    int* comid = full ? spare_ids[0] : out.COMID;
    int* ego = full ? spare_ids[1] : out.EGO;
    int* alter = full ? spare_ids[2] : out.ALTER;
    MatrixView<double> values =
        full ? MatrixView<double>(spare_values.data(), request.MAXVAR, request.MAXVAR, 1) : out.VARS;
    Record rec = read_record(file_, p, NVARS, comid, ego, alter, values, longer, r.bad_item);
    if (full) {
      // The place after the store shows the record's identifiers.
      out.COMID[MAXREC + 1] = comid[1];
      out.EGO[MAXREC + 1] = ego[1];
      out.ALTER[MAXREC + 1] = alter[1];
    }
    if (rec != Record::Read) {
      r.end = end_of(rec);
      if (rec == Record::Cut) r.cut_record = k;
      r.line_number = file_.line_number();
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
    r.lines = k;
    if (longer) ++r.longer_records;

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
        if (longer) --r.longer_records;
        --r.groups;
        r.bad_group = current_group;
        r.stored = stored;
        return r;
      }
      out.GROUPIN[current_group] = true;
      r.high_group = std::max(r.high_group, current_group);
      r.low_group = std::min(r.low_group, current_group);
    }
    if (!diagonal) stored = p;
  }

  // Every asked-for record was read.
  r.end = ParseEnd::AllRead;
  r.stored = stored;
  r.more = file_.more_items();
  return r;
}

}  // namespace kebo
