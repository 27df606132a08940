#include "data/dyadstore.h"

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
  EGOFIX.assign(MAXDYADS + 1, 0);
  ALTERFIX.assign(MAXDYADS + 1, 0);
  REVLIST.assign(MAXDYADS + 1, 0);
  nodes.assign(static_cast<std::size_t>(NODEROWS) * MAXGPSIZE, std::string());
  GPLOOKUP.fill(0);
  GPPTR.fill(0);
  HAVENODENAMES = false;
}

}  // namespace kebo
