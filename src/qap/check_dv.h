// The check of the dependent variable against the chosen model.
#pragma once

namespace kebo {

// The largest and smallest value's start: they stay so when no value is present.
inline constexpr double DV_MAX_START = -999999.0;
inline constexpr double DV_MIN_START = 9999999.0;
// ln(1e-8) in single precision: the logged form of a value of zero or below.
inline constexpr double DV_LOG_FLOOR = -18.42068099975586;

// CHECKDV(VARS, LDV, NREC, DV, DVVAR, MISSVAL, NDYADS, MODEL, LOGGED, IERR,
//         BINARY, DVMIN, DVMAX)
// DV(i) = VARS(DVVAR, i) for records i = 1..NDYADS (VARS: LDV variables by
// NREC records, (variable, record) at (v-1) + (i-1)*LDV); with LOGGED a value
// that is not missing becomes ln(value), or DV_LOG_FLOOR when it is zero or
// below (warning 60 "Not all DV values >0; Replaced." once per call).
// DVMIN, DVMAX (out): the smallest and largest raw value that is not missing
// (DV_MIN_START and DV_MAX_START when there is none); BINARY (out): DVMAX -
// DVMIN is exactly 1. IERR (out) is set by the model's test:
// - logit, probit (3, 4): every value must be 0 or 1, else error 167 "This
//   variable has too many values for the current model." (a variable
//   without a value fails too);
// - Poisson, discrete and ordinary negative binomial (0, 1, 11): DVMIN below
//   zero gives error 168 "This variable has impermissable negative values
//   given the current model.".
// Other models are not tested.
void CHECKDV(const double* VARS, int LDV, int NREC, double* DV, int DVVAR, double MISSVAL, int NDYADS, int MODEL,
             bool LOGGED, bool& IERR, bool& BINARY, double& DVMIN, double& DVMAX);

// DV_FITS_MODEL(VARS, LDV, NREC, DVVAR, MISSVAL, NDYADS, MODEL): whether
// CHECKDV would accept variable DVVAR for MODEL (its error flag left clear),
// found without a word: a question offers a remembered dependent variable
// only when it can answer it.
bool DV_FITS_MODEL(const double* VARS, int LDV, int NREC, int DVVAR, double MISSVAL, int NDYADS, int MODEL);

}  // namespace kebo
