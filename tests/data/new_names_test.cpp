// The check of a name typed for something new, over a family of typed names
// of every length from 0 to 20 (letters, digits, a leading "$", a comma, a
// blank inside), against a rule written out here: a name is taken whole
// when it is 1 to 8 characters without blanks, holds no comma and does not
// start with "$" (a variable's and a menu entry's own words why); otherwise it is refused with the line
// of its first fault (blanks, then length, then comma or "$").
#include "data/new_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kebo {
namespace {

const std::string NEEDS = "A name needs 1 to 8 characters without blanks; please type it again.";

// The line the rule above gives; empty when the name is taken.
std::string expected_line(const std::string& name, NewName kind, const std::string& what) {
  if (name.empty() || name.find(' ') != std::string::npos) return NEEDS;
  if (name.size() > 8) {
    return "The name " + name + " has " + std::to_string(name.size()) +
           " characters; a name has at most 8. Type another name for " + what + ".";
  }
  if (name.find(',') != std::string::npos)
    return "The name " + name + " holds a comma, so no list of names can choose it; type another name for " + what +
           ".";
  if (name[0] == '$') {
    const std::string why = kind == NewName::Variable ? "so CREATE cannot use it" : "which marks a variable in a program";
    return "The name " + name + " starts with $, " + why + "; type another name for " + what + ".";
  }
  return "";
}

TEST(NewNames, EveryLengthAndFaultOfATypedName) {
  std::vector<std::string> family;
  for (std::size_t n = 0; n <= 20; ++n) {
    std::string letters;
    for (std::size_t k = 0; k < n; ++k) letters += static_cast<char>(k % 2 == 0 ? 'a' + k : '0' + k % 10);
    family.push_back(letters);
    if (n >= 1) family.push_back("$" + letters.substr(1));
    if (n >= 3) family.push_back(letters.substr(0, n / 2) + "," + letters.substr(n / 2 + 1));
    if (n >= 3) family.push_back(letters.substr(0, n / 2) + " " + letters.substr(n / 2 + 1));
  }
  // The issue's own examples.
  family.insert(family.end(), {"friendship9", "MUTUALITY", "FRIENDSH", "$X", "A,B", "EGOCMDXYZ", "$", ",", "$$"});
  int taken = 0, refused = 0;
  for (const std::string& name : family) {
    for (NewName kind : {NewName::Variable, NewName::MenuEntry}) {
      SCOPED_TRACE("[" + name + "] " + (kind == NewName::Variable ? "variable" : "menu entry"));
      const std::string what = kind == NewName::Variable ? "the new variable" : "the new effect";
      const std::string want = expected_line(name, kind, what);
      EXPECT_EQ(new_name_refusal(name, kind, what), want);
      // Trailing blanks are not part of the name.
      EXPECT_EQ(new_name_refusal(name + "   ", kind, what), want);
      (want.empty() ? taken : refused) += 1;
    }
  }
  // The family holds both outcomes in numbers.
  EXPECT_GT(taken, 15);
  EXPECT_GT(refused, 50);
}

TEST(NewNames, LinesThatNameWhatWasMade) {
  EXPECT_EQ(made_variable_line(7, "NEWV"), "Made variable 7, NEWV.");
  EXPECT_EQ(made_from_effect_line(5, "FRIRECIP", "RECIP", "FRIEND  "),
            "Made variable 5, FRIRECIP, from effect RECIP on FRIEND.");
  EXPECT_EQ(added_to_menu_line(false, "MUTUAL  ", "kebo.mnu"), "Added the effect MUTUAL to kebo.mnu.");
  EXPECT_EQ(added_to_menu_line(true, "pair", "comb.mnu"), "Added the combination pair to comb.mnu.");
}

}  // namespace
}  // namespace kebo
