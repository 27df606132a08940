// Questions with defaults: numeric questions that keep the current value on
// an empty answer, yes/no questions, and blank lines. A question writes " ? "
// on the screen with the line left open; the log gets the echo " " + " ? " +
// the answer.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/readers.h"

namespace kebo {

// Width of a numeric answer and of a question line.
constexpr int QUESTION_WIDTH = 80;
// Most question lines CHGDFLT shows.
constexpr int CHGDFLT_MAX_LINES = 10;
// CHANGEREALDEF shows its value limited to this magnitude.
constexpr double REALDEF_SHOWN_LIMIT = 1.0E8;

// CHANGEINTDEF(MESSAGE, IVAL): writes MESSAGE (80 characters, without its
// trailing blanks) and "Press <CR> to keep current value of <IVAL>..." with
// the value in exactly its own width, each to the screen then the log; asks
// " ? ", echoes the whole 80-character answer into the log and reads it with
// READINT. IVAL (in/out) changes only when a number is read.
void CHANGEINTDEF(std::string_view MESSAGE, int& IVAL);
// CHANGEINTDEF for a count that must lie in RANGE: an answer outside it is
// refused with its line (READINT with a range, console/readers.h) and the
// question asked again, with the value kept.
void CHANGEINTDEF(std::string_view MESSAGE, int& IVAL, const NumberRange& RANGE);

// The width and decimals CHANGEREALDEF shows a value in (I/O-free): the value
// is first limited to -1.0E8..1.0E8; W is the digits of its integer part (2
// for 0, room for the point included), one more when negative, plus D; D is
// the place of the last nonzero digit among the first 30 digits of the
// fraction, found by 30 steps of F = 10F, d = trunc(F), F = F - d in double
// precision. `shown` receives the limited value.
void realdef_layout(double RVAL, double& shown, int& W, int& D);

// CHANGEREALDEF(MESSAGE, RVAL): writes MESSAGE (screen, then log) and "Press
// <CR> to keep current value of <value>..." (log, then screen) with the value
// limited to +-1.0E8 in the layout of realdef_layout; asks " ? ", echoes the
// answer into the log and reads it with READREAL. RVAL (in/out) changes only
// when a number is read: the limit applies to the value shown, never to the
// caller's value.
void CHANGEREALDEF(std::string_view MESSAGE, double& RVAL);
// CHANGEREALDEF for a value that must lie in RANGE, asked again as
// CHANGEINTDEF with a range is.
void CHANGEREALDEF(std::string_view MESSAGE, double& RVAL, const NumberRange& RANGE);

// ASK(DEFAULT): asks " ? " (the caller has written the question) and reads
// the first character of the answer; echoes it into the log. With DEFAULT
// true, only n or N gives false; with DEFAULT false, only y or Y gives true.
bool ASK(bool DEFAULT);

// CHGDFLT(MESSAGE, NLINES, FLAG): writes MESSAGE lines 1..NLINES (at most 10)
// in full 80 characters (log, then screen), the hint "(default=yes)" or
// "(default=no)" on the screen, and asks " ? ". y or Y sets FLAG (in/out)
// true, n or N false; any other answer leaves it.
void CHGDFLT(std::span<const std::string> MESSAGE, int NLINES, bool& FLAG);

// CHGDFLT2(FLAG, MODE): MODE 1 sets FLAG true, -1 false, silently. Any other
// MODE writes "If you want to change this, go ahead." (log, then screen) and
// "(current value=yes)" or "(current value=no)" (screen), then asks as
// CHGDFLT does.
void CHGDFLT2(bool& FLAG, int MODE);

// LINES(N): N blank lines, each a free-form line holding one blank, to the
// screen and then to the log; none when N is 0 or less.
void LINES(int N);

}  // namespace kebo
