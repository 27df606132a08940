// Numbers read from typed text, as the edit lists read them.
//
// Decided rules: blanks inside a field are ignored (an all-blank field reads
// as 0); a sign may lead; an exponent is written with E or D (either case)
// and an optional sign, or as a bare sign after the digits ("1.5+3"). A
// value outside the range of its type cannot be read.
#pragma once

#include <optional>
#include <string_view>

namespace kebo {

// An Iw field: an optional sign and digits.
std::optional<int> read_I_field(std::string_view field);

// An Fw.d field: an optional sign, digits with an optional point, and an
// optional exponent. Without a point, the last d digits are decimals; a
// typed point overrides d.
std::optional<double> read_F_field(std::string_view field, int d);

// One value in free form: an integer, a decimal or an exponent form such as
// 2.5E-3, with no blanks inside. Repeat counts (3*1.5), commas and slashes
// are not read.
std::optional<double> read_free_value(std::string_view word);

}  // namespace kebo
