// The node names file on any bytes: the reader must end (true or false, never
// an escape) and leave a table within its bounds: rows 1..100, each owned by
// one group of 1..100 whose lookup points back at it, names of at most 12
// characters, and no name in a row that no group owns.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/node_names.h"
#include "data/dyadstore.h"
#include "fuzz_support.h"
#include "kebo_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kebo;
  kebo::fuzz::prepare();  // (the stores' storage)
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  read_node_table(in);

  const DataSet& ds = DATASET;
  for (int g = 1; g <= MAXGROUPS; ++g) {
    const int row = ds.GPLOOKUP[static_cast<std::size_t>(g)];
    FUZZ_CHECK(row >= 0 && row <= NODEROWS);
    if (row > 0) FUZZ_CHECK(ds.GPPTR[static_cast<std::size_t>(row)] == g);
  }
  for (int row = 1; row <= NODEROWS; ++row) {
    const int g = ds.GPPTR[static_cast<std::size_t>(row)];
    FUZZ_CHECK(g >= 0 && g <= MAXGROUPS);
    for (int k = 1; k <= MAXGPSIZE; ++k) {
      const std::string& name = ds.NODES(row, k);
      FUZZ_CHECK(name.size() <= static_cast<std::size_t>(NODENAMELEN));
      if (g == 0) FUZZ_CHECK(name.empty());
    }
  }
  return 0;
}
