// Typed answers held in a field of fixed width that name a file or a
// command, and the word EXIT in answers that take a name or a number.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

// The line that refuses an answer of LENGTH characters for a field of WIDTH:
// " <WHAT> may have at most <WIDTH> characters; this one has <LENGTH>."
// followed by " <AFTER>" when AFTER is not empty.
std::string field_too_long(std::string_view WHAT, int WIDTH, std::size_t LENGTH, std::string_view AFTER = {});

// FITS_FIELD(LINE, WIDTH, WHAT, LOGGED, AFTER): true when LINE, without its
// trailing blanks, has at most WIDTH characters. Otherwise the line of
// field_too_long goes to the screen (and to the log when LOGGED) and false
// is returned: a longer answer is refused whole, never cut and acted on.
bool FITS_FIELD(std::string_view LINE, int WIDTH, std::string_view WHAT, bool LOGGED, std::string_view AFTER = {});

// True when ANSWER is the word EXIT, letter case and surrounding blanks
// aside: at a question that takes a name or a number it leaves, and it is
// never taken as the name or the value.
bool is_exit_word(std::string_view ANSWER);

}  // namespace kebo
