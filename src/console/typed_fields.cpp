/*
 * Measures typed answers against the width of their field and recognises the word that leaves a
 * question.
 */
#include "console/typed_fields.h"

#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

std::string field_too_long(std::string_view WHAT, int WIDTH, std::size_t LENGTH, std::string_view AFTER) {
  std::string line(WHAT);
  line.append(" may have at most ").append(std::to_string(WIDTH));
  line.append(" characters; this one has ").append(std::to_string(LENGTH)).append(".");
  if (!AFTER.empty()) line.append(" ").append(AFTER);
  return free_form(line);
}

bool FITS_FIELD(std::string_view LINE, int WIDTH, std::string_view WHAT, bool LOGGED, std::string_view AFTER) {
  // Only the trimmed length counts: 20 letters and 5 trailing blanks fit a WIDTH of 20, 21 letters
  // do not.
  const int length = trimmed_length(LINE);
  if (length <= WIDTH) return true;
  const std::string line = field_too_long(WHAT, WIDTH, static_cast<std::size_t>(length), AFTER);
  if (LOGGED) {
    con().both(line);
  } else {
    con().screen(line);
  }
  return false;
}

bool is_exit_word(std::string_view ANSWER) {
  const std::size_t first = ANSWER.find_first_not_of(' ');
  // An empty or all-blank answer is not EXIT; without this return, substr would get npos and
  // throw.
  if (first == std::string_view::npos) return false;
  return upper(trimmed(ANSWER.substr(first))) == "EXIT";
}

}  // namespace kebo
