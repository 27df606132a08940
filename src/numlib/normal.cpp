#include "numlib/normal.h"

#include <cmath>

namespace kebo {

int INITDS(const double* OS, int NOS, float ETA) {
  if (NOS < 1) return 0;
  const double eta = static_cast<double>(ETA);
  double err = 0.0;
  int i = NOS;
  for (; i >= 1; --i) {
    err += std::fabs(OS[i - 1]);
    if (err > eta) return i;
  }
  return 1;
}

}  // namespace kebo
