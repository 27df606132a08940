// Helpers shared by the printing files of the qap folder.
#pragma once

#include <string>

namespace kebo {

// An Fw.d field, or "." right-aligned in w columns for a missing or undefined
// value (the missing code, not a number, infinite), so no NaN reaches a screen.
std::string field_F(double v, int w, int d, double MISSVAL);

}  // namespace kebo
