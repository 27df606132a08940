// A small store of records for the data-file parser to fill: NV variables
// and room for MAXREC records, laid out as the program's own store is.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "data/record_parser.h"
#include "kebo_limits.h"

namespace kebo::testing {

struct RecordStore {
  int nv;
  std::vector<int> comid, ego, alter;
  std::vector<double> vars, diags;
  std::array<bool, MAXID + 1> diagread{};
  std::array<bool, MAXGROUPS + 1> groupin{};
  std::vector<std::string> varname, capsname;
  explicit RecordStore(int NV, int maxrec = 200)
      : nv(NV),
        comid(static_cast<std::size_t>(maxrec) + 2),
        ego(comid.size()),
        alter(comid.size()),
        vars(static_cast<std::size_t>(NV) * comid.size()),
        diags(static_cast<std::size_t>(MAXID) * NV),
        varname(static_cast<std::size_t>(NV) + 1),
        capsname(varname.size()) {}
  RecordArrays view() {
    return {comid.data(),
            ego.data(),
            alter.data(),
            MatrixView<double>(vars.data(), nv),
            MatrixView<double>(diags.data(), MAXID),
            diagread.data(),
            groupin.data(),
            varname.data(),
            capsname.data()};
  }
  // Value v (from 1) of record d (from 1).
  double value(int v, int d) const {
    return vars[static_cast<std::size_t>(d - 1) * static_cast<std::size_t>(nv) + static_cast<std::size_t>(v - 1)];
  }
};

}  // namespace kebo::testing
