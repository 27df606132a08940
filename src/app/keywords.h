// The keyword table of the ENTER defaults language: 47 words in a fixed
// order, filled once at start-up. Entries 1 to 14 are sense words; the others
// name the setting they switch (or a word of the language itself).
#pragma once

#include <string>
#include <vector>

namespace kebo {

// Number of keywords and the longest keyword.
constexpr int NKEYWORDS = 47;
constexpr int KEYWORD_WIDTH = 10;
// The sense words are the entries 1 to this; an odd entry reverses the sense.
constexpr int LAST_SENSE_WORD = 14;

// The entry number (from 1) of each keyword that is not a sense word.
enum Keyword : int {
  KW_BEEP = 15,
  KW_CONSTANT,
  KW_DOS,
  KW_PATH,
  KW_CHANGE,
  KW_DONE,
  KW_WARN,
  KW_SHOW,
  KW_SAVE,
  KW_MASK,
  KW_ADD_ERROR,
  KW_MENU,
  KW_CONFIDENCE,
  KW_NAME,
  KW_TWO_TAIL,
  KW_DROP_VAR,
  KW_NOINFIN,
  KW_STRUCTURE,
  KW_COMBINE,
  KW_SYMMETRIC,
  KW_TELL_CONV,
  KW_FIXED,
  KW_VARIABLE,
  KW_NODE_NAMES,
  KW_ALTLOG,
  KW_ALTPOS,
  KW_SPLIT,
  KW_HANDLE,
  KW_MAKEXY,
  KW_FOLLOW,
  KW_FIXALL,
  KW_BLANKALL,
  KW_TABLES,
};
static_assert(KW_TABLES == NKEYWORDS);

// SETCOMS: the keywords, entry I at [I-1]; NSETCOMS their count.
extern std::vector<std::string> SETCOMS;
extern int NSETCOMS;

// The switch of the keyword "BLANKALL", which nothing else reads.
extern bool BLANKALL;

// LOADCOM(SETCOMS, NSETCOMS): fills the keyword table in its fixed order and
// sets its count to 47; the BLANKALL switch starts false.
void LOADCOM(std::vector<std::string>& TABLE, int& COUNT);
// The start-up's call, on the program's own table.
void LOADCOM();

}  // namespace kebo
