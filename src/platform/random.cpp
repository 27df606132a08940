/*
 * Steps two separate multiplicative random streams, each with one process-wide state advanced
 * without a lock. Uniform and exponential library draws move the same state, so their order
 * matters. Seeded draws keep their state in the caller's variable instead.
 */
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
  // The largest engine value, 2147483646, scales to 1 - 2^-30, which single precision rounds to 1;
  // such results become BELOW_ONE.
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

void seed_runtime_random(unsigned seed) { runtime_engine().seed(seed); }

float runtime_uniform() { return to_single_deviate(static_cast<std::int64_t>(runtime_engine()())); }

float seeded_uniform(int& seed) {
  std::int64_t next = (48271 * static_cast<std::int64_t>(seed)) % MODULUS;
  // The remainder takes the dividend's sign: seed -1 gives -48271, moved up to 2147435376.
  if (next < 0) next += MODULUS;
  float u = static_cast<float>(static_cast<double>(next) * TWO_TO_MINUS_31);
  if (seed != 0 && seed != 1) seed = static_cast<int>(next);
  return u;
}

void RNSET(int seed) {
  std::int64_t s = seed;
  if (s == 0) {
    DateTime t = clock_now();
    s = ((((static_cast<std::int64_t>(t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
  }
  s %= MODULUS;
  // Multiplication never leaves 0, so seed 2147483647, whose remainder is 0, starts from
  // 2147483646.
  if (s <= 0) s += MODULUS - 1;
  library_state = s;
}

void DRNUN(int n, double* r) {
  for (int i = 0; i < n; ++i) r[i] = library_uniform();
}

void DRNEXP(int n, double* r) {
  // A uniform of 0 would make the logarithm infinite; a nonzero state prevents it.
  for (int i = 0; i < n; ++i) r[i] = -std::log(library_uniform());
}

}  // namespace kebo
