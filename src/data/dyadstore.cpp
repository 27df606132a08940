#include "data/dyadstore.h"

#include <algorithm>

#include "platform/text_tokens.h"

namespace kebo {

DyadStor DYADSTOR;
DataOpts DATAOPTS;
DataSet DATASET;

void DyadStor::reset() {
  COMID.assign(MAXDYADS + 2, 0);
  EGO.assign(MAXDYADS + 2, 0);
  ALTER.assign(MAXDYADS + 2, 0);
  COMTOT.fill(0);
  CAPSNAME.fill(std::string());
  NVARS = 0;
  NGROUPS = 0;
  NDYADS = MAXDYADS;
  vars.assign(static_cast<std::size_t>(MAXVARS) * MAXDYADS, 0.0);
}

void DataSet::reset() {
  VARNAME.fill(std::string());
  BIG_VARNAME.fill(std::string());
  BIG_CAPSNAME.fill(std::string());
  diags.assign(static_cast<std::size_t>(MAXID) * MAXVARS, 0.0);
  GROUPIN.fill(false);
  ERRGP.fill(false);
  DATANAME.clear();
  OUTSHORT.clear();
  HAVENAMES = false;
  NODATA = false;
  DIAGPRESERVED = false;
  DIAGREAD.fill(false);
  DATACHANGED = false;
  NVARREAD = 0;
  NRECREAD = MAXDYADS;
  PARTLOAD = false;
  LINESREAD = 0;
  FILEVARS = 0;
  LONGRECORDS = 0;
  EGOFIX.assign(MAXDYADS + 1, 0);
  ALTERFIX.assign(MAXDYADS + 1, 0);
  REVLIST.assign(MAXDYADS + 1, 0);
  nodes.assign(static_cast<std::size_t>(NODEROWS) * MAXGPSIZE, std::string());
  GPLOOKUP.fill(0);
  GPPTR.fill(0);
  HAVENODENAMES = false;
}

void take_names_as_read() {
  DataSet& ds = DATASET;
  for (int v = 1; v <= DYADSTOR.NVARS && v <= MAXVARS; ++v) {
    const auto at = static_cast<std::size_t>(v);
    ds.VARNAME[at] = ds.BIG_VARNAME[at].substr(0, std::min<std::size_t>(ds.BIG_VARNAME[at].size(), NAMELEN));
    DYADSTOR.CAPSNAME[at] = ds.BIG_CAPSNAME[at].substr(0, std::min<std::size_t>(ds.BIG_CAPSNAME[at].size(), NAMELEN));
  }
}

int variable_named(const std::string& NAME, int UPTO) {
  const std::string caps = upper(trimmed(NAME));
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
