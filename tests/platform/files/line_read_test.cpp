#include "platform/files/line_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace kebo {
namespace {

namespace fs = std::filesystem;

TEST(LineRead, TextLinesLoseTheirCarriageReturn) {
  std::istringstream in("a b\r\nc\n\r\nlast");
  std::string line;
  std::vector<std::string> lines;
  while (read_text_line(in, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a b", "c", "", "last"}));
}

TEST(LineRead, BoundedLinesStopAtTheirLimit) {
  // A limit of 4: "abcd" fits (its carriage return not counted), "abcde" does
  // not, and the line after a long one is read from its start only when the
  // long one ended within the characters taken.
  std::istringstream in("abcd\r\nabcde\nxy\nlast");
  std::string line;
  std::vector<std::pair<LineRead, std::string>> got;
  for (;;) {
    LineRead r = read_bounded_line(in, line, 4);
    if (r == LineRead::End) break;
    got.emplace_back(r, line);
  }
  EXPECT_EQ(
      got,
      (std::vector<std::pair<LineRead, std::string>>{
          {LineRead::Line, "abcd"}, {LineRead::TooLong, "abcde"}, {LineRead::Line, "xy"}, {LineRead::Line, "last"}}));
  // Without a line end, at most limit + 2 characters are taken.
  std::istringstream endless(std::string(100, 'z'));
  EXPECT_EQ(read_bounded_line(endless, line, 4), LineRead::TooLong);
  EXPECT_EQ(line.size(), 6u);
  // A folder opened as a file: a read error, not an exception.
  std::ifstream folder(std::filesystem::temp_directory_path());
  if (folder.is_open()) {
    EXPECT_EQ(read_bounded_line(folder, line, 4), LineRead::End);
    EXPECT_TRUE(folder.bad());
  }
}

}  // namespace
}  // namespace kebo
