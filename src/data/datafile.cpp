#include "data/datafile.h"

#include <fstream>
#include <optional>

#include "console/messages.h"
#include "console/readers.h"
#include "data/filenames.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/files.h"

namespace kebo {

namespace {

constexpr int ANSWER_WIDTH = 45;            // a typed answer
constexpr std::size_t MAX_LINE = 2500;      // longest line of the data file that is read
constexpr std::size_t LONG_NAME = 60;       // a name as read
constexpr int HEADER_FIELDS = 3;            // group, ego and alter headers of the names line
constexpr int LAST_GROUP = 99;              // highest group number a record may carry
constexpr int PROGRESS_EVERY = 50;          // records per pair of progress marks
constexpr int PROGRESS_SLASH = 2;           // k mod 50 giving "/"
constexpr int PROGRESS_BACKSLASH = 27;      // k mod 50 giving "\"
constexpr const char* COUNT_TAG = "$NVAR:";
constexpr std::size_t COUNT_FIELD_START = 6;  // columns 7-9
constexpr std::size_t COUNT_FIELD_WIDTH = 3;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The data file read item by item, as free-format records read it. No line
// is read beyond MAX_LINE characters: a longer one is a read error.
class RecordFile {
 public:
  explicit RecordFile(const std::string& name) : in_(name) {}
  bool is_open() const { return in_.is_open(); }

  void rewind() {
    in_.clear();
    in_.seekg(0);
    have_line_ = false;
    line_number_ = 0;
  }

  enum class Item { Read, End, Unreadable, TooLong };

  // The next whole line; End at the end of the file.
  Item next_line(std::string& line) {
    have_line_ = false;
    return take_line(line);
  }

  // The next item of the record being read: runs of blanks, TABs and line
  // ends separate items, with at most one comma among them; `first` marks
  // the record's first item, before which no comma may stand.
  Item next_item(std::string& word, bool first) {
    bool comma = first;
    for (;;) {
      if (!have_line_) {
        Item got = take_line(line_);
        if (got != Item::Read) return got;
        have_line_ = true;
        pos_ = 0;
      }
      while (pos_ < line_.size() && (is_blank(line_[pos_]) || line_[pos_] == ',')) {
        if (line_[pos_] == ',') {
          if (comma) return Item::Unreadable;
          comma = true;
        }
        ++pos_;
      }
      if (pos_ < line_.size()) break;
      have_line_ = false;
    }
    std::size_t start = pos_;
    while (pos_ < line_.size() && !is_blank(line_[pos_]) && line_[pos_] != ',') ++pos_;
    word = line_.substr(start, pos_ - start);
    return Item::Read;
  }

  // The rest of the current line is skipped: the next record starts on a new line.
  void end_record() { have_line_ = false; }

  // Whether anything but blanks, TABs and commas follows.
  bool more_items() {
    std::string word;
    return next_item(word, false) != Item::End;
  }

  // The number of the line read last (from 1).
  int line_number() const { return line_number_; }

 private:
  Item take_line(std::string& line) {
    switch (read_bounded_line(in_, line, MAX_LINE)) {
      case LineRead::End:
        return Item::End;
      case LineRead::TooLong:
        ++line_number_;
        return Item::TooLong;
      case LineRead::Line:
        break;
    }
    ++line_number_;
    return Item::Read;
  }

  std::ifstream in_;
  std::string line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
  int line_number_ = 0;
};

// The clear message for a line longer than the reader reads.
void too_long_line(int line_number) {
  con().both(free_form("Line " + std::to_string(line_number) + " of the data file is longer than " +
                       std::to_string(MAX_LINE) + " characters; it cannot be read."));
}

enum class Record { Read, End, Unreadable, TooLong };

Record record_of(RecordFile::Item item) {
  switch (item) {
    case RecordFile::Item::End:
      return Record::End;
    case RecordFile::Item::TooLong:
      return Record::TooLong;
    default:
      return Record::Unreadable;
  }
}

// Reads one record into place p: group, ego, alter, then NVARS values. The
// items are stored as they are read, so a record that fails shows how far it
// got.
Record read_record(RecordFile& file, int p, int nvars, int* COMID, int* EGO, int* ALTER, MatrixView<double> VARS) {
  COMID[p] = 0;
  EGO[p] = 0;
  ALTER[p] = 0;
  int* ids[] = {&COMID[p], &EGO[p], &ALTER[p]};
  std::string word;
  for (int i = 0; i < 3; ++i) {
    RecordFile::Item item = file.next_item(word, i == 0);
    if (item != RecordFile::Item::Read) return record_of(item);
    std::optional<int> v = read_I_field(word);
    if (!v) return Record::Unreadable;
    *ids[i] = *v;
  }
  for (int v = 1; v <= nvars; ++v) {
    RecordFile::Item item = file.next_item(word, false);
    if (item != RecordFile::Item::Read) return record_of(item);
    std::optional<double> x = read_free_value(word);
    if (!x) return Record::Unreadable;
    VARS(v, p) = *x;
  }
  file.end_record();
  return Record::Read;
}

// The upper-case form of a name: its first 8 characters, letters a to z made
// capitals and NUL characters blanks.
std::string caps_of(const std::string& name) {
  std::string caps = name.substr(0, std::min<std::size_t>(name.size(), NAMELEN));
  for (char& c : caps) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\0') c = ' ';
  }
  return caps;
}

// Sets IDPROB from what the reader met, on whatever path it returns.
struct IdProblemOut {
  bool& IDPROB;
  bool met = false;
  ~IdProblemOut() { IDPROB = met; }
};

}  // namespace

std::vector<std::string> names_line_fields(const std::string& line) {
  std::string text = line.substr(0, std::min(line.size(), MAX_LINE));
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

void GETDATA(int MAXREC, int MAXVAR, int MAXGRP, bool KNOWN, int& NDYADS, const std::string& DATANAME,
             std::string& OUTSHORT, int& NVARS, int* COMID, int* EGO, int* ALTER, MatrixView<double> VARS,
             bool& HAVENAMES, bool& NODATA, int& NVARREAD, std::string* VARNAME, bool& IERR,
             std::string* CAPSNAME, int& NGROUPS, bool& DIAGPRESERVED, MatrixView<double> DIAGS, bool* DIAGREAD,
             bool* GROUPIN, int& ISTAT, int& HIGHGP, int& LOWGP, bool& IDPROB, int& NLINES) {
  const bool silent_ids = IDPROB;
  IdProblemOut ids{IDPROB};
  NLINES = 0;

  // Self-pair values belong to the file they were read from: none are kept
  // from an earlier file or from the settings.
  DIAGPRESERVED = false;
  for (int p = 1; p <= MAXID; ++p) DIAGREAD[p] = false;
  for (int v = 1; v <= MAXVAR; ++v) {
    for (int p = 1; p <= MAXID; ++p) DIAGS(p, v) = 0.0;
  }

  // The number of record lines to read. Self-pair lines do not take a place
  // in the store, so a file within the store's limits holds at most one more
  // line per person identifier than the store has records.
  const int max_lines = MAXREC + MAXID;
  if (KNOWN) {
    if (NDYADS < 1) NDYADS = max_lines;  // no count known: read to the end of the file
    con().both(edit("(1X,'Press <CR> to read in ',I5,' cases; otherwise enter a different number')", NDYADS));
    std::string root = file_root(DATANAME);
    if (root.size() == DATANAME.size()) {
      bool own = false;  // the load goes on without the root
      ERRMESS(187, own);
    } else {
      OUTSHORT = root;
    }
  } else {
    con().screen(free_form("Enter number of cases if known; if not, enter <CR>"));
    NDYADS = max_lines;  // to the end of the file
  }
  con().screen_open(" ? ");
  std::string answer = con().read_text(ANSWER_WIDTH);
  con().log(free_form(" ? ", answer));
  int asked = NDYADS;
  READINT(asked, answer);
  if (asked >= 1) NDYADS = asked;
  bool told_full = false;  // the store's limit was shown
  if (NDYADS > max_lines) {
    con().log_then_screen(edit("(1X,'Too many for this version, which can only read ',I5,' cases.')", MAXREC));
    con().screen(free_form("Press <CR> to read in only that many cases; or cntl-c"));
    con().pause("");
    NDYADS = max_lines;
    told_full = true;
  }
  const int lines_asked = NDYADS;
  NDYADS = 0;  // nothing stored yet

  // The file and its first line.
  RecordFile file(DATANAME);
  if (!file.is_open()) {
    IERR = true;
    ISTAT = READ_ERROR;
    return;
  }
  // A line too long to read ends the load as a read error.
  auto too_long = [&] {
    too_long_line(file.line_number());
    IERR = true;
    ISTAT = READ_ERROR;
  };
  std::string line;
  RecordFile::Item first_line = file.next_line(line);
  if (first_line == RecordFile::Item::TooLong) {
    too_long();
    return;
  }
  const bool have_first = first_line == RecordFile::Item::Read;

  // The count line.
  const bool tagged = have_first && line.rfind(COUNT_TAG, 0) == 0;
  bool count_line = false;
  if (tagged) {
    std::string field = line.size() > COUNT_FIELD_START ? line.substr(COUNT_FIELD_START, COUNT_FIELD_WIDTH) : "";
    std::optional<int> n = read_I_field(field);
    if (n && *n >= 0) {
      NVARS = *n;
      count_line = true;
    } else {
      bool own = false;  // the line is then read again as names or a record, and fails there
      ERRMESS(184, own);
    }
  } else {
    file.rewind();
  }

  // The number of variables, asked when the file has no count line. A known
  // count below 1 is not offered: it is asked for as for a new file.
  if (!tagged) {
    int answered = NVARS;
    if (KNOWN && NVARS >= 1) {
      con().both(
          edit("(1X,'Press <CR> to read in ',I5,' variables; otherwise enter a different number')", NVARS));
    } else {
      con().screen(free_form("Number of variables to read in (not counting ego, alter, or network IDs)?"));
      NVARS = 0;
      answered = 0;
    }
    con().screen_open(" ? ");
    READINT(answered, con().read_text(ANSWER_WIDTH));
    if (answered >= 1) NVARS = answered;
    if (NVARS < 1) {
      ISTAT = READ_NO_VARIABLES;
      IERR = true;
      return;
    }
  }

  // At most MAXVAR variables.
  if (NVARS > MAXVAR) {
    con().both(edit("(1X,'Request exceeds maximum possible for this version of ',I3,' IVs')", MAXVAR));
    con().both(edit("(1X,'The first ',I3,' will be read in and others ignored')", MAXVAR));
    NVARS = MAXVAR;
  }
  NVARREAD = NVARS;
  // Two columns for the count; a count of 100 takes three.
  const int reading_width = NVARS > 99 ? 3 : 2;
  con().log(edit("(1X,'Reading ',I" + std::to_string(reading_width) + ",' variables.')", NVARS));

  // The layout: a first record that cannot be read is the names line.
  Record first = read_record(file, 1, NVARS, COMID, EGO, ALTER, VARS);
  if (first == Record::End) {
    ISTAT = READ_END_OF_FILE;
    return;
  }
  if (first == Record::TooLong) {
    too_long();
    return;
  }
  file.rewind();
  if (count_line) file.next_line(line);

  int current_group = 0;
  if (first == Record::Read) {
    // No names line.
    if (COMID[1] < 1 || COMID[1] > MAXGRP) {
      IERR = true;
      ISTAT = READ_FIRST_GROUP;
      return;
    }
    NGROUPS = 1;
    GROUPIN[COMID[1]] = true;
    current_group = COMID[1];
    HIGHGP = current_group;
    LOWGP = current_group;
    NODATA = false;
    // Default names.
    for (int v = 1; v <= NVARS; ++v) {
      VARNAME[v] = default_var_name(v);
      CAPSNAME[v] = caps_of(VARNAME[v]);
    }
    IERR = false;
  } else {
    // The names line.
    HAVENAMES = true;
    NODATA = true;
    RecordFile::Item names = file.next_line(line);
    if (names != RecordFile::Item::Read) {
      if (names == RecordFile::Item::TooLong) too_long_line(file.line_number());
      IERR = true;
      ISTAT = READ_ERROR;
      return;
    }
    std::vector<std::string> fields = names_line_fields(line);
    const int named = std::max(0, static_cast<int>(fields.size()) - HEADER_FIELDS);
    for (int v = 1; v <= NVARS && v <= named; ++v) {
      std::string name = fields[static_cast<std::size_t>(HEADER_FIELDS + v - 1)];
      VARNAME[v] = name.substr(0, std::min(name.size(), LONG_NAME));
    }
    if (named < NVARS) {
      bool own = false;
      ERRMESS(71, own);
      if (static_cast<int>(fields.size()) < HEADER_FIELDS) {
        con().both(free_form("Variable names may be corrupted or lost."));
      }
      for (int v = named + 1; v <= NVARS; ++v) VARNAME[v] = "Var#" + std::to_string(v);
    }
    for (int v = 1; v <= NVARS; ++v) CAPSNAME[v] = caps_of(VARNAME[v]);
    NODATA = false;
    con().screen(free_form("Reading in data..."));
    NGROUPS = 0;
    current_group = -99;
    HIGHGP = 0;
    LOWGP = 99;
  }

  // The records. A record is read into the next free place; once the store
  // is full, into a spare place, so that a self-pair record can still be
  // taken and a further record shows where reading stopped.
  int stored = 0;
  bool marks = false;
  bool diagonals_told = false;
  std::vector<double> spare_values(static_cast<std::size_t>(MAXVAR), 0.0);
  int spare_ids[3][2] = {};
  auto end_marks = [&] {
    if (marks) con().screen("");
    marks = false;
  };
  for (int k = 1; k <= lines_asked; ++k) {
    const bool full = stored >= MAXREC;
    const int p = full ? 1 : stored + 1;
    int* comid = full ? spare_ids[0] : COMID;
    int* ego = full ? spare_ids[1] : EGO;
    int* alter = full ? spare_ids[2] : ALTER;
    MatrixView<double> values = full ? MatrixView<double>(spare_values.data(), MAXVAR) : VARS;
    Record r = read_record(file, p, NVARS, comid, ego, alter, values);
    if (full) {
      // The place after the store shows the record's identifiers.
      COMID[MAXREC + 1] = comid[1];
      EGO[MAXREC + 1] = ego[1];
      ALTER[MAXREC + 1] = alter[1];
    }
    if (r != Record::Read) {
      end_marks();
      NLINES = k - 1;
      NDYADS = stored;
      if (r == Record::End) {
        ISTAT = READ_END_OF_FILE;
      } else {
        if (r == Record::TooLong) too_long_line(file.line_number());
        IERR = true;
        ISTAT = READ_ERROR;
      }
      return;
    }

    const bool diagonal = ego[p] == alter[p];
    if (full && !diagonal) {
      // A record beyond the store's room: the load stops short of the file's end.
      end_marks();
      if (!told_full) {
        con().log_then_screen(
            edit("(1X,'Too many for this version, which can only read ',I5,' cases.')", MAXREC));
      }
      NLINES = k - 1;
      NDYADS = stored;
      ISTAT = READ_MORE_RECORDS;
      return;
    }
    NLINES = k;

    const bool too_high = ego[p] > MAXREC || alter[p] > MAXREC;
    const bool too_low = ego[p] < 1 || alter[p] < 1 || comid[p] < 1;
    if (too_high || too_low) {
      ids.met = true;
      if (!silent_ids && !IERR) {
        bool own = false;
        ERRMESS(too_high ? 40 : 41, own);
        IERR = true;
      }
    }

    if (diagonal) {
      DIAGPRESERVED = true;
      if (!diagonals_told) {
        end_marks();
        con().both(free_form("Diagonals included; they will be removed for most analyses."));
        diagonals_told = true;
      }
      if (ego[p] >= 1 && ego[p] <= MAXID) {
        for (int v = 1; v <= NVARS; ++v) DIAGS(ego[p], v) = values(v, p);
        DIAGREAD[ego[p]] = true;
      }
    }

    if (k % PROGRESS_EVERY == PROGRESS_SLASH) {
      con().screen_open("/");
      marks = true;
    } else if (k % PROGRESS_EVERY == PROGRESS_BACKSLASH) {
      con().screen_open("\\");
      marks = true;
    }

    if (comid[p] != current_group) {
      ++NGROUPS;
      current_group = comid[p];
      if (current_group < 1 || current_group > LAST_GROUP) {
        end_marks();
        ERRMESS(173, IERR);
        con().screen(edit("(1X,'Error was at line #',I5,' and data read was ',I6)", stored + 1, current_group));
        NDYADS = stored;
        return;
      }
      GROUPIN[current_group] = true;
      HIGHGP = std::max(HIGHGP, current_group);
      LOWGP = std::min(LOWGP, current_group);
    }
    if (!diagonal) stored = p;
  }

  // Every asked-for record was read.
  end_marks();
  con().screen(free_form());
  NDYADS = stored;
  if (file.more_items()) {
    ISTAT = READ_MORE_RECORDS;
    con().both(edit("(1X,'Stopped after ',I5,' records as asked; the data file holds more.')", NLINES));
  }
}

}  // namespace kebo
