// The dyad store: the one data set of the run. Records of ordered pairs of
// persons in groups, the values of up to 100 variables on each record, the
// variable names, the self-pair (diagonal) values and the group flags. All
// arrays are indexed from 1 (element 0 is unused), as the routines that use
// them are written.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/match_words.h"
#include "data/loaded_file.h"
#include "kebo_limits.h"
#include "matrix/view.h"
#include "platform/no_storage.h"
#include "platform/files/file_names.h"

namespace kebo {

constexpr int NODEROWS = 100;    // rows of the node names table (runs of one group's lines)
constexpr int NODENAMELEN = 12;  // characters of a node name

// The records.
struct DyadStor {
  // Group, ego and alter of each record, 1..NDYADS; room for one record more
  // than the store holds, for an end marker.
  std::vector<int> COMID, EGO, ALTER;
  std::array<int, MAXGROUPS + 1> COMTOT{};        // persons of each group, by group number
  std::array<std::string, MAXVARS + 1> CAPSNAME;  // upper-case name of each variable (8)
  int NVARS = 0;                                  // variables in use
  int NGROUPS = 0;                                // groups in the store
  int NDYADS = MAXDYADS;                          // records in use
  std::vector<double> vars;                       // VARS, variable by record, leading dimension MAXVARS

  DyadStor() { reset(); }
  // The global store's form before main: no storage (no_storage.h).
  constexpr explicit DyadStor(NoStorage) {}
  // The value of variable v on record d; the values of one record lie together.
  double& VARS(int v, int d) { return vars[static_cast<std::size_t>((v - 1) + (d - 1) * MAXVARS)]; }
  double VARS(int v, int d) const { return vars[static_cast<std::size_t>((v - 1) + (d - 1) * MAXVARS)]; }
  // The built-in state, its arrays at their full size (their storage taken
  // here where it has none). Throws std::bad_alloc.
  void reset();
};
extern DyadStor DYADSTOR;  // made without storage: the start-up gives it

// The group cursor of the per-group loader and the data-handling options.
struct DataOpts {
  int FIRSTDY = 0;         // first record of the group the loader is at
  int LASTDY = 0;          // last record of that group
  bool DIAGMISS = false;   // diagonal cells of a loaded matrix get MISSVAL instead of 0 (saved)
  double MISSVAL = -99.0;  // the missing-value code (saved)
  int HIGHGP = 0;          // highest group number read
  int LOWGP = 0;           // lowest group number read
  bool FIXEFF = false;     // fit group fixed effects
  bool AUTODROP = false;   // drop redundant variables of underidentified fixed-effects models (saved)
  bool SAMEPAR = true;     // refits reuse the group list of the observed fit (saved)
  bool PRTFIX = false;     // print the fixed group parameters (saved)
  void reset() { *this = DataOpts{}; }
};
extern DataOpts DATAOPTS;

// The facts of the data file in use, one value held in one place (the
// DataSet derives from it): its name and root (DATANAME, OUTSHORT), the name
// the settings file gives (ONDISKNAME), its identity on disk (ONDISKID), the
// backup of another program's version (OTHERSBAK), its counts as last read
// whole or saved (NRECREAD, NVARREAD: what KEBO.STS says of it), how much of
// it the store holds (PARTLOAD, LINESREAD, FILEVARS, LONGRECORDS), whether
// the store differs from it (DATACHANGED), whether its self-pair values are
// kept (DIAGPRESERVED), the data set's picture of it (LOADED), and the
// number of saves of this run (SAVES). Only a load that read its file to the end, or a save, sets
// them; the settings file is written from them, and a later read of the
// settings file never overwrites them. A load takes them before it starts
// and puts them back when it is refused or stopped; a command stopped after
// a save keeps them as the save made them (SAVES tells it one was made).
struct DataFileFacts {
  std::string DATANAME;  // the data file's name (saved)
  std::string OUTSHORT;  // its root: the name without its extension
  // The last data-file name that was a file on disk (read from the settings,
  // loaded or saved): the settings file names it while DATANAME is a name
  // not yet written (an IMPORT's save name).
  std::string ONDISKNAME;
  // The data file as it was on disk when last read or saved by this run, so
  // that a save can tell that another program changed it meanwhile.
  FileIdentity ONDISKID;
  // The backup a save of this run made of another program's version of the
  // data file (the file had been changed on disk since it was read): a later
  // save keeps it under a name of its own before the backup is replaced.
  FileIdentity OTHERSBAK;
  int NVARREAD = 0;  // variables of the file as last read whole or saved (saved)
  // Record lines of the data file as last read whole or saved, self-pair
  // lines included (saved as settings item 10, offered as the number of
  // records when the file is loaded next time); 0 when unknown.
  int NRECREAD = MAXDYADS;
  // The store holds only part of its data file: the reader stopped before
  // the end (fewer records asked for, a full store, a group number out of
  // range). LINESREAD is the number of record lines it read, self-pair lines
  // included.
  bool PARTLOAD = false;
  int LINESREAD = 0;
  // Values of the file the load left unread, which a save would lose: the
  // file's variable count when it holds more variables than the store reads
  // (0: every variable was read), and the values read of each record when
  // every record held more (0: none held more).
  int FILEVARS = 0;
  int LONGRECORDS = 0;
  bool DATACHANGED = false;  // the store differs from the file on disk
  // The file's self-pair values are kept (DIAGS holds some; saved as
  // settings item 97).
  bool DIAGPRESERVED = false;
  // The data set's picture of its file: lines, self records, records past
  // a stop (loaded_file.h).
  LoadedFile LOADED;
  // The store's one change since its load is the data check's putting
  // records in order (a group gathered or put ego by ego): the save offer
  // says so. Cleared by every other change that marks DATACHANGED.
  bool REORDERED = false;
  int SAVES = 0;             // data files saved in this run
};

// The main program's storage that belongs to the data set.
struct DataSet : DataFileFacts {
  // The names of the variables: VARNAME here and DYADSTOR.CAPSNAME are the
  // only ones every command reads and changes. BIG_VARNAME and BIG_CAPSNAME
  // are the data-file reader's output (names as read, up to 60 characters),
  // from which the load takes the store's names; nothing reads them later.
  std::array<std::string, MAXVARS + 1> VARNAME;       // names as entered (8)
  std::array<std::string, MAXVARS + 1> BIG_VARNAME;   // names as the reader read them (60)
  std::array<std::string, MAXVARS + 1> BIG_CAPSNAME;  // upper-case names as the reader read them (60)
  // The data file's header names that the load renamed (cut to a name's
  // length, equal case aside to a name taken before, or holding characters a
  // name may not), each with the name the load gave its variable
  // (friendship1, FRIENDSH; trust, TRUST2; $pay, _PAY), so that a question
  // that is given one can say what to type; set by each load, cleared when
  // the store's variables are replaced, and a name leaves with its variable.
  std::vector<NameAlias> READ_NAMES;
  std::vector<double> diags;                          // DIAGS, person identifier by variable
  std::array<bool, MAXGROUPS + 1> GROUPIN{};          // group present and usable
  std::array<bool, MAXGROUPS + 1> ERRGP{};            // group has data errors
  bool HAVENAMES = false;                             // variable names came from the file
  bool NODATA = false;                                // no data are active
  // DIAGREAD(p): identifier p (1..MAXID) has one self record in the data
  // set, whose values DIAGS(p, v) holds; DIAGS(p, v) is the missing code for
  // a person without one (none, or two or more).
  std::array<bool, MAXID + 1> DIAGREAD{};
  // Consecutive case numbers of each record's ego and alter, over the whole
  // store, and the record holding each record's reverse pair (0: none); set
  // by the data check, indexed by record from 1.
  std::vector<int> EGOFIX, ALTERFIX, REVLIST;
  // The node names file: NODES(row, k) is the name (12) of the k-th person of
  // the group that owns the row; GPLOOKUP(g) the row of group g (0: none);
  // GPPTR(row) the group of the row; HAVENODENAMES: the file exists.
  std::vector<std::string> nodes;
  std::array<int, MAXGROUPS + 1> GPLOOKUP{};
  std::array<int, NODEROWS + 1> GPPTR{};
  bool HAVENODENAMES = false;

  DataSet() { reset(); }
  // The global store's form before main: no storage (no_storage.h).
  constexpr explicit DataSet(NoStorage) {}
  // The self-pair value of variable v for person identifier p (1..MAXID).
  double& DIAGS(int p, int v) { return diags[static_cast<std::size_t>((p - 1) + (v - 1) * MAXID)]; }
  double DIAGS(int p, int v) const { return diags[static_cast<std::size_t>((p - 1) + (v - 1) * MAXID)]; }
  // The value of variable v of spare self record row r (from 0).
  double& SPARESELF(int r, int v) { return LOADED.SPARE[static_cast<std::size_t>(r) * MAXVARS + static_cast<std::size_t>(v - 1)]; }
  double SPARESELF(int r, int v) const {
    return LOADED.SPARE[static_cast<std::size_t>(r) * MAXVARS + static_cast<std::size_t>(v - 1)];
  }
  // The value of variable v of self record k (from 0) of LOADED.SELFRECS.
  double SELFVALUE(std::size_t k, int v) const {
    const SelfRecord& s = LOADED.SELFRECS[k];
    return s.SPARE < 0 ? DIAGS(s.REC.EGO, v) : SPARESELF(s.SPARE, v);
  }
  // The name of the k-th person (1..MAXGPSIZE) of the group owning row `row` (1..NODEROWS).
  std::string& NODES(int row, int k) { return nodes[static_cast<std::size_t>((row - 1) + (k - 1) * NODEROWS)]; }
  const std::string& NODES(int row, int k) const {
    return nodes[static_cast<std::size_t>((row - 1) + (k - 1) * NODEROWS)];
  }
  // The built-in state, its arrays at their full size (their storage taken
  // here where it has none). Throws std::bad_alloc.
  void reset();
};
extern DataSet DATASET;  // made without storage: the start-up gives it

// The self records SELF (in, each with its values VALUES[k], variables
// 1..NVARS at VALUES[k][0..NVARS-1]) made a data set's (SELFRECS, out) in
// place of any before: a person's only self record gives DIAGS (out, by
// identifier 1..MAXID, columns 1..COLUMNS) its row, with DIAGREAD (out, by
// identifier) set; a person with two or more self records (or an identifier
// outside 1..MAXID) keeps each in a row of SPARE (out, MAXVARS values a
// record); every other row of DIAGS, and every column past NVARS, holds
// MISSVAL. So the value a fit takes for a person's diagonal depends on the
// set of self records, never on their order.
void place_self_records(const std::vector<FileRecord>& SELF, const std::vector<std::vector<double>>& VALUES, int NVARS,
                        int COLUMNS, double MISSVAL, MatrixView<double> DIAGS, bool* DIAGREAD,
                        std::vector<SelfRecord>& SELFRECS, std::vector<double>& SPARE);

// Variable V is new: no self record has a value of it (DIAGS and the spare
// values of column V hold the missing-value code).
void self_values_missing(int V);

// Variable V (1..NVARS) leaves the store: the self values of the variables
// after it move up one column, and the last of the NVARS columns is cleared.
void drop_self_values(int V, int NVARS);

// DATASET's data-file facts, copied (the records past a stop shared, never
// copied: PastRecords).
DataFileFacts data_file_facts();

// FACTS put in DATASET's place of them (moved: FACTS is left empty). Throws
// nothing, so that a guard may call it while an exception unwinds.
void put_data_file_facts(DataFileFacts&& FACTS) noexcept;

// After the data-file reader: the store's names (DATASET.VARNAME and
// DYADSTOR.CAPSNAME of variables 1..DYADSTOR.NVARS) become the first 8
// characters of the names it read (BIG_VARNAME), made unique by
// unique_names; each variable renamed gets its line (name_change_line) on
// the screen and in the log. The one place a load takes names from the
// reader's output.
void take_names_as_read();

// A variable named NAME left the store (DROP): a header name that stood for
// it stands for nothing now.
void forget_read_name(const std::string& NAME);

// The K-th name made from BASE: BASE itself for K of 1 or less; otherwise
// BASE cut so that K's digits fit in 8 characters, then the digits
// (M12Aparm, M12Apar2, ..., M12Apa10; FRIENDSH, FRIENDS2).
std::string numbered_name(const std::string& BASE, int K);

// The first of numbered_name(BASE, K), K = FIRST, FIRST + 1, ..., that TAKEN
// does not hold.
std::string free_name(const std::string& BASE, int FIRST, const std::function<bool(const std::string&)>& TAKEN);

// What keeps a name from being a variable's name although it is free: a
// comma (a list of names splits at it, so no list could choose it), a
// leading "$" (CREATE reads "$" as the start of a variable it loads), a
// blank or TAB (a quoted header name), the word EXIT (any case: it leaves
// every question), another control character of ASCII (an escape sequence, a
// bell: it would reach the terminal, and cannot be typed) or a byte beyond
// ASCII (letters such as o-umlaut, which upper-casing and typing do not
// match). The words that say so ("holds a comma, so no list of names can
// choose it", "starts with $, so CREATE cannot use it", "starts with a
// quote, which a names line takes as quoting it", "holds a blank, which ends
// a name in a list", "is the word that leaves every question, so no question
// can choose it", "holds control characters, which no list of names can
// match as typed", "holds letters beyond ASCII, which a list of names does
// not match as typed"), or empty when it has none. A load turns each such
// character into "_" (unique_names).
std::string name_fault(const std::string& NAME);

// NAME with each character beyond ASCII (a UTF-8 character, or a byte that
// begins none) turned into one "_": "grösse" becomes "gr_sse".
std::string ascii_name(const std::string& NAME);

// The line that refuses a name with a fault, asking for another one for
// WHAT: "The name NAME " FAULT "; type another name for " WHAT "." (NAME
// with its control characters escaped: it may come from a file).
std::string name_fault_line(const std::string& NAME, const std::string& FAULT, const std::string& WHAT);

// One variable a load renamed.
struct NameChange {
  enum class Why {
    Cut,    // its first 8 characters are the name of an earlier variable (case aside)
    Case,   // its name is that of an earlier variable but for letter case
    Same,   // its name is that of an earlier variable
    Fault,  // its name has a name_fault; FAULT says which
  };
  int V = 0;           // the variable (from 1)
  Why WHY = Why::Same;
  std::string READ;        // the name as read
  std::string CUT;         // its first 8 characters
  int OTHER = 0;           // the earlier variable whose name it met (Cut, Case, Same)
  std::string OTHER_NAME;  // that variable's name as the file writes it (Cut, Case, Same)
  std::string FAULT;       // name_fault's words (Fault)
  std::string NAME;        // the name it is given
};

// Makes the names READ (1..N, element 0 unused; as read, up to 60
// characters) the store's names NAMES (out, 1..N): each keeps its first 8
// characters unless those are an earlier variable's name (case aside) or
// have a name_fault; such a variable gets the first free of its cut name's
// numbered names from 2 (characters beyond ASCII, control characters, a
// comma, a blank or a leading "$" turned into "_" first, and "_" added to EXIT, and then the cut
// name itself when it is free), free meaning that no earlier
// variable's name and no later variable's own cut name is the same, case
// aside. Returns the renamed variables in order. Prints nothing.
std::vector<NameChange> unique_names(const std::string* READ, int N, std::string* NAMES);

// The line of a renamed variable, for example "Variable 5's name
// friendship2 is cut to FRIENDSH, the name of variable 4; it is called
// FRIENDS2." or "Variable 4's name RESPECT is, case aside, Respect, the name
// of variable 3; it is called RESPECT2." (the earlier name as the file writes
// it; free-form, so with one leading blank when printed). The name as read
// is shown with its control characters escaped (\xNN, shown_escaped).
std::string name_change_line(const NameChange& CHANGE);

// The groups that hold records of STORE (records 1..NDYADS), each group
// number in 1..MAXGROUPS counted once, eliminated groups included: what the
// load and IMPORT count, and what SAVE writes.
int groups_held(const DyadStor& STORE);

// Every name in the store is unique, case aside. The variable among 1..UPTO
// whose upper-case name (DYADSTOR.CAPSNAME, trailing blanks aside) is NAME
// upper-cased and trimmed; 0 when none has it.
int variable_named(const std::string& NAME, int UPTO);

// The line that refuses a name variable V already has, asking for another
// one for WHAT ("the imported variable", "the new variable"):
// "The name NAME is that of variable V already; type another name for WHAT."
std::string name_taken_line(const std::string& NAME, int V, const std::string& WHAT);

}  // namespace kebo
