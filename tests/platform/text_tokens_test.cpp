#include "platform/text_tokens.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kebo {
namespace {

TEST(TextTokens, PaddingTrimmingAndCase) {
  EXPECT_EQ(padded("abc", 5), "abc  ");
  EXPECT_EQ(padded("abcdef", 3), "abc");
  EXPECT_EQ(padded("abc", -1), "");
  EXPECT_EQ(trimmed("  a b  "), "  a b");
  EXPECT_EQ(trimmed_length("ab \t "), 4);  // only blanks are trimmed
  EXPECT_EQ(char_at("ab", 2), 'b');
  EXPECT_EQ(char_at("ab", 3), ' ');
  EXPECT_EQ(char_at("ab", 0), ' ');
  EXPECT_EQ(upper("aZz_1\xe4"), "AZZ_1\xe4");  // the letters a to z only
}

// Every item of `text` with what the reader said, until the end.
std::vector<std::string> items_of(const std::string& text, FreeFormat format) {
  std::istringstream in(text);
  FreeFormatReader reader(in, format);
  std::vector<std::string> out;
  std::string item;
  for (bool first = true;; first = false) {
    bool quoted = false;
    FreeFormatReader::Item r = reader.next(item, first, &quoted);
    if (r == FreeFormatReader::Item::End) return out;
    if (r == FreeFormatReader::Item::Unreadable) return out.push_back("<unreadable>"), out;
    if (r == FreeFormatReader::Item::TooLong) return out.push_back("<too long>"), out;
    out.push_back(quoted ? "q:" + item : item);
  }
}

// A typed name must read back as itself from a names line, where blanks and
// TABs separate the names.
TEST(TextTokens, ControlCharactersAreShownEscaped) {
  // By hand: each C0 control, DEL, a C1 control in UTF-8 (U+009B, the
  // one-byte CSI) and a byte outside UTF-8 escaped byte by byte; letters,
  // UTF-8 accented letters (U+00E9, U+00A0 and up) and punctuation as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"study.dat", "study.dat"},
      {"d\xc3\xa9j\xc3\xa0.dat", "d\xc3\xa9j\xc3\xa0.dat"},
      {"a\x1b[2Jb", "a\\x1B[2Jb"},
      {std::string("x\0y", 3), "x\\x00y"},
      {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
      {"del\x7f", "del\\x7F"},
      {"csi\xc2\x9b" "31m", "csi\\xC2\\x9B31m"},
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
      {"lone\x9b and \xff", "lone\\x9B and \\xFF"},
      {"cut\xc3", "cut\\xC3"},
      {"back\\slash", "back\\\\slash"},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(shown_escaped(text), shown);
    EXPECT_EQ(has_control_characters(text), shown.find("\\x") != std::string::npos);
  }
}

TEST(TextTokens, OneWordNames) {
  const std::pair<const char*, bool> cases[] = {
      {"FRIEND", true}, {"A.B-C_1", true}, {"", false}, {"TWO WORDS", false}, {"TAB\tBED", false}, {"\t", false}};
  for (const auto& [name, one] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(is_one_word(name), one);
  }
}

TEST(TextTokens, FreeFormatItemsUnderEachFilesRules) {
  const FreeFormat data{/*single_comma=*/true, false, false, /*max_line=*/10};
  const FreeFormat settings{false, /*quotes=*/true, /*slash_ends=*/true, 0};
  const FreeFormat names{false, /*quotes=*/true, false, 0};
  struct Case {
    const char* text;
    FreeFormat format;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"1 2,3\t4\r\n 5 ,6\n", data, {"1", "2", "3", "4", "5", "6"}},
      {"1 2,,3\n", data, {"1", "2", "<unreadable>"}},
      {",1 2\n", data, {"<unreadable>"}},      // a comma before the first item
      {"1 'a b'\n", data, {"1", "'a", "b'"}},  // no quotes in data files
      {"1 2\n12345678901\n", data, {"1", "2", "<too long>"}},
      {"a,,b\t'x ''y'' z' c/d /\n", settings, {"a", "b", "q:x 'y' z", "c", "/", "d", "/"}},
      {"'open\nnext\n", settings, {"<unreadable>"}},
      {"1 2 'Ann Lee',x/y\n", names, {"1", "2", "q:Ann Lee", "x/y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(items_of(c.text, c.format), c.items);
  }
}

TEST(TextTokens, RecordsLinesAndRewinding) {
  std::istringstream in("1 2 3\n4 5\n6\n");
  FreeFormatReader reader(in, FreeFormat{});
  std::string item;
  ASSERT_EQ(reader.next(item), FreeFormatReader::Item::Read);
  reader.end_record();  // the rest of line 1 is passed over
  ASSERT_EQ(reader.next(item), FreeFormatReader::Item::Read);
  EXPECT_EQ(item, "4");
  EXPECT_EQ(reader.line_number(), 2);
  std::string line;
  ASSERT_EQ(reader.next_line(line), FreeFormatReader::Item::Read);
  EXPECT_EQ(line, "6");
  EXPECT_FALSE(reader.more_items());
  reader.rewind();
  ASSERT_EQ(reader.next_line(line), FreeFormatReader::Item::Read);
  EXPECT_EQ(line, "1 2 3");
  EXPECT_TRUE(reader.more_items());
}

}  // namespace
}  // namespace kebo
