#include "data/result_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "console/messages.h"
#include "data/file_guard.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"

namespace kebo {

namespace {

// The name a cut run's records take where an earlier file keeps the file's own.
const std::string PART_SUFFIX = ".part";

// The refusal of a file that cannot be made: error ERROR (181 is followed by
// the name), then why.
void say_refused(const std::string& NAME, int ERROR) {
  bool ierr = false;
  ERRMESS(ERROR, ierr);
  if (ERROR == CANNOT_WRITE_RESULTS) con().both(free_form(NAME));
  con().both(free_form(refusal_line(NAME)));
}

}  // namespace

std::string count_of(long long n, std::string_view noun, std::string_view nouns) {
  return std::to_string(n) + " " + std::string(n == 1 ? noun : nouns);
}

namespace {

// Says how a whole write went: "<WHAT> written to <NAME> (<COUNT>)." (and
// what it replaced; "written to <FILE> through the link <NAME>" where the
// name is a link) when done, else error 181 and outcome_lines.
bool say_written(const WriteReport& done, std::string_view WHAT, std::string_view COUNT, bool replacing) {
  if (done.done == WholeWrite::ForeignLink && !done.kept.empty()) {
    // Not written through another user's link: the records are kept under
    // a name of the run's own, which the line gives.
    std::string line = std::string(WHAT) + " written to " + done.kept;
    if (!COUNT.empty()) line += " (" + std::string(COUNT) + ")";
    con().both(free_form(line + ": " + foreign_link_line(done.name, done.moved_how) + "."));
    return false;
  }
  if (done.done != WholeWrite::Done) {
    bool ierr = false;
    ERRMESS(CANNOT_WRITE_RESULTS, ierr);
    for (const std::string& line : outcome_lines(done, Writer::ResultFile)) con().both(free_form(line));
    return false;
  }
  std::string line = std::string(WHAT) + " written to " +
                     (done.through.empty() ? done.name : done.through + " through the link " + done.name);
  if (!COUNT.empty()) line += " (" + std::string(COUNT) + ")";
  if (replacing && !done.backup.empty())
    line += ", replacing the earlier file, which is now " + done.backup;
  else if (replacing)
    line += ", replacing the earlier file of that name";
  con().both(free_form(line + "."));
  for (const std::string& given : given_lines(done)) con().both(free_form(given));
  return true;
}

}  // namespace

bool write_result_file(const std::string& NAME, const std::function<void(std::ostream&)>& WRITE, std::string_view WHAT,
                       std::string_view COUNT, const std::string& BACKUP) {
  // Neither the file nor the backup it makes may be a file of the data in use.
  if (protected_name(NAME) || (!BACKUP.empty() && protected_name(BACKUP))) return false;
  // Whether it replaces a file, as the write's one look at the name found it.
  const WriteReport done = write_whole(NAME, WRITE, BACKUP);
  return say_written(done, WHAT, COUNT, done.existed);
}

bool write_result_file(ResolvedName LOOK, const std::function<void(std::ostream&)>& WRITE, std::string_view WHAT,
                       std::string_view COUNT) {
  if (protected_name(LOOK.name())) return false;
  const WriteReport done = write_whole(std::move(LOOK), WRITE);
  return say_written(done, WHAT, COUNT, done.existed);
}

std::string span_of(std::string_view noun, std::string_view nouns, long long FIRST, long long LAST) {
  if (FIRST == LAST) return std::string(noun) + " " + std::to_string(FIRST);
  return std::string(nouns) + " " + std::to_string(FIRST) + " to " + std::to_string(LAST);
}

ResultFile::ResultFile(std::string name, std::string what, std::string backup, int refusal)
    : name_(std::move(name)), what_(std::move(what)), backup_(std::move(backup)), file_(name_) {
  opened(refusal);
}

ResultFile::ResultFile(ResolvedName look, std::string what)
    : name_(look.name()), what_(std::move(what)), file_(std::move(look)) {
  opened(CANNOT_WRITE_RESULTS);
}

void ResultFile::opened(int refusal) {
  if (!file_.is_open()) {
    say_refused(name_, refusal);
    return;
  }
  note_ = std::make_unique<InterruptNote>(
      free_form("Interrupted: the records written so far to " + name_ + " are in " + file_.temporary() + "."),
      file_.temporary_folder(), file_.temporary_leaf(), file_.temporary_fd());
}

void ResultFile::if_cut_short(std::string command, std::string noun, std::string nouns) {
  command_ = std::move(command);
  noun_ = std::move(noun);
  nouns_ = std::move(nouns);
}

void ResultFile::note_part() {
  if (part_ > 0 && file_.lines() > part_start_) {
    if (first_ == 0) first_ = part_;
    last_ = part_;
  }
}

void ResultFile::part_begins(long long number) {
  note_part();
  file_.flush();
  // Records of a finished part are on the disk: an end by a signal says where.
  if (first_ != 0 && note_) note_->keep();
  part_ = number;
  part_start_ = file_.lines();
}

ResultFile::~ResultFile() {
  note_.reset();
  if (finished_) return;
  try {
    keep_cut_short();
  } catch (...) {
    // The command is already ending with its own exception; nothing more can be said.
  }
}

void ResultFile::keep_cut_short() {
  // Cut short: the records of the parts done are kept, never in place of an
  // earlier whole file, and one line says where. Whatever cut the command
  // (the end of input, a failure, a stop) ends here, as the file is unwound.
  note_part();
  if (command_.empty() || !file_.is_open() || first_ == 0) return;  // the file's end removes the temporary
  if (protected_name(name_) || (!backup_.empty() && protected_name(backup_))) return;
  const std::string span = span_of(noun_, nouns_, first_, last_);
  const std::string cut = command_ + " ended early; ";
  std::string line;
  std::vector<std::string> given;
  if (!name_in_use(name_)) {
    const WholeWrite done = file_.commit();
    if (done != WholeWrite::Done) {
      say_written(file_.report(done), what_, {}, false);
      return;
    }
    line = cut + name_ + " holds the records of " + span + ".";
  } else {
    // The earlier file stays whole under its name, also where it would be
    // made the backup at a whole run's end: a part never costs a whole file,
    // however many cut runs follow. The part takes a name of its own (an
    // earlier part there is replaced).
    std::string placed;
    bool earlier_part = false;
    const WholeWrite done = file_.commit_beside(PART_SUFFIX, placed, &earlier_part);
    if (done == WholeWrite::NotAFile && !file_.kept().empty()) {
      // The part's name is taken by something else: said, and the records
      // kept under a name of the run's own.
      struct stat there {};
      const bool link = lstat(placed.c_str(), &there) == 0 && S_ISLNK(there.st_mode);
      con().log_then_screen(free_form(link ? placed + " is a link; it is not written through." : refusal_line(placed)));
      con().log_then_screen(
          free_form(cut + "the records of " + span + " are in " + file_.kept() + "; " + name_ + " is as it was."));
      return;
    }
    if (done != WholeWrite::Done) {
      WriteReport report = file_.report(done);
      if (done != WholeWrite::ForeignLink) report.name = placed;
      report.through.clear();
      say_written(report, what_, {}, false);
      return;
    }
    line = cut + "the records of " + span + " are in " + placed + (earlier_part ? ", replacing an earlier part" : "") +
           "; " + name_ + " is as it was.";
    // An earlier part replaced: what it had and was not given back.
    WriteReport report = file_.report(done);
    report.name = placed;
    given = given_lines(report);
  }
  // The log first: a run cut short by its screen still has the line there.
  con().log_then_screen(free_form(line));
  for (const std::string& said : given) con().log_then_screen(free_form(said));
}

bool ResultFile::finish(std::string_view count, bool keep_when_empty) {
  finished_ = true;
  note_.reset();
  if (!file_.is_open()) return false;  // refused when it was made
  if (keep_when_empty && file_.bytes() == 0) {
    file_.abandon();
    if (file_.existed()) con().both(free_form(name_ + " is kept as it was: this run had no records for it."));
    return false;
  }
  if (protected_name(name_) || (!backup_.empty() && protected_name(backup_))) {
    file_.abandon();
    return false;
  }
  return say_written(file_.report(file_.commit(backup_), backup_), what_, count, file_.existed());
}

}  // namespace kebo
