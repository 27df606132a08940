/*
 * Gives a fuzz target a private folder, a fixed clock and a loaded data set, and checks what the
 * program leaves in its global stores. prepare() has to run first: it makes the stores and enters
 * the folder, and write_file and load_fixture then work by relative name in that folder.
 * load_fixture takes the program's own load path into the stores, while check_save_reads_back
 * parses the written text into separate arrays and compares the two. A property that does not hold
 * ends in fail(), which aborts the process.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/app_internal.h"
#include "app/data_check.h"
#include "app/main_program.h"
#include "app/keywords.h"
#include "app/load_questions.h"
#include "console/dialogue_memory.h"
#include "data/datafile.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "data/record_parser.h"
#include "kebo_limits.h"
#include "matrix/view.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "platform/text_tokens.h"

namespace kebo::fuzz {

namespace fs = std::filesystem;

namespace {

// The shell's stand-in: nothing typed is ever run.
int no_shell(const std::string&) { return 0; }

// 5 March 2009, 14:07:00, as the session tests pin it.
constexpr DateTime PINNED{2009, 3, 5, 14, 7, 0, 0};

// Empty until make_folder has run; prepare() and remove_folder test for that.
fs::path& folder() {
  static fs::path path;
  return path;
}

// Runs at normal exit. The error code keeps a failed removal from throwing there.
void remove_folder() {
  std::error_code ec;
  if (!folder().empty()) fs::remove_all(folder(), ec);
}

void make_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kebo-fuzz-XXXXXX";
  // mkdtemp writes the final name over the X's in place, so the pattern must be a writable string.
  if (mkdtemp(pattern.data()) == nullptr) fail("the private folder cannot be made", __FILE__, __LINE__);
  folder() = pattern;
  // Registered after folder() has built its static path, so the handler runs before that path is
  // destroyed.
  std::atexit(remove_folder);
}

}  // namespace

void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
  std::fflush(stderr);
  // abort() skips the atexit handlers, so the folder and the files of the failing input stay on
  // disk.
  std::abort();
}

void prepare() {
  // A fuzz program has no start-up: the global stores take their storage
  // at its first input, as a run's start-up gives it.
  static const bool stores_made = (make_global_stores(), true);
  (void)stores_made;
  set_command_runner(no_shell);
  set_clock(PINNED);
  // Made once per process, and before clear_folder, which must be able to enter it.
  if (folder().empty()) make_folder();
  clear_folder();
}

void clear_folder() {
  std::error_code ec;
  fs::current_path(folder(), ec);
  if (ec) fail("the private folder cannot be entered", __FILE__, __LINE__);
  for (const fs::directory_entry& e : fs::directory_iterator(folder(), ec)) fs::remove_all(e.path(), ec);
  if (ec) fail("the private folder cannot be emptied", __FILE__, __LINE__);
}

void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Goes line by line and appends each line, with its line end, to the text that into points at.
// "a\n%%FILE m\n1 2\n" gives typed "a\n" and a file m holding "1 2\n". Once max_files are open, a
// further mark line is plain content of the last file.
Script split_script(const std::uint8_t* data, std::size_t size, std::size_t max_files) {
  static constexpr std::string_view MARK = "%%FILE ";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script s;
  std::string* into = &s.typed;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(at, next - at);
    bool opened = false;
    if (line.starts_with(MARK) && s.files.size() < max_files) {
      std::string name(line.substr(MARK.size()));
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      // A NUL is refused because opening a file by its C string would cut the name there, and two
      // different names could then mean one file.
      bool fresh = !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
                   name != "." && name.find('\0') == std::string::npos;
      for (const auto& f : s.files) fresh = fresh && f.first != name;
      if (fresh) {
        s.files.emplace_back(name, std::string());
        // The emplace_back may have moved the earlier strings, so into must be set anew here
        // before it is used again.
        into = &s.files.back().second;
        opened = true;
      }
    }
    if (!opened) into->append(line);
    at = next;
  }
  return s;
}

// Judges whole lines, not file names, so "1..3" or "a~b" is enough to skip an input. A lone "/"
// passes; " /x" does not.
bool leaves_folder(std::string_view typed) {
  for (const std::string& line : lines_of(typed)) {
    if (line.find("..") != std::string::npos) return true;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '/' && line.size() > first + 1) return true;
    if (line.find('~') != std::string::npos) return true;
  }
  return false;
}

// A final line end opens no further line: "a\n" gives one line, "a\n\nb" gives three, the middle
// one empty. A '\r' stays in its line.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// One record for each ordered pair: 3*2 = 6 in group 1 and 4*3 = 12 in group 2, the 18 that
// load_fixture expects. The -99 is the missing X.
const char* const FIXTURE_DATA =
    "$NVAR:  3\n"
    "Group Ego Alter X Y AGE\n"
    "1 1 2 1 2 30\n1 1 3 2 0 30\n1 2 1 3 1 25\n1 2 3 4 3 25\n1 3 1 5 1 41\n1 3 2 6 2 41\n"
    "2 4 5 3 1 50\n2 4 6 1 0 50\n2 4 7 4 2 50\n2 5 4 1 3 22\n2 5 6 5 1 22\n2 5 7 9 1 22\n"
    "2 6 4 2 0 35\n2 6 5 6 2 35\n2 6 7 -99 4 35\n2 7 4 5 1 35\n2 7 5 3 1 35\n2 7 6 5 2 35\n";

void load_fixture() {
  reset_all_options();
  DYADSTOR.reset();
  DATAOPTS.reset();
  DATASET.reset();
  MAIN.reset();
  DIALOGUE_MEMORY.reset();
  LOADCOM();
  write_file(FIXTURE_NAME, FIXTURE_DATA);

  ScriptConsole script("\n\n\n\n");
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  ds.DATANAME = FIXTURE_NAME;
  ds.OUTSHORT = "fix";
  LoadRequest request;
  request.DATANAME = ds.DATANAME;
  LoadReport report = GETDATA(request, ds.OUTSHORT, store_arrays());
  put_load_facts(report.facts);
  // Copied out now, because the report is moved into check_data below.
  const int lines = report.lines;
  ds.NRECREAD = lines;
  ds.LINESREAD = lines;
  take_names_as_read();
  const Next next = check_data(std::move(report));
  // Targets build on exactly this store, so any other result stops the run at once.
  if (next != Next::MainMenu || st.NVARS != 3 || st.NDYADS != 18) fail("the fixture does not load", __FILE__, __LINE__);
}

void check_save_reads_back(bool DIAGOUT) {
  const DyadStor& st = DYADSTOR;
  const DataSet& ds = DATASET;
  FUZZ_CHECK(st.NVARS >= 0 && st.NVARS <= MAXVARS);
  FUZZ_CHECK(st.NDYADS >= 0 && st.NDYADS <= MAXDYADS);
  const MatrixView<const double> diags(ds.diags.data(), MAXID, MAXID, MAXVARS);
  std::ostringstream out;
  write_data_file(out, /*HAVENAMES=*/true, ds.VARNAME.data(), DIAGOUT);

  // The read-back store, kept apart from the program's.
  static std::vector<int> comid, ego, alter;
  static std::vector<double> vars, back_diags;
  static std::vector<std::string> varname, capsname;
  static std::vector<char> diagread, groupin;
  // At least 1, so that an empty store still gives the parser arrays with a usable first record.
  const int room = std::max(st.NDYADS, 1);
  comid.assign(static_cast<std::size_t>(room) + 2, 0);
  ego.assign(comid.size(), 0);
  alter.assign(comid.size(), 0);
  vars.assign(static_cast<std::size_t>(MAXVARS) * (static_cast<std::size_t>(room) + 1), 0.0);
  // Sized but not cleared, so values of an earlier input may remain; they are compared only after
  // the person's read flag has been checked.
  back_diags.resize(static_cast<std::size_t>(MAXID) * MAXVARS);
  varname.assign(MAXVARS + 1, std::string());
  capsname.assign(MAXVARS + 1, std::string());
  diagread.assign(MAXID + 1, 0);
  groupin.assign(MAXGROUPS + 1, 0);
  // The flags are vector<char> because vector<bool> has no bool array to point to; the casts below
  // need the two sizes equal.
  static_assert(sizeof(bool) == sizeof(char));

  std::istringstream in(out.str());
  DataFileParser parser(in);
  const DataFileHead head = parser.head();
  FUZZ_CHECK(head.count_line && head.count == st.NVARS);
  RecordRequest request;
  request.NVARS = st.NVARS;
  request.MAXREC = room;
  request.MAXVAR = MAXVARS;
  // Room for the fullest store and one self record for each person.
  request.lines = MAXDYADS + MAXID;
  bool* read_flags = reinterpret_cast<bool*>(diagread.data());
  const RecordArrays arrays{comid.data(),
                            ego.data(),
                            alter.data(),
                            MatrixView<double>(vars.data(), MAXVARS, MAXVARS, room + 1),
                            MatrixView<double>(back_diags.data(), MAXID, MAXID, MAXVARS),
                            read_flags,
                            reinterpret_cast<bool*>(groupin.data()),
                            varname.data(),
                            capsname.data()};
  const ParsedRecords r = parser.records(request, arrays);
  FUZZ_CHECK(r.end == ParseEnd::EndOfFile);
  // Self records must not count here, even when DIAGOUT wrote them.
  FUZZ_CHECK(r.stored == st.NDYADS);

  const double missval = std::isfinite(DATAOPTS.MISSVAL) ? DATAOPTS.MISSVAL : 0.0;
  auto close = [missval](double was, double back) {
    if (!std::isfinite(was)) return back == missval;
    // 5.1e-8 is just over half a unit in the seventh decimal; the relative part allows for large
    // values. For 30 the limit is 5.1e-8 + 3e-6 = 3.051e-6. A NaN read back fails the comparison.
    return std::fabs(back - was) <= 5.1e-8 + 1e-7 * std::fabs(was);
  };
  // Names as compared: the reader takes a NUL for a blank (a NUL can only
  // come into a name typed with one).
  auto plain = [](std::string name) {
    for (char& c : name) c = c == '\0' ? ' ' : c;
    return upper(trimmed(name));
  };
  for (int v = 1; v <= st.NVARS; ++v) {
    const std::string name = plain(ds.VARNAME[static_cast<std::size_t>(v)].substr(0, NAMELEN));
    const std::string back = plain(capsname[static_cast<std::size_t>(v)]);
    // A blank name is passed over, whatever name the reader gave that variable.
    if (!name.empty() && back != name) {
      // Printed first, since FUZZ_CHECK reports only the text of its condition.
      std::fprintf(stderr, "variable %d: named \"%s\", read back as \"%s\"\n", v, name.c_str(), back.c_str());
      FUZZ_CHECK(back == name);
    }
  }
  for (int d = 1; d <= st.NDYADS; ++d) {
    const auto i = static_cast<std::size_t>(d);
    FUZZ_CHECK(comid[i] == st.COMID[i] && ego[i] == st.EGO[i] && alter[i] == st.ALTER[i]);
    // vars is a flat array from 0 with MAXVARS values per record: variable 2 of record 3 is at 1 +
    // 2 * MAXVARS.
    for (int v = 1; v <= st.NVARS; ++v) FUZZ_CHECK(close(st.VARS(v, d), vars[(v - 1) + (i - 1) * MAXVARS]));
  }
  // Every self record is written back: a person's one self record comes
  // back as its one, with its values.
  const MatrixView<const double> back(back_diags.data(), MAXID, MAXID, MAXVARS);
  for (int p = 1; p <= MAXID; ++p) {
    if (!ds.DIAGREAD[static_cast<std::size_t>(p)]) continue;
    FUZZ_CHECK(read_flags[p]);
    for (int v = 1; v <= st.NVARS; ++v) FUZZ_CHECK(close(diags(p, v), back(p, v)));
  }
}

}  // namespace kebo::fuzz
