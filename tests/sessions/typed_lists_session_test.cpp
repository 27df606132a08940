// A list of names is used whole or asked again. A word longer than a name
// (8 characters) matches nothing: the line says so, the names before it stay
// taken and are named, and the list is asked again, so that no analysis runs
// on a shorter list than the one typed. A header name the load cut says the
// name it has here. One case per list question: QAP's independent variables,
// correlations, VIEW, STRUCTURE M's variables and STRUCTURE S's effects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// Two groups of 6 persons; the header's names friendship1, samesex_pair and
// egoparity are longer than a name and load as FRIENDSH, SAMESEX_ and
// EGOPARIT; RECIPROC keeps its 8 characters. FRIENDSH is a 0/1 tie drawn from
// a small congruential generator, SAMESEX_ and EGOPARIT are 0/1 attributes
// of the pair and of the ego, RECIPROC a count.
std::string network() {
  std::string text = "$NVAR:  4\nGroup Ego Alter friendship1 samesex_pair egoparity RECIPROC\n";
  unsigned state = 12345;
  for (int g = 1; g <= 2; ++g) {
    for (int e = 6 * g - 5; e <= 6 * g; ++e) {
      for (int a = 6 * g - 5; a <= 6 * g; ++a) {
        if (a == e) continue;
        state = state * 1103515245u + 12345u;
        const int tie = (state >> 16) % 3 == 0 ? 1 : 0;
        text += std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a) + " " + std::to_string(tie) +
                " " + std::to_string((e % 3 == a % 3) ? 1 : 0) + " " + std::to_string(e % 2) + " " +
                std::to_string((e * a) % 4) + "\n";
      }
    }
  }
  return text;
}

std::string menu_record(const std::string& name, const std::string& label, const std::string& prog) {
  return padded(name, 8) + padded(label, 45) + prog + "\n";
}
const std::string MENU = menu_record("RECIP", "Reciprocated tie", "$$T!") +
                         menu_record("TWOPATH", "Two-paths", "$$D*!") +
                         menu_record("RT", "Reciprocity and two-paths", "%RECIP,TWOPATH");

const char* const TOO_LONG = " A word exceeds the maximum number of characters,   8";
const char* const SERIOUS = " Serious Input Error. Try again.";
std::string taken(const std::string& names) {
  return " Taken so far: " + names + "; type the rest, or the whole list again, or <CR> for these alone.";
}

struct ListCase {
  const char* what;
  std::string typed;                          // after the load, before EXIT
  std::vector<std::vector<std::string>> log;  // blocks of the log, in order
  std::string heading;                        // the line that opens the result
  std::vector<std::string> result;            // beginnings of lines after it: every name of the list
  bool named_taken;                           // the taken-so-far line is printed
};

// Whether some line after the first line equal to HEADING begins with PREFIX.
bool after_heading(const std::string& log, const std::string& heading, const std::string& prefix) {
  const std::size_t at = log.find("\n" + heading + "\n");
  if (at == std::string::npos) return false;
  return log.find("\n" + prefix, at + heading.size()) != std::string::npos;
}

TEST(TypedLists, ALongWordAsksAgainAndTheWholeListRuns) {
  const std::vector<ListCase> cases = {
      {"QAP's independent variables, a header name",
       "QAP\nn\nR\nN\nFRIENDSH\nSAMESEX_ egoparity RECIPROC\nEGOPARIT RECIPROC\n\nX\n",
       {{"  > SAMESEX_ egoparity RECIPROC", TOO_LONG, " egoparity is called EGOPARIT here.", SERIOUS,
         taken("SAMESEX_")},
        {"  > EGOPARIT RECIPROC"}},
       "  *** REGRESSION PARAMETERS ***",
       {" samesex_  coefficient=", " egoparit  coefficient=", " RECIPROC  coefficient="},
       true},
      {"correlations, a word that is no name",
       "QAP\nn\nC\nN\nSAMESEX_ EGOCMDXYZ RECIPROC\nRECIPROC EGOPARIT\nX\n",
       {{"  > SAMESEX_ EGOCMDXYZ RECIPROC", TOO_LONG, SERIOUS, taken("SAMESEX_")}, {"  > RECIPROC EGOPARIT"}},
       " *** CORRELATION MATRIX ***",
       {"samesex_   1.000", "egoparit ", "RECIPROC "},
       true},
      {"VIEW, a header name first",
       "VIEW\nfriendship1 RECIPROC\nFRIENDSH RECIPROC\n\n\n\n\n\n",
       {{"  > friendship1 RECIPROC", TOO_LONG, " friendship1 is called FRIENDSH here.", SERIOUS},
        {"  > FRIENDSH RECIPROC"}},
       "  > FRIENDSH RECIPROC",
       {" Grp  Ego  Alterfriendsh  RECIPROC"},
       false},
      {"STRUCTURE M's variables",
       "STRUCTUR\nM\n\nFRIENDSH\nSAMESEX_ egoparity\nEGOPARIT\nRECIP\nX\n",
       {{"  > SAMESEX_ egoparity", TOO_LONG, " egoparity is called EGOPARIT here.", SERIOUS, taken("SAMESEX_")},
        {"  > EGOPARIT"},
        {"  > RECIP"}},
       "  *** REGRESSION PARAMETERS ***",
       {" samesex_  coefficient=", " egoparit  coefficient=", " RECIP     coefficient="},
       true},
      {"STRUCTURE S's effects",
       "STRUCTUR\nS\nRECIP TWOPATHS_OF\nTWOPATH\nX\n",
       {{"  > RECIP TWOPATHS_OF", TOO_LONG, SERIOUS, taken("RECIP")}, {"  > TWOPATH"}},
       "  > TWOPATH",
       {" Deleted RECIP, TWOPATH from kebo.mnu; R brings them back."},
       true},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"net.dat", network()}, {"kebo.mnu", MENU}};
    s.input = "net.dat\n\n" + c.typed + "EXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    // S leaves the one effect not named.
    if (c.heading == "  > TWOPATH") {
      EXPECT_EQ(r.files["kebo.mnu"], menu_record("RT", "Reciprocity and two-paths", "%RECIP,TWOPATH"));
    }
    const std::string log = r.log();
    EXPECT_TRUE(has_blocks(log, c.log)) << log;
    for (const std::string& prefix : c.result) EXPECT_TRUE(after_heading(log, c.heading, prefix)) << prefix;
    EXPECT_EQ(log.find(" Taken so far: ") != std::string::npos, c.named_taken);
  }
}

// After a refusal, a list typed again whole (it begins with the names taken
// so far, in their order) replaces them and runs as typed; one case per list
// question: QAP's independent variables, correlations, the variables that
// receive random error and the combinations, VIEW, STRUCTURE M's variables
// and effects, STRUCTURE S's effects, CREATE's combination, group numbers.
TEST(TypedLists, ARetypedListReplacesTheNamesTakenAtEveryListQuestion) {
  const std::string e110 = padded(" ERROR #110: Command not recognized.", 93);
  auto no_match = [](const std::string& word) { return " No match found for " + padded(word, 45); };
  const std::string comb = padded("pair", 8) + padded("Same sex and reciprocity", 45) +
                           padded(" SAMESEX_ RECIPROC", 255) + "\n" + padded("parity", 8) + padded("Ego parity", 45) +
                           padded(" EGOPARIT", 255) + "\n";
  struct Case {
    const char* what;
    std::string typed;  // after the load, before EXIT
    std::vector<std::vector<std::string>> log;
    std::string heading;
    std::vector<std::string> result;
    std::function<void()> settings;  // the settings file's, when not empty
  };
  const std::vector<Case> cases = {
      {"QAP's independent variables",
       "QAP\nn\nR\nN\nFRIENDSH\nRECIPROC BOGUS\nRECIPROC SAMESEX_\n\nX\n",
       {{"  > RECIPROC BOGUS", e110, no_match("BOGUS"), taken("RECIPROC")}, {"  > RECIPROC SAMESEX_"}},
       "  *** REGRESSION PARAMETERS ***",
       {" RECIPROC  coefficient=", " samesex_  coefficient="},
       {}},
      {"correlations",
       "QAP\nn\nC\nN\nRECIPROC EGOCMDXYZ SAMESEX_\nRECIPROC SAMESEX_ EGOPARIT\nX\n",
       {{"  > RECIPROC EGOCMDXYZ SAMESEX_", TOO_LONG, SERIOUS, taken("RECIPROC")}, {"  > RECIPROC SAMESEX_ EGOPARIT"}},
       " *** CORRELATION MATRIX ***",
       {"samesex_   1.000", "egoparit ", "RECIPROC "},
       {}},
      {"the variables that receive random error",
       "QAP\nn\nR\nN\nFRIENDSH\nRECIPROC\ny\nSAMESEX_ BOGUS\nSAMESEX_ EGOPARIT\nn\n\n\nX\n",
       {{"  > SAMESEX_ BOGUS", e110, no_match("BOGUS"), taken("SAMESEX_")},
        {"  > SAMESEX_ EGOPARIT", padded("Do you want to use a mask variable here?", 80)}},
       "  *** REGRESSION PARAMETERS ***",
       {" RECIPROC  coefficient="},
       [] { MAINOPTS.ADD_ERROR = true; }},
      {"the combinations",
       "QAP\nn\nR\nN\nFRIENDSH\nEGOPARIT\npair bogus\npair\n\nX\n",
       {{"  > pair bogus", e110, no_match("BOGUS"), taken("PAIR")}, {"  > pair"}},
       "  *** REGRESSION PARAMETERS ***",
       {" egoparit  coefficient=", " samesex_  coefficient=", " RECIPROC  coefficient="},
       [] { MAINOPTS.USECOMB = true; }},
      {"VIEW", "VIEW\nRECIPROC BOGUS\nRECIPROC FRIENDSH\n\n\n\n\n\n",
       {{"  > RECIPROC BOGUS", e110, no_match("BOGUS"), taken("RECIPROC")}, {"  > RECIPROC FRIENDSH"}},
       "  > RECIPROC FRIENDSH",
       {" Grp  Ego  Alterfriendsh  RECIPROC"},
       {}},
      {"STRUCTURE M's variables and effects",
       "STRUCTUR\nM\n\nFRIENDSH\nSAMESEX_ EGOPARITXYZ\nSAMESEX_ EGOPARIT\nRECIP BOGUS\nRECIP TWOPATH\nX\n",
       {{"  > SAMESEX_ EGOPARITXYZ", TOO_LONG, SERIOUS, taken("SAMESEX_")},
        {"  > SAMESEX_ EGOPARIT"},
        {"  > RECIP BOGUS", e110, no_match("BOGUS"), taken("RECIP")},
        {"  > RECIP TWOPATH"}},
       "  *** REGRESSION PARAMETERS ***",
       {" samesex_  coefficient=", " egoparit  coefficient=", " RECIP     coefficient=", " TWOPATH   coefficient="},
       {}},
      {"STRUCTURE S's effects", "STRUCTUR\nS\nRECIP TWOPATHS_OF\nRECIP TWOPATH\nX\n",
       {{"  > RECIP TWOPATHS_OF", TOO_LONG, SERIOUS, taken("RECIP")}, {"  > RECIP TWOPATH"}},
       "  > RECIP TWOPATH",
       {" Deleted RECIP, TWOPATH from kebo.mnu; R brings them back."},
       {}},
      {"CREATE's combination", "CREATE\ny\nboth\nSAMESEX_ BOGUS\nSAMESEX_ RECIPROC\nBoth\n\n",
       {{"  > SAMESEX_ BOGUS", e110, no_match("BOGUS"), taken("SAMESEX_")}, {"  > SAMESEX_ RECIPROC"}},
       "  > SAMESEX_ RECIPROC",
       {" Added the combination both to comb.mnu."},
       {}},
      {"group numbers", "QAP\ny\n1 x\n1 2\nR\nN\nFRIENDSH\nRECIPROC\n\nX\n",
       {{"  > 1 x", SERIOUS, taken("1")}, {"  > 1 2"}},
       "  *** REGRESSION PARAMETERS ***",
       {" RECIPROC  coefficient="},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"net.dat", network()}, {"kebo.mnu", MENU}, {"comb.mnu", comb}};
    s.input = "net.dat\n\n" + c.typed + "EXIT\n\nn\n";
    if (c.settings) {
      s.files["KEBO.STS"] = settings_file([&] {
        c.settings();
        DATASET.DATANAME = "net.dat";
      });
      s.input = "\n\n" + c.typed + "EXIT\n\nn\n";
    }
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    EXPECT_TRUE(has_blocks(log, c.log)) << log.substr(0, 6000);
    for (const std::string& prefix : c.result) EXPECT_TRUE(after_heading(log, c.heading, prefix)) << prefix;
    // The list typed again is taken whole: nothing in it is refused.
    EXPECT_EQ(log.find("already in the list"), std::string::npos);
    // One re-ask for each refused line (a block, then the block of the list typed again).
    const std::string reask = " Taken so far: ";
    std::size_t refusals = 0;
    for (std::size_t at = log.find(reask); at != std::string::npos; at = log.find(reask, at + 1)) ++refusals;
    EXPECT_EQ(refusals, c.log.size() / 2);
  }
}

TEST(TypedLists, AHeaderNameWhoseVariableWasDroppedNamesNothing) {
  // After DROP of FRIENDSH, friendship1 is a word that is no name: the line
  // that said what to type is not printed, not even once CREATE has made a
  // new variable called FRIENDSH, which friendship1 never was.
  for (const std::string& create : {std::string(), std::string("CREATE\n\nFRIENDSH\nK7\nEND\n\n\n")}) {
    SCOPED_TRACE(create);
    Session s;
    s.files = {{"net.dat", network()}};
    s.input = "net.dat\n\nDROP\nFRIENDSH\n" + create + "VIEW\nRECIPROC friendship1\n\nEXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    EXPECT_TRUE(has_blocks(log, {{" Dropped friendsh; 3 variables remain."},
                                 {"  > RECIPROC friendship1", TOO_LONG, SERIOUS, taken("RECIPROC")}}))
        << log;
    EXPECT_EQ(log.find("is called"), std::string::npos);
  }
}

TEST(TypedLists, AfterAnImportThatReplacedTheDataHeaderNamesNameNothing) {
  // IMPORT replaces the store by the matrix file friendsh1.dat, whose
  // variable is FRIENDSH: the file's friendship1 was another variable.
  Session s;
  s.files = {{"net.dat", network()}, {"friendsh1.dat", "0 1 0\n1 0 1\n0 0 0\n"}};
  s.input = "net.dat\n\nIMPORT\nout\nR\ny\ny\nfriendsh\n1\n\n\nVIEW\nfriendship1\nFRIENDSH\n\nEXIT\n\nn\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(
      log, {{" KEBO read     6 dyads from  1 group."}, {"  > friendship1", TOO_LONG, SERIOUS}, {"  > FRIENDSH"}}))
      << log;
  EXPECT_EQ(log.find("is called"), std::string::npos);
}

TEST(TypedLists, AHeaderNameTheLoadRenamedSaysItsNumberedName) {
  // friendship1 and friendship2 both cut to FRIENDSH: the second is called
  // FRIENDS2, and typed in full in a list each says its own name here.
  Session s;
  s.files = {{"two.dat", "$NVAR:  2\nGroup Ego Alter friendship1 friendship2\n1 1 2 1 0\n1 2 1 0 1\n"}};
  s.input = "two.dat\n\nVIEW\nfriendship2 friendship1\nFRIENDS2\nVIEW\nFriendship1\nFRIENDSH\nEXIT\n\nn\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      has_blocks(r.log(), {{" Variable 2's name friendship2 is cut to FRIENDSH, the name of variable 1; it is called "
                            "FRIENDS2."},
                           {"  > friendship2 friendship1", TOO_LONG, " friendship2 is called FRIENDS2 here.", SERIOUS},
                           {"  > FRIENDS2"},
                           {"  > Friendship1", TOO_LONG, " friendship1 is called FRIENDSH here.", SERIOUS},
                           {"  > FRIENDSH"}}))
      << r.log();
}

// A typed line of a list longer than the 1055 characters a line holds is
// refused whole with the limit and asked again: cut, a word across the limit
// would be matched cut and the words after it dropped. One case per list
// question, each with a word past the limit and one across it; the list typed
// again runs whole.
TEST(TypedLists, ALineLongerThanALineHoldsIsRefusedAtEveryListQuestion) {
  auto refused = [](std::size_t n, bool names) {
    return " A line of a list may have at most 1055 characters; this one has " + std::to_string(n) +
           (names ? ". Nothing of it was taken: type it again, or end a line with \\ and go on on the next one."
                  : ". Nothing of it was taken: type it again.");
  };
  // RECIPROC wholly past column 1055, and across it (columns 1053 to 1060).
  const std::string past = "SAMESEX_" + std::string(1060, ' ') + "RECIPROC";
  const std::string across = "SAMESEX_" + std::string(1044, ' ') + "RECIPROC";
  const std::string groups_past = "1" + std::string(1060, ' ') + "2";
  const std::string groups_across = "1" + std::string(1053, ' ') + "22";
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::vector<std::string>> log;
    std::string heading;
    std::vector<std::string> result;
  };
  const std::vector<Case> cases = {
      {"QAP's independent variables, past",
       "QAP\nn\nR\nN\nFRIENDSH\n" + past + "\nSAMESEX_ RECIPROC\n\nX\n",
       {{refused(past.size(), true), "  > SAMESEX_ RECIPROC"}},
       "  *** REGRESSION PARAMETERS ***",
       {" samesex_  coefficient=", " RECIPROC  coefficient="}},
      {"QAP's independent variables, across",
       "QAP\nn\nR\nN\nFRIENDSH\n" + across + "\nSAMESEX_ RECIPROC\n\nX\n",
       {{refused(across.size(), true), "  > SAMESEX_ RECIPROC"}},
       "  *** REGRESSION PARAMETERS ***",
       {" samesex_  coefficient=", " RECIPROC  coefficient="}},
      {"VIEW, past", "VIEW\n" + past + "\nSAMESEX_ RECIPROC\n\n\n\n\n\n",
       {{refused(past.size(), true), "  > SAMESEX_ RECIPROC"}},
       "  > SAMESEX_ RECIPROC",
       {" Grp  Ego  Altersamesex_  RECIPROC"}},
      {"VIEW, across", "VIEW\n" + across + "\nSAMESEX_ RECIPROC\n\n\n\n\n\n",
       {{refused(across.size(), true), "  > SAMESEX_ RECIPROC"}},
       "  > SAMESEX_ RECIPROC",
       {" Grp  Ego  Altersamesex_  RECIPROC"}},
      {"a group list, past", "QAP\ny\n" + groups_past + "\n1 2\nR\nN\nFRIENDSH\nRECIPROC\n\nX\n",
       {{refused(groups_past.size(), false)}, {"  > 1 2"}},
       "  *** REGRESSION PARAMETERS ***",
       {" RECIPROC  coefficient="}},
      {"a group list, across", "QAP\ny\n" + groups_across + "\n1 2\nR\nN\nFRIENDSH\nRECIPROC\n\nX\n",
       {{refused(groups_across.size(), false)}, {"  > 1 2"}},
       "  *** REGRESSION PARAMETERS ***",
       {" RECIPROC  coefficient="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"net.dat", network()}};
    s.input = "net.dat\n\n" + c.typed + "EXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    EXPECT_TRUE(has_blocks(log, c.log)) << log.substr(0, 3000);
    for (const std::string& prefix : c.result) EXPECT_TRUE(after_heading(log, c.heading, prefix)) << prefix;
  }
}

// Names the load renamed: Trust and trust (TRUST, TRUST2), friendship1 and
// friendship2 (FRIENDSH, FRIENDS2), $pay (_PAY). A word naming a variable
// already in the list, or the dependent variable, is said with the name the
// file's word has here, and the list asked again; a word the load renamed
// says its name here at every question for one variable too.
std::string renamed_network() {
  std::string text = "$NVAR:  5\nGroup Ego Alter Trust trust friendship1 friendship2 $pay\n";
  unsigned state = 777;
  for (int g = 1; g <= 2; ++g) {
    for (int e = 5 * g - 4; e <= 5 * g; ++e) {
      for (int a = 5 * g - 4; a <= 5 * g; ++a) {
        if (a == e) continue;
        text += std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a);
        for (int v = 0; v < 5; ++v) {
          state = state * 1103515245u + 12345u;
          text += " " + std::to_string((state >> 16) % 4);
        }
        text += "\n";
      }
    }
  }
  return text;
}

TEST(TypedLists, ANameTypedTwiceOrTheDependentVariableIsSaidAndAskedAgain) {
  const std::string TWICE = " trust is TRUST, already in the list; the file's trust is called TRUST2 here.";
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::vector<std::string>> log;
  };
  const std::vector<Case> cases = {
      {"QAP's independent variables",
       "QAP\nn\nR\nN\nFRIENDSH\nTrust trust\nTRUST2\n\nX\n",
       {{"  > Trust trust", TWICE, taken("TRUST")}, {"  > TRUST2"}, {"  *** REGRESSION PARAMETERS ***"}}},
      // The dependent variable is left out, and the names besides it kept and named.
      {"QAP's independent variables, the dependent one among them",
       "QAP\nn\nR\nN\nFRIENDSH\nTRUST FRIENDSH _PAY\n\n\nX\n",
       {{"  > TRUST FRIENDSH _PAY", " Can't include DV as IV", taken("TRUST _PAY")},
        {"  *** REGRESSION PARAMETERS ***"}}},
      // The list typed again whole, a name typed twice in it still refused.
      {"QAP's independent variables typed again",
       "QAP\nn\nR\nN\n_PAY\nFRIENDSH Trust trust\nFRIENDSH TRUST TRUST TRUST2\nFRIENDSH TRUST TRUST2\n\nX\n",
       {{"  > FRIENDSH Trust trust", TWICE, taken("FRIENDSH TRUST")},
        {"  > FRIENDSH TRUST TRUST TRUST2", " TRUST is TRUST, already in the list.", taken("FRIENDSH TRUST")},
        {"  > FRIENDSH TRUST TRUST2"},
        {"  *** REGRESSION PARAMETERS ***"}}},
      {"QAP C", "QAP\nn\nC\nN\nTrust trust\nTRUST2\nX\n",
       {{"  > Trust trust", TWICE, taken("TRUST")}, {"  > TRUST2"}, {" *** CORRELATION MATRIX ***"}}},
      {"VIEW", "VIEW\nTrust trust\nTRUST2\n\n\n\n\n\n",
       {{"  > Trust trust", TWICE, taken("TRUST")}, {"  > TRUST2"}}},
      {"QAP's dependent variable", "QAP\nn\nR\nN\nfriendship2\nFRIENDS2\nTRUST\n\nX\n",
       {{padded("  > friendship2", 21), padded(" ERROR #163: Variable or command name too long for program", 93),
         " friendship2 is called FRIENDS2 here."},
        {padded("  > FRIENDS2", 21)}}},
      {"DESCRIBE", "DESCRIBE\nm\nn\n$pay\n_PAY\nX\n",
       {{padded("  > $pay", 21), padded(" No match found for $PAY", 80), " $pay is called _PAY here."},
        {padded("  > _PAY", 21)}}},
      {"a list, $pay", "VIEW\n_PAY $pay\n\n\n\n\n\n\n",
       {{"  > _PAY $pay", padded(" ERROR #110: Command not recognized.", 93), padded(" No match found for $PAY", 65),
         " $pay is called _PAY here.", taken("_PAY")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"renamed.dat", renamed_network()}};
    s.input = "renamed.dat\n\n" + c.typed + "EXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), c.log)) << r.log().substr(0, 4000);
  }
}

// "Do only some groups?" takes Y, N or Enter, and group numbers typed there
// are the groups (the answer the next question takes), never the default;
// anything else is said and asked again.
TEST(TypedLists, GroupNumbersAtDoOnlySomeGroupsAreTheGroups) {
  auto parameters = [](const std::string& groups_typed) {
    Session s;
    s.files = {{"net.dat", network()}};
    s.input = "net.dat\n\nQAP\n" + groups_typed + "R\nN\nFRIENDSH\nRECIPROC\n\nX\nEXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    const std::size_t at = log.find("  *** REGRESSION PARAMETERS ***");
    EXPECT_NE(at, std::string::npos) << log;
    return std::make_pair(log, at == std::string::npos ? std::string() : log.substr(at, 400));
  };
  const auto [log_typed, typed_first] = parameters("1\n");
  const auto [log_asked, asked_for] = parameters("y\n1\n");
  const auto [log_all, all_groups] = parameters("maybe\n\n");
  EXPECT_EQ(typed_first, asked_for);  // group 1 alone either way
  EXPECT_NE(typed_first, all_groups);
  EXPECT_TRUE(has_blocks(log_typed, {{"  ? 1", "  > 1"}})) << log_typed;
  // Group 2 typed twice is taken once, and the line names it once.
  const auto [log_twice, twice] = parameters("y\n1 2 2 120\n");
  EXPECT_TRUE(has_blocks(log_twice, {{"  > 1 2 2 120", " group  120 not entered in data set.", " Taken: groups 1 2."}}))
      << log_twice;
  EXPECT_TRUE(has_blocks(
      log_all, {{"  ? maybe", " Type Y or N (or YES or NO), or <CR> for the default; \"maybe\" is neither.", "  ?  "}}))
      << log_all;
}

}  // namespace
}  // namespace kebo::testing
