/*
 * Prints a number through format_F, or w - 1 blanks and a dot when it is missing or not finite.
 */
#include "qap/qap_internal.h"

#include <cmath>

#include "platform/edit_list.h"

namespace kebo {

std::string field_F(double v, int w, int d, double MISSVAL) {
  if (!std::isfinite(v) || v == MISSVAL) return format_A(std::string(static_cast<std::size_t>(w - 1), ' ') + ".", w);
  return format_F(v, w, d);
}

}  // namespace kebo
