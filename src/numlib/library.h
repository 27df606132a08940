// Set-up calls of the numerical library. Our numerical routines write their
// messages through the console (failures to the log), so the output channel
// and the error severities need no setting: these calls keep the start-up
// order readable and do nothing.
#pragma once

namespace kebo {

// UMACH(N, NOUT): would direct the library's output (N = -2) or its error
// messages (N = -3) to unit NOUT.
void UMACH(int N, int NOUT);

// ERSET(IERSVR, IPACT, ISACT): would set the print and stop actions of the
// error severity IERSVR.
void ERSET(int IERSVR, int IPACT, int ISACT);

}  // namespace kebo
