#include "create/menu_files.h"

#include <cstdio>
#include <istream>
#include <optional>

#include "console/choose_words.h"
#include "console/match_words.h"
#include "console/messages.h"
#include "create/compiler.h"
#include "create/create_internal.h"
#include "create/program_text.h"
#include "data/filenames.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files.h"

namespace kebo {

namespace {

constexpr int LABEL_TOO_LONG = 120;  // "Too long; keep at 45 chars or less."
constexpr int NO_NAME_CHOSEN = 161;  // "You must enter at least one effect or independent variable."
constexpr int SAVE_FAILED = 195;     // "Some sort of file error occurred saving program."
constexpr int LISTING_HEAD_BLANKS = 37;
constexpr int LISTING_NAME_WIDTH = 10;
constexpr int NO_DEPENDENT = -99;  // the chooser's index of no dependent variable
constexpr int LABEL_ANSWER_WIDTH = MENU_RECORD;
constexpr int CHOICE_ROOM = MAXVARS > MAXMENU ? MAXVARS : MAXMENU;  // names a combination chooses among

// Whether a file is empty or its last byte is a line end.
bool ends_with_line_end(const std::string& name) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return true;
  const std::streamoff size = in.tellg();
  if (size <= 0) return true;
  in.seekg(size - 1);
  return in.get() == '\n';
}

void say_full(const std::string& name) {
  con().both(free_form("The menu file " + name + " already holds " + std::to_string(MAXMENU) +
                       " records, the most it can; nothing is added."));
}

}  // namespace

std::string menu_file_name(std::string_view name) {
  if (std::optional<std::string> found = find_file(std::string(name))) return *found;
  return std::string(name);
}

std::string menu_record(std::string_view name, std::string_view label, std::string_view program) {
  return padded(name, NAMELEN) + padded(label, LABELLEN) + padded(program, PROGLEN);
}

bool read_menu_records(std::istream& in, MenuTables& T, bool& IGNORED, int* BAD_LINE) {
  IGNORED = false;
  if (BAD_LINE != nullptr) *BAD_LINE = 0;
  int count = 0;
  std::string line;
  for (;;) {
    const LineRead got = read_bounded_line(in, line, MENU_LINE_LIMIT);
    if (got == LineRead::End) {
      if (in.bad()) return false;
      break;
    }
    if (count == MAXMENU) {  // the file holds more; the rest is not read
      IGNORED = true;
      break;
    }
    if (got == LineRead::TooLong) {
      if (BAD_LINE != nullptr) *BAD_LINE = count + 1;
      return false;
    }
    ++count;
    const std::string record = padded(line, MENU_RECORD);
    const std::size_t k = static_cast<std::size_t>(count);
    T.PNAME[k] = record.substr(0, NAMELEN);
    T.PLABEL[k] = record.substr(MENU_LABEL_AT - 1, LABELLEN);
    T.PPROG[k] = record.substr(MENU_PROGRAM_AT - 1, PROGLEN);
  }
  T.NMENU = count;
  return true;
}

int menu_record_count(const std::string& name) {
  std::ifstream in(name);
  if (!in) return 0;
  int count = 0;
  std::string line;
  for (LineRead got = LineRead::Line; count < MAXMENU && got == LineRead::Line;) {
    got = read_bounded_line(in, line, MENU_LINE_LIMIT);
    if (got != LineRead::End) ++count;
  }
  return count;
}

void MENUIN(MenuTables& T, std::fstream& IUNIT, bool& IERR, bool QUIET, const std::string& NAME) {
  IERR = false;
  IUNIT.clear();
  IUNIT.seekg(0);
  bool ignored = false;
  int bad_line = 0;
  if (!read_menu_records(IUNIT, T, ignored, &bad_line)) {
    if (bad_line > 0) {
      con().both(free_form("Line " + std::to_string(bad_line) + " of " + NAME + " is longer than " +
                           std::to_string(MENU_LINE_LIMIT) + " characters; it cannot be read."));
    }
    IERR = true;
    IUNIT.close();
    return;
  }
  if (ignored) {
    con().both(free_form("Only the first " + std::to_string(MAXMENU) +
                         " records of the menu file are read; the later ones are ignored."));
  }
  if (!QUIET) {
    con().both(std::string(LISTING_HEAD_BLANKS, ' ') + "Effects in Memory");
    con().both("  NAME" + std::string(39, ' ') + "LABEL");
  }
  for (int i = 1; i <= T.NMENU; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    T.CAPSMENU[k] = upper(T.PNAME[k]);
    if (!QUIET) con().both(padded(trimmed(T.PNAME[k]), LISTING_NAME_WIDTH) + trimmed(T.PLABEL[k]));
  }
  IUNIT.close();
}

void ADDMENU(std::ostream& IUNIT, std::string_view VNAME, std::string_view PROG) {
  std::string label;
  for (;;) {
    con().both(free_form("Descriptive Label (45 characters or less)?"));
    con().screen_open(" > ");
    label = trimmed(con().read_text(LABEL_ANSWER_WIDTH));
    con().log(free_form(" > ", label));
    if (static_cast<int>(label.size()) <= LABELLEN) break;
    bool ierr = false;
    ERRMESS(LABEL_TOO_LONG, ierr);
  }
  IUNIT << menu_record(VNAME, label, PROG) << '\n';
  IUNIT.flush();
  if (!IUNIT) {
    bool ierr = false;
    ERRMESS(SAVE_FAILED, ierr);
  }
}

void GETCOMB(std::string& VNAME, int N, std::span<const std::string> CAPSNAME, bool& IERR, std::string& PROG) {
  const std::optional<std::string> name = create_detail::ask_name("Combination Name: ");
  if (!name) {
    IERR = true;  // EXIT: nothing is made
    return;
  }
  VNAME = *name;
  const int n = std::min<int>(N, static_cast<int>(CAPSNAME.size()));
  for (;;) {
    bool ierr = false, haveprev = false, allpicked = false;
    int npick = 0;
    bool pick_arr[CHOICE_ROOM] = {};
    bool rev_arr[CHOICE_ROOM] = {};
    CHOOSEWORDS(std::span<bool>(pick_arr), n, CAPSNAME.first(static_cast<std::size_t>(n)), ierr, NO_DEPENDENT, haveprev,
                std::span<bool>(rev_arr), CHOICE_ROOM, /*MODE=*/4, allpicked, PAGELEN_SETTING, npick, " ,",
                /*NDIV=*/2, NAMELEN, /*QUIETEMPTY=*/false, /*SLOT2=*/true);
    if (ierr) {
      IERR = true;
      return;
    }
    if (npick == 0) {
      ERRMESS(NO_NAME_CHOSEN, ierr);
      continue;
    }
    std::string prog = "%";
    bool first = true;
    for (int i = 1; i <= n; ++i) {
      if (!pick_arr[i - 1]) continue;
      std::string name = trimmed(CAPSNAME[static_cast<std::size_t>(i - 1)]);
      const std::size_t blank = name.find(' ');
      if (blank != std::string::npos) name.resize(blank);
      if (!first) prog += ",";
      prog += name;
      first = false;
    }
    if (static_cast<int>(prog.size()) > PROGLEN) {
      con().both(free_form("Those names do not fit in one combination of " + std::to_string(PROGLEN) +
                           " characters; choose fewer."));
      continue;
    }
    IERR = false;
    PROG = padded(prog, PROGLEN);
    return;
  }
}

bool swap_files_by_renames(const std::string& A, const std::string& B, const std::string& SCRATCH,
                           std::string& FAILED) {
  auto move = [](const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; };
  // A file under the scratch name may be the only copy of a menu (a swap
  // cut off after its first rename): it is never replaced.
  bool failed_test = false;
  if (name_in_use(SCRATCH, &failed_test) || failed_test || !move(A, SCRATCH)) {
    FAILED = A;
    return false;
  }
  if (!move(B, A)) {
    move(SCRATCH, A);
    FAILED = B;
    return false;
  }
  if (!move(SCRATCH, B)) {
    move(A, B);
    move(SCRATCH, A);
    FAILED = SCRATCH;
    return false;
  }
  return true;
}

void open_menu_for_append(const std::string& name, std::ofstream& UNIT, bool& OPENED, bool& FULL) {
  OPENED = false;
  FULL = menu_record_count(name) >= MAXMENU;
  if (FULL) {
    say_full(name);
    return;
  }
  UNIT.open(name, std::ios::out | std::ios::app);
  OPENED = UNIT.is_open();
  // A last line without its line end (a file saved by an editor) is ended
  // first, so that the record appended starts a line of its own.
  if (OPENED && !ends_with_line_end(name)) UNIT << '\n';
}

void MENUADD(bool& IERR, int NVARS, std::span<const std::string> CAPSNAME, bool COMBO) {
  IERR = false;
  con().both(free_form("Remember: KEBO does not check syntax until run-time!"));
  std::string name, prog;
  const std::string file = menu_file_name(EFFECTS_MENU);
  if (COMBO) {
    std::fstream unit;
    OPENFILE(unit, file, static_cast<int>(file.size()), IERR);
    if (IERR) return;
    MenuTables menu;
    MENUIN(menu, unit, IERR, /*QUIET=*/true, file);
    if (IERR) return;
    std::span<const std::string> names(menu.CAPSMENU.data() + 1, static_cast<std::size_t>(menu.NMENU));
    GETCOMB(name, menu.NMENU, names, IERR, prog);
    if (IERR) return;
  } else {
    CREATE(NVARS, IERR, prog, /*MENUMODE=*/true, CAPSNAME, name);
    if (IERR) return;
  }
  std::ofstream out;
  bool opened = false, full = false;
  open_menu_for_append(file, out, opened, full);
  if (full) {
    IERR = true;
    return;
  }
  if (!opened) {
    ERRMESS(SAVE_FAILED, IERR);
    return;
  }
  ADDMENU(out, name, prog);
}

}  // namespace kebo
