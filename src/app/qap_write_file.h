// The file of the WRITE model: the design of the analysis, one line per row.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

// The line layout of the file: "(   (F15.5,1x))" with NCOL written as I3
// into its positions 2 to 4.
std::string write_model_format(int NCOL);

// Writes rows 1..NOBS of X (leading dimension LDX, columns 1..NCOL, the
// response in column 1) in write_model_format(NCOL) to the time-stamped
// file named after the dependent variable DVNAME (made safe for a file
// name) with the extension "dat"; a file of that name is rewritten. The file
// is written whole and named in a line, or error 181 and its name say it was
// not (write_result_file). FILENAME (out) receives the name. False when the
// file was not written.
bool write_model_file(std::string_view DVNAME, const double* X, int LDX, int NOBS, int NCOL, std::string& FILENAME);

}  // namespace kebo
