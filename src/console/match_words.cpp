#include "console/match_words.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_internal.h"
#include "console/dialogue_memory.h"
#include "console/messages.h"
#include "console/names.h"
#include "console/text.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int MIN_ABBREV = 3;  // shortest abbreviation tried in mode 5
constexpr int REVERSAL_MODE = 4;
constexpr int EVERY_MODE = 5;

// `a` and `b` as blank-padded texts of their first `la` and `lb` characters.
bool equal_padded(std::string_view a, int la, std::string_view b, int lb) {
  int len = std::max(la, lb);
  return padded(padded(a, la), len) == padded(padded(b, lb), len);
}

void note_chosen(std::vector<int>* order, int index) {
  if (order && std::find(order->begin(), order->end(), index) == order->end()) order->push_back(index);
}

void forget_chosen(std::vector<int>* order, int index) {
  if (order) order->erase(std::remove(order->begin(), order->end(), index), order->end());
}

}  // namespace

namespace console_detail {

// The alias whose READ is WORD (case aside unless EXACT) and whose NAME is
// one of the N names (first words within MAXLEN); null when none is.
const NameAlias* alias_of(std::string_view WORD, std::span<const NameAlias> ALIASES,
                          std::span<const std::string> CAPSNAME, int N, int MAXLEN, bool EXACT) {
  for (const NameAlias& a : ALIASES) {
    if (EXACT ? trimmed(a.READ) != WORD : upper(trimmed(a.READ)) != upper(WORD)) continue;
    const std::string name = upper(trimmed(a.NAME));
    for (int i = 0; i < N; ++i) {
      const std::string& c = CAPSNAME[static_cast<std::size_t>(i)];
      if (padded(c, std::max(0, TRUELEN(c, MAXLEN))) == name) return &a;
    }
  }
  return nullptr;
}

int exact_name(std::string_view word, std::span<const std::string> CAPSNAME, int N, int MAXLEN, bool TRUNC,
               int SIGLEN) {
  const int n = std::max(0, std::min(N, static_cast<int>(CAPSNAME.size())));
  int wl = static_cast<int>(word.size());
  if (TRUNC) wl = std::min(wl, SIGLEN);
  for (int i = 0; i < n; ++i) {
    const std::string& name = CAPSNAME[static_cast<std::size_t>(i)];
    int nl = std::max(0, TRUELEN(name, MAXLEN));
    if (TRUNC) nl = std::min(nl, SIGLEN);
    if (equal_padded(word, wl, name, nl)) return i + 1;
  }
  return 0;
}

void inner_choose(std::span<bool> NAMEPICK, int N, std::span<const std::string> CAPSNAME, bool& IERR, int IDV,
                  std::span<bool> REVERSE, int MAXN, int MODE, bool& ALLPICKED, int PAGELEN, int& NPICK, int MAXLEN,
                  bool QUIETEMPTY, std::string& SAVELINE, bool& RETRY, std::string& BUFFER, int LENBUF, bool TRUNC,
                  int SIGLEN, std::string_view DIVCHAR, int NDIV, std::vector<int>* order,
                  std::span<const NameAlias> aliases, bool whole_list) {
  const int n = std::max(0, std::min({N, MAXN, static_cast<int>(NAMEPICK.size()), static_cast<int>(REVERSE.size()),
                                      static_cast<int>(CAPSNAME.size())}));
  const int maxlen = std::clamp(MAXLEN, 1, MATCH_WORD_WIDTH);
  const std::string_view separators = DIVCHAR.substr(0, static_cast<std::size_t>(std::max(0, NDIV)));
  const int pagelen = PAGELEN <= PAGELEN_SETTING ? MODOPTS.PAGELEN : PAGELEN;
  auto pick = [&](int i) {
    bool& flag = NAMEPICK[static_cast<std::size_t>(i - 1)];
    if (!flag) ++NPICK;
    flag = true;
  };

  RETRY = false;
  IERR = false;
  const int len = std::clamp(LENBUF, 0, DIALOGUE_LINE_WIDTH);
  if (len == 0) {
    if (QUIETEMPTY) return;
    con().log_then_screen(free_form("You must say something!"));
    IERR = true;
    RETRY = true;
    return;
  }
  if (static_cast<int>(BUFFER.size()) < DIALOGUE_LINE_WIDTH) BUFFER.resize(DIALOGUE_LINE_WIDTH, ' ');
  con().log(free_form(" > ", BUFFER.substr(0, static_cast<std::size_t>(len))));
  const std::string typed_line = BUFFER.substr(0, static_cast<std::size_t>(len));  // as typed, for the notes
  UPCASE(BUFFER, BUFFER, len);

  if (starts_with(BUFFER, "$LIST")) {
    LISTVARS(CAPSNAME, n, pagelen);
    con().log_then_screen(free_form());
    RETRY = true;
    return;
  }
  if (MODE == EVERY_MODE && starts_with(BUFFER, "EVERY")) {
    for (int i = 1; i <= n; ++i) {
      pick(i);
      note_chosen(order, i);
    }
    ALLPICKED = true;
    return;
  }
  SAVELINE = BUFFER;

  // The dependent variable typed without its mark, in a list used whole: it
  // is said and left out, the rest of the line is read, and the list is
  // asked again once the line is through.
  bool refused_dependent = false;
  int pos = 1;
  for (;;) {
    ListWord w;
    if (!list_word(BUFFER, len, pos, MODE, separators, w)) {
      if (refused_dependent) RETRY = true;
      return;
    }
    const int start = w.START;
    const int end = w.END;
    const bool marked = w.MARKED;
    if (end - start > maxlen) {
      // No name is this long, so the word matches nothing: the line is
      // asked again, as for a word that matches nothing, and earlier words'
      // names stay chosen. A list is never run without the rest of what was
      // typed. A header's name that the load cut says the name to type.
      con().log_then_screen(edit("(1X,'A word exceeds the maximum number of characters, ',I3)", maxlen));
      const std::string word =
          BUFFER.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start));
      if (const NameAlias* alias = alias_of(word, aliases, CAPSNAME, n, maxlen)) {
        con().both(free_form(shown_escaped(alias->READ) + " is called " + alias->NAME + " here."));
      }
      con().both(free_form("Serious Input Error. Try again."));
      RETRY = true;
      return;
    }
    const std::string word = BUFFER.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start));
    const std::string typed = typed_line.substr(static_cast<std::size_t>(start - 1), word.size());

    int chosen = exact_name(word, CAPSNAME, n, maxlen, TRUNC, SIGLEN);
    if (chosen > 0 && whole_list) {
      // A name already in the list, or the dependent variable without its
      // mark: said, with the name the file's word has here when the load
      // renamed it, and the list asked again, never run shorter than typed.
      const std::size_t i = static_cast<std::size_t>(chosen - 1);
      const bool repeated = NAMEPICK[i];
      const bool dependent = chosen == IDV && !marked;
      if (repeated || dependent) {
        const std::string name = padded(CAPSNAME[i], std::max(0, TRUELEN(CAPSNAME[i], maxlen)));
        const NameAlias* alias = alias_of(typed, aliases, CAPSNAME, n, maxlen, /*EXACT=*/true);
        if (alias && upper(trimmed(alias->NAME)) == name) alias = nullptr;
        const std::string renamed =
            alias ? "; the file's " + shown_escaped(alias->READ) + " is called " + upper(trimmed(alias->NAME)) + " here" : "";
        if (repeated) {
          con().both(free_form(typed + " is " + name + ", already in the list" + renamed + "."));
          RETRY = true;
          return;
        }
        con().both(free_form("Can't include DV as IV"));
        if (alias) con().both(free_form(typed + " is " + name + ", the dependent variable" + renamed + "."));
        refused_dependent = true;
        pos = w.NEXT;
        continue;
      }
    }
    if (chosen > 0) {
      pick(chosen);
      REVERSE[static_cast<std::size_t>(chosen - 1)] = marked;
      note_chosen(order, chosen);
      if (chosen == IDV && !marked) {
        con().both(free_form("Can't include DV as IV"));
        NAMEPICK[static_cast<std::size_t>(chosen - 1)] = false;
        --NPICK;
        forget_chosen(order, chosen);
      }
    } else if (MODE == EVERY_MODE && TRUNC) {
      for (int k = SIGLEN - 1; k >= MIN_ABBREV && chosen == 0; --k) {
        std::vector<int> candidates;
        for (int i = 1; i <= n; ++i) {
          const std::string& name = CAPSNAME[static_cast<std::size_t>(i - 1)];
          int l = std::min(std::max(0, TRUELEN(name, maxlen)), k);
          if (l > 0 && padded(word, l) == padded(name, l)) candidates.push_back(i);
        }
        for (int i : candidates) pick(i);
        if (candidates.size() == 1) {
          chosen = candidates.front();
          note_chosen(order, chosen);
        } else if (candidates.size() > 1) {
          con().log_then_screen(free_form("Couldn't decide among the following:"));
          // Names from files (menu records): control characters escaped.
          for (int i : candidates) con().both(free_form(shown_escaped(CAPSNAME[static_cast<std::size_t>(i - 1)])));
          IERR = true;
          return;
        }
      }
    }
    if (chosen == 0) {
      // EXIT as the line's first word, blanks before it aside, leaves.
      const std::size_t first = BUFFER.find_first_not_of(' ');
      if (first != std::string::npos && starts_with(std::string_view(BUFFER).substr(first), "EXIT")) {
        IERR = true;
        return;
      }
      ERRMESS(110, RETRY);
      con().both(free_form("No match found for " + padded(word, MATCH_WORD_WIDTH)));
      if (const NameAlias* alias = alias_of(typed, aliases, CAPSNAME, n, maxlen)) {
        con().both(free_form(shown_escaped(alias->READ) + " is called " + upper(trimmed(alias->NAME)) + " here."));
      }
      con().screen(free_form(TRY_AGAIN_LINE));
      return;
    }

    pos = w.NEXT;
  }
}

bool list_word(std::string_view LINE, int LEN, int POS, int MODE, std::string_view SEPARATORS, ListWord& WORD) {
  auto is_separator = [&](char c) { return SEPARATORS.find(c) != std::string_view::npos; };
  int pos = std::max(POS, 1);
  while (pos <= LEN && char_at(LINE, pos) == ' ') ++pos;
  if (pos > LEN) return false;
  WORD = ListWord{};
  WORD.START = pos;
  int end = pos + 1;  // the word's first character is never a separator or mark
  while (end <= LEN) {
    const char c = char_at(LINE, end);
    if (MODE == REVERSAL_MODE && c == '*') {
      WORD.MARKED = true;
      break;
    }
    if (is_separator(c)) break;
    ++end;
  }
  WORD.END = end;
  WORD.NEXT = end + 1;  // past the separator or the mark
  if (WORD.MARKED && WORD.NEXT <= LEN && is_separator(char_at(LINE, WORD.NEXT))) ++WORD.NEXT;
  return true;
}

bool begins_with_names(std::string_view LINE, int LEN, std::span<const int> NAMES,
                       std::span<const std::string> CAPSNAME, int N, int MODE, int MAXLEN, bool TRUNC, int SIGLEN,
                       std::string_view SEPARATORS, bool CONTINUED) {
  if (NAMES.empty()) return false;
  const int len = std::clamp(LEN, 0, static_cast<int>(LINE.size()));
  const int maxlen = std::clamp(MAXLEN, 1, MATCH_WORD_WIDTH);
  std::string line(LINE.substr(0, static_cast<std::size_t>(len)));
  UPCASE(line, line, len);
  std::size_t matched = 0;
  int pos = 1;
  ListWord w;
  while (matched < NAMES.size() && list_word(line, len, pos, MODE, SEPARATORS, w)) {
    if (w.END - w.START > maxlen) return false;
    const std::string word =
        line.substr(static_cast<std::size_t>(w.START - 1), static_cast<std::size_t>(w.END - w.START));
    if (exact_name(word, CAPSNAME, N, maxlen, TRUNC, SIGLEN) != NAMES[matched]) return false;
    ++matched;
    pos = w.NEXT;
  }
  // Every name matched, or the line, going on on the next one, held only
  // the first of them.
  return matched == NAMES.size() || (CONTINUED && matched > 0);
}

}  // namespace console_detail

void INNERCHOOSE(std::span<bool> NAMEPICK, int N, std::span<const std::string> CAPSNAME, bool& IERR, int IDV,
                 std::span<bool> REVERSE, int MAXN, int MODE, bool& ALLPICKED, int PAGELEN, int& NPICK, int MAXLEN,
                 bool QUIETEMPTY, std::string& SAVELINE, bool& RETRY, std::string& BUFFER, int LENBUF, bool TRUNC,
                 int SIGLEN, std::string_view DIVCHAR, int NDIV) {
  console_detail::inner_choose(NAMEPICK, N, CAPSNAME, IERR, IDV, REVERSE, MAXN, MODE, ALLPICKED, PAGELEN, NPICK, MAXLEN,
                               QUIETEMPTY, SAVELINE, RETRY, BUFFER, LENBUF, TRUNC, SIGLEN, DIVCHAR, NDIV, nullptr);
}

}  // namespace kebo
