// Person scores of the status models: normalisation of a vector of person
// parameters, starting statuses from wins and losses, and the check of the
// persons' group codes.
#pragma once

namespace kebo {

// NORMEM(PARAM, N, MNORM, DOUBLE)
// PARAM(1..N) (in/out) varies when some neighbours differ (exact test). A
// varying vector is centred (mean 0); with DOUBLE (in) it is then scaled:
// MNORM (in/out) < 0 gives length 1 and returns the former length in MNORM;
// MNORM >= 0 gives the root mean square (divisor N) MNORM. A vector without
// variance is left as it was (uncentred) and the log gets
// "  Warning:  Lack of Variance in Parameters" (single) or
// " LACK OF VARIANCE IN PARAMETERS:normalization failed." (double, which also
// sets MNORM = 1).
void NORMEM(double* PARAM, int N, double& MNORM, bool DOUBLE);

// RANKEM(PARAM, RAWSCR)
// Starting statuses of the NPERS persons of PECKCOM.MATRIX. d(i) = wins
// minus losses over both cells of every pair (a cell 1 is a win of the row
// person, 3 a win of the column person); RAWSCR(i) = d(i) (out);
// PARAM(i) = 1 + (d(i) - d(1)) / NPERS (out; entries 1..NPERS, the first
// moved to 1.0 by RENORM). Logs " Starting Ranks....".
void RANKEM(double* PARAM, int* RAWSCR);

// CHECKGPS(INGROUP, N, NUMGP, USEIDNUM, PECKEGO, LASTGP, MODEL, IERR)
// Checks the group codes INGROUP(1..N) (in) of the persons and stores them
// in PECKCOM.GROUP. Logs (1X,'Person #',I2,' is in Group ',I2) per person,
// with PECKEGO(i) (in) for i when USEIDNUM (in) is set; a number too wide
// for its field widens it. NUMGP (out): the largest valid code; LASTGP(g)
// (out): the last person with code g (codes nobody has keep their entry).
// IERR (out) is set, with a log line, for a code outside 1..N, and for the
// group models (MODEL 4, 6, 7, 8, 9) for a code from 1 to NUMGP that no
// person has; and without a line when NUMGP < 2, or NUMGP < 3 with no
// person in group 1.
void CHECKGPS(const int* INGROUP, int N, int& NUMGP, bool USEIDNUM, const int* PECKEGO, int* LASTGP, int MODEL,
              bool& IERR);

}  // namespace kebo
