// Choosing items (groups) by number in one typed line.
#pragma once

#include <span>
#include <string_view>

namespace kebo {

// Longest number token read; tokens of 5 to 8 characters end the call.
constexpr int CHOOSE_NUM_DIGITS = 4;
// How far after a token's first character its separator is looked for.
constexpr int CHOOSE_NUM_SEARCH = 8;

// CHOOSE_NUM(DONUM, NUMIN, STACK, NCHOSEN, IERR, MAXG, NTYPE, EMPTYALL,
// ALLCHOSEN): asks for items by number ("1 3 5", ranges "2-4,7") and marks
// them. Items are numbered 1..MAXG; entry I (from 1) of a table is [I-1].
//   DONUM (out, MAXG): true for each chosen item; cleared at entry.
//   NUMIN (in, MAXG): true for each item that exists and may be chosen.
//   STACK (out, MAXG): the accepted numbers in the order accepted (a range
//     gives its members ascending; a number typed twice is entered twice).
//   NCHOSEN (out): the entries written to STACK.
//   IERR (out): true when the user typed EXIT (capitals, first four columns).
//   NTYPE (in, 20 characters): the item name ("group") used in messages.
//   EMPTYALL (in): an empty answer chooses every item that exists (DONUM
//     becomes NUMIN and ALLCHOSEN true; STACK and NCHOSEN untouched).
// A single number that does not exist, or lies outside 1..MAXG, gives
// " <name> <number in I4> not entered in data set."; such numbers inside a
// range are skipped silently. When such a number was left out and the list
// holds others, a line says which were taken (" Taken: groups 1 3 5."). A
// trailing comma or hyphen, an unreadable token or one of 9 or more
// characters gives " Serious Input Error. Try again." and the question
// again, keeping what the answer had chosen, said in a line (" Taken so
// far: 1 3; type the rest, or the whole list again, or <CR> for these
// alone."); Enter then takes those alone, even with EMPTYALL,
// and an answer whose numbers (ranges counted member by member) begin with
// those, in their order, is the whole list again and replaces them. A line
// longer than the 1055 characters of a line is refused whole with the limit
// (" A line of a list may have at most 1055 characters; this one has <n>.
// Nothing of it was taken: type it again.") and asked again. A token
// of 5 to 8 characters gives " <name> numbers limited to four digits in this
// method" and returns with NCHOSEN 0. When STACK is full, a further entry
// ends the scan with " <name> list is full: no more than <MAXG> entries can
// be taken; the rest of the line is ignored." and the call returns with what
// fitted.
// ELIMINATED (in, optional, MAXG): the items the data held but the load
// eliminated; a single such number gives " <name> 3 was eliminated when the
// data were loaded; it is in no analysis." in place of "not entered".
// TYPED (in), when not empty: the first answer, typed already (at the
// question before), taken as if typed here without asking.
void CHOOSE_NUM(std::span<bool> DONUM, std::span<const bool> NUMIN, std::span<int> STACK, int& NCHOSEN, bool& IERR,
                int MAXG, std::string_view NTYPE, bool EMPTYALL, bool& ALLCHOSEN, std::span<const bool> ELIMINATED = {},
                std::string_view TYPED = {});

}  // namespace kebo
