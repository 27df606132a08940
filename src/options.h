// The saved settings and the option groups that routines read directly. Each
// struct has reset(), which restores its built-in values; the settings file
// (data/settings.*) reads and writes them here, so no subsystem reaches upward
// for a setting. Settings without a built-in value of their own start false,
// 0 or empty. Values written as static_cast<double>(...f) are single-precision
// constants widened to double, as the program has always held them.
#pragma once

#include <array>

namespace kebo {

// Overflow handling, largest allowed value, automatic constant, page length.
struct ModOpts {
  bool HANDLE = false;     // "Should KEBO try to handle all overflows?"
  double BIGBETA = 100.0;  // "What is the largest value KEBO should allow?"
  bool CONSTANT = true;    // "Automatically add constant to linear models?"
  int PAGELEN = 25;        // lines per screen page of every paged listing (not saved)
  void reset() { *this = ModOpts{}; }
};
extern ModOpts MODOPTS;

// Fitting options of the regression-type models.
struct GlmOpts {
  int MAXIT = 30;                                // iteration limit of the iterative fits
  int INFOPT = 0;                                // 0: infinite estimates removed; 1: not
  double CONVTOL = static_cast<double>(0.001F);  // convergence criterion of those fits
  int IMSLLEV = 0;                               // print level of the numerical library
  bool RESFILE = false;                          // write regression results to file
  bool SPLIT = false;                            // p* models: each group separately
  bool ALTLOG = false;                           // alternative logistic routine
  double LOGLIK = 0.0;                           // log-likelihood of the last fit (not saved)
  void reset() { *this = GlmOpts{}; }
};
extern GlmOpts GLMOPTS;

// The print-all-warnings switch.
struct InvOpts {
  bool WARN = false;  // "Should KEBO print all warnings?"
  void reset() { *this = InvOpts{}; }
};
extern InvOpts INVOPTS;

// Status-model options.
struct PeckOpts {
  bool ECHODATA = true;   // echo the data to the log
  bool INDSCORE = false;  // write individual scores to file
  bool ADJDF = true;      // adjust the degrees of freedom when underidentified
  bool PRTSEFRM = false;  // print the formation of the standard errors
  bool PRTPRED = true;    // print predicted probabilities
  bool PRTDERIV = false;  // print the matrix of derivatives
  int CGMAXIT = 400;      // iterations of the conjugate-gradient minimiser
  bool USEIDNUM = true;   // refer to persons by their overall identifier
  bool FITBASIC = false;  // fit the basic model when the requested one cannot be fit
  void reset() { *this = PeckOpts{}; }
};
extern PeckOpts PECKOPTS;

// Settings of the simplex minimiser. (Its vertex table is work storage, not a
// setting: each driver owns a SimplexTable of fit/nelder_mead.h.)
struct SimpOpts {
  int DS_ITER = 3000;                             // largest number of objective evaluations of the simplex
  double DS_TOL = static_cast<double>(1.0E-11f);  // tolerance of the simplex and conjugate gradients
  bool SIMPTRC = false;                           // "Print out simplex every 20 iterations?"
  bool FOLLOW = false;                            // "Print beginning and ending simplex?" (read by nothing)
  bool SIMPQUIET = false;  // the p* module's "Suppress printout of extra simplex information?" (not saved)
  void reset() { *this = SimpOpts{}; }
};
extern SimpOpts SIMPOPTS;

// Spring-layout rules and constants of the network pictures.
struct LayoutOpts {
  double TENSA = 1.0;  // spring tension a + b*N^c
  double TENSB = 0.0;
  double TENSC = 1.0;
  double LENA = 0.0;  // spring length a + b*N^c
  double LENB = 1.5;
  double LENC = 0.5;
  double SPRPOW = 2.0;    // "Power of spring?"
  double SLOWFAC = 6.5;   // "Slowing factor?"
  double POWINC = 0.0;    // "Increase in power of spring?"
  int MAXCOLL = 10;       // "Maximum number of collisions?"
  double COMPRESS = 6.0;  // "Compression of spring?"
  void reset() { *this = LayoutOpts{}; }
};
extern LayoutOpts LAYOUT;

// The main program's own saved settings (the data file's name, its record
// and variable counts and the diagonal flag stay with the data set).
struct MainOpts {
  bool VARPERM = false;                          // variable stopping rule (else fixed number)
  int NFIXPERM = 3000;                           // permutations of a fixed run
  double PERMTOL = static_cast<double>(0.005F);  // tolerance of the variable rule
  bool SYMMETRIC = false;                        // symmetric data: one row per pair
  bool DROP_VAR = false;                         // drop a variable left without variance
  bool BYNAME = true;                            // choose variables and groups by name
  bool ECHOLOG = false;                          // MAKE: echo data to the log
  bool COMPRESSDATA = false;                     // compress data into weighted form
  bool PERMLOG = false;                          // permutation information to the log
  bool IGNCONST = true;                          // variable rule ignores intercept and fixed effects
  bool AGGREGATED = true;                        // weighted data: dependent variables aggregated
  bool ISCHOICE = true;                          // MAKE: data are choices, not rankings
  bool FASTPERM = false;                         // faster permutation method
  double ARROWLEN = 1.5;                         // arrow length of the pictures
  double ARROWWID = 20.0;                        // arrow width of the pictures
  bool CRITFOCUS = true;                         // variable rule focuses on critical tests
  std::array<double, 20> CRITVALS = {static_cast<double>(0.05F), static_cast<double>(0.01F)};
  int NCRIT = 2;                                // critical values in use, 0 to 20
  bool USEMDS = false;                          // MAKE: scaling for placement
  int RESERVED27 = 0;                           // carried through the settings file unchanged
  bool BEEP = true;                             // beep when an analysis is complete
  int MAXPERM = 75000;                          // largest number of permutations
  bool LISTWISE = false;                        // listwise deletion in correlations
  bool LOGLIKP = true;                          // chi-square p-values from the log-likelihood
  bool TABLES = false;                          // print chi-square and odds-ratio tables
  bool USEBOING = true;                         // MAKE: Boing for 2-D placement
  bool TWO_TAIL = false;                        // two-tailed tests
  bool DEBUGREG = false;                        // debug the regression routines
  bool MENUONCE = false;                        // STRUCTURE: print the effect menu once
  int STARTMETHOD = 1;                          // start values: 1 OLS, 2 random, 3 uniform, 4 last fit
  bool USESIMPLEX = false;                      // STRUCTURE: simplex-based fitting
  bool DEBUGREAD = false;                       // debug data reading
  int MINPERM = 500;                            // least number of permutations
  bool WAITZERO = true;                         // wait for the minimum only if a p-value is 0
  bool USESTRUCT = false;                       // enable structural effects
  bool USECOMB = false;                         // enable combinations from the menu
  bool CONSTRAIN = false;                       // constrain permutations within blocks
  int BLOCKVAR = 0;                             // variable that gives each person's block
  bool ZEROMISS = false;                        // STRUCTURE: missing as zero in matrix operations
  bool ALTPOS = false;                          // alternative Poisson routine
  bool PARMCONV = false;                        // parameter change as convergence criterion
  bool PERMDOT = true;                          // a dot for each permutation
  bool ADD_ERROR = false;                       // enable random error added to variables
  double ERRPARM = static_cast<double>(0.05F);  // error generation parameter
  bool MASK = false;                            // mask variable for the random error
  bool PATHPROMPT = true;                       // current path in the main-menu prompt
  bool ASSUMEDOS = false;                       // unrecognised command lines go to the shell
  bool CONFIDENCE = false;                      // count pairwise differences of coefficients
  double MINMOVE = 4.0;                         // spring layout: minimum move
  int NMOVE = 3;                                // spring layout: nodes moved at once
  bool USENODENAMES = false;                    // pictures: use node names
  bool MENU = true;                             // lettered menus instead of command words
  bool FIXALL = false;                          // square every mis-shaped group without asking
  void reset() { *this = MainOpts{}; }
};
extern MainOpts MAINOPTS;

// Restores every option group to its built-in values.
void reset_all_options();

}  // namespace kebo
