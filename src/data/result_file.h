// Result files: files a command writes for the user to read elsewhere (the
// WRITE model's design, chain lengths, p* results per group, the pajek file,
// the status models' group results and scores, MONTE.SAV, MAKE's network
// files). Each is written whole, checked, and named in one line.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/files.h"
#include "platform/interrupt_note.h"

namespace kebo {

// "1 row", "2 rows": a count with its noun, plural unless the count is 1.
std::string count_of(long long n, std::string_view noun, std::string_view nouns);

// Writes the file NAME whole (write_whole_file: under a temporary name first,
// so that a failure leaves a file of that name as it was and no cut file
// behind); WRITE writes its text. With BACKUP not empty, a file that NAME
// replaces takes that name. A name or backup that is a file of the data in
// use is refused (protected_name says so). Written, one line on the screen and in the log
// names it: "<WHAT> written to <NAME> (<COUNT>)." ("<WHAT> written to <FILE>
// through the link <NAME> (<COUNT>)." where NAME is a symbolic link to FILE)
// and, when it replaced a file, says so (and where the earlier one went).
// Not written: error 181 and the lines of outcome_lines (the name, then what
// happened: what the name is when it is no regular file, where the records
// were kept when another program changed a name during the write). Returns
// whether the file was written.
bool write_result_file(const std::string& NAME, const std::function<void(std::ostream&)>& WRITE, std::string_view WHAT,
                       std::string_view COUNT, const std::string& BACKUP = {});
// The same through the one look LOOK at the name (its name is NAME), taken
// where the name was judged: the file written is the one judged.
bool write_result_file(ResolvedName LOOK, const std::function<void(std::ostream&)>& WRITE, std::string_view WHAT,
                       std::string_view COUNT);

// The error said when a result file cannot be made: "Unable to save file; it
// may be in use." (followed by a line with the file's name).
inline constexpr int CANNOT_WRITE_RESULTS = 181;

// A result file written while a command runs: its records go to out() and
// straight into the open temporary of a WholeFile (through a small buffer;
// the text is never held whole), and finish() gives it its name when the
// command ends.
//
// A file that cannot be made (a folder, a FIFO, a device at the name, a link
// that leads nowhere or in a loop, a file that may not be written) is refused
// at once, when the command starts: error REFUSAL (with the file's name after
// error 181) and a line that says why; the command goes on, its records go
// nowhere, and nothing more is said of the file.
//
// A command cut short (end of input, an exception, a Ctrl-C, any unwinding)
// keeps what was written, and one line says where (see if_cut_short); a file
// that has no record yet leaves no file and no line. A run ended at once by a
// signal cannot rename: while the file is open such an end first says on the
// screen where the records of the finished parts are (" Interrupted: the
// records written so far to RANK.Ind are in RANK.Ind.kebo-tmp-a1B2c3."), or,
// before any part wrote a record, removes the temporary and says nothing.
class ResultFile {
 public:
  ResultFile(std::string name, std::string what, std::string backup = {}, int refusal = CANNOT_WRITE_RESULTS);
  // The same through the one look LOOK at the name, taken where the name was
  // judged (claimed free): a file put at the name since is kept, not replaced.
  ResultFile(ResolvedName look, std::string what);
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  std::ostream& out() { return file_.out(); }
  const std::string& name() const { return name_; }
  // Whether the file could be made (else it was refused when made).
  bool is_open() const { return file_.is_open(); }
  // The lines written so far.
  long long lines() const { return file_.lines(); }
  // Writes the file (as write_result_file) with COUNT in its line. With
  // KEEP_WHEN_EMPTY, a file without a line is not written: a file of that
  // name stays as it was, and a line says so. A file refused when it was
  // made says nothing more. Returns whether it was written.
  bool finish(std::string_view count, bool keep_when_empty = false);
  // The numbered part of the command whose records follow (a network, a
  // group, a data set): the file notes which parts wrote records, and the
  // records of the parts before it go to the disk.
  void part_begins(long long number);
  // Keeps the records when the command COMMAND is cut short after some part
  // (named NOUN, NOUNS: "network", "networks") wrote records, and says so in
  // one line, on the log first and then the screen:
  //   no file had the name:  " PECK ended early; RANK.Ind holds the records
  //                            of networks 1 to 3."
  //   an earlier file had it (with a backup name or not): it stays as it was
  //     and the records take a name of their own, " PECK ended early; the
  //     records of networks 1 to 2 are in RANK.Ind.part; RANK.Ind is as it
  //     was." (an earlier RANK.Ind.part is replaced, and the line says so),
  //     so that no number of cut runs in a row costs an earlier whole file.
  // Whatever cut the command (the end of input, a failure, a Ctrl-C, whose
  // own line follows as the command unwinds), the line says "ended early".
  // Where the records cannot be kept: error 181 with the name tried. Without this
  // call, or when no part wrote a record (a header alone), nothing is kept
  // and nothing said.
  void if_cut_short(std::string command, std::string noun, std::string nouns);

 private:
  std::string name_, what_, backup_;
  WholeFile file_;
  bool finished_ = false;
  std::string command_, noun_, nouns_;  // for the cut line; no command, no line
  long long part_ = 0, part_start_ = 0, first_ = 0, last_ = 0;  // the part now; its first line; parts with records
  std::unique_ptr<InterruptNote> note_;                         // while the temporary is open
  void opened(int refusal);
  void note_part();
  void keep_cut_short();
};

// "network 3" or "networks 1 to 3": the span FIRST..LAST of numbered things.
std::string span_of(std::string_view noun, std::string_view nouns, long long FIRST, long long LAST);

}  // namespace kebo
