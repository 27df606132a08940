// SPACE1: the spatial influence model of one network (PECK MENU items 14, the
// full model, and 15, horizontal positions only): start values, the fit by
// conjugate gradients or the simplex, the report and "Fit same group again?".
#pragma once

#include <iosfwd>

#include "spatial/space_options.h"

namespace kebo {

struct SpaceParams;

struct SpaceCall {
  const int* INMATRIX = nullptr;  // (100, 100) column-major, ego row: tie codes or counts
  int N = 0;                      // persons of the network (2..100)
  int MODEL = 14;                 // 14 or 15
  int NETNUM = 0;                 // network number
  bool HANDLE = false;            // shrink vertical positions instead of stopping on an overflow
  bool BATCH = false;             // ask neither "Restart algorithm?" nor "Fit same group again?"
  double MISSVAL = 0.0;           // the missing code
  const int* PECKEGO = nullptr;   // (N) overall id of each person
  int NDIM = 2;                   // horizontal dimensions, 1..5
  bool QUASI = true;              // exclude the diagonal cells
  bool DICHOT = true;             // dichotomous data (else counts)
  bool FIXP = false;              // hold p at PFIX in both minimisers
  std::ostream* IND = nullptr;    // the individual-scores file (INDSCORE), or null
  SpaceParams* END = nullptr;     // where not null, the person arrays of the fit's end as it ended (uncentred, the
                                  // diagonal factor in), for a check of the end itself; nothing prints them
  SpaceFitOptions OPTIONS{};      // the descents of the test of a minimum (every one; a test may leave one out)
};

// SPACE1(CALL, PFIX, MISSPCT)
// A network of fewer than two persons gets its header and one line saying it
// is not fitted.
// PFIX (in/out): the start value (or the fixed value) of the power p; the
// fitted p on return. MISSPCT (out): the percentage of missing pairs.
// Sets PECKCOM's spatial switches (SPATIAL only while it runs) and leaves
// SIMPOPTS.SIMPTRC as it was; every simplex run traces its checkpoints.
void SPACE1(const SpaceCall& CALL, double& PFIX, double& MISSPCT);

}  // namespace kebo
