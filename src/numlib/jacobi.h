// Eigenvalues and eigenvectors of a real symmetric matrix by the cyclic Jacobi
// method (plane rotations swept row by row over the upper triangle; Golub and
// Van Loan, Matrix Computations, the cyclic-by-row Jacobi algorithm).
#pragma once

namespace kebo {

enum class JacobiStatus {
  OK = 0,
  BAD_ARGUMENTS,   // N < 1, or a leading dimension below N
  NOT_FINITE,      // an entry of the matrix is not a finite number
  NO_CONVERGENCE,  // the off-diagonal part was still above the tolerance after JACOBI_MAX_SWEEPS
};

// The sweeps allowed; the method converges quadratically, so a matrix of 120
// rows needs about ten.
inline constexpr int JACOBI_MAX_SWEEPS = 60;

// jacobi_eigen(A, LDA, N, EVAL, EVEC, LDV, SWEEPS)
// A (in/out): the symmetric N x N matrix, column-major with leading dimension
//   LDA; only its upper triangle, diagonal included, is read (the lower is
//   taken as its mirror). On return A holds the rotated matrix, nearly
//   diagonal.
// EVAL (out, N entries): the eigenvalues in descending order.
// EVEC (out, LDV x N): column k the unit eigenvector of EVAL(k). Its sign is
//   fixed so that its entry of largest magnitude (the first such) is positive.
// SWEEPS (out): the sweeps done.
// Convergence: the Frobenius norm of the off-diagonal part at most 1e-13 of
// that of the whole matrix, followed by one more sweep. On any failure EVAL
// and EVEC are not written.
JacobiStatus jacobi_eigen(double* A, int LDA, int N, double* EVAL, double* EVEC, int LDV, int& SWEEPS);

}  // namespace kebo
