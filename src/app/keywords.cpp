#include "app/keywords.h"

namespace kebo {

std::vector<std::string> KEYWORDS;

void LOADCOM() { KEYWORDS.clear(); }

}  // namespace kebo
