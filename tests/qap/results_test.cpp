/*
 * Prints regression results with DUMPRESULTS and compares the captured screen and log lines with
 * expected text, column by column. ResultFixture owns the arrays and a ResultBlock that points
 * into them; a test fills these, sets the switches and makes one call. Standard-error mode reads
 * estimates, errors, Z and p from COEF, while least squares and permutation mode print the
 * estimates in B, the latter with p-values from COUNTS. Coefficients are packed in printing order:
 * chosen variables, constant, group effects, then the distribution parameter. The console has to
 * exist before the call for its text to be captured.
 */
#include "qap/results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

// The block r holds plain pointers to the other members. A copy of the fixture would still point
// into the original, and a vector whose storage moves has to be hooked up again.
struct ResultFixture {
  VarFlags ivdo{}, reverse{};
  std::array<std::string, MAXVARS + 1> names;
  std::array<bool, MAXCOEF + 1> colgone{};
  GroupList gpstack{};
  std::vector<double> coef = std::vector<double>(MAXCOEF * 4, 0.0);
  std::vector<double> b = std::vector<double>(MAXCOEF, 0.0);
  std::vector<double> prange = std::vector<double>(MAXCOEF, 0.0);
  PValueCounts counts;
  ResultBlock r;
  ResultFixture() {
    r.IVDO = &ivdo;
    r.REVERSE = &reverse;
    r.VARNAME = &names;
    r.COLGONE = &colgone;
    r.GPSTACK = &gpstack;
    r.COEF = coef.data();
    r.B = b.data();
    r.PRANGE = prange.data();
    r.COUNTS = &counts;
  }
  // COEF is stored by columns, MAXCOEF rows each, for estimate, standard error, Z and p; k counts
  // from 1. For k = 2 the estimate is at element 1 and its standard error at 1 + MAXCOEF.
  void set_coef(int k, double est, double se, double z, double p) {
    coef[k - 1] = est;
    coef[k - 1 + MAXCOEF] = se;
    coef[k - 1 + 2 * MAXCOEF] = z;
    coef[k - 1 + 3 * MAXCOEF] = p;
  }
};

TEST(Results, StandardErrorModeWithNamesGroupsAndLikelihood) {
  ScriptConsole sc;
  ResultFixture f;
  f.r.NVARS = 3;
  // Variable 2 is the dependent one and not chosen, so coefficient 2 belongs to variable 3,
  // coefficient 3 to the constant and coefficient 4 to group 4. The reversed variable is marked
  // with an asterisk.
  f.ivdo[1] = f.ivdo[3] = true;
  f.reverse[3] = true;
  f.r.HAVENAMES = true;
  f.names[1] = "DIST";
  f.names[2] = "TIES";
  f.names[3] = "KIN";
  f.r.DVVAR = 2;
  f.r.MODEL = 0;
  f.r.FIXEFF = f.r.PRTFIX = true;
  f.gpstack[1] = 4;
  // The last group is the reference: it prints as zero and takes no coefficient, so two groups
  // need only one.
  f.gpstack[2] = 8;
  f.r.NGPDO = 2;
  f.set_coef(1, 0.5, 0.25, 2.0, 0.0455);
  f.set_coef(2, -1.25, 0.5, -2.5, 0.0124);
  f.set_coef(3, 2.0, 0.1, 20.0, 0.0);
  f.set_coef(4, 0.3, 0.2, 1.5, 0.1336);
  f.r.GLMFLAG = true;
  f.r.LL = -10.0;
  f.r.NCOEFEST = f.r.NCOEFSENT = 4;
  f.r.NVALID = 25;
  double pval = -1.0;
  DUMPRESULTS(f.r, pval);
  // R: pchisq(20, 20, lower.tail = FALSE) = 0.45792971 (df = 25 - 4 - 1).
  const Lines screen = {"  *** REGRESSION PARAMETERS ***",
                        " DIST      coefficient=     0.50000. S.E.=     0.25000 Z=   2.000 p=.0455",
                        " KIN     * coefficient=    -1.25000. S.E.=     0.50000 Z=  -2.500 p=.0124",
                        " constant coefficient=     2.00000. S.E.=     0.10000 Z=  20.000 p=.0000",
                        " Effect for group   4:      0.30000. S.E.=     0.20000 Z=   1.500 p=.1336",
                        " Effect for group   8:      0.00000 (reference)",
                        " Final Likelihood:           -10.000000",
                        " -2LH Chi-Sq:    20.00000 at     20 df => p=0.457930",
                        " Valid N:   25",
                        "  ---------------------------"};
  EXPECT_EQ(sc.screen_lines(), screen);
  Lines log = screen;
  // The log differs from the screen by one line after the heading, which names the dependent
  // variable and the model.
  log.insert(log.begin() + 1, " Analying TIES     using Poisson model");
  EXPECT_EQ(sc.log_lines(), log);
  // The returned value is the p-value of the chi-square line: -2 times -10 is 20, on 20 degrees of
  // freedom.
  EXPECT_NEAR(pval, 0.45792971, 1e-6);
}

TEST(Results, PermutationModeNumberedWithEliminatedVariableAndRanges) {
  ScriptConsole sc;
  ResultFixture f;
  f.r.NVARS = 4;
  f.ivdo[1] = f.ivdo[2] = f.ivdo[4] = true;
  // Variable 2 is chosen but eliminated, so it gets a message in its place and uses up no
  // coefficient: B(2) and count 2 belong to variable 4.
  f.colgone[2] = true;
  f.r.MODEL = 6;
  f.r.QAPMODE = true;
  f.r.VARPERM = true;
  f.prange[0] = 0.02;
  f.r.NUNDER = 7;
  f.r.FIXEFF = f.r.PRTFIX = true;
  f.gpstack[1] = 2;
  f.gpstack[2] = 5;
  f.gpstack[3] = 6;
  f.r.NGPDO = 3;
  f.b = {0.75, -0.125, 3.5, 0.1, -0.2};
  f.b.resize(MAXCOEF);
  // Assigning and resizing the vector may move its storage, so the block needs the new address.
  f.r.B = f.b.data();
  // The p-values are num/den: 3/10 = 0.3 for variable 1, 10/10 = 1 for the constant, 1/4 and 0/4
  // for groups 2 and 5. A zero denominator, as for variable 4, prints a point instead of a
  // quotient.
  const double num[] = {3, 0, 10, 1, 0}, den[] = {10, 0, 10, 4, 4};
  for (int k = 1; k <= 5; ++k) {
    f.counts.PNUM(1, k) = num[k - 1];
    f.counts.PDEN(1, k) = den[k - 1];
  }
  f.r.NVALID = 40;
  double pval = -1.0;
  DUMPRESULTS(f.r, pval);
  EXPECT_EQ(
      sc.screen_lines(),
      (Lines{"  *** REGRESSION PARAMETERS ***", " IV#  1  coefficient=     0.75000  p-value=0.30000   range=0.02000",
             " Variable  2 eliminated for lack of variance.", " IV#  4  coefficient=    -0.12500  p-value=      .",
             " constant coefficient=     3.50000  p-value=1.00000",
             " Effect for group   2:      0.10000-- p-value=0.25000",
             " Effect for group   5:     -0.20000-- p-value=0.00000", " Effect for group   6:      0.00000 (reference)",
             " (These p-values are basically meaningless.)", " and          7 permutations led to underidentification.",
             " Valid N:   40", "  ---------------------------"}));
  EXPECT_EQ(pval, 0.0);
}

TEST(Results, LeastSquaresConstantOnlyWithOneGroup) {
  ScriptConsole sc;
  ResultFixture f;
  f.r.FIRSTFIT = true;
  f.r.MODEL = 6;
  // With no variable chosen the constant is the first coefficient. COEF stays at zero, so the 1.5
  // on the screen shows that the estimate comes from B.
  f.b[0] = 1.5;
  f.r.FIXEFF = f.r.PRTFIX = true;
  f.gpstack[1] = 3;
  // A single group is its own reference, so no group coefficient is read.
  f.r.NGPDO = 1;
  f.r.NVALID = 9;
  double pval = 0.125;
  DUMPRESULTS(f.r, pval);
  EXPECT_EQ(sc.screen_lines(), (Lines{"  *** REGRESSION PARAMETERS ***", " constant coefficient=     1.50000",
                                      " Effect for group   3:      0.00000 (reference)", " Valid N:    9",
                                      "  ---------------------------"}));
  EXPECT_EQ(sc.log_lines()[0], " Finished first multiple regression");
  // Without a likelihood to test, the caller's value comes back unchanged.
  EXPECT_EQ(pval, 0.125);
}

TEST(Results, NegativeBinomialOverdispersionNoteAndWarning) {
  ScriptConsole sc;
  ResultFixture f;
  f.r.NVARS = 1;
  f.ivdo[1] = true;
  f.r.HAVENAMES = true;
  f.names[1] = "EXPO";
  f.r.MODEL = 11;
  // Marks the first variable as the offset, which adds the note after its name.
  f.r.OFFCOL = 1;
  f.set_coef(1, 0.2, 0.1, 2.0, 1.0);
  f.set_coef(2, 0.5, 0.05, 10.0, 0.0123);
  f.set_coef(3, -0.5, 0.25, -2.0, 0.0455);
  f.r.CONVERGED = false;
  f.r.GLMFLAG = true;
  f.r.LL = -3.75;
  // Two coefficients estimated out of three sent in bring up the warning and the numbered message.
  // The degrees of freedom use the estimated count: 6 - 2 - 1 = 3, where the sent count would give
  // 2.
  f.r.NCOEFEST = 2;
  f.r.NCOEFSENT = 3;
  f.r.NVALID = 6;
  double pval = 0.0;
  // Coefficient 3 is the logged distribution parameter, printed once as it stands and once through
  // exp.
  DUMPRESULTS(f.r, pval);
  // exp(-0.5) = 0.6065307; R: pchisq(7.5, 3, lower.tail = FALSE) = 0.05755845 (df = 6 - 2 - 1).
  EXPECT_EQ(testing::trimmed_lines(sc.screen_lines()),
            (Lines{"  *** REGRESSION PARAMETERS ***",
                   " EXPO     (offset) coefficient=     0.20000. S.E.=     0.10000 Z=   2.000 p=1.0000",
                   " constant coefficient=     0.50000. S.E.=     0.05000 Z=  10.000 p=.0123",
                   " Distribution parameter (logged)=    -0.50000. S.E.=     0.25000 Z=  -2.000 p=.0455",
                   " Distribution parameter (not logged)=     0.60653",
                   " Note: the fit stopped at its iteration limit; the estimates are those of the last iteration.",
                   " Final Likelihood:            -3.750000",
                   " WARNING!  Number of estimated coefficients=  2did not equal number of coefficients sent in=  3",
                   testing::trimmed(testing::numbered_line(61, "Model probably underidentified.")),
                   " -2LH Chi-Sq:     7.50000 at      3 df => p=0.057558", " Valid N:    6",
                   "  ---------------------------"}));
  EXPECT_NEAR(pval, 0.05755845, 1e-6);
}

TEST(Results, PermutationOverdispersionPValueOfOneFitsItsField) {
  // Counts 5 of 5: p-value 1, in the F7.5 field of the other p-values;
  // exp(-0.25) = 0.7788008 by hand.
  ScriptConsole sc;
  ResultFixture f;
  f.r.NVARS = 1;
  f.ivdo[1] = true;
  f.r.MODEL = 11;
  f.r.QAPMODE = true;
  f.b[0] = 0.5;
  f.b[1] = 1.0;
  f.b[2] = -0.25;
  const double num[] = {2, 0, 5}, den[] = {4, 4, 5};
  for (int k = 1; k <= 3; ++k) {
    f.counts.PNUM(1, k) = num[k - 1];
    f.counts.PDEN(1, k) = den[k - 1];
  }
  f.r.NVALID = 12;
  double pval = -1.0;
  DUMPRESULTS(f.r, pval);
  const Lines screen = sc.screen_lines();
  // The iterators below reach five lines in, which would be undefined on a shorter vector, so the
  // test stops here if lines are lacking.
  ASSERT_GE(screen.size(), 5U);
  EXPECT_EQ(Lines(screen.begin() + 1, screen.begin() + 5),
            (Lines{" IV#  1  coefficient=     0.50000  p-value=0.50000",
                   " constant coefficient=     1.00000  p-value=0.00000",
                   " Kappa overdispersion parameter=    -0.25000.  p-value=1.00000",
                   " Distribution parameter (not logged)=     0.77880"}));
}

TEST(Results, AStandardErrorPValueOfOnePrintsAsANumber) {
  // F5.4 holds every p-value below 0.99995 as before; one that rounds to 1
  // (1.0000 needs six columns) widens its field, which ends the line, instead
  // of printing asterisks. The fields by hand.
  struct Case {
    double p;
    const char* shown;
  };
  // The boundary lies at 0.99995: 0.99994 rounds to .9999, while 0.99995 rounds up to 1.0000. The
  // last case equals MISSVAL and prints a point.
  const Case cases[] = {{0.0, ".0000"},     {0.0455, ".0455"}, {0.5, ".5000"},   {0.99994, ".9999"},
                        {0.99995, "1.0000"}, {1.0, "1.0000"},   {-99.0, "    ."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    for (bool group : {false, true}) {
      ScriptConsole sc;
      ResultFixture f;
      f.r.MISSVAL = -99.0;
      f.r.NVARS = 1;
      f.r.MODEL = 0;
      f.r.NVALID = 4;
      // Without a constant, coefficient 1 is the group effect or the variable, and coefficient 2
      // the distribution parameter.
      f.r.CONSTANT = false;
      if (group) {
        // A fixed-effects model printing its group effect, and the
        // distribution parameter of the negative binomial model.
        f.r.MODEL = 11;
        f.r.FIXEFF = f.r.PRTFIX = true;
        f.r.NGPDO = 2;
        f.gpstack[1] = 3;
        f.gpstack[2] = 5;
        f.set_coef(1, 0.5, 0.25, 2.0, c.p);
        f.set_coef(2, -0.5, 0.25, -2.0, c.p);
      } else {
        f.ivdo[1] = true;
        f.set_coef(1, 0.5, 0.25, 2.0, c.p);
      }
      double pval = 0.0;
      DUMPRESULTS(f.r, pval);
      const Lines screen = sc.screen_lines();
      const std::string tail = std::string(" p=") + c.shown;
      const long ending =
          std::count_if(screen.begin(), screen.end(), [&](const std::string& l) { return l.ends_with(tail); });
      // The group case has two p-values, for group 3 and for the distribution parameter; group 5
      // is the reference and prints none. Matching the end of the line also proves that nothing
      // follows the widened field.
      EXPECT_EQ(ending, group ? 2 : 1);
    }
  }
}

TEST(Results, MissingEstimatesPrintAsPoints) {
  ScriptConsole sc;
  ResultFixture f;
  f.r.NVARS = 1;
  f.ivdo[1] = true;
  f.r.MODEL = 0;
  f.r.CONSTANT = false;
  // The missing code, NaN and infinity all count as no value.
  f.set_coef(1, -99.0, std::nan(""), INFINITY, -99.0);
  f.r.NVALID = 3;
  double pval = 0.0;
  DUMPRESULTS(f.r, pval);
  // The second point after the estimate is the fixed full stop that follows each coefficient in
  // this mode. The variable number is also one column narrower here than in permutation mode.
  EXPECT_EQ(sc.screen_lines()[1], " IV# 1  coefficient=           .. S.E.=           . Z=       . p=    .");
}

}  // namespace
}  // namespace kebo
