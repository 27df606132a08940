// A regression design of 30 rows shared by the least-squares tests of the
// matrix toolkit and the fitters (drawn once in R 4 with set.seed(42) and
// rounded to two decimals; the expected fits sit beside the tests that use
// them, each with its R call).
#pragma once

#include <vector>

namespace kebo::testing {

inline const std::vector<double> DESIGN_X1 = {9.15, 9.37, 2.86, 8.3,  6.42, 5.19, 7.37, 1.35, 6.57, 7.05,
                                              4.58, 7.19, 9.35, 2.55, 4.62, 9.4,  9.78, 1.17, 4.75, 5.6,
                                              9.04, 1.39, 9.89, 9.47, 0.82, 5.14, 3.9,  9.06, 4.47, 8.36};
inline const std::vector<double> DESIGN_X2 = {6.27, 4.43, -0.31, 0.12, 7.64, 4.39, 1.44, 4.66, 7.43, 8.79,
                                              4.14, 4.49, 1.47,  5.92, 3.72, 5.91, 6.41, 7.07, 3.78, 6.01,
                                              1.57, 3.43, 3.3,   0.17, 5.07, 5.41, 4.28, 6.52, 3.55, 2.26};
inline const std::vector<double> DESIGN_X3 = {0.43, -0.81, 1.44, -0.43, 0.66, 0.32,  -0.78, 1.58, 0.64,  0.09,
                                              0.28, 0.68,  0.09, -2.99, 0.28, -0.37, 0.19,  0.58, 1.4,   -0.73,
                                              1.3,  0.34,  1.04, 0.92,  0.72, -1.04, -0.09, 0.62, -0.95, -0.54};
// The direction of the near-copy of DESIGN_X2: DESIGN_X2 + d * DESIGN_Z.
inline const std::vector<double> DESIGN_Z = {0.58,  0.77,  0.46,  -0.89, -1.1, 1.51, 0.26,  0.09, -0.12, -1.19,
                                             0.61,  -0.22, -0.18, 0.93,  0.82, 1.39, -0.48, 0.65, 1.39,  -1.11,
                                             -0.86, -1.13, -1.46, 0.08,  0.65, 1.2,  1.04,  -1,   1.85,  -0.67};
inline const std::vector<double> DESIGN_W = {1.31, 1.47, 1,    0.59, 1.18, 1.76, 1.36, 1.03, 1.32, 1.84,
                                             1.23, 0.76, 1.31, 1.94, 0.97, 1.73, 0.96, 0.78, 0.57, 0.87,
                                             1.03, 0.74, 0.96, 0.53, 1.99, 1.71, 0.63, 1.8,  1.33, 1.13};
inline const std::vector<double> DESIGN_Y = {-0.29, -0.54, 4.96, 3.41,  -0.91, 0.13,  1.75,  -1.71, -1.92, -2.19,
                                             0.97,  1.53,  4.63, -5.82, 2.19,  -0.68, 0.93,  -2,    1.98,  -2.16,
                                             6.13,  -1.43, 4.42, 6.95,  -1.98, -1.2,  -1.09, 0.81,  -0.33, 1.51};
inline constexpr int DESIGN_N = 30;
// Counts and binary responses on the same rows (R, after set.seed(7)):
//   rpois(n, exp(0.3 + 0.12*x1 - 0.1*x2 + 0.4*x3));
//   rbinom(n, 1, plogis(-0.5 + 0.3*x1 - 0.35*x2 + 0.8*x3))
inline const std::vector<double> DESIGN_COUNTS = {7, 1, 1, 1, 1, 3, 1, 5,  1, 1, 0, 1, 5, 0, 1,
                                                  0, 3, 0, 7, 0, 6, 1, 12, 9, 4, 0, 2, 2, 3, 2};
inline const std::vector<int> DESIGN_BINARY = {0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1,
                                               0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1};
// R's rank rule on the near-copies: qr(X, tol = 1e-7)$rank, for X itself, for
// X weighted by the square roots of the working weights of the Poisson and
// logistic fits on the first four columns (glm(...)$weights), and for the
// rows of positive counts, is 5 at d = 1e-3 and 1e-5 and 4 at 1e-9 and 1e-11.

// The design's columns (1, x1, x2, x3), with the near-copy x2 + d z as a
// fifth column when d is not 0, column by column with leading dimension
// DESIGN_N.
inline std::vector<double> design_columns(double d) {
  std::vector<double> x(DESIGN_N, 1.0);
  x.insert(x.end(), DESIGN_X1.begin(), DESIGN_X1.end());
  x.insert(x.end(), DESIGN_X2.begin(), DESIGN_X2.end());
  x.insert(x.end(), DESIGN_X3.begin(), DESIGN_X3.end());
  if (d != 0.0) {
    for (int i = 0; i < DESIGN_N; ++i) x.push_back(DESIGN_X2[i] + d * DESIGN_Z[i]);
  }
  return x;
}

// The near-copy distances and the rank that R's rule gives each.
struct NearCopy {
  double d;
  int rank;
};
inline const std::vector<NearCopy> NEAR_COPIES = {{1e-3, 5}, {1e-5, 5}, {1e-9, 4}, {1e-11, 4}};

// The fits of R's lm on that design, unweighted and with weights DESIGN_W:
//   X <- if (d == 0) cbind(1, x1, x2, x3) else cbind(1, x1, x2, x3, x2 + d*z)
//   f <- lm(y ~ X - 1) or lm(y ~ X - 1, weights = w)
//   coef(f); sqrt(diag(vcov(f))); sum(w * resid(f)^2); f$rank
// At d = 1e-9 and 1e-11 lm aliases the near-copy (rank 4, coefficient NA)
// and its other coefficients are those of d = 0.
struct LmFit {
  double d;
  bool weighted;
  int rank;
  std::vector<double> coef, se;
  double rss;
};
inline const std::vector<LmFit> LM_FITS = {
    {0,
     false,
     4,
     {1.2872897180339526, 0.41812394915299994, -0.80120751708409166, 1.2438977910926901},
     {0.48281559803506507, 0.052413489523760987, 0.066088732521688093, 0.16250493559132967},
     17.428798229065105},
    {0,
     true,
     4,
     {1.3551989077104636, 0.40635837648028089, -0.80193792177341883, 1.1943722362500599},
     {0.46895699431083748, 0.050400578737287552, 0.065831884384115705, 0.14458899606210018},
     19.478106152392886},
    {1e-3,
     false,
     5,
     {1.2288923793132362, 0.42450766529272443, -56.809547713200821, 1.2584289477920534, 56.010572818255234},
     {0.52616065664827882, 0.057169957166884083, 180.30353074807374, 0.17189198337272382, 180.31070551565153},
     17.361786410574222},
    {1e-3,
     true,
     5,
     {1.4200704156045207, 0.40047505067992795, 53.216516933018454, 1.177466414624927, -54.022157229152576},
     {0.52318109518664657, 0.054855980847104323, 178.27900592426906, 0.15740308748180021, 178.29121240510702},
     19.406837470162909},
    {1e-5,
     false,
     5,
     {1.2288923793628901, 0.42450766528753009, -5601.8562529392557, 1.2584289477823252, 5601.0572780443072},
     {0.52616065664385103, 0.057169957165760774, 18031.063363792109, 0.1718919833727772, 18031.070550982389},
     17.361786410660038},
    {1e-5,
     true,
     5,
     {1.420070415564654, 0.40047505068302958, 5401.410079596345, 1.1774664146336569, -5402.2157198924779},
     {0.52318109518693823, 0.054855980847685407, 17829.109022098983, 0.15740308748354728, 17829.121241048466},
     19.406837470246657},
    {1e-9, false, 4, {}, {}, 17.428798229065105},
    {1e-9, true, 4, {}, {}, 19.478106152392886},
    {1e-11, false, 4, {}, {}, 17.428798229065105},
    {1e-11, true, 4, {}, {}, 19.478106152392886},
};

}  // namespace kebo::testing
