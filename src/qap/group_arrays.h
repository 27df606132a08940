// The arrays an analysis's routines pass around: flags and lists by group
// number or variable number, indexed from 1 with element 0 unused, as the
// store's own group flags (DATASET.GROUPIN) are.
#pragma once

#include <array>

#include "kebo_limits.h"

namespace kebo {

// One flag per group number 1..100 (DOGROUP, GROUPIN, VALGROUP).
using GroupFlags = std::array<bool, MAXGROUPS + 1>;
// A list of group numbers, entries 1..100 (GPSTACK).
using GroupList = std::array<int, MAXGROUPS + 1>;
// One flag per variable number 1..100 (IVDO, REVERSE, IVFLAG).
using VarFlags = std::array<bool, MAXVARS + 1>;

}  // namespace kebo
