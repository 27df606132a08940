// Helpers shared by the files of the variable-creation subsystem (padding,
// trimming, upper-casing and char_at come from platform/text_tokens.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/new_names.h"
#include "platform/text_tokens.h"

namespace kebo::create_detail {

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

}  // namespace kebo::create_detail

namespace kebo::create_detail {

// Asks for a name after PROMPT (screen, line left open) and echoes PROMPT and
// the answer into the log (an answer of up to 8 characters padded to 8). The
// name is the answer without trailing blanks; one that new_name_refusal
// refuses for KIND (empty, holding a blank, longer than 8 characters, and
// for a variable a comma or a leading "$") is refused with its line and
// asked again, never cut. WHAT names the thing made in that line. The word
// EXIT (case aside) leaves: no name, and nothing is made.
std::optional<std::string> ask_name(std::string_view prompt, NewName KIND, std::string_view WHAT);

}  // namespace kebo::create_detail
