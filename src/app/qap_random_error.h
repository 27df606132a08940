// Random error added to chosen variables of a QAP analysis: each chosen
// variable is copied to a new variable of the store, the copy takes the
// variable's role in the model, and a share of its values is replaced by
// draws like the variable's own values. The copies are dropped again when
// the analysis ends.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/qap_state.h"

namespace kebo {

// The mean and standard deviation (divisor n-1) of VALUES(1..N).
using MeanSd = std::function<void(const double* VALUES, int N, double& MEAN, double& SD)>;

enum class RandomErrorEnd {
  DONE,     // every chosen variable has its copy
  SPREAD,   // error 133: an integer-valued variable spreads over 15000 or more; later ones got no error
  NO_ROOM,  // the copies would pass the store's variables: nothing copied
};

// Copies made: (variable, its copy), in order.
using ErrorCopies = std::vector<std::pair<int, int>>;

// Applies the error to every variable v of 1..NVARS with QAP.ADDERRDO(v) set,
// in ascending order. A record keeps its value when it is missing, when its
// uniform deviate is not below ERRPARM, or (with MASK) when the mask variable
// QAP.MASKVAR is not exactly 1.0 there; otherwise it gets m + s z (z standard
// normal) or, for an integer-valued variable, a value drawn from the
// variable's own frequencies. DVVAR and QAP.IVDO/REVERSE follow the copies.
RandomErrorEnd apply_random_error(int& DVVAR, double ERRPARM, bool MASK, const MeanSd& MEAN_SD, ErrorCopies& COPIES);

// Ends the error of an analysis: NVARS back to NVARSAVE and every variable
// that received error gets back its role (DVVAR_BEFORE for the dependent
// variable).
void undo_random_error(int NVARSAVE, int DVVAR_BEFORE, int& DVVAR, const ErrorCopies& COPIES);

}  // namespace kebo
