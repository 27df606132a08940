// Whether the individual-scores records of a fit give its printed
// likelihood. The records hold each person's alpha and centred positions,
// each value in the shortest form that reads back as the same double; a
// column where one person lies far out is centred on its median
// (space_centre.h), so the near persons keep their differences, but where
// the persons themselves lie far apart the centred values may still not
// keep every difference. The check reads the records back as written and
// computes the likelihood there. Nothing here prints.
#pragma once

#include <string_view>

#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"

namespace kebo {

// How far the file's likelihood may lie from the printed one.
inline constexpr double IND_FILE_TOLERANCE = 1.0E-4;

// read_score_records(TEXT, N, NDIM, HORIZONTAL_ONLY, PRM): the N records of
// one network in TEXT (each: network, person 1..N in turn, id, alpha, then
// for the full model the single- and double-normed vertical position, then
// NDIM horizontal positions; blank-separated, across lines) into PRM's
// alpha(i), a(i) (full model) and b(i, d); PRM's other entries are left.
// False where TEXT does not hold N such records (PRM partly filled).
bool read_score_records(std::string_view TEXT, int N, int NDIM, bool HORIZONTAL_ONLY, SpaceParams& PRM);

struct IndFileCheck {
  bool evaluated = false;  // the records were read and the likelihood computed at them
  double value = 0.0;      // minus the log-likelihood at the file's values
  double gap = 0.0;        // value less the printed likelihood
  bool differs = false;    // |gap| above IND_FILE_TOLERANCE (or not a number)
};

// The verdict on a gap between the file's likelihood FILE_VALUE and the
// printed one PRINTED.
IndFileCheck ind_file_verdict(double FILE_VALUE, double PRINTED);

// check_ind_file(TEXT, FITTED, PRINTED): the records TEXT of PECKCOM's
// network read back; the likelihood at their values, with p, the diagonal
// parameter (and, in the horizontal-only model, the vertical positions)
// taken from FITTED, the person arrays of the fit; and the verdict against
// PRINTED. Not evaluated where the records cannot be read or where the
// file's vertical positions meet the overflow guard (more than 70 apart:
// handled, the likelihood belongs to positions the guard moves, and which
// one it moves depends on where the centring put them). Leaves PECKCOM's
// OVERFLOW as it was.
IndFileCheck check_ind_file(std::string_view TEXT, const SpaceParams& FITTED, double PRINTED);

}  // namespace kebo
