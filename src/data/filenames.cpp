#include "data/filenames.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "console/messages.h"
#include "console/typed_fields.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

std::string cut(std::string s, std::size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

// The log mode's default names.
std::string log_default(int mode) {
  if (mode == 1) return "vesk.LOG";
  if (mode == 2) return "kebo.LOG";
  return "my.log";
}

}  // namespace

std::string file_root(std::string_view name) {
  std::size_t slash = name.find_last_of('/');
  std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t point = name.find_last_of('.');
  if (point == std::string_view::npos || point < start) return std::string(name);
  return std::string(name.substr(0, point));
}

std::string first_point_root(std::string_view name) {
  std::size_t slash = name.find_last_of('/');
  std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t point = name.find('.', start);
  if (point == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, point));
}

std::string backup_name(std::string_view name) {
  std::string root = file_root(name);
  if (root.size() < name.size() && upper(name.substr(root.size())) == ".BAK") return std::string(name) + ".BAK";
  return root + ".BAK";
}

void EXTEND(std::string_view EXT, std::string& FILENAME, std::string& SHORTNAME, bool& IERR, bool& APPEND, int MODE,
            bool KEEPNAME, bool MUSTEXIST, bool& NONE, bool NOPROMPT, bool REPLACEEXT, bool NAME_MISSING,
            ResolvedName* FOUND) {
  NONE = false;
  const std::string ext_upper = upper(EXT);
  const bool log_mode = ext_upper == "LOG";
  if (log_mode) APPEND = false;
  bool take_given = NOPROMPT;
  for (;;) {
    std::string answer;
    bool asked = false;  // the answer was typed
    if (take_given) {
      answer = trimmed(cut(FILENAME, FILENAME_WIDTH));
      take_given = false;
    } else {
      con().screen_open(" > ");
      asked = true;
      answer = trimmed(con().read_line());
      con().log(free_form(" > ", answer));
      if (answer.rfind("EXIT", 0) == 0) {
        IERR = true;
        return;
      }
      if (answer.rfind("$NONE", 0) == 0) {
        NONE = true;
        return;
      }
      if (answer.empty() && log_mode) {
        FILENAME = log_default(MODE);
        return;
      }
      if (answer.empty()) {
        if (!KEEPNAME) {
          con().both(free_form("You must enter something."));
          con().screen(free_form("Re-enter."));
          continue;
        }
        answer = trimmed(cut(FILENAME, FILENAME_WIDTH));
      }
    }

    std::string root = file_root(answer);
    bool has_point = root.size() != answer.size();
    std::string name;
    if (REPLACEEXT || !has_point) {
      name = root + "." + std::string(EXT);
    } else {
      name = answer;
    }
    // A typed name is never cut to the field: cut, it would name another
    // file. A given name (NOPROMPT) is cut as before.
    if (!asked) {
      name = cut(name, FILENAME_WIDTH);
    } else if (!FITS_FIELD(name, static_cast<int>(FILENAME_WIDTH), "A file name (with its extension)",
                           /*LOGGED=*/true, "Use a shorter path.")) {
      continue;
    }
    // One look at the name (or the one that differs only in letter case):
    // what it finds is the file taken, and a reader reads through it.
    ResolvedName look = resolve_found(name);
    const int look_error = !look.names_a_file() && look_failed_itself(look) ? look.found().error : 0;
    const std::optional<std::string> found = look.names_a_file() ? std::optional<std::string>(look.name()) : std::nullopt;
    if (found && *found != name) {
      name = cut(*found, FILENAME_WIDTH);
      root = file_root(name);
    }
    const bool exists = found.has_value() || name_in_use(name);

    if (MUSTEXIST) {
      if (!found && look_error != 0) {
        // Not a name without a file: the look itself could not be made.
        con().both(free_form(shown_escaped(name) + " cannot be looked at (" + std::strerror(look_error) + ")."));
        con().screen(free_form("(To return to menu, enter 'EXIT' for filename.)"));
        continue;
      }
      if (!found && look.kind() == WrittenFile::Kind::NotAFile && look.shape() == Shape::Folder) {
        // Something is at the name, but no file: its true line.
        con().both(free_form(not_a_file_line(shown_escaped(name), shape_wording(look.shape(), /*through_link=*/false))));
        con().screen(free_form("(To return to menu, enter 'EXIT' for filename.)"));
        continue;
      }
      if (!found) {
        if (NAME_MISSING) {
          // The name looked for, which may not be the one typed.
          const bool added = !REPLACEEXT && !has_point;
          con().both(free_form("No file " + shown_escaped(name) + " was found" +
                               (added ? ": a name typed without an extension is looked for with ." + std::string(EXT) +
                                            " added."
                                      : ".")));
        }
        // The name looked for, which may not be the one typed (emno.DAT for emno).
        con().screen(free_form("Cannot find data file " + shown_escaped(name) + "--re-enter using complete path."));
        con().screen(free_form("(To return to menu, enter 'EXIT' for filename.)"));
        continue;
      }
    } else if (const std::string problem = log_mode ? std::string() : folder_problem(name); !problem.empty()) {
      // A name to be written later is refused now, not at the write.
      con().both(free_form("Cannot write " + name + ": " + problem + "; please choose another name."));
      continue;
    } else if (log_mode) {
      if (exists) {
        con().screen(free_form("File already exists....Append current to old?"));
        con().screen_open(" ? ");
        std::string reply = con().read_line();
        con().log(free_form(" ? ", reply));
        if (reply == "Y" || reply == "y") APPEND = true;
      }
    } else if (exists) {
      // A name in use is never taken for a new file: the writer that comes
      // later replaces nothing it did not judge.
      con().screen(free_form(name + " ALREADY EXISTS"));
      con().screen(free_form("PLEASE CHOOSE ANOTHER NAME"));
      continue;
    }
    FILENAME = name;
    SHORTNAME = root;
    IERR = false;
    if (MUSTEXIST && FOUND != nullptr) *FOUND = std::move(look);
    return;
  }
}

namespace {

// What an open of NAME met, said as OPENFILE says it.
void say_opened(ReadOpen opened, const ReadFile& UNIT, const std::string& name, bool& IERR) {
  switch (opened) {
    case ReadOpen::Opened:
      return;
    case ReadOpen::Missing:
      ERRMESS(177, name, IERR);
      return;
    case ReadOpen::NotAFile:
      IERR = true;
      con().both(free_form(not_a_file_line(name, UNIT.why())));
      return;
    case ReadOpen::Failed:
      ERRMESS(179, IERR);
      con().both(free_form(cannot_read_line(name, UNIT.why())));
      return;
  }
}

}  // namespace

void OPENFILE(ReadFile& UNIT, std::string_view NAME, int LEN, bool& IERR) {
  IERR = false;
  std::string name(NAME.substr(0, std::min(NAME.size(), static_cast<std::size_t>(LEN > 0 ? LEN : 0))));
  name = trimmed(name);
  say_opened(UNIT.open(name), UNIT, name, IERR);
}

void OPENFILE(ReadFile& UNIT, const ResolvedName& LOOK, bool& IERR) {
  IERR = false;
  say_opened(UNIT.open(LOOK), UNIT, LOOK.name(), IERR);
}

}  // namespace kebo
