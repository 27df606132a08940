// The lines that say how a whole write went when it did not succeed: one
// function for every writer, so that each outcome is said the same way
// wherever it happens, and none is left unsaid.
#pragma once

#include <string>
#include <vector>

#include "platform/files/whole_file.h"

namespace kebo {

// Which writer's words the lines take.
enum class Writer {
  DataFile,    // SAVE and the offers of EXIT and NEW: "Not saved: ..."
  ResultFile,  // a file a command writes for the user: the name, then what happened
  MenuAdd,     // a record added to a menu file: "Not added: ..."
  MenuEdit,    // a menu rewritten (records deleted): the name, then what happened
  Settings,    // KEBO.STS: the name, or what happened
  Bitmap,      // a picture saved by MAKE: what happened to the bitmap
};

// The lines (without their leading blank) that follow the writer's own error
// message for a write that did not give Done, REPORT saying how it went:
//   the name alone, for a result file, a menu rewritten and the settings
//     file (not for the settings file when another program changed it);
//   NotAFile: "<N> is not a regular file, nor a link to one; it is as it
//     was." (a result file: what the name is, refusal_line);
//   OwnBackup: "Not saved: <N> is a link to its own backup <B>; it is as it
//     was.";
//   BackupOnly: "<N> is as it was; <B> is now a copy of it." (with the
//     system's cause where said_cause takes it: "<N> is as it was (Too
//     many open files); ..."; where the older backup could not be given
//     its name back: "...; <B> is now a copy of it, and the older <B> is in
//     <K>.", and after any other outcome a line "The older <B> is in <K>.");
//   Changed: "<N> was changed by another program during the save; the new
//     text is in <K>." ("...; the new text could not be kept.");
//   Moved: "<N> was changed by another program since this run read it: <how>;
//     nothing was written through it, and the new text is in <K>.";
//   BackupChanged: "<B> was changed by another program during the save; <N>
//     is as it was, and the new text is in <K>.";
//   ForeignLink: "Not saved: <N> is a link of another user's (to <T>); it is not
//     written through, and the new text is in <K>." ("...; the new text
//     could not be kept.");
//   BackupNotAFile: "Not saved: <B>, the name of <N>'s backup, is not a
//     regular file (a FIFO); <N> and <B> are as they were." (backup_not_a_file_line);
//   NoPrivateFolder: "<N> is as it was; no folder of this run's own could
//     be made beside it (<why>), and the new text is in <K>.";
//   NotWritten, NotRenamed: for the data file "<N> and <B> are as they
//     were." ("<N> was not made." where the look found no file at the
//     name); for a menu record "<N> is as it was."; for a bitmap "<N> is
//     not written."; each with the system's cause where said_cause takes
//     it: "... are as they were (Too many open files).", "... (No space
//     left on device)."; for a result file, a menu rewritten and the
//     settings file, after the name, "<N> is not written (<cause>)." where
//     said_cause takes the cause (nothing more otherwise).
// A rename refused by a folder with the sticky bit over another user's file
// (EPERM) is said with whose file it is, in place of the system's words:
// "<N> is as it was (the current folder is sticky: only the owner of <N>,
// daemon, may replace it); <B> is now a copy of it." ("the folder <F>"
// where the name has a folder part; the backup's name where the older
// backup was the file refused).
// Where the same text was kept earlier (kept_before), "the new text is in
// <K>." reads "the new text is already in <K>, kept earlier.".
// A data file's lines begin "Not saved: ", a menu record's "Not added: ", a
// result file's and a bitmap's "Not saved: " where another program changed
// a name or another user's link was not followed (for a bitmap "the new bitmap" in place of "the new text").
std::vector<std::string> outcome_lines(const WriteReport& REPORT, Writer WRITER);

// The lines (without their leading blank) that follow the writer's own line
// for a write that gave Done where the file it replaced was given less than
// it had (none otherwise): an owner or group not given back because it could
// not read every file the run read, and permissions taken away:
//   "<N> is now owned by <U> (it was owned by <V>): this run read <F>, which
//     <V> may not read.";
//   "<N> is now in group <G> (it was in group <H>): this run read <F>, which
//     group <H> may not read.";
//   "<N> is now 0600 (it was 0664): this run read <F>, which its group may
//     not read." ("which others may not read", "which its group and others
//     may not read", or two files: "<F>, which its group may not read, and
//     <E>, which others may not read").
// An owner or group that could read every file read but that the system
// would not let the run give back (another user's file, written through its
// ACL or its group's bits):
//   "<N> is now owned by <U> (it was owned by <V>, to whom this run may not
//     give it back); <V> can no longer read it." (ending "." where <V> still
//     may read it);
//   "<N> is now in group <G> (it was in group <H>, which this run may not
//     give it); group <H> can no longer read it." (or ".").
// Where what the file replaced granted could not be read (no /proc, and the
// file not readable by the running user), the new file is its owner's alone:
//   "<N> is now 0600 (it was 0664): what it granted others could not be
//     read, so it is its owner's alone." (nothing where it took nothing).
// Where the file replaced had an ACL, what it lost is said entry by entry
// in place of its mode:
//   "<N> lost its ACL entry user:nobody:rw-: this run read <F>, which nobody
//     may not read." ("group:staff:r--: ..., which group staff may not
//     read", "group::rw-: ..., which its group may not read", "other::r--:
//     ..., which others may not read").
std::vector<std::string> given_lines(const WriteReport& REPORT);

// Whether a system error ERR is a cause the lines say: a want of the run's
// own or of the file system's (no descriptor or memory left, no permission,
// a call the file system does not have, a read-only file system, no room
// left on it, a quota or a file-size limit reached), never another
// program's change. (Where the text's own write or flush failed,
// WriteReport::text_failed, whatever the system gave is said, EIO among
// them.)
bool said_cause(int ERR);

// "<BACKUP>, the name of <NAME>'s backup, is not a regular file (<WHAT>);
// <NAME> and <BACKUP> are as they were.": the backup's name holds something
// that is no regular file and no link (WHAT its wording: "a FIFO").
std::string backup_not_a_file_line(const std::string& NAME, const std::string& BACKUP, const std::string& WHAT);

// "<NAME> is a link of another user's (to <TO>); it is not written through"
// (the end of the sentence is the caller's).
std::string foreign_link_line(const std::string& NAME, const std::string& TO);

// Why no file can be written under NAME, as the line after the error says
// it: what the name is when it is no regular file, nor a link to one ("
// RANK.Ind is not a regular file (a folder); it is as it was."), a link of
// another user's that is not written through, else why it cannot be written
// or made.
std::string refusal_line(const std::string& NAME);
// The same on a look taken before.
std::string refusal_line(const ResolvedName& LOOK);

}  // namespace kebo
