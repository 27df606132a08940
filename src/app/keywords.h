// The keyword table of the ENTER defaults language.
#pragma once

#include <string>
#include <vector>

namespace kebo {

// The ENTER keywords in their fixed order (index from 1 at element 0).
extern std::vector<std::string> KEYWORDS;

// LOADCOM: fills the keyword table at start-up. The ENTER command does not
// stand yet, so the table stays empty.
void LOADCOM();

}  // namespace kebo
