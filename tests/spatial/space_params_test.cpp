// The spatial model's packed vector: the order of its blocks and the fixed
// entries that unpacking sets.
#include "spatial/space_params.h"

#include <gtest/gtest.h>

#include <vector>

#include "status/stores.h"

namespace kebo::testing {
namespace {

TEST(SpaceParams, PackedOrderAndRoundTrip) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = 2;
  pc.NDIM = 1;
  pc.BFIXFLG = true;
  SpaceParams prm;
  prm.A = {1, 0.25};
  prm.B[0] = 1;
  prm.B[1] = -0.5;
  prm.ALPHA[0] = 3;
  prm.ALPHA[1] = 4;
  prm.P = 2.5;
  EXPECT_EQ(space_layout(pc).NFREE, 5);
  std::vector<double> v(5);
  PARAMFOLD2(prm, v.data());
  EXPECT_EQ(v, (std::vector<double>{0.25, -0.5, 3, 4, 2.5}));
  // Horizontal only, one alpha, diagonal fitted: b(2,1), alpha, p, delta.
  pc.GSLPFLG = true;
  pc.INDBFLG = true;
  pc.BFIXFLG = false;
  prm.DELTA.fill(0.7);
  std::vector<double> h(4);
  PARAMFOLD2(prm, h.data());
  EXPECT_EQ(h, (std::vector<double>{-0.5, 3, 2.5, 0.7}));
  SpaceParams back;
  back.A = {9, 9};
  PARAMUNFOLD2(back, h.data());
  EXPECT_EQ(back.A[0], 9.0);  // the horizontal-only model leaves the vertical positions alone
  EXPECT_EQ(back.alpha(2), 3.0);
  EXPECT_EQ(back.delta(2), 0.7);
  EXPECT_EQ(back.b(1, 1), 1.0);
}

}  // namespace
}  // namespace kebo::testing
