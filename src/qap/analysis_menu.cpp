/*
 * Asks which analysis to run and turns the answer into a model number, flags and an action.
 * GET_MODEL goes first: it clears the flags and leaves either a menu letter in ANSWER or a word
 * number in COMNUM, with the other one blank or 0. GETANALCOM then accepts whichever was given and
 * sets only what that choice needs, so it relies on the clearing done before it.
 */
#include "qap/analysis_menu.h"

#include <array>

#include "console/messages.h"
#include "console/names.h"
#include "console/questions.h"
#include "console/text.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int NCOMWORDS = 15;
constexpr int WORD_WIDTH = 60;
constexpr int LINE_WIDTH = 45;  // the longest answer read at the word prompt
constexpr int WORD_KEPT = 17;   // characters of it kept in the buffer
constexpr int MAX_SIGNIFICANT = 3;
constexpr int MAX_WORD = 8;
constexpr int NOT_RECOGNIZED = 110;

// Word numbers of COMWORD.
enum Word {
  // Starts at 1 because GET_MODEL leaves COMNUM at 0 when a letter was read, and 0 must match no
  // word.
  CORRELATE = 1,
  INDEPENDENCE,
  ODDS,
  DIFFERENCE,
  WRITE,
  REGRESS,
  LOGISTIC,
  PROBIT,
  POISSON,
  NEGBI,
  DISCRETE,
  DEFAULTS,
  GROUPS,
  RETURN
};

// Must keep the order of Word, with CORRELATE first as number 1. The blank fifteenth entry has no
// Word, so GETANALCOM would treat 15 as a bad entry.
constexpr std::array<const char*, NCOMWORDS> COMWORDS = {"CORRELATE", "INDEPENDENCE", "ODDS",   "DIFFERENCE", "WRITE",
                                                         "REGRESS",   "LOGISTIC",     "PROBIT", "POISSON",    "NEGBI",
                                                         "DISCRETE",  "DEFAULTS",     "GROUPS", "RETURN",     ""};

// The menu is in two parts because the line for N between them differs on the screen and in the
// log. The letters in brackets are the ones GETANALCOM tests, so change both together.
constexpr std::array<const char*, 9> MENU_HEAD = {"(C) CORRELATIONS",
                                                  "(I) INDEPENDENCE of nominal variables",
                                                  "(O) independence of dichotomizes via ODDS-ratio",
                                                  "(T) DIFFERENCE of Two odds",
                                                  "(W) WRITE data matrix for further analysis.",
                                                  "(R) linear REGRESSION",
                                                  "(L) LOGISTIC regression",
                                                  "(P) PROBIT regression",
                                                  "(S) POISSON regression"};
constexpr std::array<const char*, 4> MENU_TAIL = {"(B) DISCRETE negative Binomial regression", "(D) change DEFAULTS",
                                                  "(G) just change GROUPS being analyzed",
                                                  "(X) eXit to main menu (RETURN)."};

// The word typed (or handed over) into the buffer: its first 17 characters,
// upper-cased; the rest of the buffer keeps what it held.
void take_word(std::string_view line, AnalysisMenuWord& word) {
  // Padding ensures that 17 characters are there to copy: after "CORRELATE", a typed "ODDS" brings
  // 13 blanks that wipe out the rest of the older word.
  const std::string typed = padded(line, LINE_WIDTH);
  UPCASE(typed, word.buffer, WORD_KEPT);
}

}  // namespace

void GET_MODEL(bool& HASREST, bool& CHIMODE, bool& LODDS, bool& DVMODEL, bool& NBFLAG2, bool& GLMFLAG, bool& NBFLAG1,
               bool& WRITEMODE, int& COMNUM, bool MENU, bool PATHPROMPT, char& ANSWER, AnalysisMenuWord& WORD,
               std::string_view REST) {
  std::array<std::string, NCOMWORDS> comword;
  for (int i = 0; i < NCOMWORDS; ++i)
    comword[static_cast<std::size_t>(i)] = padded(COMWORDS[static_cast<std::size_t>(i)], WORD_WIDTH);
  // Needed on each call: REGRESS, for one, never touches GLMFLAG in GETANALCOM and would otherwise
  // inherit it from an earlier analysis.
  CHIMODE = LODDS = DVMODEL = NBFLAG2 = GLMFLAG = NBFLAG1 = WRITEMODE = false;
  COMNUM = 0;
  Console& c = con();
  if (!HASREST) {
    c.both(free_form("*** ANALYSIS MENU *** "));
    LINES(2);
  }
  // A word handed over by the caller skips the menu even when MENU is set. The letter is not
  // checked here; GETANALCOM reports one it does not know.
  if (MENU && !HASREST) {
    for (const char* line : MENU_HEAD) c.both(free_form(line));
    c.screen(free_form("(N) Negative binomial regression (NEGBI) (see documentation)"));
    c.log(free_form("(N) Negative binomial regression (NEGBI)"));
    for (const char* line : MENU_TAIL) c.both(free_form(line));
    c.screen_open(" > ");
    ANSWER = c.read_char();
    c.log(std::string(" > ") + ANSWER);
    // GETANALCOM compares with capitals only, while the log line above keeps the letter as typed.
    ANSWER = upper_char(ANSWER);
    return;
  }
  // Word mode: the word alone chooses.
  ANSWER = ' ';
  // With HASREST set and REST empty, the word looked up is what the caller left in WORD.
  if (HASREST && !REST.empty()) take_word(REST, WORD);
  for (;;) {
    if (!HASREST) {
      std::string prompt = ">";
      if (PATHPROMPT) {
        const std::string dir = current_directory();
        prompt = dir.substr(0, static_cast<std::size_t>(TRUELEN(dir, static_cast<int>(dir.size())))) + ">";
      }
      c.screen_open(prompt);
      take_word(c.read_line(), WORD);
    }
    bool ierr = false;
    bool retry = false;
    // GETNAME gets a copy, so WORD keeps the typed word whatever happens to the argument.
    std::string name_in = WORD.buffer;
    GETNAME(name_in, comword, ierr, COMNUM, NCOMWORDS, /*ABBREV=*/true, MAX_SIGNIFICANT, MAX_WORD,
            /*BLANKOK=*/true, retry);
    // A handed-over word is tried once. If it is unknown, the next turn prompts for another; with
    // HASREST still set the loop would look up the same word forever.
    HASREST = false;
    if (!ierr) return;
    bool err110 = false;
    ERRMESS(NOT_RECOGNIZED, err110);
  }
}

// MODEL is set only when ACTION stays ACTION_MODEL; for defaults, groups, return and a bad entry
// it keeps its old value.
void GETANALCOM(bool MENU, char& ANSWER, int COMNUM, int& MODEL, bool& DVMODEL, bool& GLMFLAG, bool& WRITEMODE,
                bool& LOGLIKP, bool ALTPOS, bool& NBFLAG1, bool& NBFLAG2, int& ACTION) {
  ACTION = ACTION_MODEL;
  // A letter counts only under MENU, a word number always. When a word was handed over under MENU,
  // ANSWER is blank and the word alone decides.
  auto is = [&](char letter, int word) { return (MENU && ANSWER == letter) || COMNUM == word; };
  Console& c = con();
  if (is('R', REGRESS)) {
    MODEL = 6;
    DVMODEL = true;
  } else if (is('W', WRITE)) {
    MODEL = 12;
    DVMODEL = GLMFLAG = WRITEMODE = true;
  } else if (is('C', CORRELATE)) {
    MODEL = 7;
    DVMODEL = GLMFLAG = false;
  } else if (is('I', INDEPENDENCE)) {
    c.both(free_form("Use Pearson (P) or Loglikelihood (L) for p-values?"));
    c.both(free_form(LOGLIKP ? "(Default=Loglikelihood)" : "(Default=Pearson)"));
    c.screen_open(" ? ");
    ANSWER = c.read_char();
    c.log(std::string(" ? ") + ANSWER);
    // Any other key keeps LOGLIKP as it came in, which is the default just shown: true with a
    // blank answer gives model 9. The choice stays with the caller as the next default.
    if (ANSWER == 'L' || ANSWER == 'l') LOGLIKP = true;
    if (ANSWER == 'P' || ANSWER == 'p') LOGLIKP = false;
    MODEL = LOGLIKP ? 9 : 8;
    DVMODEL = GLMFLAG = false;
  } else if (is('O', ODDS)) {
    MODEL = 10;
    DVMODEL = GLMFLAG = false;
  } else if (is('S', POISSON)) {
    // ALTPOS alone chooses between the two Poisson models; the flags are the same for both.
    MODEL = ALTPOS ? 13 : 0;
    DVMODEL = GLMFLAG = true;
  } else if (is('L', LOGISTIC)) {
    MODEL = 3;
    DVMODEL = GLMFLAG = true;
  } else if (is('P', PROBIT)) {
    MODEL = 4;
    DVMODEL = GLMFLAG = true;
  } else if (is('N', NEGBI)) {
    MODEL = 11;
    // Both NBFLAG1 and NBFLAG2 are raised here, while DISCRETE below leaves them cleared.
    DVMODEL = NBFLAG1 = NBFLAG2 = GLMFLAG = true;
  } else if (is('B', DISCRETE)) {
    MODEL = 1;
    DVMODEL = GLMFLAG = true;
  } else if (is('D', DEFAULTS)) {
    // Replaces the menu letter, so the caller finds 'Y' in ANSWER whether a letter or a word was
    // given.
    ANSWER = 'Y';
    ACTION = ACTION_DEFAULTS;
  } else if (is('G', GROUPS)) {
    ACTION = ACTION_GROUPS;
  } else if (is('X', RETURN)) {
    ACTION = ACTION_RETURN;
  } else {
    // Only the screen gets this message, not the log. Asking again is left to the caller, which
    // learns of it from ACTION_BAD.
    c.screen(free_form("Bad entry.  Try again."));
    ACTION = ACTION_BAD;
  }
}

}  // namespace kebo
