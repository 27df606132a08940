/*
 * Resolves a typed word to an entry in a list of names, and shows such lists page by page. GETNAME
 * cleans the answer, tries an exact match, then optional abbreviations, and only then reads it as
 * a command, so a matching name wins over a command. The listing command runs LISTVARS and sets
 * RETRY; GETNAME does not loop, so asking again is up to the caller.
 */
#include "console/names.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_internal.h"
#include "console/messages.h"
#include "console/text.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

using console_detail::TRY_AGAIN_LINE;

// The first `len` characters of `s`, blank-padded.
std::string head(std::string_view s, int len) { return padded(s, len); }

}  // namespace

void GETNAME(std::string& NAME_IN, std::span<std::string> NAME, bool& IERR, int& ICHOICE, int N, bool ABBREV,
             int MAXSIG, int MAXLEN, bool BLANKOK, bool& RETRY) {
  // IERR carries the request for silence on entry, so it is saved before being reused as the
  // result.
  const bool silent = IERR;
  IERR = false;
  const int n = std::max(0, std::min(N, static_cast<int>(NAME.size())));
  const int maxlen = std::clamp(MAXLEN, 1, NAME_WIDTH);
  NAME_IN = padded(NAME_IN, NAME_WIDTH);

  if (TRUELEN(NAME_IN, NAME_WIDTH) > maxlen) {
    ERRMESS(163, IERR);
    con().screen(free_form(TRY_AGAIN_LINE));
    IERR = true;
    return;
  }

  IERR = true;
  UPCASE(NAME_IN, NAME_IN, maxlen);
  FIXSTRING(NAME_IN, maxlen);
  const std::string answer = head(NAME_IN, maxlen);
  const bool blank = TRUELEN(NAME_IN, maxlen) == 0;
  if (blank && BLANKOK) {
    IERR = false;
    return;
  }

  if (!blank) {
    // Entries are upper-cased as they are compared. The abbreviation pass relies on this: it is
    // reached only when no entry matched, hence after all n were converted.
    for (int i = 0; i < n; ++i) {
      std::string& entry = NAME[static_cast<std::size_t>(i)];
      entry = padded(entry, NAME_WIDTH);
      UPCASE(entry, entry, maxlen);
      if (head(entry, maxlen) == answer) {
        IERR = false;
        ICHOICE = i + 1;
        return;
      }
    }

    if (ABBREV) {
      IERR = false;
      // Longer prefixes go first. With FRIEND and FRISBEE listed and MAXSIG 6, FRIE fails at
      // lengths 6 and 5, where its padding blanks count, and picks FRIEND at 4.
      for (int k = std::min(MAXSIG, maxlen); k >= GETNAME_MIN_ABBREV; --k) {
        std::vector<int> candidates;
        for (int i = 0; i < n; ++i) {
          if (head(NAME[static_cast<std::size_t>(i)], k) == head(NAME_IN, k)) {
            candidates.push_back(i + 1);
            ICHOICE = i + 1;
          }
        }
        if (candidates.size() == 1) return;
        if (candidates.size() > 1) {
          con().log_then_screen(free_form("Couldn't decide among the following:"));
          for (int c : candidates) con().both(free_form(padded(NAME[static_cast<std::size_t>(c - 1)], NAME_WIDTH)));
          IERR = true;
          return;
        }
      }
    }
  }

  // The abbreviation branch cleared IERR, so it is set again for the outcomes below.
  IERR = true;
  if (starts_with(NAME_IN, "EXIT")) {
    RETRY = false;
    return;
  }
  if (starts_with(NAME_IN, "$LIST")) {
    LISTVARS(std::span<const std::string>(NAME.data(), NAME.size()), n, GETNAME_LIST_PAGE);
    con().log_then_screen(free_form());
    RETRY = true;
    return;
  }
  if (silent) return;
  con().both(free_form("No match found for " + padded(NAME_IN, NAME_WIDTH)));
  con().screen(free_form(TRY_AGAIN_LINE));
}

void LISTVARS(std::span<const std::string> CAPSNAME, int N, int PAGELEN) {
  const int n = std::max(0, std::min(N, static_cast<int>(CAPSNAME.size())));
  int counter = 1;
  for (int i = 0; i < n; ++i) {
    const std::string& name = CAPSNAME[static_cast<std::size_t>(i)];
    ++counter;
    int len = TRUELEN(name, RTRUELEN(name, static_cast<int>(name.size())));
    // A name from a file (a menu record) that holds control characters is
    // shown whole, with them escaped.
    con().screen(has_control_characters(name) ? shown_escaped(trimmed(name))
                                              : name.substr(0, static_cast<std::size_t>(std::max(len, 0))));
    // A PAGELEN of 2 or less pauses after each name, and a full last page still waits for Enter.
    if (counter >= PAGELEN) {
      con().screen(free_form("Press <CR> to continue..."));
      con().read_char();
      counter = 1;
    }
  }
}

}  // namespace kebo
