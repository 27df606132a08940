// Numbers read from typed answers: single integers and reals from an answer
// the caller has read, a remembered line of real values, and lists of
// integers. Fields are read as the platform's field readers read them
// (platform/field_read.h): blanks inside a field are ignored, a sign may lead,
// an exponent is written with E or D.
#pragma once

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "kebo_limits.h"

namespace kebo {

// Longest answer the single-number readers look at.
constexpr int READER_ANSWER_WIDTH = 45;
// Longest word READREALS reads as one value.
constexpr int READREALS_WORD_WIDTH = 20;

// READINT(IVAL, BUFFER): reads the first 45 characters of BUFFER, without
// their trailing blanks, as one integer field (an optional sign and digits).
// IVAL (in/out) is replaced by the value read. An empty answer keeps IVAL
// silently; an unreadable one keeps it and writes " ERROR: Value unchanged."
// to the screen only.
void READINT(int& IVAL, std::string_view BUFFER);

// READREAL(RVAL, BUFFER): reads the first 45 characters of BUFFER, without
// their trailing blanks. Without a point the answer is read as a 4-byte
// integer field (so 1E3 is unreadable); with one it is read as a real field
// whose typed point fixes the decimals (1.5E3 reads as 1500). RVAL (in/out)
// is replaced by the value read. An empty answer keeps RVAL silently; an
// unreadable one keeps it and writes " INPUT ERROR:  value unchanged." to the
// screen only.
void READREAL(double& RVAL, std::string_view BUFFER);

// The values a count or a real setting may take: LO..HI, LO itself left out
// when LO_OPEN.
struct NumberRange {
  double LO;
  double HI;
  bool LO_OPEN = false;
};

// Counts of iterations, evaluations and permutations: 1 to MAXRUNCOUNT.
inline constexpr NumberRange RUN_COUNT{1.0, MAXRUNCOUNT};
// Counts for which 0 is an answer (a pass limit after which one more pass
// runs, collisions allowed before the step halves): 0 to MAXRUNCOUNT.
inline constexpr NumberRange COUNT_FROM_ZERO{0.0, MAXRUNCOUNT};
// Persons of one group: 1 to MAXGPSIZE.
inline constexpr NumberRange GROUP_PERSONS{1.0, MAXGPSIZE};
// Nodes a layout moves at once: 0 to the persons of the largest group.
inline constexpr NumberRange NODES_MOVED{0.0, MAXGPSIZE};
// Critical p-values: above 0, at most 1.
inline constexpr NumberRange CRITICAL_VALUE{0.0, 1.0, true};
// The largest value the logistic fits allow: above 0, at most MAXBIGBETA.
inline constexpr NumberRange LARGEST_VALUE{0.0, MAXBIGBETA, true};
// Tolerances: above 0.
inline constexpr NumberRange POSITIVE{0.0, HUGE_VAL, true};
// 0 or more.
inline constexpr NumberRange NOT_NEGATIVE{0.0, HUGE_VAL};
// Probabilities: 0 to 1.
inline constexpr NumberRange PROBABILITY{0.0, 1.0};

// The line that refuses VALUE outside RANGE (INTEGER: a count), without its
// leading blank: "The number must be positive; the current value is kept."
// for a count below 1 or a tolerance of 0 or below, "... must be at most
// <HI>; ..." for a count above its limit, "... must lie between <LO> and
// <HI>; ..." for a range bounded on both sides otherwise, and "... must not be
// negative; ..." or "... must be at least <LO>; ..." below a range open above.
std::string range_refusal(const NumberRange& RANGE, double VALUE, bool INTEGER);
// The rule of that line alone: "be positive", "be at most <HI>", ...
std::string range_rule(const NumberRange& RANGE, double VALUE, bool INTEGER);
// True when VALUE lies in RANGE.
bool in_range(const NumberRange& RANGE, double VALUE);

// READINT(IVAL, BUFFER, RANGE) and READREAL(RVAL, BUFFER, RANGE): READINT and
// READREAL for a setting that must lie in RANGE. A value read outside it is
// refused with its line of range_refusal (screen and log) and the setting
// keeps its value; they return false just then, so that the caller can ask
// again. An empty or unreadable answer behaves as in READINT and READREAL.
bool READINT(int& IVAL, std::string_view BUFFER, const NumberRange& RANGE);
bool READREAL(double& RVAL, std::string_view BUFFER, const NumberRange& RANGE);

// ask_within(ASK, VALUE, RANGE): calls ASK, which shows a question and
// returns the answer typed, and reads the answer as above, until it is not
// refused: a value read outside RANGE says so and asks again.
void ask_within(const std::function<std::string()>& ASK, int& VALUE, const NumberRange& RANGE);
void ask_within(const std::function<std::string()>& ASK, double& VALUE, const NumberRange& RANGE);

// READREALS(VALUES, MAXN, N): asks for a line of real values separated by
// blanks and reads it. The last line read completely is remembered for the
// run (DIALOGUE_MEMORY) and offered at the next call: an empty reply re-uses
// it, "+text" appends text to it, anything else replaces it.
//   VALUES (out, MAXN entries, from 1): the values read, VALUES(1..N).
//   MAXN (in): the capacity of VALUES.
//   N (in/out): the number of values; unchanged, with VALUES untouched, when
//     the user types EXIT (capitals, first four columns) or an empty line at
//     the "Input all values" prompt.
// A word that is not a number, a word of more than 20 characters, or more
// words than MAXN make the line refused: a message, then the question again
// (with the hint on how to get out); so does a line (with a "+" reply, the
// line it makes) longer than the 1055 characters a line holds, refused whole
// with the limit (" A line of values may have at most 1055 characters; this
// one has <n>. ..."), never cut. Only a line read completely becomes the
// remembered line.
void READREALS(std::span<double> VALUES, int MAXN, int& N);
// READREALS for values that must lie in RANGE: a line holding a value outside
// it is refused with that value's line of range_refusal (screen and log) and
// asked again, as a line with a word that is not a number is.
void READREALS(std::span<double> VALUES, int MAXN, int& N, const NumberRange& RANGE);

// READINTERR(IVAL, BUFFER, LIMIT, MODE, IERR): reads an integer answer with
// checks. IERR (out) is cleared, then set by a failure:
//   MODE 1: an answer (first 45 characters, without trailing blanks) whose
//     length differs from LIMIT: " ERROR:  Wrong number of digits entered.";
//   an answer that cannot be read as an integer field: " Input ERROR";
//   MODE 2: a value (IVAL after the read) above LIMIT: " ERROR:  Value too
//     big.".
// IVAL (in/out) takes the value read as READINT does (an empty answer keeps
// it). Messages go to the screen, then the log.
void READINTERR(int& IVAL, std::string_view BUFFER, int LIMIT, int MODE, bool& IERR);

// READINTSERR(VECTOR, N, BUFFER, IERR, NDIGITS, MAXVAL, MODE): reads a list
// of integers from the first 100 characters of BUFFER. Numbers are ended by a
// blank, "+", "," or "-" (the first character of a number is not taken as a
// separator, so "-5" is a negative number); "a-b" appends every integer from
// a to b (none when b < a); others are appended alone.
//   VECTOR (out, from 1): the numbers; N (in: capacity of VECTOR; out: the
//   count, 0 after a failure or for an empty answer).
//   IERR (out): cleared for a non-empty answer; set by a failure.
//   MODE 1: a number whose width differs from NDIGITS: " Wrong number of
//     digits"; MODE 2: a number above MAXVAL: " ERROR:  Number exceeds
//     maximum plausible value".
// A number longer than 8 characters, an unreadable number or an answer that
// ends in a separator: " Serious Input Error. Try again."; more numbers than
// VECTOR holds: " ERROR:  Too many numbers; at most <N> can be entered.". Each
// message (screen, then log) stops the reading.
void READINTSERR(std::span<int> VECTOR, int& N, std::string_view BUFFER, bool& IERR, int NDIGITS, int MAXVAL, int MODE);

// GETINT(STRING, LAST, START, FORWARD, VALUE, IERR, ENDPOS, BOUND): reads the
// digits that run from position START (or the next position in the
// direction, when START holds no digit) forward (FORWARD true) or backward,
// stopping at the first non-digit, before position 1 or after LAST.
//   VALUE (out): the integer the digits make (at most 9 digits).
//   ENDPOS (out): the position of the far digit (of the start, after its
//     step, when there is no digit).
//   IERR (out): cleared, then set when no digit is found, a digit lies below
//     BOUND (backward) or above it (forward), or there are more than 9
//     digits; then " Unable to extract integer value" goes to the screen,
//     then the log.
void GETINT(std::string_view STRING, int LAST, int START, bool FORWARD, int& VALUE, bool& IERR, int& ENDPOS, int BOUND);

}  // namespace kebo
