// The file-name dialogue and file utilities. File names are held without
// trailing blanks and cut to 45 characters.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "platform/files/read_file.h"

namespace kebo {

inline constexpr std::size_t FILENAME_WIDTH = 45;

// The root of a file name: the name without its last extension, the point
// being looked for in the file-name part only ("./study.DAT" gives "./study";
// "../data/study" has no extension).
std::string file_root(std::string_view name);

// The name before the first point of its file-name part ("./study.v2" gives
// "./study"; a name without a point is its own).
std::string first_point_root(std::string_view name);

// The name of a file's backup copy: its root with ".BAK"; a name whose
// extension is BAK already (in any letter case) gets ".BAK" added to the
// whole name ("old.BAK" gives "old.BAK.BAK"), so a file is never its own
// backup.
std::string backup_name(std::string_view name);

// EXTEND(EXT, FILENAME, SHORTNAME, IERR, APPEND, MODE, KEEPNAME, MUSTEXIST,
// NONE, NOPROMPT, REPLACEEXT): asks for a file name after " > "
// (or takes FILENAME under NOPROMPT), adds ".EXT" to a name without an
// extension (replaces it under REPLACEEXT), and tests the file:
//  - an answer beginning with "EXIT" sets IERR and returns at once; one
//    beginning with "$NONE" sets NONE and returns;
//  - MUSTEXIST: the file must exist, or the prompt is repeated;
//  - otherwise (but for EXT "LOG") a name in a folder that does not exist or
//    cannot be written is refused with a line saying why ("Cannot write
//    NAME: the folder F does not exist; please choose another name.") and
//    the prompt is repeated;
//  - an existing file (any name in use) is refused and the prompt repeated:
//    a name is taken for a new file only where nothing has it, and its
//    writer replaces nothing it did not judge;
//  - EXT "LOG": an empty answer takes the default name of MODE, and an
//    existing file may be appended to (APPEND).
// A file found under a name that differs only in letter case becomes the name
// chosen. NAME_MISSING (MUSTEXIST): a file not found is named in a line on
// the screen and in the log before the prompt is repeated ("No file m2.BAK
// was found: a name typed without an extension is looked for with .BAK
// added."). On the normal return FILENAME is the name, SHORTNAME its root and
// IERR false. FOUND (out, MUSTEXIST, when given): the one look at the name
// that found the file, for the reader to read through.
void EXTEND(std::string_view EXT, std::string& FILENAME, std::string& SHORTNAME, bool& IERR, bool& APPEND, int MODE,
            bool KEEPNAME, bool MUSTEXIST, bool& NONE, bool NOPROMPT, bool REPLACEEXT, bool NAME_MISSING = false,
            ResolvedName* FOUND = nullptr);

// OPENFILE(UNIT, NAME, LEN, IERR): opens the existing file NAME(1:LEN) on
// UNIT for reading, without waiting (ReadFile). A missing file is error 177,
// its line naming the file ("File not found. (kebo.mnu)"); a name that is no
// regular file (a folder, a FIFO, a device, a link that leads nowhere) is
// refused with a line naming it and what it is; a file that exists but
// cannot be opened is error 179 and a line with the name and the reason.
// IERR is set in each of these cases, cleared first.
void OPENFILE(ReadFile& UNIT, std::string_view NAME, int LEN, bool& IERR);
// The same for the file a look judged (a name the program picks), said by
// the look's name.
void OPENFILE(ReadFile& UNIT, const ResolvedName& LOOK, bool& IERR);

}  // namespace kebo
