// The settings file "KEBO.STS": 99 items in a fixed order, as two free-form
// records (items 1-96, then items 97-99 on a new line). Values are separated by
// blanks, commas or line ends; logicals are T or F; the data file's name is
// written as its 80-character field, or quoted when it is empty or holds a
// blank, a comma, a slash, a quote, a TAB or a carriage return, so that it
// always reads back whole.
// Reals are written with 17 significant digits, so each reads back the same.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace kebo {

inline constexpr const char* SETTINGS_FILE = "KEBO.STS";

// The longest line of the settings file read: the written lines are at most
// 162 characters (the quoted data-file name), and a file edited by hand has
// room to spare.
inline constexpr std::size_t SETTINGS_LINE_LIMIT = 1000;

enum class SettingsRead {
  Missing,     // no settings file
  Complete,    // every item read
  Partial,     // reading stopped at an item that was missing or of the wrong form
  Unreadable,  // a file under the name that could not be read (no permission, no descriptor left, a read that
               // failed): nothing of it taken, and no write of this run replaces it (SAVESETS)
};

// What the run knows of the settings file: one value for the run, set only
// by a reading that ended (read_settings_file), in the step that ends it, so
// that a reading cut short by an exception (no memory) leaves it as it was.
enum class SettingsFileKnown {
  NotRead,       // no reading has ended yet in this run: nothing of the file is known, and the end of the run
                 // does not write it (a run cut before would write its defaults over the user's)
  Read,          // the last reading that ended read the file (whole or in part), found none, or found no
                 // regular file there: the writes of the run replace it (SAVESETS)
  CouldNotRead,  // the last reading that ended found a file it could not read (no permission, no descriptor
                 // left, a read that failed): nothing of it taken, and no write of this run replaces it
};

struct SettingsFileState {
  SettingsFileKnown KNOWN = SettingsFileKnown::NotRead;
  // CouldNotRead: the reading that could not read it was the run's first
  // (no reading of the run had read the file), not a later one.
  bool FAILED_FIRST = false;
  // A reading of the run has ended as Read (it read the file, found none, or
  // found no regular file there): set by the first such reading and never
  // cleared, whatever later readings meet.
  bool READ_ONCE = false;

  // A reading now is the run's first reading: no reading of the run has read
  // the file yet (none ended, or each that ended could not read it). It takes
  // the data file's facts the file gives; after it, the run's own loads and
  // saves set them.
  bool first_reading() const { return !READ_ONCE; }
  // The writes of the run leave the settings file as it is: the last
  // reading that ended could not read it.
  bool kept_as_it_is() const { return KNOWN == SettingsFileKnown::CouldNotRead; }
  // No reading of the run yet; no setting kept for the run (keep_for_the_run).
  void reset();
};
extern SettingsFileState SETTINGS_STATE;

// SETTING, a setting the file holds, set by a command of the run where
// KEBO.STS could not take it (the last reading could not read it): every
// later reading of the run leaves it as the run has it then, whatever the
// file holds, so that what the command said holds for the rest of the run.
// The main menu's command unit keeps so every setting a command changed
// (FileSettings::keep_changed_for_the_run) at its finished steps and its end.
void keep_for_the_run(bool& SETTING);
void keep_for_the_run(int& SETTING);
void keep_for_the_run(double& SETTING);

// The line said where the settings file is not written because the last
// reading could not read it (SAVESETS): at SET, ENTER's SAVE and the defaults
// dialogue, and once at the end of the run (EXIT, the end of input, an end
// by a signal or for want of memory). SETTINGS_NOT_KEPT where that reading
// was at the start, SETTINGS_NOT_KEPT_LATER where it was back at the start.
inline constexpr const char* SETTINGS_NOT_KEPT =
    " KEBO.STS could not be read at the start; it is left as it was, and the settings of this run are not kept.";
inline constexpr const char* SETTINGS_NOT_KEPT_LATER =
    " KEBO.STS could not be read when KEBO went back to the start; it is left as it was, and the settings of this run "
    "are not kept.";

// What the settings file says of the data set: the data file's name (item
// 1), its record lines and variable count as last read or saved (items 10
// and 14: NRECREAD and NVARREAD, kept apart from the store's own counts, are
// what the reader offers when the file of item 1 is loaded), and whether its
// self-pair values are kept (item 97). They go with the data, not with the
// settings: a read gives them as a value, and only the run's first reading
// that reads the file takes them (take_settings_facts); a run that reads no
// file writes them back unchanged.
struct SettingsFacts {
  std::string DATANAME;
  int NRECREAD = 0;
  int NVARREAD = 0;
  bool DIAGPRESERVED = false;
};

// A read of the settings file: how far it went, and what the file says of
// the data set (the items not read as they were before the read). FIRST: the
// run's first reading (SettingsFileState::first_reading), whose facts are
// the run's to take.
struct SettingsReading {
  SettingsRead read = SettingsRead::Missing;
  SettingsFacts facts;
  bool FIRST = true;
};

// DATASET's facts as the settings file holds them.
SettingsFacts settings_facts();

// FACTS taken as the data set's (DATASET), the name as the last one on disk
// (ONDISKNAME) too.
void take_settings_facts(const SettingsFacts& FACTS);

// Fills the items from `in` in order until one cannot be read; that item and
// the later ones keep their values. The settings go in place; the facts of
// the data set (SettingsFacts) come back in the reading, from DATASET's for
// the items not read. Lines are read through the bounded line
// reader: a line longer than SETTINGS_LINE_LIMIT stops the reading
// (Partial), and its number goes to BAD_LINE (out, when given; 0 otherwise).
// Counts and tolerances take the ranges their questions take (iteration
// limits and permutation counts 1 to MAXRUNCOUNT, tolerances above 0, the
// critical values' count 0 to 20 and the values in use above 0 and at most
// 1, the largest allowed value above 0 and at most MAXBIGBETA, the nodes
// moved at once 0 to MAXGPSIZE, the collisions 0 to MAXRUNCOUNT): a value
// read outside its range keeps the value it had before the read (a critical
// value: the critical values and their count together), and OUT_OF_RANGE
// (out, when given) gets one line for each, such as " Item 3 of KEBO.STS,
// the number of permutations, is 0, but the number must be positive; 3000 is
// kept.". NAME_REFUSED (out, when given) is set when item 1 was not taken
// (it held control characters: the name before the read comes back).
// Prints nothing.
SettingsReading read_settings(std::istream& in, int* BAD_LINE = nullptr,
                              std::vector<std::string>* OUT_OF_RANGE = nullptr, bool* NAME_REFUSED = nullptr);

// The run's values of what the settings file holds, copied apart: every item
// but the facts of the data set (item 1, the data file's name; items 10 and
// 14, its record and variable counts; item 97, its self-pair values), which
// go with the data. Nothing else: the option groups' members the file does
// not hold (the fixed-effects answer, the loader's place, the page length,
// the last log-likelihood) are not taken. A command stopped after it wrote
// the file keeps these as written (app/command_unit.h).
class FileSettings {
 public:
  // The values copied in (the settings unchanged). The places of the values
  // are listed at the first take; later takes copy the values alone.
  void take();
  // The values copied put in place.
  void put_back() const;
  // Each setting whose value differs from the one copied in (set since the
  // take) kept for the run (keep_for_the_run): all of them, or none where an
  // allocation fails.
  void keep_changed_for_the_run() const;

 private:
  std::vector<std::pair<bool*, bool>> logicals_;
  std::vector<std::pair<int*, int>> integers_;
  std::vector<std::pair<double*, double>> reals_;
};

// True when every count and tolerance read_settings checks lies in its range.
bool settings_in_range();

// Writes every item, in the order and forms read_settings reads them; item
// 1 is DATANAME (DATASET.DATANAME in the first form).
void write_settings(std::ostream& out);
void write_settings(std::ostream& out, const std::string& DATANAME);

// The data file the settings file names: DATASET.DATANAME when a file of
// that name exists (which DATASET.ONDISKNAME then becomes), otherwise
// DATASET.ONDISKNAME, the last one that did; so a name not yet written (an
// IMPORT's save name) is never offered at the next start.
std::string settings_data_name();

// The start-up's reading of the settings file in the current folder. It is
// the run's first reading where no reading of the run has read the file yet
// (SETTINGS_STATE.first_reading(): none ended, or each that ended could not
// read it), a later one otherwise (back at the start). Warning 73 when it is
// missing at a first reading; at a later read a missing file is passed over
// in silence, since the run keeps the settings it has. When it could not be
// read whole, the line that was too long (if one was: "Line N of KEBO.STS is
// longer than 1000 characters; it cannot be read."), then warning 72 and a
// line on the items not read, which keep the values they had: at a first
// reading "Check for settings that have reverted to their defaults."; at a
// later read the run's own, "Check for settings that were not read; they
// keep the values they had." Each value out of its range is named in its
// line (read_settings), on the screen and in the log, before these.
// NAME_REFUSED as read_settings sets it (at a first reading; a file that
// cannot be opened gives no name either). A first reading that reads the
// file (whole or in part) takes the data file's facts it gives as the data
// set's (take_settings_facts); a later one leaves them as the run's loads
// and saves set them; the reading gives them back as a value either way. A
// read that fails (a failing disk), or a file that cannot be opened (no
// permission, no descriptor or memory left), takes nothing of the file, as a
// name that is no regular file: "KEBO.STS cannot be read: <cause>." and
// "The built-in settings are used." (first) or "The settings stay as they
// are."; Unreadable then, with the data set's facts as they were. The
// settings kept for the run (keep_for_the_run) keep their values.
// The reading's outcome is made whole first; then one step that cannot fail
// puts it in place: SETTINGS_STATE (CouldNotRead for Unreadable, Read
// otherwise), the settings read, and the data file's facts at a first
// reading. An exception before (no memory, at any allocation of the reading)
// leaves all of them as they were.
SettingsReading read_settings_file(bool* NAME_REFUSED = nullptr);

// SAVESETS: rewrites the settings file from the current settings (item 1
// being settings_data_name()), whole (write_whole_file: a failed write
// leaves the previous file as it was). It is a finished step of the
// settings of the command that calls it (step_finished): a stop of that
// command afterwards keeps the settings written, and puts back the rest (its
// remembered answers and roles) as before the command.
// When the file cannot be written, error 181 and the file's name are shown
// and the run goes on. A settings file that is, or links to, a device (a
// link to /dev/null: keep no settings) is not written, and nothing is said;
// any other name that is no regular file (a FIFO, a folder, a link to
// nothing) is never replaced, with error 181 and its name. A settings file
// the last reading that ended could not read (SETTINGS_STATE.kept_as_it_is())
// is not written either: the line of settings_not_kept_line() is said, on the
// screen and in the log, and the file stays as it was.
void SAVESETS();

// The line said where the settings file is not written for the reading that
// could not read it: SETTINGS_NOT_KEPT or SETTINGS_NOT_KEPT_LATER, by which
// reading that was.
std::string settings_not_kept_line();

}  // namespace kebo
