#include "app/peck_command.h"

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "console/choose_var.h"
#include "console/messages.h"
#include "console/questions.h"
#include "console/typed_fields.h"
#include "console/readers.h"
#include "console/text.h"
#include "data/dyadstore.h"
#include "data/file_guard.h"
#include "data/filenames.h"
#include "data/loader.h"
#include "data/result_file.h"
#include "data/settings.h"
#include "kebo_limits.h"
#include "matrix/storage.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "platform/text_tokens.h"
#include "qap/check_dv.h"
#include "qap/defaults.h"
#include "qap/group_choice.h"
#include "spatial/bradley_terry.h"
#include "spatial/bradley_terry_dialogue.h"
#include "spatial/hierarchy_dialogue.h"
#include "spatial/space_driver.h"
#include "status/m12_statuses.h"
#include "status/peck_fit.h"
#include "status/peck_results_print.h"
#include "status/peck_run.h"
#include "status/stores.h"

namespace kebo {

PeckCommandState PECK_STATE;

namespace {

constexpr int ANSWER_WIDTH = 45;
constexpr int INVALID_MODEL = 141;
constexpr int TYPE_VARIABLES = 149;
constexpr int NOT_POSITIVE = 101;
constexpr int REDUCED = 135;

struct MenuLine {
  int number;
  const char* screen;
  const char* log;  // where it differs, else null
  bool groups_only;
};

constexpr MenuLine MENU[] = {
    {0, "(0) Symmetric Model, global parameters", nullptr, false},
    {1, "(1) Asymmetric Model, global parameters", nullptr, false},
    {2, "(2) Symmetric Model, individual b parameters", nullptr, false},
    {3, "(3) Symmetric Model, b fixed in advance", nullptr, false},
    {4, "(4) Symmetric Model, within/between group", "(4) Symmetric Model, within/between gp", true},
    {5, "(5) Partial Order Model", nullptr, false},
    {6, "(6) Symmetric Model, group slope differences", nullptr, true},
    {7, "(7) Symmetric Model, group b differences", nullptr, true},
    {8, "(8) Asymmetric Model, group b and c differences", nullptr, true},
    {9, "(9) Symmetric Model, within/between group b differences", nullptr, true},
    {10, "(10) Monte Carlo Tests", nullptr, false},
    {11, "(11) Bradley-Terry Model", nullptr, false},
    {12, "(12) All-but-ego symmetric", nullptr, false},
    {13, "(13) Combinatorial Hierarchy", nullptr, false},
    {14, "(14) Spatial Influence Model", nullptr, false},
    {15, "(15) Horizontal Spatial Influence Model", nullptr, false},
};

void yes_no(std::vector<std::string> lines, bool& FLAG) { CHGDFLT(lines, static_cast<int>(lines.size()), FLAG); }

std::span<const std::string> store_names() {
  return std::span<const std::string>(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
}

// One variable for `label`; false after EXIT. VALID (entry I at [I-1]), when
// given, marks the variables whose remembered name may be offered.
bool choose(int& var, std::string_view label, bool& logged, bool slot2, std::span<const bool> VALID = {}) {
  bool ierr = false;
  CHOOSE1VO(store_names(), var, ierr, DYADSTOR.NVARS, label, logged, slot2, Choose1Offer{.VALID = VALID, .ALIASES = DATASET.READ_NAMES});
  return !ierr;
}

// CHECKDV of variable `var` against model code `code`; false when refused.
bool check_variable(int var, int code, bool logged, std::vector<double>& copy, bool& binary, double& lo, double& hi) {
  DyadStor& st = DYADSTOR;
  copy.assign(static_cast<std::size_t>(MAXDYADS) + 1, 0.0);
  bool ierr = false;
  CHECKDV(st.vars.data(), MAXVARS, MAXDYADS, copy.data(), var, DATAOPTS.MISSVAL, st.NDYADS, code, logged, ierr, binary,
          lo, hi);
  return !ierr;
}

void show_menu(bool groups) {
  Console& c = con();
  c.screen(free_form("*** PECK MENU ***"));
  for (const MenuLine& m : MENU) {
    if (!m.groups_only || groups) c.screen(free_form(m.screen));
  }
  c.log(free_form("*** PECK MENU ***"));
  for (const MenuLine& m : MENU) {
    if (!m.groups_only || groups) c.log(free_form(m.log != nullptr ? m.log : m.screen));
  }
}

// "In short form (S) or long form (L)?": S or L (first letter, either case)
// sets the form; another answer keeps it.
void derivative_form(bool& LONGFORM) {
  Console& c = con();
  c.log_then_screen(free_form("In short form (S) or long form (L)?"));
  c.screen(free_form(LONGFORM ? "(default=long)" : "(default=short)"));
  c.screen_open(" ? ");
  const char a = c.read_char();
  c.log(free_form(" ? ", std::string(1, a)));
  if (a == 'S' || a == 's') LONGFORM = false;
  if (a == 'L' || a == 'l') LONGFORM = true;
}

void defaults_dialogue(PeckCommandState& s) {
  MainOpts& m = MAINOPTS;
  PeckOpts& p = PECKOPTS;
  COMDEF(DATAOPTS.MISSVAL, m.BYNAME, GLMOPTS.INFOPT, GLMOPTS.MAXIT, GLMOPTS.CONVTOL, m.STARTMETHOD, MODOPTS.HANDLE,
         MODOPTS.BIGBETA, INVOPTS.WARN, GLMOPTS.RESFILE, GLMOPTS.ALTLOG, m.ALTPOS, /*RESFILE_UNUSED=*/"PECK");
  MAIN.BYNAME = m.BYNAME && DATASET.HAVENAMES;
  AMDEF(SIMPOPTS.DS_TOL, SIMPOPTS.DS_ITER, SIMPOPTS.FOLLOW, SIMPOPTS.SIMPTRC);
  CHANGEINTDEF("Maximum iterations for Conjugate algorithm?", p.CGMAXIT, RUN_COUNT);
  yes_no({"Should KEBO echo the data to the logfile ?"}, p.ECHODATA);
  yes_no({"Should KEBO print complete information for hierarchy routine?"}, s.HIERPRINT);
  yes_no({"Should KEBO write individual scores to file?"}, p.INDSCORE);
  yes_no({"When referring to people, use overall ID number", "as opposed to position in this group?"}, p.USEIDNUM);
  yes_no({"In the case of underidentification, should KEBO adjust the degrees of freedom?"}, p.ADJDF);
  yes_no({"Print out process of formation of Std. Errs?"}, p.PRTSEFRM);
  yes_no({"Debug Bradley-Terry Routine?"}, s.BTDEBUG);
  yes_no({"Print out predicted probabilities?"}, p.PRTPRED);
  yes_no({"Print out matrix of derivatives?"}, p.PRTDERIV);
  if (p.PRTDERIV) derivative_form(s.LONGFORM);
  yes_no({"If requested model cannot be fit, fit basic model?"}, p.FITBASIC);
  SAVESETS();
}

// The hierarchy test's categories: the ego's and the alter's category of
// every record, and the lowest and highest value (1 and 1 when not broken up).
struct Categories {
  bool broken = false;
  std::vector<double> egocat, altercat;
  double lo = 1.0, hi = 1.0;
};

// The category questions of the hierarchy test; false after error 149 (or
// an EXIT at a chooser): the menu comes again.
bool category_questions(PeckCommandState& s, Categories& cat) {
  cat = Categories{};
  yes_no({"Break up within categories?"}, s.GPKNOWN);
  if (!s.GPKNOWN) return true;
  int egovar = 0, altervar = 0;
  bool logged = false, binary = false;
  double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
  std::vector<double>& egocat = cat.egocat;
  std::vector<double>& altercat = cat.altercat;
  cat.broken = true;
  if (!choose(egovar, "ego", logged, /*slot2=*/false)) return false;
  bool ok = check_variable(egovar, 13, logged, egocat, binary, lo1, hi1);
  if (ok) {
    if (!choose(altervar, "alter", logged, /*slot2=*/true)) return false;
    ok = check_variable(altervar, 13, logged, altercat, binary, lo2, hi2);
  }
  // Categories are numbered from the lowest value; the tables hold 120.
  if (ok) ok = lo1 == lo2 && hi1 == hi2 && std::trunc(hi1) - std::trunc(lo1) + 1 <= HIERARCHY_CATEGORIES;
  if (!ok) {
    bool ierr = false;
    ERRMESS(TYPE_VARIABLES, ierr);
  }
  cat.lo = lo1;
  cat.hi = hi1;
  return ok;
}

// The cells of the current group (records FIRSTDY to FIRSTDY + N(N-1) - 1):
// categories numbered from the lowest value, each cell keyed (ego category,
// alter category) and holding the main variable's values truncated, in
// record order; a record whose main value is missing is left out.
void hierarchy_cells(const Categories& cat, const std::vector<double>& dv, int FIRSTDY, int N, HierarchyCells& cells) {
  const int lo = static_cast<int>(std::trunc(cat.lo));
  const int Q = cat.broken ? static_cast<int>(std::trunc(cat.hi)) - lo + 1 : 1;
  cells.size_for(Q);
  const int LASTDY = FIRSTDY + N * (N - 1) - 1;
  for (int r = FIRSTDY; r <= LASTDY && r <= DYADSTOR.NDYADS; ++r) {
    const auto u = static_cast<std::size_t>(r - 1);  // the copies hold record r at r - 1
    if (dv[u] == DATAOPTS.MISSVAL) continue;
    int e = 1, a = 1;
    if (cat.broken) {
      e = static_cast<int>(std::trunc(cat.egocat[u])) - lo + 1;
      a = static_cast<int>(std::trunc(cat.altercat[u])) - lo + 1;
    }
    if (e < 1 || e > Q || a < 1 || a > Q) continue;
    cells.cell(e, a).push_back(static_cast<int>(std::trunc(dv[u])));
  }
}

void spatial_options(PeckCommandState& s, bool& quasi, bool& fixp) {
  quasi = true;
  fixp = true;
  yes_no({"Fit Quasi-Dependence?"}, quasi);
  yes_no({"Fix p (power) parameter?"}, fixp);
  if (!fixp) return;
  for (;;) {
    double value = s.PFIX;
    CHANGEREALDEF("Value for parameter?", value);
    if (value <= 0.0) {
      bool ierr = false;
      ERRMESS(NOT_POSITIVE, ierr);
      continue;
    }
    if (value < 1.0) con().log_then_screen(free_form("Well, that's pretty silly, but, whatever."));
    s.PFIX = value;
    return;
  }
}

void horizontal_dimensions(PeckCommandState& s) {
  for (;;) {
    int value = s.NDIM;
    CHANGEINTDEF("Number of horizontal dimensions?", value);
    bool ierr = false;
    if (value < 1) {
      ERRMESS(NOT_POSITIVE, ierr);
      continue;
    }
    if (value > SPATIAL_MAX_DIM) {
      value = SPATIAL_MAX_DIM;
      ERRMESS(REDUCED, ierr);
      con().both(free_form("Number of horizontal dimensions reduced to", SPATIAL_MAX_DIM));
    }
    s.NDIM = value;
    return;
  }
}

// Where model 12's statuses go, and their values while the fits make them.
// The statuses are filled apart from the store, group by group, and put in
// place when every network is done (m12_commit): a command stopped before
// leaves the data as they were.
struct M12Column {
  int var = 0;                 // an earlier model 12's variable, still in the store; 0: a new one
  std::string name;            // the new variable's name
  std::vector<double> values;  // by record, record r at [r]
};

// The variable of model 12's statuses: the one an earlier model 12 made in
// this data set, when it is still in the store (C.var set; its values stay
// until a group's records are refilled), or else a new one, missing
// everywhere, under the first of model 12's names (M12Aparm, M12Apar2, ...)
// that no variable has (a line says which, when it is not M12Aparm). False
// when the store is full.
bool m12_column(M12Column& C) {
  DyadStor& st = DYADSTOR;
  PeckCommandState& s = PECK_STATE;
  C = M12Column{};
  C.values.assign(static_cast<std::size_t>(st.NDYADS) + 1, DATAOPTS.MISSVAL);
  const bool kept = s.M12VAR >= 1 && s.M12VAR <= st.NVARS &&
                    trimmed(st.CAPSNAME[static_cast<std::size_t>(s.M12VAR)]) == upper(s.M12NAME);
  if (kept) {
    C.var = s.M12VAR;
    for (int d = 1; d <= st.NDYADS; ++d) C.values[static_cast<std::size_t>(d)] = st.VARS(C.var, d);
    return true;
  }
  s.M12VAR = 0;
  if (st.NVARS >= MAXVARS) {
    con().both(free_form("The store already holds", MAXVARS, "variables, the most it can."));
    return false;
  }
  C.name = free_name(M12_NAME, 1, [&st](const std::string& n) { return variable_named(n, st.NVARS) != 0; });
  if (C.name != M12_NAME) {
    con().both(free_form(std::string(M12_NAME) + " is the name of another variable; the statuses of model 12 go into " +
                         C.name + "."));
  }
  return true;
}

// Puts model 12's statuses in place: into its earlier variable, or as a new
// variable after the store's last, which becomes model 12's. Nothing here
// can be stopped.
void m12_commit(const M12Column& C) {
  DyadStor& st = DYADSTOR;
  PeckCommandState& s = PECK_STATE;
  int v = C.var;
  if (v == 0) {
    v = ++st.NVARS;
    const auto at = static_cast<std::size_t>(v);
    DATASET.VARNAME[at] = C.name;
    st.CAPSNAME[at] = upper(C.name);
    s.M12NAME = C.name;
    s.M12VAR = v;
    self_values_missing(v);
  }
  for (int d = 1; d <= st.NDYADS; ++d) st.VARS(v, d) = C.values[static_cast<std::size_t>(d)];
}

// What model 12 did with the chosen groups' records in its variable.
struct M12Outcome {
  std::vector<int> replaced;    // a fit gave statuses: the records hold this run's
  std::vector<int> not_fitted;  // no fit gave statuses: the records are as they were
  std::vector<int> not_loaded;  // the network was not analysed (the loader said why)
};

// One line for groups left as they were and why.
void m12_left_line(const std::vector<int>& groups, const std::string& name, const char* one_why,
                   const char* many_why) {
  if (groups.empty()) return;
  const bool one = groups.size() == 1;
  con().both(free_form(std::string(one ? "Group " : "Groups ") + and_joined(groups) +
                       (one ? " is left as it was in " : " are left as they were in ") + name + ": " +
                       (one ? one_why : many_why) + "."));
}

// The lines after a model 12 that refilled its variable: the groups whose
// records it replaced, and those it left as they were, with the reason.
void m12_outcome_lines(const M12Outcome& o) {
  const std::string name = PECK_STATE.M12NAME;
  if (o.replaced.empty()) {
    con().both(free_form("No group's statuses in " + name + " were replaced."));
  } else {
    con().both(free_form("The statuses of model 12 replace those of group" +
                         std::string(o.replaced.size() > 1 ? "s " : " ") + and_joined(o.replaced) + " in " + name + "."));
  }
  m12_left_line(o.not_fitted, name, "none of its fits gave statuses", "none of their fits gave statuses");
  m12_left_line(o.not_loaded, name, "its network was not analysed", "their networks were not analysed");
}

std::string trimmed_name(const std::string& caps) {
  const auto last = caps.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : caps.substr(0, last + 1);
}

}  // namespace

std::string peck_results_name(const std::string& CAPSNAME) {
  return safe_file_part(trimmed_name(CAPSNAME)) + "-Results.Dat";
}

std::string peck_scores_name(const std::string& CAPSNAME) { return safe_file_part(trimmed_name(CAPSNAME)) + ".Ind"; }

void peck_command() {
  PeckCommandState& s = PECK_STATE;
  DyadStor& st = DYADSTOR;
  Console& c = con();
  PECKOPTS.INDSCORE = false;
  bool unusual = true;
  int model = 0;

  int dvvar = 0;
  bool logged = false, binary = false;
  double lo = 0, hi = 0;
  std::vector<double> dv;
  // The remembered name is offered only when the check below can pass it.
  std::array<bool, MAXVARS> fits{};
  for (int v = 1; v <= st.NVARS; ++v) {
    fits[static_cast<std::size_t>(v - 1)] =
        DV_FITS_MODEL(st.vars.data(), MAXVARS, MAXDYADS, v, DATAOPTS.MISSVAL, st.NDYADS, /*MODEL=*/0);
  }
  if (!choose(dvvar, "main", logged, /*slot2=*/false, std::span<const bool>(fits.data(), static_cast<std::size_t>(st.NVARS)))) return;
  if (!check_variable(dvvar, 0, logged, dv, binary, lo, hi)) return;

  int groupvar = 0;
  for (;;) {
    yes_no({"Split into groups ? (see documentation)"}, s.GPKNOWN);
    if (!s.GPKNOWN) break;
    bool glogged = false;
    if (choose(groupvar, "group", glogged, /*slot2=*/true)) break;
  }
  if (st.NGROUPS >= 2) yes_no({"Stop for user input (Y) or run all groups at once (N)?"}, s.STOPUSER);
  const bool batch = !s.STOPUSER;
  bool gerr = false;
  OUTERCHOOSE(st.NGROUPS, s.SOMEGPS, MAIN.BYNAME, s.DOGROUP, DATASET.GROUPIN, s.GPSTACK, s.NGPDO, gerr,
              /*EMPTYALL=*/false);
  if (s.NGPDO < 1) return;  // the store has no usable group
  if (s.NGPDO >= 2) yes_no({"Write group level results to file?"}, s.GPRESULTS);
  Categories categories;

  for (;;) {
    show_menu(s.GPKNOWN);
    // Enter takes the model shown: 0 at first, then the number accepted last.
    c.screen(free_form("(default=" + std::to_string(model) + ")"));
    c.screen_open(" ? ");
    const std::string answer = c.read_text(ANSWER_WIDTH);
    c.log(free_form(" ? ", answer));
    if (is_exit_word(answer)) return;  // EXIT leaves the command; it is no model number
    int typed = model;
    READINT(typed, answer);
    if (typed < 0 || typed > PECK_MENU_LAST) {
      // A number the menu has no model for is refused and not kept: the menu
      // again offers the model it offered before, which Enter runs.
      bool ierr = false;
      ERRMESS(INVALID_MODEL, ierr);
      continue;
    }
    model = typed;
    c.screen(free_form("Change defaults? (CR=No)"));
    const YesNo change =
        YESNO([&c](const std::string& echo) { c.log(free_form("Change defaults? (CR=No) ", echo)); });
    if (change == YesNo::YES) defaults_dialogue(s);
    if (model == 13 && !category_questions(s, categories)) continue;
    break;
  }
  const bool spatial = model == 14 || model == 15;
  bool quasi = true, fixp = true;
  if (spatial) spatial_options(s, quasi, fixp);

  M12Column m12;
  M12Outcome m12_outcome;
  if (model == 12 && !m12_column(m12)) return;

  const std::string caps = st.CAPSNAME[static_cast<std::size_t>(dvvar)];
  // The result files take their records as the fits make them and their
  // names when the command ends; a file that gets no record is not made, so
  // an earlier run's file of that name stays. The group results file
  // replaced keeps the earlier one as its backup. A file of the data in use
  // (protected_name), or a name that can take no file (a folder, a FIFO, a
  // file that may not be written), is refused at once, and the fits go on
  // without it. A command cut short keeps the records of the networks done,
  // never in place of an earlier file of either name, and says where.
  std::unique_ptr<ResultFile> results, scores;
  const std::string results_name = peck_results_name(caps), scores_name = peck_scores_name(caps);
  if (s.GPRESULTS && !protected_name(results_name))
    results = std::make_unique<ResultFile>(results_name, "Group results", backup_name(results_name));
  if (PECKOPTS.INDSCORE && !protected_name(scores_name))
    scores = std::make_unique<ResultFile>(scores_name, "Individual scores");
  for (ResultFile* f : {results.get(), scores.get()})
    if (f != nullptr)
      f->if_cut_short("PECK", "network", "networks");
  std::ostream* results_out = results ? &results->out() : nullptr;
  std::ostream* scores_out = scores ? &scores->out() : nullptr;

  int igroup = 0, curego = 0, saveptr = 1, ncount = 0, iptr = 1, prevego = 0;
  bool loopend = false, endstore = false;
  SETDOMATS(igroup, curego, saveptr, ncount, loopend, iptr);
  std::vector<double> loaded(static_cast<std::size_t>(NETDIM) * NETDIM, 0.0);
  std::vector<double> second(static_cast<std::size_t>(NETDIM) * NETDIM, 0.0);
  std::vector<int> inmatrix(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  std::array<int, NETDIM> peckego{}, peckgroup{};
  std::array<double, 200> aparam{};
  // The status models' row tables, kept across the command's fits.
  PeckRowTables tables;
  GroupRange range;
  while (!endstore) {
    int npers = 0, low = 0, high = 0;
    bool gpskip = false, lerr = false;
    double fracmiss = 0.0;
    DOMATS(st, range, load_options(DATAOPTS), iptr, loaded.data(), NETDIM, dvvar, igroup, s.DOGROUP.data(), prevego,
           curego, ncount, npers, endstore, low, high, saveptr, gpskip, MAINOPTS.ZEROMISS, /*LOADTWO=*/false,
           second.data(), 0, fracmiss, DATASET.DIAGPRESERVED,
           MatrixView<const double>(DATASET.diags.data(), MAXID, MAXID, st.NVARS), lerr);
    if (gpskip) break;
    for (ResultFile* f : {results.get(), scores.get()})
      if (f != nullptr) f->part_begins(igroup);
    // A group larger than the networks hold: the loader has said so. Items 11, 13, 14 and 15 name
    // a group of fewer than two persons under its header and pass it over.
    const bool one_network_items = model == 11 || model == 13 || spatial;
    if (lerr || (npers < 1 && !one_network_items)) {
      if (model == 12) m12_outcome.not_loaded.push_back(igroup);
      continue;
    }
    const int N = npers;
    REAL2INT(loaded.data(), inmatrix.data(), NETDIM, N, N);
    for (int p = 1; p <= N; ++p) {
      const int r = range.FIRSTDY + (p - 1) * (N - 1);
      if (r < 1 || r > st.NDYADS) continue;
      peckego[static_cast<std::size_t>(p - 1)] = st.EGO[static_cast<std::size_t>(r)];
      peckgroup[static_cast<std::size_t>(p - 1)] =
          s.GPKNOWN && groupvar > 0 ? static_cast<int>(std::trunc(st.VARS(groupvar, r))) : 0;
    }
    if (model == 11) {
      BtDesign design;
      SETBTMAT(
          range.FIRSTDY, range.LASTDY, N, [](int r) { return DATASET.EGOFIX[static_cast<std::size_t>(r)]; },
          [](int r) { return DATASET.ALTERFIX[static_cast<std::size_t>(r)]; },
          [&st, dvvar](int r) { return st.VARS(dvvar, r); }, DATAOPTS.MISSVAL, design);
      BtSummary summary;
      DOBT(design, igroup, s.BTDEBUG, summary);
      continue;
    }
    if (model == 13) {
      if (N < 2) {
        hierarchy_pass_over(igroup);
        continue;
      }
      HierarchyCells cells;
      hierarchy_cells(categories, dv, range.FIRSTDY, N, cells);
      HIERARCH(s.HIERPRINT, igroup, cells, results_out);
      continue;
    }
    if (spatial) {
      if (N >= 2) horizontal_dimensions(s);
      SpaceCall sc;
      sc.INMATRIX = inmatrix.data();
      sc.N = N;
      sc.MODEL = model;
      sc.NETNUM = igroup;
      sc.HANDLE = MODOPTS.HANDLE;
      sc.BATCH = batch;
      sc.MISSVAL = DATAOPTS.MISSVAL;
      sc.PECKEGO = peckego.data();
      sc.NDIM = s.NDIM;
      sc.QUASI = quasi;
      sc.DICHOT = binary;
      sc.FIXP = fixp;
      sc.IND = scores_out;
      double misspct = fracmiss * 100.0;
      SPACE1(sc, s.PFIX, misspct);
      unusual = false;
      continue;
    }

    PeckCall call;
    call.INMATRIX = inmatrix.data();
    call.INGROUP = peckgroup.data();
    call.N = N;
    call.MODEL = model;
    call.NETNUM = igroup;
    call.GPRESULTS = results != nullptr;
    call.HANDLE = MODOPTS.HANDLE;
    call.BATCH = batch;
    call.MISSVAL = DATAOPTS.MISSVAL;
    call.GPKNOWN = s.GPKNOWN && groupvar > 0;
    call.PECKEGO = peckego.data();
    call.MISSPCT = fracmiss * 100.0;
    call.IND = scores_out;
    call.RESULTS = results_out;
    call.DERIVROWS = s.LONGFORM;
    call.TABLES = status_shortcuts().KEEP_TABLES ? &tables : nullptr;
    call.RESULTS_STEP = [](const PeckFitOutcome& fit) {
      bool ierr = false;
      PECKRESULTS(fit, ierr);
    };
    if (model != 12) {
      call.UNUSUAL = unusual;
      PECK(call, aparam.data());
      unusual = false;
      continue;
    }
    // The fit without each person in turn. The group's records take this
    // run's statuses only when one of its fits gave some (an ego whose fit
    // gave none then has missing records); otherwise they stay as they were.
    M12GroupFits fits(static_cast<std::size_t>(N));
    for (int I = 1; I <= N; ++I) {
      call.UNUSUAL = unusual;
      call.EGOPOS = I;
      const bool fitted = PECK(call, aparam.data());
      unusual = false;
      if (fitted) fits[static_cast<std::size_t>(I - 1)].assign(aparam.begin(), aparam.begin() + (N - 1));
    }
    if (M12FILL(m12.values, st.NDYADS, range.FIRSTDY, N, fits, DATAOPTS.MISSVAL))
      m12_outcome.replaced.push_back(igroup);
    else
      m12_outcome.not_fitted.push_back(igroup);
  }
  if (model == 12) {
    m12_commit(m12);
    if (m12.var != 0) m12_outcome_lines(m12_outcome);
  }
  for (ResultFile* f : {results.get(), scores.get()})
    if (f != nullptr) f->finish(count_of(f->lines(), "record", "records"), /*keep_when_empty=*/true);
}

void peck_after_drop(int K) {
  PeckCommandState& s = PECK_STATE;
  if (s.M12VAR == K) {
    s.M12VAR = 0;
    s.M12NAME.clear();
  } else if (s.M12VAR > K) {
    --s.M12VAR;
  }
}

void forget_m12_variable() {
  PECK_STATE.M12VAR = 0;
  PECK_STATE.M12NAME.clear();
}

}  // namespace kebo
