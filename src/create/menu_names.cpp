/*
 * Looks a typed name up among the entries of a menu, case and blanks aside, and words the refusal
 * from the first entry that has it.
 */
#include "create/menu_names.h"

#include <cstddef>
#include <string>

#include "platform/text_tokens.h"

namespace kebo {

std::string menu_name_refusal(const std::string& NAME, const MenuTables& MENU, const std::string& FILE,
                              const std::string& WHAT) {
  const std::string caps = upper(trimmed(NAME));
  // A name of blanks is not refused here; GETCOMB asks for such a one again.
  if (caps.empty()) return {};
  for (int i = 1; i <= MENU.NMENU && i <= MAXMENU; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (trimmed(MENU.CAPSMENU[at]) != caps) continue;
    const bool combination = !MENU.PPROG[at].empty() && MENU.PPROG[at][0] == '%';
    return "The name " + trimmed(NAME) + " is that of " + (combination ? "combination " : "effect ") +
           std::to_string(i) + " of " + FILE + " already; type another name for " + WHAT + ".";
  }
  return {};
}

}  // namespace kebo
