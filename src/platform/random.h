// Random numbers.
//
// The run time's generator: a multiplicative congruential generator with
// multiplier 48271 and modulus 2^31-1 (std::minstd_rand), seeded once at
// start-up; its deviates are single precision, 0 < u < 1. It drives the
// permutations, random start values, Monte Carlo data, node placement and
// the simulation's uniform draws.
//
// The numerical library's generator (RNSET, DRNUN, DRNEXP): a separate
// multiplicative congruential generator (multiplier 16807, modulus 2^31-1)
// with double-precision uniform and standard exponential deviates, seeded
// from the clock when RNSET is given 0. Its standard normal deviates
// (DRNNOA) are the library's inverse normal of its uniforms, in
// numlib/normal.h.
#pragma once

namespace kebo {

// Seeds the run time's generator (a seed of 0 is taken as 1).
void seed_runtime_random(unsigned seed);

// The next uniform deviate of the run time's generator: the generator's
// value times 2^-31, rounded to single precision and kept below 1.
float runtime_uniform();

// The run time's seeded uniform function: for the seed s it returns
// (48271 s mod (2^31-1)) x 2^-31 rounded to single precision, and writes the
// new value back into `seed` unless the seed was 0 or 1.
float seeded_uniform(int& seed);

// The numerical library's generator.
// RNSET: seeds it; a seed of 0 seeds it from the clock.
void RNSET(int seed);
// DRNUN: N uniform deviates, 0 < u < 1, into R(1..N); one step of the
// generator each.
void DRNUN(int n, double* r);
void DRNNOA(int n, double* r);
// DRNEXP: N standard exponential deviates into R(1..N), as -ln(u).
void DRNEXP(int n, double* r);

}  // namespace kebo
