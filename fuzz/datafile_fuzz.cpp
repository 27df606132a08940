// The dyadic data file's reader on any bytes: the parse must end (a status,
// never an escape), keep within the store's room, and a file it read to its
// end, every value of its records read, must come back the same after SAVE
// writes the store: the same records,
// names and self-pair values (to the writer's seven decimals), and a second
// save of what was read back writes the very same text.
//
// A file without a count line is read with 1 to 6 variables (the input's
// length modulo 6, plus 1), standing in for the typed answer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "data/record_parser.h"
#include "fuzz_support.h"
#include "kebo_limits.h"

namespace {

using namespace kebo;

constexpr int MAXREC = 400;  // a small store, so that a full store is met too

// What one parse left in the store, copied out.
struct Read {
  ParsedRecords r;
  bool tagged = false;
  int nvars = 0;
  std::vector<int> comid, ego, alter;
  std::vector<double> values;                // record by record
  std::vector<std::string> caps;             // 1..nvars at [0..nvars-1], as the store names them
  std::map<int, std::vector<double>> diags;  // self-pair values read, by identifier
  bool diagonals = false;                    // a self-pair record was met (DIAGPRESERVED)
};

Read parse(const std::string& text, int default_vars) {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  ds.DIAGREAD.fill(false);
  ds.GROUPIN.fill(false);
  Read out;
  std::istringstream in(text);
  DataFileParser parser(in);
  const DataFileHead head = parser.head();
  out.tagged = head.tagged;
  if (head.fault.kind != TableFault::None) {
    out.r.end = ParseEnd::Misfit;
    return out;
  }
  int nvars = head.count_line ? head.count : default_vars;
  if (!head.tagged && nvars < 1) nvars = 1;
  FUZZ_CHECK(nvars >= 0 && nvars <= 999);
  nvars = std::min(nvars, MAXVARS);
  out.nvars = nvars;

  RecordRequest request;
  request.NVARS = nvars;
  request.file_vars = head.count_line ? head.count : nvars;
  request.MAXREC = MAXREC;
  request.MAXVAR = MAXVARS;
  request.lines = MAXREC + MAXID;
  request.missing = DATAOPTS.MISSVAL;
  out.r = parser.records(request, store_arrays());
  const ParsedRecords& r = out.r;
  // The self records read are the data set's picture of its file, as the
  // load puts them in place; SAVE writes them back from there.
  ds.LOADED.SELFRECS = r.selfrecs;
  ds.LOADED.SPARE = r.spare;

  FUZZ_CHECK(r.stored >= 0 && r.stored <= MAXREC);
  FUZZ_CHECK(r.lines >= r.stored);
  if (r.started) {
    FUZZ_CHECK(r.groups >= 0);
    for (int d = 1; d <= r.stored; ++d) {
      const int g = st.COMID[static_cast<std::size_t>(d)];
      // Every group held is numbered 1 to 99, the first record's too.
      FUZZ_CHECK(g >= 1 && g <= LASTGROUP);
      FUZZ_CHECK(ds.GROUPIN[static_cast<std::size_t>(g)]);
    }
    for (int v = 1; v <= nvars; ++v) {
      FUZZ_CHECK(ds.BIG_VARNAME[static_cast<std::size_t>(v)].size() <= 60);
      FUZZ_CHECK(ds.BIG_CAPSNAME[static_cast<std::size_t>(v)].size() <= NAMELEN);
    }
    // The store's names, as a load makes them from the names read.
    unique_names(ds.BIG_VARNAME.data(), nvars, ds.VARNAME.data());
    for (int v = 1; v <= nvars; ++v) out.caps.push_back(upper(ds.VARNAME[static_cast<std::size_t>(v)]));
  }
  for (int d = 1; d <= r.stored; ++d) {
    const auto i = static_cast<std::size_t>(d);
    out.comid.push_back(st.COMID[i]);
    out.ego.push_back(st.EGO[i]);
    out.alter.push_back(st.ALTER[i]);
    for (int v = 1; v <= nvars; ++v) out.values.push_back(st.VARS(v, d));
  }
  for (const ParseEvent& e : r.events) out.diagonals = out.diagonals || e.kind == ParseEvent::DIAGONALS;
  for (int p = 1; p <= MAXID; ++p) {
    if (!ds.DIAGREAD[static_cast<std::size_t>(p)]) continue;
    std::vector<double>& row = out.diags[p];
    for (int v = 1; v <= nvars; ++v) row.push_back(ds.DIAGS(p, v));
  }
  return out;
}

// SAVE's text of the store as the parse left it.
std::string save(const Read& read) {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  st.NVARS = read.nvars;
  st.NDYADS = read.r.stored;
  // Every self-pair record read is written back; where the file had them,
  // one of missing values is added for each person without one.
  const bool diagonals = read.diagonals;
  std::ostringstream out;
  const int lines = write_data_file(out, read.r.names_line, ds.VARNAME.data(), /*DIAGOUT=*/diagonals);
  FUZZ_CHECK(lines >= read.r.stored + static_cast<int>(ds.LOADED.SELFRECS.size()));
  return out.str();
}

bool close(double read, double back, double missval) {
  if (!std::isfinite(read)) return back == missval;
  // A negative value with a three-digit exponent keeps six decimals of its
  // mantissa in the 14 characters of the exponent form ("-1.666667E+200");
  // every other value keeps at least seven.
  const double relative = std::fabs(read) >= 1e100 ? 5.1e-7 : 1e-7;
  return std::fabs(back - read) <= 5.1e-8 + relative * std::fabs(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kebo::fuzz::prepare();
  DATAOPTS.reset();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int default_vars = static_cast<int>(size % 6) + 1;

  const Read first = parse(text, default_vars);
  if (first.r.end != ParseEnd::EndOfFile) return 0;
  // A file whose records hold values past those read is loaded in part:
  // SAVE asks before it drops them, and what it writes is another file.
  if (first.r.columns > 3 + first.nvars) return 0;

  const std::string saved = save(first);
  const Read back = parse(saved, default_vars);
  FUZZ_CHECK(back.r.end == ParseEnd::EndOfFile || (back.r.end == ParseEnd::Empty && first.r.stored == 0));
  FUZZ_CHECK(back.nvars == first.nvars);
  FUZZ_CHECK(back.r.stored == first.r.stored);
  FUZZ_CHECK(back.comid == first.comid);
  FUZZ_CHECK(back.ego == first.ego);
  FUZZ_CHECK(back.alter == first.alter);
  if (first.r.stored > 0) FUZZ_CHECK(back.caps == first.caps);
  const double missval = DATAOPTS.MISSVAL;
  for (std::size_t k = 0; k < first.values.size(); ++k) FUZZ_CHECK(close(first.values[k], back.values[k], missval));
  // Every self-pair value read of a person of the stored records comes back.
  for (const auto& [p, row] : first.diags) {
    const bool present = std::find(first.ego.begin(), first.ego.end(), p) != first.ego.end() ||
                         std::find(first.alter.begin(), first.alter.end(), p) != first.alter.end();
    if (!present) continue;
    const auto it = back.diags.find(p);
    FUZZ_CHECK(it != back.diags.end());
    for (std::size_t v = 0; v < row.size(); ++v) FUZZ_CHECK(close(row[v], it->second[v], missval));
  }
  // What was read back saves to the same text.
  FUZZ_CHECK(save(back) == saved);
  return 0;
}
