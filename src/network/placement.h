// Node placement for the MAKE command (GRFPRC): positions on 0..100 by one of
// five roads, stretched onto 5..95 with colliding nodes pushed apart, the
// KrackPlot file and the picture. The road kernels and the file writer print
// nothing; GRFPRC writes their notes to the log and draws.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/file_names.h"

namespace kebo {

// POSMAT arrays here are 2 x N (leading dimension 2), column i for node i:
// row 1 the y, row 2 the x.

// The debug trace of the ranking road: the (node, score) pairs as listed.
struct RankingTrace {
  std::vector<int> before;  // pairs before the recode (2 x N)
  int LOW = 0, HIGH = 0;
  std::vector<int> recoded;  // after the recode
  std::vector<int> sorted;   // after the sort
};

// The ranking road: y from the score (positive cells in the row minus
// positive cells in the column, the diagonal skipped), recoded onto 1..100 by
// (99 div (HIGH-LOW)) * (score-LOW) + 1 for a range below 100 and by
// (99 * (score-LOW)) div (HIGH-LOW) + 1 for 100 or more; x from the runs of
// tied scores in sorted order (lone nodes alternate 43/57, runs of up to
// TIEMAX nodes SPACING apart about 50, longer runs spread from 10).
// MATRIX has leading dimension LD; NCOL columns are read.
void ranking_positions(const int* MATRIX, int LD, int NCOL, int N, int TIEMAX, int SPACING, int* POSMAT,
                       RankingTrace* trace = nullptr);

// The circle road: node i at angle 6.28 i / N (6.28 single precision) on a
// circle of radius 100 about the origin, y = 100 sin, x = 100 cos, truncated.
void circle_positions(int N, int* POSMAT);

// The scaling road: the dissimilarities of the network (mds_prepare with
// XMISS and DISTANCE), standardised and scaled metrically into two
// dimensions, then put on 0..100. False (POSMAT untouched) when the library
// refuses (2 nodes or fewer among others) or the second axis has no positive
// eigenvalue.
bool scaling_positions(const int* MATRIX, int LD, int N, double XMISS, bool DISTANCE, int* POSMAT);

// Receives the position matrix before each pass of the collision removal and
// once after the last ("Before"/"After" listings).
using PositionTrace = std::function<void(bool after, const int* POSMAT, int N)>;

// Stretching and collision removal: each pass stretches rows 1 and 2 onto
// 5..95 (truncated; an axis without range goes to 50), then scans the pairs
// i = 1..N, j < i on the current values; a pair within 5 on both axes moves
// node i 5 further from node j in y and then x (a coordinate equal to j's
// moves +5 for a deviate of UNIFORM() of 0.5 or more, else -5). Passes repeat
// while something moved. More than 20 collisions in all: the removal gives
// up, clamps every coordinate into 0..100 and returns false.
bool separate_nodes(int* POSMAT, int N, const std::function<float()>& UNIFORM, const PositionTrace& trace = {});

// Writes the KrackPlot file: N free-form; per node x and y in 4 columns each
// followed by a blank and the 12-character name; per row of MATRIX (leading
// dimension LD) NCOL characters, a digit for 0..9 and "*" otherwise. Returns
// the number of cells written as "*".
int write_krackplot(std::ostream& out, const int* POSMAT, int N, const std::vector<std::string>& NAMES,
                    const int* MATRIX, int LD, int NCOL);

// Everything GRFPRC takes besides the network and positions.
struct PlacementSettings {
  int TIEMAX = 5;
  int SPACING = 15;
  std::string FILENAME;  // the KrackPlot file
  ResolvedName* KPLOOK = nullptr;  // the look that judged FILENAME, written through when given
  bool DOKP = false;
  bool DOPIC = false;
  bool ISCHOICE = true;
  double XMISS = -99.0;
  bool DEBUGPOS = false;
  double ARROWLEN = 0.0;
  double ARROWWID = 0.0;
  bool USEMDS = false;
  double VERSION = 0.0;
  bool USEBOING = false;
  bool BYVARS = false;
  std::string XNAME, YNAME;
  const int* MATRIX2 = nullptr;  // leading dimension LD
  bool SECOND = false;
  double MINMOVE = 0.0;
  int NMOVE = 0;
  int MAXITER = 300;
  bool PLOTINT = false;
  std::string TITLE;
  bool SAVEBMP = false;
};

// What GRFPRC reports back to the MAKE command.
struct PlacementOutcome {
  bool DONE = false;
  bool file_failed = false;  // the KrackPlot file could not be written
  int stars = 0;             // cells written as "*" in the KrackPlot file
};

// GRFPRC: places the N nodes of MATRIX (leading dimension LD, NCOL columns),
// stretches and separates them, writes the KrackPlot file (DOKP) and draws
// the picture (DOPIC). POSMAT (2 x N) is the input on the BYVARS road and the
// output always. DISTANCE becomes true on the spring road. Notes go to the
// log: "Placement routine failed, using circular placement", "Unable to
// position nodes nicely." and with DEBUGPOS the listings. The KrackPlot file
// is written whole and named on the screen and in the log ("KrackPlot file
// written to <name> (<N> nodes)."); one that cannot be written is error 181
// followed by its name (screen and log), at once, before the picture.
PlacementOutcome GRFPRC(const int* MATRIX, int LD, int NCOL, const std::vector<std::string>& NAMES, int N,
                        const PlacementSettings& S, int* POSMAT, bool& DISTANCE);

}  // namespace kebo
