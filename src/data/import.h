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

#include <functional>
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

// The line that stops the import of file FILE at line LINE (from 1), a
// matrix line that holds a comma: "Line 1 of net.csv holds a comma: the
// values of a matrix line are separated by blanks, not commas."
std::string comma_line(const std::string& FILE, int LINE);

// The line that stops the import of file FILE at line LINE (from 1) whose
// text TEXT holds names (R's write.table(m) of a matrix with row and column
// names): column names alone, or a row name before whole numbers. "Line 1
// of m.dat holds names ("a" "b"), not values: a matrix file holds its
// values alone, one row a line; write it without row and column names (in
// R, write.table(m, row.names = FALSE, col.names = FALSE)) and import it
// again." "" when the line holds none.
std::string matrix_names_line(const std::string& FILE, int LINE, const std::string& TEXT);

// The line said after error 186 that names the file FILE, the line LINE
// (from 1) and the value of its text TEXT that cannot be read: "Line 2 of
// tk1.dat holds 0.5: the values of a matrix file are whole numbers.", "Line 1
// of m.dat holds a TAB: the values of a matrix line are separated by
// blanks.", "... holds 1234567890: a value has at most 9 characters.",
// "... holds x where a whole number is due."
std::string unreadable_value_line(const std::string& FILE, int LINE, const std::string& TEXT);

// The screen and log line of a series import that found only some of its
// files: FOUND[g] (g = 1 to the highest group number; element 0 unused)
// tells whether group g's file was found. "FQ: 2 of 7 files found; groups 3
// to 7 have no values"; groups without a file are listed as runs ("groups
// 2, 4 and 6 to 7", "group 3 has no values").
std::string series_found_line(const std::string& ROOT, const std::vector<bool>& FOUND);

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

// IMPORT(IERR, OFFER_SAVE): the import dialogue over the dyad store
// (DYADSTOR, DATASET, DATAOPTS). With data loaded it asks whether to
// replace or append (A); a replacement must be confirmed ("Proceed?"). When
// the data in memory have changes not saved (DATACHANGED), the warning says
// so (replaced_changes_line) and, once confirmed, OFFER_SAVE (the save offer
// of NEW and EXIT) runs; when it returns false (a save that failed) nothing
// is imported. EXIT at the replace-or-append question, at the root, at
// "What is highest group number?", at a file name or at a variable's name
// question leaves with nothing imported ("Nothing is imported; the data are
// as before."). A series that finds only some of its
// files says which groups have no values (series_found_line, screen and
// log). A single-mode variable named from a file name longer than 8
// characters (or holding blanks) is said with the name it is given.
// Then series mode (root + group number + ".dat", one variable, files 1 to
// the highest group number asked) or single mode (each group's file named,
// further groups and variables on request, then the missing value).
// The store changes only by whole variables: an error (171 with 179, 172,
// 186, a limit) drops the variable being read and keeps the variables read
// whole before it; $NONE at a file name (with error 179) and a
// declined replacement change nothing. Each file of a further or appended
// variable is laid on its own group's records (those of its group number,
// in store order), which it must meet one by one: as many cells as records,
// each on the record's ego and alter, counted from the group's lowest person
// number (else 171, group_size_line and 179). The records of a group without
// a file (a series' missing file) get the missing value. A series of which
// not one file is found changes nothing either (said on screen and log). A variable whose name another variable has
// (the store's, when appending, or one imported before), or that
// new_name_refusal refuses (longer than 8 characters, a comma, a leading
// "$"), gets another name asked. On a change: DIAGMISS, NVARS, NDYADS, NGROUPS, COMTOT, the names
// (blanks turned into "_"), the self-pair values, HIGHGP and LOWGP; a
// replacement also clears ERRGP, the store's records and self records
// before, and what a load in part left (PARTLOAD and the records past its
// stop), which an append keeps. Self values are kept only for a variable
// whose diagonals are preserved: each goes to the person's self record
// under its file's group number (SELFRECS); a person without any self
// record gets one (appending: only in a group the data set keeps), whose
// every other variable holds the missing code; a person with two or more,
// or one under another number (a group left out), gets none. DIAGPRESERVED
// tells that some variable has kept ones. IERR (out) is set by any error
// message. The caller marks the data as changed and checks it (not done
// here).
ImportEnd IMPORT(bool& IERR, const std::function<bool()>& OFFER_SAVE = {});

// The line said between errors 171 and 179 when the file FILE of group GROUP
// does not meet the group's records: "ff4.dat (group 4) is a network of 6
// persons; group 4 of the data has 5; the variable is not imported.", or,
// of equal sizes, that its cells do not meet the group's pairs of persons.
std::string group_size_line(const std::string& FILE, int GROUP, int FILESIZE, int GROUPSIZE);

// The line shown with "Doing this will erase current data file!" when the
// data in memory have changes not saved: "The data in memory (5 variables in
// 3 groups) have changes that are not saved; they are lost when the data are
// replaced, unless saved first."
std::string replaced_changes_line(int NVARS, int NGROUPS);

}  // namespace kebo
