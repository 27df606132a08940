// The effects menu file "kebo.mnu" and the combinations menu file "comb.mnu":
// records of 308 characters (name 1-8, label 9-53, program 54-308), one a
// line, at most MAXMENU; a record is added here by writing the file whole
// anew (its bytes and the record), never by a write in place. Other runs of
// KEBO and the user may change a menu while a dialogue runs: every writer
// takes the menu's lock, reads the file again at the moment of writing, and
// adds or deletes records by name, never by place in an earlier listing.
// Each file is one file whatever the letter case of its name on disk, and is
// written under the name found.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "create/menu_names.h"
#include "create/menu_tables.h"
#include "platform/files/file_names.h"
#include "platform/files/whole_file.h"

namespace kebo {

inline constexpr const char* EFFECTS_MENU = "kebo.mnu";
inline constexpr const char* COMBINATIONS_MENU = "comb.mnu";

// The longest menu line read: a record and room for the trailing blanks or
// carriage return an editor may add. A longer line (a file that is no menu,
// a device without line ends) is a read error, so that no reading runs on
// without end.
inline constexpr std::size_t MENU_LINE_LIMIT = MENU_RECORD + 192;

// The name under which a menu file is found without regard to letter case;
// `name` itself when there is none yet.
std::string menu_file_name(std::string_view name);
// The one look at that name (resolve_found): a reader reads the file it
// judged, and names it by the look's name.
ResolvedName menu_file_look(std::string_view name);

// The menu record of a name, a label and a program, 308 characters.
std::string menu_record(std::string_view name, std::string_view label, std::string_view program);

// Reads the records of `in` from its start into T (PNAME, PLABEL, PPROG,
// CAPSMENU; a short line is padded with blanks, a longer one cut at
// MENU_RECORD, a blank line is a record). At most MAXMENU are read; IGNORED
// (out) tells that a line followed them (nothing after it is read). NMENU is
// written only when the whole file was read. False when a line could not be
// read: the stream failed, or a line is longer than MENU_LINE_LIMIT, whose
// number (from 1) then goes to BAD_LINE (out, when given; 0 otherwise).
bool read_menu_records(std::istream& in, MenuTables& T, bool& IGNORED, int* BAD_LINE = nullptr);

// MENUIN(T, IUNIT, IERR, QUIET, NAME): reads the menu file NAME open on IUNIT
// (from its start) into T and closes IUNIT (a ReadFile or a file stream).
// IERR (out) is set, and T left as it was, when the file cannot be read
// whole: a line longer than MENU_LINE_LIMIT is named with its number and the
// file's name, a read that failed (a failing disk) with the file's name and
// the system's cause, "<NAME> cannot be read: <cause>." (screen and log). Records past MAXMENU are
// ignored with one line saying so. Unless QUIET, lists the entries: 37 blanks
// and "Effects in Memory", the column line "  NAME" + 39 blanks + "LABEL",
// then per entry its name in 10 columns and its label, screen and log.
void MENUIN(MenuTables& T, std::istream& IUNIT, bool& IERR, bool QUIET, const std::string& NAME = "the menu file");

// ADDMENU(IUNIT, VNAME, PROG): asks "Descriptive Label (45 characters or
// less)?" (a longer answer is error 120 and the question again; an empty one
// is a blank label) and writes the record of VNAME, the label and PROG, and a
// line end, to IUNIT. A failed write is error 195.
void ADDMENU(std::ostream& IUNIT, std::string_view VNAME, std::string_view PROG);

// GETCOMB(VNAME, N, CAPSNAME, IERR, PROG): asks "Combination Name: " (VNAME
// out, 8 characters as typed; an empty name or one holding a blank is asked
// again) and the names to combine among CAPSNAME[0..N-1] (at least one: error
// 161 and again). PROG (out, 255) becomes "%" and the chosen names in list
// order separated by ","; a choice that would not fit in 255 characters is
// refused and asked again. A name TAKEN refuses is refused with its line and
// asked again. IERR (out) is set, PROG unchanged, when the user leaves the
// choice.
void GETCOMB(std::string& VNAME, int N, std::span<const std::string> CAPSNAME, bool& IERR, std::string& PROG,
             const NameCheck& TAKEN = {});

// MENUADD(IERR, NVARS, CAPSNAME, COMBO): adds one effect to "kebo.mnu": a
// combination of its effects (COMBO; the file must exist: error 177
// otherwise) or a new program written with CREATE in menu mode over the
// variables CAPSNAME[0..NVARS-1]. Either takes no name an entry of the menu
// has (menu_name_refusal), so a combination never names itself; the menu is
// read for that when it exists. IERR (out) is set when nothing was added
// (the user left, a file failed, or the file already holds MAXMENU records).
void MENUADD(bool& IERR, int NVARS, std::span<const std::string> CAPSNAME, bool COMBO);

// Where a swap of two files left them.
struct SwapEnd {
  bool done = false;   // the two changed places
  std::string failed;  // when not done: the name that could not be renamed
  std::string a_at;    // where A's file is now (A when as it was)
  std::string b_at;    // where B's file is now (B when as it was)
  int error = 0;       // when not done: the system's error of the rename that failed
};

// Swaps the files A and B of the folder open as FOLDER (FOLDER_NAME its
// name as lines show it, "" for the current one) through the name SCRATCH
// by three renames (A to SCRATCH, B to A, SCRATCH to B), each relative to
// that one descriptor and never onto a name in use, so no content is copied
// and none can be cut, and no path is looked up again. Either all three
// are done, or those done are undone and both files are as they were. When
// a rename of the undoing fails too, the undoing stops there, so that no
// rename goes over a file that holds the other menu; a_at and b_at then say
// where each file is (with the folder part). A name SCRATCH already in use
// is never replaced (it may hold the only copy of a file): the first rename
// is then not made, and FAILED is A.
SwapEnd swap_files_by_renames(int FOLDER, const std::string& FOLDER_NAME, const std::string& A, const std::string& B,
                              const std::string& SCRATCH);

// What reading a menu file whole as bytes met.
enum class MenuBytes {
  Read,         // the whole file, within the bounds of the menu reader
  Missing,      // no file of that name: no bytes
  Unreadable,   // it cannot be opened or read, or is no regular file (a folder, a FIFO, a link to nothing)
  LineTooLong,  // a line longer than MENU_LINE_LIMIT (its number in LINES)
  TooMany,      // more than MAXMENU lines
};

// Reads menu file NAME whole, byte for byte, within the bounds of the menu
// reader (read_menu_records): at most MAXMENU lines, none longer than
// MENU_LINE_LIMIT, so that no file (a huge one, a device without end) is
// read further; it is opened without waiting and only when it is a regular
// file (ReadFile). LINES (out): the lines read (a last one without its line
// end counts), or the number of the line too long. WHY (out, when given):
// for Unreadable, what the name is ("it is a folder") or the system's reason.
MenuBytes read_menu_bytes(const std::string& name, std::string& bytes, int& LINES, std::string* WHY = nullptr,
                          mode_t* MODE = nullptr);

// The bytes of menu file NAME (read_menu_bytes), or false with a line saying
// why not: the line too long (as MENUIN names it), more records than are
// read, or error 181 with the name when it cannot be read.
bool menu_bytes(const std::string& name, std::string& bytes, mode_t* MODE = nullptr);
// The same for the file a look judged (its name as the look has it).
bool menu_bytes(const ResolvedName& look, std::string& bytes, mode_t* MODE = nullptr);
// read_menu_bytes on a look taken before (the file it judged).
MenuBytes read_menu_bytes(const ResolvedName& look, std::string& bytes, int& LINES, std::string* WHY = nullptr,
                          mode_t* MODE = nullptr);

// How adding a record to a menu file went.
enum class MenuAdd {
  Added,        // the file holds what it held at that moment and the record
  Full,         // it held MAXMENU records already: as it was
  Unreadable,   // it could not be read whole (WHY says why): as it was
  LineTooLong,  // a line of it is too long (its number in WHY): as it was
  NotLocked,    // its lock could not be taken (WHY says why): as it was
  NotWritten,   // the new file could not be written or take the name: as it was
  Changed,      // another program changed the folder during the write (or the name is another user's
                // link, or no folder of the run's own could be made): the record is not in the file; the
                // new text is in the file WHY names (empty: it could not be kept)
};

// Adds RECORD (one line, without its line end) to menu file NAME as the file
// stands at this moment: under the menu's lock (FileLock), which every run
// of KEBO takes to write a menu, the file is read again whole, and its bytes
// (a last line without its line end ended) and the record are written
// whole under a temporary name that then takes the file's name
// (write_whole_file). A missing file is made. So a record added never
// removes another: what any run (or the user) wrote before the lock was
// taken is kept. WRITTEN (out, when given): how the write went, for
// Changed (another program's change, another user's link not followed, no
// folder of the run's own to be had: the text kept, outcome_lines says it).
MenuAdd add_menu_record(const std::string& name, const std::string& record, std::string& WHY,
                        WriteReport* WRITTEN = nullptr);

// A hook run when a menu is about to be read again to be written, after the
// last answer of its dialogue (the label of a new record, the names to
// delete) and before the lock is taken (an empty one: none); tests install
// one to change the menu file there as another run would. Returns the
// previous one.
using MenuWriteHook = std::function<void()>;
MenuWriteHook set_menu_write_hook(MenuWriteHook hook);

// Adds one record to menu file NAME (as found): asks the label (ADDMENU),
// then adds the record of VNAME, the label and PROG to the file as it then
// stands (add_menu_record). A menu that has filled up meanwhile is said as
// menu_bytes_for_append says it; any other failure is error 195 (with a line
// naming the file and why, where known) and "Not added: <name> is as it
// was."; false then.
bool append_menu_record(const std::string& name, std::string_view VNAME, std::string_view PROG);

// The bytes of menu file NAME before a record is appended (read_menu_bytes;
// none when it does not exist), read before the label is asked so that a
// menu that can take no record is said first. False when it cannot take one:
// FULL (out) when it already holds MAXMENU records (with a line saying so),
// otherwise it could not be read whole (a line too long is named as MENUIN
// names it). GOT (out, when given): what the read met; WHY (out, when given):
// why it could not be read.
bool menu_bytes_for_append(const std::string& name, std::string& OLD, bool& FULL, MenuBytes* GOT = nullptr,
                           std::string* WHY = nullptr);

// The records a deletion names: a record's name (upper case, as CAPSMENU
// holds it, 8 characters) and which record of that name it is (1 for the
// first record of that name in the file, 2 for the second...), so that a
// record is found by name in the menu as it stands when it is deleted.
struct NamedRecord {
  std::string caps;
  int occurrence = 1;
};

// The records of T marked in MARKED (from 1, T.NMENU entries) as NamedRecords.
std::vector<NamedRecord> named_records(const MenuTables& T, std::span<const bool> MARKED);

// How a deletion from a menu went.
struct MenuDeletion {
  enum class Outcome {
    Written,     // the file was rewritten without the records found; the old one is BACKUP
    NoneFound,   // none of the records named is in the file now: nothing written
    Missing,     // no file has the name now (gone since it was listed): nothing written
    Unreadable,  // the file could not be read (WHY): nothing written
    NotLocked,   // the lock could not be taken (WHY): nothing written
    NotWritten,  // the new file could not be written: every file as it was
    BackupOnly,  // the backup was made but the file could not take its new text: the file as it was
    OwnBackup,   // the backup's name lies on the file's chain of links: nothing written, the file as it was
    Changed,     // another program changed the folder or the backup's name during the write: the new text
                 // is in the file WHY names (empty: it could not be kept)
  };
  Outcome outcome = Outcome::NotWritten;
  WriteReport written;  // how the write went, where one was tried (for outcome_lines)
  std::vector<std::string> deleted;    // the names of the records deleted, in file order
  std::vector<std::string> not_found;  // the names asked for that the file no longer holds
  std::string why;
  // Written: each combination the file keeps that names effects deleted now
  // (and not held by another record of that name), with those effects, in
  // file order.
  std::vector<std::pair<std::string, std::vector<std::string>>> still_named;
};

// The member effects a combination's program PROG names (the words after
// its leading "%", split at blanks and commas, a reversal mark "*" dropped,
// in upper case); empty for a program that is no combination.
std::vector<std::string> combination_members(std::string_view PROG);

// The line after S for a combination COMBINATION that still names the
// deleted effects DELETED: "The combination RT still names RECIP, which
// kebo.mnu no longer holds; M cannot use RT until it is back."
std::string still_named_line(const std::string& COMBINATION, const std::vector<std::string>& DELETED,
                             const std::string& MENU);

// Deletes the records NAMES from menu file NAME as it stands at this moment,
// by name: under the menu's lock the file is read again, the record of each
// name and occurrence is found among its first MAXMENU lines, and the file
// is written whole without them (the other records of those lines without
// trailing blanks, any lines beyond kept as they are), the old file becoming
// BACKUP (write_whole_file). When none is found nothing is written.
MenuDeletion delete_menu_records(const std::string& name, const std::string& backup,
                                 const std::vector<NamedRecord>& NAMES);

}  // namespace kebo
