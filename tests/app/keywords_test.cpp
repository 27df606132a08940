/*
 * Checks that LOADCOM replaces a caller's table with 47 words numbered from 1, and that its form
 * without arguments fills SETCOMS and clears BLANKALL.
 */
#include "app/keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kebo {
namespace {

TEST(Keywords, LoadcomFillsTheFortySevenWordsInTheirOrder) {
  // The leftover entry shows that the table is replaced: appending would give 48 entries and shift
  // each number by one.
  std::vector<std::string> table = {"old"};
  int count = 0;
  LOADCOM(table, count);
  EXPECT_EQ(count, 47);
  ASSERT_EQ(table.size(), 47U);
  // Entries checked by number, as the ENTER language refers to them.
  struct Entry {
    int number;
    const char* word;
  };
  // CANCEL stands at both 3 and 13, so a word alone does not fix its number.
  const Entry entries[] = {{1, "OFF"},    {3, "CANCEL"},      {5, "DON'T"},    {13, "CANCEL"},     {14, "DO"},
                           {15, "BEEP"},  {20, "DONE"},       {22, "SHOW"},    {27, "CONFIDENCE"}, {31, "NOINFIN"},
                           {36, "FIXED"}, {38, "NODE_NAMES"}, {43, "*MAKEXY"}, {46, "BLANKALL"},   {47, "TABLES"}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.number);
    EXPECT_EQ(table[static_cast<std::size_t>(e.number - 1)], e.word);
  }
  for (const std::string& word : table) EXPECT_LE(word.size(), 10U) << word;
  EXPECT_EQ(table[KW_BEEP - 1], "BEEP");
  EXPECT_EQ(table[KW_MAKEXY - 1], "*MAKEXY");
  EXPECT_EQ(table[KW_VARIABLE - 1], "VARIABLE");
}

TEST(Keywords, StartUpTableAndBlankallSwitch) {
  // Set first, so that the false checked below must come from the call.
  BLANKALL = true;
  LOADCOM();
  EXPECT_EQ(NSETCOMS, 47);
  EXPECT_EQ(SETCOMS.size(), 47U);
  EXPECT_FALSE(BLANKALL);
}

}  // namespace
}  // namespace kebo
