// DOPERM: one QAP permutation with its listings, file and failure messages.
#pragma once

#include "qap/permute.h"

namespace kebo {

// DOPERM(WORK, IN, DVPERM, DEBUG, LISTDYADS, WRITEPERM, NPERM, PERMKEY, IERR)
// Draws one permutation (draw_permutation, qap/permute.h; the arguments as
// there) and reports it.
// - WRITEPERM (in/out): NPERM 0..999 writes the file permutation_file_name(
//   NPERM), one free-form line per record of the chosen groups: record, ego,
//   alter, new ego, new alter, new record, DVPERM(record). It is written whole
//   through the one writer (data/result_file.h), so a file of that name is
//   replaced only by a whole one and a FIFO, a folder or a link that leads
//   nowhere is never written, and named on the screen and in the log:
//   " Permutation 7 written to QAP--7.DAT (6 records)." A file that cannot be
//   written is said once, with its name (error 181), followed by " No further
//   permutation files are written in this analysis.", and WRITEPERM is
//   turned off. From NPERM 1000 the log gets "No longer making permutation
//   files past 999" and WRITEPERM is turned off, so the line comes once.
// - DEBUG: per chosen group, to the log, " Group #ggg", "Permutation pattern "
//   and a line per person, "Person #pppp--> Person #iiii" (with CONSTRAIN
//   also each one's block: " from gp bb"); with LISTDYADS "Hence....".
// - LISTDYADS: per record, " Dyad dddd (  e  a)-->( pe pa) or Dyad kkkk".
// IERR (out) is cleared on entry and set, after the diagnostic lines and
// error 139 ("Unhandled permutation error; fit aborted."), when the kernel
// fails; the outputs then hold the records mapped so far. A block variable
// outside the store is refused before anything is drawn, with " Block
// variable bbbb of the constraint is not among the nnn variables in the
// store." (screen and log) before error 139.
void DOPERM(PermWork& WORK, const PermInput& IN, double* DVPERM, bool DEBUG, bool LISTDYADS, bool& WRITEPERM, int NPERM,
            int* PERMKEY, bool& IERR);

}  // namespace kebo
