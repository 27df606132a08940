// The downhill simplex as R's optim(method = "Nelder-Mead") runs it, against
// R itself on functions whose runs take every kind of step: the extended
// Rosenbrock function (reflections, expansions, contractions, shrinks; the
// evaluation limit of 500), a sum of squares with a kink (the relative
// rule), a wall of values that are not finite, and a start at 0 (optim's
// start simplex of steps 0.1). R 4.2: optim(x0, f, method = "Nelder-Mead");
// the value, the count of evaluations ($counts[1]) and the best vertex.
#include "spatial/space_optim_simplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kebo::testing {
namespace {

TEST(SpaceOptimSimplex, RunsAsOptimsNelderMead) {
  struct Case {
    std::string what;
    std::function<double(const double*)> f;
    std::vector<double> x0;
    double value;
    int evaluations;
    std::vector<double> x;
  };
  const Case cases[] = {
      {"Rosenbrock in four dimensions",
       [](const double* x) {
         double s = 0.0;
         for (int i = 0; i < 3; ++i) s += 100.0 * std::pow(x[i + 1] - x[i] * x[i], 2) + std::pow(1.0 - x[i], 2);
         return s;
       },
       {-1.2, 1.0, -0.5, 0.8},
       0.39712433344896941,
       501,
       {0.83731897761417295, 0.71753286194072408, 0.51781511704628180, 0.25066873425493352}},
      {"squares and a kink",
       [](const double* x) { return std::pow(x[0] - 3.0, 2) + 10.0 * std::pow(x[1] + 1.0, 2) + std::fabs(x[2]); },
       {0.0, 0.0, 0.0},
       2.8741563570177104e-07,
       266,
       {3.0000504210454659, -0.99993892096646397, -2.4756687049894271e-07}},
      {"a wall of values that are not finite",
       [](const double* x) {
         if (x[0] < 0.2) return std::numeric_limits<double>::infinity();
         return std::pow(x[0] - 0.1, 2) + std::pow(x[1] - 2.0, 2) + x[0] * x[1];
       },
       {0.5, 0.5},
       0.40000002141528501,
       151,
       {0.20000000829530809, 1.89993678874832295}},
      {"weighted squares from 0, the limit reached",
       [](const double* x) {
         double s = 0.0;
         for (int i = 0; i < 6; ++i) s += std::pow(x[i] - (i + 1.0), 2) * (i + 1.0);
         return s;
       },
       {0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
       87.162803858736794,
       501,
       {-4.0270101602522628, -2.8131347949482741, 1.3536187476985324, 4.0820333944523517, 4.2874050738572986,
        5.0998286866803788}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OptimSimplexEnd e = optim_nelder_mead(c.f, c.x0, 1.490116119384765625e-8, 500);
    EXPECT_NEAR(e.value, c.value, 1e-14 * std::max(1.0, std::fabs(c.value)));
    EXPECT_EQ(e.evaluations, c.evaluations);
    ASSERT_EQ(e.x.size(), c.x.size());
    for (std::size_t k = 0; k < c.x.size(); ++k) EXPECT_NEAR(e.x[k], c.x[k], 1e-12 * std::max(1.0, std::fabs(c.x[k])));
  }
}

}  // namespace
}  // namespace kebo::testing
