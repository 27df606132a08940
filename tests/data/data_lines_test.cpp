// The data file's lines one at a time, without a table: the bounded line
// reader, the splitting of a line at each separator with its quoting, what
// an item reads as, and the judgement of a line (a count line, a line of
// titles, numbers written with commas).
#include "data/data_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kebo {
namespace {

TEST(DataLines, TheLineReaderEndsLinesOfEveryKindAndStopsAtItsBound) {
  std::istringstream in("a b\r\nc\rd\n\nlast");
  std::string line;
  std::vector<std::string> lines;
  while (next_data_line(*in.rdbuf(), line) == LineGot::Line) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a b", "c", "d", "", "last"}));
  // A line of the bound is read; one longer is not read further.
  std::istringstream bound(std::string(5, 'x') + "\n" + std::string(6, 'y') + "\n");
  EXPECT_EQ(next_data_line(*bound.rdbuf(), line, 5), LineGot::Line);
  EXPECT_EQ(line, "xxxxx");
  EXPECT_EQ(next_data_line(*bound.rdbuf(), line, 5), LineGot::TooLong);
}

TEST(DataLines, ALineIsSplitAtItsSeparatorWithItsQuotes) {
  struct Case {
    const char* line;
    Separator sep;
    std::vector<std::string> items;  // quotes taken off
    bool unclosed = false;
  };
  const Case cases[] = {
      {"  1\t2   \"close friend\"  3 ", Separator::Blanks, {"1", "2", "close friend", "3"}},
      {"1,\"a, \"\"b\"\"\", 2 ,,", Separator::Comma, {"1", "a, \"b\"", "2", "", ""}},
      {"1\t\t 2 \t", Separator::Tab, {"1", "", "2", ""}},
      {"1,\"2,3", Separator::Comma, {"1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    bool unclosed = false;
    std::vector<std::string> got;
    for (const ItemText& item : split_items(c.line, c.sep, &unclosed)) got.push_back(item.text);
    EXPECT_EQ(got, c.items);
    EXPECT_EQ(unclosed, c.unclosed);
  }
  // Text after a closing quote up to the separator is the item's: a blank
  // there stands outside its quotes.
  const std::vector<ItemText> items = split_items("\"1\" 5,2", Separator::Comma);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].blank_outside);
  EXPECT_FALSE(items[1].blank_outside);
  EXPECT_TRUE(quote_open("Group,\"close"));
  EXPECT_FALSE(quote_open("Group,\"close \"\"best\"\" friend\""));
}

TEST(DataLines, AnItemReadsAsANumberAWholeNumberOrEmpty) {
  struct Case {
    const char* text;
    bool quoted;
    std::uint32_t flags;  // besides ITEM_QUOTED
    double value;
  };
  const Case cases[] = {
      {"12", false, ITEM_NUMBER | ITEM_WHOLE, 12},   {"12.000", false, ITEM_NUMBER | ITEM_WHOLE, 12},
      {"-3.5", false, ITEM_NUMBER, -3.5},            {"2.5E-3", false, ITEM_NUMBER, 0.0025},
      {" 7 ", true, ITEM_NUMBER | ITEM_WHOLE, 7},    {"", true, ITEM_EMPTY, 0},
      {"", false, ITEM_EMPTY, 0},                    {"NA", false, 0, 0},
      {"1 000", false, 0, 0},                        {"0,5", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -1;
    EXPECT_EQ(judged_item(c.text, c.quoted, value) & ~ITEM_QUOTED, c.flags);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_TRUE(decimal_comma("-0,5"));
  EXPECT_FALSE(decimal_comma("1,2,3"));
  EXPECT_FALSE(decimal_comma(",5"));
}

TEST(DataLines, ANumberWithCommasIsReadEachWayItMayBe) {
  // A comma before three digits, after one to three digits that do not open
  // with 0, may be a thousands separator as well as a decimal comma; a comma
  // before another number of digits is a decimal comma; two commas, or a
  // comma before a point, only thousands separators. The readings by hand.
  struct Case {
    const char* word;
    CommaReading reading;
    const char* thousands;  // the word read with thousands separators ("": not asked)
    const char* decimal;    // the word read with a decimal comma
  };
  const Case cases[] = {
      {"1,250", CommaReading::Either, "1250", "1.25"},
      {"-12,500", CommaReading::Either, "-12500", "-12.5"},
      {"2,000", CommaReading::Either, "2000", "2"},
      {"999,999", CommaReading::Either, "999999", "999.999"},
      {"0,5", CommaReading::Decimal, "", "0.5"},
      {"12,25", CommaReading::Decimal, "", "12.25"},
      {"0,500", CommaReading::Decimal, "", "0.5"},
      {"1234,567", CommaReading::Decimal, "", "1234.567"},
      {"1,2500", CommaReading::Decimal, "", "1.25"},
      {"1,250,000", CommaReading::Thousands, "1250000", ""},
      {"1,250.5", CommaReading::Thousands, "1250.5", ""},
      {"1,2,3", CommaReading::None, "", ""},
      {"1,25.5", CommaReading::None, "", ""},
      {"12", CommaReading::None, "", ""},
      {"1,", CommaReading::None, "", ""},
      {"a,250", CommaReading::None, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(comma_reading(c.word), c.reading);
    if (*c.thousands) {
      EXPECT_EQ(comma_number_written(c.word, true), c.thousands);
    }
    if (*c.decimal) {
      EXPECT_EQ(comma_number_written(c.word, false), c.decimal);
    }
  }
}

TEST(DataLines, AnotherProgramsBinaryFileIsKnownByItsFirstBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string first;  // the file's first line
    std::string kind;   // "": text
  };
  const Case cases[] = {
      {"PK\x03\x04\x14\x00\x06\x00"s, "a zip archive (as a spreadsheet's .xlsx or .ods file is)"},
      {"\x1F\x8B\x08\x00\x00\x00"s, "compressed with gzip (as R's .rds and .RData files are)"},
      {"RDX3", "an R workspace (.RData)"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00"s, "an Excel 97-2003 workbook (.xls)"},
      {"BZh91AY&SY\x01"s, "compressed with bzip2"},
      {"group\x00" "ego"s, "a binary file"},
      {"BZh ego alter", ""},
      {"RDX3 study", ""},
      {"PK ego alter", ""},
      {"$NVAR:  2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(binary_kind(c.first), c.kind);
  }
  for (const char* line : {"sep=,", "SEP=;", "sep=\t", "sep=, "}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(separator_hint(line));
  }
  for (const char* line : {"sep=", "sep=,,", "separator", "group,ego,alter"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(separator_hint(line));
  }
}

TEST(DataLines, ALineIsJudgedForWhatItIs) {
  // Count lines: the form KEBO reads, and forms meant as one.
  for (const char* line : {"$NVAR:  2", "$NVAR:2"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(count_tagged(line));
    EXPECT_TRUE(count_like(line));
  }
  for (const char* line : {"$nvar:  2", "$Nvar:  2", " $NVAR:  2", "$NVAR  2", "\t$NVARS: 3"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(count_tagged(line));
    EXPECT_TRUE(count_like(line));
  }
  EXPECT_FALSE(count_like("$NONE"));
  EXPECT_FALSE(count_like("1 1 2 5"));

  // Lines of titles, not of values: no number, a word that no program
  // writes for a missing value.
  struct Titles {
    const char* line;
    Separator sep;
    bool titles;
  };
  const Titles titles[] = {
      {"group,ego,alter,friend,talk", Separator::Comma, true},
      {",,,(0/1),(per week)", Separator::Comma, true},
      {"\"Group\" \"Ego\" \"Alter\" \"friend\"", Separator::Blanks, true},
      {"NA NA NA NA NA", Separator::Blanks, false},
      {",,,TRUE,.", Separator::Comma, false},
      {"Anna 2 1 1 4", Separator::Blanks, false},
      {"1,\"2\",3,x,y", Separator::Comma, false},
  };
  for (const Titles& t : titles) {
    SCOPED_TRACE(t.line);
    EXPECT_EQ(titles_like(split_items(t.line, t.sep)), t.titles);
  }

  // Numbers separated by commas, in a file of blanks.
  struct Commas {
    const char* line;
    bool numbers;
  };
  const Commas commas[] = {
      {"1,2,3,1,3", true},  {"1, 2, 3, 1, 3", true}, {"1,2,3,,3", true},   {"2,4,5,\"1\",6", true},
      {"1 1 3 0 0,5", false}, {"3,25", false},       {"1,2,3,NA,3", false}, {"1 2 3 1 3", false},
  };
  for (const Commas& c : commas) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(comma_numbers(c.line), c.numbers);
  }
  EXPECT_TRUE(pajek_word("*vertices"));
  EXPECT_FALSE(pajek_word("*"));
  EXPECT_EQ(without_mark("\xEF\xBB\xBFgroup"), "group");
  EXPECT_EQ(utf16_name(std::string("1\0 \0""2\0", 6)), "UTF-16LE");
}

}  // namespace
}  // namespace kebo
