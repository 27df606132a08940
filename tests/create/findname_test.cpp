// FINDNAME: exact lookups, the escapes, and the offer after five failures.
#include "create/findname.h"

#include <gtest/gtest.h>

#include "options.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::vector<std::string> NAMES = {"ABC", "AB", "X", "AB"};

struct Lookup {
  std::string name;
  int ichoice = -1;
  bool ierr = false;
  bool retry = false;
};

Lookup find(const std::string& typed) {
  Lookup r;
  r.name = padded(typed, 17);
  FINDNAME(r.name, NAMES, 4, r.ichoice, r.ierr, r.retry, 8);
  return r;
}

class FindName : public ::testing::Test {
 protected:
  void SetUp() override {
    FINDMEM.reset();
    reset_all_options();
  }
};

TEST_F(FindName, FindsTheFirstEqualFirstWord) {
  struct Case {
    const char* typed;
    int ichoice;
    bool ierr;
    const char* said;  // start of the screen
  };
  const Case cases[] = {
      {"ab", 2, false, ""},  // case-blind; the first of two equal names
      {"ABC", 1, false, ""},
      {"x tail", 3, false, ""},
      {"A", 0, true, " ERROR #164: The variable name specified could not be found."},
      {"ABCD", 0, true, " ERROR #164"},
      {"ABCDEFGHI", 0, true, " ERROR #163: Variable or command name too long for program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script;
    Lookup r = find(c.typed);
    EXPECT_EQ(r.ichoice, c.ichoice);
    EXPECT_EQ(r.ierr, c.ierr);
    if (c.ierr) {
      EXPECT_TRUE(r.retry);
    }
    EXPECT_TRUE(script.screen_text().starts_with(c.said)) << script.screen_text();
  }
  EXPECT_EQ(FINDMEM.NFAIL, 3);
  Lookup r = find("ab");
  EXPECT_EQ(r.name.substr(0, 3), "AB ");  // upper-cased in place
}

TEST_F(FindName, ExitAndListAreEscapes) {
  ScriptConsole script;
  Lookup r = find("exit");
  EXPECT_TRUE(r.ierr);
  EXPECT_FALSE(r.retry);
  EXPECT_EQ(r.ichoice, -1);
  r = find("$list");
  EXPECT_TRUE(r.ierr);
  EXPECT_TRUE(r.retry);
  EXPECT_EQ(r.ichoice, -1);
  EXPECT_EQ(script.screen_lines(), (Lines{"ABC", "AB", "X", "AB"}));
  EXPECT_EQ(FINDMEM.NFAIL, 0);
}

TEST_F(FindName, TheFifthFailureOffersAWayOut) {
  const Lines offer = {" If you want to get out of this, type X", " If you need a list of variable names, type N"};
  {
    // Four failures say only their error; the fifth asks; "x" is not X.
    ScriptConsole script("x\n");
    for (int k = 0; k < 4; ++k) find("NONE");
    EXPECT_EQ(script.screen_text().find("type X"), std::string::npos);
    Lookup r = find("NONE");
    EXPECT_TRUE(r.retry);
    EXPECT_EQ(r.ichoice, 0);
    EXPECT_NE(script.screen_text().find(offer[0] + "\n" + offer[1] + "\n > "), std::string::npos);
    EXPECT_NE(script.log_text().find("  > x\n"), std::string::npos);
    EXPECT_EQ(FINDMEM.NFAIL, 0);
  }
  {
    // N lists the names and keeps the count, so the next failure asks again; X leaves.
    FINDMEM.NFAIL = 4;
    ScriptConsole script("N\nX\n");
    Lookup r = find("NONE");
    EXPECT_TRUE(r.retry);
    EXPECT_EQ(FINDMEM.NFAIL, 5);
    EXPECT_NE(script.screen_text().find(" >  ABC\n AB\n X\n AB\n"), std::string::npos);
    r = find("NONE");
    EXPECT_TRUE(r.ierr);
    EXPECT_FALSE(r.retry);
    EXPECT_EQ(r.ichoice, -1);
    EXPECT_EQ(FINDMEM.NFAIL, 6);
  }
}

}  // namespace
}  // namespace kebo::testing
