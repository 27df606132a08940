/*
 * Simulates a network whose nodes pair up by chance and part again. size_simulation must come
 * first, because start_simulation fills the arrays by the sizes it sets; pair_nodes and
 * dissolve_pairs then work on the same Simulation. PARTNER holds the current pairs and decides who
 * is free, while MATRIX gathers the ties. Changing the order or number of random draws changes
 * which deviate each node gets.
 */
#include "network/simulation.h"

#include <algorithm>
#include <cmath>

#include "matrix/view.h"
#include "platform/edit_list.h"
#include "platform/random.h"

namespace kebo {

namespace {

// The deviates GETRAND draws on, one a call.
double uniform_deviate() { return static_cast<double>(runtime_uniform()); }
double normal_deviate() {
  double z = 0.0;
  DRNNOA(1, &z);
  return z;
}
double exponential_deviate() {
  double z = 0.0;
  DRNEXP(1, &z);
  return z;
}

}  // namespace

void CHUCENT(double* CENTROID, int N, const int* SIDELEN) {
  for (int i = 0; i < N; ++i) {
    const float u = runtime_uniform();
    CENTROID[i] = static_cast<double>(static_cast<float>(SIDELEN[i]) * u);
  }
}

DrawOutcome typed_draw(double A, double B, double UPPER, double& R, int ITYPE, double& LAST_R) {
  if (ITYPE < 1 || ITYPE > 8) return DrawOutcome::BadType;
  for (int draw = 0; draw <= MAXREDRAWS; ++draw) {
    double z = 0.0;
    bool accept = true;
    switch (ITYPE) {
      case 1:
        z = uniform_deviate();
        break;
      case 2:
        z = normal_deviate();
        break;
      case 3:
        z = exponential_deviate();
        break;
      case 8:
        z = 0.0;
        break;
      // Types 4 to 7 share this normal draw and differ only in the acceptance test below.
      default:
        z = normal_deviate();
        break;
    }
    const double r = A + B * z;
    LAST_R = r;
    switch (ITYPE) {
      case 4:
        accept = z > 0.0;
        break;
      case 5:
        accept = r <= UPPER;
        break;
      case 6:
        accept = r >= 1.0 && r <= UPPER;
        break;
      case 7:
        accept = r >= 3.0 && r <= UPPER;
        break;
      default:
        break;
    }
    if (accept) {
      R = r;
      return DrawOutcome::Accepted;
    }
  }
  return DrawOutcome::TooMany;
}

void size_simulation(Simulation& sim, int N, int NDIM) {
  sim.N = N;
  sim.NDIM = NDIM;
  sim.PLACES.assign(static_cast<std::size_t>(N) * NDIM, 0.0);
  sim.B.assign(static_cast<std::size_t>(N), 0.0);
  sim.MATRIX.assign(static_cast<std::size_t>(N) * N, 0);
  sim.PARTNER.assign(static_cast<std::size_t>(N), 0);
}

void start_simulation(Simulation& sim, double BASIS, double VARIABILITY) {
  const std::vector<int> sidelen(static_cast<std::size_t>(sim.NDIM), 1);
  std::vector<double> centroid(static_cast<std::size_t>(sim.NDIM));
  for (int i = 1; i <= sim.N; ++i) {
    CHUCENT(centroid.data(), sim.NDIM, sidelen.data());
    double r = 0.0, last = 0.0;
    // Type 3 accepts its first draw, so the outcome needs no check and the UPPER of 0.0 is not
    // consulted.
    typed_draw(0.0, VARIABILITY, 0.0, r, /*ITYPE=*/3, last);
    sim.B[i - 1] = BASIS + r;
    // Points are stored by dimension: with N = 10, node 3 in dimension 2 is at index 2 + 1 * 10 =
    // 12.
    for (int k = 1; k <= sim.NDIM; ++k) sim.PLACES[(i - 1) + static_cast<std::size_t>(k - 1) * sim.N] = centroid[k - 1];
  }
  std::fill(sim.MATRIX.begin(), sim.MATRIX.end(), 0);
  std::fill(sim.PARTNER.begin(), sim.PARTNER.end(), 0);
}

// At distance 1 with exponent 2 the result is 0.25; at distance 0 it is 1 for any exponent.
double pairing_probability(double D, double EXPONENT) { return std::pow(1.0 / (1.0 + D), EXPONENT); }

int pair_nodes(Simulation& sim) {
  int made = 0;
  for (int i = 1; i <= sim.N; ++i) {
    if (!sim.avail(i)) continue;
    // The step of 2 keeps i and j of opposite parity: node 1 tries 2, 4, 6 and so on. Only the
    // exponent of the lower-numbered node i counts.
    for (int j = i + 1; j <= sim.N; j += 2) {
      if (!sim.avail(j)) continue;
      double sum = 0.0;
      for (int k = 0; k < sim.NDIM; ++k) {
        const std::size_t col = static_cast<std::size_t>(k) * sim.N;
        const double diff = sim.PLACES[col + i - 1] - sim.PLACES[col + j - 1];
        sum += diff * diff;
      }
      const double p = pairing_probability(std::sqrt(sum), sim.B[i - 1]);
      double u = 0.0, last = 0.0;
      typed_draw(0.0, 1.0, 0.0, u, /*ITYPE=*/1, last);
      if (p > u) {
        sim.tie(i, j) = 1;
        sim.tie(j, i) = 1;
        sim.PARTNER[i - 1] = j;
        sim.PARTNER[j - 1] = i;
        ++made;
        // Without this, i could take a second partner and overwrite the first in PARTNER.
        break;
      }
    }
  }
  return made;
}

int dissolve_pairs(Simulation& sim, double DISSOLVE) {
  int dissolved = 0;
  for (int i = 1; i <= sim.N; ++i) {
    const int j = sim.PARTNER[i - 1];
    // Skips free nodes, whose partner is 0, and the second sight of a pair from its higher node,
    // so each pair gets one draw.
    if (j <= i) continue;
    double u = 0.0, last = 0.0;
    typed_draw(0.0, 1.0, 0.0, u, /*ITYPE=*/1, last);
    if (DISSOLVE > u) {
      sim.PARTNER[i - 1] = 0;
      sim.PARTNER[j - 1] = 0;
      ++dissolved;
    }
  }
  return dissolved;
}

void write_pajek(std::ostream& out, const int* MATRIX, int N, int LD) {
  out << "*Network Simulation\n";
  out << "*Vertices   " << format_I(N, 4) << "\n";
  out << "*Edges\n";
  MatrixView<const int> matrix(MATRIX, LD, N, N);
  for (int i = 1; i <= N; ++i) {
    // Reading above the diagonal alone writes each tie once.
    for (int j = i + 1; j <= N; ++j) {
      if (matrix(i, j) == 1) {
        out << edit_line("(6X,I4,1X,I4,3X,'1')", i, j) << "\n";
      }
    }
  }
}

}  // namespace kebo
