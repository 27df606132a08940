#include "create/compiler.h"

#include <algorithm>

#include "console/messages.h"
#include "console/names.h"
#include "console/typed_fields.h"
#include "create/compile_word.h"
#include "create/create_internal.h"
#include "create/findname.h"
#include "create/program_text.h"
#include "data/dyadstore.h"
#include "data/new_names.h"
#include "kebo_limits.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int NOT_RECOGNIZED = 110;
constexpr int BAD_CONSTANT = 111;
constexpr int BASE_IN_PLAIN_MODE = 112;

// The place (from 1) among the first N upper-case names of CAPSNAME of the
// name NAME, case and trailing blanks aside; 0 when none has it.
int name_in(const std::string& NAME, std::span<const std::string> CAPSNAME, int N) {
  const std::string caps = upper(trimmed(NAME));
  const int n = std::min<int>(N, static_cast<int>(CAPSNAME.size()));
  for (int i = 0; i < n; ++i) {
    if (trimmed(CAPSNAME[static_cast<std::size_t>(i)]) == caps) return i + 1;
  }
  return 0;
}

}  // namespace

namespace create_detail {

std::optional<std::string> ask_name(std::string_view prompt, NewName KIND, std::string_view WHAT) {
  for (;;) {
    con().screen_open(prompt);
    const std::string answer = trimmed(con().read_line());
    const bool fits = static_cast<int>(answer.size()) <= NAMELEN;
    con().log(free_form(std::string(prompt) + (fits ? padded(answer, NAMELEN) : answer)));
    if (is_exit_word(answer)) return std::nullopt;
    const std::string refusal = new_name_refusal(answer, KIND, WHAT);
    if (refusal.empty()) return answer;
    con().both(free_form(refusal));
  }
}

}  // namespace create_detail

void CREATE(int NVARS, bool& IERR, std::string& PROG, bool MENUMODE, std::span<const std::string> CAPSNAME,
            std::string& VNAME, const NameCheck& TAKEN) {
  IERR = false;
  PROG = std::string(PROGLEN, ' ');
  // A variable's name is unique in the store, case aside: a name another
  // variable has is refused and asked again. EXIT leaves: nothing is made.
  for (;;) {
    const std::optional<std::string> name =
        create_detail::ask_name("Variable Name: ", MENUMODE ? NewName::MenuEntry : NewName::Variable,
                                MENUMODE ? "the new effect" : "the new variable");
    if (!name) {
      IERR = true;
      return;
    }
    VNAME = *name;
    if (MENUMODE) {
      // An effect's name is its own in the menu.
      const std::string refusal = TAKEN ? TAKEN(VNAME) : std::string();
      if (refusal.empty()) break;
      con().both(free_form(refusal));
      continue;
    }
    const int taken = name_in(VNAME, CAPSNAME, NVARS);
    if (taken == 0) break;
    con().both(free_form(name_taken_line(VNAME, taken, "the new variable")));
  }
  con().both(free_form("Begin instructions; terminate with END"));
  std::string used;  // the program so far, without its trailing blanks
  for (;;) {
    IERR = false;
    con().screen_open(" >> ");
    const std::string typed = con().read_line();
    con().log(free_form(">> " + trimmed(typed)));
    // A longer line is refused, not cut: cut, it would be another word.
    if (!FITS_FIELD(typed, CREATE_LINE_WIDTH, "A line of the program", /*LOGGED=*/true, "It was not taken.")) continue;
    const std::string line = padded(typed, CREATE_LINE_WIDTH);
    const CompiledWord w = compile_word(upper(line), MENUMODE);
    std::string token;
    switch (w.kind) {
      case WordKind::END:
        PROG = padded(used + "!", PROGLEN);
        return;
      case WordKind::EXIT:
        IERR = true;
        PROG = padded(used, PROGLEN);
        return;
      case WordKind::BASE_REFUSED:
        ERRMESS(BASE_IN_PLAIN_MODE, IERR);
        break;
      case WordKind::LIST:
        LISTVARS(CAPSNAME, NVARS, MODOPTS.PAGELEN);
        break;
      case WordKind::LOAD: {
        std::string sname = padded(w.name, 17);
        int ichoice = 0;
        bool retry = false;
        FINDNAME(sname, CAPSNAME, NVARS, ichoice, IERR, retry, NAMELEN);
        if (!IERR) {
          token = '$';
          token += upper(w.name);
          token += '}';
        } else if (!retry) {
          PROG = padded(used, PROGLEN);
          return;
        }
        break;
      }
      case WordKind::REFERENCE:
        con().both(free_form("Note: existence of reference not checked until runtime."));
        token = "@" + w.name + "}";
        break;
      case WordKind::BAD_CONSTANT:
        ERRMESS(BAD_CONSTANT, IERR);
        break;
      case WordKind::UNKNOWN:
        ERRMESS(NOT_RECOGNIZED, IERR);
        break;
      case WordKind::TOKEN:
        token = w.token;
        break;
    }
    if (token.empty()) continue;
    // Room is kept for the closing "!".
    if (static_cast<int>(used.size() + token.size()) > PROGLEN - 1) {
      con().both(free_form("The program has no room for that word; finish it with END or leave with EXIT."));
      continue;
    }
    used += token;
    PROG = padded(used, PROGLEN);
  }
}

}  // namespace kebo
