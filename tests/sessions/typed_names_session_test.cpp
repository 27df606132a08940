// Names the user types for something new, EXIT at the questions that make
// something, and the lines that say what was made or what a replacement
// loses, as a user meets them in whole sessions: a name longer than 8
// characters is refused whole (never cut to another name), as is a
// variable's name with a comma or a leading "$"; EXIT leaves with nothing
// made; CREATE, STRUCTURE W, A and C name what they made; IMPORT over changed
// data says what is lost and offers the save as NEW does.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// One group of three persons; A = 10 ego + alter, B = A + 100.
const std::string BASE =
    "$NVAR:  2\n"
    "Group Ego Alter A B\n"
    "1 1 2 12 112\n1 1 3 13 113\n1 2 1 21 121\n1 2 3 23 123\n1 3 1 31 131\n1 3 2 32 132\n";

std::string menu_record(const std::string& name, const std::string& label, const std::string& prog) {
  return padded(name, 8) + padded(label, 45) + prog + "\n";
}
// RECIP: the base variable transposed.
const std::string MENU = menu_record("RECIP", "Reciprocated tie", "$$T!");

// A series file of the group, diagonals present.
const std::string MATRIX = "0 11 12\n13 0 14\n15 16 0\n";

// The names of a saved data file's names line, after Group, Ego and Alter.
std::vector<std::string> saved_names(const std::string& file) {
  std::istringstream in(file);
  std::string line;
  std::getline(in, line);  // the count line
  std::getline(in, line);
  std::istringstream words(line);
  std::vector<std::string> names;
  for (std::string w; words >> w;) names.push_back(w);
  return names.size() >= 3 ? std::vector<std::string>(names.begin() + 3, names.end()) : names;
}

// The files of a folder after a run, without the log.
std::map<std::string, std::string> files_of(const SessionResult& r) {
  std::map<std::string, std::string> f = r.files;
  f.erase(r.log_name);
  return f;
}

bool on_screen(const SessionResult& r, const std::string& line) {
  return r.screen.find(line + "\n") != std::string::npos;
}

// The names refused at every question for a new variable, with the words of
// their refusal (by hand from the rule: at most 8 characters, no comma, no
// leading "$"), and the name then taken whole.
struct Refused {
  std::string typed;
  std::string why;
};
const std::vector<Refused> REFUSED = {
    {"friendship9", "has 11 characters; a name has at most 8. Type another name for"},
    {"MUTUALITY", "has 9 characters; a name has at most 8. Type another name for"},
    {"abcdefghijklmnopqrst", "has 20 characters; a name has at most 8. Type another name for"},
    {"$X", "starts with $, so CREATE cannot use it; type another name for"},
    {"A,B", "holds a comma, so no list of names can choose it; type another name for"},
};
const std::string GOOD = "keep8chr";  // 8 characters: taken whole

TEST(TypedNames, EveryNameQuestionOfAVariableRefusesALongOrFaultyNameWholeAndAsksAgain) {
  std::string refused;
  for (const Refused& n : REFUSED) refused += n.typed + "\n";
  struct Case {
    const char* question;
    std::string typed;  // up to the name question, then the names, then the rest
    std::string after;  // after the good name
    std::string echo;   // the log's echo before a typed name
    bool padded_echo;   // a name of up to 8 characters is echoed in 8 columns
    std::string what;   // the thing named in the refusal
    std::string made;   // the line that names what was made ("" when none)
    std::string saved;  // the file saved
  };
  const std::vector<Case> cases = {
      {"CREATE", "CREATE\n\n", "$A\nEND\n\n\n", " Variable Name: ", true, "the new variable",
       " Made variable 3, keep8chr.", "base.dat"},
      {"STRUCTURE W", "STRUCTUR\nW\nA\nRECIP\n", "X\n", "  > ", false, "the new variable",
       " Made variable 3, keep8chr, from effect RECIP on A.", "base.dat"},
      {"IMPORT after a taken root", "IMPORT\nout\nA\ny\nA\n1\n\n\n", "", "  > ", false, "the imported variable", "",
       "out.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    Session s;
    s.files = {{"base.dat", BASE}, {"kebo.mnu", MENU}, {"A1.dat", MATRIX}};
    s.input = "base.dat\n\n" + c.typed + refused + GOOD + "\n" + c.after + "SAVE\nn\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    for (const Refused& n : REFUSED) {
      SCOPED_TRACE(n.typed);
      const std::string echo = c.echo + n.typed;
      const std::string line = " The name " + n.typed + " " + n.why + " " + c.what + ".";
      EXPECT_TRUE(
          has_blocks(r.log(), {{c.padded_echo && n.typed.size() <= 8 ? padded(echo, c.echo.size() + 8) : echo, line}}))
          << r.log();
      EXPECT_TRUE(on_screen(r, line));
    }
    // The good name is the last one typed, taken whole; no cut name is in the store.
    const std::string echo = c.echo + GOOD;
    EXPECT_TRUE(has_blocks(r.log(), {{echo}}));
    EXPECT_EQ(saved_names(r.files[c.saved]), (std::vector<std::string>{"A", "B", GOOD})) << r.files[c.saved];
    if (!c.made.empty()) {
      EXPECT_TRUE(has_blocks(r.log(), {{c.made}}));
      EXPECT_TRUE(on_screen(r, c.made));
    }
  }
}

TEST(TypedNames, EffectAndCombinationNamesAreRefusedWholeAndWhatIsAddedIsNamed) {
  Session s;
  s.files = {{"base.dat", BASE}, {"kebo.mnu", MENU}};
  s.input =
      "base.dat\n\n"
      "STRUCTUR\n"
      "A\nMUTUALITY\nMUTUAL\n$$\nT\nEND\nmutual ties\n"  // the effect's name refused, then taken
      "C\nCOMBINATION\nBOTH\nRECIP MUTUAL\nboth\n"       // the combination's name likewise
      "X\n"
      "CREATE\ny\npairs_of_a\npairs\nA B\nA and B\n\n"  // a combination of variables
      "EXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::vector<std::pair<std::string, std::string>> said = {
      {" The name MUTUALITY has 9 characters; a name has at most 8. Type another name for the new effect.",
       " Added the effect MUTUAL to kebo.mnu."},
      {" The name COMBINATION has 11 characters; a name has at most 8. Type another name for the new combination.",
       " Added the combination BOTH to kebo.mnu."},
      {" The name pairs_of_a has 10 characters; a name has at most 8. Type another name for the new combination.",
       " Added the combination pairs to comb.mnu."},
  };
  for (const auto& [refusal, added] : said) {
    EXPECT_TRUE(has_blocks(r.log(), {{refusal}, {added}})) << r.log();
    EXPECT_TRUE(on_screen(r, refusal));
    EXPECT_TRUE(on_screen(r, added));
  }
  // The records bear the names as typed the second time, whole.
  EXPECT_EQ(r.files["kebo.mnu"], MENU + padded(padded("MUTUAL", 8) + padded("mutual ties", 45) + "$$T!", 308) + "\n" +
                                     padded(padded("BOTH", 8) + padded("both", 45) + "%RECIP,MUTUAL", 308) + "\n");
  EXPECT_EQ(r.files["comb.mnu"], padded(padded("pairs", 8) + padded("A and B", 45) + " A B", 308) + "\n");
}

TEST(TypedNames, ExitLeavesTheQuestionsThatMakeSomethingWithNothingMade) {
  struct Case {
    const char* what;
    std::string typed;
    std::string line;  // what the leaving says
  };
  const std::string none = " Nothing is imported; the data are as before.";
  const std::vector<Case> cases = {
      {"IMPORT, EXIT at the root", "IMPORT\nout\nR\ny\ny\nEXIT\n", none},
      {"IMPORT, exit at the highest group number", "IMPORT\nout\nA\ny\nA\nexit\n", none},
      {"IMPORT, EXIT at the name of a taken root", "IMPORT\nout\nA\ny\nA\n1\n\n\nEXIT\n", none},
      {"IMPORT, EXIT after a refused name", "IMPORT\nout\nA\ny\nA\n1\n\n\nfriendship9\nEXIT\n", none},
      {"MAKE, EXIT at the file-name word", "MAKE RAW DL\nn\n\nA\nEXIT\n", " No file was made."},
      {"MAKE, Exit after a refused word", "MAKE RAW DL\nn\n\nA\nfriendship9\n Exit \n", " No file was made."},
  };
  const std::map<std::string, std::string> placed = {{"base.dat", BASE}, {"A1.dat", MATRIX}};
  SessionResult before = run_session(Session{.input = "base.dat\n\nEXIT\n\n", .files = placed});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionResult r = run_session(Session{.input = "base.dat\n\n" + c.typed + "LIST\nEXIT\n\n", .files = placed});
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(files_of(r), files_of(before));  // no EXIT1.dat, no out.dat, base.dat and KEBO.STS as they were
    EXPECT_TRUE(has_blocks(r.log(), {{c.line}, {" *** MAIN MENU ***"}})) << r.log();
    EXPECT_TRUE(on_screen(r, c.line));
    EXPECT_EQ(r.log().find("Data file has been changed"), std::string::npos);  // nothing to save
    // LIST shows the two names of the store and no third.
    EXPECT_NE(r.screen.find(">A\nB\n  \n"), std::string::npos) << r.screen;
  }
}

TEST(ImportReplace, ChangedDataAreOfferedTheSaveAsNewOffersIt) {
  const std::string changed = "base.dat\n\nCREATE\n\nNEWV\n$A\nEND\n\n\n";  // NEWV = A: 3 variables, changed
  const std::string series = "y\ntie\n1\n\n\n";
  const std::string lost =
      " The data in memory (3 variables in 1 group) have changes that are not saved; they are lost when the data are "
      "replaced, unless saved first.";
  const std::string offer = " Data file has been changed; save new version?   (<CR>=yes)";
  struct Case {
    const char* what;
    std::string typed;
    bool saved;     // base.dat holds NEWV afterwards
    bool imported;  // out.dat holds tie afterwards
  };
  const std::vector<Case> cases = {
      {"Enter, Enter: saved, then replaced", changed + "IMPORT\nout\n\n\n\n" + series + "SAVE\nn\nEXIT\n\n", true,
       true},
      {"Y, n: the changes given up, then replaced", changed + "IMPORT\nout\nR\ny\nn\n" + series + "SAVE\nn\nEXIT\n\n",
       false, true},
      {"n at Proceed: nothing asked, nothing replaced", changed + "IMPORT\nout\nR\nn\nEXIT\n\nn\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"base.dat", BASE}, {"tie1.dat", MATRIX}};
    s.input = c.typed;
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(has_blocks(r.log(), {{" Doing this will erase current data file!", lost, " Proceed? (Y-default/N)"}}))
        << r.log();
    EXPECT_TRUE(on_screen(r, lost));
    if (c.saved) {
      EXPECT_EQ(saved_names(r.files["base.dat"]), (std::vector<std::string>{"A", "B", "NEWV"}));
    } else {
      EXPECT_EQ(r.files["base.dat"], BASE);
    }
    if (c.imported) {
      // The offer came after the confirmation and before the import's questions.
      EXPECT_TRUE(has_blocks(
          r.log(),
          {{" Proceed? (Y-default/N)"}, {offer}, {padded("Import a series of common-name groups (Y) or single", 80)}}))
          << r.log();
      EXPECT_EQ(saved_names(r.files["out.dat"]), (std::vector<std::string>{"tie"}));
    } else {
      EXPECT_EQ(r.files.count("out.dat"), 0U);
    }
    if (!c.saved && c.imported) {
      EXPECT_TRUE(has_blocks(r.log(), {{offer, "  ? n", "  Changes erased...."}}));
    }
  }
}

TEST(MakeFiles, AFileOfAnEarlierRunIsSaidToBeThereAndIsNotWrittenOver) {
  // The first run makes net1.dat and net1.dl from A; the second, in the
  // folder the first left, makes them from B: both are there already and
  // were not made in this run, so they stay as the first run wrote them.
  Session first;
  first.files = {{"base.dat", BASE}};
  first.input = "base.dat\n\nMAKE RAW DL\nn\n\nA\nnet\nEXIT\n\n";
  SessionResult r1 = run_session(first);
  ASSERT_EQ(r1.status, 0) << r1.screen;
  ASSERT_EQ(r1.files.count("net1.dat"), 1U);
  Session second;
  second.files = files_of(r1);
  second.input = "\n\nMAKE RAW DL\nn\n\nB\nnet\nEXIT\n\n";
  SessionResult r2 = run_session(second);
  ASSERT_EQ(r2.status, 0) << r2.screen;
  for (const char* name : {"net1.dat", "net1.dl"}) {
    SCOPED_TRACE(name);
    const std::string line =
        " " + std::string(name) + " is there already and was not made in this run, so it is not written over.";
    EXPECT_TRUE(has_blocks(r2.log(), {{line}})) << r2.log();
    EXPECT_TRUE(on_screen(r2, line));
    EXPECT_EQ(r2.files[name], r1.files[name]);
  }
  // By hand: A's values, each in 4 columns (largest 32: 32 div 10 + 1) and a blank.
  EXPECT_EQ(r2.files["net1.dat"], "   0   12   13 \n  21    0   23 \n  31   32    0 \n");
  EXPECT_EQ(r2.log().find("ERROR #181"), std::string::npos);
}

}  // namespace
}  // namespace kebo::testing
