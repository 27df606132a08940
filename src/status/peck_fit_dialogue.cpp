/*
 * Runs one status-model fit at the console, or takes typed parameters in place of a fit. A fit
 * packs start values into PECKWORK.PARAM, minimises there by simplex or conjugate gradients,
 * reports the outcome, then evaluates the gradient and the probability rows at the result and
 * unpacks it into the named parameters. Typed values go the other way: they are read into the
 * named parameters, shifted to meet the fixed statuses and packed into the same vector. The fixed
 * b of model 3 passes from one network to the next through PECKRUN.FIXEDB.
 */
#include "status/peck_fit_dialogue.h"

#include <optional>
#include <string>

#include "console/messages.h"
#include "console/questions.h"
#include "fit/simplex.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "status/conjugate_dialogue.h"
#include "status/fit_end.h"
#include "status/fold_dialogue.h"
#include "status/gradient.h"
#include "status/peck_state.h"
#include "status/prob_rows.h"
#include "status/stores.h"

namespace kebo {

namespace {

// Model 3 in a batch run after its first network: the b typed before, told
// in the log as at the first network.
class KeptFixedB : public ConsoleFoldDialogue {
 public:
  double fixed_b() override {
    con().log(free_form("Fitting model with fixed intercept"));
    con().log(free_form("Fixing b to ", PECKRUN.FIXEDB));
    return PECKRUN.FIXEDB;
  }
};

// Asks for the fixed b and stores the answer in PECKRUN, where KeptFixedB finds it for later
// networks.
class AskedFixedB : public ConsoleFoldDialogue {
 public:
  double fixed_b() override {
    PECKRUN.FIXEDB = ConsoleFoldDialogue::fixed_b();
    return PECKRUN.FIXEDB;
  }
};

// The caller puts the question on the screen first; here only the log gets it, together with the
// letter typed. The letter's case is kept, so callers test both cases.
char ask_letter(std::string_view question_log) {
  const char c = con().read_char();
  con().log(free_form(question_log, std::string(1, c)));
  return c;
}

// Without ASK the method comes from PECKRUN.METHODCH. Either way, a letter other than S or s means
// conjugate gradients.
bool simplex_chosen(bool ASK) {
  if (!ASK) return PECKRUN.METHODCH == 'S' || PECKRUN.METHODCH == 's';
  con().screen(free_form("Method to use (C=Conjugate gradient; S=Simplex) ?"));
  con().screen_open(" ? ");
  const char c = ask_letter("Method to use (C=Conjugate gradient;S=Simplex) ");
  return c == 'S' || c == 's';
}

// PARAM is both the start and the result of a pass, so a restart builds its new simplex around the
// best vertex of the pass before. R is rewritten by each pass, and its iteration count and error
// flag therefore describe the last one only.
void simplex_road(bool ASK, FitRecord& R, PeckFitWork& W) {
  PeckCom& pc = PECKCOM;
  double* PARAM = PECKWORK.PARAM.data();
  // With nobody to ask, a pass that reaches its evaluation limit ends there instead of waiting for
  // an answer.
  const SimplexKeepGoing keep = ASK ? SimplexKeepGoing(simplex_keep_going_dialogue) : simplex_stop_at_limit;
  for (;;) {
    R.IERR = false;
    SIMPFLAGS.POSCLAMP = false;
    const SimplexPass pass = simplex_pass(PARAM, pc.NFREE, pc.BFIXFLG, SIMPOPTS.DS_ITER, SIMPOPTS.DS_TOL, keep, W);
    R.IERR = pass.IERR;
    // Stopping at the limit by choice is no error, yet the tolerance was not met, so SHORT also
    // covers the case where IERR is clear.
    R.SHORT = pass.IERR || pass.STOPPED;
    R.ITER = pass.ITER;
    con().screen("");
    for (int i = 1; i <= pc.NFREE; ++i) {
      con().screen(edit_result("(1X,'Parameter #',I2,':',5X,F7.3)", i, PARAM[i - 1]));
    }
    con().screen(edit("(1X,'Log-likelihood: ',F10.4)", pass.VALUE));
    if (R.IERR) {
      con().screen(free_form("ERROR with routine"));
      con().log(free_form("ERROR with simplex routine"));
    }
    R.FRET = pass.VALUE;
    if (!ASK) break;
    con().screen_open(free_form("Restart algorithm?") + "\n ? ");
    const char c = ask_letter("Restart algorithm? ");
    if (c != 'y' && c != 'Y') break;
  }
}

void outcome_lines(const FitRecord& R) {
  const PeckCom& pc = PECKCOM;
  con().log(edit("(1X,'Final likelihood: ',F12.5)", R.FRET));
  // A handled overflow is told even when the last evaluation did not need
  // the shrink: OVERFLOW tells of that evaluation only.
  if (pc.OVERFLOW || (pc.HANDLOVF && pc.OVFNOTED)) {
    // With handling off, this branch can only be reached with OVERFLOW set; with handling on,
    // OVFNOTED alone is enough.
    if (!pc.HANDLOVF) {
      con().screen(free_form("Stopped due to overflow"));
      con().log(free_form("Stopped due to overflow, probably some perfect fit"));
    } else {
      con().screen(free_form("Handled overflow."));
      con().log(free_form("Handled overflow"));
    }
  }
  if (!R.IERR && !R.SHORT) {
    con().log(free_form("Converged at iteration: ", R.ITER));
  } else {
    con().log(free_form("Stopped, at iteration ", R.ITER));
    con().both(free_form(FIT_SHORT));
  }
}

// What the gradient at the end and the data say of the estimates.
void end_lines(const FitRecord& R, const FitEnd& E) {
  if (E.STATUSES_RUN_OFF) con().both(free_form(FIT_STATUSES_RUN_OFF));
  if (E.B_NO_EQUAL) con().both(free_form(FIT_B_NO_EQUAL));
  if (E.B_ALL_EQUAL) con().both(free_form(FIT_B_ALL_EQUAL));
  // A large gradient is to be expected when the fit ended early, which has already been told, so
  // this line is kept for fits reported as converged.
  if (E.GRADIENT_FAR && !R.IERR && !R.SHORT) con().both(free_form(FIT_GRADIENT_FAR));
}

// One number typed after `prompt`; an empty or unreadable answer keeps VALUE.
void read_number(const std::string& prompt, double& VALUE) {
  con().screen_open(prompt);
  const std::string answer = con().read_line();
  // Only spaces are trimmed, and an answer of nothing but spaces counts as empty.
  const auto first = answer.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const auto last = answer.find_last_not_of(' ');
  const std::optional<double> v = read_free_value(std::string_view(answer).substr(first, last - first + 1));
  if (v) VALUE = *v;
}

// Moves the entries i of V(1..N) that IN selects by one constant so that entry LAST becomes 1.0.
template <class Pred>
void shift_to_one(double* V, int N, Pred IN, int LAST) {
  // The shift is taken before the loop because entry LAST is usually among those moved. For 0.2,
  // 0.5, 0.7 with LAST = 3 it is 0.3, giving 0.5, 0.8, 1.0 with the differences unchanged.
  const double d = 1.0 - V[LAST - 1];
  for (int i = 1; i <= N; ++i) {
    if (IN(i)) V[i - 1] += d;
  }
}

std::string person_prompt(int i) { return edit_line("(1X,'Person ',I2,' ? ',$)", i); }
std::string group_prompt(const char* layout, int g) { return edit_line(layout, g); }

}  // namespace

// The order of steps matters: the start vector sets NFREE, which the minimisers and the table
// sizes use, and the outcome lines read the overflow flag before the odds are evaluated again.
void fit_ordinary(StatusParams& P, PeckFitWork& W, bool ASK, bool QUIET_WAIT, bool FIXED_B_ASKED, FitRecord& R) {
  PeckCom& pc = PECKCOM;
  double* PARAM = PECKWORK.PARAM.data();
  R = FitRecord{};
  AskedFixedB asked;
  KeptFixedB kept;
  // Both objects serve every model, but fixed_b() is called only under BFIXFLG. The cast gives the
  // two pointers a common type.
  start_vector(P, PARAM, FIXED_B_ASKED ? static_cast<FoldDialogue*>(&asked) : &kept);
  const bool simplex = simplex_chosen(ASK);
  R.IERR = false;
  if (simplex) {
    simplex_road(ASK, R, W);
  } else {
    con().log(free_form("Using Conjugate Gradient Technique...."));
    PECK_FRPRMN(PARAM, pc.NFREE, CG_FTOL, R.ITER, R.FRET, R.IERR, PECKOPTS.CGMAXIT, SIMPOPTS.DS_TOL, W.cg, QUIET_WAIT);
    con().end_screen_line();  // the row of progress marks
    // An overflow without handling stops the minimiser short of a minimum.
    if (pc.OVERFLOW && !pc.HANDLOVF) R.IERR = true;
    R.SHORT = R.IERR;
  }
  outcome_lines(R);

  // W.odds() is the conjugate gradient objective's own storage, so this may run only once the
  // minimiser is done with it.
  DFUNC(PARAM, PECKWORK.GRAD.data(), nullptr, W.odds());
  end_lines(R, fit_end(PECKWORK.GRAD.data(), pc.NFREE));
  // On this early return R.ROWS is not set and P is not unpacked; the fitted values are then in
  // PECKWORK.PARAM only.
  if (!hold_rows(W, pc.NPERS, pc.NFREE)) {
    ALLERR(ALLOC_FAILED, R.IERR, "dfunc2");
    return;
  }
  PeckRowTables& T = W.tables();
  ThirdRows third{T.PROB3.data(), T.DERIV3.data(), T.LD3};
  // Without the shortcut every fill clears the whole tables.
  if (!status_shortcuts().KEEP_TABLES) T.PATTERN.CLEAN = false;
  // The table's own extents are passed, not this fit's, since tables kept from a larger fit may
  // have more rows and columns than are needed now.
  DFUNC2(PARAM, T.DERIV2.data(), PECKWORK.PROB.data(), T.LD, T.NCOLD, R.NOBS, W.odds(), &third, &T.PATTERN);
  R.ROWS = true;
  const MissingPairs m = missing_pairs(pc.NPERS, R.NOBS);
  // For 5 persons there are 2*5*4 = 40 possible rows; with NOBS = 36 this reports 2 missing pairs,
  // or 10.0 per cent.
  if (m.count >= 1) {
    con().log(edit("(1X,'There were ',I3,' missing observations.')", m.count));
    con().log(edit("(1X,'which is ',F4.1,'% of total.')", m.percent));
  }
  // The minimisation worked on the vector alone, so P held its start values until now.
  PARAMUNFOLD(P, PARAM);
}

// Which questions are asked follows the model switches. Each one keeps the value already in P when
// the answer is empty, so P must hold sensible values on entry.
void trial_parameters(StatusParams& P, double& MSLOPE) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int G = pc.NUMGP;
  Console& c = con();
  c.screen(free_form("Input Parameters:"));
  if (!pc.WBFLG) {
    c.screen(free_form("Person Parameter"));
    for (int i = 1; i <= N; ++i) read_number(person_prompt(i), P.APARAM[static_cast<std::size_t>(i - 1)]);
    c.screen(free_form("Is this in double normalized form?"));
    if (YESNO([](const std::string&) {}) == YesNo::YES) {
      read_number("Value of M? ", MSLOPE);
      // The typed statuses are scaled by M, so 0.5 with M = 2 becomes 1.0. An empty answer scales
      // by the MSLOPE the caller passed in.
      for (int i = 0; i < N; ++i) P.APARAM[static_cast<std::size_t>(i)] *= MSLOPE;
    }
  } else {
    c.screen(free_form("WITHIN group parameters in person order"));
    for (int i = 1; i <= N; ++i) read_number(person_prompt(i), P.APARAM[static_cast<std::size_t>(i - 1)]);
    c.screen(free_form("BETWEEN group parameters in person order"));
    for (int i = 1; i <= N; ++i) read_number(person_prompt(i), P.BTWNPARAM[static_cast<std::size_t>(i - 1)]);
  }
  if (pc.ASYMFLG) {
    read_number("  Value of c? ", P.CASYM);
  } else if (pc.GPBCFLG) {
    for (int g = 1; g <= G; ++g) {
      read_number(group_prompt("(1X,'c parameter for group ',I2,'? ',$)", g), P.GPC[static_cast<std::size_t>(g - 1)]);
    }
  }
  if (pc.INDBFLG) {
    c.screen(free_form("Input Individual Propensities to Equality."));
    for (int i = 1; i <= N; ++i) read_number(person_prompt(i), P.BPARAM[static_cast<std::size_t>(i - 1)]);
  } else if (pc.GPBCFLG || pc.GPBFLG) {
    // Models 7 and 8 both keep their b by group in GPB; model 8's c values were read just above.
    for (int g = 1; g <= G; ++g) {
      read_number(group_prompt("(1X,'b parameter for group ',I2,'? ',$)", g), P.GPB[static_cast<std::size_t>(g - 1)]);
    }
  } else if (pc.WBGPBFLG) {
    for (int g = 1; g <= G; ++g) {
      read_number(group_prompt("(1X,'between gp b parameter for group ',I2,'? ',$)", g),
                  P.GPB[static_cast<std::size_t>(g - 1)]);
      read_number(group_prompt("(1X,'within gp b parameter for group ',I2,'? ',$)", g),
                  P.WINGPB[static_cast<std::size_t>(g - 1)]);
    }
  } else {
    read_number("  Value of b? ", P.BINT);
  }
  // The vector holds the last person's status at 1.0 (in model 4 each group's
  // last person's within status too). The odds depend on status differences
  // only, so the typed statuses move by one constant (per group) to meet it.
  if (N >= 1) {
    if (!pc.WBFLG) {
      shift_to_one(
          P.APARAM.data(), N, [](int) { return true; }, N);
    } else {
      shift_to_one(
          P.BTWNPARAM.data(), N, [](int) { return true; }, N);
      // Within statuses are compared only inside a group, so each group can have its own constant.
      // Typed values 0.3 and 0.6 in a group of two become 0.7 and 1.0.
      for (int g = 1; g <= G; ++g) {
        const int last = pc.lastgp(g);
        if (last >= 1 && last <= N)
          shift_to_one(
              P.APARAM.data(), N, [&, g](int i) { return pc.group(i) == g; }, last);
      }
    }
  }
  // Packing drops the fixed statuses, so the shifts must be done by now or the typed differences
  // would be lost. This call also sets NFREE.
  pack_typed(P, PECKWORK.PARAM.data());
}

}  // namespace kebo
