#include "data/result_file.h"

#include <utility>

#include "console/messages.h"
#include "data/file_guard.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files.h"

namespace kebo {

namespace {

constexpr int CANNOT_WRITE = 181;  // "Unable to save file; it may be in use."

}  // namespace

std::string count_of(long long n, std::string_view noun, std::string_view nouns) {
  return std::to_string(n) + " " + std::string(n == 1 ? noun : nouns);
}

namespace {

// Says how a whole write of NAME went: "<WHAT> written to <NAME> (<COUNT>)."
// (and what it replaced) when done, else error 181 with the name.
bool say_written(const std::string& NAME, WholeWrite done, std::string_view WHAT, std::string_view COUNT,
                 const std::string& BACKUP, bool replacing) {
  if (done != WholeWrite::Done) {
    bool ierr = false;
    ERRMESS(CANNOT_WRITE, ierr);
    con().both(free_form(NAME));
    if (done == WholeWrite::BackupOnly)
      con().both(free_form(NAME + " is as it was; " + BACKUP + " is now a copy of it."));
    if (done == WholeWrite::OwnBackup)
      con().both(free_form("Not saved: " + NAME + " is a link to its own backup " + BACKUP + "; it is as it was."));
    return false;
  }
  std::string line = std::string(WHAT) + " written to " + NAME;
  if (!COUNT.empty()) line += " (" + std::string(COUNT) + ")";
  if (replacing && !BACKUP.empty())
    line += ", replacing the earlier file, which is now " + BACKUP;
  else if (replacing)
    line += ", replacing the earlier file of that name";
  con().both(free_form(line + "."));
  return true;
}

}  // namespace

bool write_result_file(const std::string& NAME, const std::function<void(std::ostream&)>& WRITE, std::string_view WHAT,
                       std::string_view COUNT, const std::string& BACKUP) {
  // Neither the file nor the backup it makes may be a file of the data in use.
  if (protected_name(NAME) || (!BACKUP.empty() && protected_name(BACKUP))) return false;
  const bool replacing = file_exists(NAME);
  return say_written(NAME, write_whole_file(NAME, WRITE, BACKUP), WHAT, COUNT, BACKUP, replacing);
}

std::string span_of(std::string_view noun, std::string_view nouns, long long FIRST, long long LAST) {
  if (FIRST == LAST) return std::string(noun) + " " + std::to_string(FIRST);
  return std::string(nouns) + " " + std::to_string(FIRST) + " to " + std::to_string(LAST);
}

ResultFile::ResultFile(std::string name, std::string what, std::string backup)
    : name_(std::move(name)), what_(std::move(what)), backup_(std::move(backup)), file_(name_) {
  if (file_.is_open())
    note_ = std::make_unique<InterruptNote>(
        free_form("Interrupted: the records written so far to " + name_ + " are in " + file_.temporary() + "."),
        file_.temporary());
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
  // Cut short: what was written keeps the name, with a line that says so.
  try {
    note_part();
    if (!cut_line_ || !file_.is_open() || first_ == 0) return;  // the file's end removes the temporary
    if (protected_name(name_) || (!backup_.empty() && protected_name(backup_))) return;
    const bool replacing = file_exists(name_);
    const WholeWrite done = file_.commit(backup_);
    if (done == WholeWrite::Done) {
      // The log first: a run cut short by its screen still has the line there.
      con().log_then_screen(free_form(cut_line_(name_, first_, last_)));
    } else {
      say_written(name_, done, what_, {}, backup_, replacing);
    }
  } catch (...) {
    // The command is already ending with its own exception; nothing more can be said.
  }
}

bool ResultFile::finish(std::string_view count, bool keep_when_empty) {
  finished_ = true;
  note_.reset();
  if (keep_when_empty && file_.bytes() == 0) {
    file_.abandon();
    if (file_exists(name_)) con().both(free_form(name_ + " is kept as it was: this run had no records for it."));
    return false;
  }
  if (protected_name(name_) || (!backup_.empty() && protected_name(backup_))) {
    file_.abandon();
    return false;
  }
  const bool replacing = file_exists(name_);
  return say_written(name_, file_.commit(backup_), what_, count, backup_, replacing);
}

}  // namespace kebo
