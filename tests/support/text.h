// Small text helpers shared by the tests.
#pragma once

#include <string>
#include <vector>

namespace kebo::testing {

using Lines = std::vector<std::string>;

// `s` blank-padded (or cut) to `width` characters.
inline std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// A numbered message line as it is printed: the text fills 80 columns, so a
// warning line is 95 columns wide and an error line 93.
inline std::string numbered(const std::string& line) {
  return padded(line, line.find(" ERROR #") == 0 ? 93 : 95);
}

}  // namespace kebo::testing
