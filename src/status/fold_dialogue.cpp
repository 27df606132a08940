/*
 * Logs a first-call packing's opening line and asks for the fixed b; fixed_b passes each typed
 * line through without_blanks and read_free_value until one yields a number.
 */
#include "status/fold_dialogue.h"

#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"

namespace kebo {

namespace {

// The answer without its leading and trailing blanks.
std::string_view without_blanks(std::string_view s) {
  // Only ' ' is trimmed, and an all-blank answer gives an empty view. The result points into the
  // caller's string, which must outlive it.
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

void ConsoleFoldDialogue::opening_line(std::string_view text) { con().log(free_form(text)); }

double ConsoleFoldDialogue::fixed_b() {
  Console& c = con();
  c.log(free_form("Fitting model with fixed intercept"));
  c.screen(free_form("NOTE THAT THIS OPTION ONLY WORKS WITH SIMPLEX"));
  for (;;) {
    c.screen(free_form("Fix to what number?"));
    c.screen_open(" ? ");
    const std::string answer = c.read_line();
    const std::optional<double> value = read_free_value(without_blanks(answer));
    if (value) {
      c.log(free_form("Fixing b to ", *value));
      return *value;
    }
    c.screen(free_form("Please type a number."));
  }
}

}  // namespace kebo
