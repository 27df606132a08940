// The ENTER keyword language, and the SET and CHECK commands of the two
// named simplex settings.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

// The whole-line keyword matcher: marks, for each keyword entry (from 1,
// element 0 unused), whether a word of LINE stands for it (four significant
// characters, words of at most 10). UNMATCHED (out) is true when the line
// counts as unmatched: empty, "$LIST", a word too long, a word that matches
// nothing (the matcher reports each). The line is logged after " > ".
struct KeywordLine {
  bool DEFPICK[48] = {};  // entries 1..47
  bool UNMATCHED = false;
  bool any() const;
};
KeywordLine match_keywords(std::string LINE);

// The sense of a matched line (KEYMODE): +1 set, -1 clear, 0 ask. Starts at
// +1; each marked sense word (entries 1..14) reverses it when its entry is
// odd; "FIXED" reverses it; "SHOW" makes it 0.
int line_sense(const KeywordLine& LINE);

// Carries out one matched line: applies its setting keywords in their fixed
// order with the sense of the line (line_sense; "NOINFIN" reverses the sense
// for itself and the keywords applied after it), turns DROP_VAR off when
// CONFIDENCE is now on ("Turning off removal of unidentified variables." to
// the log), and rewrites the settings file when "SAVE" is marked. Returns
// true when "DONE" is marked.
bool apply_keywords(const KeywordLine& LINE);

// ENTER: with a tail (HASTAIL) the one line TAIL; otherwise "Type Done to
// exit back to main menu." and lines read after the prompt "]" until a line
// marks "DONE". A line without a marked keyword, or unmatched, gives error
// 110 and changes nothing.
void ENTER(const std::string& TAIL, bool HASTAIL);

// SETORSHOW(TAIL, HASTAIL, SHOW, PAGELEN, DIVCHAR, NDIV): CHECK (SHOW true)
// shows, SET (SHOW false) shows and then asks for, the named settings
// DS_ITER and DS_TOL that the line (the tail, or a line read after "]")
// names; a line naming none gives error 110. SET keeps a setting whose new
// value is not positive, with " The number must be positive; the current
// value is kept.", and then rewrites the settings file in any case.
void SETORSHOW(const std::string& TAIL, bool HASTAIL, bool SHOW, int PAGELEN, std::string_view DIVCHAR, int NDIV);

// The main menu's handlers: the rest of the command line is MAIN.COMTAIL.
void enter_command();
void set_command();
void check_command();

}  // namespace kebo
