// Small text helpers shared by the tests: padded lines and the numbered
// message lines of ERRMESS.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace kebo::testing {

using Lines = std::vector<std::string>;

// `s` blank-padded (or cut) to `width` characters.
inline std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// `s` without its trailing blanks.
inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Each line without its trailing blanks.
inline Lines trimmed_lines(const Lines& lines) {
  Lines out;
  for (const std::string& l : lines) out.push_back(trimmed(l));
  return out;
}

// A numbered message line as it is printed: the text fills 80 columns, so a
// warning line is 95 columns wide and an error line 93.
inline std::string numbered(const std::string& line) { return padded(line, line.find(" ERROR #") == 0 ? 93 : 95); }

// The numbered line of message n (an error from 100 on, a warning below)
// with its text, as ERRMESS prints it.
inline std::string numbered_line(int n, const std::string& text) {
  std::string number = std::to_string(n);
  number.insert(0, 3 - std::min<std::size_t>(3, number.size()), ' ');
  return numbered((n >= 100 ? " ERROR #" : " WARNING #") + number + ": " + text);
}

// How many times TEXT holds LINE, its leading blanks aside: on a screen of
// typed input a line may follow a prompt that no answer ended.
inline long times_said(const std::string& text, const std::string& line) {
  const std::size_t from = line.find_first_not_of(' ');
  const std::string words = from == std::string::npos ? line : line.substr(from);
  long n = 0;
  for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) ++n;
  return n;
}

}  // namespace kebo::testing
