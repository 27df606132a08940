/*
 * Turns typed text into numbers by Fortran-like field rules, giving nothing when the text cannot
 * be read. The field readers first drop blanks, and an empty rest counts as zero; the free-form
 * reader refuses blanks and empty words instead. Both real readers then share one parser, which
 * they steer by the number of implied decimals and by whether a bare sign may start an exponent.
 */
#include "platform/field_read.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kebo {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Parses [sign] digits [. digits] [exponent] from `s` (blanks already
// removed). `implied` decimals apply when there is no point. `allow_bare_sign`
// admits an exponent written as a sign alone after the digits.
std::optional<double> parse_real(const std::string& s, int implied, bool allow_bare_sign) {
  std::size_t p = 0;
  bool neg = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) neg = s[p++] == '-';
  std::string mantissa;
  bool point = false;
  int decimals = 0;
  bool any_digit = false;
  for (; p < s.size(); ++p) {
    char c = s[p];
    if (is_digit(c)) {
      mantissa += c;
      any_digit = true;
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A sign, a point or an exponent alone is no number.
  if (!any_digit) return std::nullopt;
  long exponent = 0;
  if (p < s.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[p])));
    if (c == 'E' || c == 'D') {
      ++p;
    } else if (!(allow_bare_sign && (c == '+' || c == '-'))) {
      return std::nullopt;
    }
    bool eneg = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) eneg = s[p++] == '-';
    if (p >= s.size()) return std::nullopt;
    std::string digits;
    for (; p < s.size(); ++p) {
      if (!is_digit(s[p])) return std::nullopt;
      digits += s[p];
    }
    // The limit counts leading zeros too; it keeps the exponent small enough for strtol and the
    // subtraction below.
    if (digits.size() > 6) return std::nullopt;
    exponent = std::strtol(digits.c_str(), nullptr, 10);
    if (eneg) exponent = -exponent;
  }
  if (!point) decimals = implied;
  // The point is folded into the exponent, so strtod never meets one and the locale's decimal mark
  // does not matter. "1.5+3" becomes "15e2", 1500; "12345" with two implied decimals becomes
  // "12345e-2", 123.45.
  std::string text = mantissa + "e" + std::to_string(exponent - decimals);
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  // Only overflow is refused; a value too small for a double keeps what strtod returns.
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return neg ? -v : v;
}

std::string without_blanks(std::string_view field) {
  std::string s;
  for (char c : field) {
    if (c != ' ') s += c;
  }
  return s;
}

}  // namespace

std::optional<int> read_I_field(std::string_view field) {
  std::string s = without_blanks(field);
  if (s.empty()) return 0;
  std::size_t p = 0;
  bool neg = false;
  if (s[p] == '+' || s[p] == '-') neg = s[p++] == '-';
  if (p >= s.size()) return std::nullopt;
  long long v = 0;
  for (; p < s.size(); ++p) {
    if (!is_digit(s[p])) return std::nullopt;
    v = v * 10 + (s[p] - '0');
    // One past INT_MAX is let through so that -2147483648 can be read; the check after the sign
    // refuses +2147483648. Stopping here also keeps v from overflowing on long input.
    if (v > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > INT_MAX || v < INT_MIN) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<double> read_F_field(std::string_view field, int d) {
  std::string s = without_blanks(field);
  if (s.empty()) return 0.0;
  return parse_real(s, d, true);
}

std::optional<double> read_free_value(std::string_view word) {
  std::string s(word);
  if (s.empty() || s.find(' ') != std::string::npos) return std::nullopt;
  return parse_real(s, 0, false);
}

}  // namespace kebo
