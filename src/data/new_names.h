// The check of a name typed for something new: a variable (CREATE, STRUCTURE
// W, IMPORT), an effect (STRUCTURE A) or a combination. A name is kept as
// typed or refused whole and asked again; it is never cut to fit.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

// What a typed name is for.
enum class NewName {
  Variable,   // a variable of the store: a list of names and CREATE must be able to choose it
  MenuEntry,  // an effect or a combination of a menu file
};

// The line that refuses TYPED (trailing blanks aside) as the name of WHAT
// ("the new variable", "the imported variable", "the new effect"), or empty
// when it can be taken:
// - empty, or holding a blank: "A name needs 1 to 8 characters without
//   blanks; please type it again.";
// - longer than NAMELEN: "The name friendship9 has 11 characters; a name
//   has at most 8. Type another name for the new variable.";
// - for a Variable, a name_fault (a comma, a leading "$"): name_fault_line;
// - for a MenuEntry, a comma ("The name A,B holds a comma, so no list of
//   names can choose it; type another name for the new effect.") or a
//   leading "$" ("The name $X starts with $, which marks a variable in a
//   program; type another name for the new effect.").
// Whether another variable has the name is the caller's check.
std::string new_name_refusal(std::string_view TYPED, NewName KIND, std::string_view WHAT);

// The lines that say what was made (free-form text without its leading
// blank):
// "Made variable 7, NEWV." (CREATE);
std::string made_variable_line(int V, std::string_view NAME);
// "Made variable 7, FRIRECIP, from effect RECIP on FRIEND." (STRUCTURE W);
std::string made_from_effect_line(int V, std::string_view NAME, std::string_view EFFECT, std::string_view BASE);
// "Added the effect MUTUAL to kebo.mnu." or "Added the combination TC to
// comb.mnu." (STRUCTURE A and C, CREATE's combinations).
std::string added_to_menu_line(bool COMBINATION, std::string_view NAME, std::string_view FILE);

}  // namespace kebo
