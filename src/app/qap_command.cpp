#include "app/qap_command.h"

#include <array>
#include <span>

#include "app/app_internal.h"
#include "app/qap_analysis.h"
#include "app/qap_defaults.h"
#include "app/qap_random_error.h"
#include "app/qap_state.h"
#include "console/choose_ivs.h"
#include "console/choose_var.h"
#include "console/choose_words.h"
#include "console/dialogue_memory.h"
#include "console/match_words.h"
#include "console/messages.h"
#include "console/questions.h"
#include "console/text.h"
#include "create/addstruct.h"
#include "create/menu_files.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "describe/moments.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"
#include "qap/check_dv.h"
#include "qap/group_choice.h"

namespace kebo {

QapCommandState QAPCOMMAND{NO_STORAGE};  // the start-up gives it its storage

namespace {

constexpr int NOT_ENOUGH_VARIABLES = 162;  // "Not enough valid variables for analysis."
constexpr int VARIABLE_INPUT_ERROR = 170;  // "Variable input error.  Try again."
constexpr int RANDOMIZED_AWAY = 50;        // "Randomization eliminated variance in dependent variable. ..."
constexpr int NAME_LENGTH = 8;             // names compared by the choosers
constexpr int HYPHENS_AFTER_COMBINATIONS = 45;
constexpr std::string_view DIVIDERS = " ,";  // names in an answer are separated by blanks or commas
constexpr int NDIVIDERS = 2;

// Where the dialogue goes after one pass of the analysis menu.
enum class Go { ANALYSIS_MENU, MAIN_MENU };

// The upper-case names of variables 1..N (all of the store's by default).
std::span<const std::string> variable_names(int N = -1) {
  if (N < 0) N = DYADSTOR.NVARS;
  return {DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(N)};
}

// Marks of variables 1..MAXVARS as choosers take them (entry I at [I-1]).
std::span<bool> marks(std::array<bool, MAXVARS + 1>& a) { return {a.data() + 1, static_cast<std::size_t>(MAXVARS)}; }

void message(int n) {
  bool ierr = false;
  ERRMESS(n, ierr);
}

// Step 1: the groups of the analyses. False when no group could be chosen
// (the store holds none that the load kept; the chooser has said "No valid
// groups selected for analysis."): the command ends there, since every
// analysis would run on no group.
bool choose_groups() {
  bool ierr = false;
  QAP.NGPDO = 1;
  OUTERCHOOSE(DYADSTOR.NGROUPS, QAP.SOMEGPS, MAIN.BYNAME, QAP.DOGROUP, DATASET.GROUPIN, QAP.GPSTACK, QAP.NGPDO, ierr,
              /*EMPTYALL=*/false);
  QAP.HAVEGROUPS = QAP.NGPDO >= 1;
  return QAP.HAVEGROUPS;
}

// Which remembered choice a single-variable question offers: the dependent
// and the pivotal variable share the second; the mask, offset and weight
// take the first, so that they do not displace the dependent variable.
enum class Slot { FIRST, SECOND };

// One variable by name for ROLE among variables 1..N (all of the store's by
// default). VALID (entry I at [I-1]), when given, marks the variables whose
// remembered name may be offered. False when the user left the choice.
bool choose_one(std::string_view role, int& v, bool& logged, Slot slot, int N = -1, std::span<const bool> VALID = {}) {
  if (N < 0) N = DYADSTOR.NVARS;
  bool ierr = false;
  CHOOSE1VO(variable_names(N), v, ierr, N, role, logged, /*SLOT2=*/slot == Slot::SECOND, Choose1Offer{.VALID = VALID, .ALIASES = DATASET.READ_NAMES});
  return !ierr;
}

// The chooser of the model's variables (steps 4 and 7): by names or one by
// one. IDV: the dependent variable (0 for none); ANNOUNCE_R: CHOOSEIVS shows
// the hint about reversed variables. LEFT (out): the user left the chooser.
int choose_variables(int IDV, bool ANNOUNCE_R, bool& LEFT) {
  int npick = 0;
  if (MAIN.BYNAME) {
    bool ierr = false, allpicked = false;
    CHOOSEWORDS(marks(QAP.IVDO), DYADSTOR.NVARS, variable_names(), ierr, IDV, QAP.HAVEPREV, marks(QAP.REVERSE), MAXVARS,
                /*MODE=*/4, allpicked, PAGELEN_SETTING, npick, DIVIDERS, NDIVIDERS, NAME_LENGTH,
                /*QUIETEMPTY=*/false, /*SLOT2=*/false, DATASET.READ_NAMES);
    LEFT = ierr;
  } else {
    bool ierr = ANNOUNCE_R;
    std::span<const std::string> names(DATASET.VARNAME.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
    CHOOSEIVS(std::span<bool>(QAP.IVDO.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS)), DYADSTOR.NVARS,
              DATASET.HAVENAMES, names, ierr, IDV,
              std::span<bool>(QAP.REVERSE.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS)), npick,
              /*MAXIV=*/MAXVARS);
    LEFT = ierr;
  }
  return npick;
}

// The dependent variable of DV models: its choice, its copy in DV and what
// the random error changed.
struct DependentVariable {
  int DVVAR = 0;
  bool LOGGED = false;
  std::vector<double> observed;  // DV as CHECKDV filled it from the chosen variable
};

// CHECKDV of variable v for MODEL into DV. False (with CHECKDV's message)
// when the variable does not fit the model.
bool check_dv(int v, int MODEL, bool LOGGED, std::vector<double>& DV) {
  DV.assign(static_cast<std::size_t>(MAXDYADS), DATAOPTS.MISSVAL);
  bool ierr = false, binary = false;
  double dvmin = 0, dvmax = 0;
  CHECKDV(DYADSTOR.vars.data(), MAXVARS, MAXDYADS, DV.data(), v, DATAOPTS.MISSVAL, DYADSTOR.NDYADS, MODEL, LOGGED, ierr,
          binary, dvmin, dvmax);
  return !ierr;
}

// Step 9: which variables receive random error, the mask and the parameter.
// Returns whether error is to be added.
bool random_error_choice() {
  con().both(free_form("Do you want to add error to a variable?"));
  if (!ASK(false)) return false;
  for (;;) {
    bool ierr = false, allpicked = false;
    int npick = 0;
    std::array<bool, MAXVARS + 1> reverse{};
    CHOOSEWORDS(marks(QAP.ADDERRDO), DYADSTOR.NVARS, variable_names(), ierr, /*IDV=*/0, QAPCOMMAND.ERRPREV,
                marks(reverse), MAXVARS, /*MODE=*/4, allpicked, PAGELEN_SETTING, npick, DIVIDERS, NDIVIDERS,
                NAME_LENGTH, /*QUIETEMPTY=*/false, /*SLOT2=*/true, DATASET.READ_NAMES);
    if (!ierr) break;
    message(VARIABLE_INPUT_ERROR);
  }
  for (;;) {
    CHGDFLT(std::array<std::string, 1>{"Do you want to use a mask variable here?"}, 1, MAINOPTS.MASK);
    if (!MAINOPTS.MASK) break;
    bool logged = false;
    if (choose_one("mask", QAP.MASKVAR, logged, Slot::FIRST)) break;
    message(VARIABLE_INPUT_ERROR);
  }
  CHANGEREALDEF("Current error generation parameter: ", MAINOPTS.ERRPARM);
  return true;
}

// Step 10: the variables of chosen combinations from "comb.mnu" join the
// independent variables. A missing or unreadable file, or a choice the user
// leaves, only ends the step.
void combinations(int DVVAR, int& NIV) {
  QapCommandState& S = QAPCOMMAND;
  const ResolvedName look = menu_file_look(COMBINATIONS_MENU);
  const std::string& file = look.name();
  ReadFile unit{ReadHolds::Choices};  // a menu: the run's own choices, no data
  bool ierr = false;
  OPENFILE(unit, look, ierr);
  if (ierr) return;
  MENUIN(S.COMB, unit, ierr, /*QUIET=*/false, file);
  if (ierr) return;
  con().both(std::string(HYPHENS_AFTER_COMBINATIONS, '-'));
  if (S.COMB.NMENU == 0) return;
  // The combination choice keeps the remembered answers of the variable
  // choosers as they were.
  const std::string remembered = DIALOGUE_MEMORY.words_slot[1];
  bool haveprev = false, allpicked = false;
  int npick = 0;
  std::array<bool, MAXMENU + 1> reverse{};
  S.COMBDO.fill(false);
  CHOOSEWORDS(std::span<bool>(S.COMBDO.data() + 1, MAXMENU), S.COMB.NMENU,
              std::span<const std::string>(S.COMB.CAPSMENU.data() + 1, static_cast<std::size_t>(S.COMB.NMENU)), ierr,
              /*IDV=*/0, haveprev, std::span<bool>(reverse.data() + 1, MAXMENU), S.COMB.NMENU, /*MODE=*/0, allpicked,
              PAGELEN_SETTING, npick, DIVIDERS, NDIVIDERS, NAME_LENGTH, /*QUIETEMPTY=*/true, /*SLOT2=*/true);
  DIALOGUE_MEMORY.words_slot[1] = remembered;
  if (ierr) return;
  for (int i = 1; i <= S.COMB.NMENU; ++i) {
    if (!S.COMBDO[static_cast<std::size_t>(i)]) continue;
    std::string known;
    std::vector<std::string> unknown;
    split_combination(S.COMB.PPROG[static_cast<std::size_t>(i)], variable_names(), DYADSTOR.NVARS, known, unknown);
    for (const std::string& word : unknown) {
      con().both(free_form("Combination " + shown_escaped(trimmed(S.COMB.PNAME[static_cast<std::size_t>(i)])) + " names " +
                           shown_escaped(word) +
                           ", which is not a variable now; it is left out."));
    }
    if (known.empty()) continue;
    std::string buffer = padded(known, DIALOGUE_LINE_WIDTH);
    int n = 0;
    SHIFTTEXT(buffer, DIALOGUE_LINE_WIDTH, n);
    std::string saveline;
    bool retry = false, all = false;
    int marked = 0;
    INNERCHOOSE(marks(QAP.IVDO), DYADSTOR.NVARS, variable_names(), ierr, DVVAR, marks(QAP.REVERSE), MAXVARS,
                /*MODE=*/4, all, PAGELEN_SETTING, marked, NAME_LENGTH, /*QUIETEMPTY=*/true, saveline, retry, buffer,
                RTRUELEN(buffer, DIALOGUE_LINE_WIDTH), /*TRUNC=*/false, NAME_LENGTH, DIVIDERS, NDIVIDERS);
    NIV += marked;
  }
}

// Step 11: the structural effects of "kebo.mnu" chosen and built on the
// dependent variable as temporary variables after the store's last one
// (ADDSTRUCT); FIRSTNEW (out) is the variable count before them. False when
// the file cannot be read or the user left the choice: back to the main menu.
bool structural_effects(int DVVAR, int& NIV, int& FIRSTNEW) {
  const ResolvedName look = menu_file_look(EFFECTS_MENU);
  const std::string& file = look.name();
  ReadFile unit{ReadHolds::Choices};
  bool ierr = false;
  OPENFILE(unit, look, ierr);
  if (ierr) return false;
  MENUIN(QAPCOMMAND.EFFECTS, unit, ierr, /*QUIET=*/true, file);
  if (ierr) return false;
  bool effprev = false;
  ADDSTRUCT(QAPCOMMAND.BUILDER, QAPCOMMAND.EFFECTS, effprev, QAP.HAVEPREV, QAP.REVERSE, NAMELEN, QAP.IVDO, NIV, DVVAR,
            QAP.DOGROUP, MAIN.DEBUGEXEC, DATASET.VARNAME, ierr, FIRSTNEW, MAINOPTS.ZEROMISS);
  return !ierr;
}

// The effect variables of step 11 are temporary: they leave the store when
// the analysis ends, and with them their marks, so that a variable made later
// at their place is not taken as chosen.
void drop_effects(int FIRSTNEW) {
  for (int v = FIRSTNEW + 1; v <= DYADSTOR.NVARS; ++v) {
    QAP.IVDO[static_cast<std::size_t>(v)] = false;
    QAP.REVERSE[static_cast<std::size_t>(v)] = false;
  }
  DYADSTOR.NVARS = FIRSTNEW;
}

// Step 14: the offset and the weight variable, among the variables below the
// random-error copies (a copy keeps no upper-case name of its own).
void offset_and_weights(QapChoice& C) {
  for (;;) {
    C.OFFVAR = 0;
    C.WTVAR = 0;
    bool use_offset = false;
    CHGDFLT(std::array<std::string, 1>{"Use one variable as offset? (default=No)"}, 1, use_offset);
    bool logged = false;
    if (use_offset && !choose_one("offset", C.OFFVAR, logged, Slot::FIRST, C.NVARSAVE)) {
      C.OFFVAR = 0;
      continue;
    }
    con().both(free_form("Are cases weighted? (default=No)"));
    if (ASK(false) && !choose_one("weight", C.WTVAR, logged, Slot::FIRST, C.NVARSAVE)) {
      C.WTVAR = 0;
      continue;
    }
    return;
  }
}

// Ends an analysis: the random-error copies are dropped, each variable gets
// back its role and DV its observed values.
void end_analysis(QapChoice& C, DependentVariable& D, const ErrorCopies& copies) {
  if (copies.empty()) return;
  undo_random_error(C.NVARSAVE, D.DVVAR, C.DVVAR, copies);
  for (const auto& [v, w] : copies) {
    if (C.PIVOTVAR == w) C.PIVOTVAR = v;
  }
  if (C.DVMODEL) C.DV = D.observed;
}

// The pivotal variable, an independent variable, follows its random-error
// copy as the other independent variables do.
void pivot_follows_copy(QapChoice& C, const ErrorCopies& copies) {
  for (const auto& [v, w] : copies) {
    if (C.PIVOTVAR == v && QAP.IVDO[static_cast<std::size_t>(w)]) C.PIVOTVAR = w;
  }
}

void mean_sd(const double* x, int n, double& mean, double& sd) {
  double var = 0.0;
  MEANSD(x, n, mean, sd, var, 0.0, /*USEMISS=*/false);
}

// Step 4 on: an association model's variables, then its analyses until the
// analysis menu returns.
Go association_model(QapChoice& C) {
  for (;;) {
    C.DVVAR = 0;
    C.NVARSAVE = DYADSTOR.NVARS;
    con().both(free_form("Input of variables:"));
    int n = 0;
    for (;;) {
      bool left = false;
      n = choose_variables(/*IDV=*/0, /*ANNOUNCE_R=*/true, left);
      if (left && MAIN.BYNAME) return Go::ANALYSIS_MENU;
      if (n < 2) {
        message(NOT_ENOUGH_VARIABLES);
        continue;
      }
      if (left) return Go::MAIN_MENU;
      if (n > MAX_ASSOCIATION_VARS) {
        con().both(free_form("At most " + std::to_string(MAX_ASSOCIATION_VARS) +
                             " variables can be analysed together (the counts hold 100 pairs); you chose " +
                             std::to_string(n) + ". Try again."));
        continue;
      }
      break;
    }
    C.NIV = n;
    if (run_qap_analysis(C) != AnalysisEnd::VARIABLES_AGAIN) return Go::ANALYSIS_MENU;
  }
}

// Steps 5 to 15 for a model with a dependent variable.
Go dependent_model(QapChoice& C) {
  DependentVariable D;
  // Step 5. A remembered name is offered only when the model can take it,
  // so that Enter never meets the same refusal again.
  std::array<bool, MAXVARS> fits{};
  for (int v = 1; v <= DYADSTOR.NVARS; ++v) {
    fits[static_cast<std::size_t>(v - 1)] = DV_FITS_MODEL(DYADSTOR.vars.data(), MAXVARS, MAXDYADS, v, DATAOPTS.MISSVAL,
                                                          DYADSTOR.NDYADS, C.MODEL);
  }
  const std::span<const bool> offerable(fits.data(), static_cast<std::size_t>(DYADSTOR.NVARS));
  for (;;) {
    if (!choose_one("dependent", D.DVVAR, D.LOGGED, Slot::SECOND, -1, offerable)) return Go::MAIN_MENU;
    if (check_dv(D.DVVAR, C.MODEL, D.LOGGED, D.observed)) break;
    fits[static_cast<std::size_t>(D.DVVAR - 1)] = false;  // a refused name is not offered again
  }
  C.DVVAR = D.DVVAR;
  C.LOGGED = D.LOGGED;
  C.DV = D.observed;
  // Step 6.
  if (C.MODEL == 1) {
    C.DISTPARM = 1.0;
    CHANGEREALDEF("Set distribution constant?", C.DISTPARM);
  }
  for (;;) {
    // Step 7.
    con().both(free_form("Input of Independent variables:"));
    bool left = false;
    C.NIV = choose_variables(D.DVVAR, /*ANNOUNCE_R=*/false, left);
    if (left) return Go::ANALYSIS_MENU;
    // Step 8.
    C.PIVOTVAR = 0;
    if (MAIN.DSPMODE == 1) {
      for (;;) {
        bool logged = false;
        // Only a chosen independent variable can be pivotal: the dependent
        // variable remembered in the same slot is not offered.
        const std::span<const bool> ivs(QAP.IVDO.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
        if (!choose_one("pivotal", C.PIVOTVAR, logged, Slot::SECOND, -1, ivs)) return Go::MAIN_MENU;
        if (QAP.IVDO[static_cast<std::size_t>(C.PIVOTVAR)]) break;
        message(VARIABLE_INPUT_ERROR);
        con().both(free_form("Variable must be among selected IVs."));
      }
    }
    // Steps 9 to 13, again from 9 when the error took the dependent
    // variable's variance.
    const auto ivdo = QAP.IVDO;
    const auto reverse = QAP.REVERSE;
    const int niv = C.NIV;
    ErrorCopies copies;
    int firstnew = DYADSTOR.NVARS;  // the variable count before the structural effects
    for (;;) {
      QAP.IVDO = ivdo;
      QAP.REVERSE = reverse;
      C.NIV = niv;
      const bool adderr = MAINOPTS.ADD_ERROR && random_error_choice();
      if (MAINOPTS.USECOMB) combinations(D.DVVAR, C.NIV);
      if (MAINOPTS.USESTRUCT && !structural_effects(D.DVVAR, C.NIV, firstnew)) return Go::MAIN_MENU;
      CHGDFLT(std::array<std::string, 1>{"Do fixed effects model?"}, 1, DATAOPTS.FIXEFF);
      C.NVARSAVE = DYADSTOR.NVARS;
      if (!adderr) break;
      copies.clear();
      C.DVVAR = D.DVVAR;
      apply_random_error(C.DVVAR, MAINOPTS.ERRPARM, MAINOPTS.MASK, mean_sd, copies);
      pivot_follows_copy(C, copies);
      if (C.DVVAR == D.DVVAR || check_dv(C.DVVAR, C.MODEL, D.LOGGED, C.DV)) break;
      message(RANDOMIZED_AWAY);
      end_analysis(C, D, copies);
      drop_effects(firstnew);
      copies.clear();
    }
    // Step 14.
    C.OFFVAR = 0;
    C.WTVAR = 0;
    if (offers_offset_and_weights(C.MODEL, C.GLMFLAG, GLMOPTS.ALTLOG)) offset_and_weights(C);
    // Step 15.
    const AnalysisEnd end = run_qap_analysis(C);
    end_analysis(C, D, copies);
    drop_effects(firstnew);
    if (end != AnalysisEnd::VARIABLES_AGAIN) return Go::ANALYSIS_MENU;
  }
}

// Step 3: the permutation question. False when the Monte Carlo mode was chosen.
bool permutation_question(QapChoice& C) {
  C.DOQAP = true;
  if (!MAIN.NETDATA || C.WRITEMODE) {
    C.DOQAP = false;
    return true;
  }
  con().both(free_form("QAP modeling done by default--type 'N' to override."));
  con().both(free_form("Monte Carlo simulations--type M"));
  con().screen_open(" ? ");
  const char c = con().read_char();
  con().log(free_form(" ? ", std::string(1, c)));
  if (c == 'n' || c == 'N') C.DOQAP = false;
  return !(c == 'm' || c == 'M');
}

}  // namespace

bool offers_offset_and_weights(int MODEL, bool GLMFLAG, bool ALTLOG) {
  if (!GLMFLAG) return false;
  if (MODEL == 13) return false;
  return !(MODEL == 3 && ALTLOG);
}

void split_combination(std::string_view PROGRAM, std::span<const std::string> CAPSNAME, int N, std::string& KNOWN,
                       std::vector<std::string>& UNKNOWN) {
  KNOWN.clear();
  UNKNOWN.clear();
  std::string word;
  auto finish = [&] {
    if (word.empty()) return;
    std::string name = upper(word);
    while (!name.empty() && name.back() == '*') name.pop_back();
    bool found = false;
    for (int v = 0; v < N && v < static_cast<int>(CAPSNAME.size()) && !found; ++v) {
      std::string cap = trimmed(CAPSNAME[static_cast<std::size_t>(v)]);
      const std::size_t blank = cap.find(' ');
      if (blank != std::string::npos) cap.resize(blank);
      if (cap.size() > static_cast<std::size_t>(NAME_LENGTH)) cap.resize(static_cast<std::size_t>(NAME_LENGTH));
      found = !name.empty() && upper(cap) == name;
    }
    if (found) {
      KNOWN += word + " ";
    } else {
      UNKNOWN.push_back(word);
    }
    word.clear();
  };
  for (char ch : PROGRAM) {
    if (ch == ' ' || ch == ',' || ch == '\t') {
      finish();
    } else {
      word += ch;
    }
  }
  finish();
}

void forget_qap_command() {
  QAPCOMMAND.ERRPREV = false;
  QAPCOMMAND.COMBDO.fill(false);
}

void qap_command() {
  QapCommandState& S = QAPCOMMAND;
  if (!choose_groups()) return;
  bool hastail = MAIN.HASTAIL;
  const std::string tail = trimmed(MAIN.COMTAIL);
  for (;;) {
    LINES(2);
    QapChoice C;
    bool chimode = false, lodds = false;
    int comnum = 0, action = 0;
    char answer = ' ';
    GET_MODEL(hastail, chimode, lodds, C.DVMODEL, C.NBFLAG2, C.GLMFLAG, C.NBFLAG1, C.WRITEMODE, comnum, MAINOPTS.MENU,
              MAINOPTS.PATHPROMPT, answer, S.WORD, tail);
    GETANALCOM(MAINOPTS.MENU, answer, comnum, C.MODEL, C.DVMODEL, C.GLMFLAG, C.WRITEMODE, MAINOPTS.LOGLIKP,
               MAINOPTS.ALTPOS, C.NBFLAG1, C.NBFLAG2, action);
    switch (action) {
      case ACTION_DEFAULTS:
        qap_defaults_dialogue();
        if (!choose_groups()) return;
        continue;
      case ACTION_GROUPS:
        if (!choose_groups()) return;
        continue;
      case ACTION_RETURN:
        return;
      case ACTION_BAD:
        hastail = false;
        continue;
      default:
        break;
    }
    if (!permutation_question(C)) {
      if (run_qap_monte_carlo(S.MC, C) == MonteCarloExit::MAIN_MENU) return;
      continue;
    }
    const Go go = C.DVMODEL ? dependent_model(C) : association_model(C);
    if (go == Go::MAIN_MENU) return;
  }
}

}  // namespace kebo
