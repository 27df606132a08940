/*
 * Runs a console dialogue that walks through the analysis settings and writes each answer straight
 * into the shared option structures, so a later question can depend on an earlier answer. The
 * common defaults come first, then the analysis questions, the debug section and the stopping
 * rule, and last a few console habits. A question that does not apply is skipped, and its setting
 * keeps the value it had. Values worked out from the answers, such as the semi-partialling mode,
 * are set as soon as their questions are done. The settings are saved once, after the last
 * question.
 */
#include "app/qap_defaults.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/qap_state.h"
#include "console/choose_var.h"
#include "console/messages.h"
#include "console/questions.h"
#include "console/readers.h"
#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "qap/defaults.h"

namespace kebo {

namespace {

constexpr int ANSWER_WIDTH = 45;  // characters of a typed number

// The question is taken by value so that a braced list at the call becomes a named vector, whose
// length then gives CHGDFLT its line count. FLAG is passed by reference, so the answer lands
// directly in the caller's setting.
void yes_no(std::vector<std::string> lines, bool& FLAG) { CHGDFLT(lines, static_cast<int>(lines.size()), FLAG); }

// Reads one character after " ? " and copies it into the log.
char ask_char() {
  con().screen_open(" ? ");
  const char c = con().read_char();
  con().log(free_form(std::string(1, c)));
  return c;
}

// Only y or Y opens the section; any other key leaves at once with every debug setting as it was.
void debug_section() {
  con().screen(free_form("************** DEBUG SECTION ****************"));
  con().both(free_form("Do you want to change debug settings?"));
  const char c = ask_char();
  if (c != 'y' && c != 'Y') return;
  yes_no({"Debug multiple regression routine?"}, MAINOPTS.DEBUGREG);
  yes_no({"Debug negative binomial routine?"}, QAP.DEBUGNB);
  yes_no({"Debug poisson routine?"}, QAP.DEBUGPOIS);
  yes_no({"Debug data reading (this debug setting saved)?"}, MAINOPTS.DEBUGREAD);
  yes_no({"Debug permutation routine?"}, QAP.DEBUGPERM);
  // The two follow-up questions depend on the answer just given; with permutation debugging off,
  // LISTDYADS and WRITEPERM keep their earlier values.
  if (QAP.DEBUGPERM) {
    yes_no({"List dyadic permutations in addition to person?"}, QAP.LISTDYADS);
    yes_no({"Write permutations to file?"}, QAP.WRITEPERM);
  }
  // Asked only when both regression and permutation debugging are off. If either is on, DUMPPERM
  // is left alone, not cleared.
  if (!MAINOPTS.DEBUGREG && !QAP.DEBUGPERM) yes_no({"Dump results of each permuted regression?"}, QAP.DUMPPERM);
  yes_no({"Debug non-consecutive fixing & reverse routines?"}, MAIN.DEBUGFIX);
  yes_no({"Print results of each permutation to log file?"}, QAP.PERMPRINT);
  yes_no({"Debug correlation and association routines?"}, QAP.DEBUGCORR);
  con().both(free_form("ISML Routine Information Level: 0 (none), 1  (basic) or 2 (verbose)"));
  con().both(free_form("Current :", GLMOPTS.IMSLLEV));
  con().screen_open(" ? ");
  const std::string answer = con().read_text(ANSWER_WIDTH);
  con().log(free_form(" ? ", answer));
  READINT(GLMOPTS.IMSLLEV, answer);
  con().screen(free_form("************** END DEBUG SECTION ****************"));
}

// Shows the present critical values, if there are some, and reads a new list into CRITVALS with
// its count in NCRIT. It can switch CRITFOCUS off again, so the caller must not assume that the
// focus is still on afterwards.
void critical_values() {
  MainOpts& m = MAINOPTS;
  if (m.NCRIT >= 1) {
    con().both(free_form("Current values:"));
    // At most 20 values are copied for display, however large NCRIT is.
    std::vector<EditValue> values(m.CRITVALS.begin(), m.CRITVALS.begin() + std::min(m.NCRIT, 20));
    std::string layout = "(1x,  (F5.4,1x))";
    // Fills the two blanks at offset 4 of the layout with the repeat count in a field of two. With
    // NCRIT = 3 the layout becomes "(1x, 3(F5.4,1x))", which prints three values on one line.
    layout.replace(4, 2, format_I(m.NCRIT, 2));
    con().both(edit(layout, values));
  }
  con().both(free_form("Specify critical test values:"));
  // Critical values are p-values: a line holding one outside 0 (left out) to
  // 1 is refused and asked again.
  READREALS(std::span<double>(m.CRITVALS.data(), m.CRITVALS.size()), static_cast<int>(m.CRITVALS.size()), m.NCRIT,
            CRITICAL_VALUE);
  // Keeps the rule that a focus on critical tests needs at least one critical value.
  if (m.NCRIT < 1) {
    con().both(free_form("Turning off critical test focus due to lack of critical values."));
    m.CRITFOCUS = false;
  }
}

// Chooses between a fixed number of permutations and a variable one. A key other than F or V, in
// either case, keeps the present choice. The fixed branch returns after its count, so the
// tolerance, the minimum and maximum, and the critical-test settings stay untouched for a later
// switch back to variable.
void stopping_rule() {
  MainOpts& m = MAINOPTS;
  con().screen(free_form("Fixed Permutations or Variable? (F/V)"));
  con().screen(free_form(m.VARPERM ? "(default=variable)" : "(default=fixed)"));
  con().screen_open(" ? ");
  const char c = con().read_char();
  con().log(free_form(std::string("Fixed Permutations or Variable? (F/V) ") + c));
  if (c == 'F' || c == 'f') m.VARPERM = false;
  if (c == 'V' || c == 'v') m.VARPERM = true;

  // Counts and the tolerance out of their range are refused and asked again.
  if (!m.VARPERM) {
    // The prompt is a lambda so that ask_within can repeat it whole, current value included, when
    // an answer is refused.
    ask_within(
        [&] {
          con().both(edit("(1X,'Number of permutations currently: ',I10)", m.NFIXPERM));
          std::string answer = con().read_text(ANSWER_WIDTH);
          con().log(free_form(answer));
          return answer;
        },
        m.NFIXPERM, RUN_COUNT);
    return;
  }
  ask_within(
      [&] {
        con().both(edit("(1X,'Tolerance for p-values currently: ',F10.9)", m.PERMTOL));
        con().screen_open(" ? ");
        std::string answer = con().read_text(ANSWER_WIDTH);
        con().log(free_form(answer));
        return answer;
      },
      m.PERMTOL, POSITIVE);
  CHANGEINTDEF("Minimum number of permutations?", m.MINPERM, RUN_COUNT);
  // Tests the minimum as it stands after the question above: at 50 the question is skipped and
  // WAITZERO keeps its value, at 51 it is asked.
  if (m.MINPERM > 50) yes_no({"Wait for minimum number only if p-val=0?"}, m.WAITZERO);
  CHANGEINTDEF("Absolute maximum number of permutations?", m.MAXPERM, RUN_COUNT);
  yes_no({"Ignore intercept and fixed effect coefficients?"}, m.IGNCONST);
  yes_no({"Focus only on critical tests?"}, m.CRITFOCUS);
  if (m.CRITFOCUS) critical_values();
  yes_no({"Print QAP permutation/convergence info to log file?"}, m.PERMLOG);
}

}  // namespace

void qap_defaults_dialogue() {
  MainOpts& m = MAINOPTS;
  COMDEF(DATAOPTS.MISSVAL, m.BYNAME, GLMOPTS.INFOPT, GLMOPTS.MAXIT, GLMOPTS.CONVTOL, m.STARTMETHOD, MODOPTS.HANDLE,
         MODOPTS.BIGBETA, INVOPTS.WARN, GLMOPTS.RESFILE, GLMOPTS.ALTLOG, m.ALTPOS, /*RESFILE_UNUSED=*/"QAP");
  // MAINOPTS keeps the user's preference, while MAIN holds what applies to the present data: a
  // preference of true still gives false here when the data set has no names.
  MAIN.BYNAME = m.BYNAME && DATASET.HAVENAMES;

  if (m.ALTPOS) yes_no({"Use parameter values as convergence criterion", "instead of likelihood?"}, m.PARMCONV);
  yes_no({"Enable use of STRUCTURAL effects?"}, m.USESTRUCT);
  yes_no({"Enable use of combinations from menu?"}, m.USECOMB);
  yes_no({"Are Data Symmetric?"}, m.SYMMETRIC);
  yes_no({"Perform two-tailed test instead of one-tailed?"}, m.TWO_TAIL);

  yes_no({"Do some Double Semi-Partiallying?"}, MAIN.DSP_SOME);
  if (MAIN.DSP_SOME) {
    yes_no({"Do DSP for only one variable at a time?"}, MAIN.DSP_ONE_AT_A_TIME);
    if (MAIN.DSP_ONE_AT_A_TIME) yes_no({"Do DSP for only non-significant variables?"}, MAIN.DSP_NONSIGNIFICANT);
  }
  // Folds the three answers into one mode: 0 for none, 1 for all together, 2 for one variable at a
  // time, 3 for one at a time and only the non-significant ones. DSP_SOME must be tested first,
  // because the other two flags may still hold answers from an earlier run. For example, yes, yes,
  // no gives 2.
  if (!MAIN.DSP_SOME) {
    MAIN.DSPMODE = 0;
  } else if (!MAIN.DSP_ONE_AT_A_TIME) {
    MAIN.DSPMODE = 1;
  } else {
    MAIN.DSPMODE = MAIN.DSP_NONSIGNIFICANT ? 3 : 2;
  }

  yes_no({"In case of permutation with unidentifiable solution", "due to lack of variance on an independent variable,",
          "Should KEBO eliminate the variable or skip the ", "Permutation (default)--type Y to eliminate varible."},
         m.DROP_VAR);
  yes_no({"For underidentified fixed effects model, ", "automate removal of redundant variables?"}, DATAOPTS.AUTODROP);
  if (DATAOPTS.AUTODROP) yes_no({"Use same parameterization for fixed effects models?"}, DATAOPTS.SAMEPAR);
  // Skipped only when redundant variables are dropped automatically without the same
  // parameterization. With AUTODROP off the question is asked whatever SAMEPAR still holds.
  if (!(DATAOPTS.AUTODROP && !DATAOPTS.SAMEPAR)) yes_no({"Print fixed group parameters?"}, DATAOPTS.PRTFIX);

  yes_no({"Constrain permutations within groups?"}, m.CONSTRAIN);
  if (m.CONSTRAIN) {
    const int nvars = DYADSTOR.NVARS;
    // The names start at element 1 of CAPSNAME, so the span skips element 0 and covers exactly
    // nvars names.
    std::span<const std::string> names(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(nvars));
    int choice = 0;
    bool ierr = false;
    bool logged = false;
    CHOOSE1VO(names, choice, ierr, nvars, "constraint", logged, /*SLOT2=*/false,
              Choose1Offer{.ALIASES = DATASET.READ_NAMES});
    // The block variable is kept by name. EXIT leaves it as it was; with
    // none, the constraint cannot apply.
    if (!ierr) {
      choose_block_variable(choice);
    } else if (block_variable() == 0) {
      clear_block_constraint("no block variable was chosen.");
    }
  }

  yes_no({"For correlation routine, listwise as opposed to pairwise deletion?"}, m.LISTWISE);
  yes_no({"For chi-square and odds ratio test, print tables? "}, m.TABLES);
  if (m.TABLES) {
    yes_no({"Here print row percentages?"}, QAP.ROWPCT);
    yes_no({"Here print column percentages?"}, QAP.COLPCT);
    yes_no({"And print expected frequencies?"}, QAP.SHOWEXP);
  }
  yes_no({"If data weighted, are dependent variables aggregated?"}, m.AGGREGATED);
  yes_no({"Automatically add constant to linear models?"}, MODOPTS.CONSTANT);
  // Only a notice: MODOPTS.CONSTANT itself stays false, so the user's answer still stands for
  // other models.
  if (GLMOPTS.ALTLOG && !MODOPTS.CONSTANT) {
    con().both(free_form("NOTE: If you do a logistic regression with alternate routine, a constant will be added."));
  }
  yes_no({"Compress data into weighted form for GLM models?"}, m.COMPRESSDATA);
  yes_no({"Enable addition of random error to IVs?"}, m.ADD_ERROR);

  debug_section();
  stopping_rule();

  // Constrained permutations always use the faster method; the setting keeps
  // the user's own answer for the permutations without the constraint.
  if (!m.CONSTRAIN) yes_no({"Use faster (but less random) permutation method?"}, m.FASTPERM);
  yes_no({"Print dot for each permutation done?"}, m.PERMDOT);
  yes_no({"Beep when analysis is complete?"}, m.BEEP);
  yes_no({"Give current path in prompt?"}, m.PATHPROMPT);
  yes_no({"Assume unrecognized command is DOS?"}, m.ASSUMEDOS);
  con().screen(free_form("*** END OF SETTINGS ***"));
  // Must stay after the last question, since an answer given later would miss the saved settings.
  SAVESETS();
  CUTEBEEP();
}

}  // namespace kebo
