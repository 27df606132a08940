// Matching the words of one typed line against a list of names.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kebo {

// Longest word the matcher holds (MAXLEN is at most this).
constexpr int MATCH_WORD_WIDTH = 45;
// A page length of 0 (or less) passed to the matcher or the word chooser
// lists "$LIST" with the page length setting MODOPTS.PAGELEN.
constexpr int PAGELEN_SETTING = 0;

// A name as a data file's header gave it, longer than a name may be, and the
// name the load gave its variable here (friendship1 and FRIENDSH). A user
// may type the header's name in a list; the matcher then says which name to
// type instead.
struct NameAlias {
  std::string READ;  // the header's name, as read
  std::string NAME;  // the variable's name here (upper case)
};

// INNERCHOOSE(NAMEPICK, N, CAPSNAME, IERR, IDV, REVERSE, MAXN, MODE,
// ALLPICKED, PAGELEN, NPICK, MAXLEN, QUIETEMPTY, SAVELINE, RETRY, BUFFER,
// LENBUF, TRUNC, SIGLEN, DIVCHAR, NDIV): marks every name that a word of
// BUFFER(1:LENBUF) stands for. Entry I (from 1) of a list is [I-1].
//   NAMEPICK (in/out, MAXN): chosen flags; set, never cleared, except that a
//     dependent variable typed without the mark is refused with " Can't
//     include DV as IV" and its flag cleared.
//   CAPSNAME (in, N upper-case names): only a name's first word counts, cut
//     to MAXLEN characters.
//   IERR (out): cleared; set by "EXIT" as the first word of a line that no
//     name matches, an undecidable abbreviation (MODE 5), or an empty line
//     when QUIETEMPTY is false (" You must say something!").
//   IDV (in): index of the dependent variable (0 for none); it is chosen only
//     with the reversal mark "*".
//   REVERSE (in/out, MAXN): for each name chosen, whether its word carried
//     the mark (MODE 4; the last occurrence wins).
//   MODE (in): 4, "*" after a word marks it reversed; 5, "EVERY" chooses all
//     names (ALLPICKED, out, becomes true) and, with TRUNC, abbreviations
//     down to 3 characters are tried; any other value, neither.
//   PAGELEN (in): page length of the "$LIST" listing (PAGELEN_SETTING: the
//     setting).
//   NPICK (in/out): grows by one for each flag that goes from false to true,
//     and falls by one when a refused dependent variable's flag is cleared.
//   MAXLEN (in, at most 45): longest word accepted.
//   SAVELINE (out, 1055 characters): a copy of the upper-cased line.
//   RETRY (out): true when the caller should ask again: "$LIST", a word that
//     matches nothing (error 110, " No match found for <word in 45
//     columns>", then " Try again; type $LIST for a list of valid names."),
//     a word longer than MAXLEN (" A word exceeds the maximum number of
//     characters, <MAXLEN in I3>" and " Serious Input Error. Try again."),
//     or an empty line that is not allowed. After a word that matches
//     nothing or is longer than MAXLEN the rest of the line is ignored;
//     names chosen by earlier words stay chosen, and the caller asks again:
//     a line is used whole or not at all, never cut at a long word.
//   BUFFER (in/out, 1055 characters): the line, echoed into the log after
//     " > " as typed, then upper-cased in place; LENBUF (in) its used length.
//   TRUNC, SIGLEN (in): compare words and names on their first SIGLEN
//     characters only.
//   DIVCHAR (in, NDIV characters): the characters that end a word (the
//     blank ends a word only when it is one of them).
// A word begins at the first non-blank character (which is never taken as a
// separator or mark) and ends before a separator or, in MODE 4, a "*"; the
// separator after a word, or a "*" and a separator directly after it, is
// passed over.
void INNERCHOOSE(std::span<bool> NAMEPICK, int N, std::span<const std::string> CAPSNAME, bool& IERR, int IDV,
                 std::span<bool> REVERSE, int MAXN, int MODE, bool& ALLPICKED, int PAGELEN, int& NPICK, int MAXLEN,
                 bool QUIETEMPTY, std::string& SAVELINE, bool& RETRY, std::string& BUFFER, int LENBUF, bool TRUNC,
                 int SIGLEN, std::string_view DIVCHAR, int NDIV);

}  // namespace kebo
