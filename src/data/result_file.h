// Result files: files a command writes for the user to read elsewhere (the
// WRITE model's design, chain lengths, p* results per group, the pajek file,
// the status models' group results and scores, MONTE.SAV, MAKE's network
// files). Each is written whole, checked, and named in one line.
#pragma once

#include <functional>
#include <iosfwd>
#include <sstream>
#include <string>
#include <string_view>

namespace kebo {

// "1 row", "2 rows": a count with its noun, plural unless the count is 1.
std::string count_of(long long n, std::string_view noun, std::string_view nouns);

// Writes the file NAME whole (write_whole_file: under a temporary name first,
// so that a failure leaves a file of that name as it was and no cut file
// behind); WRITE writes its text. With BACKUP not empty, a file that NAME
// replaces takes that name. A name or backup that is a file of the data in
// use is refused (protected_name says so). Written, one line on the screen and in the log
// names it: "<WHAT> written to <NAME> (<COUNT>)." and, when it replaced a
// file, says so (and where the earlier one went). Not written: error 181 and
// the name. Returns whether the file was written.
bool write_result_file(const std::string& NAME, const std::function<void(std::ostream&)>& WRITE, std::string_view WHAT,
                       std::string_view COUNT, const std::string& BACKUP = {});

// A result file gathered while a command runs: its records go to out(), and
// finish() writes them whole when the command ends.
class ResultFile {
 public:
  ResultFile(std::string name, std::string what, std::string backup = {});
  std::ostream& out() { return text_; }
  const std::string& name() const { return name_; }
  // The lines written so far.
  long long lines() const;
  // Writes the file (write_result_file) with COUNT in its line. With
  // KEEP_WHEN_EMPTY, a file without a line is not written: a file of that
  // name stays as it was, and a line says so. Returns whether it was written.
  bool finish(std::string_view count, bool keep_when_empty = false);

 private:
  std::string name_, what_, backup_;
  std::ostringstream text_;
};

}  // namespace kebo
