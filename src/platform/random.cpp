#include "platform/random.h"

#include <cmath>
#include <cstdint>
#include <random>

#include "platform/clock.h"

namespace kebo {

namespace {

constexpr std::int64_t MODULUS = 2147483647;  // 2^31 - 1
constexpr double TWO_TO_MINUS_31 = 1.0 / 2147483648.0;
constexpr float BELOW_ONE = 0.99999994F;  // the largest single-precision value below 1

std::minstd_rand& runtime_engine() {
  static std::minstd_rand engine;
  return engine;
}

float to_single_deviate(std::int64_t x) {
  float u = static_cast<float>(static_cast<double>(x) * TWO_TO_MINUS_31);
  return u < 1.0F ? u : BELOW_ONE;
}

// The numerical library's generator state, 1 to 2^31-2.
std::int64_t library_state = 1;

double library_uniform() {
  library_state = (library_state * 16807) % MODULUS;
  return static_cast<double>(library_state) / static_cast<double>(MODULUS);
}

}  // namespace

double inverse_normal(double p) {
  double q = p - 0.5;
  if (std::fabs(q) <= 0.425) {
    double r = 0.180625 - q * q;
    return q *
           (((((((2509.0809287301226727 * r + 33430.575583588128105) * r + 67265.770927008700853) * r +
                45921.953931549871457) * r + 13731.693765509461125) * r + 1971.5909503065514427) * r +
             133.14166789178437745) * r + 3.387132872796366608) /
           (((((((5226.495278852545925 * r + 28729.085735721942674) * r + 39307.89580009271061) * r +
                21213.794301586595867) * r + 5394.1960214247511077) * r + 687.1870074920579083) * r +
             42.313330701600911252) * r + 1.0);
  }
  double r = q < 0 ? p : 1.0 - p;
  r = std::sqrt(-std::log(r));
  double v;
  if (r <= 5.0) {
    r -= 1.6;
    v = (((((((7.7454501427834140764e-4 * r + 0.0227238449892691845833) * r + 0.24178072517745061177) * r +
             1.27045825245236838258) * r + 3.64784832476320460504) * r + 5.7694972214606914055) * r +
          4.6303378461565452959) * r + 1.42343711074968357734) /
        (((((((1.05075007164441684324e-9 * r + 5.475938084995344946e-4) * r + 0.0151986665636164571966) * r +
             0.14810397642748007459) * r + 0.68976733498510000455) * r + 1.6763848301838038494) * r +
          2.05319162663775882187) * r + 1.0);
  } else {
    r -= 5.0;
    v = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r + 0.0012426609473880784386) * r +
             0.026532189526576123093) * r + 0.29656057182850489123) * r + 1.7848265399172913358) * r +
          5.4637849111641143699) * r + 6.6579046435011037772) /
        (((((((2.04426310338993978564e-15 * r + 1.4215117583164458887e-7) * r + 1.8463183175100546818e-5) * r +
             7.868691311456132591e-4) * r + 0.0148753612908506148525) * r + 0.13692988092273580531) * r +
          0.59983220655588793769) * r + 1.0);
  }
  return q < 0 ? -v : v;
}

void seed_runtime_random(unsigned seed) { runtime_engine().seed(seed); }

float runtime_uniform() { return to_single_deviate(static_cast<std::int64_t>(runtime_engine()())); }

float seeded_uniform(int& seed) {
  std::int64_t next = (48271 * static_cast<std::int64_t>(seed)) % MODULUS;
  if (next < 0) next += MODULUS;
  float u = static_cast<float>(static_cast<double>(next) * TWO_TO_MINUS_31);
  if (seed != 0 && seed != 1) seed = static_cast<int>(next);
  return u;
}

void RNSET(int seed) {
  std::int64_t s = seed;
  if (s == 0) {
    DateTime t = clock_now();
    s = ((((static_cast<std::int64_t>(t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second) * 1000 +
         t.millisecond);
  }
  s %= MODULUS;
  if (s <= 0) s += MODULUS - 1;
  library_state = s;
}

void DRNUN(int n, double* r) {
  for (int i = 0; i < n; ++i) r[i] = library_uniform();
}

void DRNNOA(int n, double* r) {
  for (int i = 0; i < n; ++i) r[i] = inverse_normal(library_uniform());
}

void DRNEXP(int n, double* r) {
  for (int i = 0; i < n; ++i) r[i] = -std::log(library_uniform());
}

}  // namespace kebo
