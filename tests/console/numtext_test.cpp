/*
 * Checks the conversions between integers and digits, ordinal words, bit arrays and pattern
 * numbers. Most calls write into a string or array that the caller has already sized, and some
 * also change an integer argument, so the tests look at what was left in the buffer as well as at
 * the result. FRQVRT keeps a note in DIALOGUE_MEMORY that outlasts a call.
 */
#include "console/numtext.h"

#include <gtest/gtest.h>

#include "console/dialogue_memory.h"
#include "platform/console.h"

namespace kebo {
namespace {

TEST(NumText, DigitPicksOneDecimalDigit) {
  EXPECT_EQ(DIGIT(4071, 1), 1);
  EXPECT_EQ(DIGIT(4071, 2), 7);
  EXPECT_EQ(DIGIT(4071, 3), 0);
  EXPECT_EQ(DIGIT(4071, 4), 4);
  EXPECT_EQ(DIGIT(4071, 5), 0);
  // Positions count from 1 at the right. A negative number gives a negative digit, so the result
  // is not confined to 0 to 9.
  EXPECT_EQ(DIGIT(-45, 1), -5);
  EXPECT_EQ(DIGIT(987654321, 9), 9);
}

TEST(NumText, FrqvrtWritesDigitsLeftOrRightAligned) {
  struct Case {
    int n, nd_in;
    std::size_t width;
    const char* text;
    int nd_out;
  };
  // A positive nd right-aligns n in that many columns and zeros fill the rest: 7 with nd 5 gives
  // 00007, then 000. With -1 the digits start at the left, so 40 becomes 400. On return nd is the
  // digit count less one for positive n, even when the number did not fit and NaN was written.
  const Case cases[] = {
      {5, 3, 3, "005", 0},      {123, 3, 3, "123", 2}, {1234, 3, 3, "NaN", 3}, {1234, 2, 2, "Na", 3},
      {40, -1, 3, "400", 1},    {0, 3, 3, "000", 3},   {-7, 3, 3, "000", -1},  {100200, -1, 11, "10020000000", 5},
      {7, 5, 8, "00007000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::string text(c.width, '?');
    int nd = c.nd_in;
    FRQVRT(c.n, text, nd);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(nd, c.nd_out);
  }
}

TEST(NumText, FrqvrtOutdatedRequestNotesOnceThenGivesNaN) {
  ScriptConsole script;
  DIALOGUE_MEMORY.reset();
  std::string text(3, ' ');
  int nd = 0;
  FRQVRT(42, text, nd);
  EXPECT_EQ(text, "420");
  EXPECT_EQ(nd, 1);
  EXPECT_EQ(script.screen_lines(), std::vector<std::string>{" NOTE TO PROGRAMMER: UPDATE USAGE OF FRQVRT ROUTINE"});
  EXPECT_EQ(script.log_text(), "");
  EXPECT_EQ(con().tones_played(), 20);
  // The first call stored 1 in nd, so the outdated request has to be set again.
  nd = 0;
  FRQVRT(42, text, nd);
  EXPECT_EQ(text, "NaN");
  EXPECT_EQ(script.screen_lines().size(), 1u);
  DIALOGUE_MEMORY.reset();
}

TEST(NumText, OrdvrtWritesEnglishOrdinals) {
  struct Case {
    int n;
    const char* word;
  };
  const Case cases[] = {{0, "zeroth"},  {1, "first"},   {11, "eleventh"}, {12, "twelfth"},        {13, "13th"},
                        {21, "21st"},   {22, "22nd"},   {23, "23rd"},     {100, "100th"},         {111, "111th"},
                        {112, "112th"}, {113, "113th"}, {121, "121st"},   {-2, "negative second"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::string text;
    int len = 0;
    ORDVRT(c.n, text, len);
    EXPECT_EQ(text.substr(0, static_cast<std::size_t>(len)), c.word);
    EXPECT_EQ(len, static_cast<int>(std::string(c.word).size()));
  }
  std::string over = "eleventh";
  int len = 0;
  ORDVRT(1, over, len);
  // Only the first len characters belong to the result; "nth" is left over from "eleventh".
  EXPECT_EQ(over, "firstnth");
  EXPECT_EQ(len, 5);
}

TEST(NumText, BitAndDigitPacking) {
  int bits[4];
  UNPACK(11, bits, 4);
  // 11 is 1011 in binary, highest bit first. LPACK and LNPACK take the lowest bit first instead.
  EXPECT_EQ(std::vector<int>(bits, bits + 4), (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(IPACK(bits, 4), 11);
  EXPECT_EQ(LPACK(bits, 4), 13);  // 1 + 0*2 + 1*4 + 1*8
  int low[4];
  LNPACK(11, low, 4);
  EXPECT_EQ(std::vector<int>(low, low + 4), (std::vector<int>{1, 1, 0, 1}));
  const int digits[] = {4, 0, 7, 1};
  EXPECT_EQ(TENPACK(digits, 4), 4071);
  EXPECT_EQ(RTENPACK(digits, 4), 4071);
  // The argument 2 is the highest power, not the array size: 10^2 down to 10^0 needs three
  // elements.
  int powers[3] = {0, 0, 0};
  int n = 200;
  UNTENPAK(n, powers, 2);
  EXPECT_EQ(std::vector<int>(powers, powers + 3), (std::vector<int>{100, 10, 1}));
  EXPECT_EQ(n, 89);  // 200 - 111
  std::string chr(40, 'x');
  CHRVRT(bits, 4, chr);
  EXPECT_EQ(chr.substr(0, 9), "1 0 1 1 x");
}

TEST(NumText, PolypackCountsPatternsWithTheLastItemFastest) {
  const int high[] = {2, 3};
  struct Case {
    int a, b, pos;
  };
  // Items count from 1 and the position is (a - 1) * 3 + b, so {2, 1} gives 3 + 1 = 4. UNPOLY must
  // undo this with the same high values.
  const Case cases[] = {{1, 1, 1}, {1, 3, 3}, {2, 1, 4}, {2, 3, 6}};
  for (const Case& c : cases) {
    const int in[] = {c.a, c.b};
    EXPECT_EQ(POLYPACK(in, 2, high), c.pos);
    int back[2];
    UNPOLY(c.pos, back, 2, high);
    EXPECT_EQ(back[0], c.a);
    EXPECT_EQ(back[1], c.b);
  }
}

}  // namespace
}  // namespace kebo
