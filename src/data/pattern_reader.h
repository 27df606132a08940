// The front end of the file library's reader of response-pattern frequency
// files: what the file holds, which file, which layout; then DATAIN reads it
// (data/pattern_data.h). No command of the main menu calls it.
#pragma once

#include <string>
#include <vector>

#include "data/pattern_data.h"

namespace kebo {

// FILEIN(DESCENDING, LEFTFAST, TABLES, SHORTNAME, FILENAME, IERR, DATAFORM,
// FREQ/INPAT/TOTAL in TABLES, NITEMS, POLY, GROUPS, NGRP, NPATTERNS, MAXJ,
// MODE, NOPROMPT): the dialogue.
//  - GROUPS (in/out): while true, "Enter G if comparing groups, otherwise
//    <CR>" (G, then a warning that N declines) decides it again;
//  - the number of items: up to 11 taken, 12 to 16 only after "C", more (or
//    fewer than 1, or not a whole number) refused, and the dialogue starts
//    again;
//  - with groups "Number of Groups?" (1 to 3, asked again otherwise), every
//    pattern present; without, N (a count of patterns, asked again when it
//    is not a whole number of 0 or more), P (polytomous: refused with
//    groups, IERR) or every pattern; more than 3072 start again;
//  - "INPUT FILENAME" (EXTEND, extension DAT, the file must exist; EXIT or
//    $NONE return with IERR); the layout menu (empty: 4; X returns with
//    IERR); then DATAIN. When DATAIN fails, the dialogue goes back to the
//    pattern question.
// DESCENDING, LEFTFAST, POLY and NGRP are reset at each start. MODE (1, 2,
// 3) chooses the lines copied into the log. IERR (out): no file was read.
void FILEIN(bool& DESCENDING, bool& LEFTFAST, PatternTables& TABLES, std::string& SHORTNAME, std::string& FILENAME,
            bool& IERR, int& DATAFORM, int& NITEMS, bool& POLY, bool& GROUPS, int& NGRP, int& NPATTERNS,
            std::vector<int>& MAXJ, int MODE, bool& NOPROMPT);

}  // namespace kebo
