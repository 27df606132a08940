// The QAP command's ANALYSIS MENU: the answer, a letter or a command word,
// and the model code, model flags and action it stands for.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

// Model codes (the names of MODEL_DESC).
inline constexpr const char* MODEL_DESC[14] = {"Poisson",
                                               "Discrete Negative Binomial",
                                               "Logarithmic/Logistic",
                                               "Logit",
                                               "Probit",
                                               "Log-log",
                                               "OLS regression",
                                               "Pearson correlations",
                                               "Pearson chi-square",
                                               "Loglikelihood chi square",
                                               "Independence via odds ratio",
                                               "Negative Binomial",
                                               "Writing Files",
                                               "Poisson (alternate)"};

// Actions of GETANALCOM.
enum AnalysisAction { ACTION_MODEL = 0, ACTION_DEFAULTS = 1, ACTION_GROUPS = 2, ACTION_RETURN = 3, ACTION_BAD = 4 };

// The menu's word buffer: the last command word given (60 characters, blank
// at first); its owner (the QAP command) keeps it from one call to the next.
struct AnalysisMenuWord {
  std::string buffer = std::string(60, ' ');
};

// GET_MODEL(HASREST, CHIMODE, LODDS, DVMODEL, NBFLAG2, GLMFLAG, NBFLAG1,
//           WRITEMODE, COMNUM, MENU, PATHPROMPT, ANSWER, WORD, REST)
// Clears the seven flags and COMNUM. Unless HASREST: "*** ANALYSIS MENU *** "
// and two blank lines (screen and log).
// Lettered menu (MENU and not HASREST): the fourteen menu lines (screen and
// log; the NEGBI line's screen form adds " (see documentation)"), the prompt
// " > " (screen), one typed line whose first character (blank for an empty
// line) goes to ANSWER, upper-cased, and " > " with that character to the log.
// Word mode (MENU false, or HASREST): HASREST set: the word REST typed after
// QAP on the main-menu line is taken (when REST is empty, the last word in
// WORD.buffer); otherwise the prompt ">" (or the current directory up to its
// first blank, then ">", with PATHPROMPT) on the screen and a line of up to
// 45 characters read, not logged. Its first 17 characters, upper-cased, go
// into WORD.buffer (the rest of the buffer keeps what it held), which GETNAME
// matches against CORRELATE ... RETURN (abbreviations of 3 letters or more,
// at most 8 letters, a blank answer accepted); the word number goes to
// COMNUM. A word refused by the matcher gives error 110 "Command not
// recognized." and the prompt again (without the banner). HASREST is cleared
// after each match. In word mode ANSWER is set blank, so that a letter left
// from an earlier choice never outweighs the word.
void GET_MODEL(bool& HASREST, bool& CHIMODE, bool& LODDS, bool& DVMODEL, bool& NBFLAG2, bool& GLMFLAG, bool& NBFLAG1,
               bool& WRITEMODE, int& COMNUM, bool MENU, bool PATHPROMPT, char& ANSWER, AnalysisMenuWord& WORD,
               std::string_view REST = {});

// GETANALCOM(MENU, ANSWER, COMNUM, MODEL, DVMODEL, GLMFLAG, WRITEMODE,
//            LOGLIKP, ALTPOS, NBFLAG1, NBFLAG2, ACTION)
// The first row, in the order R W C I O S L P N B D G X, whose letter equals
// ANSWER (only while MENU) or whose word number equals COMNUM:
//   R REGRESS 6; W WRITE 12 (DVMODEL, GLMFLAG, WRITEMODE); C CORRELATE 7,
//   I INDEPENDENCE 8 or 9, O ODDS 10 (DVMODEL, GLMFLAG false); S POISSON 13
//   with ALTPOS, else 0; L LOGISTIC 3; P PROBIT 4; B DISCRETE 1 (DVMODEL,
//   GLMFLAG); N NEGBI 11 (also NBFLAG1, NBFLAG2); D DEFAULTS: ANSWER "Y",
//   action 1; G GROUPS 2; X RETURN 3. Anything else (T, DIFFERENCE, a blank
//   word): "Bad entry.  Try again." (screen), action 4. MODEL is written only
//   when a model is chosen.
// INDEPENDENCE asks "Use Pearson (P) or Loglikelihood (L) for p-values?" and
// "(Default=Loglikelihood)" or "(Default=Pearson)" (screen and log), prompt
// " ? "; the first character typed goes to ANSWER and, after " ? ", to the
// log; l/L sets LOGLIKP, p/P clears it, anything else keeps it; model 9 when
// LOGLIKP, else 8.
void GETANALCOM(bool MENU, char& ANSWER, int COMNUM, int& MODEL, bool& DVMODEL, bool& GLMFLAG, bool& WRITEMODE,
                bool& LOGLIKP, bool ALTPOS, bool& NBFLAG1, bool& NBFLAG2, int& ACTION);

}  // namespace kebo
