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

// The command word of a main-menu line, matched as the main menu matches it:
// INCOMMAND (in/out; upper-cased, its tail split off by CHOPCOM; padded to
// 60 characters) against the words of COMMANDS(), first on 8 characters
// exactly, then on the first three letters; a word longer than 8 characters
// is refused (error 163). COMMAND (out): the command's number in COMMANDS()
// from 1, or left as it was for a line that begins with a blank. False, with
// what GETNAME says, when the word names no command.
bool command_word(std::string& INCOMMAND, int& COMMAND);

}  // namespace kebo
