/*
 * Formats numbers for printed lines, pauses the console and tells whether progress is shown.
 */
#include "lines/lines_internal.h"

#include "lines/partopts.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo::lines_detail {

std::string num(long long v, int w) {
  std::string s = format_I(v, w);
  // Asterisks mark a field that is too narrow: 123 in 2 columns falls back to free_number.
  return s.find('*') == std::string::npos ? s : free_number(v);
}

std::string real(double v, int w, int d) { return format_F(v, w, d); }

void listing_pause() {
  con().screen(free_form("Press <CR> to continue...."));
  con().read_line();
}

void closing_pause() {
  con().screen(free_form("Press CR to continue"));
  con().pause("->");
}

bool loud() { return !PARTOPTS.PTMONTE || PARTOPTS.PTVERBOS; }

}  // namespace kebo::lines_detail
