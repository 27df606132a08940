/*
 * Checks what MDSPREP reports around the preparation of a matrix. A ScriptConsole set up before
 * the call captures log and screen: a failure must put the same line on both and leave SIM alone,
 * and a success must fill SIM and print nothing.
 */
#include "describe/mdsprep.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"

namespace kebo {
namespace {

TEST(Mdsprep, NegativePersonCountReportsTheFailure) {
  ScriptConsole script;
  const std::vector<int> m = {0};
  std::vector<double> sim(2, 7.0), x(1, 7.0), x2(1, 7.0);
  double smin = 0, smax = 0;
  // The count of -1 must be refused before anything is stored, as SIM's unchanged 7s show.
  MDSPREP(m.data(), 1, -1, sim.data(), smin, smax, x.data(), -1, x2.data(), -99.0, /*DISTANCE=*/true);
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{" ERROR in preparing for MDS"});
  EXPECT_EQ(script.screen_lines(), std::vector<std::string>{" ERROR in preparing for MDS"});
  EXPECT_EQ(sim, std::vector<double>(2, 7.0));
}

TEST(Mdsprep, PreparesSilentlyOtherwise) {
  ScriptConsole script;
  // By hand: rows (0,1,1), (1,0,1), (0,0,0) give row-profile distances (0, 1, 1).
  const std::vector<int> m = {0, 1, 0, 1, 0, 0, 1, 1, 0};
  std::vector<double> sim(3, 7.0), x(9, 7.0), x2(9, 7.0);
  double smin = 0, smax = 0;
  MDSPREP(m.data(), 3, 3, sim.data(), smin, smax, x.data(), 3, x2.data(), -99.0, /*DISTANCE=*/false);
  EXPECT_EQ(sim, (std::vector<double>{0, 1, 1}));
  EXPECT_EQ(script.log_text(), "");
  EXPECT_EQ(script.screen_text(), "");
}

}  // namespace
}  // namespace kebo
