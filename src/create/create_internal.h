// Helpers shared by the files of the variable-creation subsystem.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kebo::create_detail {

// `s` cut or blank-padded to `width` characters.
inline std::string padded(std::string_view s, int width) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
  std::string t(s.substr(0, std::min(s.size(), w)));
  t.resize(w, ' ');
  return t;
}

// `s` without its trailing blanks.
inline std::string trimmed(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// `s` with a to z turned into A to Z.
inline std::string upper(std::string_view s) {
  std::string t(s);
  for (char& c : t) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return t;
}

// An optional sign and one or more digits, the magnitude at most LIMIT, into
// VALUE. False when S is not that.
inline bool signed_digits(std::string_view s, long long limit, int& value) {
  std::size_t k = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    k = 1;
  }
  if (k == s.size()) return false;
  long long v = 0;
  for (; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
    if (v > limit) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

// The character at position i (from 1); a blank beyond the text.
inline char char_at(std::string_view s, int i) {
  return i >= 1 && i <= static_cast<int>(s.size()) ? s[static_cast<std::size_t>(i - 1)] : ' ';
}

}  // namespace kebo::create_detail

namespace kebo::create_detail {

// Asks for a name after PROMPT (screen, line left open) and echoes PROMPT and
// the answer's first 8 characters into the log; the name is the first 8
// characters without trailing blanks. An empty name, or one holding a blank,
// is refused and asked again: a data file's names line splits at blanks.
std::string ask_name(std::string_view prompt);

}  // namespace kebo::create_detail
