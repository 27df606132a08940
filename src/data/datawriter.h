// The data-file writer and the SAVE command: the store written back to its
// data file in the dyadic data file format, after the previous version has
// been copied to the same root with ".BAK".
//
// The file as written: the count line "$NVAR:" + I3; the names line when the
// names came from a file ("Group", "Ego", "Alter" and the names, A9 each, and
// one more blank); then one line per record: group I2, 1X, ego I5, 1X, alter
// I5, 1X, the values in F15.7 fields side by side, and one blank. With
// self-pair records, each person's record (ego in both identifier fields)
// stands where its own pair would in the ego-by-ego order.
#pragma once

#include <iosfwd>
#include <string>

#include "matrix/view.h"

namespace kebo {

// The 15 columns of one value. A finite value whose F15.7 form leaves its
// first column blank is written so; a larger one (1,000,000 and up, -100,000
// and down) as a blank and a 14-column exponent form with as many
// significant digits as fit (1.00000000E+12), so that the fields stay apart
// and the reader reads every value back; a value that is not finite is
// written as MISSVAL.
std::string data_value_field(double v, double MISSVAL);

// Writes the store (NVARS, NDYADS, COMID, EGO, ALTER, VARS of DYADSTOR and
// DATAOPTS.MISSVAL) to `out`:
//   HAVENAMES (in): write the names line from VARNAME (in, 1..NVARS; element
//     0 unused);
//   DIAGOUT (in): write the self-pair records, whose values are DIAGS(p, v)
//     (in, by identifier 1..MAXID) when DIAGPRESERVED (in) is true and MISSVAL
//     otherwise (also for an identifier outside 1..MAXID).
// Returns the number of record lines written, self-pair lines included.
// Prints nothing.
int write_data_file(std::ostream& out, bool HAVENAMES, const std::string* VARNAME, bool DIAGOUT,
                    bool DIAGPRESERVED, MatrixView<const double> DIAGS);

// SAVEFILE(IERR, HAVENAMES, DATANAME, VARNAME, DIAGOUT, DIAGPRESERVED, DIAGS,
// NLINES): copies the data file DATANAME (its full name) to its root with
// ".BAK", then writes the store over it with write_data_file. IERR (out) is
// set, with error 181, when the name is empty, when the backup cannot be
// made (the data file is then left untouched), when the data file cannot be
// opened or when writing it fails; it is clear otherwise, and the log gets
// "Changed file saved; old given .bak extension.". NLINES (out): the record
// lines written, on success.
void SAVEFILE(bool& IERR, bool HAVENAMES, const std::string& DATANAME, const std::string* VARNAME, bool DIAGOUT,
              bool DIAGPRESERVED, MatrixView<const double> DIAGS, int& NLINES);

// Saves the data set to its file with SAVEFILE; on success the data count as
// unchanged and the variable count and record lines of the file become
// those written (NVARREAD, NRECREAD). Returns whether the save succeeded.
bool save_data_set(bool DIAGOUT);

// The SAVE command: asks "Add diagonals to file?" (DIAGOUT, in/out, the
// default and the answer, kept for the run) and saves the data set.
void SAVE_COMMAND(bool& DIAGOUT);

}  // namespace kebo
