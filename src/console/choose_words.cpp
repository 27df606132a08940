#include "console/choose_words.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/console_internal.h"
#include "console/dialogue_memory.h"
#include "console/match_words.h"
#include "console/messages.h"
#include "console/text.h"
#include "console/typed_fields.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int REVERSAL_MODE = 4;
constexpr int EVERY_MODE = 5;

// The words of a remembered answer that stand for a flagged name, taken out
// whole: with a "*" (mode 4) and one separator directly after them. The
// result is left-justified, without separators at its end.
std::string remove_names(std::string_view text, int len, std::span<const bool> remove,
                         std::span<const std::string> CAPSNAME, int n, int mode, int maxlen, bool trunc, int siglen,
                         std::string_view separators) {
  auto is_separator = [&](char c) { return separators.find(c) != std::string_view::npos; };
  std::string kept;
  int pos = 1;
  while (pos <= len) {
    if (char_at(text, pos) == ' ') {
      kept += ' ';
      ++pos;
      continue;
    }
    int end = pos + 1;
    while (end <= len && !(mode == REVERSAL_MODE && char_at(text, end) == '*') && !is_separator(char_at(text, end))) {
      ++end;
    }
    std::string word(text.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(end - pos)));
    UPCASE(word, word, static_cast<int>(word.size()));
    int seg_end = end;
    if (mode == REVERSAL_MODE && char_at(text, seg_end) == '*' && seg_end <= len) ++seg_end;
    if (seg_end <= len && is_separator(char_at(text, seg_end))) ++seg_end;
    int index = static_cast<int>(word.size()) <= maxlen
                    ? console_detail::exact_name(word, CAPSNAME, n, maxlen, trunc, siglen)
                    : 0;
    if (index == 0 || !remove[static_cast<std::size_t>(index - 1)]) {
      kept += text.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(seg_end - pos));
    }
    pos = seg_end;
  }
  while (!kept.empty() && (kept.back() == ' ' || is_separator(kept.back()))) kept.pop_back();
  std::size_t first = kept.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : kept.substr(first);
}

// The choice as an answer: the first word of each chosen name in `order`,
// with "*" when reversed in mode 4, separated by blanks; whole names only, up
// to the width of a remembered answer.
std::string choice_text(const std::vector<int>& order, std::span<const bool> NAMEPICK, std::span<const bool> REVERSE,
                        std::span<const std::string> CAPSNAME, int mode, int maxlen) {
  std::string text;
  for (int index : order) {
    std::size_t i = static_cast<std::size_t>(index - 1);
    if (!NAMEPICK[i]) continue;
    std::string word = padded(CAPSNAME[i], std::max(0, TRUELEN(CAPSNAME[i], maxlen)));
    if (mode == REVERSAL_MODE && REVERSE[i]) word += '*';
    std::size_t needed = text.size() + (text.empty() ? 0 : 1) + word.size();
    if (needed > static_cast<std::size_t>(DIALOGUE_LINE_WIDTH)) break;
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// A typed line of a list fits the width of a line: a longer one is refused
// whole with the limit (screen and log), since a word cut at the limit, or
// dropped after it, would choose something other than what was typed.
bool list_line_fits(std::string_view LINE) {
  return FITS_FIELD(LINE, DIALOGUE_LINE_WIDTH, "A line of a list", /*LOGGED=*/true,
                    "Nothing of it was taken: type it again, or end a line with \\ and go on on the next one.");
}

// Asks " > " and reads a line of a list until one fits; blank-padded to the
// width of a line.
std::string read_list_line() {
  for (;;) {
    con().screen_open(" > ");
    std::string line = con().read_line();
    if (list_line_fits(line)) return padded(line, DIALOGUE_LINE_WIDTH);
  }
}

}  // namespace

void CHOOSEWORDS(std::span<bool> NAMEPICK, int N, std::span<const std::string> CAPSNAME, bool& IERR, int IDV,
                 bool& HAVEPREV, std::span<bool> REVERSE, int MAXN, int MODE, bool& ALLPICKED, int PAGELEN, int& NPICK,
                 std::string_view DIVCHAR, int NDIV, int MAXLEN, bool QUIETEMPTY, bool SLOT2,
                 std::span<const NameAlias> ALIASES) {
  const int n = std::max(0, std::min({N, MAXN, static_cast<int>(NAMEPICK.size()), static_cast<int>(REVERSE.size()),
                                      static_cast<int>(CAPSNAME.size())}));
  const int maxlen = std::clamp(MAXLEN, 1, MATCH_WORD_WIDTH);
  const std::string_view separators =
      DIVCHAR.substr(0, static_cast<std::size_t>(std::clamp(NDIV, 0, static_cast<int>(DIVCHAR.size()))));
  std::string& slot = DIALOGUE_MEMORY.words_slot[SLOT2 ? 1 : 0];

  ALLPICKED = false;
  NPICK = 0;
  const bool trunc = MODE == EVERY_MODE;
  const int siglen = CHOOSEWORDS_MODE5_SIGLEN;
  if (MODE == EVERY_MODE) HAVEPREV = false;
  std::fill(NAMEPICK.begin(), NAMEPICK.begin() + n, false);

  std::vector<int> order;
  std::string saveline;
  bool retry = false;
  // Runs the matcher on one line with the caller's flags.
  auto match = [&](std::string& line, int len) {
    console_detail::inner_choose(NAMEPICK, n, CAPSNAME, IERR, IDV, REVERSE, n, MODE, ALLPICKED, PAGELEN, NPICK, maxlen,
                                 QUIETEMPTY, saveline, retry, line, len, trunc, siglen, separators,
                                 static_cast<int>(separators.size()), &order, ALIASES, /*whole_list=*/true);
  };
  // Asks for a new answer.
  auto ask = [&]() {
    if (MODE == REVERSAL_MODE) {
      con().both(free_form("Input variables by name; separate with blanks; "));
      con().both(free_form("ignore end of line (don't press <CR> until done)."));
    } else if (separators.size() == 1) {
      con().log_then_screen(edit("(1X,'(Be sure to separate values with ''',A1,''')')", std::string(separators)));
    }
    if (IERR) con().log_then_screen(free_form("If you want to get out of here, type EXIT"));
    return read_list_line();
  };

  std::string line;
  std::string added;  // the names a "+" reply adds, matched after the remembered list
  bool answered = false;
  if (HAVEPREV) {
    FIXSTRING(slot, DIALOGUE_LINE_WIDTH);
    while (!answered) {
      const int slot_len = trimmed_length(slot);
      if (slot_len < 2 || starts_with(slot, "EXIT")) break;
      const std::string remembered = slot.substr(0, static_cast<std::size_t>(slot_len));
      con().screen(free_form("Press <CR> to re-use the following (or enter new):"));
      con().log(free_form("Press\t <CR> to re-use the following (or enter new):"));
      con().log_then_screen(free_form(remembered));
      con().screen(free_form());
      con().screen_open(" > ");
      std::string reply = con().read_line();
      if (!list_line_fits(reply)) continue;  // the offer again
      reply = padded(reply, DIALOGUE_LINE_WIDTH);
      const int reply_len = trimmed_length(reply);
      if (reply_len == 0) {
        line = slot;
      } else if (reply[0] == '-') {
        reply[0] = ' ';
        int minus_len = 0;
        SHIFTTEXT(reply, reply_len, minus_len);
        std::unique_ptr<bool[]> remove_flags;
        std::unique_ptr<bool[]> remove_reverse;
        try {
          remove_flags = std::make_unique<bool[]>(static_cast<std::size_t>(std::max(n, 1)));
          remove_reverse = std::make_unique<bool[]>(static_cast<std::size_t>(std::max(n, 1)));
        } catch (const std::bad_alloc&) {
          bool failed = false;
          ALLERR(ALLOC_FAILED, failed, "choose words");
          return;
        }
        std::span<bool> flags(remove_flags.get(), static_cast<std::size_t>(n));
        std::span<bool> reverse(remove_reverse.get(), static_cast<std::size_t>(n));
        int count = 0;
        bool ierr = false;
        bool minus_retry = false;
        bool all = false;
        std::string minus_save;
        console_detail::inner_choose(flags, n, CAPSNAME, ierr, IDV, reverse, n, MODE, all, PAGELEN, count, maxlen,
                                     QUIETEMPTY, minus_save, minus_retry, reply, minus_len, trunc, siglen, separators,
                                     static_cast<int>(separators.size()), nullptr, ALIASES);
        if (count <= 0) {
          bool err = false;
          ERRMESS(161, err);
          continue;
        }
        // A word the matcher refused: the list is not taken out in part.
        if (minus_retry) continue;
        slot = padded(remove_names(slot, slot_len, flags, CAPSNAME, n, MODE, maxlen, trunc, siglen, separators),
                      DIALOGUE_LINE_WIDTH);
        line = slot;
      } else if (reply[0] == '+') {
        // The remembered list and the names added are matched as two lines
        // of one answer, so that together they may pass the width of a line.
        line = slot;
        added = padded(reply.substr(1), DIALOGUE_LINE_WIDTH);
      } else {
        line = reply;
      }
      answered = true;
    }
  }
  if (!answered) line = ask();

  // After a refusal: the names taken so far, in order, which a new answer
  // adds to unless it begins with them (the whole list typed again).
  std::vector<int> taken;
  for (;;) {
    int len = trimmed_length(line);
    if (len == 0) return;
    const bool continued = char_at(line, len) == '\\';
    if (continued) --len;
    if (console_detail::begins_with_names(line, len, taken, CAPSNAME, n, MODE, maxlen, trunc, siglen, separators,
                                          continued)) {
      std::fill(NAMEPICK.begin(), NAMEPICK.begin() + n, false);
      NPICK = 0;
      order.clear();
    }
    taken.clear();
    match(line, len);
    if (retry) {
      retry = false;
      added.clear();
      // The names of the words before the refused one stay chosen: say
      // which, so that the next answer is typed knowing it adds to them,
      // or that it may be the whole list again.
      for (int index : order) {
        if (NAMEPICK[static_cast<std::size_t>(index - 1)]) taken.push_back(index);
      }
      if (!taken.empty()) {
        const std::string names = choice_text(order, NAMEPICK, REVERSE, CAPSNAME, MODE, maxlen);
        con().both(free_form(console_detail::taken_line(names)));
      }
      line = ask();
      continue;
    }
    if (!continued && !IERR && trimmed_length(added) > 0) {
      line = added;
      added.clear();
      continue;
    }
    if (!continued) {
      if (!IERR && NPICK > 0) {
        slot = padded(choice_text(order, NAMEPICK, REVERSE, CAPSNAME, MODE, maxlen), DIALOGUE_LINE_WIDTH);
      }
      if (!IERR) HAVEPREV = true;
      return;
    }
    line = read_list_line();
  }
}

}  // namespace kebo
