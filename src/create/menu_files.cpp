#include "create/menu_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <istream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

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
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/files/private_folder.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"
#include "platform/files/write_steps.h"

namespace kebo {

namespace {

constexpr int LABEL_TOO_LONG = 120;  // "Too long; keep at 45 chars or less."
constexpr int NO_NAME_CHOSEN = 161;  // "You must enter at least one effect or independent variable."
constexpr int SAVE_FAILED = 195;     // "Some sort of file error occurred saving program."
constexpr int CANNOT_SAVE = 181;     // "Unable to save file; it may be in use."
constexpr int LISTING_HEAD_BLANKS = 37;
constexpr int LISTING_NAME_WIDTH = 10;
constexpr int NO_DEPENDENT = -99;  // the chooser's index of no dependent variable
constexpr int LABEL_ANSWER_WIDTH = MENU_RECORD;
constexpr int CHOICE_ROOM = MAXVARS > MAXMENU ? MAXVARS : MAXMENU;  // names a combination chooses among

void say_line_too_long(const std::string& name, int line) {
  con().both(free_form("Line " + std::to_string(line) + " of " + name + " is longer than " +
                       std::to_string(MENU_LINE_LIMIT) + " characters; it cannot be read."));
}

MenuWriteHook write_hook;

// The name a menu line holds, as CAPSMENU holds it.
std::string caps_of_line(std::string_view line) { return upper(padded(line, MENU_RECORD).substr(0, NAMELEN)); }

void say_full(const std::string& name) {
  con().both(free_form("The menu file " + name + " already holds " + std::to_string(MAXMENU) +
                       " records, the most it can; nothing is added."));
}

}  // namespace

std::string menu_file_name(std::string_view name) { return menu_file_look(name).name(); }

ResolvedName menu_file_look(std::string_view name) { return resolve_found(std::string(name)); }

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

namespace {

// Closes the unit MENUIN read, whatever kind of file stream it is.
void close_unit(std::istream& unit) {
  if (auto* f = dynamic_cast<ReadFile*>(&unit)) f->close();
  if (auto* f = dynamic_cast<std::fstream*>(&unit)) f->close();
  if (auto* f = dynamic_cast<std::ifstream*>(&unit)) f->close();
}

}  // namespace

void MENUIN(MenuTables& T, std::istream& IUNIT, bool& IERR, bool QUIET, const std::string& NAME) {
  IERR = false;
  IUNIT.clear();
  IUNIT.seekg(0);
  bool ignored = false;
  int bad_line = 0;
  // Read apart: a file that cannot be read whole leaves T as it was. A read
  // that failed (a failing disk) ended the lines as the end of the file
  // would: it is said with its cause.
  MenuTables read;
  const bool whole = read_menu_records(IUNIT, read, ignored, &bad_line);
  const int error = read_error_of(IUNIT);
  close_unit(IUNIT);
  if (!whole || error != 0) {
    if (error != 0) {
      con().both(free_form(cannot_read_line(NAME, std::strerror(error))));
    } else if (bad_line > 0) {
      say_line_too_long(NAME, bad_line);
    }
    IERR = true;
    return;
  }
  T = std::move(read);
  if (ignored) {
    con().both(free_form("Only the first " + std::to_string(MAXMENU) +
                         " records of the menu file are read; the later ones are ignored."));
  }
  // A record starts in column 1 with its name: a line that starts with a
  // blank or a TAB (a record copied with an indent) has no name there.
  for (int i = 1; i <= T.NMENU; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const char first = T.PNAME[k][0];
    const bool blank = trimmed(T.PNAME[k] + T.PLABEL[k] + T.PPROG[k]).empty();
    if ((first == ' ' || first == '\t') && !blank) {
      con().both(free_form("Line " + std::to_string(i) + " of " + NAME +
                           " does not start in column 1, where a record's name begins; it cannot be used."));
    }
  }
  if (!QUIET) {
    con().both(std::string(LISTING_HEAD_BLANKS, ' ') + "Effects in Memory");
    con().both("  NAME" + std::string(39, ' ') + "LABEL");
  }
  for (int i = 1; i <= T.NMENU; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    T.CAPSMENU[k] = upper(T.PNAME[k]);
    // The name and label as the file holds them, control characters escaped
    // (\xNN), so that none reaches the terminal or the log.
    if (!QUIET) {
      // A name its escapes make longer than the column is shown whole.
      std::string name = shown_escaped(trimmed(T.PNAME[k]));
      if (name.size() < static_cast<std::size_t>(LISTING_NAME_WIDTH)) name = padded(name, LISTING_NAME_WIDTH);
      con().both(name + shown_escaped(trimmed(T.PLABEL[k])));
    }
  }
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

void GETCOMB(std::string& VNAME, int N, std::span<const std::string> CAPSNAME, bool& IERR, std::string& PROG,
             const NameCheck& TAKEN) {
  for (;;) {
    const std::optional<std::string> name =
        create_detail::ask_name("Combination Name: ", NewName::MenuEntry, "the new combination");
    if (!name) {
      IERR = true;  // EXIT: nothing is made
      return;
    }
    VNAME = *name;
    const std::string refusal = TAKEN ? TAKEN(VNAME) : std::string();
    if (refusal.empty()) break;
    con().both(free_form(refusal));
  }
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

SwapEnd swap_files_by_renames(int FOLDER, const std::string& FOLDER_NAME, const std::string& A, const std::string& B,
                              const std::string& SCRATCH) {
  using write_steps::joined;
  const std::string a = joined(FOLDER_NAME, A), b = joined(FOLDER_NAME, B), scratch = joined(FOLDER_NAME, SCRATCH);
  // Each rename within the one folder, never onto a name in use (nothing
  // another program put at a name meanwhile is replaced): every name a
  // rename goes to was let go by the rename before it.
  auto moved = [&](const std::string& from, const std::string& to) {
    if (write_steps::renamer_installed())
      return write_steps::rename_at(FOLDER, FOLDER_NAME, from, FOLDER, FOLDER_NAME, to);
    return write_steps::move_no_replace(FOLDER, from, FOLDER, to);
  };
  SwapEnd end;
  end.a_at = a;
  end.b_at = b;
  // A file under the scratch name may be the only copy of a menu (a swap
  // cut off after its first rename): it is never replaced.
  struct stat there {};
  if (FOLDER < 0 || fstatat(FOLDER, SCRATCH.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
    end.failed = a;  // (the scratch name in use: no system error to say)
    return end;
  }
  if (!moved(A, SCRATCH)) {
    end.error = errno;
    end.failed = a;
    return end;
  }
  end.a_at = scratch;
  if (!moved(B, A)) {
    end.error = errno;
    end.failed = b;
    if (moved(SCRATCH, A)) end.a_at = a;
    return end;
  }
  end.b_at = a;
  if (!moved(SCRATCH, B)) {
    end.error = errno;
    end.failed = scratch;
    // Each undoing rename only once the one before it was done: the scratch
    // file never goes over A while A still holds B's file.
    if (!moved(A, B)) return end;
    end.b_at = b;
    if (moved(SCRATCH, A)) end.a_at = a;
    return end;
  }
  end.done = true;
  end.a_at = b;
  end.b_at = a;
  return end;
}

MenuBytes read_menu_bytes(const std::string& name, std::string& bytes, int& LINES, std::string* WHY, mode_t* MODE) {
  return read_menu_bytes(resolve_name(name), bytes, LINES, WHY, MODE);
}

MenuBytes read_menu_bytes(const ResolvedName& look, std::string& bytes, int& LINES, std::string* WHY, mode_t* MODE) {
  bytes.clear();
  LINES = 0;
  if (WHY != nullptr) WHY->clear();
  ReadFile in{ReadHolds::Choices};  // a menu: the run's own choices, no data
  switch (in.open(look)) {
    case ReadOpen::Opened:
      if (MODE != nullptr) *MODE = in.mode();
      break;
    case ReadOpen::Missing:
      return MenuBytes::Missing;
    case ReadOpen::NotAFile:
      if (WHY != nullptr) *WHY = "it is " + in.why();
      return MenuBytes::Unreadable;
    case ReadOpen::Failed:
      if (WHY != nullptr) *WHY = in.why();
      return MenuBytes::Unreadable;
  }
  std::streambuf* buf = in.rdbuf();
  std::size_t at = 0;  // characters of the current line so far
  // A line is too long when it is, its carriage return before the line end not counted.
  auto too_long = [&] { return at - (at > 0 && bytes.back() == '\r' ? 1 : 0) > MENU_LINE_LIMIT; };
  for (;;) {
    int c = 0;
    try {
      c = buf->sbumpc();
    } catch (const std::exception&) {  // a read error: its cause, and no byte of the file
      bytes.clear();
      LINES = 0;
      if (WHY != nullptr) *WHY = std::strerror(in.read_error() != 0 ? in.read_error() : EIO);
      return MenuBytes::Unreadable;
    }
    if (c == std::char_traits<char>::eof()) break;
    if (at == 0 && LINES == MAXMENU) return MenuBytes::TooMany;
    if (c == '\n') {
      if (too_long()) {
        ++LINES;
        return MenuBytes::LineTooLong;
      }
      bytes += '\n';
      ++LINES;
      at = 0;
      continue;
    }
    bytes += static_cast<char>(c);
    if (++at > MENU_LINE_LIMIT + 1) {  // too long even with a carriage return
      ++LINES;
      return MenuBytes::LineTooLong;
    }
  }
  if (at > 0) {
    ++LINES;
    if (too_long()) return MenuBytes::LineTooLong;
  }
  return MenuBytes::Read;
}

bool menu_bytes(const std::string& name, std::string& bytes, mode_t* MODE) {
  return menu_bytes(resolve_name(name), bytes, MODE);
}

bool menu_bytes(const ResolvedName& look, std::string& bytes, mode_t* MODE) {
  const std::string& name = look.name();
  int lines = 0;
  std::string why;
  switch (read_menu_bytes(look, bytes, lines, &why, MODE)) {
    case MenuBytes::Read:
      return true;
    case MenuBytes::LineTooLong:
      say_line_too_long(name, lines);
      return false;
    case MenuBytes::TooMany:
      con().both(free_form("The menu file " + name + " holds more than " + std::to_string(MAXMENU) +
                           " records, more than are read; it is not used."));
      return false;
    case MenuBytes::Missing:
    case MenuBytes::Unreadable:
      break;
  }
  bool ierr = false;
  ERRMESS(CANNOT_SAVE, ierr);
  // Another user's link, not followed: the line says where it leads.
  if (why.ends_with(NOT_FOLLOWED)) {
    con().both(free_form(not_a_file_line(name, why.starts_with("it is ") ? why.substr(6) : why)));
    return false;
  }
  con().both(free_form(name));
  // The system's cause where the file could not be opened (no descriptor
  // or memory left, no permission).
  if (!why.empty() && !why.starts_with("it is ")) con().both(free_form(cannot_read_line(name, why)));
  return false;
}

bool menu_bytes_for_append(const std::string& name, std::string& OLD, bool& FULL, MenuBytes* GOT, std::string* WHY) {
  int lines = 0;
  const MenuBytes got = read_menu_bytes(name, OLD, lines, WHY);
  if (GOT != nullptr) *GOT = got;
  FULL = got == MenuBytes::TooMany || (got == MenuBytes::Read && lines >= MAXMENU);
  if (FULL) {
    say_full(name);
    return false;
  }
  if (got == MenuBytes::LineTooLong) say_line_too_long(name, lines);
  return got == MenuBytes::Read || got == MenuBytes::Missing;
}

MenuWriteHook set_menu_write_hook(MenuWriteHook hook) { return std::exchange(write_hook, std::move(hook)); }

MenuAdd add_menu_record(const std::string& name, const std::string& record, std::string& WHY,
                        WriteReport* WRITTEN) {
  WHY.clear();
  if (write_hook) write_hook();
  // One look at the name: the lock lies in the folder it found, and the
  // menu is read and written from that folder's descriptor.
  ResolvedName look = resolve_name(name);
  FileLock lock = FileLock::take(look, WHY);
  if (!lock.held()) return MenuAdd::NotLocked;
  look = resolve_again(look);
  std::string old;
  int lines = 0;
  switch (read_menu_bytes(look, old, lines, &WHY)) {
    case MenuBytes::Read:
      if (lines >= MAXMENU) return MenuAdd::Full;
      break;
    case MenuBytes::Missing:
      break;
    case MenuBytes::TooMany:
      return MenuAdd::Full;
    case MenuBytes::LineTooLong:
      WHY = std::to_string(lines);
      return MenuAdd::LineTooLong;
    case MenuBytes::Unreadable:
      return MenuAdd::Unreadable;
  }
  const bool ended = old.empty() || old.back() == '\n';
  const WriteReport written =
      write_whole(std::move(look), [&](std::ostream& out) { out << old << (ended ? "" : "\n") << record << '\n'; });
  if (WRITTEN != nullptr) *WRITTEN = written;
  const WholeWrite done = written.done;
  if (done == WholeWrite::Changed || done == WholeWrite::ForeignLink || done == WholeWrite::NoPrivateFolder) {
    WHY = written.kept;
    return MenuAdd::Changed;
  }
  return done == WholeWrite::Done ? MenuAdd::Added : MenuAdd::NotWritten;
}

bool append_menu_record(const std::string& name, std::string_view VNAME, std::string_view PROG) {
  std::ostringstream asked;
  ADDMENU(asked, VNAME, PROG);
  std::string record = asked.str();
  if (!record.empty() && record.back() == '\n') record.pop_back();
  std::string why;
  WriteReport written;
  const MenuAdd done = add_menu_record(name, record, why, &written);
  switch (done) {
    case MenuAdd::Added: {
      const bool combination =
          (!PROG.empty() && PROG[0] == COMBINATION_MARK) || upper(name) == upper(COMBINATIONS_MENU);
      con().both(free_form(added_to_menu_line(combination, VNAME, name)));
      for (const std::string& line : given_lines(written)) con().both(free_form(line));
      return true;
    }
    case MenuAdd::Full:
      say_full(name);
      return false;
    case MenuAdd::LineTooLong:
      say_line_too_long(name, std::stoi(why));
      break;
    case MenuAdd::Unreadable:
      con().both(free_form(cannot_read_line(name, why)));
      break;
    case MenuAdd::NotLocked:
      con().both(free_form(name + " cannot be locked: " + why + "."));
      break;
    case MenuAdd::NotWritten: {
      // The system's cause where it is one (no descriptor or memory left,
      // no permission).
      bool ierr = false;
      ERRMESS(SAVE_FAILED, ierr);
      for (const std::string& line : outcome_lines(written, Writer::MenuAdd)) con().both(free_form(line));
      return false;
    }
    case MenuAdd::Changed: {
      bool ierr = false;
      ERRMESS(SAVE_FAILED, ierr);
      for (const std::string& line : outcome_lines(written, Writer::MenuAdd)) con().both(free_form(line));
      return false;
    }
  }
  bool ierr = false;
  ERRMESS(SAVE_FAILED, ierr);
  con().both(free_form("Not added: " + name + " is as it was."));
  return false;
}

std::vector<NamedRecord> named_records(const MenuTables& T, std::span<const bool> MARKED) {
  std::vector<NamedRecord> named;
  std::map<std::string, int> seen;
  for (int i = 1; i <= T.NMENU && static_cast<std::size_t>(i) < MARKED.size(); ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const std::string caps = upper(padded(T.PNAME[k], NAMELEN));
    const int occurrence = ++seen[caps];
    if (MARKED[k]) named.push_back({caps, occurrence});
  }
  return named;
}

MenuDeletion delete_menu_records(const std::string& name, const std::string& backup,
                                 const std::vector<NamedRecord>& NAMES) {
  MenuDeletion result;
  if (write_hook) write_hook();
  ResolvedName look = resolve_name(name);
  FileLock lock = FileLock::take(look, result.why);
  if (!lock.held()) {
    result.outcome = MenuDeletion::Outcome::NotLocked;
    return result;
  }
  look = resolve_again(look);
  // The file as it stands now, line by line, through the bounded reader.
  std::vector<std::string> lines;
  {
    ReadFile in{ReadHolds::Choices};
    const ReadOpen opened = in.open(look);
    if (opened != ReadOpen::Opened) {
      result.outcome = opened == ReadOpen::Missing ? MenuDeletion::Outcome::Missing : MenuDeletion::Outcome::Unreadable;
      result.why = opened == ReadOpen::NotAFile ? "it is " + in.why() : in.why();
      return result;
    }
    std::string line;
    for (;;) {
      const LineRead got = read_bounded_line(in, line, MENU_LINE_LIMIT);
      if (got == LineRead::End) {
        if (const int error = read_error_of(in); error != 0) {
          result.outcome = MenuDeletion::Outcome::Unreadable;
          result.why = std::strerror(error);
          return result;
        }
        break;
      }
      if (got == LineRead::TooLong) {
        result.outcome = MenuDeletion::Outcome::Unreadable;
        result.why = "line " + std::to_string(lines.size() + 1) + " is longer than " + std::to_string(MENU_LINE_LIMIT) +
                     " characters";
        return result;
      }
      lines.push_back(line);
    }
  }
  const std::size_t records = std::min(lines.size(), static_cast<std::size_t>(MAXMENU));
  std::vector<bool> drop(records, false);
  for (const NamedRecord& wanted : NAMES) {
    int seen = 0;
    bool found = false;
    for (std::size_t i = 0; i < records && !found; ++i) {
      if (caps_of_line(lines[i]) != wanted.caps) continue;
      if (++seen == wanted.occurrence) {
        drop[i] = true;
        found = true;
      }
    }
    if (!found) result.not_found.push_back(trimmed(wanted.caps));
  }
  for (std::size_t i = 0; i < records; ++i)
    if (drop[i]) result.deleted.push_back(trimmed(padded(lines[i], NAMELEN)));
  if (result.deleted.empty()) {
    result.outcome = MenuDeletion::Outcome::NoneFound;
    return result;
  }
  // The combinations kept that name an effect no record kept holds now.
  auto kept_name = [&](const std::string& caps) {
    for (std::size_t i = 0; i < records; ++i)
      if (!drop[i] && trimmed(caps_of_line(lines[i])) == caps) return true;
    return false;
  };
  for (std::size_t i = 0; i < records; ++i) {
    if (drop[i]) continue;
    const std::string program = padded(lines[i], MENU_RECORD).substr(MENU_PROGRAM_AT - 1, PROGLEN);
    std::vector<std::string> gone;
    for (const std::string& m : combination_members(program)) {
      const bool deleted_now = std::any_of(result.deleted.begin(), result.deleted.end(),
                                           [&](const std::string& d) { return upper(d) == m; });
      if (deleted_now && !kept_name(m) && std::find(gone.begin(), gone.end(), m) == gone.end()) gone.push_back(m);
    }
    if (!gone.empty()) result.still_named.emplace_back(trimmed(padded(lines[i], NAMELEN)), gone);
  }
  result.written = write_whole(
      std::move(look),
      [&](std::ostream& out) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (i >= records) {
            out << lines[i] << '\n';
          } else if (!drop[i]) {
            out << trimmed(lines[i]) << '\n';
          }
        }
      },
      backup);
  switch (result.written.done) {
    case WholeWrite::Done:
      result.outcome = MenuDeletion::Outcome::Written;
      break;
    case WholeWrite::BackupOnly:
      result.outcome = MenuDeletion::Outcome::BackupOnly;
      break;
    case WholeWrite::OwnBackup:
      result.outcome = MenuDeletion::Outcome::OwnBackup;
      break;
    case WholeWrite::Changed:
    case WholeWrite::Moved:
    case WholeWrite::BackupChanged:
    case WholeWrite::ForeignLink:
    case WholeWrite::NoPrivateFolder:
    case WholeWrite::ReadUnknown:
      result.outcome = MenuDeletion::Outcome::Changed;
      result.why = result.written.kept;
      break;
    default:
      result.outcome = MenuDeletion::Outcome::NotWritten;
      break;
  }
  return result;
}

std::vector<std::string> combination_members(std::string_view PROG) {
  std::vector<std::string> members;
  if (PROG.empty() || PROG[0] != COMBINATION_MARK) return members;
  std::string word;
  auto close = [&] {
    if (!word.empty()) members.push_back(upper(word));
    word.clear();
  };
  for (const char c : PROG.substr(1)) {
    if (c == ' ' || c == ',' || c == '\0' || c == '*') {
      close();
    } else {
      word += c;
    }
  }
  close();
  return members;
}

std::string still_named_line(const std::string& COMBINATION, const std::vector<std::string>& DELETED,
                             const std::string& MENU) {
  std::vector<std::string> shown;
  for (const std::string& name : DELETED) shown.push_back(shown_escaped(name));
  const std::string names = and_joined(shown);
  const bool one = DELETED.size() == 1;
  return "The combination " + shown_escaped(COMBINATION) + " still names " + names + ", which " + MENU +
         " no longer holds; M cannot use " + COMBINATION + " until " + (one ? "it is" : "they are") + " back.";
}

void MENUADD(bool& IERR, int NVARS, std::span<const std::string> CAPSNAME, bool COMBO) {
  IERR = false;
  con().both(free_form("Remember: KEBO does not check syntax until run-time!"));
  std::string name, prog;
  // The entries whose names the new one may not take (none when a new
  // effect starts the file): the menu read is the file one look judged. A
  // folder at the name is said as one before anything is asked.
  const ResolvedName look = menu_file_look(EFFECTS_MENU);
  const std::string file = look.name();
  MenuTables menu;
  if (COMBO || look.names_a_file() || look.names_a_folder()) {
    ReadFile unit{ReadHolds::Choices};
    OPENFILE(unit, look, IERR);
    if (IERR) return;
    MENUIN(menu, unit, IERR, /*QUIET=*/true, file);
    if (IERR) return;
  }
  const NameCheck taken = [&menu, &file, COMBO](const std::string& typed) {
    return menu_name_refusal(typed, menu, file, COMBO ? "the new combination" : "the new effect");
  };
  if (COMBO) {
    std::span<const std::string> names(menu.CAPSMENU.data() + 1, static_cast<std::size_t>(menu.NMENU));
    GETCOMB(name, menu.NMENU, names, IERR, prog, taken);
    if (IERR) return;
  } else {
    CREATE(NVARS, IERR, prog, /*MENUMODE=*/true, CAPSNAME, name, taken);
    if (IERR) return;
  }
  // Said before the label is asked: a menu that can take no record now. The
  // record is added to the file as it stands once the label is answered.
  std::string old, why;
  bool full = false;
  MenuBytes got = MenuBytes::Read;
  if (!menu_bytes_for_append(file, old, full, &got, &why)) {
    if (!full) {
      // Why it could not be read (a line too long is said already), the
      // error, and that the menu is as it was.
      if (got == MenuBytes::Unreadable) con().both(free_form(cannot_read_line(file, why)));
      ERRMESS(SAVE_FAILED, IERR);
      con().both(free_form("Not added: " + file + " is as it was."));
    }
    IERR = true;
    return;
  }
  if (!append_menu_record(file, name, prog)) IERR = true;
}

}  // namespace kebo
