// The files of one MAKE group: the names and title, the node labels, the raw
// matrix file and the DL ("fullmatrix") file. Writers go to a std::ostream
// and print nothing else; the MAKE command opens the files and reports.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kebo {

// The names and picture title of group G for the file-name word WORD (already
// cut to its 8 characters and stripped of trailing blanks). The group text is
// G in the digits it needs ("3", "12", "100").
struct GroupFileNames {
  std::string group_text;
  std::string raw;    // WORD + group text + ".dat"
  std::string dl;     // WORD + group text + ".dl"
  std::string kp;     // WORD + group text + ".kp"
  std::string title;  // "G" + group text + ": " + WORD, cut to 12 characters
};
GroupFileNames group_file_names(std::string_view WORD, int G);

// The line that says why MAKE does not write NAME, a name in use that it did
// not make in this run: "SALES3.dat is there already and was not made in this
// run, so it is not written over." or, for a folder (FOLDER), "SALES3.dat is
// a folder, so no file of that name can be written." (free-form text without
// its leading blank).
std::string not_written_over_line(std::string_view NAME, bool FOLDER);

// The node labels of a group: "P" and the person identifier, the ego of the
// group's first record first, then the alters of its first N-1 records. EGO
// and ALTER are indexed from 1 (the store's arrays), FIRSTDY the group's first
// record.
std::vector<std::string> node_labels(const int* EGO, const int* ALTER, int FIRSTDY, int N);

// The field width of the raw and DL rows before `written_field_width` widens
// it: (LARGEST div 10) + 1 for a LARGEST of 89 or less, where LARGEST is the
// largest non-missing value as the loader reports it (-1 for none); 1 for a
// LARGEST of 90 or more, whose fields are as wide as the widest value's
// digits and sign. No value makes a field wider than 9 columns or than the
// widest value written needs.
int net_field_width(int LARGEST);

// The width the rows are actually written in: the field width, widened to the
// widest value of rows 1..N (minus signs and missing codes included), so that
// every number is written whole.
int written_field_width(const int* OUTMAT, int LD, int N, int WIDTH);

// Writes rows 1..N of OUTMAT (leading dimension LD), each value right-aligned
// in W columns and followed by one blank, no blank before the first value.
// Returns the number of cells off the diagonal that hold the missing code
// MISSING (they are written as that code).
int write_net_rows(std::ostream& out, const int* OUTMAT, int LD, int N, int W, int MISSING);

// The cells off the diagonal of rows 1..N of MAT (leading dimension LD) that
// hold a value with a fraction, the missing code MISSVAL aside: the raw and
// DL files write each value's whole part (cut toward zero), so 3.81 is
// written as 3.
int fraction_cells(const double* MAT, int LD, int N, double MISSVAL);

// The line that says so for FILE: "Group 3: 12 cell(s) with a fraction
// written as their whole part in clash3.dat" (free-form text without its
// leading blank).
std::string fraction_line(int G, int CELLS, std::string_view FILE);

// Writes the DL header and label lines: " dl n= N", " format=fullmatrix",
// " labels:", the labels in lines of one leading blank, a line closed after
// the label that brings the line position to 71 or more, then " data:". Each
// line ends at its last word and no blank line precedes " data:".
void write_dl_header(std::ostream& out, int N, const std::vector<std::string>& LABELS);

}  // namespace kebo
