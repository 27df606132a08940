// FAKE, the network simulation command: its dialogue, the log dump, one
// picture per cycle and the pajek file (network/simulation.h holds the
// arithmetic), and GETRAND, the typed random draw with its messages.
#pragma once

namespace kebo {

// The counts FAKE offers: the last answers of the run, or 100 nodes, 2
// dimensions and 5 cycles where an answer is 0 (before the first FAKE).
struct FakeCounts {
  int NNODES = 0;
  int NDIMS = 0;
  int NCYCLES = 0;
  void reset() { *this = FakeCounts{}; }
};
extern FakeCounts FAKECOUNTS;

// FAKEME(IERR): the FAKE command. Asks the counts (nodes 1..999 and
// dimensions 1..5, asked again otherwise), the dissolution probability, the
// b-basis and its variability, the log dump and pajek switches, three
// questions that change nothing, and the spring embedder's settings; then
// runs the cycles (pairing, log dump, layout and a picture that waits for
// Enter, dissolution) and writes the pajek file. IERR (out) is set when
// storage cannot be had (ALLERR, tag "simulation"); false otherwise.
void FAKEME(bool& IERR);

// The picture of one cycle on a cleared canvas: the pictures' viewport and
// world window, the frame in colour 2, the nodes of POSMAT (2 x N) as dots of
// colour 3 and the ties of MATRIX (N x N) in colour 2 without heads.
void draw_cycle(const int* POSMAT, const int* MATRIX, int N);

// GETRAND(A, B, UPPER, R, ITYPE, IERR): one random value R = A + B*Z (see
// typed_draw in network/simulation.h). IERR (out) is false unless the draw
// failed: a type outside 1..8 (nothing drawn), or the rejection after 500
// redraws, which writes "Too many screw ups in Choose" to the screen and the
// log and "last r2" with A + B * the last Z drawn to the log. R is unchanged
// on failure.
void GETRAND(double A, double B, double UPPER, double& R, int ITYPE, bool& IERR);

}  // namespace kebo
