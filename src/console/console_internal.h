// Helpers shared by the files of the console subsystem.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/match_words.h"

namespace kebo::message_texts {

struct MessageText {
  int number;
  const char* text;
};

extern const MessageText NUMBERED[];  // warnings 40-99 and errors 100-250
extern const int NUMBERED_COUNT;
extern const MessageText ALLOCATION[];  // allocation errors 315-325
extern const int ALLOCATION_COUNT;

}  // namespace kebo::message_texts

namespace kebo::console_detail {

// The line that follows a failed name match, on the screen only.
inline constexpr const char* TRY_AGAIN_LINE = " Try again; type $LIST for a list of valid names.";

// The re-ask of a list after a refusal, naming what it took so far (TAKEN:
// names or numbers, separated by blanks), without the leading blank of a
// free-form line: the next answer is the rest of the list, or the whole list
// again when it begins with those, or Enter for those alone.
inline std::string taken_line(std::string_view TAKEN) {
  return "Taken so far: " + std::string(TAKEN) + "; type the rest, or the whole list again, or <CR> for these alone.";
}

// The line said when an answer's list goes on without numbers of it that
// were left out, without the leading blank: "Taken: groups 1 3 5." (NAME the
// item name, "group"; TAKEN not empty) or "Taken: group 2.". Each item is
// named once, where it was first taken: an item typed twice is taken once.
inline std::string chosen_line(std::string_view NAME, std::span<const int> TAKEN) {
  std::vector<int> items;
  for (int k : TAKEN) {
    if (std::find(items.begin(), items.end(), k) == items.end()) items.push_back(k);
  }
  std::string line = "Taken: ";
  line += NAME;
  if (items.size() != 1) line += 's';
  for (int k : items) {
    line += ' ';
    line += std::to_string(k);
  }
  line += '.';
  return line;
}

// The index (from 1) of the first of the N names that the upper-case word
// stands for in the exact pass of the word matcher: the word equals the
// name's first word (within MAXLEN), both first cut to SIGLEN when TRUNC is
// true; 0 when none does.
int exact_name(std::string_view word, std::span<const std::string> CAPSNAME, int N, int MAXLEN, bool TRUNC, int SIGLEN);

// The alias whose READ is WORD (case aside unless EXACT) and whose NAME is
// one of the N names (first words within MAXLEN); null when none is.
const NameAlias* alias_of(std::string_view WORD, std::span<const NameAlias> ALIASES,
                          std::span<const std::string> CAPSNAME, int N, int MAXLEN, bool EXACT = false);

// INNERCHOOSE with one more result: `order` (when not null) receives the
// index (from 1) of each name chosen, in the order of the words that chose
// it; a name is listed once, and a dependent variable that is refused is
// taken out again. A word longer than MAXLEN that is, case aside, the READ
// of one of `aliases` whose NAME is among the names adds the line
// " <READ> is called <NAME> here." before the retry; so does a word that
// matches no name. With `whole_list` (the lists a user types, which are used
// whole or asked again), a word naming a name already chosen ("trust is
// TRUST, already in the list; the file's trust is called TRUST2 here.") is
// said and RETRY set, the rest of the line unread; the dependent variable
// without its mark (" Can't include DV as IV") is said and left out, the
// rest of the line read as usual, and RETRY set when the line is through, so
// that the names the line gave besides are kept and the list asked again.
// The "called ... here" part comes when an alias READ is the word exactly,
// case and all, and names another variable.
void inner_choose(std::span<bool> NAMEPICK, int N, std::span<const std::string> CAPSNAME, bool& IERR, int IDV,
                  std::span<bool> REVERSE, int MAXN, int MODE, bool& ALLPICKED, int PAGELEN, int& NPICK, int MAXLEN,
                  bool QUIETEMPTY, std::string& SAVELINE, bool& RETRY, std::string& BUFFER, int LENBUF, bool TRUNC,
                  int SIGLEN, std::string_view DIVCHAR, int NDIV, std::vector<int>* order,
                  std::span<const NameAlias> aliases = {}, bool whole_list = false);

// One word of a typed list line as the matcher reads it, positions from 1:
// the word is LINE(START:END-1); MARKED when a "*" ends it (MODE 4); NEXT is
// where the scan goes on (past the separator that ended it, or past the mark
// and one separator directly after it).
struct ListWord {
  int START = 0;
  int END = 0;
  bool MARKED = false;
  int NEXT = 0;
};

// The first word of LINE(1:LEN) at or after POS, blanks before it skipped; a
// word's first character is never taken as a separator or mark, and the
// characters of SEPARATORS (and, in MODE 4, "*") end it. False when only
// blanks remain.
bool list_word(std::string_view LINE, int LEN, int POS, int MODE, std::string_view SEPARATORS, ListWord& WORD);

// Whether the line LINE(1:LEN) begins with the names NAMES (indices from 1,
// in their order): its first words name them one by one as the matcher's
// exact pass reads them (any case, a reversal mark aside). With CONTINUED
// (the line goes on on the next one), a line whose words all name the first
// of them, in order, counts too. False when NAMES is empty. Prints nothing.
bool begins_with_names(std::string_view LINE, int LEN, std::span<const int> NAMES,
                       std::span<const std::string> CAPSNAME, int N, int MODE, int MAXLEN, bool TRUNC, int SIGLEN,
                       std::string_view SEPARATORS, bool CONTINUED);

}  // namespace kebo::console_detail
