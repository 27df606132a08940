/*
 * Drives the analysis menu through a scripted console and checks which model or action comes out.
 * Each round in choose() runs GET_MODEL first and GETANALCOM second, because the command number
 * and answer set by the first decide the model number or action code given by the second. A choice
 * may arrive as a menu letter, as a typed word, or as a word handed over with the command. An
 * AnalysisMenuWord shared between two rounds carries the last word from one to the next.
 */
#include "qap/analysis_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

namespace kebo {
namespace {

// Model 0 is a real choice (Poisson), so -1 has to stand for "no model set"; in the table below,
// actions 1 to 4 leave it at -1.
struct Choice {
  int model = -1;
  int action = -1;
  bool dvmodel = false, glmflag = false, writemode = false, nb1 = false, nb2 = false;
  bool loglikp = false;
  char answer = '?';
  std::string screen, log;
};

// One menu round: GET_MODEL then GETANALCOM, as the QAP command calls them.
Choice choose(const std::string& input, bool menu, bool altpos = false, bool loglikp = false, bool hasrest = false,
              const std::string& rest = "", char stale = '?', AnalysisMenuWord* word = nullptr) {
  ScriptConsole sc(input);
  AnalysisMenuWord own;
  // A round without a word from its caller gets a fresh one, so a word from an earlier round
  // cannot be matched again.
  if (word == nullptr) word = &own;
  Choice c;
  c.loglikp = loglikp;
  c.answer = stale;
  // Both flags start true so that the check after GET_MODEL proves they were cleared. The same
  // check shows that hasrest is used up when it came in true.
  bool chimode = true, lodds = true;
  int comnum = -1;
  GET_MODEL(hasrest, chimode, lodds, c.dvmodel, c.nb2, c.glmflag, c.nb1, c.writemode, comnum, menu, false, c.answer,
            *word, rest);
  EXPECT_FALSE(chimode || lodds || hasrest);
  GETANALCOM(menu, c.answer, comnum, c.model, c.dvmodel, c.glmflag, c.writemode, c.loglikp, altpos, c.nb1, c.nb2,
             c.action);
  c.screen = sc.screen_text();
  c.log = sc.log_text();
  return c;
}

TEST(AnalysisMenu, LettersAndWords) {
  struct Case {
    std::string letter, word;
    bool altpos;
    int model, action;
    bool dvmodel, glmflag, writemode, nb;
  };
  // Each row runs twice, once as letter and once as word. S gives model 0 or 13 depending on
  // altpos, a lower-case w works like W, and in letter mode REGRESS counts by its first letter. In
  // word mode REG is long enough to select REGRESS.
  const std::vector<Case> cases = {
      {"R", "REGRESS", false, 6, 0, true, false, false, false},
      {"w", "WRITE", false, 12, 0, true, true, true, false},
      {"C", "CORRELAT", false, 7, 0, false, false, false, false},
      {"O", "ODDS", false, 10, 0, false, false, false, false},
      {"S", "POISSON", false, 0, 0, true, true, false, false},
      {"S", "POI", true, 13, 0, true, true, false, false},
      {"L", "LOGISTIC", false, 3, 0, true, true, false, false},
      {"P", "PROBIT", false, 4, 0, true, true, false, false},
      {"N", "NEGBI", false, 11, 0, true, true, false, true},
      {"B", "DISCRETE", false, 1, 0, true, true, false, false},
      {"D", "DEFAULTS", false, -1, 1, false, false, false, false},
      {"G", "GROUPS", false, -1, 2, false, false, false, false},
      {"X", "RETURN", false, -1, 3, false, false, false, false},
      {"T", "DIFFEREN", false, -1, 4, false, false, false, false},
      {"Z", "", false, -1, 4, false, false, false, false},
      {"REGRESS", "REG", false, 6, 0, true, false, false, false},
  };
  for (const Case& k : cases) {
    for (bool menu : {true, false}) {
      SCOPED_TRACE((menu ? "letter " + k.letter : "word " + k.word));
      Choice c = choose((menu ? k.letter : k.word) + "\n", menu, k.altpos);
      EXPECT_EQ(c.model, k.model);
      EXPECT_EQ(c.action, k.action);
      EXPECT_EQ(c.dvmodel, k.dvmodel);
      EXPECT_EQ(c.glmflag, k.glmflag);
      EXPECT_EQ(c.writemode, k.writemode);
      EXPECT_EQ(c.nb1, k.nb);
      EXPECT_EQ(c.nb2, k.nb);
      // The bad-entry note must appear exactly when the action is 4, and on the screen only, not
      // in the log.
      EXPECT_EQ(c.screen.find(" Bad entry.  Try again.") != std::string::npos, k.action == 4);
      EXPECT_EQ(c.log.find("Bad entry"), std::string::npos);
      if (k.action == 1) {
        EXPECT_EQ(c.answer, 'Y');
      }
    }
  }
}

TEST(AnalysisMenu, IndependenceQuestion) {
  struct Case {
    const char* answer;
    bool loglikp_before, loglikp_after;
    int model;
    const char* default_line;
  };
  // P selects model 8 and L model 9, in either case. Another reply such as x keeps the setting
  // that came in, and the default line shows that earlier setting even when the reply then changes
  // it.
  const std::vector<Case> cases = {
      {"x", false, false, 8, " (Default=Pearson)"},
      {"x", true, true, 9, " (Default=Loglikelihood)"},
      {"l", false, true, 9, " (Default=Pearson)"},
      {"P", true, false, 8, " (Default=Loglikelihood)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    Choice c = choose(std::string("I\n") + k.answer + "\n", true, false, k.loglikp_before);
    EXPECT_EQ(c.model, k.model);
    EXPECT_EQ(c.loglikp, k.loglikp_after);
    EXPECT_NE(c.log.find(std::string(" Use Pearson (P) or Loglikelihood (L) for p-values?\n") + k.default_line +
                         "\n ? " + k.answer + "\n"),
              std::string::npos);
  }
}

TEST(AnalysisMenu, LetteredTranscript) {
  Choice c = choose("r\n", true);
  const std::string log =
      " *** ANALYSIS MENU *** \n  \n  \n"
      " (C) CORRELATIONS\n (I) INDEPENDENCE of nominal variables\n"
      " (O) independence of dichotomizes via ODDS-ratio\n (T) DIFFERENCE of Two odds\n"
      " (W) WRITE data matrix for further analysis.\n (R) linear REGRESSION\n (L) LOGISTIC regression\n"
      " (P) PROBIT regression\n (S) POISSON regression\n (N) Negative binomial regression (NEGBI)\n"
      " (B) DISCRETE negative Binomial regression\n (D) change DEFAULTS\n"
      " (G) just change GROUPS being analyzed\n (X) eXit to main menu (RETURN).\n > r\n";
  // The log echoes the reply as typed, in lower case, and its (N) line lacks the "(see
  // documentation)" that the screen shows.
  EXPECT_EQ(c.log, log);
  EXPECT_NE(c.screen.find(" (N) Negative binomial regression (NEGBI) (see documentation)\n"), std::string::npos);
  EXPECT_EQ(c.model, 6);
}

TEST(AnalysisMenu, RefusedWordsAskAgain) {
  struct Case {
    const char* typed;
    const char* note;
  };
  // RE begins both REGRESS and RETURN and is refused, although REG is accepted above. INDEPENDENCE
  // is refused with its own error, while the eight-letter INDEPEND is accepted.
  const std::vector<Case> cases = {
      {"RE", " No match found for"},
      {"INDEPENDENCE", "ERROR #163"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    // The script holds the refused word, then a good one, then L for the p-value question, which
    // ends at model 9.
    Choice c = choose(std::string(k.typed) + "\nINDEPEND\nL\n", false);
    EXPECT_NE(c.screen.find(k.note), std::string::npos);
    EXPECT_NE(c.log.find("ERROR #110: Command not recognized."), std::string::npos);
    EXPECT_EQ(c.log.find("INDEPEND\n"), std::string::npos);  // a word typed is not logged
    EXPECT_EQ(c.model, 9);
    // The banner once, before the first prompt only.
    const std::size_t first = c.screen.find("*** ANALYSIS MENU ***");
    EXPECT_EQ(c.screen.find("*** ANALYSIS MENU ***", first + 1), std::string::npos);
  }
}

TEST(AnalysisMenu, WordAfterQapChooses) {
  // The word typed after QAP on the main-menu line chooses at once, without
  // banner or prompt; a letter left from an earlier lettered choice does not
  // outweigh it.
  AnalysisMenuWord word;
  // The script is empty, so the choice must come from "corr" alone. The stale R would have given
  // model 6 instead of 7.
  Choice c = choose("", true, false, false, /*hasrest=*/true, "corr", /*stale=*/'R', &word);
  EXPECT_EQ(c.model, 7);
  EXPECT_EQ(c.action, 0);
  EXPECT_EQ(c.screen.find("ANALYSIS MENU"), std::string::npos);
  // Without a word handed over, the last word given is matched again.
  Choice again = choose("", true, false, false, true, "", 'R', &word);
  EXPECT_EQ(again.model, 7);
}

}  // namespace
}  // namespace kebo
