// Where the report centres a column of fitted positions. The likelihood
// holds person 1 at 1.0; the report shows each column centred. The mean is
// the usual centre, but one person far out drags it there, and subtracting
// it then wipes the differences of all the others (a person at 4e22 leaves
// the other persons one position). Where a person lies far out by the rule
// below, the column is centred on its median instead, which no single person
// can drag, so the near persons keep their places and the individual-scores
// records give the fitted likelihood. Nothing here prints.
#pragma once

namespace kebo {

// A column is far out when its mean lies farther from its median than this
// many times the spread of the persons about the median: the median of the
// persons' distances from it, or, where more than half sit on the median
// itself, the smallest distance that is not 0. Ordinary layouts stay far
// below it: one person must lie some thousand times the spread times N out.
inline constexpr double FAR_OUT_RATIO = 1.0E3;

struct ColumnCentre {
  bool far_out = false;  // centre on the median, not the mean
  double median = 0.0;   // of the N entries (the mean of the middle two for even N)
  int farthest = 0;      // the person (1..N) farthest from the median; 0 when all are equal
};

// column_centre(V, N): the centre of V(1..N) (in) by the rule above. Not far
// out where V holds a value that is not finite or where all entries are
// equal.
ColumnCentre column_centre(const double* V, int N);

}  // namespace kebo
