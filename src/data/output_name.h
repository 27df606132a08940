// Names of time-stamped output files that a command chooses when it starts
// and writes later (the chain-length file, the p* results per group, the
// pajek file, a bitmap): the name is claimed on disk when it is chosen, so
// that two runs in one folder never choose one name.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/file_names.h"
#include "platform/files/name_claim.h"

namespace kebo {

// CLAIMNONLOG(PROGWORD, EXT, NAME, CLAIM): the output name of OPENNONLOG
// (the 8-character word, the date and time stamp, the extension), made
// unique as OPENNONLOG makes it (a counter ending at the M of AM or PM), and
// claimed in CLAIM (out) when chosen: a name is free only while neither a
// file nor another run's claim has it. When the folder takes no claim (it
// cannot be written), the free name is taken unclaimed: its write will say
// what fails. When no name can be made: "Too many current files with this
// name!" (screen and log); when the existence test fails, error 189; false
// then, NAME empty. LOOK (out, when given): the one look that found the name
// free; a write through it keeps a file that appears at the name meanwhile.
bool CLAIMNONLOG(std::string_view PROGWORD, std::string_view EXT, std::string& NAME, NameClaim& CLAIM,
                 ResolvedName* LOOK = nullptr);

}  // namespace kebo
