// The IMPORT command: the name under which the imported data will be saved,
// then the import of matrix files (data/import.h) and the check of the store
// that a loaded data file gets.
#pragma once

namespace kebo {

// Asks "Please enter a name for the new output file you will save." (a name
// that exists already is refused; EXIT or $NONE ends the command). Then
// IMPORT. When the store changed: the new name becomes the data file's name,
// the store counts as named, loaded and changed, the QAP dialogue forgets
// its remembered choices, and the data check of a loaded file runs on the
// new store (renumbering, reverse pairs, usable groups, node names of the
// new name; an append keeps the node names it had when the new name has
// none). When nothing changed, nothing of the data set changes.
void import_command();

}  // namespace kebo
