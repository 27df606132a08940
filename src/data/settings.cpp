#include "data/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/messages.h"
#include "console/readers.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/files/files.h"
#include "platform/finished_step.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"

namespace kebo {

SettingsFileState SETTINGS_STATE;

namespace {

constexpr std::size_t NAME_WIDTH = 80;  // the data file's name field
constexpr std::size_t LINE_WIDTH = 78;  // longest written line after the name
constexpr int CRITVALS_COUNT = 20;

enum class Kind { Text, Logical, Integer, Real };

// One value of the file: where it is read into and written from, and
// whether it is a fact of the data set rather than a setting.
struct Value {
  Kind kind;
  void* read_into;
  const void* write_from;
  bool data_set = false;
};

Value text(std::string& s) { return {Kind::Text, &s, &s}; }
Value logical(bool& b) { return {Kind::Logical, &b, &b}; }
Value integer(int& i) { return {Kind::Integer, &i, &i}; }
Value real(double& d) { return {Kind::Real, &d, &d}; }
// A value that tells of the data set (its file's name, record and variable
// counts, its self-pair values): it goes with the data, not with the
// settings. Written from DATASET's, read into READ_INTO (DATASET's when
// null).
Value fact(Value v, void* READ_INTO) {
  v.data_set = true;
  if (READ_INTO != nullptr) v.read_into = READ_INTO;
  return v;
}

// The values of record 1 (items 1-96, item 23 being 20 reals) and record 2.
// The facts of the data set are read into FACTS (when given) and written
// from DATASET; item 1 is written from NAME_WRITTEN (DATANAME when null).
std::vector<Value> record1(SettingsFacts* FACTS = nullptr, const std::string* NAME_WRITTEN = nullptr) {
  MainOpts& m = MAINOPTS;
  Value name = fact(text(DATASET.DATANAME), FACTS != nullptr ? &FACTS->DATANAME : nullptr);
  if (NAME_WRITTEN != nullptr) name.write_from = NAME_WRITTEN;
  std::vector<Value> v = {
      name,                                                // 1
      logical(m.VARPERM),        integer(m.NFIXPERM),      // 2, 3
      real(m.PERMTOL),           real(DATAOPTS.MISSVAL),   // 4, 5
      logical(m.SYMMETRIC),      logical(m.DROP_VAR),      // 6, 7
      logical(m.BYNAME),         logical(m.ECHOLOG),       // 8, 9
      fact(integer(DATASET.NRECREAD), FACTS != nullptr ? &FACTS->NRECREAD : nullptr),  // 10
      logical(DATAOPTS.PRTFIX),                            // 11
      logical(m.COMPRESSDATA),   logical(m.PERMLOG),       // 12, 13
      fact(integer(DATASET.NVARREAD), FACTS != nullptr ? &FACTS->NVARREAD : nullptr),  // 14
      logical(m.IGNCONST),       integer(GLMOPTS.INFOPT),  // 15, 16
      logical(m.AGGREGATED),     logical(m.ISCHOICE),      // 17, 18
      logical(m.FASTPERM),       real(m.ARROWLEN),         // 19, 20
      real(m.ARROWWID),          logical(m.CRITFOCUS),     // 21, 22
  };
  for (double& c : m.CRITVALS) v.push_back(real(c));  // 23
  std::vector<Value> rest = {
      integer(m.NCRIT),
      logical(m.USEMDS),  // 24, 25
      integer(GLMOPTS.IMSLLEV),
      integer(m.RESERVED27),  // 26, 27
      logical(m.COMPRESSDATA),
      logical(DATAOPTS.DIAGMISS),  // 28, 29
      logical(m.BEEP),
      integer(m.MAXPERM),  // 30, 31
      logical(m.LISTWISE),
      logical(m.LOGLIKP),  // 32, 33
      logical(m.TABLES),
      logical(m.USEBOING),  // 34, 35
      logical(m.TWO_TAIL),
      logical(PECKOPTS.ECHODATA),  // 36, 37
      logical(PECKOPTS.INDSCORE),
      logical(MODOPTS.HANDLE),  // 38, 39
      logical(PECKOPTS.ADJDF),
      logical(SIMPOPTS.FOLLOW),  // 40, 41
      logical(SIMPOPTS.SIMPTRC),
      logical(PECKOPTS.PRTSEFRM),  // 42, 43
      logical(PECKOPTS.PRTPRED),
      logical(PECKOPTS.PRTDERIV),  // 44, 45
      real(SIMPOPTS.DS_TOL),
      integer(PECKOPTS.CGMAXIT),  // 46, 47
      integer(SIMPOPTS.DS_ITER),
      logical(PECKOPTS.USEIDNUM),  // 48, 49
      logical(PECKOPTS.FITBASIC),
      logical(m.DEBUGREG),  // 50, 51
      logical(m.MENUONCE),
      integer(m.STARTMETHOD),  // 52, 53
      integer(GLMOPTS.MAXIT),
      real(GLMOPTS.CONVTOL),  // 54, 55
      logical(m.USESIMPLEX),
      logical(m.DEBUGREAD),  // 56, 57
      integer(m.MINPERM),
      logical(m.WAITZERO),  // 58, 59
      logical(m.USESTRUCT),
      logical(m.USECOMB),  // 60, 61
      logical(m.CONSTRAIN),
      integer(m.BLOCKVAR),  // 62, 63
      logical(GLMOPTS.ALTLOG),
      real(MODOPTS.BIGBETA),  // 64, 65
      logical(INVOPTS.WARN),
      logical(GLMOPTS.RESFILE),  // 66, 67
      logical(GLMOPTS.SPLIT),
      logical(MODOPTS.CONSTANT),  // 68, 69
      logical(m.ZEROMISS),
      logical(m.ALTPOS),  // 70, 71
      logical(m.PARMCONV),
      logical(DATAOPTS.AUTODROP),  // 72, 73
      logical(DATAOPTS.SAMEPAR),
      logical(m.PERMDOT),  // 74, 75
      logical(m.ADD_ERROR),
      real(m.ERRPARM),  // 76, 77
      logical(m.MASK),
      logical(m.PATHPROMPT),  // 78, 79
      logical(m.ASSUMEDOS),
      logical(m.CONFIDENCE),  // 80, 81
      real(m.MINMOVE),
      integer(m.NMOVE),  // 82, 83
      integer(PECKOPTS.CGMAXIT),
      real(LAYOUT.TENSA),  // 84, 85
      real(LAYOUT.TENSB),
      real(LAYOUT.TENSC),  // 86, 87
      real(LAYOUT.LENA),
      real(LAYOUT.LENB),  // 88, 89
      real(LAYOUT.LENC),
      real(LAYOUT.SPRPOW),  // 90, 91
      real(LAYOUT.SLOWFAC),
      logical(m.USENODENAMES),  // 92, 93
      real(LAYOUT.POWINC),
      integer(LAYOUT.MAXCOLL),  // 94, 95
      real(LAYOUT.COMPRESS),    // 96
  };
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

std::vector<Value> record2(SettingsFacts* FACTS = nullptr) {
  return {fact(logical(DATASET.DIAGPRESERVED), FACTS != nullptr ? &FACTS->DIAGPRESERVED : nullptr),
          logical(MAINOPTS.MENU), logical(MAINOPTS.FIXALL)};  // 97-99
}

// A count or tolerance of the file with the range its question takes: a
// value read outside it is replaced by the value it had before the read.
struct Ranged {
  int item;          // the item number of the file
  const char* what;  // what the value is, for the line that names it
  int* count;        // the count, or
  double* real;      // the real value
  NumberRange range;
};

std::vector<Ranged> ranged_items() {
  MainOpts& m = MAINOPTS;
  auto count = [](int item, const char* what, int& v, const NumberRange& r) { return Ranged{item, what, &v, nullptr, r}; };
  auto real = [](int item, const char* what, double& v, const NumberRange& r) {
    return Ranged{item, what, nullptr, &v, r};
  };
  return {
      count(3, "the number of permutations", m.NFIXPERM, RUN_COUNT),
      real(4, "the tolerance for p-values", m.PERMTOL, POSITIVE),
      count(24, "the number of critical values", m.NCRIT, NumberRange{0.0, CRITVALS_COUNT}),
      count(31, "the absolute maximum number of permutations", m.MAXPERM, RUN_COUNT),
      real(46, "the tolerance of the simplex and conjugate gradients", SIMPOPTS.DS_TOL, POSITIVE),
      // Items 47 and 84 carry one value; the later one decides.
      count(84, "the maximum iterations for the conjugate algorithm", PECKOPTS.CGMAXIT, RUN_COUNT),
      count(48, "the maximum iterations for the simplex algorithm", SIMPOPTS.DS_ITER, RUN_COUNT),
      count(54, "the maximum iterations for logit/probit", GLMOPTS.MAXIT, RUN_COUNT),
      real(55, "the convergence criterion for logit/probit", GLMOPTS.CONVTOL, POSITIVE),
      count(58, "the minimum number of permutations", m.MINPERM, RUN_COUNT),
      real(65, "the largest value KEBO should allow", MODOPTS.BIGBETA, LARGEST_VALUE),
      count(83, "the number of nodes to move at once", m.NMOVE, NODES_MOVED),
      count(95, "the maximum number of collisions", LAYOUT.MAXCOLL, COUNT_FROM_ZERO),
  };
}

double value_of(const Ranged& r) { return r.count != nullptr ? *r.count : *r.real; }

std::string number_text(const Ranged& r, double v) {
  return trimmed(r.count != nullptr ? free_number(static_cast<long long>(v)) : free_number(v));
}

// The line naming a value out of its range and what is kept instead.
std::string out_of_range_line(int item, const std::string& what, const std::string& value, const std::string& rule,
                              const std::string& kept) {
  return free_form("Item " + std::to_string(item) + " of " + SETTINGS_FILE + ", " + what + ", is " + value +
                   ", but the number must " + rule + "; " + kept + ".");
}

// Puts every ranged value read outside its range back to its value in
// BEFORE (the values before the read, in the order of ranged_items), with a
// line for each in NOTES. The critical values in use (the first NCRIT)
// must be p-values: one outside that puts back the critical values and
// their count together.
void keep_ranges(const std::vector<double>& BEFORE, const std::vector<double>& CRITVALS_BEFORE, int NCRIT_BEFORE,
                 std::vector<std::string>& NOTES) {
  const std::vector<Ranged> items = ranged_items();
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Ranged& r = items[k];
    const double v = value_of(r);
    if (in_range(r.range, v)) continue;
    NOTES.push_back(out_of_range_line(r.item, r.what, number_text(r, v), range_rule(r.range, v, r.count != nullptr),
                                      number_text(r, BEFORE[k]) + " is kept"));
    if (r.count != nullptr) {
      *r.count = static_cast<int>(BEFORE[k]);
    } else {
      *r.real = BEFORE[k];
    }
  }
  MainOpts& m = MAINOPTS;
  for (int k = 1; k <= m.NCRIT; ++k) {
    const double v = m.CRITVALS[static_cast<std::size_t>(k - 1)];
    if (in_range(CRITICAL_VALUE, v)) continue;
    NOTES.push_back(out_of_range_line(23, "critical value " + std::to_string(k), trimmed(free_number(v)),
                                      range_rule(CRITICAL_VALUE, v, false),
                                      "the critical values and their count are kept as they were"));
    std::copy(CRITVALS_BEFORE.begin(), CRITVALS_BEFORE.end(), m.CRITVALS.begin());
    m.NCRIT = NCRIT_BEFORE;
    break;
  }
}

// The settings file's free format: quoted texts, and a slash ends an item.
constexpr FreeFormat SETTINGS_FORMAT{/*single_comma=*/false, /*quotes=*/true, /*slash_ends=*/true,
                                     /*max_line=*/SETTINGS_LINE_LIMIT};

bool read_value(FreeFormatReader& tokens, const Value& v) {
  std::string token;
  bool quoted = false;
  if (tokens.next(token, false, &quoted) != FreeFormatReader::Item::Read) return false;
  switch (v.kind) {
    case Kind::Text:
      if (token.size() > NAME_WIDTH) token.resize(NAME_WIDTH);
      *static_cast<std::string*>(v.read_into) = token;
      return true;
    case Kind::Logical: {
      if (quoted) return false;
      std::size_t p = token[0] == '.' ? 1 : 0;
      char c = p < token.size() ? token[p] : ' ';
      if (c == 'T' || c == 't' || c == 'F' || c == 'f') {
        *static_cast<bool*>(v.read_into) = (c == 'T' || c == 't');
        return true;
      }
      return false;
    }
    case Kind::Integer: {
      std::optional<int> i = quoted ? std::nullopt : read_I_field(token);
      if (!i || token.empty()) return false;
      *static_cast<int*>(v.read_into) = *i;
      return true;
    }
    case Kind::Real: {
      std::optional<double> d = quoted ? std::nullopt : read_free_value(token);
      if (!d) return false;
      *static_cast<double*>(v.read_into) = *d;
      return true;
    }
  }
  return false;
}

std::string real_text(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

std::string name_text(const std::string& name) {
  const std::string name_part = trimmed(name.substr(0, std::min(name.size(), NAME_WIDTH)));
  // A name that starts as a byte-order mark does is quoted: at the start of
  // the file, a reader would take it for the mark and drop it.
  bool plain = !name_part.empty() && name_part.find_first_of(" ,/'\"\t\r") == std::string::npos &&
               !name_part.starts_with(UTF8_BOM);
  if (plain) return padded(name_part, NAME_WIDTH);
  std::string quoted = "'";
  for (char c : name_part) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string value_text(const Value& v) {
  switch (v.kind) {
    case Kind::Text:
      return name_text(*static_cast<const std::string*>(v.write_from));
    case Kind::Logical:
      return *static_cast<const bool*>(v.write_from) ? "T" : "F";
    case Kind::Integer:
      return std::to_string(*static_cast<const int*>(v.write_from));
    case Kind::Real:
      return real_text(*static_cast<const double*>(v.write_from));
  }
  return "";
}

void write_record(std::ostream& out, const std::vector<Value>& values) {
  std::string line;
  for (const Value& v : values) {
    std::string t = value_text(v);
    if (v.kind == Kind::Text) {
      out << t << '\n';  // the name has its own line
      continue;
    }
    if (!line.empty() && line.size() + 1 + t.size() > LINE_WIDTH) {
      out << line << '\n';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += t;
  }
  if (!line.empty()) out << line << '\n';
}

}  // namespace

bool settings_in_range() {
  for (const Ranged& r : ranged_items()) {
    if (!in_range(r.range, value_of(r))) return false;
  }
  const MainOpts& m = MAINOPTS;
  for (int k = 1; k <= m.NCRIT; ++k) {
    if (!in_range(CRITICAL_VALUE, m.CRITVALS[static_cast<std::size_t>(k - 1)])) return false;
  }
  return true;
}

SettingsFacts settings_facts() {
  const DataSet& ds = DATASET;
  return {ds.DATANAME, ds.NRECREAD, ds.NVARREAD, ds.DIAGPRESERVED};
}

namespace {

// A reading's facts of the data file made ready to be put in place by moves
// alone: each name copied before (the copies allocate), nothing after.
struct ReadyFacts {
  std::string DATANAME;
  std::string ONDISKNAME;
  int NRECREAD = 0;
  int NVARREAD = 0;
  bool DIAGPRESERVED = false;
};

ReadyFacts ready_facts(const SettingsFacts& FACTS) {
  return {FACTS.DATANAME, FACTS.DATANAME, FACTS.NRECREAD, FACTS.NVARREAD, FACTS.DIAGPRESERVED};
}

void put_facts(ReadyFacts&& FACTS) noexcept {
  DataSet& ds = DATASET;
  ds.DATANAME = std::move(FACTS.DATANAME);
  ds.ONDISKNAME = std::move(FACTS.ONDISKNAME);
  ds.NRECREAD = FACTS.NRECREAD;
  ds.NVARREAD = FACTS.NVARREAD;
  ds.DIAGPRESERVED = FACTS.DIAGPRESERVED;
}

// The settings the run's commands set where KEBO.STS could not take them
// (keep_for_the_run): their places, each once.
struct RunSettings {
  std::vector<bool*> logicals;
  std::vector<int*> integers;
  std::vector<double*> reals;
};

RunSettings& run_settings() {
  static RunSettings kept;
  return kept;
}

// The values the settings kept for the run have before a reading, to be put
// back after it by a step that cannot fail.
struct RunValues {
  std::vector<std::pair<bool*, bool>> logicals;
  std::vector<std::pair<int*, int>> integers;
  std::vector<std::pair<double*, double>> reals;

  static RunValues now() {
    RunValues v;
    for (bool* place : run_settings().logicals) v.logicals.emplace_back(place, *place);
    for (int* place : run_settings().integers) v.integers.emplace_back(place, *place);
    for (double* place : run_settings().reals) v.reals.emplace_back(place, *place);
    return v;
  }
  void put() const noexcept {
    for (const auto& [place, value] : logicals) *place = value;
    for (const auto& [place, value] : integers) *place = value;
    for (const auto& [place, value] : reals) *place = value;
  }
};

template <class T>
void keep_place(std::vector<T*>& places, T* place) {
  if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
}

}  // namespace

void SettingsFileState::reset() {
  *this = SettingsFileState{};
  run_settings() = RunSettings{};
}

void keep_for_the_run(bool& SETTING) { keep_place(run_settings().logicals, &SETTING); }
void keep_for_the_run(int& SETTING) { keep_place(run_settings().integers, &SETTING); }
void keep_for_the_run(double& SETTING) { keep_place(run_settings().reals, &SETTING); }

void take_settings_facts(const SettingsFacts& FACTS) { put_facts(ready_facts(FACTS)); }

SettingsReading read_settings(std::istream& in, int* BAD_LINE, std::vector<std::string>* OUT_OF_RANGE,
                              bool* NAME_REFUSED) {
  if (BAD_LINE != nullptr) *BAD_LINE = 0;
  if (NAME_REFUSED != nullptr) *NAME_REFUSED = false;
  std::vector<double> before;
  for (const Ranged& r : ranged_items()) before.push_back(value_of(r));
  const std::vector<double> critvals_before(MAINOPTS.CRITVALS.begin(), MAINOPTS.CRITVALS.end());
  const int ncrit_before = MAINOPTS.NCRIT;
  SettingsReading reading;
  reading.facts = settings_facts();
  SettingsFacts& facts = reading.facts;
  FreeFormatReader tokens(in, SETTINGS_FORMAT);
  reading.read = SettingsRead::Complete;
  for (const Value& v : record1(&facts)) {
    if (!read_value(tokens, v)) {
      reading.read = SettingsRead::Partial;
      break;
    }
  }
  if (reading.read == SettingsRead::Complete) {
    tokens.end_record();
    for (const Value& v : record2(&facts)) {
      if (!read_value(tokens, v)) {
        reading.read = SettingsRead::Partial;
        break;
      }
    }
  }
  if (BAD_LINE != nullptr && tokens.met_too_long()) *BAD_LINE = tokens.line_number();
  std::vector<std::string> notes;
  // A data file's name that holds control characters is shown escaped (so
  // that no escape sequence reaches the terminal or the log) and not taken.
  if (has_control_characters(facts.DATANAME)) {
    notes.push_back(free_form("Item 1 of " + std::string(SETTINGS_FILE) + ", the data file's name, holds control "
                              "characters: " + shown_escaped(trimmed(facts.DATANAME)) +
                              "; it is not taken as a data file's name."));
    facts.DATANAME = DATASET.DATANAME;
    if (NAME_REFUSED != nullptr) *NAME_REFUSED = true;
  }
  keep_ranges(before, critvals_before, ncrit_before, notes);
  if (OUT_OF_RANGE != nullptr) *OUT_OF_RANGE = notes;
  return reading;
}

void FileSettings::take() {
  if (logicals_.empty() && integers_.empty() && reals_.empty()) {
    std::vector<Value> values = record1();
    const std::vector<Value> second = record2();
    values.insert(values.end(), second.begin(), second.end());
    for (const Value& v : values) {
      if (v.data_set) continue;
      switch (v.kind) {
        case Kind::Logical:
          logicals_.emplace_back(static_cast<bool*>(v.read_into), false);
          break;
        case Kind::Integer:
          integers_.emplace_back(static_cast<int*>(v.read_into), 0);
          break;
        case Kind::Real:
          reals_.emplace_back(static_cast<double*>(v.read_into), 0.0);
          break;
        case Kind::Text:
          break;
      }
    }
  }
  for (auto& [place, value] : logicals_) value = *place;
  for (auto& [place, value] : integers_) value = *place;
  for (auto& [place, value] : reals_) value = *place;
}

void FileSettings::put_back() const {
  for (const auto& [place, value] : logicals_) *place = value;
  for (const auto& [place, value] : integers_) *place = value;
  for (const auto& [place, value] : reals_) *place = value;
}

void FileSettings::keep_changed_for_the_run() const {
  // The places kept after this, made apart from those kept now and put in
  // their place by moves: a failed allocation keeps none of them.
  RunSettings kept = run_settings();
  const std::size_t before = kept.logicals.size() + kept.integers.size() + kept.reals.size();
  for (const auto& [place, value] : logicals_)
    if (*place != value) keep_place(kept.logicals, place);
  for (const auto& [place, value] : integers_)
    if (*place != value) keep_place(kept.integers, place);
  for (const auto& [place, value] : reals_)
    if (*place != value) keep_place(kept.reals, place);
  if (kept.logicals.size() + kept.integers.size() + kept.reals.size() != before) run_settings() = std::move(kept);
}

void write_settings(std::ostream& out) { write_settings(out, DATASET.DATANAME); }

void write_settings(std::ostream& out, const std::string& DATANAME) {
  write_record(out, record1(nullptr, &DATANAME));
  write_record(out, record2());
}

std::string settings_data_name() {
  DataSet& ds = DATASET;
  const std::string name = trimmed(ds.DATANAME);
  if (!name.empty() && resolve_name(name).names_a_file()) ds.ONDISKNAME = ds.DATANAME;
  return ds.ONDISKNAME;
}

SettingsReading read_settings_file(bool* NAME_REFUSED) {
  bool ierr = false;
  if (NAME_REFUSED != nullptr) *NAME_REFUSED = false;
  const bool FIRST = SETTINGS_STATE.first_reading();
  SettingsReading missing;
  missing.facts = settings_facts();
  missing.FIRST = FIRST;
  // The settings the file's values went into are put back unless the
  // reading ends (a read that fails, or one cut short by an exception):
  // nothing of the file is taken then.
  FileSettings settings_before;
  settings_before.take();
  // The settings kept for the run, as the run has them before the reading.
  const RunValues run_values = RunValues::now();
  struct PutBack {
    const FileSettings& before;
    bool done = false;
    ~PutBack() {
      if (!done) before.put_back();
    }
  } put_back{settings_before};
  // The reading's end: what the run knows of the file after it, the
  // settings read, and (at a first reading that read the file) the data
  // file's facts. All that may throw is made first (the facts' copies, the
  // values of the settings kept for the run); then one step that cannot fail
  // puts it all in place, the state among it. An exception before leaves the
  // state, the settings and the facts as they were.
  auto ended = [FIRST, &put_back, &run_values](SettingsReading READING) {
    SettingsFileState known = SETTINGS_STATE;
    known.KNOWN = READING.read == SettingsRead::Unreadable ? SettingsFileKnown::CouldNotRead : SettingsFileKnown::Read;
    known.FAILED_FIRST = known.KNOWN == SettingsFileKnown::CouldNotRead && FIRST;
    known.READ_ONCE = known.READ_ONCE || known.KNOWN == SettingsFileKnown::Read;
    const bool took_file = READING.read == SettingsRead::Complete || READING.read == SettingsRead::Partial;
    std::optional<ReadyFacts> facts;
    if (took_file && FIRST) facts = ready_facts(READING.facts);
    [&]() noexcept {
      put_back.done = took_file;
      if (took_file) run_values.put();
      if (facts) put_facts(std::move(*facts));
      SETTINGS_STATE = known;
    }();
    return READING;
  };
  // Opened without waiting: a FIFO, a device or a folder under the name is
  // refused with a line naming it, and the run goes on as without the file.
  ReadFile in{ReadHolds::Choices};  // the run's own choices, no data: it narrows nothing
  // A file there that could not be read (it could not be opened, or a read
  // failed): its cause, nothing of it taken, and no write of this run
  // replaces it.
  auto unread = [&](const std::string& why) {
    con().both(free_form(cannot_read_line(SETTINGS_FILE, why)));
    con().both(free_form(FIRST ? "The built-in settings are used." : "The settings stay as they are."));
    SettingsReading unreadable = missing;
    unreadable.read = SettingsRead::Unreadable;
    return ended(std::move(unreadable));
  };
  switch (in.open(SETTINGS_FILE)) {
    case ReadOpen::Opened:
      break;
    case ReadOpen::Missing:
      // At a later read the run keeps the settings it has: nothing to say.
      if (FIRST) ERRMESS(73, ierr);
      return ended(std::move(missing));
    case ReadOpen::NotAFile:
      con().both(free_form(not_a_file_line(SETTINGS_FILE, in.why())));
      con().both(free_form(FIRST ? "The built-in settings are used." : "The settings stay as they are."));
      return ended(std::move(missing));
    case ReadOpen::Failed:
      return unread(in.why());
  }
  int bad_line = 0;
  std::vector<std::string> out_of_range;
  SettingsReading reading = read_settings(in, &bad_line, &out_of_range, NAME_REFUSED);
  if (const int error = in.read_error(); error != 0) {
    if (NAME_REFUSED != nullptr) *NAME_REFUSED = false;
    return unread(std::strerror(error));
  }
  reading.FIRST = FIRST;
  // The data file's facts are the run's own after its first read (set by a
  // load or a save since): a later read offers no name of its own.
  if (!FIRST && NAME_REFUSED != nullptr) *NAME_REFUSED = false;
  for (const std::string& line : out_of_range) con().both(line);
  if (reading.read == SettingsRead::Partial) {
    if (bad_line > 0) {
      con().both(free_form("Line " + std::to_string(bad_line) + " of " + SETTINGS_FILE + " is longer than " +
                           std::to_string(SETTINGS_LINE_LIMIT) + " characters; it cannot be read."));
    }
    ERRMESS(72, ierr);
    con().both(free_form(FIRST ? "Check for settings that have reverted to their defaults."
                               : "Check for settings that were not read; they keep the values they had."));
  }
  return ended(std::move(reading));
}

std::string settings_not_kept_line() {
  return SETTINGS_STATE.FAILED_FIRST ? SETTINGS_NOT_KEPT : SETTINGS_NOT_KEPT_LATER;
}

void SAVESETS() {
  // The settings written are those of the run from now on: a command stopped
  // after this keeps them (a finished step of the settings alone); what else
  // it changed goes back.
  step_finished(FinishedStep::Settings);
  // A file there that the run's last reading could not read is the user's,
  // as it was: it is never written over with what the run holds.
  if (SETTINGS_STATE.kept_as_it_is()) {
    con().both(settings_not_kept_line());
    return;
  }
  // Written whole under a temporary name first, so that a full disk or a
  // second program reading it never meets a cut or empty file.
  // A settings file that is (or links to) a device such as /dev/null keeps
  // no settings: nothing is written to it, and nothing is said.
  const std::string name = settings_data_name();
  // One look at the name: whether it is a device is judged on the look the
  // write goes through.
  ResolvedName look = resolve_name(SETTINGS_FILE);
  const bool device = look.kind() == WrittenFile::Kind::NotAFile && look.shape() == Shape::CharDevice;
  const WriteReport done = write_whole(std::move(look), [&name](std::ostream& out) { write_settings(out, name); });
  if (done.done == WholeWrite::NotAFile && device) return;
  for (const std::string& line : given_lines(done)) con().both(free_form(line));
  if (done.done != WholeWrite::Done) {
    // Another user's link at the name is no failure of the run's: one line
    // names it, and where it leads.
    bool ierr = false;
    if (done.done != WholeWrite::ForeignLink) ERRMESS(181, ierr);
    for (const std::string& line : outcome_lines(done, Writer::Settings)) con().both(free_form(line));
  }
}

}  // namespace kebo
