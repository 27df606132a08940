// The group chooser of the analyses: which groups of the store an analysis
// uses, as a flag per group number (DOGROUP), the chosen numbers in order
// (GPSTACK; the last is the fixed-effects reference group) and their count
// (NGPDO).
#pragma once

#include <string_view>

#include "qap/group_arrays.h"

namespace kebo {

// OUTERCHOOSE(NGROUPS, SOMEGPS, BYNAME, DOGROUP, GROUPIN, GPSTACK, NGPDO, IERR, EMPTYALL)
// - NGROUPS of 1 or less: no question; DOGROUP = GROUPIN and the usable group
//   is the choice (NGPDO 1; 0 with "No valid groups selected for analysis."
//   when no group is usable).
// - Otherwise "Do only some groups?" (asked as CHGDFLT asks, SOMEGPS in/out
//   the default; with BYNAME an answer that begins with a digit is yes and
//   is the list of group numbers, taken without asking for it).
//   No: every usable group, ascending. Yes with BYNAME: CHOOSEGPS, the numbers
//   typed on one line in the order typed; EXIT there shows error 192 and asks
//   "Do only some groups?" again (IERR stays set; a later typed list clears
//   it). Yes without BYNAME: "For each group, <CR> means exclude, Y
//   include." (screen) and per usable group " Include Group gg in analysis?"
//   answered y (include), d (done), x (IERR set, the questions end with the
//   groups chosen so far) or anything else (exclude).
// - No group chosen: "No valid groups selected for analysis." and the question
//   again; when no group of the store is usable the dialogue is left instead,
//   with IERR set, since no answer could choose one.
// So the choice ends with NGPDO >= 1 unless the store has no usable group:
// callers go on whenever NGPDO >= 1, whatever IERR says.
// IERR (in/out) is never cleared here. Entries of GPSTACK beyond NGPDO keep
// what they held.
void OUTERCHOOSE(int NGROUPS, bool& SOMEGPS, bool BYNAME, GroupFlags& DOGROUP, const GroupFlags& GROUPIN,
                 GroupList& GPSTACK, int& NGPDO, bool& IERR, bool EMPTYALL);

// CHOOSEGPS(DOGROUP, GROUPIN, GPSTACK, NGPDO, IERR, EMPTYALL): clears IERR and
// every DOGROUP flag, then CHOOSE_NUM takes the typed list of group numbers
// (ranges a-b, unusable numbers reported, EXIT sets IERR; an empty line with
// EMPTYALL sets DOGROUP to GROUPIN and leaves GPSTACK and NGPDO empty). A
// group typed more than once is listed once, at its first place.
// TYPED (in), when not empty: the list typed already, taken as the answer.
void CHOOSEGPS(GroupFlags& DOGROUP, const GroupFlags& GROUPIN, GroupList& GPSTACK, int& NGPDO, bool& IERR,
               bool EMPTYALL, std::string_view TYPED = {});

}  // namespace kebo
