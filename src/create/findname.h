// FINDNAME: the exact, case-insensitive lookup of a name among upper-case
// names of 8 characters, with the escape EXIT, the listing request $LIST and
// an offer of help after repeated failures.
#pragma once

#include <span>
#include <string>

namespace kebo {

// Failed lookups before FINDNAME offers a way out and a list.
constexpr int FINDNAME_OFFER_AFTER = 5;

// The run-wide count of failed lookups, shared by every caller.
struct FindNameMemory {
  int NFAIL = 0;
  void reset() { *this = FindNameMemory{}; }
};
extern FindNameMemory FINDMEM;

// FINDNAME(VNAME2, CAPSNAME, N, ICHOICE, IERR, RETRY, MAXLEN):
//   VNAME2 (in/out, 17): the name; its first word is looked up and comes back
//     upper-cased, NULs among its first 8 characters turned into blanks.
//   CAPSNAME (in, [0..N-1]): the upper-case names; the first equal first word
//     in list order is found (AB finds AB, not ABC nor A).
//   ICHOICE (out): the position found (from 1); 0 after a failed lookup; kept
//     after EXIT, $LIST and X.
//   IERR (out): false when found.
//   RETRY (out, kept when found): true asks the caller to ask again (after
//     $LIST, which lists the names, or a failure); false means the user wants
//     out (a name beginning with EXIT, or X at the offer).
//   MAXLEN (in): the longest name; a longer first word is error 163.
// A name that is not there is error 164. Each failure counts in FINDMEM.NFAIL;
// from the fifth on the user is offered "X" to get out or "N" for the list;
// any other answer sets the count back to 0.
void FINDNAME(std::string& VNAME2, std::span<const std::string> CAPSNAME, int N, int& ICHOICE, bool& IERR, bool& RETRY,
              int MAXLEN);

}  // namespace kebo
