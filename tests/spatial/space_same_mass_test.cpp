// A network whose rows all have the same total fits one alpha for all rows:
// the fit says so in the log, counts one alpha among its parameters, and
// every alpha it prints and writes is that one value, which with the written
// positions gives the printed likelihood (the model's formula written out in
// spatial_scores_testing.h). The next network, whose rows differ, fits an
// alpha for each row again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "spatial/space_driver.h"
#include "spatial_scores_testing.h"
#include "status/stores.h"

namespace kebo::testing {
namespace {

constexpr int MISS = -99;
const std::string SAME_MASS = " All rows have same mass; alpha is hence fixed.";

// N persons; row i sends a tie to each person of TIES[i - 1].
ScoresMatrix network(int N, const std::vector<std::vector<int>>& TIES) {
  ScoresMatrix m(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  for (int i = 1; i <= N; ++i)
    for (const int j : TIES[static_cast<std::size_t>(i - 1)])
      m[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM] = 1;
  return m;
}

// The alphas of the log's "Expansiveness (alpha) Parameters:" lines, as printed.
std::vector<std::string> printed_alphas(const std::string& log, int N) {
  std::vector<std::string> out;
  std::istringstream in(log.substr(log.find("Expansiveness (alpha) Parameters:")));
  std::string line;
  std::getline(in, line);
  for (int i = 0; i < N && std::getline(in, line); ++i) out.push_back(line.substr(line.find(':') + 1));
  return out;
}

TEST(SpatialSameMass, RowsOfOneTotalFitOneAlphaAndTheNextNetworkOneForEachRow) {
  constexpr int N = 7;
  // Every row sends 2 ties, but only persons 1, 2 and 3 receive any (6, 6
  // and 2): rows alike in mass, unlike in place, whose own alphas would differ.
  const ScoresMatrix same = network(N, {{2, 3}, {1, 3}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}});
  // The same with person 4 sending a third tie.
  const ScoresMatrix unequal = network(N, {{2, 3}, {1, 3}, {1, 2}, {1, 2, 3}, {1, 2}, {1, 2}, {1, 2}});
  struct Row {
    const char* name;
    const ScoresMatrix& m;
    bool one_alpha;
  };
  for (const Row& r : {Row{"every row 2 ties", same, true}, Row{"row 4 sends 3", unequal, false}}) {
    SCOPED_TRACE(r.name);
    const BatchFit f = batch_fit(r.m, N, /*ITEM=*/15, MISS);
    EXPECT_EQ(count_of(f.log, SAME_MASS + "\n"), r.one_alpha ? 1 : 0);
    // 6 positions, p, and one alpha or N (item 15 has no vertical positions).
    EXPECT_EQ(f.nfree, 6 + 1 + (r.one_alpha ? 1 : N));
    const Persons read = read_records(f.records, N, 1, /*horizontal_only=*/true);
    const std::vector<std::string> printed = printed_alphas(f.log, N);
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(N));
    bool all_equal = true, all_printed_equal = true;
    for (int i = 1; i < N; ++i) {
      all_equal = all_equal && read.alpha[static_cast<std::size_t>(i)] == read.alpha[0];
      all_printed_equal = all_printed_equal && printed[static_cast<std::size_t>(i)] == printed[0];
    }
    EXPECT_EQ(all_equal, r.one_alpha) << f.records;
    EXPECT_EQ(all_printed_equal, r.one_alpha) << f.log;
    // The records give the printed value (five decimals).
    const std::string label = " Final likelihood: ";
    const std::size_t at = f.log.find(label);
    ASSERT_NE(at, std::string::npos);
    const double final_value = std::strtod(f.log.c_str() + at + label.size(), nullptr);
    EXPECT_NEAR(formula_minus_loglik(r.m, N, read, 2.0, /*horizontal_only=*/true), final_value, 0.6e-5);
  }
}

}  // namespace
}  // namespace kebo::testing
