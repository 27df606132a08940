// The lines that say what holds at a spatial fit's end: the one that follows
// "Stopped, at iteration", and the line on the layout rescaled where its
// value still falls at the far edge of its search. Nothing here prints; the
// driver prints the lines these give.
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
// Persons drift, and a descent from the end still gained when the fit
// stopped (or the vertical positions rearranged within their limit still
// lower the value): the line without the sentence on the value printed.
inline constexpr const char* FIT_DRIFTS_GAINING =
    "The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. The "
    "estimates are not reliable.";
// The drift line's opening where the rescaled layout still falls.
inline constexpr const char* FIT_DRIFTS_OPENING =
    "The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. ";

// stretch_sentence(V): where the verdict V's rescaled layout lies more than
// SPACE_BFGS_GAIN below the end at the far edge of its search, the sentence
// that says so, with the fall, without its closing stop:
// "The value printed still falls as the whole horizontal layout is stretched
// further out with every alpha refitted (at 2^30 times its size it lies
// 1.01812 lower)" ("drawn further together", "2^-30 times", where the edge
// is the inward one; "dimension D of the horizontal layout" where only a
// dimension alone falls on); empty elsewhere.
std::string stretch_sentence(const SpaceVerdict& V);

// dichotomous_stop_line(R): the line after "Stopped, at iteration" of a
// dichotomous fit that ended with the report R; empty where R converged.
// - A descent from the end still gained more than SPACE_BFGS_GAIN (the fit
//   stopped going on): FIT_DRIFTS_GAINING where persons drift, else
//   FIT_NOT_RELIABLE; the rescaled layout's fall is told by the line of
//   dichotomous_stretch_line.
// - Otherwise, where the rescaled layout lies more than SPACE_BFGS_GAIN
//   below the end at the far edge of its search: FIT_DRIFTS_OPENING, the
//   stretch sentence, "; no other descent from the end lowers it by more
//   than 0.001." (only where that holds, below; else "."), and " The
//   estimates are not reliable.", whether or not the other tests find
//   persons drifting (along that scaling they do).
// - Otherwise, where persons drift: FIT_DRIFTS where that holds (below),
//   else FIT_DRIFTS_GAINING (the line says what was done, not more).
// - Otherwise FIT_NOT_RELIABLE.
// "That holds" where the verdict is the test by every descent, made at the
// printed end (its judged_value is R's value), and none of them gained more
// than SPACE_BFGS_GAIN, the vertical positions rearranged within their limit
// among them.
std::string dichotomous_stop_line(const SpaceFitReport& R);

// dichotomous_stretch_line(R): the line of its own on the rescaled layout's
// fall, where the stop line does not tell it: for a "Converged" end, and for
// a stop while a descent still gained, where the stretch sentence is not
// empty: that sentence and ".". Empty elsewhere.
std::string dichotomous_stretch_line(const SpaceFitReport& R);

}  // namespace kebo
