// Import of matrix files: the dyad store built from, or extended by, square
// matrices in plain text files, one file per group and variable, one matrix
// row per line.
//
// A line holds signed integers of at most 9 characters separated by blanks
// (only the blank separates; a trailing carriage return is dropped; a line
// holds at most 2500 characters, as a data file's). Every line is a row, a blank
// line a person without values. With diagonals present a line is the whole
// row and the diagonal cell is the person's own value; without them a line
// holds the n - 1 off-diagonal values of its row in column order. The
// group's size is the count on its last non-blank line (plus one without
// diagonals). Persons are numbered on over the groups of one variable.
#pragma once

#include <string>
#include <vector>

#include "kebo_limits.h"

namespace kebo {

// Characters of a matrix line that are read (as of a data file's line; a
// longer line stops the import, naming the file and the line), and of one
// value.
constexpr int IMPORT_LINE_WIDTH = 2500;
constexpr int IMPORT_VALUE_WIDTH = 9;
// Highest group number an import accepts.
constexpr int IMPORT_MAXGROUP = LASTGROUP;

// The values of one matrix line; false when a value cannot be read (a TAB,
// a point or a letter in it, or more than 9 characters), which is error 186.
bool read_matrix_line(const std::string& LINE, std::vector<int>& VALUES);

// The alter of the K-th value (from 1) on the line of the group's ROW-th
// person (from 1): K itself with diagonals present, otherwise the K-th
// column other than ROW.
int matrix_column(int ROW, int K, bool DIAGONALS);

// What IMPORT keeps from one import to the next: the root of the series, the
// file name and short name of the single mode's last file.
struct ImportMemory {
  std::string ROOT;
  std::string FILENAME;
  std::string SHORTNAME;
  void reset() { *this = ImportMemory{}; }
};
extern ImportMemory IMPORT_MEMORY;

// How an import ended.
enum class ImportEnd {
  Unchanged,  // declined, left, or stopped before a whole variable: the store is as before
  Replaced,   // the store holds the imported variables only
  Appended,   // the imported variables follow the store's own
};

// IMPORT(IERR): the import dialogue over the dyad store (DYADSTOR, DATASET,
// DATAOPTS). With data loaded it asks whether to
// replace or append (A); a replacement must be confirmed ("Proceed?").
// Then series mode (root + group number + ".dat", one variable, files 1 to
// the highest group number asked) or single mode (each group's file named,
// further groups and variables on request, then the missing value).
// The store changes only by whole variables: an error (171 with 179, 172,
// 186, a limit) drops the variable being read and keeps the variables read
// whole before it; EXIT or $NONE at a file name (with error 179) and a
// declined replacement change nothing. The records of a further or appended
// variable must meet the group, ego and alter of the store's records, one
// by one (else 171 and 179); records it does not reach get the missing
// value. A series of which not one file is found changes nothing either
// (said on screen and log). A variable whose name another variable has
// (the store's, when appending, or one imported before), or that holds a
// comma or starts with "$" (name_fault), gets another name asked. On a change: DIAGMISS, NVARS, NDYADS, NGROUPS, COMTOT, the names
// (blanks turned into "_"), the self-pair values, HIGHGP and LOWGP; a
// replacement also clears ERRGP and the store's records before. Self values
// are kept only for a variable whose diagonals are preserved: DIAGREAD marks
// the persons given one, and such a person's entry of every other variable
// is the missing code (unless it had a self record of its own before);
// DIAGPRESERVED tells that some variable has kept ones. IERR (out) is set by
// any error message. The caller marks the data as changed and checks it
// (not done here).
ImportEnd IMPORT(bool& IERR);

}  // namespace kebo
