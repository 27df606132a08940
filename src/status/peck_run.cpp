#include "status/peck_run.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/questions.h"
#include "fit/simplex.h"
#include "lines/blockit.h"
#include "lines/partopts.h"
#include "matrix/printers.h"
#include "matrix/view.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "status/monte_carlo_dialogue.h"
#include "status/peck_fit.h"
#include "status/peck_fit_dialogue.h"
#include "status/peck_results_print.h"
#include "status/peck_state.h"
#include "status/peck_tables.h"
#include "status/peck_tables_print.h"
#include "status/person_scores.h"
#include "status/stores.h"

namespace kebo {

namespace {

// A starting status this close to 0 becomes START_STATUS, so that the
// simplex's multiplicative steps move every coordinate.
constexpr double SMALL_START = 1.0;
constexpr double START_STATUS = static_cast<double>(0.1f);
// The tone that ends the run's dialogue.
constexpr Tone SETTINGS_DONE[] = {{100, 200}};

bool group_model(int model) { return model == 4 || (model >= 6 && model <= 9); }

bool yes(YesNo a) { return a == YesNo::YES; }

// A yes/no question on the screen (YESNO); the log gets LOG_TEXT and the
// answer when LOG_TEXT is given.
YesNo ask(std::string_view question, std::string_view LOG_TEXT = {}) {
  con().screen(free_form(question));
  return YESNO([&](const std::string& typed) {
    if (!LOG_TEXT.empty()) con().log(free_form(LOG_TEXT, typed));
  });
}

int width_of(long long v, int least) { return std::max(least, static_cast<int>(std::to_string(v).size())); }

// The run's dialogue: TRIALPAR, and the Monte Carlo settings when Y answers
// "Monte Carlo Simulation?" (PTMONTE).
bool run_dialogue(MonteRun& monte) {
  Console& c = con();
  c.screen(free_form("Are you doing something unusual like Monte Carlo "));
  const YesNo unusual = ask("simulations or using trial parameters? (CR=no)");
  if (!yes(unusual)) {
    PARTOPTS.PTMONTE = false;
    return false;
  }
  const YesNo answer = ask("Monte Carlo Simulation?", "Monte Carlo Simulation? ");
  if (yes(answer)) PARTOPTS.PTMONTE = true;
  if (answer == YesNo::NO) PARTOPTS.PTMONTE = false;
  bool trial = false;
  if (!PARTOPTS.PTMONTE) {
    const std::string question[] = {"Use fake parameters?"};
    CHGDFLT(question, 1, trial);
  } else {
    monte_dialogue(monte);
  }
  c.screen(free_form("Done with settings."));
  c.play(SETTINGS_DONE);
  return trial;
}

// The partitioning choice. Returns PARTNOW.
bool partition_choice(int model, bool batch, bool quiet, int n) {
  if (model == 5) {
    // The partial-order model always fits a partition of its own network.
    bool change = false;
    if (!quiet) change = yes(ask("Change Partitioning Options? (default=No)"));
    if (change || (batch && !rule_given(PARTOPTS))) GETBINFO(n);
    return true;
  }
  if (group_model(model) || batch) return false;
  con().screen(free_form("Partion matrix first? (default no)."));
  const YesNo a =
      YESNO([](const std::string& typed) { con().log(free_form("Partition first? (default no). ", typed)); });
  if (a != YesNo::YES) return false;
  if (yes(ask("Change Partitioning Options? (default=No)"))) GETBINFO(n);
  return true;
}

// Moves the statuses A(1..n) by one constant so that A(n) = 1.0 (the odds
// depend on differences only), so a packing that fixes A(n) keeps them.
void last_at_one(double* A, int n) {
  const double d = 1.0 - A[n - 1];
  for (int i = 0; i < n; ++i) A[i] += d;
}

void keep_parameters(const StatusParams& P) {
  PECKRUN.BINT = P.BINT;
  PECKRUN.CASYM = P.CASYM;
  PECKRUN.BTWNPARAM = P.BTWNPARAM;
  PECKRES.GPM = P.GPM;
  PECKRES.GPB = P.GPB;
  PECKRES.GPC = P.GPC;
  PECKRES.WINGPB = P.WINGPB;
}

// What the results step receives of one fit.
PeckFitOutcome make_outcome(const PeckCall& C, int model, bool partnow, int nlpow, const FitRecord& R,
                            const StatusTables& T, PeckFitWork& W, bool groups) {
  PeckFitOutcome o;
  o.NETNUM = C.NETNUM;
  o.MODEL = model;
  o.MENU = switch_model(C.MODEL) == model ? C.MODEL : model;
  o.NLPOW = partnow ? nlpow : 0;
  o.NOBS = R.NOBS;
  o.PROB = PECKWORK.PROB.data();
  o.GRAD = PECKWORK.GRAD.data();
  PeckRowTables& tables = W.tables();
  o.DERIV2 = tables.DERIV2.empty() ? nullptr : tables.DERIV2.data();
  o.LD = tables.LD;
  o.PROB3 = tables.PROB3.empty() ? nullptr : tables.PROB3.data();
  o.DERIV3 = tables.DERIV3.empty() ? nullptr : tables.DERIV3.data();
  o.LD3 = tables.LD3;
  o.PATTERN = R.ROWS && !tables.DERIV2.empty() ? &tables.PATTERN : nullptr;
  o.THREE = &tables.THREE;
  o.IERR = R.IERR;
  o.GPRESULTS = C.GPRESULTS;
  o.MISSPCT = C.MISSPCT;
  o.PARTNOW = partnow;
  o.GPKNOWN = groups;
  o.LLNULL = T.LLNULL;
  o.FRET = R.FRET;
  o.RESULTS = C.RESULTS;
  o.DERIVROWS = C.DERIVROWS;
  return o;
}

// Starting statuses from the wins and losses of the network in PECKCOM.
void starting_statuses(StatusParams& P, int* rawscr, int n) {
  RANKEM(P.APARAM.data(), rawscr);
  for (int i = 1; i < n; ++i) {
    double& a = P.APARAM[static_cast<std::size_t>(i - 1)];
    if (std::abs(a) < SMALL_START) a = START_STATUS;
  }
  P.BTWNPARAM = PECKRUN.BTWNPARAM;
}

// A Monte Carlo run: each data set generated, partitioned and scored, and,
// when asked, fitted as the partial-order model with its results, then
// recorded in MONTE.SAV; the summary closes the run. Returns whether a data
// set was fitted; APARAM gets the statuses of the last data set.
bool monte_carlo_run(const PeckCall& C, MonteRun& run, double* APARAM) {
  PeckCom& pc = PECKCOM;
  Console& con_ = con();
  constexpr int PARTIAL_ORDER = 5;
  StatusParams P;
  std::array<int, NETDIM> rawscr{}, position{};
  std::array<double, NETDIM> truth{};
  PeckFitWork W;
  W.kept = C.TABLES;
  bool fitted = false;
  int n = 0;
  while (monte_next(run, truth.data())) {
    n = pc.NPERS;
    for (int i = 0; i < n; ++i) position[static_cast<std::size_t>(i)] = i + 1;
    P = StatusParams{};
    starting_statuses(P, rawscr.data(), n);
    if (PECKOPTS.ECHODATA) {
      con_.log(free_form("DATA MATRIX:"));
      con_.log(free_form());
      INTMATDUMP(pc.MATRIX.data(), NETDIM, n, n, false, pc.GROUP.data(), /*CONSOLE=*/false);
    }
    int nlpow = 0;
    BLOCKIT(VectorView<const int>(rawscr.data(), n), /*FIRSTCALL=*/true, nlpow,
            MatrixView<const int>(pc.MATRIX.data(), NETDIM, n, n), n, VectorView<int>(pc.GROUP.data(), n),
            MatrixView<int>(pc.CMAT.data(), NETDIM, n, n), VectorView<int>(pc.LASTGP.data(), NETDIM));
    const MonteScore score = monte_evaluate(run);
    if (!run.SET.FIT) {
      monte_record(run, score, nullptr);
      continue;
    }
    pc.OVERFLOW = false;
    pc.OVFNOTED = false;
    set_model_switch(PARTIAL_ORDER);
    PeckResultsSummary summary;
    if (!any_counted_pair()) {
      con_.both(free_form("No pair of data set", run.STATE.D, "can be counted; it is not fitted."));
      monte_record(run, score, &summary);
      continue;
    }
    FitRecord R;
    fit_ordinary(P, W, /*ASK=*/false, /*QUIET_WAIT=*/true, /*FIXED_B_ASKED=*/false, R);
    fitted = true;
    StatusTables T;
    if (R.ROWS) {
      status_tables(PARTIAL_ORDER, P, PECKWORK.PARAM.data(), rawscr.data(), false, PECKRUN.MSLOPE, W.odds(), T);
      TablesPrintInput in;
      in.P = &P;
      in.PECKEGO = position.data();
      in.NETNUM = run.STATE.D;
      in.USEIDNUM = false;
      in.PRTPRED = PECKOPTS.PRTPRED;
      in.IND = PECKOPTS.INDSCORE ? C.IND : nullptr;
      print_status_tables(T, in);
    }
    keep_parameters(P);
    PeckCall call = C;
    call.MODEL = PARTIAL_ORDER;
    call.NETNUM = run.STATE.D;
    call.MISSPCT = 0.0;
    bool ierr = false;
    summary = PECKRESULTS(make_outcome(call, PARTIAL_ORDER, true, nlpow, R, T, W, false), ierr);
    monte_record(run, score, &summary);
  }
  if (n > 0) std::copy(P.APARAM.begin(), P.APARAM.begin() + n, APARAM);
  return fitted;
}

}  // namespace

bool PECK(const PeckCall& C, double* APARAM) {
  PeckCom& pc = PECKCOM;
  Console& con_ = con();

  // Entry settings.
  pc.PMISS = C.MISSVAL;
  SIMPFLAGS.POSCLAMP = true;
  PARTOPTS.PTBATCH = C.BATCH;
  // The least-Q* rule of an earlier command is forgotten; within a command the
  // options held at its first network stay.
  if (C.UNUSUAL) PARTOPTS.MINQAGG = false;
  SIMPFLAGS.LSDEBUG = false;
  pc.HANDLOVF = C.HANDLE;
  SIMPFLAGS.SETRACE = PECKOPTS.PRTSEFRM;
  const bool quiet = C.BATCH && !C.UNUSUAL;  // a batch run asks nothing after its first network

  // The network; model 12 leaves its ego out, with the ego's id and group code.
  std::array<int, NETDIM> who{}, ego{}, codes{};
  int n = 0;
  for (int i = 1; i <= C.N && n < NETDIM; ++i) {
    if (C.MODEL == 12 && i == C.EGOPOS) continue;
    who[static_cast<std::size_t>(n)] = i;
    ego[static_cast<std::size_t>(n)] = C.PECKEGO[i - 1];
    codes[static_cast<std::size_t>(n)] = C.GPKNOWN && C.INGROUP != nullptr ? C.INGROUP[i - 1] : 0;
    ++n;
  }
  const int missing_cell = static_cast<int>(C.MISSVAL);
  pc.MATRIX.fill(missing_cell);
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) {
      const int i = who[static_cast<std::size_t>(a - 1)];
      const int j = who[static_cast<std::size_t>(b - 1)];
      pc.matrix(a, b) = C.INMATRIX[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * NETDIM];
    }
  }
  pc.NPERS = n;
  con_.both(edit("(1X,'Analysis of network number ',I" + std::to_string(width_of(C.NETNUM, 2)) + ")", C.NETNUM));
  if (n < 2) {
    con_.both(free_form("Network", C.NETNUM, "has fewer than two persons; it is not fitted."));
    return false;
  }

  // The model this network is fitted with, and whether group codes take part.
  int model = switch_model(C.MODEL);
  bool groups = C.GPKNOWN;
  if (groups) {
    bool ierr = false;
    CHECKGPS(codes.data(), n, pc.NUMGP, PECKOPTS.USEIDNUM, ego.data(), pc.LASTGP.data(), model, ierr);
    if (ierr) {
      con_.log(free_form("********** WARNING ************"));
      con_.log(free_form("There are not persons from two groups present"));
      if (!PECKOPTS.FITBASIC) {
        con_.log(free_form("Fitting skipped"));
        return false;
      }
      con_.log(free_form("Group Model Suppressed"));
      model = model == 8 ? 1 : 0;
      groups = false;
    }
  } else if (group_model(model)) {
    con_.screen(free_form("No group information read"));
    model = model == 8 ? 1 : 0;
  }

  bool trial = false;
  MonteRun monte;
  if (!C.BATCH || C.UNUSUAL)
    trial = run_dialogue(monte);
  else
    PARTOPTS.PTMONTE = false;
  if (PARTOPTS.PTMONTE) return monte_carlo_run(C, monte, APARAM);

  StatusParams P;
  std::array<int, NETDIM> rawscr{};
  starting_statuses(P, rawscr.data(), n);

  if (PECKOPTS.ECHODATA) {
    con_.log(free_form("DATA MATRIX:"));
    con_.log(free_form());
    INTMATDUMP(pc.MATRIX.data(), NETDIM, n, n, groups, pc.GROUP.data(), /*CONSOLE=*/false);
  }

  const bool partnow = partition_choice(model, C.BATCH, quiet, n);
  bool firstcall = true;
  int nlpow = 0;
  bool fitted = false;
  PeckFitWork W;
  W.kept = C.TABLES;
  for (;;) {
    bool reduced = false;
    if (partnow) {
      const int before = firstcall ? n : nlpow;
      BLOCKIT(VectorView<const int>(rawscr.data(), n), firstcall, nlpow,
              MatrixView<const int>(pc.MATRIX.data(), NETDIM, n, n), n, VectorView<int>(pc.GROUP.data(), n),
              MatrixView<int>(pc.CMAT.data(), NETDIM, n, n), VectorView<int>(pc.LASTGP.data(), NETDIM));
      reduced = nlpow < before;
    }

    pc.OVERFLOW = false;
    pc.OVFNOTED = false;
    set_model_switch(model);
    if (!any_counted_pair()) {
      con_.both(free_form("No pair of network", C.NETNUM, "can be counted; it is not fitted."));
      break;
    }

    FitRecord R;
    if (!trial) {
      fit_ordinary(P, W, /*ASK=*/!C.BATCH, /*QUIET_WAIT=*/C.BATCH, /*FIXED_B_ASKED=*/!quiet, R);
    } else {
      trial_parameters(P, PECKRUN.MSLOPE);
    }
    fitted = true;

    StatusTables T;
    if (trial || R.ROWS) {
      status_tables(model, P, PECKWORK.PARAM.data(), rawscr.data(), groups, PECKRUN.MSLOPE, W.odds(), T);
      TablesPrintInput in;
      in.P = &P;
      in.PECKEGO = ego.data();
      in.NETNUM = C.NETNUM;
      in.USEIDNUM = PECKOPTS.USEIDNUM;
      in.GROUPS = groups;
      in.PRTPRED = PECKOPTS.PRTPRED;
      in.TRIAL = trial;
      in.IND = PECKOPTS.INDSCORE ? C.IND : nullptr;
      print_status_tables(T, in);
    }
    keep_parameters(P);
    if (trial) break;  // no fit: nothing for the results step

    if (C.RESULTS_STEP) C.RESULTS_STEP(make_outcome(C, model, partnow, nlpow, R, T, W, groups));

    // A further reduction of the lines of power, fitted again from this fit's statuses.
    if (!partnow || !reduced) break;
    bool again = pc.PORDFLG && PARTOPTS.STOPATN && PARTOPTS.NSTOPLIN < nlpow;
    if (!again && model == 5 && nlpow > 2 && !quiet) again = yes(ask("Continue Reduction of Matrix? (default=No)"));
    if (!again) break;
    firstcall = false;
    last_at_one(P.APARAM.data(), n);
  }
  if (fitted) std::copy(P.APARAM.begin(), P.APARAM.begin() + n, APARAM);
  return fitted;
}

}  // namespace kebo
