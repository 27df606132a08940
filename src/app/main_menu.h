// The main menu's own pieces that tests reach directly.
#pragma once

#include <string>

namespace kebo {

// CHOPCOM(INCOMMAND, COMTAIL, HASTAIL): splits a command line (60 characters,
// not beginning with a blank) after its first word when it is longer than 6
// characters and at least 3 characters follow the first blank: COMTAIL takes
// the text from that blank on, which is blanked out of INCOMMAND, and HASTAIL
// becomes true. So "MAKE DL 3" splits, "QAP R" and "MAKE DL" do not.
void CHOPCOM(std::string& INCOMMAND, std::string& COMTAIL, bool& HASTAIL);

}  // namespace kebo
