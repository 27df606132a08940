// The matrix commands of the variable-creation language (stack manipulation,
// fills, one- and two-operand operations) and the quantile classes of QUANT.
// Message-free: refusals go to the run's host as messages.
#pragma once

#include "create/machine.h"

namespace kebo {

// Pushes a new top (its cells are the caller's to fill). With MAXSTACK
// matrices on the stack it reports the overflow and returns false.
bool push_matrix(StackMachine& M, RunHost& host);

// Whether c is one of the commands below.
bool is_matrix_command(char c);

// Runs the matrix command c on the stack of group IGROUP with N persons.
// Returns false when the run must stop (the refusal has been reported).
// A failed inverse is no stop: its matrix becomes missing codes.
bool matrix_command(char c, StackMachine& M, const RunInput& in, RunHost& host);

// QUANTILES(LIST, N, SPARE, NCLASS): LIST (in/out, 2 by N, column k the pair
// (index, value)) gets the class 1..NCLASS of each pair in row 2, the pairs
// back in the order in which they came. Classes go by position after the
// selection sort REALSORT2, so tied values may fall in different classes:
// each class has N/NCLASS members and the N mod NCLASS extra ones go to the
// classes step-1, 2 step-1, ... (step = NCLASS / extras). NCLASS at least 1.
void QUANTILES(double* LIST, int N, double SPARE, int NCLASS);

}  // namespace kebo
