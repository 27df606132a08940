/*
 * Judges names typed for new variables and menu entries, and composes the lines that report what
 * was made. The checks run from the general to the particular, and the first one that fails
 * decides the only line returned. The functions return text and change no state.
 */
#include "data/new_names.h"

#include "data/dyadstore.h"
#include "kebo_limits.h"
#include "platform/text_tokens.h"

namespace kebo {

std::string new_name_refusal(std::string_view TYPED, NewName KIND, std::string_view WHAT) {
  const std::string name = trimmed(TYPED);
  // This comes before the length test, so a long entry with a blank in it is told about the blank
  // and not about its length.
  if (!is_one_word(name)) return "A name needs 1 to 8 characters without blanks; please type it again.";
  if (static_cast<int>(name.size()) > NAMELEN) {
    return "The name " + name + " has " + std::to_string(name.size()) + " characters; a name has at most " +
           std::to_string(NAMELEN) + ". Type another name for " + std::string(WHAT) + ".";
  }
  // A Variable is judged by name_fault alone and does not reach the two tests below, which are for
  // a MenuEntry.
  if (KIND == NewName::Variable) {
    const std::string fault = name_fault(name);
    if (!fault.empty()) return name_fault_line(name, fault, std::string(WHAT));
  } else if (name.find(',') != std::string::npos) {
    // The lists of effects (S, M, a combination's effects) split words at commas.
    return name_fault_line(name, "holds a comma, so no list of names can choose it", std::string(WHAT));
  } else if (name.starts_with("$")) {
    // A menu's programs mark a variable with $ ($$ the base variable).
    return name_fault_line(name, "starts with $, which marks a variable in a program", std::string(WHAT));
  }
  // The empty string means the name is accepted, so no refusal above may be empty.
  return {};
}

std::string made_variable_line(int V, std::string_view NAME) {
  return "Made variable " + std::to_string(V) + ", " + trimmed(NAME) + ".";
}

std::string made_from_effect_line(int V, std::string_view NAME, std::string_view EFFECT, std::string_view BASE) {
  // The effect's name goes through shown_escaped, while the variable's name and the base's are
  // only trimmed.
  return "Made variable " + std::to_string(V) + ", " + trimmed(NAME) + ", from effect " + shown_escaped(trimmed(EFFECT)) + " on " +
         trimmed(BASE) + ".";
}

std::string added_to_menu_line(bool COMBINATION, std::string_view NAME, std::string_view FILE) {
  return std::string("Added the ") + (COMBINATION ? "combination " : "effect ") + trimmed(NAME) + " to " +
         std::string(FILE) + ".";
}

}  // namespace kebo
