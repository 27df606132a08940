// The common defaults and the simplex defaults: the question runs that the
// QAP defaults dialogue, the PECK defaults and the STRUCTURE defaults share.
// Each takes the settings it changes as arguments, read as the current value
// and written with the answer, so every caller can pass its own copies.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

// The line after a yes to "Should KEBO write results from regression-type
// models to file?" where CALLER ("QAP", "PECK") writes no such file.
std::string resfile_unused_line(std::string_view CALLER);

// COMDEF(MISSVAL, BYNAME, INFOPT, MAXIT, CONVTOL, STARTMETHOD, HANDLE,
// BIGBETA, WARN, RESFILE, ALTLOG, ALTPOS): in order, the missing-value code,
// choice by name, removal of infinite estimates (yes: INFOPT 0, no: 1), the
// convergence criterion and iteration limit of logit/probit, the start-value
// method (any integer is taken), the alternative logistic and Poisson
// routines, overflow handling (and, when on, the largest allowed value), the
// warnings switch and the results file. An empty or unreadable answer keeps
// the value. RESFILE_UNUSED (in): the caller's name ("QAP") where it writes
// no results file; a yes to that question is then said to change nothing
// there (resfile_unused_line, screen and log).
void COMDEF(double& MISSVAL, bool& BYNAME, int& INFOPT, int& MAXIT, double& CONVTOL, int& STARTMETHOD, bool& HANDLE,
            double& BIGBETA, bool& WARN, bool& RESFILE, bool& ALTLOG, bool& ALTPOS,
            std::string_view RESFILE_UNUSED = {});

// AMDEF(DS_TOL, DS_ITER, FOLLOW, SIMPTRC): the tolerance and evaluation limit
// of the simplex minimiser and its two print switches. Both numbers must be
// positive: another value read is refused and the current one kept.
void AMDEF(double& DS_TOL, int& DS_ITER, bool& FOLLOW, bool& SIMPTRC);

}  // namespace kebo
