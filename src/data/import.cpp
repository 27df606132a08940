#include "data/import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/messages.h"
#include "console/questions.h"
#include "console/typed_fields.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "data/new_names.h"
#include "data/result_file.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/files/files.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"

namespace kebo {

ImportMemory IMPORT_MEMORY;

namespace {

constexpr const char* SERIES_EXT = ".dat";
constexpr const char* SINGLE_EXT = "BAK";
constexpr int EXTEND_MODE = 4;
constexpr double SHOWN_LIMIT = 1.0E9;  // the logged missing value is held to this size

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A variable's name from a root or a file name: its first 8 characters
// without trailing blanks, each blank inside turned into "_" (a saved names
// line splits at blanks).
std::string variable_name(const std::string& text) {
  std::string name = trimmed(text.substr(0, std::min<std::size_t>(text.size(), NAMELEN)));
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// The file-name part of a path.
std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void stop_with(const std::string& text, bool& IERR) {
  ERRBEEP();
  con().both(free_form(text));
  IERR = true;
}

// One whole number typed after " ? ": blank lines are passed over, and an
// answer that is not a whole number is refused and asked again. The log gets
// " ? " and the number. EXIT leaves: no number.
std::optional<int> ask_integer(const std::string& question) {
  for (;;) {
    con().both(free_form(question));
    con().screen_open(" ? ");
    std::string answer;
    do {
      answer = trimmed(con().read_line());
    } while (answer.empty());
    if (is_exit_word(answer)) {
      con().log(free_form(" ? ", answer));
      return std::nullopt;
    }
    if (std::optional<int> v = read_I_field(answer); v && answer.find(' ') == std::string::npos) {
      con().log(free_form(" ? ", *v));
      return *v;
    }
    con().log(free_form(" ? ", answer));
    con().both(free_form("Input error....an integer is needed."));
  }
}

// The number of the variable (from 1) whose upper-case name is `caps` among
// the store's (when appending) and those imported before; 0 when none.
int name_taken(const std::string& caps, bool append, const std::vector<std::string>& imported) {
  if (append) {
    for (int v = 1; v <= DYADSTOR.NVARS; ++v) {
      if (trimmed(DYADSTOR.CAPSNAME[at(v)]) == caps) return v;
    }
  }
  const int before = append ? DYADSTOR.NVARS : 0;
  for (std::size_t k = 0; k < imported.size(); ++k) {
    if (upper(imported[k]) == caps) return before + static_cast<int>(k) + 1;
  }
  return 0;
}

// A name another variable has already cannot be chosen by name afterwards,
// nor one new_name_refusal refuses (empty, holding a blank, longer than 8
// characters, a comma, a leading "$"): it is refused and another asked,
// until one is free. False when EXIT is typed: nothing is imported.
bool make_name_unique(std::string& name, bool append, const std::vector<std::string>& imported) {
  const std::string what = "the imported variable";
  for (;;) {
    std::string refusal = new_name_refusal(name, NewName::Variable, what);
    if (refusal.empty()) {
      const int v = name_taken(upper(name), append, imported);
      if (v == 0) return true;
      refusal = name_taken_line(name, v, what);
    }
    con().both(free_form(refusal));
    con().screen_open(" > ");
    name = trimmed(con().read_line());
    con().log(free_form(" > " + name));
    if (is_exit_word(name)) return false;
  }
}

// EXIT at a question of the import: the store is as before.
ImportEnd left_unchanged() {
  con().both(free_form("Nothing is imported; the data are as before."));
  return ImportEnd::Unchanged;
}

// The value of a record that no file of the variable reached (a group whose
// file is missing): it gets the missing code when the variable is stored.
constexpr double NOT_READ = std::numeric_limits<double>::quiet_NaN();

// One variable as read from its files.
struct Variable {
  std::string name;
  std::vector<double> values;                 // by record, from 1 (element 0 unused); NOT_READ where unread
  struct Diagonal {
    int g = 0;       // the group of the file
    int person = 0;  // the person
    double value = 0.0;
  };
  std::vector<Diagonal> diags;  // the persons' own values
  bool diagpreserved = false;
};

// What an import builds before it touches the store.
struct Staging {
  bool append = false;
  bool series = false;
  // The records every variable after the first of a replacement must meet.
  std::vector<int> COMID, EGO, ALTER;  // from 1
  int nrec = 0;
  bool have_records = false;
  std::array<int, MAXGROUPS + 1> COMTOT{};
  int ngroups = 0;
  int first_var = 1;  // variable number of the first imported variable
  std::vector<Variable> done;
};

enum class ReadEnd { Whole, Error, Left };

class VariableReader {
 public:
  VariableReader(Staging& stage, bool& ierr) : s_(stage), ierr_(ierr) {}

  ReadEnd read(Variable& var, int highgp) {
    const std::string diag_q[] = {"Are diagonals present?"};
    bool diagonals = true;
    CHGDFLT(diag_q, 1, diagonals);
    var.diagpreserved = false;
    if (diagonals) {
      const std::string keep_q[] = {"Should diagonals be preserved?"};
      CHGDFLT(keep_q, 1, var.diagpreserved);
    }
    diagonals_ = diagonals;
    first_ = !s_.have_records;
    if (first_) s_.COMTOT.fill(0);
    rec_ = 1;
    rows_ = 0;
    var.values.assign(1, 0.0);
    if (!first_) {
      // Each file meets its own group's records, wherever they lie: a group
      // whose file is missing keeps no values, and the files after it are
      // not laid on its records.
      var.values.assign(at(s_.nrec) + 1, NOT_READ);
      group_records_.assign(at(MAXGROUPS) + 1, {});
      for (int r = 1; r <= s_.nrec; ++r) {
        const int g = s_.COMID[at(r)];
        if (g >= 1 && g <= MAXGROUPS) group_records_[at(g)].push_back(r);
      }
    }
    int g = 0;
    std::string shortname, last_file;
    int files_read = 0;
    std::vector<bool> found_group(static_cast<std::size_t>(std::max(highgp, 0)) + 1, false);
    for (;;) {
      const int base = rows_;
      ++g;
      std::string name;
      // One look at the group's file, found without regard to letter case:
      // the file read is the one it judged (another user's link only where
      // the link rule follows it).
      ResolvedName look;
      if (s_.series) {
        if (g > highgp) break;
        name = trimmed(IMPORT_MEMORY.ROOT) + std::to_string(g) + SERIES_EXT;
        look = resolve_found(name);
        // A folder at the name is said as one (read_file refuses it), never
        // as a file that is not there.
        if (!look.names_a_file() && !look.names_a_folder()) {
          con().log(free_form("No file found corresponding to " + name));
          continue;
        }
        name = look.name();
      } else {
        if (g > IMPORT_MAXGROUP) {
          ERRMESS(132, ierr_);
          return ReadEnd::Error;
        }
        ReadEnd asked = ask_file_name(g, name, look);
        if (asked != ReadEnd::Whole) return asked;
        shortname = IMPORT_MEMORY.SHORTNAME;
      }
      ReadEnd file = read_file(look, g, base, var);
      if (file != ReadEnd::Whole) return file;
      ++files_read;
      last_file = name;
      if (s_.series) found_group[at(g)] = true;
      if (s_.series) continue;
      if (!ask_another("Input another group? (default=No)")) break;
    }
    if (s_.series && files_read == 0) {
      stop_with("No file of the series " + trimmed(IMPORT_MEMORY.ROOT) +
                    " was found; nothing is imported and the data are as before.",
                ierr_);
      return ReadEnd::Left;
    }
    if (s_.series && files_read < highgp) con().both(free_form(series_found_line(IMPORT_MEMORY.ROOT, found_group)));
    if (!s_.series) {
      s_.ngroups = g;
      const std::string whole = trimmed(base_name(shortname));
      var.name = variable_name(whole);
      // A name made from a longer file name is said, not cut without a word.
      if (var.name != whole) {
        con().both(free_form("The variable read from " + base_name(last_file) + " is called " + var.name +
                             ": a name has at most " + std::to_string(NAMELEN) + " characters, without blanks."));
      }
    } else {
      s_.ngroups = std::max(highgp, 0);
      var.name = variable_name(IMPORT_MEMORY.ROOT);
    }
    if (first_) {
      s_.nrec = rec_ - 1;
      s_.have_records = true;
    }
    return ReadEnd::Whole;
  }

  // "Input another ..." asked on the screen, a Y answer going on.
  static bool ask_another(const std::string& question) {
    con().screen(free_form(question));
    return YESNO([&question](const std::string& echo) { con().log(free_form(question + " ? " + upper(echo))); }) ==
           YesNo::YES;
  }

 private:
  // The single mode's file of group g, which must exist: its name and the
  // one look at it.
  ReadEnd ask_file_name(int g, std::string& name, ResolvedName& look) {
    for (;;) {
      const EditOutput line = edit("(1X,'File name for group ',I2,'?')", g);
      const std::string remember = free_form("(Remember to supply extension)");
      con().screen(line);
      con().screen(remember);
      con().log(line);
      con().log(remember);
      bool ierr = false, append = false, none = false;
      EXTEND(SINGLE_EXT, IMPORT_MEMORY.FILENAME, IMPORT_MEMORY.SHORTNAME, ierr, append, EXTEND_MODE,
             /*KEEPNAME=*/false, /*MUSTEXIST=*/true, none, /*NOPROMPT=*/false, /*REPLACEEXT=*/false, /*NAME_MISSING=*/true, &look);
      if (ierr) {
        // EXIT leaves the import as at every other question of it.
        left_unchanged();
        return ReadEnd::Left;
      }
      if (none) {
        ERRMESS(179, ierr_);
        return ReadEnd::Left;
      }
      // The file is the one the name's look found there.
      name = trimmed(IMPORT_MEMORY.FILENAME);
      if (look.names_a_file()) {
        name = look.name();
        return ReadEnd::Whole;
      }
      ERRBEEP();
      con().both(free_form("Could not find " + name));
    }
  }

  ReadEnd read_file(const ResolvedName& look, int g, int base, Variable& var) {
    const std::string& name = look.name();
    // The file the look judged, opened without waiting: a FIFO, a device or
    // a folder is refused, and so is another user's link not followed.
    ReadFile in;
    const ReadOpen opened = in.open(look);
    if (opened != ReadOpen::Opened) {
      if (opened == ReadOpen::NotAFile) con().both(free_form(not_a_file_line(name, in.why())));
      if (opened == ReadOpen::Failed) con().both(free_form(cannot_read_line(name, in.why())));
      ERRMESS(179, ierr_);
      return ReadEnd::Error;
    }
    std::string line;
    std::vector<int> values;
    int last_count = -1;  // values on the last non-blank line (-1: none yet)
    bool any_line = false;
    // A further variable's cells, by the group's own person numbers (from
    // 1); they are laid on the group's records once the file is read whole.
    std::vector<GroupCell> cells;
    bool more_cells = false;  // more cells than the group has records
    const std::vector<int>* records = first_ ? nullptr : &group_records_[at(g)];
    // Row and column k of a further variable's file are the group's k-th
    // person in ascending identifier order, whatever the gaps between the
    // identifiers. A group without records (one person) keeps the numbering
    // on from the rows read, as the first variable gave it.
    const std::vector<int> persons = first_ ? std::vector<int>{} : group_persons(*records);
    auto person_of = [&](int row) {
      if (persons.empty()) return base + row;
      return at(row) <= persons.size() ? persons[at(row - 1)] : 0;
    };
    for (int line_number = 1;; ++line_number) {
      const LineRead got = read_bounded_line(in, line, IMPORT_LINE_WIDTH);
      if (got == LineRead::End) break;
      if (got == LineRead::TooLong) {
        stop_with("Line " + std::to_string(line_number) + " of " + name + " is longer than " +
                      std::to_string(IMPORT_LINE_WIDTH) + " characters; it cannot be read.",
                  ierr_);
        return ReadEnd::Error;
      }
      // A UTF-8 byte-order mark before the first line is no part of it.
      if (line_number == 1 && starts_with(line, UTF8_BOM)) line.erase(0, UTF8_BOM.size());
      any_line = true;
      ++rows_;
      // Checked for blank lines too, so that a source of endless line ends ends.
      if (rows_ > MAXID) return limit("person numbers above 10000");
      if (trimmed(line).empty()) continue;
      if (!read_matrix_line(line, values)) {
        // A comma-separated matrix and one with row and column names are said
        // as such; other marks keep error 186.
        if (line.find(',') != std::string::npos) {
          stop_with(comma_line(name, line_number), ierr_);
        } else if (const std::string names = matrix_names_line(base_name(name), line_number, line); !names.empty()) {
          stop_with(names, ierr_);
        } else {
          ERRMESS(186, ierr_);
          con().both(free_form(unreadable_value_line(base_name(name), line_number, line)));
        }
        return ReadEnd::Error;
      }
      const int row = rows_ - base;
      for (int k = 1; k <= static_cast<int>(values.size()); ++k) {
        const int col = base + matrix_column(row, k, diagonals_);
        if (col > MAXID) return limit("person numbers above 10000");
        const double v = values[at(k - 1)];
        if (diagonals_ && col == rows_) {
          const int person = first_ ? rows_ : person_of(row);
          if (person > MAXID) return limit("person numbers above 10000");
          // A row beyond the group's persons has no one to hold its value:
          // the file does not meet the group, which the check below says.
          if (person >= 1) var.diags.push_back({g, person, v});
          if (person < 1) more_cells = true;
          continue;
        }
        if (first_) {
          if (rec_ > MAXDYADS) return limit("more than 15000 records");
          put_record(g, rows_, col);
          var.values.push_back(v);
          ++rec_;
        } else if (cells.size() < records->size()) {
          cells.push_back({row, col - base, v});
        } else {
          more_cells = true;  // read on only for the file's size
        }
      }
      last_count = static_cast<int>(values.size());
    }
    // A read that failed ended the lines as the end of the file would: the
    // file is refused with its cause, and nothing of it is kept.
    if (const int error = in.read_error(); error != 0) {
      con().both(free_form(cannot_read_line(name, std::strerror(error))));
      ERRMESS(179, ierr_);
      return ReadEnd::Error;
    }
    if (!any_line || last_count < 0) {
      ERRMESS(172, ierr_);
      return ReadEnd::Error;
    }
    const int size = last_count + (diagonals_ ? 0 : 1);
    if (first_) {
      s_.COMTOT[at(g)] = size;
      return ReadEnd::Whole;
    }
    if (more_cells || !meets_group(cells, *records, persons)) {
      ERRMESS(171, ierr_);
      con().both(free_form(group_size_line(base_name(name), g, size, s_.COMTOT[at(g)])));
      ERRMESS(179, ierr_);
      return ReadEnd::Error;
    }
    for (std::size_t k = 0; k < cells.size(); ++k) var.values[at((*records)[k])] = cells[k].value;
    return ReadEnd::Whole;
  }

  // One value of a further variable's file: ego and alter numbered within
  // the group, from 1.
  struct GroupCell {
    int ego = 0, alter = 0;
    double value = 0.0;
  };

  // The persons of a group's records, in ascending identifier order.
  std::vector<int> group_persons(const std::vector<int>& records) const {
    std::vector<int> persons;
    for (int r : records) {
      persons.push_back(s_.EGO[at(r)]);
      persons.push_back(s_.ALTER[at(r)]);
    }
    std::sort(persons.begin(), persons.end());
    persons.erase(std::unique(persons.begin(), persons.end()), persons.end());
    return persons;
  }

  // Whether the cells meet the group's records one by one: as many, and each
  // the same pair of persons (cell k of a row or column being the group's
  // k-th person).
  bool meets_group(const std::vector<GroupCell>& cells, const std::vector<int>& records,
                   const std::vector<int>& persons) const {
    if (cells.size() != records.size()) return false;
    const auto person = [&](int k) { return k >= 1 && at(k) <= persons.size() ? persons[at(k - 1)] : 0; };
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const int r = records[k];
      if (s_.EGO[at(r)] != person(cells[k].ego) || s_.ALTER[at(r)] != person(cells[k].alter)) return false;
    }
    return true;
  }

  void put_record(int g, int ego, int alter) {
    const std::size_t r = at(rec_);
    if (s_.COMID.size() <= r) {
      s_.COMID.resize(r + 1);
      s_.EGO.resize(r + 1);
      s_.ALTER.resize(r + 1);
    }
    s_.COMID[r] = g;
    s_.EGO[r] = ego;
    s_.ALTER[r] = alter;
  }

  ReadEnd limit(const std::string& what) {
    stop_with("Import stopped: KEBO cannot hold " + what + ".", ierr_);
    return ReadEnd::Error;
  }

  Staging& s_;
  bool& ierr_;
  bool diagonals_ = true;
  bool first_ = true;
  int rec_ = 1;
  int rows_ = 0;
  std::vector<std::vector<int>> group_records_;  // a further variable's records of each group, in store order
};

// Puts the whole variables into the store.
void commit(const Staging& s, bool missing_asked, double missval) {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  DATAOPTS.DIAGMISS = true;
  if (missing_asked) DATAOPTS.MISSVAL = missval;
  const double miss = DATAOPTS.MISSVAL;
  if (!s.append) {
    st.NDYADS = s.nrec;
    for (int r = 1; r <= s.nrec; ++r) {
      st.COMID[at(r)] = s.COMID[at(r)];
      st.EGO[at(r)] = s.EGO[at(r)];
      st.ALTER[at(r)] = s.ALTER[at(r)];
    }
    st.COMTOT = s.COMTOT;
    st.NGROUPS = s.ngroups;
    st.NVARS = 0;
    ds.READ_NAMES.clear();  // the store's variables are the imported ones now
    ds.ERRGP.fill(false);
    ds.DIAGREAD.fill(false);
    ds.DIAGPRESERVED = false;
    ds.LOADED.clear();  // the data set has no file now
    ds.GROUPIN.fill(false);
    for (int g = 1; g <= MAXGROUPS; ++g) ds.GROUPIN[at(g)] = s.COMTOT[at(g)] > 0;
  }
  // Each variable's own values go to the persons' self records: the one a
  // person has under its file's group number, or, for a person without any
  // (of a group the data set keeps, or of the data replaced), a new one,
  // whose every other variable holds the missing code, so that SAVE writes
  // each variable's own value or the missing code. A person whose self
  // records are two or more, or under another number, is in a group left
  // out (held twice, or disputed): no value of the file's is given to it.
  std::vector<std::vector<std::size_t>> selfs_of(MAXID + 1);  // by person: its self records
  for (std::size_t k = 0; k < ds.LOADED.SELFRECS.size(); ++k) {
    const int id = ds.LOADED.SELFRECS[k].REC.EGO;
    if (id >= 1 && id <= MAXID) selfs_of[at(id)].push_back(k);
  }
  for (const Variable& var : s.done) {
    const int v = ++st.NVARS;
    for (int d = 1; d <= st.NDYADS; ++d) {
      const bool read = d < static_cast<int>(var.values.size()) && !std::isnan(var.values[at(d)]);
      st.VARS(v, d) = read ? var.values[at(d)] : miss;
    }
    ds.VARNAME[at(v)] = var.name;
    st.CAPSNAME[at(v)] = upper(var.name);
    self_values_missing(v);
    if (!var.diagpreserved) continue;
    for (const Variable::Diagonal& dg : var.diags) {
      std::vector<std::size_t>& mine = selfs_of[at(dg.person)];
      if (mine.empty()) {
        if (s.append && !ds.GROUPIN[at(dg.g)]) continue;
        mine.push_back(ds.LOADED.SELFRECS.size());
        ds.LOADED.SELFRECS.push_back({{dg.g, dg.person, dg.person, 0}, -1});
        for (int w = 1; w < v; ++w) ds.DIAGS(dg.person, w) = miss;
        ds.DIAGREAD[at(dg.person)] = true;
      }
      if (mine.size() != 1 || ds.LOADED.SELFRECS[mine.front()].REC.G != dg.g) continue;
      const SelfRecord& r = ds.LOADED.SELFRECS[mine.front()];
      if (r.SPARE < 0) {
        ds.DIAGS(dg.person, v) = dg.value;
      } else {
        ds.SPARESELF(r.SPARE, v) = dg.value;
      }
    }
    ds.DIAGPRESERVED = true;
  }
  if (!s.append) {
    // The data set is the imported one: nothing of a file's load is left.
    ds.PARTLOAD = false;
    ds.LINESREAD = 0;
    ds.FILEVARS = 0;
    ds.LONGRECORDS = 0;
  }
  if (st.NDYADS >= 1) {
    DATAOPTS.HIGHGP = *std::max_element(st.COMID.begin() + 1, st.COMID.begin() + 1 + st.NDYADS);
    DATAOPTS.LOWGP = *std::min_element(st.COMID.begin() + 1, st.COMID.begin() + 1 + st.NDYADS);
  }
}

}  // namespace

bool read_matrix_line(const std::string& LINE, std::vector<int>& VALUES) {
  VALUES.clear();
  const std::string line = LINE.substr(0, std::min<std::size_t>(LINE.size(), IMPORT_LINE_WIDTH));
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == ' ') {
      ++pos;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', pos), line.size());
    const std::string word = line.substr(pos, end - pos);
    pos = end;
    if (word.size() > static_cast<std::size_t>(IMPORT_VALUE_WIDTH)) return false;
    const std::size_t digits = word.find_first_not_of("+-") == 1 ? 1 : 0;
    if (word.find_first_not_of("0123456789", digits) != std::string::npos || word.size() == digits) return false;
    std::optional<int> v = read_I_field(word);
    if (!v) return false;
    VALUES.push_back(*v);
  }
  return true;
}

std::string series_found_line(const std::string& ROOT, const std::vector<bool>& FOUND) {
  const int high = static_cast<int>(FOUND.size()) - 1;
  int found = 0;
  std::vector<std::pair<int, int>> runs;  // groups without a file, as first and last of each run
  for (int g = 1; g <= high; ++g) {
    if (FOUND[at(g)]) {
      ++found;
    } else if (!runs.empty() && runs.back().second == g - 1) {
      runs.back().second = g;
    } else {
      runs.emplace_back(g, g);
    }
  }
  std::string line = trimmed(ROOT) + ": " + std::to_string(found) + " of " + std::to_string(high) + " files found";
  if (runs.empty()) return line;
  const bool one = runs.size() == 1 && runs[0].first == runs[0].second;
  line += one ? "; group " : "; groups ";
  std::vector<std::string> spans;
  for (const auto& [first, last] : runs)
    spans.push_back(std::to_string(first) + (last != first ? " to " + std::to_string(last) : std::string()));
  return line + and_joined(spans) + (one ? " has no values" : " have no values");
}

int matrix_column(int ROW, int K, bool DIAGONALS) { return DIAGONALS || K < ROW ? K : K + 1; }

std::string unreadable_value_line(const std::string& FILE, const int LINE, const std::string& TEXT) {
  constexpr std::size_t SHOWN = 20;  // characters of a value shown
  const std::string head = "Line " + std::to_string(LINE) + " of " + shown_escaped(FILE) + " holds ";
  if (TEXT.find('\t') != std::string::npos) return head + "a TAB: the values of a matrix line are separated by blanks.";
  std::vector<int> one;
  std::size_t pos = 0;
  while (pos < TEXT.size()) {
    if (TEXT[pos] == ' ') {
      ++pos;
      continue;
    }
    const std::size_t end = std::min(TEXT.find(' ', pos), TEXT.size());
    const std::string word = TEXT.substr(pos, end - pos);
    pos = end;
    if (read_matrix_line(word, one)) continue;
    const std::string shown = shown_escaped(word.size() > SHOWN ? word.substr(0, SHOWN) + "..." : word);
    if (word.find('.') != std::string::npos && read_free_value(word)) {
      return head + shown + ": the values of a matrix file are whole numbers.";
    }
    if (word.size() > static_cast<std::size_t>(IMPORT_VALUE_WIDTH)) {
      return head + shown + ": a value has at most " + std::to_string(IMPORT_VALUE_WIDTH) + " characters.";
    }
    return head + shown + " where a whole number is due.";
  }
  return head + "a value that cannot be read.";
}

std::string matrix_names_line(const std::string& FILE, int LINE, const std::string& TEXT) {
  constexpr std::size_t SHOWN = 40;  // characters of the names shown
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = TEXT.find_first_not_of(" \t", pos)) != std::string::npos) {
    const std::size_t end = std::min(TEXT.find_first_of(" \t", pos), TEXT.size());
    words.push_back(TEXT.substr(pos, end - pos));
    pos = end;
  }
  std::vector<int> one;
  auto name = [&](const std::string& w) { return !read_matrix_line(w, one) && !read_free_value(w); };
  if (words.empty() || !name(words[0])) return "";
  const std::size_t names = static_cast<std::size_t>(std::count_if(words.begin(), words.end(), name));
  const bool column_names = names == words.size();
  const bool row_name = names == 1 && words.size() >= 2 &&
                        std::all_of(words.begin() + 1, words.end(), [&](const std::string& w) {
                          return read_matrix_line(w, one);
                        });
  if (!column_names && !row_name) return "";
  std::string shown = column_names ? trimmed(TEXT) : words[0];
  shown = shown_escaped(shown.size() > SHOWN ? shown.substr(0, SHOWN) + "..." : shown);
  const std::string head = "Line " + std::to_string(LINE) + " of " + shown_escaped(FILE) +
                           (column_names ? " holds names (" + shown + "), not values"
                                         : " begins with a row name (" + shown + ")");
  return head + ": a matrix file holds its values alone, one row a line; write it without row and column names (in "
                "R, write.table(m, row.names = FALSE, col.names = FALSE)) and import it again.";
}

std::string comma_line(const std::string& FILE, int LINE) {
  return "Line " + std::to_string(LINE) + " of " + FILE +
         " holds a comma: the values of a matrix line are separated by blanks, not commas.";
}

std::string group_size_line(const std::string& FILE, int GROUP, int FILESIZE, int GROUPSIZE) {
  const std::string head =
      FILE + " (group " + std::to_string(GROUP) + ") is a network of " + count_of(FILESIZE, "person", "persons");
  if (FILESIZE == GROUPSIZE) {
    return head + ", as group " + std::to_string(GROUP) +
           " of the data is, but its cells do not meet the group's pairs of persons; the variable is not imported.";
  }
  return head + "; group " + std::to_string(GROUP) + " of the data has " + std::to_string(GROUPSIZE) +
         "; the variable is not imported.";
}

std::string replaced_changes_line(int NVARS, int NGROUPS) {
  return "The data in memory (" + count_of(NVARS, "variable", "variables") + " in " +
         count_of(NGROUPS, "group", "groups") +
         ") have changes that are not saved; they are lost when the data are replaced, unless saved first.";
}

ImportEnd IMPORT(bool& IERR, const std::function<bool()>& OFFER_SAVE) {
  DyadStor& st = DYADSTOR;
  Staging s;
  if (!DATASET.NODATA) {
    con().both(free_form("Do you wish to replace the current data file (R/default) or Append (A) to it?"));
    con().screen_open(" ? ");
    const std::string answer = con().read_line();
    const char c = upper_char(answer.empty() ? ' ' : answer[0]);
    con().log(free_form(" ? ", std::string(1, c)));
    // EXIT leaves, as at the import's other questions; it is no R.
    if (is_exit_word(answer)) return left_unchanged();
    if (c == 'A') {
      s.append = true;
    } else {
      const std::string warning = free_form("Doing this will erase current data file!");
      const std::string proceed = free_form("Proceed? (Y-default/N)");
      // The file is not erased: what the replacement loses is the changes
      // not saved, which are offered a save as NEW does.
      const bool changed = DATASET.DATACHANGED;
      const std::string lost = free_form(replaced_changes_line(st.NVARS, groups_held(st)));
      con().screen(warning);
      if (changed) con().screen(lost);
      con().screen(proceed);
      con().log(warning);
      if (changed) con().log(lost);
      con().log(proceed);
      if (!ASK(/*DEFAULT=*/true)) return ImportEnd::Unchanged;
      if (changed && OFFER_SAVE && !OFFER_SAVE()) return left_unchanged();
    }
  }
  if (s.append) {
    s.COMID.assign(st.COMID.begin(), st.COMID.begin() + 1 + st.NDYADS);
    s.EGO.assign(st.EGO.begin(), st.EGO.begin() + 1 + st.NDYADS);
    s.ALTER.assign(st.ALTER.begin(), st.ALTER.begin() + 1 + st.NDYADS);
    s.nrec = st.NDYADS;
    s.have_records = true;
    s.COMTOT = st.COMTOT;
    s.first_var = st.NVARS + 1;
  }

  const std::string series_q[] = {"Import a series of common-name groups (Y) or single", "networks (default)?"};
  CHGDFLT(series_q, 2, s.series);

  VariableReader reader(s, IERR);
  bool missing_asked = false;
  double missval = DATAOPTS.MISSVAL;
  for (;;) {
    if (s.first_var + static_cast<int>(s.done.size()) > MAXVARS) {
      stop_with("Import stopped: KEBO cannot hold more than 100 variables.", IERR);
      break;
    }
    int highgp = 0;
    if (s.series) {
      // The root names the variable and the files, which are looked for in
      // the current folder: a path is refused, not cut to a name.
      std::string root;
      for (;;) {
        con().both(free_form("What is the variable name at root of file names?"));
        con().screen_open(" > ");
        root = trimmed(con().read_line());
        if (is_exit_word(root)) return left_unchanged();
        if (root.find('/') != std::string::npos) {
          con().both(free_form("The root cannot hold \"/\"; the files are looked for in the current folder."));
          continue;
        }
        // A longer root is refused, not cut: cut, it would name other files.
        if (FITS_FIELD(root, NAMELEN, "The root", /*LOGGED=*/true)) break;
      }
      IMPORT_MEMORY.ROOT = root;
      for (;;) {
        const std::optional<int> typed = ask_integer("What is highest group number?");
        if (!typed) return left_unchanged();
        highgp = *typed;
        if (highgp <= IMPORT_MAXGROUP) break;
        ERRMESS(132, IERR);
      }
    }
    Variable var;
    const ReadEnd end = reader.read(var, highgp);
    if (end == ReadEnd::Left) return ImportEnd::Unchanged;
    if (end == ReadEnd::Error) break;
    std::vector<std::string> imported;
    for (const Variable& d : s.done) imported.push_back(d.name);
    if (!make_name_unique(var.name, s.append, imported)) return left_unchanged();
    s.done.push_back(std::move(var));
    if (s.series) break;
    if (!VariableReader::ask_another("Input another variable? (default=No)")) {
      const std::string enter = free_form("Enter the missing value for all data now.");
      const std::string must = free_form("(You must enter something!)");
      con().screen(enter);
      con().screen(must);
      con().log(enter);
      con().log(must);
      for (;;) {
        con().screen_open(" ? ");
        std::string answer;
        do {
          answer = trimmed(con().read_line());
        } while (answer.empty());
        if (std::optional<double> v = read_free_value(answer)) {
          missval = *v;
          break;
        }
        con().log(free_form(" ? ", answer));
        con().both(free_form("Input error....a number is needed."));
      }
      missing_asked = true;
      const double shown = std::clamp(missval, -SHOWN_LIMIT, SHOWN_LIMIT);
      con().log(edit("(1X,'Missing value set to :',I5)", static_cast<long long>(std::trunc(shown))));
      break;
    }
  }
  if (s.done.empty()) return ImportEnd::Unchanged;
  commit(s, missing_asked, missval);
  return s.append ? ImportEnd::Appended : ImportEnd::Replaced;
}

}  // namespace kebo
