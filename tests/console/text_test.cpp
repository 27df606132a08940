#include "console/text.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace kebo {
namespace {

using namespace std::string_literals;

TEST(Text, TrueLenCountsPrintableCharactersFromTheStart) {
  struct Case {
    std::string text;
    int n, want;
  };
  const Case cases[] = {
      {"AB CD", 5, 2},  {" ABC", 4, 0}, {"ABC", 3, 3},   {"AB\tC", 4, 2},  {"AB\x7f", 3, 2},
      {"AB\xe9", 3, 2}, {"ABC", 0, 0},  {"ABC", -4, -4}, {"ABCDEF", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TRUELEN(c.text, c.n), c.want);
  }
}

TEST(Text, RTrueLenFindsTheLastPrintableBeforeAnInnerNul) {
  struct Case {
    std::string text;
    int n, want;
  };
  const Case cases[] = {
      {"AB  ", 4, 2},   {"ABCD", 4, 4},  {"    ", 4, 0},
      {"AB\0D"s, 4, 2}, {"\0XY"s, 3, 3}, {"\0X\0Y"s, 4, 4},  // a NUL at position 1 makes later NULs count for nothing
      {"A B ", 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(RTRUELEN(c.text, c.n), c.want);
  }
}

TEST(Text, FirstCharAndBlanking) {
  EXPECT_EQ(FIRSTCHAR("A,B", 3, ','), 2);
  EXPECT_EQ(FIRSTCHAR("A,B", 3, ';'), 0);
  EXPECT_EQ(FIRSTCHAR("AB,", 2, ','), 0);
  EXPECT_EQ(FIRSTCHAR("ab", 2, 'B'), 0);  // case counts
  std::string s = "a\0b\0c"s;
  FIXSTRING(s, 3);
  EXPECT_EQ(s, "a b\0c"s);
  std::string t = "a%b,c%";
  BLANKOUT(t, 6, '%');
  EXPECT_EQ(t, "a b,c ");
  std::string d = "a-b-c";
  DASHOUT(d, 3);
  EXPECT_EQ(d, "a b-c");
}

TEST(Text, UpcaseChangesOnlyAToZAndMayWorkInPlace) {
  std::string out = "......";
  UPCASE("aZ1-b\xe9", out, 6);
  EXPECT_EQ(out, "AZ1-B\xe9");
  std::string in_place = "abc def";
  UPCASE(in_place, in_place, 3);
  EXPECT_EQ(in_place, "ABC def");
  std::string some = "abcdef";
  int to = 99;
  UPSOMECASE(some, some, 4, 2, to);
  EXPECT_EQ(to, 4);
  EXPECT_EQ(some, "aBCDef");
}

TEST(Text, ShiftTextAndNoSpace) {
  std::string s = "  AB  ";
  int n = 6;
  SHIFTTEXT(s, n, n);  // N and NEWN may be the same variable
  EXPECT_EQ(s, "AB    ");
  EXPECT_EQ(n, 4);
  std::string blank = "    ";
  int newn = -1;
  SHIFTTEXT(blank, 4, newn);
  EXPECT_EQ(newn, 0);
  std::string ctrl = "\tA";
  SHIFTTEXT(ctrl, 2, newn);  // only code 32 counts as a leading blank
  EXPECT_EQ(ctrl, "\tA");
  EXPECT_EQ(newn, 2);
  std::string spaced = " a b  c ";
  NOSPACE(spaced, 8, newn);
  EXPECT_EQ(spaced, "abc     ");
  EXPECT_EQ(newn, 3);
}

TEST(Text, SwapStringReplacesWithoutRegardToCase) {
  struct Case {
    std::string text, outie, innie, want;
    int n, want_n;
  };
  const Case cases[] = {
      {"Age and AGE", "age", "", " and ", 11, 5},
      {"ABAB", "AB", "", "AB  ", 4, 2},  // the occurrence right after a removed one survives
      {"a-b", "-", " to ", "a to b", 3, 6},
      {"x AGE y", "age", "Sex", "x Sex y", 7, 7},
      {"abc", "", "z", "abc", 3, 3},  // an empty pattern replaces nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string s = c.text;
    int n = c.n;
    SWAPSTRING(s, n, c.outie, static_cast<int>(c.outie.size()), c.innie, static_cast<int>(c.innie.size()));
    EXPECT_EQ(n, c.want_n);
    EXPECT_EQ(s.substr(0, static_cast<std::size_t>(n)), c.want.substr(0, static_cast<std::size_t>(n)));
  }
  std::string age = "Age and AGE";
  int n = 11;
  SWAPSTRING(age, n, "age", 3, "", 0);
  EXPECT_EQ(age, " and       ");  // the freed tail is blanked
}

TEST(Text, SwapStringStopsBeforeItsWorkingLengthOverflows) {
  // A replacement that contains its own pattern keeps finding it; the text
  // grows only as far as the working length.
  std::string s = "a";
  int n = 1;
  SWAPSTRING(s, n, "a", 1, "aa", 2);
  EXPECT_EQ(n, 1055);
  EXPECT_EQ(s.substr(0, 1055), std::string(1055, 'a'));
}

TEST(Text, JoinStringAppendsAndMayWorkInPlace) {
  std::string out = "..........";
  int nout = 0;
  JOINSTRING("abc", "de", out, 3, 2, nout);
  EXPECT_EQ(out, "abcde.....");
  EXPECT_EQ(nout, 5);
  JOINSTRING("abc", "de", out, 3, 0, nout);
  EXPECT_EQ(nout, 3);
  std::string line = "AGE       ";
  JOINSTRING(line, " SEX", line, 3, 4, nout);
  EXPECT_EQ(line, "AGE SEX   ");
  EXPECT_EQ(nout, 7);
}

TEST(Text, GrabWordSplitsOffTheFirstWord) {
  std::string s = "  AGE SEX  ";
  int n = 11, newn = 0, wlen = 8;
  std::string word(8, ' ');
  GRABWORD(s, n, newn, word, wlen);
  EXPECT_EQ(word, "AGE     ");
  EXPECT_EQ(wlen, 3);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(newn, 6);
  EXPECT_EQ(s.substr(0, 3), "SEX");

  std::string whole = "INCOMES";
  n = 7;
  wlen = 8;
  GRABWORD(whole, n, newn, word, wlen);
  EXPECT_EQ(wlen, 7);
  EXPECT_EQ(newn, 0);
  EXPECT_EQ(word, "INCOMES ");

  std::string too_long = "INCOMESXYZ";
  n = 10;
  wlen = 8;
  GRABWORD(too_long, n, newn, word, wlen);
  EXPECT_EQ(wlen, -1);
  EXPECT_EQ(newn, 10);

  std::string one = " X";
  n = 2;
  wlen = 8;
  GRABWORD(one, n, newn, word, wlen);
  EXPECT_EQ(wlen, 1);
  EXPECT_EQ(word, "X       ");
}

TEST(Text, SplitWordsSplitsAtCharactersOtherThanLettersAndUnderscore) {
  ScriptConsole script;
  std::vector<std::string> words(5, std::string(8, ' '));
  std::vector<int> wlen(5, 0);
  int nwords = 0;
  bool ierr = false;
  SPLITWORDS("ab1C x_y", 8, words, 5, wlen, nwords, 8, ierr, false);
  EXPECT_EQ(nwords, 3);
  EXPECT_EQ(words[0], "ab      ");
  EXPECT_EQ(words[1], "1C      ");
  EXPECT_EQ(words[2], "x_y     ");
  EXPECT_EQ(wlen[2], 3);
  EXPECT_FALSE(ierr);

  SPLITWORDS("   ", 3, words, 5, wlen, nwords, 8, ierr, false);
  EXPECT_EQ(nwords, 0);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(script.log_lines().back(), " Serious Input Error. Try again.");
}

TEST(Text, SplitWordsReportsATooLongWordOncePerListEntry) {
  ScriptConsole script;
  std::vector<std::string> words(3);
  std::vector<int> wlen = {2, 0, 0};
  int nwords = 0;
  bool ierr = false;
  SPLITWORDS("ab abcdefghij", 13, words, 3, wlen, nwords, 8, ierr, true);
  EXPECT_EQ(nwords, 1);
  EXPECT_FALSE(ierr);
  const std::string head = " A word exceeds the maximum number of characters, ";
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{head + "  2", head + "  0", head + "  0"}));
  EXPECT_EQ(script.screen_lines().size(), 3u);
}

}  // namespace
}  // namespace kebo
