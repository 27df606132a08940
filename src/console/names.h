// Name matching (one typed word against a list of names) and paged name
// lists.
#pragma once

#include <span>
#include <string>

namespace kebo {

// Width of GETNAME's answer and of its list entries.
constexpr int NAME_WIDTH = 60;
// Page length of the "$LIST" listing of GETNAME, whatever the setting.
constexpr int GETNAME_LIST_PAGE = 30;
// Shortest abbreviation GETNAME tries.
constexpr int GETNAME_MIN_ABBREV = 3;

// GETNAME(NAME_IN, NAME, IERR, ICHOICE, N, ABBREV, MAXSIG, MAXLEN, BLANKOK,
// RETRY): picks the entry of NAME that the typed word NAME_IN stands for.
//   NAME_IN (in/out, 60 characters): the answer; unless its word is longer
//     than MAXLEN, its first MAXLEN characters come back upper-cased with NUL
//     characters turned into blanks.
//   NAME (in/out, N entries of 60 characters): the list; the first MAXLEN
//     characters of each entry the exact pass examines are upper-cased.
//   IERR (in/out): in, true asks for silence when nothing matches; out, false
//     when a name was chosen (or a blank answer accepted), true otherwise.
//   ICHOICE (out): the index (from 1) of the name chosen; otherwise kept
//     (after an undecidable abbreviation it holds the last candidate).
//   ABBREV, MAXSIG (in): try abbreviations of MAXSIG down to 3 characters
//     when no entry equals the first MAXLEN characters of the answer.
//   MAXLEN (in, 1..60): longest word accepted; length of the exact comparison.
//   BLANKOK (in): a blank answer (or one beginning with a blank) is accepted.
//   RETRY (out): true after "$LIST", false after "EXIT", otherwise kept.
// A word longer than MAXLEN gives error 163 and " Try again; type $LIST for
// a list of valid names." (screen) even when silence was asked for. Several
// candidates of one length give "Couldn't decide among the following:" and
// the candidates. "$LIST" lists the names (page length 30) and an empty line.
// Nothing matched: " No match found for <answer in 60 columns>" (screen and
// log), then the try-again line (screen).
void GETNAME(std::string& NAME_IN, std::span<std::string> NAME, bool& IERR, int& ICHOICE, int N, bool ABBREV,
             int MAXSIG, int MAXLEN, bool BLANKOK, bool& RETRY);

// LISTVARS(CAPSNAME, N, PAGELEN): writes the first word of each of the N
// names on a line of its own, on the screen only. A line counter starts at 1
// and grows before each name; when it reaches PAGELEN the listing pauses with
// " Press <CR> to continue..." (the typed line is discarded) and the counter
// goes back to 1, so a page holds PAGELEN - 1 names.
void LISTVARS(std::span<const std::string> CAPSNAME, int N, int PAGELEN);

}  // namespace kebo
