#include "console/choose_num.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/console_internal.h"
#include "console/dialogue_memory.h"
#include "console/text.h"
#include "console/typed_fields.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int NTYPE_WIDTH = 20;

bool ends_token(char c) { return c == ' ' || c == ',' || c == '-'; }

// What became of one answer.
enum class Answer { Done, Refused };

}  // namespace

void CHOOSE_NUM(std::span<bool> DONUM, std::span<const bool> NUMIN, std::span<int> STACK, int& NCHOSEN, bool& IERR,
                int MAXG, std::string_view NTYPE, bool EMPTYALL, bool& ALLCHOSEN, std::span<const bool> ELIMINATED,
                std::string_view TYPED) {
  // The tables cover the numbers 1..maxg; the stack holds `capacity` entries.
  const int maxg = std::max(0, std::min({MAXG, static_cast<int>(DONUM.size()), static_cast<int>(NUMIN.size())}));
  const int capacity = std::max(0, std::min(MAXG, static_cast<int>(STACK.size())));
  const std::string ntype = padded(NTYPE, NTYPE_WIDTH);
  const std::string name = ntype.substr(0, static_cast<std::size_t>(RTRUELEN(ntype, NTYPE_WIDTH)));

  IERR = false;
  ALLCHOSEN = false;
  std::fill(DONUM.begin(), DONUM.end(), false);
  NCHOSEN = 0;

  auto exists = [&](long long k) { return k >= 1 && k <= maxg && NUMIN[static_cast<std::size_t>(k - 1)]; };
  // Chooses item k; false when the stack is full.
  auto choose = [&](int k) {
    if (NCHOSEN >= capacity) {
      con().both(free_form(name, " list is full: no more than", capacity,
                           "entries can be taken; the rest of the line is ignored."));
      return false;
    }
    DONUM[static_cast<std::size_t>(k - 1)] = true;
    STACK[static_cast<std::size_t>(NCHOSEN++)] = k;
    return true;
  };

  // The numbers a refused answer had accepted stay, and the next answer adds
  // to them: say which, as the name lists do.
  auto say_taken = [&]() {
    if (NCHOSEN <= 0) return;
    std::string taken;
    for (int i = 0; i < NCHOSEN; ++i) {
      if (i > 0) taken += ' ';
      taken += std::to_string(STACK[static_cast<std::size_t>(i)]);
    }
    con().both(free_form("Taken so far: " + taken + "; type the rest of the list, or <CR> for these alone."));
  };

  bool pending = trimmed_length(TYPED) > 0;  // the answer typed already
  for (;;) {
    std::string typed;
    if (pending) {
      typed = std::string(TYPED);
      pending = false;
    } else {
      con().screen(free_form("Input all ", name, "s by number; separate with blanks; "));
      con().screen(free_form("ignore end of line (don't press <CR> until all done)."));
      con().log(free_form("Input all ", name, "s by number; separate with blanks; "));
      con().log(free_form("ignore end of line (don't press <CR> until all done)."));
      con().screen_open(" > ");
      typed = con().read_line();
    }
    // A longer line is refused whole: a number cut at the limit, or dropped
    // after it, would run other groups than those typed.
    if (!FITS_FIELD(typed, DIALOGUE_LINE_WIDTH, "A line of a list", /*LOGGED=*/true,
                    "Nothing of it was taken: type it again.")) {
      say_taken();
      continue;
    }
    const std::string answer = padded(typed, DIALOGUE_LINE_WIDTH);
    if (starts_with(answer, "EXIT")) {
      IERR = true;
      return;
    }
    const int used = trimmed_length(answer);
    con().log(free_form(" > ", answer.substr(0, static_cast<std::size_t>(used))));
    if (used == 0) {
      // After a refused answer, Enter takes the numbers accepted so far alone.
      if (EMPTYALL && NCHOSEN == 0) {
        for (int k = 1; k <= maxg; ++k) DONUM[static_cast<std::size_t>(k - 1)] = NUMIN[static_cast<std::size_t>(k - 1)];
        ALLCHOSEN = true;
      }
      return;
    }

    Answer outcome = Answer::Refused;
    // The first number of a range "a-b" while its end is read.
    int range_first = 0;
    bool in_range = false;
    int pos = 0;
    for (;;) {
      ++pos;
      if (pos > used) break;  // the answer ended in a separator
      if (char_at(answer, pos) == ' ') continue;
      // The token's first character is never a separator.
      int end = 0;
      for (int k = 1; k <= CHOOSE_NUM_SEARCH; ++k) {
        if (ends_token(char_at(answer, pos + k))) {
          end = pos + k;
          break;
        }
      }
      if (end == 0) break;  // 9 or more characters
      const int width = end - pos;
      if (width > CHOOSE_NUM_DIGITS) {
        con().both(free_form(name, " numbers limited to four digits in this method"));
        NCHOSEN = 0;
        return;
      }
      std::optional<int> number = read_I_field(
          std::string_view(answer).substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(width)));
      if (!number) break;
      bool full = false;
      if (char_at(answer, end) == '-') {
        range_first = *number;
        in_range = true;
      } else if (in_range) {
        const int from = std::max(range_first, 1);
        const int to = std::min(*number, maxg);
        for (int k = from; k <= to && !full; ++k) {
          if (exists(k)) full = !choose(k);
        }
        in_range = false;
      } else if (exists(*number)) {
        full = !choose(*number);
      } else if (*number >= 1 && static_cast<std::size_t>(*number) <= ELIMINATED.size() &&
                 ELIMINATED[static_cast<std::size_t>(*number - 1)]) {
        con().both(free_form(name, *number, "was eliminated when the data were loaded; it is in no analysis."));
      } else {
        con().both(edit("(1X,A,' ',I4,' not entered in data set.')", name, *number));
      }
      if (full) return;
      if (end - 1 >= used) {
        outcome = Answer::Done;
        break;
      }
      pos = end;  // the separator that ended the token is passed over next
    }
    if (outcome == Answer::Done) return;
    con().both(free_form("Serious Input Error. Try again."));
    say_taken();
  }
}

}  // namespace kebo
