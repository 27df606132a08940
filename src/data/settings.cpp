#include "data/settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "console/messages.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/files.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr std::size_t NAME_WIDTH = 80;  // the data file's name field
constexpr std::size_t LINE_WIDTH = 78;  // longest written line after the name
constexpr int CRITVALS_COUNT = 20;

enum class Kind { Text, Logical, Integer, Real };

// One value of the file: where it is read into and written from.
struct Value {
  Kind kind;
  void* read_into;
  const void* write_from;
};

Value text(std::string& s) { return {Kind::Text, &s, &s}; }
Value logical(bool& b) { return {Kind::Logical, &b, &b}; }
Value integer(int& i) { return {Kind::Integer, &i, &i}; }
Value real(double& d) { return {Kind::Real, &d, &d}; }

// The values of record 1 (items 1-96, item 23 being 20 reals) and record 2.
// Item 1 is read into DATANAME and written from NAME_WRITTEN (DATANAME
// when null).
std::vector<Value> record1(const std::string* NAME_WRITTEN = nullptr) {
  MainOpts& m = MAINOPTS;
  Value name = text(DATASET.DATANAME);
  if (NAME_WRITTEN != nullptr) name.write_from = NAME_WRITTEN;
  std::vector<Value> v = {
      name,                                                // 1
      logical(m.VARPERM),        integer(m.NFIXPERM),      // 2, 3
      real(m.PERMTOL),           real(DATAOPTS.MISSVAL),   // 4, 5
      logical(m.SYMMETRIC),      logical(m.DROP_VAR),      // 6, 7
      logical(m.BYNAME),         logical(m.ECHOLOG),       // 8, 9
      integer(DATASET.NRECREAD),                           // 10
      logical(DATAOPTS.PRTFIX),                            // 11
      logical(m.COMPRESSDATA),   logical(m.PERMLOG),       // 12, 13
      integer(DATASET.NVARREAD),                           // 14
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

std::vector<Value> record2() {
  return {logical(DATASET.DIAGPRESERVED), logical(MAINOPTS.MENU), logical(MAINOPTS.FIXALL)};  // 97-99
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
  bool plain = !name_part.empty() && name_part.find_first_of(" ,/'\"\t\r") == std::string::npos;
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

SettingsRead read_settings(std::istream& in, int* BAD_LINE) {
  if (BAD_LINE != nullptr) *BAD_LINE = 0;
  FreeFormatReader tokens(in, SETTINGS_FORMAT);
  SettingsRead result = SettingsRead::Complete;
  for (const Value& v : record1()) {
    if (!read_value(tokens, v)) {
      result = SettingsRead::Partial;
      break;
    }
  }
  if (result == SettingsRead::Complete) {
    tokens.end_record();
    for (const Value& v : record2()) {
      if (!read_value(tokens, v)) {
        result = SettingsRead::Partial;
        break;
      }
    }
  }
  if (BAD_LINE != nullptr && tokens.met_too_long()) *BAD_LINE = tokens.line_number();
  if (MAINOPTS.NCRIT < 0) MAINOPTS.NCRIT = 0;
  if (MAINOPTS.NCRIT > CRITVALS_COUNT) MAINOPTS.NCRIT = CRITVALS_COUNT;
  return result;
}

void write_settings(std::ostream& out) { write_settings(out, DATASET.DATANAME); }

void write_settings(std::ostream& out, const std::string& DATANAME) {
  write_record(out, record1(&DATANAME));
  write_record(out, record2());
}

std::string settings_data_name() {
  DataSet& ds = DATASET;
  const std::string name = trimmed(ds.DATANAME);
  if (!name.empty() && file_exists(name)) ds.ONDISKNAME = ds.DATANAME;
  return ds.ONDISKNAME;
}

SettingsRead read_settings_file(bool FIRST) {
  bool ierr = false;
  if (!file_exists(SETTINGS_FILE)) {
    ERRMESS(73, ierr);
    return SettingsRead::Missing;
  }
  std::ifstream in(SETTINGS_FILE);
  int bad_line = 0;
  SettingsRead result = read_settings(in, &bad_line);
  DATASET.ONDISKNAME = DATASET.DATANAME;
  if (result == SettingsRead::Partial) {
    if (bad_line > 0) {
      con().both(free_form("Line " + std::to_string(bad_line) + " of " + SETTINGS_FILE + " is longer than " +
                           std::to_string(SETTINGS_LINE_LIMIT) + " characters; it cannot be read."));
    }
    ERRMESS(72, ierr);
    con().both(free_form(FIRST ? "Check for settings that have reverted to their defaults."
                               : "Check for settings that were not read; they keep the values they had."));
  }
  return result;
}

void SAVESETS() {
  // Written whole under a temporary name first, so that a full disk or a
  // second program reading it never meets a cut or empty file.
  // A settings file that is (or links to) a device such as /dev/null keeps
  // no settings: nothing is written to it, and nothing is said.
  const std::string name = settings_data_name();
  const WholeWrite done = write_whole_file(SETTINGS_FILE, [&name](std::ostream& out) { write_settings(out, name); });
  std::error_code ec;
  if (done == WholeWrite::NotAFile && std::filesystem::is_character_file(std::filesystem::status(SETTINGS_FILE, ec))) {
    return;
  }
  if (done != WholeWrite::Done) {
    bool ierr = false;
    ERRMESS(181, ierr);
    con().both(free_form(SETTINGS_FILE));
  }
}

}  // namespace kebo
