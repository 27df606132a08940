#include "console/choose_var.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_internal.h"
#include "console/dialogue_memory.h"
#include "console/names.h"
#include "console/text.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr const char* LOG_PREFIX = "$LN(";
constexpr int LOG_PREFIX_LEN = 4;
constexpr int SHIFTED_WIDTH = 12;  // characters 5 to 16 of the answer move to 1 to 12

}  // namespace

void CHOOSE1VO(std::span<const std::string> NAMES, int& ICHOICE, bool& IERR, int N, std::string_view LABEL,
               bool& LOGGED, bool SLOT2) {
  const int n = std::max(0, std::min(N, static_cast<int>(NAMES.size())));
  std::vector<std::string> copies;
  copies.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::string name = padded(NAMES[static_cast<std::size_t>(i)], CHOOSE1V_NAME_WIDTH);
    copies.push_back(padded(name, std::max(0, TRUELEN(name, CHOOSE1V_NAME_WIDTH))));
    copies.back().resize(NAME_WIDTH, ' ');
  }
  CHOOSE1V(copies, ICHOICE, IERR, n, LABEL, LOGGED, SLOT2);
}

void CHOOSE1V(std::span<std::string> NAMES, int& ICHOICE, bool& IERR, int N, std::string_view LABEL, bool& LOGGED,
              bool SLOT2) {
  DialogueMemory& mem = DIALOGUE_MEMORY;
  std::string& slot = mem.variable_slot[SLOT2 ? 1 : 0];
  IERR = false;
  const std::string label = padded(LABEL, CHOOSE1V_LABEL_WIDTH);
  const std::string role = label.substr(0, static_cast<std::size_t>(std::max(0, TRUELEN(label, CHOOSE1V_LABEL_WIDTH))));
  const std::string prompt = padded("Select a " + role + " variable to use.", CHOOSE1V_PROMPT_WIDTH);

  for (;;) {
    LOGGED = false;
    con().both(free_form(prompt));
    std::string choice = padded(slot, NAME_WIDTH);
    FIXSTRING(choice, CHOOSE1V_NAME_WIDTH);
    const bool offered = TRUELEN(choice, CHOOSE1V_NAME_WIDTH) > 0 && !starts_with(choice, "EXIT");
    if (offered) {
      con().both(free_form("Press <CR> to re-use the following (or enter new):"));
      con().both(free_form(choice));
      if (mem.variable_logged) con().both(free_form("(logged form)"));
    }
    con().screen(free_form());
    con().screen_open(" > ");
    std::string answer = con().read_text(CHOOSE1V_ANSWER_WIDTH);
    con().log(free_form(" > ", answer));
    if (starts_with(answer, LOG_PREFIX)) {
      LOGGED = true;
      answer = padded(answer.substr(LOG_PREFIX_LEN, SHIFTED_WIDTH), CHOOSE1V_ANSWER_WIDTH);
    }
    FIXSTRING(answer, CHOOSE1V_NAME_WIDTH);
    if (trimmed_length(answer) > 0) {
      choice = padded(answer, NAME_WIDTH);
    } else if (offered) {
      LOGGED = mem.variable_logged;
    }

    bool retry = true;
    GETNAME(choice, NAMES, IERR, ICHOICE, N, /*ABBREV=*/false, /*MAXSIG=*/CHOOSE1V_NAME_WIDTH,
            /*MAXLEN=*/CHOOSE1V_NAME_WIDTH, /*BLANKOK=*/false, retry);
    if (!IERR) {
      mem.variable_logged = LOGGED;
      slot = choice;
      return;
    }
    if (!retry) return;  // EXIT
  }
}

}  // namespace kebo
