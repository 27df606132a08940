// What each typed line compiles to.
#include "create/compile_word.h"

#include <gtest/gtest.h>

namespace kebo::testing {
namespace {

TEST(CompileWord, WordsAndTheirTokens) {
  struct Case {
    const char* line;  // as upper-cased
    bool menumode;
    WordKind kind;
    const char* token;  // or the name of a load or reference
  };
  const Case cases[] = {
      {"END", false, WordKind::END, "!"},
      {"ENDX", false, WordKind::END, "!"},
      {" END", false, WordKind::UNKNOWN, ""},  // a word starts in column 1
      {"", false, WordKind::UNKNOWN, ""},
      {"EXIT", false, WordKind::EXIT, ""},
      {"$$", false, WordKind::BASE_REFUSED, ""},
      {"$$", true, WordKind::TOKEN, "$$"},
      {"$LIST", false, WordKind::LIST, ""},
      {"$ABC", false, WordKind::LOAD, "ABC"},
      {"$AB CD", false, WordKind::LOAD, "AB"},                 // only the first word
      {"$ABCDEFGHIJKL", false, WordKind::LOAD, "ABCDEFGHIJ"},  // characters 2 to 11
      {"@LIST", false, WordKind::REFERENCE, "LIST"},
      {"@TRIAD", false, WordKind::REFERENCE, "TRIAD"},
      {"EGOCENTRIC", false, WordKind::TOKEN, "E"},
      {"ALT", false, WordKind::TOKEN, "A"},
      {"GRP", false, WordKind::TOKEN, "G"},
      {"BIN", false, WordKind::TOKEN, "B"},
      {"ABS", false, WordKind::TOKEN, "F"},
      {"DUP", false, WordKind::TOKEN, "D"},
      {"ROT", false, WordKind::TOKEN, "Q"},
      {"OVER", false, WordKind::TOKEN, "O"},
      {"ROW", false, WordKind::TOKEN, "R"},
      {"COL", false, WordKind::TOKEN, "L"},
      {"INV", false, WordKind::TOKEN, "V"},
      {"SYMMETRIC", false, WordKind::TOKEN, "Y"},
      {"!ZERO", false, WordKind::TOKEN, "z"},
      {"!NOZERO", false, WordKind::TOKEN, "n"},
      {"!", false, WordKind::UNKNOWN, ""},
      {"QUANT", false, WordKind::TOKEN, "%"},
      {"SWAP", false, WordKind::TOKEN, "S"},
      {"S", false, WordKind::UNKNOWN, ""},     // only SWAP compiles to S
      {"TIMES", false, WordKind::TOKEN, "T"},  // leading letter: T
      {"Z", false, WordKind::TOKEN, "Z"},
      {"ZERO", false, WordKind::TOKEN, "Z"},
      {"ZEBRA", false, WordKind::TOKEN, "Z"},
      {"+", false, WordKind::TOKEN, "+"},
      {"*", false, WordKind::TOKEN, "*"},
      {"<", false, WordKind::TOKEN, "<"},
      {"NONSENSE", false, WordKind::TOKEN, "N"},
      {"X", false, WordKind::UNKNOWN, ""},
      // Constants (by hand: w = v/10 + 1 digits for 0..79).
      {"K7", false, WordKind::TOKEN, "K1[7"},
      {"K0", false, WordKind::TOKEN, "K1[0"},
      {"K12", false, WordKind::TOKEN, "K2[12"},
      {"K25", false, WordKind::TOKEN, "K3[025"},
      {"M25", false, WordKind::TOKEN, "M3[025"},
      {"K79", false, WordKind::TOKEN, "K8[00000079"},
      {"K 3", false, WordKind::TOKEN, "K1[3"},
      {"K3,4", false, WordKind::TOKEN, "K1[3"},
      {"K80", false, WordKind::TOKEN, "K2[80"},
      {"K-5", false, WordKind::TOKEN, "K2[-5"},
      {"M2147483647", false, WordKind::TOKEN, "M10[2147483647"},
      {"K", false, WordKind::BAD_CONSTANT, ""},
      {"K1.5", false, WordKind::BAD_CONSTANT, ""},
      {"KX", false, WordKind::BAD_CONSTANT, ""},
      {"K-", false, WordKind::BAD_CONSTANT, ""},
      {"K2147483648", false, WordKind::BAD_CONSTANT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CompiledWord w = compile_word(c.line, c.menumode);
    EXPECT_EQ(w.kind, c.kind);
    if (c.kind == WordKind::LOAD || c.kind == WordKind::REFERENCE) {
      EXPECT_EQ(w.name, c.token);
    } else {
      EXPECT_EQ(w.token, c.token);
    }
  }
}

}  // namespace
}  // namespace kebo::testing
