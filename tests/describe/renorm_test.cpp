#include "describe/renorm.h"

#include <gtest/gtest.h>

#include <vector>

namespace kebo {
namespace {

TEST(Renorm, TranslatesEachColumnSoItsFirstEntryIsOne) {
  // By hand: (3, 5, -1) moves by 2 to (1, 3, -3); (0.5, 0.25, 2) moves by -0.5.
  // Leading dimension 4: row 4 lies outside NROW and is left alone.
  std::vector<double> m = {3.0, 5.0, -1.0, 9.0, 0.5, 0.25, 2.0, 9.0};
  RENORM(m.data(), 4, 3, 2);
  EXPECT_EQ(m, (std::vector<double>{1.0, 3.0, -3.0, 9.0, 1.0, 0.75, 2.5, 9.0}));
}

TEST(Renorm, OneRowSetsEveryFirstEntry) {
  std::vector<double> m = {7.0, 2.0, -4.0, 2.0};
  RENORM(m.data(), 2, 1, 2);
  EXPECT_EQ(m, (std::vector<double>{1.0, 2.0, 1.0, 2.0}));
}

}  // namespace
}  // namespace kebo
