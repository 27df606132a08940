/*
 * Resolves a typed name to its position in a list by a linear scan, and handles the user's ways
 * out of a failed lookup. Length is tested first, then the two reserved words, then the list, so a
 * list entry beginning with EXIT or $LIST can't be reached. Both kinds of failure meet in one
 * tail, which updates the run-wide failure count and may put a question on the console before
 * asking the caller to retry.
 */
#include "create/findname.h"

#include <algorithm>

#include "console/messages.h"
#include "console/names.h"
#include "console/text.h"
#include "create/create_internal.h"
#include "kebo_limits.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

FindNameMemory FINDMEM;

namespace {

constexpr int NAME_TOO_LONG = 163;
constexpr int NAME_NOT_FOUND = 164;
constexpr int OFFER_ANSWER_WIDTH = 4;

void list_names(std::span<const std::string> names, int n) { LISTVARS(names, n, MODOPTS.PAGELEN); }

}  // namespace

void FINDNAME(std::string& VNAME2, std::span<const std::string> CAPSNAME, int N, int& ICHOICE, bool& IERR, bool& RETRY,
              int MAXLEN) {
  IERR = false;
  if (VNAME2.size() < NAMELEN) VNAME2.resize(NAMELEN, ' ');
  const int L = TRUELEN(VNAME2, static_cast<int>(VNAME2.size()));
  bool failed = false;
  if (L > MAXLEN) {
    ERRMESS(NAME_TOO_LONG, IERR);
    failed = true;
  } else {
    const std::string namein = upper(VNAME2.substr(0, NAMELEN));
    // Only the beginning is compared, so EXITS leaves as well.
    if (namein.starts_with("EXIT")) {
      IERR = true;
      RETRY = false;
      return;
    }
    if (namein.starts_with("$LIST")) {
      list_names(CAPSNAME, N);
      IERR = true;
      RETRY = true;
      return;
    }
    UPCASE(VNAME2, VNAME2, L);
    FIXSTRING(VNAME2, NAMELEN);
    // The smaller bound keeps the scan inside the span when N exceeds its size.
    const int n = std::min<int>(N, static_cast<int>(CAPSNAME.size()));
    for (int i = 1; i <= n; ++i) {
      const std::string& entry = CAPSNAME[static_cast<std::size_t>(i - 1)];
      // Comparing over the longer of the two lengths rules out prefix matches: AB against ABC
      // gives M = 3, and "AB " differs from "ABC".
      const int M = std::max(L, TRUELEN(entry, NAMELEN));
      if (padded(VNAME2, M) == padded(entry, M)) {
        ICHOICE = i;
        return;
      }
    }
    ERRMESS(NAME_NOT_FOUND, IERR);
    failed = true;
  }
  if (failed) {
    // A successful lookup leaves the count alone, so four misses, a hit and another miss still
    // bring up the offer.
    ++FINDMEM.NFAIL;
    if (FINDMEM.NFAIL >= FINDNAME_OFFER_AFTER) {
      con().screen(free_form("If you want to get out of this, type X"));
      con().screen(free_form("If you need a list of variable names, type N"));
      con().screen_open(" > ");
      const std::string answer = trimmed(con().read_text(OFFER_ANSWER_WIDTH));
      con().log(free_form(" > ", answer));
      if (answer == "X") {
        IERR = true;
        RETRY = false;
        return;
      }
      // Listing the names keeps the count, so the next failure makes the offer again at once.
      if (answer == "N" || answer == "n") {
        for (int i = 0; i < N && i < static_cast<int>(CAPSNAME.size()); ++i) {
          con().screen(free_form(trimmed(CAPSNAME[static_cast<std::size_t>(i)])));
        }
      } else {
        FINDMEM.NFAIL = 0;
      }
    }
  }
  IERR = true;
  RETRY = true;
  ICHOICE = 0;
}

}  // namespace kebo
