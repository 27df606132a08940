// Questions with defaults: numeric questions that keep the current value on
// an empty answer, yes/no questions, and blank lines. A question writes " ? "
// on the screen with the line left open; the log gets the echo " " + " ? " +
// the answer.
#pragma once

#include <functional>
#include <optional>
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
// precision. A value that is exactly a single-precision number whose shortest
// decimal has at most 6 significant digits (a single-precision setting widened
// to double, 0.3F) is shown as that decimal, with no more decimals than it
// has: 0.3F shows as 0.3, not 0.300000011920928955078125, and 77137900.0F as
// 77137900, not 77137904. `shown` receives the limited value (that decimal
// for such a setting), W and D its layout.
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

// An answer to a yes/no question; OTHER: an answer the question's caller
// takes as something else (YESNO's OTHER).
enum class YesNo { YES, NO, EMPTY, OTHER };

// The yes/no answer ANSWER gives: Y or YES (any case) is YES, N or NO is NO,
// an empty or blank line is EMPTY (the question's default); blanks around
// the word aside. Any other answer gives nothing.
std::optional<YesNo> yes_no_word(std::string_view ANSWER);

// The answer as a yes/no question echoes it: the typed line without its
// trailing blanks, or one blank for an empty line.
std::string yes_no_echo(std::string_view ANSWER);

// The line that refuses ANSWER at a yes/no question, without its leading
// blank: Type Y or N (or YES or NO), or <CR> for the default; "<answer>"
// is neither.
std::string yes_no_refusal(std::string_view ANSWER);

// YESNO(ECHO): the one reader of yes/no answers. Writes " ? " on the screen
// with the line left open and reads a line; ECHO (the caller's log record of
// the answer) receives yes_no_echo of it. An answer that yes_no_word does
// not read is refused with yes_no_refusal (screen and log) and the prompt
// comes again, so nothing but a clear yes, no or Enter answers. The default
// ECHO writes " ? " and the answer to the log. OTHER, when given, sees an
// answer yes_no_word does not read before it is refused: true takes it
// (YESNO returns OTHER), as "Do only some groups?" takes group numbers.
YesNo YESNO(const std::function<void(const std::string&)>& ECHO = {},
            const std::function<bool(const std::string&)>& OTHER = {});

// ASK(DEFAULT): asks " ? " (the caller has written the question) and reads a
// yes/no answer with YESNO. Enter gives DEFAULT.
bool ASK(bool DEFAULT);

// CHGDFLT(MESSAGE, NLINES, FLAG): writes MESSAGE lines 1..NLINES (at most 10)
// in full 80 characters (log, then screen), the hint "(default=yes)" or
// "(default=no)" on the screen, and asks " ? " (YESNO). Yes sets FLAG
// (in/out) true, no false; Enter leaves it.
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
