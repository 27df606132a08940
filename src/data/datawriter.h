// The data-file writer and the SAVE command: the store written back to its
// data file in the dyadic data file format; the previous version keeps the
// same root with ".BAK".
//
// The file as written: the count line "$NVAR:" + I3; the names line when the
// names came from a file ("Group", "Ego", "Alter" and the names, A9 each, and
// one more blank); then one line per record: group I2, 1X, ego I5, 1X, alter
// I5, 1X, the values in F15.7 fields side by side, and one blank. Each self
// record (ego in both identifier fields) stands where its own pair would in
// its group's ego-by-ego order.
#pragma once

#include <iosfwd>
#include <functional>
#include <string>

#include "data/loaded_file.h"
#include "platform/files/file_names.h"

namespace kebo {

// The 15 columns of one value. A finite value whose F15.7 form leaves its
// first column blank is written so; a larger one (1,000,000 and up, -100,000
// and down) as a blank and a 14-column exponent form with as many
// significant digits as fit (1.00000000E+12), so that the fields stay apart
// and the reader reads every value back; a value that is not finite is
// written as MISSVAL.
std::string data_value_field(double v, double MISSVAL);

// Writes the store (NVARS, NDYADS, COMID, EGO, ALTER, VARS of DYADSTOR and
// DATAOPTS.MISSVAL) and the data set's self records (DATASET.SELFRECS, with
// their values: SELFVALUE) to `out`:
//   HAVENAMES (in): write the names line from VARNAME (in, 1..NVARS; element
//     0 unused);
//   every self record the file held (SELFRECS with a line) is written once,
//     with its group number and values: those of a group among the store's
//     records stand where its own pair would in the ego-by-ego order of the
//     first run of its group's records that holds its person (the run's
//     first ego before it, a middle ego between its last alter below and its
//     first alter above, the run's last ego after it; persons the run leaves
//     without a place after it, ascending; a person's records held twice
//     together), so that the records of one number for two groups go each
//     with its own self records; a person no record of its group holds
//     after the group's first run; those of a number without such records
//     follow the last record, in their order;
//   DIAGOUT (in): besides them, those IMPORT made (SELFRECS without a line),
//     and one self record of missing values (MISSVAL) for each person of the
//     store's records that has none and that no other group number holds, in
//     its place in its group.
// No self record is made up for a person whose self record the file holds
// past the stop of a load in part (DATASET.LOADED.PAST), nor for one held
// there under another number.
// So a store of the file's records, nothing squared, saved without DIAGOUT
// holds the file's records, self records included, as a multiset. Returns
// the number of record lines written, self-pair lines included. Prints
// nothing. PICTURE (out, when given): the data set's picture of the file
// written (loaded_file.h): each store record's line, each self record
// written with its line (one made up: SPARE < 0, its values the missing
// code), then those not written (LINE 0), and as CUT the groups a stop cut
// (LOADED's CUT and the groups of its PAST); NAME empty.
int write_data_file(std::ostream& out, bool HAVENAMES, const std::string* VARNAME, bool DIAGOUT,
                    LoadedFile* PICTURE = nullptr);

// The line a save without a names line adds when a name of the store is lost
// by it: the file (NAME) read back names its NVARS variables Var001, Var002,
// ... (default_var_name), so each name of VARNAME (from 1) that is not its
// variable's default name is not kept: "<NAME> has no names line, as the
// file read had none: read back, its variables are called Var001 to Var003,
// so the name TIES2 is not kept." Empty when every name is its default one.
std::string names_not_kept_line(const std::string& NAME, const std::string* VARNAME, int NVARS);

// What SAVEFILE did.
struct SaveResult {
  // Set, with error 181 and the line that says why, when the file was not
  // saved; clear otherwise.
  bool IERR = false;
  // On success: the record lines written (self-pair lines included), the
  // file the save put at the name (taken from the write, not from a second
  // look), and the data set's picture of the file written
  // (write_data_file's PICTURE).
  int NLINES = 0;
  FileIdentity SAVED;
  LoadedFile PICTURE;
};

// SAVEFILE(HAVENAMES, DATANAME, VARNAME, DIAGOUT): writes the
// store and its self records to the data file DATANAME (its full
// name) with write_data_file, through write_whole_file: the text goes to a
// temporary file in the same folder, and only once it was written whole (and
// flushed to disk) does the old file become its backup (backup_name: its root
// with ".BAK", or the whole name with ".BAK" added when its extension is BAK),
// by a hard link or a copy, and the new one take its name by one rename, so
// that the name always holds a whole file and the backup is the old file as
// it was. A data file that is a symbolic link is saved through to the file it
// points at. A file that does not exist yet (imported data saved the first
// time) is written without a backup. IERR (of the result) is set, with error 181, when
// the name is empty or the text cannot be written whole or renamed; the data
// file and its backup are then as they were, and "Not saved: <name> and
// <backup> are as they were." ("Not saved: <name> was not made." for a new
// file) follows the error on the screen and in the log; when only the last
// rename failed, the line is "Not saved: <name> is as it was; <backup> is now
// a copy of it."; when the name is no regular file (a device, a FIFO, a
// folder, or a link to one or to nothing), "Not saved: <name> is not a
// regular file, nor a link to one; it is as it was."; when the name leads by
// a symbolic link to its own backup name, "Not saved: <name> is a link to its
// own backup <backup>; it is as it was." (also when the backup's name lies
// anywhere on the data file's chain of links); when another program changed
// a name during the save, "Not saved: <name> was changed by another program
// during the save; the new text is in <kept>." (the backup's name: "Not
// saved: <backup> was changed ...; <name> is as it was, and the new text is
// in <kept>."); when the name no longer leads to the file LOADED was taken
// of (a link put in place of that file, a link that leads elsewhere now),
// nothing is written through it and no lock taken beside what it leads to:
// "Not saved: <name> was changed by another program since this run read it:
// <how>; nothing was written through it, and the new text is in <kept>." (the
// lines are outcome_lines'); when the data file's lock (FileLock, beside the
// file the save replaces) cannot be taken, "Not saved: <name> cannot be
// locked: <why>; it is as it was." (while another run holds it, the save
// waits up to 20 seconds, and says so when the wait begins). IERR is
// clear otherwise, and the screen and the log get "Changed file saved to
// <name>; old given .bak extension: <backup>." ("New data file saved to
// <name>." for a new file), followed,
// when LOADED (in; the file as this run last read or saved it) is given and
// the file on disk is no longer that, by "<name> had been changed on disk
// since this run read it; that version is now <backup>." The whole save is
// made under the lock, so that of two saves at once the second's backup
// holds the first's text. NLINES, SAVED and PICTURE (of the result): see
// SaveResult. OTHERS (both, when given): the backup an earlier save made of
// another program's version; while the backup is still that file, it is
// first kept under a name of its own (" <backup> held another program's
// version of <name>; it is kept as <kept>."), so that no later save rotates
// that version out of every name (where it cannot be kept, nothing is
// saved). Set, after a save whose backup is such a version, to that backup.
// The backup's name is looked at from the folder the one look at DATANAME
// found it in. WRITTEN (when given) is called with the result as soon as the
// file is written (NLINES, SAVED and PICTURE set), before any line is said:
// the caller records the save there, by moves out of the result, allocating
// nothing, so that nothing that fails after the write (a line, a want of
// memory) can leave the save unrecorded; the result returned is what it
// leaves of them.
SaveResult SAVEFILE(bool HAVENAMES, const std::string& DATANAME, const std::string* VARNAME, bool DIAGOUT,
                    const FileIdentity* LOADED = nullptr, FileIdentity* OTHERS = nullptr,
                    const std::function<void(SaveResult&)>& WRITTEN = {});

// The temporary files (TEMP_MARK) a save that did not finish (a killed run)
// left beside DATANAME, its backup, the file a linked DATANAME leads to, the
// settings file and the menu files, and any other in the current folder (a
// result file's), named in one line on the screen and in the log: "Files
// left by a save that did not finish (remove them when not needed):
// study.dat.kebo-tmp-a1B2c3". Nothing is removed: they may hold the only copy
// of something. Nothing is said when there are none. Then each text a write
// kept, and a file under STRUCTURE R's scratch name "KEBO9.SCR" (a restore
// killed between its renames left the menu there: swap_scratch_line), each
// in a line of its own.
void say_leftover_temporaries(const std::string& DATANAME);

// Saves the data set to its file with SAVEFILE; on success the data count as
// unchanged, the store as the whole file, the variable count and record
// lines of the file become those written (NVARREAD, NRECREAD), and the data
// set's picture of its file (LOADED) the file written: every record written
// is a record of the file with its line, a self record made up is its
// person's one self record (DIAGREAD, of missing values), no record lies
// past a stop, and the groups a stop cut stay cut (LOADED.CUT) until the
// next load. A data set read in part from another file than the one saved
// leaves that file as it was, and a line says what the saved one holds
// ("Only 10 records of friends.dat were read; out1.dat holds them and what
// was added, and friends.dat is as it was."). Returns
// whether the save succeeded. The record is made the moment the file is
// written (SAVEFILE's WRITTEN), from values made ready before the write, in
// the data file's facts (DataFileFacts), whose count of saves then grows by
// one: a command stopped after it keeps the facts as the save made them.
bool save_data_set(bool DIAGOUT);

// After a save of the data set: a data set read without a names line
// (DATASET.HAVENAMES false) was saved without one, and names_not_kept_line
// says the names that are lost (screen and log), when there are any.
void say_names_not_kept();

// Whether a store read only in part from its file may be written over it:
// true at once for a store that read every value of its file, or saved under
// another name than the file's it was read from; otherwise one
// line for each part left unread (screen and log), the last one ending
// "; saving replaces the file with them. Save anyway?": "Only N records of
// the file were read" (DATASET.PARTLOAD, N the record lines read), "Only N of
// the file's M variables were read" (DATASET.FILEVARS), "Only the first N
// values of each record of the file were read" (DATASET.LONGRECORDS); then
// "(default=no)" on the screen, and only y or Y gives true.
bool partial_save_confirmed();

// Whether the data set holds self-pair values: some self record read or
// imported (SELFRECS) has, in some variable 1..NVARS of the store, a value
// that is not the missing code. A dropped variable's self values are no
// longer the store's, and a self record of missing codes holds no value.
bool store_holds_self_values();

// The SAVE command: first a look at the backup's name beside the data file:
// where it holds something that is no regular file and no link (a FIFO, a
// device, a folder), error 181 and "Not saved: <backup>, the name of
// <name>'s backup, is not a regular file (a FIFO); <name> and <backup> are
// as they were.", and nothing is asked or written (the writer refuses such a
// name too, whenever it meets one). Then, for a store read in part, partial_save_confirmed
// (declined: nothing is written); then asks "Add diagonals to file?"
// (DIAGOUT, in/out, the default and the answer, kept for the run; the default
// is yes when the store holds self-pair values: a yes adds a self record of
// missing values for each person without one), saves the data set and, when
// saved, say_names_not_kept.
void SAVE_COMMAND(bool& DIAGOUT);

}  // namespace kebo
