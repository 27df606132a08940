// The program string of the variable-creation language: a text of 255
// characters, blank-padded, of commands that mostly are one character, ended
// by the end mark "!". The compiler dialogue writes it, the menu files keep
// it and the stack machine runs it.
//
//   "$" name "}"   load the variable of that name ("}" within 9 characters)
//   "$$"           load the base variable
//   "@" name "}"   a menu reference, expanded in place from "kebo.mnu"
//   "K" w "[" v    push a matrix holding the integer v (w: the width of v)
//   "M" w "[" v    store the integer v as the run's constant
//   n z            later loads keep missing values / turn them into 0
//   D O S Q        duplicate, over, swap, rotate
//   I N G E A R L  fills that push a matrix
//   B F C T V Y Z %   one-operand operations on the top
//   * & + - / > < =   two-operand operations (second op top)
//
// An effect of the effects menu whose program begins with "%" is a
// combination: the rest is the list of its member effects.
#pragma once

#include <string>

#include "kebo_limits.h"
#include "platform/text_tokens.h"

namespace kebo {

constexpr int PROGLEN = 255;            // characters of a program string
constexpr char END_MARK = '!';          // ends a program
constexpr int REF_SPAN = 9;             // "}" stands within this many characters after "$" or "@"
constexpr int MAX_WIDTH_DIGITS = 99;    // largest width of a constant's value field
constexpr int STACKDIM = MAXGPSIZE;     // rows and columns of each stack matrix
constexpr int MAX_EXPANSIONS = 100;     // menu references one run may expand
constexpr char COMBINATION_MARK = '%';  // first character of a combination's program

// The line said when a combination (NAME) is to be computed as a variable.
inline std::string combination_not_written(const std::string& NAME) {
  return shown_escaped(NAME) + " is a combination of effects; a combination cannot be written as one variable.";
}

}  // namespace kebo
