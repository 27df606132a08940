// The line that says why a spatial fit's end is not a minimum: the one that
// follows "Stopped, at iteration". Nothing here prints; the driver prints the
// line this gives.
#pragma once

#include <string>

#include "spatial/space_strategy.h"

namespace kebo {

// The end is not a minimum, and nothing shows that persons drift.
inline constexpr const char* FIT_NOT_RELIABLE = "The fit ended short of a minimum; the estimates are not reliable.";
// Persons drift ever further out, and the value printed is where the
// descents from the end stopped lowering it.
inline constexpr const char* FIT_DRIFTS =
    "The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. The value "
    "printed is where the descents from the end stopped lowering it by more than 0.001. The estimates are not "
    "reliable.";
// The layout rescaled, every alpha refitted, still falls at the far edge of
// its search (by more than 0.001), outward or inward: that descent has not
// stopped lowering the value, the others have.
inline constexpr const char* FIT_DRIFTS_STRETCHING =
    "The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. The value "
    "printed still falls as the whole horizontal layout is stretched further out with every alpha refitted; no other "
    "descent from the end lowers it by more than 0.001. The estimates are not reliable.";
inline constexpr const char* FIT_DRIFTS_DRAWING_IN =
    "The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. The value "
    "printed still falls as the whole horizontal layout is drawn further together with every alpha refitted; no "
    "other descent from the end lowers it by more than 0.001. The estimates are not reliable.";
// Persons drift, and a descent from the end still gained when the fit stopped.
inline constexpr const char* FIT_DRIFTS_GAINING =
    "The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. The "
    "estimates are not reliable.";

// dichotomous_stop_line(R): the line after "Stopped, at iteration" of a
// dichotomous fit that ended with the report R; empty where R converged.
// - A descent from the end still gained more than SPACE_BFGS_GAIN (the fit
//   stopped going on): FIT_DRIFTS_GAINING where persons drift, else
//   FIT_NOT_RELIABLE; the rescaled layout's fall is not told, since another
//   descent still lowers the value.
// - Otherwise, where the rescaled layout lies more than SPACE_BFGS_GAIN
//   below the end at the far edge of its search: FIT_DRIFTS_STRETCHING at
//   the outward edge, FIT_DRIFTS_DRAWING_IN at the inward one, whether or
//   not the other tests find persons drifting (along that scaling they do).
// - Otherwise FIT_DRIFTS where persons drift, else FIT_NOT_RELIABLE.
std::string dichotomous_stop_line(const SpaceFitReport& R);

}  // namespace kebo
