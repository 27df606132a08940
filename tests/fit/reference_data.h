// Small designs whose fits were worked out independently in R 4 (Debian's
// r-base-core); the expected numbers sit beside the tests that use them.
#pragma once

#include <vector>

namespace kebo::testing {

// Ten observations of two regressors, a third for the collinear design, a
// response and weights.
inline const std::vector<double> REG_X1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline const std::vector<double> REG_X2 = {2.5, 1.0, 4.2, 3.3, 5.1, 0.7, 6.4, 2.2, 3.9, 5.5};
inline const std::vector<double> REG_X3 = {0.3, -1.2, 0.8, 2.0, -0.5, 1.1, 0.0, -0.9, 1.6, 0.4};
inline const std::vector<double> REG_Y = {3.1, 4.0, 7.9, 8.2, 11.5, 8.0, 15.1, 12.0, 14.8, 18.3};
inline const std::vector<double> REG_W = {1, 2, 0.5, 1.5, 1, 3, 0.7, 1.2, 2.5, 0.8};

// Binary responses of 40 rows (drawn in R with set.seed(7) from a logit model,
// the predictors rounded).
inline const std::vector<double> BIN_X1 = {2.29,  -1.2, -0.69, -0.41, -0.97, -0.95, 0.75,  -0.12, 0.15,  2.19,
                                           0.36,  2.72, 2.28,  0.32,  1.9,   0.47,  -0.89, -0.31, 0,     0.99,
                                           0.84,  0.71, 1.31,  -1.39, 1.27,  0.18,  0.75,  0.59,  -0.98, -0.28,
                                           -0.87, 0.72, 0.11,  -0.08, -0.42, -0.56, 1,     -1.11, -0.14, 0.31};
inline const std::vector<double> BIN_X2 = {4.4, 4.4, 1.2, 3.7, 1.9, 0.4, 0.5, 3.8, 1.7, 2.1, 1.7, 0,   4.6, 0.9,
                                           3.6, 2.9, 2.7, 1.8, 4.1, 0.9, 2,   2.4, 2.5, 1.9, 3.2, 1.7, 4.8, 0.2,
                                           3.8, 1,   3.4, 2,   0.3, 3.7, 3.1, 3.1, 2.8, 3.9, 0.9, 4.2};
inline const std::vector<int> BIN_Y = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

// Grouped binomial data: S successes of N trials at eight doses; S_OVER is
// overdispersed (Pearson X2/df > 1), S_UNDER fits closely (X2/df < 1).
inline const std::vector<double> DOSE = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
inline const std::vector<int> DOSE_N = {20, 25, 22, 30, 18, 24, 20, 26};
inline const std::vector<int> DOSE_S_OVER = {2, 7, 4, 14, 12, 13, 16, 24};
inline const std::vector<int> DOSE_S_UNDER = {2, 5, 6, 12, 10, 16, 16, 23};

}  // namespace kebo::testing
