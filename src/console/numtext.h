// Integers as digits and words, and digit and bit packing. Integers are
// 4-byte; sums and products wrap as 4-byte integers do. List arguments are
// indexed from 1 in the descriptions: IN(I) is in[I-1].
#pragma once

#include <span>
#include <string>

namespace kebo {

// The K-th decimal digit of N counted from the units (K = 1 to 9):
// (N mod 10^K) / 10^(K-1), carrying the sign of N.
int DIGIT(int N, int K);

// Writes N (0 to 999999) as digits into FRQCHR (at most 11 characters). Every
// position is first set to "0". ND in: negative, left-aligned digits;
// positive, a right-aligned zero-filled field of width ND; 0, an outdated
// request (the first of the run prints a note, sounds the buzz and works
// left-aligned; later ones work right-aligned in width 0). ND out: the number
// of digits minus 1; -1 for a negative N; unchanged for N = 0. A number wider
// than its field gives "NaN" followed by blanks.
void FRQVRT(int N, std::string& FRQCHR, int& ND);

// Writes the English ordinal of N into STRING from position 1: "zeroth" to
// "twelfth", then digits with "st", "nd", "rd" or "th". LEN is the number of
// characters written; later positions of STRING keep what they held. A
// negative N is written as "negative " followed by the ordinal of -N.
void ORDVRT(int N, std::string& STRING, int& LEN);

// The NB bits of N, most significant first, into IN(1..NB).
void UNPACK(int N, std::span<int> IN, int NB);
// The sum of IN(I) 2^(NB-I): the first entry most significant.
int IPACK(std::span<const int> IN, int NB);
// The sum of IN(I) 2^(I-1): the first entry least significant.
int LPACK(std::span<const int> IN, int NB);
// The NB bits of N (NB 1 to 20), least significant first, into IN(1..NB).
void LNPACK(int N, std::span<int> IN, int NB);
// The sum of IN(I) 10^(N-I): decimal digits, the first most significant.
int TENPACK(std::span<const int> IN, int N);
// The same sum as TENPACK, accumulated from the last entry to the first.
int RTENPACK(std::span<const int> IN, int N);
// The position (from 1) of the category pattern IN(1..N), categories 1 to
// HIGH(I), in the mixed-radix order with the last item varying fastest.
int POLYPACK(std::span<const int> IN, int N, std::span<const int> HIGH);
// The pattern at position K of that order: the inverse of POLYPACK.
void UNPOLY(int K, std::span<int> IN, int N, std::span<const int> HIGH);
// For I = ND down to 0: IN(ND+1-I) becomes 10^I and that power is subtracted
// from N (written back). IN needs ND+1 entries; entries beyond its length are
// not written.
void UNTENPAK(int& N, std::span<int> IN, int ND);
// Writes IN(1..N) (N 1 to 20) as "1 " or "0 " pairs into INTCHR (40
// characters): position 2I-1 is "1" when IN(I) is 1, position 2I a blank.
void CHRVRT(std::span<const int> IN, int N, std::string& INTCHR);

}  // namespace kebo
