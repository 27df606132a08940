// The words of the variable-creation language and their tokens: what one
// typed line compiles to, free of dialogue. The compiler dialogue CREATE
// (create/compiler.h) asks the lines, checks names and prints the messages.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

constexpr int CREATE_LINE_WIDTH = 20;  // characters of a typed line that count
constexpr int SNAME_WIDTH = 10;        // characters 2 to 11: a reference's name

// What a line is.
enum class WordKind {
  END,           // "END": the program is complete ("!" appended)
  EXIT,          // "EXIT": the dialogue is abandoned
  TOKEN,         // a word with its token
  BASE_REFUSED,  // "$$" outside menu mode: error 112
  LIST,          // "$LIST": list the variables
  LOAD,          // "$" and a name: look the name up, then "$" name "}"
  REFERENCE,     // the at sign and a name: "@" name "}", taken on trust
  BAD_CONSTANT,  // "K" or "M" without a whole number: error 111
  UNKNOWN,       // anything else: error 110
};

struct CompiledWord {
  WordKind kind = WordKind::UNKNOWN;
  std::string token;  // TOKEN and END: the characters to append
  std::string name;   // LOAD and REFERENCE: the first word of characters 2 to 11
};

// Compiles one line, already upper-cased (only its first 20 characters
// count; a word starts in column 1 and only its leading letters matter:
// ENDX is END, EGOCENTRIC is EGO, ZEBRA is Z). Constants: "K" or "M" and a
// whole number v written free-form after the letter; 0 to 79 as "K" w "["
// and v zero-filled to w = v/10+1 digits (K7 -> K1[7, K25 -> K3[025); other
// values with w their own characters, sign included (K80 -> K2[80, K-5 ->
// K2[-5); a number outside the integer range is BAD_CONSTANT.
CompiledWord compile_word(std::string_view line, bool MENUMODE);

// The token of constant v after the letter ("K" or "M").
std::string constant_token(char letter, int v);

}  // namespace kebo
