// Choosing several names in one answer, with a remembered answer that can be
// re-used, extended or shortened.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/match_words.h"

namespace kebo {

// Compared length of words and names in mode 5.
constexpr int CHOOSEWORDS_MODE5_SIGLEN = 5;

// CHOOSEWORDS(NAMEPICK, N, CAPSNAME, IERR, IDV, HAVEPREV, REVERSE, MAXN, MODE,
// ALLPICKED, PAGELEN, NPICK, DIVCHAR, NDIV, MAXLEN, QUIETEMPTY, SLOT2): asks
// for a list of names and marks them; each line of the answer goes to the
// word matcher INNERCHOOSE. Entry I (from 1) of a list is [I-1].
//   NAMEPICK (out, MAXN): chosen flags; names 1..N are cleared first.
//   CAPSNAME (in, N upper-case names).
//   IERR (in/out): in, true adds " If you want to get out of here, type
//     EXIT" to the question; out, true when the user typed EXIT (or an
//     abbreviation was undecidable), false otherwise; unchanged when the
//     first answer was empty.
//   IDV (in): the dependent variable, chosen only with the mark "*".
//   HAVEPREV (in/out): in, offer the remembered answer of the slot; out,
//     true once an answer has been accepted (set false at the start in mode
//     5, which never offers).
//   REVERSE (in/out, MAXN): reversal flags, as the matcher writes them.
//   MODE (in): 4 prints the two instruction lines before a new answer; 5
//     compares on 5 characters, understands EVERY and makes no offer; others
//     print "(Be sure to separate values with '<c>')" when NDIV is 1.
//   ALLPICKED (out): true after EVERY in mode 5.
//   PAGELEN (in): page length of "$LIST" (PAGELEN_SETTING: the setting).
//   NPICK (out): the number of names chosen.
//   DIVCHAR, NDIV, MAXLEN, QUIETEMPTY (in): passed to the matcher.
//   SLOT2 (in): false uses the first remembered answer, true the second.
// The remembered answers live in DIALOGUE_MEMORY for the run, shared by all
// callers. The offer " Press <CR> to re-use the following (or enter new):"
// takes: an empty reply (re-use), "+names" (add), "-names" (take the whole
// names out, compared without regard to case; a name followed by "," or "*"
// goes too; naming no listed name gives error 161 and the offer again), or a
// new answer; "+names" is matched as a second line after the remembered
// answer, so that the two together may pass the width of a line. A line
// ending in "\" continues on the next line; an empty continuation line ends
// the call without remembering. A typed line (a reply, an answer or a
// continuation) longer than the 1055 characters of a line is refused whole
// with the limit (" A line of a list may have at most 1055 characters; this
// one has <n>. ...") and asked again, never cut. A word that matches
// nothing, a too-long word, a word naming a name already chosen in this
// answer (" age is AGE, already in the list.") or the dependent variable
// without its mark, or "$LIST" asks again; the names chosen stay and
// the next answer adds to them, and when there are any a line names them
// first (" Taken so far: AGE SEX; type the rest, or the whole list again, or
// <CR> for these alone."). An answer that begins with those names, in their
// order (a reversal mark aside), is the whole list typed again: it replaces
// them, and is checked as any list is; so is an answer whose first line
// ends in "\" and holds only the first of them. The dependent variable
// without its mark is left out of a line whose other names are kept. A
// take-out list ("-names") with such a word takes nothing
// out and the offer comes again. ALIASES (in): header names longer than a
// name and the names they have here, which the matcher names when one is
// typed (INNERCHOOSE's too-long word). What is remembered is the choice actually
// made: the names chosen, in the order typed, each with "*" when reversed
// (mode 4). An answer that ends in EXIT (or an undecidable abbreviation) or
// chooses nothing leaves the remembered answer as it was.
void CHOOSEWORDS(std::span<bool> NAMEPICK, int N, std::span<const std::string> CAPSNAME, bool& IERR, int IDV,
                 bool& HAVEPREV, std::span<bool> REVERSE, int MAXN, int MODE, bool& ALLPICKED, int PAGELEN, int& NPICK,
                 std::string_view DIVCHAR, int NDIV, int MAXLEN, bool QUIETEMPTY, bool SLOT2,
                 std::span<const NameAlias> ALIASES = {});

}  // namespace kebo
