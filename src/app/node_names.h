// The node names file: printable names for the persons of each group, in a
// file beside the data file (the data file's root with ".NAM"), made by the
// user. Each line holds a group number, a person identifier and a name of up
// to 12 characters (quoted when it holds blanks or commas), read free-form
// (items separated by blanks or commas; a line with fewer than three items
// goes on on the next line, and items after the third are ignored). A name
// belongs to the person by its place among its group's lines (the k-th line
// names the person with the k-th smallest identifier), not by the identifier
// on the line; a new row of the table starts whenever the group number
// changes from one line to the next.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "kebo_limits.h"

namespace kebo {

// The longest line of a names file read: three items, the name at most 12
// characters, and room for blanks an editor may leave.
inline constexpr std::size_t NAMES_LINE_LIMIT = 500;

// The most records of a names file read: four times as many as the table
// can hold (a record for every person of every group, and room for records
// of groups outside the table), so that a file that never ends is not read
// for ever.
inline constexpr long long NAMES_RECORD_LIMIT = 4LL * MAXGROUPS * MAXGPSIZE;

// Fills DATASET's node table (NODES, GPLOOKUP, GPPTR) from `in`, after
// clearing it. Lines of a group outside 1..100, runs of lines beyond the
// table's 100 rows and names beyond a group's 120 places are passed over.
// Returns false when a line could not be read (a group number or identifier
// that is not an integer, a quote that does not close, a line longer than
// NAMES_LINE_LIMIT, whose number then goes to BAD_LINE, out, when given; 0
// otherwise); the names read before it stay. Lines are read through the
// bounded line reader. Reading stops after NAMES_RECORD_LIMIT records, the
// names read kept; CUT (out, when given) is then set. Prints nothing.
bool read_node_table(std::istream& in, int* BAD_LINE = nullptr, bool* CUT = nullptr);

// Reads the node names file of the data file whose root is ROOT: ROOT with
// ".NAM", or, when no such file exists, the part of ROOT before the first
// point of its file-name part with ".NAM" (so "study.v2" finds "study.NAM").
// HAVENODENAMES is set when the file exists; then "Loading names file...."
// (screen and log) and the table is read; a name that is no regular file (a
// folder among them: it is never passed over as no file) or a file that
// cannot be opened is said with what it is or the system's cause; a line
// that cannot be read gives error 177 ("File not found."), a line too long
// first "Line N of <file> is longer than 500 characters; it cannot be
// read." A read that fails (a failing disk) keeps no name of the file:
// "<file> cannot be read: <cause>.", the table cleared and HAVENODENAMES
// false. Without the file nothing is shown and the table is cleared.
void READ_NODE_NAMES(const std::string& ROOT);

}  // namespace kebo
