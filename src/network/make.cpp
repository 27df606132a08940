#include "network/make.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "console/choose_var.h"
#include "console/match_words.h"
#include "console/messages.h"
#include "console/questions.h"
#include "console/text.h"
#include "console/typed_fields.h"
#include "data/file_guard.h"
#include "data/loader.h"
#include "data/result_file.h"
#include "fit/simplex.h"
#include "kebo_limits.h"
#include "matrix/printers.h"
#include "matrix/reduce.h"
#include "matrix/view.h"
#include "network/netfiles.h"
#include "network/placement.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "qap/group_choice.h"

namespace kebo {

MakeMemory MAKEMEM;

namespace {

constexpr int LD = 120;
constexpr int NOT_RECOGNIZED = 110;  // "Command not recognized."
constexpr int MNEMONIC_WIDTH = 8;  // characters of the file names' mnemonic
constexpr int LISTING_LIMIT = 60;  // persons from which a listing is left out

const std::string OBJECTS[] = {"RAW", "DL", "KP", "PIC", "LOG", "SCREEN", "LAST"};
enum { RAW, DL, KP, PIC, LOG, SCREEN, LAST };

bool yes_no(const char* question, bool& flag) {
  const std::string q[] = {question};
  CHGDFLT(q, 1, flag);
  return flag;
}

std::string i3(int v) { return edit("(I3)", v).lines.at(0); }

std::string path_prompt(bool PATHPROMPT) {
  if (!PATHPROMPT) return ">";
  std::string dir = current_directory();
  std::size_t cut = 0;
  while (cut < dir.size() && static_cast<unsigned char>(dir[cut]) > ' ') ++cut;
  return dir.substr(0, cut) + ">";
}

// The objects: six questions (MENU without a command tail) or object words.
void choose_objects(MakeMemory& M, MainOpts& O, bool& BATCH, const std::string& COMTAIL) {
  for (;;) {
    if (O.MENU && !BATCH) {
      yes_no("Produce RAW matrix files?", M.DORAW);
      yes_no("Produce Data Language (.dl) files (DL)?", M.DODL);
      yes_no("Produce KRACKPLOT files (KP)?", M.DOKP);
      yes_no("Plot networks on the fly (PIC)?", M.DOPIC);
      yes_no("Echo data to log file (LOG)?", O.ECHOLOG);
      yes_no("Dump data to screen (SCREEN)?", M.DOSCREEN);
      return;
    }
    std::string answer;
    if (BATCH) {
      answer = COMTAIL;
    } else {
      con().both(free_form("Enter Object Command."));
      con().screen_open(path_prompt(O.PATHPROMPT));
      answer = con().read_line();
      if (answer.size() > 45) answer.resize(45);
    }
    std::string buffer;
    UPCASE(answer, buffer, static_cast<int>(answer.size()));
    std::array<bool, 7> pick{}, reverse{};
    bool ierr = false, all = false, retry = false;
    int npick = 0;
    std::string saveline;
    const int len = RTRUELEN(buffer, static_cast<int>(buffer.size()));
    INNERCHOOSE(pick, 7, OBJECTS, ierr, 0, reverse, 7, 0, all, MODOPTS.PAGELEN, npick, 10, true, saveline, retry,
                buffer, len, true, 3, " ", 1);
    if (npick == 0 || retry || ierr) {
      bool e = false;
      ERRMESS(NOT_RECOGNIZED, e);
      BATCH = false;
      continue;
    }
    M.LASTCOM = buffer;
    if (!pick[LAST]) {
      M.DORAW = pick[RAW];
      M.DODL = pick[DL];
      M.DOKP = pick[KP];
      M.DOPIC = pick[PIC];
      O.ECHOLOG = pick[LOG];
      M.DOSCREEN = pick[SCREEN];
    }
    return;
  }
}

std::span<const std::string> var_names() {
  return std::span<const std::string>(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One variable chosen; false on EXIT.
bool choose_variable(int& var, const char* label, bool slot2) {
  bool ierr = false, logged = false;
  CHOOSE1VO(var_names(), var, ierr, DYADSTOR.NVARS, label, logged, slot2,
            Choose1Offer{.ALIASES = DATASET.READ_NAMES});
  return !ierr;
}

void note(const char* text) { con().both(free_form(text)); }

// The settings dialogue; false when a position variable choice was left.
bool settings_dialogue(MakeMemory& M, MainOpts& O, const DataSet& T, bool& DISTANCE, bool& PLOTINT, bool& SAVEBMP,
                       bool& DEBUGPOS) {
  if (M.DORAW || M.DODL || M.DOKP)
    yes_no("Write designated missing value instead of zero on diagonals?", DATAOPTS.DIAGMISS);
  if (M.DOKP || M.DOPIC) {
    yes_no("Use other variables for position?", M.BYVARS);
    yes_no("Enable second matrix plot?", M.SECONDPLOT);
    if (M.BYVARS) {
      if (!choose_variable(M.XVAR, "X-axis", false) || !choose_variable(M.YVAR, "Y-axis", false)) return false;
      M.XNAME = trimmed(DYADSTOR.CAPSNAME[static_cast<std::size_t>(M.XVAR)]);
      M.YNAME = trimmed(DYADSTOR.CAPSNAME[static_cast<std::size_t>(M.YVAR)]);
    } else if (yes_no("Assume data are Choice (as opposed to ranking)?", O.ISCHOICE)) {
      if (yes_no("Use multidimensional scaling for position placement?", O.USEMDS)) {
        yes_no("Treat dyadic data as distance?", DISTANCE);
      } else if (yes_no("Use Boing for 2-D placement?", O.USEBOING)) {
        note("Set an equation to transform N into spring tension");
        SETTRANDEF(LAYOUT.TENSA, LAYOUT.TENSB, LAYOUT.TENSC);
        note("Set an equation to transform N into spring length");
        SETTRANDEF(LAYOUT.LENA, LAYOUT.LENB, LAYOUT.LENC);
        CHANGEREALDEF("Power of spring?", LAYOUT.SPRPOW);
        CHANGEREALDEF("Compression of spring?", LAYOUT.COMPRESS);
        CHANGEREALDEF("Increase in power of spring?", LAYOUT.POWINC);
        // The layout's counts lie where it honours them: no more nodes moved
        // than a group holds, and a pass limit and a collision count that
        // its int counters carry.
        CHANGEINTDEF("Number of nodes to move at once?", O.NMOVE, NODES_MOVED);
        CHANGEINTDEF("Maximum number of iterations?", M.MAXITER, COUNT_FROM_ZERO);
        CHANGEREALDEF("Minimum move?", O.MINMOVE);
        CHANGEINTDEF("Maximum number of collisions?", LAYOUT.MAXCOLL, COUNT_FROM_ZERO);
        if (yes_no("Plot intermediate solutions?", PLOTINT)) CHANGEREALDEF("Slowing factor?", LAYOUT.SLOWFAC);
      } else {
        note("Using circular placement by default");
      }
    } else {
      note("Vertical position indicates in-degree vs. out- degree");
    }
  }
  if (T.HAVENODENAMES)
    yes_no("Use node names?", O.USENODENAMES);
  else
    O.USENODENAMES = false;
  CHANGEREALDEF("Arrow width?", O.ARROWWID);
  CHANGEREALDEF("Arrow length?", O.ARROWLEN);
  if (O.ARROWLEN > 50.0) O.ARROWLEN = 5.0;
  if (O.ARROWWID > 100.0) O.ARROWWID = 30.0;
  DEBUGPOS = false;
  if (M.DOPIC) yes_no("Save pictures as bitmaps?", SAVEBMP);
  yes_no("Debug Position Making?", DEBUGPOS);
  CHANGEINTDEF("ISML Routine Information Level: 0 (none), 1 (basic) or 2 (verbose)", GLMOPTS.IMSLLEV);
  return true;
}

// A file MAKE must not replace: a file of the data in use (refused by
// protected_name), or any other name in use that MAKE did not make in this
// run (a matrix file the data were imported from, a file of an earlier run,
// a data file with or without its count line, a folder), which is said in
// one line (not_written_over_line). A file whose name differs only in letter
// case counts as the same file, as for every name the user types. Either way
// the other files and groups follow.
// Judged on one look at the name (LOOK, left for the write to go through),
// or, where nothing has the name, at the name that differs from it only in
// letter case.
bool refused(const MakeMemory& M, const std::string& name, ResolvedName& look) {
  look = resolve_name(name);
  std::string held;
  bool a_file = true;  // what holds the name is what a test of a file's existence calls a file
  if (look.kind() == WrittenFile::Kind::File || look.kind() == WrittenFile::Kind::NotAFile) {
    held = name;
    a_file = look.names_a_file();
  } else if (const ResolvedName other = resolve_found(name); other.names_a_file()) {
    held = other.name();
  }
  if (protected_name(held.empty() ? name : held)) return true;
  if (held.empty() || M.MADE.count(held) > 0) return false;
  ERRBEEP();
  con().both(free_form(not_written_over_line(held, !a_file)));
  return true;
}

// Writes one raw or DL file whole, named in a line; false when refused or it
// could not be written (error 181 and its name; the file then as it was).
template <class Writer>
bool write_file(MakeMemory& M, const std::string& name, std::string_view what, std::string_view count,
                Writer&& write) {
  ResolvedName look;
  if (refused(M, name, look)) return false;
  if (!write_result_file(std::move(look), [&](std::ostream& out) { write(out); }, what, count)) return false;
  M.MADE.insert(name);
  return true;
}

// The positions from a variable: node i's value on its first record, missing
// values at the mean of the others, stretched onto 5..95.
void position_row(int var, int FIRSTDY, int N, int row, int* POSMAT) {
  std::vector<double> v(N);
  double sum = 0.0;
  int count = 0;
  for (int i = 1; i <= N; ++i) {
    v[i - 1] = DYADSTOR.VARS(var, FIRSTDY + (i - 1) * (N - 1));
    if (v[i - 1] != DATAOPTS.MISSVAL) {
      sum += v[i - 1];
      ++count;
    }
  }
  const double mean = count > 0 ? sum / count : 50.0;
  for (double& x : v)
    if (x == DATAOPTS.MISSVAL) x = mean;
  RESCALE(v.data(), N, 5.0, 95.0);
  for (int i = 1; i <= N; ++i) POSMAT[2 * (i - 1) + row - 1] = static_cast<int>(std::trunc(v[i - 1]));
}

void listing(bool screen, int g, int N, int low, int high, const int* OUTMAT) {
  auto say = [&](const std::string& s) { screen ? con().screen(s) : con().log(s); };
  if (N >= LISTING_LIMIT) {
    say(free_form("Too many persons (" + i3(N) + ") in group " + i3(g) + " to print"));
  } else if (high >= 10 || low < 0) {
    say(free_form(screen ? "Variable not single digit, dump suppressed ."
                         : "Variable not single digit in group " + i3(g) + "; Output suppressed."));
  } else {
    say(free_form("Data for group " + i3(g) + " with " + i3(N) + " persons:"));
    INTMATDUMP(OUTMAT, LD, N, N, false, nullptr, screen);
  }
  if (screen) {
    con().pause(free_form("Press <CR> to continue"));
  }
}

}  // namespace

void SETTRANDEF(double& A, double& B, double& C) {
  note("Set the transformation rules with three constants:");
  note("F(x)=a+b*x^c");
  CHANGEREALDEF("Constant (a) parameter: ", A);
  CHANGEREALDEF("Slope (b) parameter: ", B);
  CHANGEREALDEF("Power (c) parameter: ", C);
}

void SPITFILE(MakeMemory& M, MainOpts& O, bool BYNAME, double VERSION, const DataSet& T, bool& HASTAIL,
              const std::string& COMTAIL) {
  std::vector<double> realmat(LD * LD), realmat2(LD * LD);
  std::vector<int> outmat(LD * LD), outmat2(LD * LD);
  SIMPFLAGS.POSCLAMP = true;
  bool PLOTINT = true, DISTANCE = false, DEBUGPOS = false, SAVEBMP = false;

  choose_objects(M, O, HASTAIL, COMTAIL);

  con().screen(free_form("Change Settings?"));
  const YesNo change = YESNO([](const std::string& echo) {
    con().log(free_form("Change Settings?"));
    con().log(" ? " + echo);
  });
  if (change == YesNo::YES && !settings_dialogue(M, O, T, DISTANCE, PLOTINT, SAVEBMP, DEBUGPOS)) return;

  GroupFlags dogroup{};
  GroupList stack{};
  int ngpdo = 0;
  bool some = false, gerr = false;
  OUTERCHOOSE(DYADSTOR.NGROUPS, some, BYNAME, dogroup, DATASET.GROUPIN, stack, ngpdo, gerr, false);
  if (ngpdo < 1) return;  // the store has no usable group: nothing is made

  int ivar = 0;
  if (!choose_variable(ivar, "primary", true)) return;
  const std::string vname = trimmed(DYADSTOR.CAPSNAME[static_cast<std::size_t>(ivar)]);
  // The files are made in the current folder: a word naming another folder
  // is refused and asked again.
  std::string word;
  for (;;) {
    note("Choose a mneumonic (8 char or less) for the file names");
    con().both(free_form("Or press <CR> to use " + vname + "."));
    con().both(free_form());
    con().screen_open(" > ");
    word = trimmed(con().read_line());
    con().log(" > " + word);
    if (is_exit_word(word)) {  // EXIT leaves: no file is named after it
      note("No file was made.");
      return;
    }
    // A longer word is refused, not cut: the files would be named otherwise.
    if (!FITS_FIELD(word, MNEMONIC_WIDTH, "A mnemonic", /*LOGGED=*/true)) continue;
    if (!has_folder_part(word)) break;
    note("The files are made in the current folder; the name may not hold /, \\ or ..");
  }
  if (word.empty() || word.find_first_not_of(' ') == std::string::npos) word = safe_file_part(vname);
  M.LAB8 = word;

  int ivar2 = 0;
  bool second = false;
  if (M.SECONDPLOT) second = choose_variable(ivar2, "second", true);

  int igroup = 0, curego = 0, saveptr = 1, ncount = 0, iptr = 1, prevego = 0;
  bool loopend = false, endstore = false;
  SETDOMATS(igroup, curego, saveptr, ncount, loopend, iptr);
  PlacementSettings ps;
  for (;;) {
    int npers = 0, low = 0, high = 0;
    bool gpskip = false, lerr = false;
    double fracmiss = 0.0;
    DOMATS(iptr, realmat.data(), LD, ivar, igroup, dogroup.data(), prevego, curego, ncount, npers, endstore, low, high,
           saveptr, gpskip, false, second, realmat2.data(), ivar2, fracmiss, false,
           MatrixView<const double>(DATASET.diags.data(), MAXID, MAXID, DYADSTOR.NVARS), lerr);
    if (gpskip) break;
    const int g = igroup, N = npers;
    if (lerr) {  // the loader has reported the oversized group
      if (endstore) break;
      continue;
    }
    if (N <= 0) {
      con().log_then_screen(free_form("No valid persons in group " + i3(g) + "; Output suppressed."));
      if (endstore) break;
      continue;
    }
    MatrixView<double> rm(realmat.data(), LD, N, N), rm2(realmat2.data(), LD, N, N);
    MatrixView<int> om(outmat.data(), LD, N, N), om2(outmat2.data(), LD, N, N);
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i) {
        om(i, j) = static_cast<int>(std::trunc(rm(i, j)));
        if (second) om2(i, j) = static_cast<int>(std::trunc(rm2(i, j)));
      }
    const int FIRSTDY = DATAOPTS.FIRSTDY;
    if (M.BYVARS) {
      position_row(M.YVAR, FIRSTDY, N, 1, M.POSMAT.data());
      position_row(M.XVAR, FIRSTDY, N, 2, M.POSMAT.data());
    }
    // The network files.
    const GroupFileNames names = group_file_names(M.LAB8, g);
    std::vector<std::string> labels = node_labels(DYADSTOR.EGO.data(), DYADSTOR.ALTER.data(), FIRSTDY, N);
    const int width = net_field_width(high);
    const int w = written_field_width(outmat.data(), LD, N, width);
    const int miss = static_cast<int>(DATAOPTS.MISSVAL);
    int missing = 0;
    bool raw_made = false, dl_made = false;
    if (M.DORAW)
      raw_made = write_file(M, names.raw, "Raw matrix", count_of(N, "row", "rows"),
                            [&](std::ostream& out) { missing = write_net_rows(out, outmat.data(), LD, N, w, miss); });
    if (M.DODL)
      dl_made = write_file(M, names.dl, "DL file", count_of(N, "person", "persons"), [&](std::ostream& out) {
        write_dl_header(out, N, labels);
        missing = write_net_rows(out, outmat.data(), LD, N, w, miss);
      });
    if (missing > 0)
      con().both(free_form("Group " + std::to_string(g) + ": " + std::to_string(missing) +
                           " missing cell(s) written as " + std::to_string(miss) + "."));
    // Each value is written as its whole part: a file that holds one that had a fraction says so.
    if (raw_made || dl_made) {
      const int fractions = fraction_cells(realmat.data(), LD, N, DATAOPTS.MISSVAL);
      if (fractions > 0) {
        if (raw_made) con().both(free_form(fraction_line(g, fractions, names.raw)));
        if (dl_made) con().both(free_form(fraction_line(g, fractions, names.dl)));
      }
    }
    if (T.HAVENODENAMES && O.USENODENAMES && T.GPLOOKUP[static_cast<std::size_t>(g)] > 0)
      for (int i = 1; i <= N; ++i) labels[i - 1] = T.NODES(T.GPLOOKUP[static_cast<std::size_t>(g)], i);

    if (O.ECHOLOG) listing(false, g, N, low, high, outmat.data());
    if (M.DOSCREEN) listing(true, g, N, low, high, outmat.data());

    if (M.DOKP || M.DOPIC) {
      ps.FILENAME = names.kp;
      ResolvedName kp_look;  // the look that judged the name: the file is written through it
      ps.DOKP = M.DOKP && !refused(M, names.kp, kp_look);
      ps.KPLOOK = &kp_look;
      ps.DOPIC = M.DOPIC;
      ps.ISCHOICE = O.ISCHOICE;
      ps.XMISS = DATAOPTS.MISSVAL;
      ps.DEBUGPOS = DEBUGPOS;
      ps.ARROWLEN = O.ARROWLEN;
      ps.ARROWWID = O.ARROWWID;
      ps.USEMDS = O.USEMDS;
      ps.VERSION = VERSION;
      ps.USEBOING = O.USEBOING;
      ps.BYVARS = M.BYVARS;
      ps.XNAME = M.XNAME;
      ps.YNAME = M.YNAME;
      ps.MATRIX2 = outmat2.data();
      ps.SECOND = second;
      ps.MINMOVE = O.MINMOVE;
      ps.NMOVE = O.NMOVE;
      ps.MAXITER = M.MAXITER;
      ps.PLOTINT = PLOTINT;
      ps.TITLE = names.title;
      ps.SAVEBMP = SAVEBMP;
      PlacementOutcome out = GRFPRC(outmat.data(), LD, N, labels, N, ps, M.POSMAT.data(), DISTANCE);
      if (ps.DOKP && !out.file_failed) M.MADE.insert(names.kp);
      if (!out.file_failed && ps.DOKP && out.stars > 0) {
        con().both(free_form("Group " + std::to_string(g) + ": " + std::to_string(out.stars) +
                             " cell(s) outside 0 to 9 written as * in " + names.kp));
      }
    }
    if (endstore) break;
  }
}

}  // namespace kebo
