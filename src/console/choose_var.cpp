#include "console/choose_var.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_internal.h"
#include "console/dialogue_memory.h"
#include "console/names.h"
#include "console/text.h"
#include "console/typed_fields.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr const char* LOG_PREFIX = "$LN(";
constexpr int LOG_PREFIX_LEN = 4;
constexpr int SHIFTED_WIDTH = 12;  // characters 5 to 16 of the answer move to 1 to 12

// The remembered CHOICE (upper case) can answer the question: it is one of
// the first N NAMES (compared as GETNAME compares them) and OFFER allows it.
bool can_offer(const std::string& CHOICE, std::span<const std::string> NAMES, int N, const Choose1Offer& OFFER) {
  const std::string wanted = padded(CHOICE, CHOOSE1V_NAME_WIDTH);
  for (int i = 0; i < N; ++i) {
    std::string entry = padded(NAMES[static_cast<std::size_t>(i)], NAME_WIDTH);
    UPCASE(entry, entry, CHOOSE1V_NAME_WIDTH);
    if (padded(entry, CHOOSE1V_NAME_WIDTH) != wanted) continue;
    const auto k = static_cast<std::size_t>(i);
    return OFFER.VALID.empty() || (k < OFFER.VALID.size() && OFFER.VALID[k]);
  }
  return false;
}

}  // namespace

void CHOOSE1VO(std::span<const std::string> NAMES, int& ICHOICE, bool& IERR, int N, std::string_view LABEL,
               bool& LOGGED, bool SLOT2, const Choose1Offer& OFFER) {
  const int n = std::max(0, std::min(N, static_cast<int>(NAMES.size())));
  std::vector<std::string> copies;
  copies.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::string name = padded(NAMES[static_cast<std::size_t>(i)], CHOOSE1V_NAME_WIDTH);
    copies.push_back(padded(name, std::max(0, TRUELEN(name, CHOOSE1V_NAME_WIDTH))));
    copies.back().resize(NAME_WIDTH, ' ');
  }
  CHOOSE1V(copies, ICHOICE, IERR, n, LABEL, LOGGED, SLOT2, OFFER);
}

void CHOOSE1V(std::span<std::string> NAMES, int& ICHOICE, bool& IERR, int N, std::string_view LABEL, bool& LOGGED,
              bool SLOT2, const Choose1Offer& OFFER) {
  DialogueMemory& mem = DIALOGUE_MEMORY;
  std::string& slot = mem.variable_slot[SLOT2 ? 1 : 0];
  IERR = false;
  const std::string label = padded(LABEL, CHOOSE1V_LABEL_WIDTH);
  const std::string role = label.substr(0, static_cast<std::size_t>(std::max(0, TRUELEN(label, CHOOSE1V_LABEL_WIDTH))));
  const std::string prompt = padded("Select a " + role + " variable to use.", CHOOSE1V_PROMPT_WIDTH);

  for (;;) {
    LOGGED = false;
    con().both(free_form(prompt));
    std::string choice = OFFER.REMEMBER ? padded(slot, NAME_WIDTH) : std::string(NAME_WIDTH, ' ');
    FIXSTRING(choice, CHOOSE1V_NAME_WIDTH);
    // A remembered name that is no longer in the store, or cannot answer
    // this question, is not offered: Enter would only fail on it.
    const bool offered = TRUELEN(choice, CHOOSE1V_NAME_WIDTH) > 0 && !starts_with(choice, "EXIT") &&
                         can_offer(choice, std::span<const std::string>(NAMES.data(), NAMES.size()), N, OFFER);
    if (offered) {
      con().both(free_form("Press <CR> to re-use the following (or enter new):"));
      con().both(free_form(choice));
      if (mem.variable_logged) con().both(free_form("(logged form)"));
    }
    con().screen(free_form());
    con().screen_open(" > ");
    const std::string typed = con().read_line();
    std::string answer = padded(typed, CHOOSE1V_ANSWER_WIDTH);
    con().log(free_form(" > ", answer));
    // The name the file's word has here, when the load renamed it.
    auto say_renamed = [&] {
      std::string word = trimmed(typed);
      if (starts_with(word, LOG_PREFIX)) word = word.substr(LOG_PREFIX_LEN);
      const std::size_t first = word.find_first_not_of(' ');
      if (first == std::string::npos) return;
      word = word.substr(first, word.find(' ', first) - first);
      const int n = std::clamp(N, 0, static_cast<int>(NAMES.size()));
      const std::span<const std::string> names(NAMES.data(), static_cast<std::size_t>(n));
      if (const NameAlias* alias = console_detail::alias_of(word, OFFER.ALIASES, names, n, CHOOSE1V_NAME_WIDTH)) {
        con().both(free_form(shown_escaped(alias->READ) + " is called " + upper(trimmed(alias->NAME)) + " here."));
      }
    };
    // A longer answer is refused whole: cut, it could name another variable.
    if (!FITS_FIELD(typed, CHOOSE1V_ANSWER_WIDTH, "An answer here", /*LOGGED=*/true)) {
      say_renamed();
      continue;
    }
    if (starts_with(answer, LOG_PREFIX)) {
      LOGGED = true;
      answer = padded(answer.substr(LOG_PREFIX_LEN, SHIFTED_WIDTH), CHOOSE1V_ANSWER_WIDTH);
    }
    FIXSTRING(answer, CHOOSE1V_NAME_WIDTH);
    if (trimmed_length(answer) > 0) {
      choice = padded(answer, NAME_WIDTH);
    } else if (offered) {
      LOGGED = mem.variable_logged;
    } else if (OFFER.EMPTY_LEAVES) {
      IERR = true;
      return;
    } else {
      continue;  // nothing to re-use: the question again, without a no-match line
    }

    bool retry = true;
    GETNAME(choice, NAMES, IERR, ICHOICE, N, /*ABBREV=*/false, /*MAXSIG=*/CHOOSE1V_NAME_WIDTH,
            /*MAXLEN=*/CHOOSE1V_NAME_WIDTH, /*BLANKOK=*/false, retry);
    if (!IERR) {
      if (OFFER.REMEMBER) {
        mem.variable_logged = LOGGED;
        slot = choice;
      }
      return;
    }
    if (!retry) return;  // EXIT
    say_renamed();
  }
}

}  // namespace kebo
