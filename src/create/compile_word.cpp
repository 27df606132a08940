/*
 * Translates one line of the variable-creation language into its token, without asking or printing
 * anything. The tests run in a fixed order and the first matching prefix wins: whole words come
 * before constants, and constants before single characters.
 */
#include "create/compile_word.h"

#include <climits>

#include "create/create_internal.h"

namespace kebo {

using create_detail::signed_digits;

namespace {

constexpr int ENCODED_LIMIT = 79;  // largest value the width rule v/10+1 covers in 8 digits

// The table of words and their tokens, in the order in which they are tried.
struct Word {
  std::string_view word;
  std::string_view token;
};
constexpr Word WORDS[] = {
    {"EGO", "E"},   {"ALT", "A"},     {"GRP", "G"},   {"BIN", "B"},  {"ABS", "F"}, {"DUP", "D"},
    {"ROT", "Q"},   {"OVER", "O"},    {"ROW", "R"},   {"COL", "L"},  {"INV", "V"}, {"SYM", "Y"},
    {"!ZERO", "z"}, {"!NOZERO", "n"}, {"QUANT", "%"}, {"SWAP", "S"},
};
constexpr std::string_view VALID = "*&TC+IZ-/N<>=";

// A whole number written free-form: blanks before it skipped, ending at a
// blank, a comma or a slash. False when there is none.
bool whole_number(std::string_view text, int& v) {
  // Text behind the number is ignored: " 25,3" gives 25.
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  std::size_t end = k;
  while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '/') ++end;
  return signed_digits(text.substr(k, end - k), INT_MAX, v);
}

// The first word of characters 2 to 11.
std::string reference_name(std::string_view line) {
  std::string sname;
  for (int k = 2; k <= 1 + SNAME_WIDTH; ++k) sname += char_at(line, k);
  sname = trimmed(sname);
  std::size_t blank = sname.find(' ');
  if (blank != std::string::npos) sname.resize(blank);
  return sname;
}

}  // namespace

std::string constant_token(char letter, int v) {
  std::string digits;
  if (v >= 0 && v <= ENCODED_LIMIT) {
    // The width is never less than the number of digits, so the zero count below cannot go
    // negative: 7 gives 1, 10 gives 2 and 79 gives 8.
    const int w = v / 10 + 1;
    digits = std::to_string(v);
    digits.insert(0, static_cast<std::size_t>(w) - digits.size(), '0');
  } else {
    digits = std::to_string(v);
  }
  std::string token(1, letter);
  // The length counts the sign as well: -120 becomes 4[-120 after the letter.
  token += std::to_string(digits.size());
  token += '[';
  token += digits;
  return token;
}

CompiledWord compile_word(std::string_view line, bool MENUMODE) {
  line = line.substr(0, std::min<std::size_t>(line.size(), CREATE_LINE_WIDTH));
  CompiledWord out;
  if (line.starts_with("END")) {
    out.kind = WordKind::END;
    out.token = '!';
    return out;
  }
  if (line.starts_with("EXIT")) {
    out.kind = WordKind::EXIT;
    return out;
  }
  // Tested before the single "$", which would otherwise take the line as a reference.
  if (line.starts_with("$$")) {
    out.kind = MENUMODE ? WordKind::TOKEN : WordKind::BASE_REFUSED;
    if (MENUMODE) out.token = "$$";
    return out;
  }
  if (line.starts_with("$") || line.starts_with("@")) {
    out.name = reference_name(line);
    if (line[0] == '@') {
      out.kind = WordKind::REFERENCE;
    } else {
      std::string sname;
      for (int k = 2; k <= 1 + SNAME_WIDTH; ++k) sname += char_at(line, k);
      // Only the start of the name is compared, so $LISTING lists the variables too.
      out.kind = sname.starts_with("LIST") ? WordKind::LIST : WordKind::LOAD;
    }
    return out;
  }
  for (const Word& w : WORDS) {
    if (line.starts_with(w.word)) {
      out.kind = WordKind::TOKEN;
      out.token = std::string(w.token);
      return out;
    }
  }
  if (line.starts_with("K") || line.starts_with("M")) {
    int v = 0;
    // A line beginning with K or M ends here either way: MEAN is a bad constant, not an unknown
    // word.
    if (!whole_number(line.substr(1), v)) {
      out.kind = WordKind::BAD_CONSTANT;
      return out;
    }
    out.kind = WordKind::TOKEN;
    out.token = constant_token(line[0], v);
    return out;
  }
  // These characters are their own tokens. They come last because some also begin a word: COL must
  // give L and INV must give V, while a line such as COUNT falls through to C.
  if (!line.empty() && VALID.find(line[0]) != std::string_view::npos) {
    out.kind = WordKind::TOKEN;
    out.token = std::string(1, line[0]);
    return out;
  }
  out.kind = WordKind::UNKNOWN;
  return out;
}

}  // namespace kebo
