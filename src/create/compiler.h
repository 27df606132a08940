// CREATE: the dialogue in which the user writes a program of the
// variable-creation language one word per line and gets the program string.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "create/menu_names.h"

namespace kebo {

// CREATE(NVARS, IERR, PROG, MENUMODE, CAPSNAME, VNAME): asks "Variable Name: "
// (VNAME out: the name as typed, without trailing blanks, at most 8
// characters; an empty name or one holding a blank is asked again, and out of
// MENUMODE so is a name one of CAPSNAME[0..NVARS-1] has, case aside, after a
// line saying so, and in MENUMODE a name TAKEN refuses, after its line; the
// word EXIT there returns at once with IERR true), then the
// words after "Begin instructions; terminate with END", each line at " >> ".
// Each word's token is appended to PROG (out, 255 characters, blank at the
// start); END appends "!" and returns with IERR false; EXIT (also EXIT or X
// inside a name lookup) returns with IERR true and PROG without "!". "$"
// names are checked with FINDNAME among CAPSNAME[0..NVARS-1]; menu references
// are taken on trust. "$$" is accepted only in MENUMODE (else error 112). A
// line that compiles to nothing (errors 110, 111, 112, 163, 164, a listing)
// is passed over; a word whose token would leave no room for the closing "!"
// is refused with a line saying so.
void CREATE(int NVARS, bool& IERR, std::string& PROG, bool MENUMODE, std::span<const std::string> CAPSNAME,
            std::string& VNAME, const NameCheck& TAKEN = {});

}  // namespace kebo
