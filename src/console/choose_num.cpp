#include "console/choose_num.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// One number of an answer as read: a single number, or a range FIRST-LAST.
struct NumberToken {
  int FIRST = 0;
  int LAST = 0;
  bool RANGE = false;
};

// How the reading of an answer ended.
enum class LineEnd {
  Done,     // every token read
  Refused,  // a token that cannot be read, one of 9 or more characters, or a separator at the end
  TooLong,  // a token of 5 to 8 characters
};

// The tokens of ANSWER(1:USED), read left to right until one cannot be;
// prints nothing. A number followed by "-" starts a range, which the next
// number ends (a second "-" starts it again from that number).
LineEnd number_tokens(const std::string& answer, int used, std::vector<NumberToken>& tokens) {
  tokens.clear();
  int range_first = 0;  // the first number of a range "a-b" while its end is read
  bool in_range = false;
  int pos = 0;
  for (;;) {
    ++pos;
    if (pos > used) return LineEnd::Refused;  // the answer ended in a separator
    if (char_at(answer, pos) == ' ') continue;
    // The token's first character is never a separator.
    int end = 0;
    for (int k = 1; k <= CHOOSE_NUM_SEARCH; ++k) {
      if (ends_token(char_at(answer, pos + k))) {
        end = pos + k;
        break;
      }
    }
    if (end == 0) return LineEnd::Refused;  // 9 or more characters
    const int width = end - pos;
    if (width > CHOOSE_NUM_DIGITS) return LineEnd::TooLong;
    std::optional<int> number = read_I_field(
        std::string_view(answer).substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(width)));
    if (!number) return LineEnd::Refused;
    if (char_at(answer, end) == '-') {
      range_first = *number;
      in_range = true;
    } else if (in_range) {
      tokens.push_back({range_first, *number, true});
      in_range = false;
    } else {
      tokens.push_back({*number, *number, false});
    }
    if (end - 1 >= used) return LineEnd::Done;
    pos = end;  // the separator that ended the token is passed over next
  }
}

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
  // to them, or replaces them when it is the whole list again: say which.
  bool refused = false;
  auto say_taken = [&]() {
    refused = true;
    if (NCHOSEN <= 0) return;
    std::string taken;
    for (int i = 0; i < NCHOSEN; ++i) {
      if (i > 0) taken += ' ';
      taken += std::to_string(STACK[static_cast<std::size_t>(i)]);
    }
    con().both(free_form(console_detail::taken_line(taken)));
  };
  // Whether the numbers TOKENS enter, in order, begin with those taken so far.
  auto begins_with_taken = [&](const std::vector<NumberToken>& tokens) {
    if (NCHOSEN <= 0) return false;
    int i = 0;
    for (const NumberToken& t : tokens) {
      for (int k = std::max(t.FIRST, 1); k <= std::min(t.LAST, maxg) && i < NCHOSEN; ++k) {
        if (!exists(k)) continue;
        if (STACK[static_cast<std::size_t>(i)] != k) return false;
        ++i;
      }
      if (i >= NCHOSEN) return true;
    }
    return false;
  };

  bool pending = trimmed_length(TYPED) > 0;  // the answer typed already
  std::vector<NumberToken> tokens;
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

    const LineEnd ending = number_tokens(answer, used, tokens);
    if (refused && begins_with_taken(tokens)) {
      // The whole list typed again: it replaces what was taken.
      std::fill(DONUM.begin(), DONUM.end(), false);
      NCHOSEN = 0;
    }
    refused = false;
    bool left_out = false;  // a number typed alone was not taken
    for (const NumberToken& t : tokens) {
      bool full = false;
      if (t.RANGE) {
        const int from = std::max(t.FIRST, 1);
        const int to = std::min(t.LAST, maxg);
        for (int k = from; k <= to && !full; ++k) {
          if (exists(k)) full = !choose(k);
        }
      } else if (exists(t.FIRST)) {
        full = !choose(t.FIRST);
      } else if (t.FIRST >= 1 && static_cast<std::size_t>(t.FIRST) <= ELIMINATED.size() &&
                 ELIMINATED[static_cast<std::size_t>(t.FIRST - 1)]) {
        con().both(free_form(name, t.FIRST, "was eliminated when the data were loaded; it is in no analysis."));
        left_out = true;
      } else {
        con().both(edit("(1X,A,' ',I4,' not entered in data set.')", name, t.FIRST));
        left_out = true;
      }
      if (full) return;
    }
    if (ending == LineEnd::Done) {
      // The list goes on without the numbers left out: say what it holds
      // (the caller says so when it holds nothing).
      if (left_out && NCHOSEN > 0) {
        const auto taken = std::span<const int>(STACK).first(static_cast<std::size_t>(NCHOSEN));
        con().both(free_form(console_detail::chosen_line(name, taken)));
      }
      return;
    }
    if (ending == LineEnd::TooLong) {
      con().both(free_form(name, " numbers limited to four digits in this method"));
      NCHOSEN = 0;
      return;
    }
    con().both(free_form("Serious Input Error. Try again."));
    say_taken();
  }
}

}  // namespace kebo
