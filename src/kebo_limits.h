// The program's fixed limits (named so as not to stand in for <limits.h>). Every check of one of these limits uses the
// constant named here, with the program's own message for it.
#pragma once

namespace kebo {

// The program's version, 2.54 as a single-precision value widened to double.
inline constexpr double VERSION = 2.5399999618530273;

constexpr int MAXDYADS = 15000;    // dyad records in the store
constexpr int MAXVARS = 100;       // variables in the store
constexpr int MAXGROUPS = 100;     // room of the tables indexed by group number (1..100)
constexpr int LASTGROUP = 99;      // group numbers run 1..99: a data set holds at most 99 groups
constexpr int MAXGPSIZE = 120;     // persons of one group in the store
constexpr int MAXID = 10000;       // largest person identifier
constexpr int MAXNETPERS = 100;    // persons in the network (status) models
constexpr int MAXPARAM = 700;      // optimiser parameters
constexpr int MAXSTACK = 6;        // matrices on the creation language's stack
constexpr int MAXPERMFILES = 999;  // permutation files
constexpr int NAMELEN = 8;         // variable and effect names
constexpr int LABELLEN = 45;       // effect labels
constexpr int MAXCOEF = 100;       // coefficients of one model
constexpr int MAXPAIRS = 4950;     // coefficient pairs of 100 correlated variables
// The largest count of iterations, evaluations or permutations a question
// takes. The counters of a run add a pass, a bin or a round of the simplex to
// such a count in int arithmetic; this bound keeps every such sum far below
// 2^31 - 1, a run of this many steps on a small problem ends in minutes, and
// the count fits the 8 columns its question shows it in.
constexpr int MAXRUNCOUNT = 10000000;
// The largest value "What is the largest value KEBO should allow?" takes. The
// logistic fits take a coefficient whose predictor's range times its size
// passes this value as tending to infinity; a fitted probability is formed
// from exp() of the linear predictor, which overflows past 709.78, so a larger
// allowance would let a kept coefficient make the fit's probabilities NaN.
constexpr double MAXBIGBETA = 700.0;

}  // namespace kebo
