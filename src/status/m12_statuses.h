// Model 12's statuses on the records of one group: the fit without each
// person in turn gives the statuses of the others, and record (I, J) of the
// group takes J's status from the fit without I.
#pragma once

#include <vector>

namespace kebo {

// What model 12's fits of one group of N persons gave: entry I - 1 belongs
// to the fit without person I and holds the N - 1 statuses of the others in
// person order, or nothing when that fit gave no statuses.
using M12GroupFits = std::vector<std::vector<double>>;

// M12FILL(COLUMN, NDYADS, FIRSTDY, N, FITS, MISSVAL): puts one group's
// statuses into COLUMN (in/out), the values of model 12's variable by record
// (record r at [r], r = 1..NDYADS), which the command fills apart from the
// store and puts in place once every network is done. The group's records
// are FIRSTDY (in, from 1) to FIRSTDY + N(N-1) - 1, ego by ego with the
// alters ascending; records past NDYADS (in) or past the column are not
// touched. When at least one fit of FITS (in, N entries) gave statuses,
// every record of the group is first set to MISSVAL (in), so that nothing of
// an earlier run is left, and then record (I, J) takes FITS[I-1][k-1], k
// being J's place among the persons other than I (J, or J - 1 after I); an
// ego whose fit gave none keeps MISSVAL on its records. When no fit gave
// statuses the group's records are left as they were. Returns whether they
// were replaced. Records of other groups are never touched.
bool M12FILL(std::vector<double>& COLUMN, int NDYADS, int FIRSTDY, int N, const M12GroupFits& FITS, double MISSVAL);

}  // namespace kebo
