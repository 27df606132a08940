/*
 * Holds the run's one data set: the record store, the data file's facts and the self-pair values,
 * with the rules for naming variables. The two reset functions give the global objects their
 * arrays, so they must run before any accessor is used. After a read, take_names_as_read passes
 * the reader's names through unique_names and keeps the result in DATASET.VARNAME and
 * DYADSTOR.CAPSNAME, where variable_named looks names up. Self records are split between a table
 * by person and spare rows, and the functions that add or drop a variable change both, so that the
 * columns stay in step with the store.
 */
#include "data/dyadstore.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

// A control character of ASCII (bytes 0 to 31 and 127): the TAB, the
// escape that begins a terminal's sequences, the bell, a NUL of a UTF-16 file.
bool is_ascii_control(char c) {
  // Where char is signed, a byte of 0x80 or more is negative and would pass the test below 0x20
  // without this cast.
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

}  // namespace

// Made without storage (nothing is allocated for them before main); the
// start-up gives them their arrays.
DyadStor DYADSTOR{NO_STORAGE};
DataOpts DATAOPTS;
DataSet DATASET{NO_STORAGE};

void DyadStor::reset() {
  COMID.assign(MAXDYADS + 2, 0);
  EGO.assign(MAXDYADS + 2, 0);
  ALTER.assign(MAXDYADS + 2, 0);
  COMTOT.fill(0);
  CAPSNAME.fill(std::string());
  NVARS = 0;
  NGROUPS = 0;
  // A reset store counts as full of zero records; groups_held skips their group number 0 and so
  // finds no groups.
  NDYADS = MAXDYADS;
  // Unlike the three identifier arrays, the values have no room for an end marker's record: VARS
  // may be used for records 1..MAXDYADS only.
  vars.assign(static_cast<std::size_t>(MAXVARS) * MAXDYADS, 0.0);
}

void DataSet::reset() {
  // The assignment through the base class puts back only the file facts; the members DataSet adds
  // itself are reset one by one below.
  static_cast<DataFileFacts&>(*this) = DataFileFacts{};
  VARNAME.fill(std::string());
  BIG_VARNAME.fill(std::string());
  BIG_CAPSNAME.fill(std::string());
  READ_NAMES.clear();
  diags.assign(static_cast<std::size_t>(MAXID) * MAXVARS, 0.0);
  GROUPIN.fill(false);
  ERRGP.fill(false);
  HAVENAMES = false;
  NODATA = false;
  DIAGREAD.fill(false);
  EGOFIX.assign(MAXDYADS + 1, 0);
  ALTERFIX.assign(MAXDYADS + 1, 0);
  REVLIST.assign(MAXDYADS + 1, 0);
  nodes.assign(static_cast<std::size_t>(NODEROWS) * MAXGPSIZE, std::string());
  GPLOOKUP.fill(0);
  GPPTR.fill(0);
  HAVENODENAMES = false;
}

void place_self_records(const std::vector<FileRecord>& SELF, const std::vector<std::vector<double>>& VALUES, int NVARS,
                        int COLUMNS, double MISSVAL, MatrixView<double> DIAGS, bool* DIAGREAD,
                        std::vector<SelfRecord>& SELFRECS, std::vector<double>& SPARE) {
  // How many self records each person has: only a person's one record is
  // its value; two or more leave none that could be taken.
  std::vector<int> count(MAXID + 1, 0);
  auto in_range = [](int id) { return id >= 1 && id <= MAXID; };
  for (const FileRecord& r : SELF)
    if (in_range(r.EGO)) ++count[static_cast<std::size_t>(r.EGO)];
  // The table is cleared for every person before any record is placed, so values of an earlier
  // data set cannot stay behind.
  for (int p = 1; p <= MAXID; ++p) {
    DIAGREAD[p] = false;
    for (int v = 1; v <= COLUMNS; ++v) DIAGS(p, v) = MISSVAL;
  }
  SELFRECS.clear();
  SPARE.clear();
  for (std::size_t k = 0; k < SELF.size(); ++k) {
    const FileRecord& r = SELF[k];
    SelfRecord& s = SELFRECS.emplace_back();
    s.REC = r;
    const std::vector<double>& values = VALUES[k];
    // With self records for persons 7, 7 and 9, person 9 gets a row of DIAGS, while the two of
    // person 7 go to spare rows 0 and 1 and DIAGS keeps the missing code for 7. The range test
    // comes first because it guards the index into count.
    if (in_range(r.EGO) && count[static_cast<std::size_t>(r.EGO)] == 1) {
      DIAGREAD[r.EGO] = true;
      for (int v = 1; v <= NVARS && v <= COLUMNS; ++v) DIAGS(r.EGO, v) = values[static_cast<std::size_t>(v - 1)];
      // SPARE of the record is left at its default here; SELFVALUE reads DIAGS only when it is
      // negative.
      continue;
    }
    // The row number is taken before the resize: an empty SPARE gives row 0, one of MAXVARS values
    // gives row 1.
    s.SPARE = static_cast<int>(SPARE.size() / MAXVARS);
    // The new row starts as missing codes, so its columns past NVARS need no further step.
    SPARE.resize(SPARE.size() + MAXVARS, MISSVAL);
    for (int v = 1; v <= NVARS && v <= MAXVARS; ++v)
      SPARE[static_cast<std::size_t>(s.SPARE) * MAXVARS + static_cast<std::size_t>(v - 1)] =
          values[static_cast<std::size_t>(v - 1)];
  }
}

void self_values_missing(int V) {
  DataSet& ds = DATASET;
  const double miss = DATAOPTS.MISSVAL;
  for (int p = 1; p <= MAXID; ++p) ds.DIAGS(p, V) = miss;
  for (std::size_t r = 0; r < ds.LOADED.SPARE.size() / MAXVARS; ++r) ds.SPARESELF(static_cast<int>(r), V) = miss;
}

void drop_self_values(int V, int NVARS) {
  DataSet& ds = DATASET;
  for (int p = 1; p <= MAXID; ++p) {
    // Going upwards, each column is read before it is overwritten. With V 2 and NVARS 4, column 2
    // takes 3, column 3 takes 4, and column 4 is cleared. NVARS must therefore be the count before
    // the drop.
    for (int v = V; v < NVARS; ++v) ds.DIAGS(p, v) = ds.DIAGS(p, v + 1);
    // Zero is an ordinary value, not the missing code; self_values_missing sets the code when a
    // new variable takes this column.
    ds.DIAGS(p, NVARS) = 0.0;
  }
  for (std::size_t r = 0; r < ds.LOADED.SPARE.size() / MAXVARS; ++r) {
    const int row = static_cast<int>(r);
    for (int v = V; v < NVARS; ++v) ds.SPARESELF(row, v) = ds.SPARESELF(row, v + 1);
    ds.SPARESELF(row, NVARS) = 0.0;
  }
}

DataFileFacts data_file_facts() { return DATASET; }

void put_data_file_facts(DataFileFacts&& FACTS) noexcept { static_cast<DataFileFacts&>(DATASET) = std::move(FACTS); }

void take_names_as_read() {
  DataSet& ds = DATASET;
  const int n = std::min(DYADSTOR.NVARS, MAXVARS);
  // unique_names fills VARNAME, which the loop further down reads, so this step has to come first.
  for (const NameChange& change : unique_names(ds.BIG_VARNAME.data(), n, ds.VARNAME.data())) {
    con().both(free_form(name_change_line(change)));
  }
  ds.READ_NAMES.clear();
  for (int v = 1; v <= n; ++v) {
    const auto at = static_cast<std::size_t>(v);
    DYADSTOR.CAPSNAME[at] = upper(ds.VARNAME[at]);
    const std::string read = trimmed(ds.BIG_VARNAME[at]);
    // An alias is also kept for a name that was only cut: friendship1 becomes FRIENDSH without a
    // line on the screen, yet is remembered. A name that differs only in case, trust for TRUST,
    // needs none.
    if (upper(read) != trimmed(DYADSTOR.CAPSNAME[at])) ds.READ_NAMES.push_back({read, DYADSTOR.CAPSNAME[at]});
  }
}

void forget_read_name(const std::string& NAME) {
  std::vector<NameAlias>& names = DATASET.READ_NAMES;
  const std::string caps = upper(trimmed(NAME));
  std::erase_if(names, [&](const NameAlias& a) { return upper(trimmed(a.NAME)) == caps; });
}

std::string numbered_name(const std::string& BASE, int K) {
  if (K <= 1) return BASE;
  const std::string digits = std::to_string(K);
  // The digits' length is capped at NAMELEN because the subtraction is unsigned and would wrap
  // round.
  const std::size_t room = static_cast<std::size_t>(NAMELEN) - std::min<std::size_t>(digits.size(), NAMELEN);
  return BASE.substr(0, std::min(BASE.size(), room)) + digits;
}

std::string free_name(const std::string& BASE, int FIRST, const std::function<bool(const std::string&)>& TAKEN) {
  // The search has no upper limit, so TAKEN must refuse some name in the series or the loop does
  // not end.
  int k = FIRST;
  while (TAKEN(numbered_name(BASE, k))) ++k;
  return numbered_name(BASE, k);
}

std::string name_fault(const std::string& NAME) {
  // The first fault found is the one reported, so a name with both a comma and a leading $ is said
  // to hold a comma. A TAB is a control character too, but is caught earlier as a blank.
  if (NAME.find(',') != std::string::npos) return "holds a comma, so no list of names can choose it";
  if (NAME.starts_with("$")) return "starts with $, so CREATE cannot use it";
  if (NAME.starts_with("\"")) return "starts with a quote, which a names line takes as quoting it";
  if (NAME.find_first_of(" \t") != std::string::npos) return "holds a blank, which ends a name in a list";
  if (upper(NAME) == "EXIT") return "is the word that leaves every question, so no question can choose it";
  if (std::any_of(NAME.begin(), NAME.end(), is_ascii_control)) {
    return "holds control characters, which no list of names can match as typed";
  }
  if (std::any_of(NAME.begin(), NAME.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return "holds letters beyond ASCII, which a list of names does not match as typed";
  }
  return {};
}

std::string ascii_name(const std::string& NAME) {
  std::string name;
  for (std::size_t i = 0; i < NAME.size(); ++i) {
    const auto c = static_cast<unsigned char>(NAME[i]);
    if (c < 0x80) {
      name += NAME[i];
      continue;
    }
    // A stray continuation byte (0x80 to 0xBF) gets a "_" of its own, while a lead byte takes the
    // continuation bytes after it along.
    name += '_';
    // The continuation bytes of a UTF-8 character belong to its one '_'.
    if (c >= 0xC0) {
      while (i + 1 < NAME.size() && (static_cast<unsigned char>(NAME[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return name;
}

std::string name_fault_line(const std::string& NAME, const std::string& FAULT, const std::string& WHAT) {
  // The name may come from a file (an effect's name proposed for a
  // variable): its control characters are escaped.
  return "The name " + shown_escaped(NAME) + " " + FAULT + "; type another name for " + WHAT + ".";
}

std::vector<NameChange> unique_names(const std::string* READ, int N, std::string* NAMES) {
  std::vector<std::string> cut(static_cast<std::size_t>(std::max(N, 0)) + 1), caps(cut.size());
  for (int v = 1; v <= N; ++v) {
    const auto at = static_cast<std::size_t>(v);
    const std::string ascii = ascii_name(READ[at]);
    // The cut comes after the change to ASCII, so it cannot split a UTF-8 character.
    cut[at] = ascii.substr(0, std::min<std::size_t>(ascii.size(), NAMELEN));
    // All cut names are entered before any is settled, so a later variable's own name is reserved.
    // For TIES, TIES, TIES2 the second becomes TIES3 and the third keeps TIES2.
    caps[at] = upper(cut[at]);
  }
  std::vector<NameChange> changes;
  for (int v = 1; v <= N; ++v) {
    const auto at = static_cast<std::size_t>(v);
    // Taken: an earlier variable's name as given, or a later one's own cut name.
    auto taken = [&](const std::string& name) {
      const std::string c = upper(name);
      for (int w = 1; w <= N; ++w) {
        if (w != v && caps[static_cast<std::size_t>(w)] == c) return true;
      }
      return false;
    };
    NameChange change;
    change.V = v;
    change.READ = READ[at];
    change.CUT = caps[at];
    // Only the first NAMELEN bytes as read are tested: a comma further on in a plain ASCII name is
    // cut off and is no fault.
    change.FAULT = name_fault(READ[at].substr(0, std::min<std::size_t>(READ[at].size(), NAMELEN)));
    std::string name = cut[at];
    if (!change.FAULT.empty()) {
      change.WHY = NameChange::Why::Fault;
      if (name.starts_with("$") || name.starts_with("\"")) name[0] = '_';
      std::replace(name.begin(), name.end(), ',', '_');
      std::replace(name.begin(), name.end(), ' ', '_');
      std::replace(name.begin(), name.end(), '\t', '_');
      std::replace_if(name.begin(), name.end(), is_ascii_control, '_');
      if (upper(name) == "EXIT") name += '_';
      // Counting starts at 1 because the cleaned name may itself be free; in the branch below it
      // is known to be taken, so that one starts at 2.
      name = free_name(name, 1, taken);
    } else {
      for (int w = 1; w < v && change.OTHER == 0; ++w) {
        if (caps[static_cast<std::size_t>(w)] == caps[at]) change.OTHER = w;
      }
      if (change.OTHER == 0) {
        NAMES[at] = name;
        continue;
      }
      const std::string& other = NAMES[static_cast<std::size_t>(change.OTHER)];
      change.OTHER_NAME = other;
      // Length decides first: a name longer than NAMELEN is reported as cut, even if its cut form
      // also differs in case from the earlier name.
      change.WHY = READ[at].size() > static_cast<std::size_t>(NAMELEN) ? NameChange::Why::Cut
                   : other == name                                   ? NameChange::Why::Same
                                                                     : NameChange::Why::Case;
      name = free_name(name, 2, taken);
    }
    NAMES[at] = name;
    // The given name replaces the cut one, so that later variables are compared with what this one
    // is really called.
    caps[at] = upper(name);
    change.NAME = caps[at];
    changes.push_back(change);
  }
  return changes;
}

std::string name_change_line(const NameChange& CHANGE) {
  // The name as read is shown with its control characters escaped, so that
  // none reaches the terminal or the log.
  std::string line = "Variable " + std::to_string(CHANGE.V) + "'s name " + shown_escaped(CHANGE.READ);
  // For a fault OTHER is 0, and this text is not used.
  const std::string other = "the name of variable " + std::to_string(CHANGE.OTHER);
  switch (CHANGE.WHY) {
    case NameChange::Why::Cut:
      line += " is cut to " + shown_escaped(CHANGE.CUT) + ", " + other;
      break;
    case NameChange::Why::Case:
      line += " is, case aside, " + shown_escaped(CHANGE.OTHER_NAME) + ", " + other;
      break;
    case NameChange::Why::Same:
      line += " is " + other;
      break;
    case NameChange::Why::Fault:
      line += " " + CHANGE.FAULT;
      break;
  }
  return line + "; it is called " + shown_escaped(CHANGE.NAME) + ".";
}

int groups_held(const DyadStor& STORE) {
  std::array<bool, MAXGROUPS + 1> seen{};
  int n = 0;
  for (int r = 1; r <= STORE.NDYADS; ++r) {
    const int g = STORE.COMID[static_cast<std::size_t>(r)];
    // The range test also keeps the index within seen, and must stand before it.
    if (g < 1 || g > MAXGROUPS || seen[static_cast<std::size_t>(g)]) continue;
    seen[static_cast<std::size_t>(g)] = true;
    ++n;
  }
  return n;
}

int variable_named(const std::string& NAME, int UPTO) {
  const std::string caps = upper(trimmed(NAME));
  // Without this, a blank question would match the first variable whose stored name is empty.
  if (caps.empty()) return 0;
  for (int v = 1; v <= UPTO && v <= MAXVARS; ++v) {
    if (trimmed(DYADSTOR.CAPSNAME[static_cast<std::size_t>(v)]) == caps) return v;
  }
  return 0;
}

std::string name_taken_line(const std::string& NAME, int V, const std::string& WHAT) {
  return "The name " + NAME + " is that of variable " + std::to_string(V) + " already; type another name for " + WHAT +
         ".";
}

}  // namespace kebo
