// Random numbers.
//
// The run time's generator: a multiplicative congruential generator with
// multiplier 48271 and modulus 2^31-1 (std::minstd_rand), seeded once at
// start-up; its deviates are single precision, 0 < u < 1. It drives the
// permutations, random start values, Monte Carlo data, node placement and
// the simulation's uniform draws.
//
// The numerical library's generator (RNSET, DRNUN, DRNNOA, DRNEXP): a
// separate multiplicative congruential generator (multiplier 16807, modulus
// 2^31-1) with double-precision uniform, standard normal and standard
// exponential deviates, seeded from the clock when RNSET is given 0.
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
// DRNUN: N uniform deviates, 0 < u < 1, into R(1..N).
void DRNUN(int n, double* r);
// DRNNOA: N standard normal deviates into R(1..N), by the inverse of the
// normal distribution function applied to uniform deviates.
void DRNNOA(int n, double* r);
// DRNEXP: N standard exponential deviates into R(1..N), as -ln(u).
void DRNEXP(int n, double* r);

// The inverse of the standard normal distribution function for 0 < p < 1
// (algorithm AS 241, Wichura 1988; relative accuracy about 1e-16).
double inverse_normal(double p);

}  // namespace kebo
