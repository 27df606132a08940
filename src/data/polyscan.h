// The scan of a pattern-frequency file of polytomous items before it is
// stored: the records are counted, each item's categories are found and
// reported, and data whose categories do not run from 1 without a gap are
// refused.
#pragma once

#include <istream>
#include <vector>

namespace kebo {

// Most records (patterns) of one group a pattern file may hold.
constexpr int PAT_MAXPATTERNS = 3072;

// POLYSCAN(MAXJ, NITEMS, IERR, NPATTERNS, DATAFORM, MODE, FILE): reads the
// records of FILE to its end (layout 5: two integers, the frequency and
// NITEMS integer categories; layout 6: the same with real categories,
// truncated; layout 4: NITEMS integer categories and the frequency), after
// "Scanning data.....". NPATTERNS (out): the records read. MAXJ (out,
// NITEMS entries from 1, element 0 unused): the highest category of each
// item. Per item the line " Variable ii read as going from lll to hhh."
// (screen; the log too in MODE 2 or 3); when the product of the ranges
// differs from the records read, the warning lines of MODE. An item whose
// lowest category is not 1, or with a category between its lowest and its
// highest never seen (a category below 1 counts as lowest), gets " Need to
// recode variable iii--this routine not made" and IERR. A record that
// cannot be read ("ERROR reading data!!!") or more than 3072 records stop
// the scan with IERR, and so does a read that fails (a failing disk; nothing
// more is said: the reader of FILE says the cause). FILE is left rewound to
// its start.
void POLYSCAN(std::vector<int>& MAXJ, int NITEMS, bool& IERR, int& NPATTERNS, int DATAFORM, int MODE,
              std::istream& FILE);

}  // namespace kebo
