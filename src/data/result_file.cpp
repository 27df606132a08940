#include "data/result_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "console/messages.h"
#include "data/file_guard.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files.h"

namespace kebo {

namespace {

// The name a cut run's records take where an earlier file keeps the file's own.
const std::string PART_SUFFIX = ".part";

// What a name that is no regular file is, for the line that refuses it.
std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Why no file can be written under NAME, as the line after the error says
// it: what the name is when it is no regular file (nor a link to one), else
// why it cannot be written.
std::string refusal_line(const std::string& NAME) {
  const std::string kept = "; it is as it was.";
  auto not_a_file = [&](const std::string& what) { return NAME + " is not a regular file (" + what + ")" + kept; };
  struct stat seen {};
  if (lstat(NAME.c_str(), &seen) != 0) {
    const int err = errno;
    const std::string folder = folder_problem(NAME);
    return NAME + " cannot be made (" + (folder.empty() ? std::string(std::strerror(err)) : folder) + ").";
  }
  if (S_ISLNK(seen.st_mode)) {
    struct stat led {};
    if (stat(NAME.c_str(), &led) != 0) {
      const int err = errno;
      if (err == ELOOP) return not_a_file("a loop of links");
      if (err == ENOENT || err == ENOTDIR) return not_a_file("a link that leads nowhere");
      return NAME + " cannot be written (" + std::strerror(err) + ")" + kept;
    }
    if (!S_ISREG(led.st_mode)) return not_a_file("a link to " + kind_of(led.st_mode));
  } else if (!S_ISREG(seen.st_mode)) {
    return not_a_file(kind_of(seen.st_mode));
  }
  if (access(NAME.c_str(), W_OK) != 0) {
    const int err = errno;
    return NAME + " may not be written (" + std::strerror(err) + ")" + kept;
  }
  const std::string folder = folder_problem(NAME);
  return NAME + " cannot be written" + (folder.empty() ? std::string() : " (" + folder + ")") + kept;
}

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

// Says how a whole write of NAME went: "<WHAT> written to <NAME> (<COUNT>)."
// (and what it replaced) when done, else error 181 with the name.
bool say_written(const std::string& NAME, WholeWrite done, std::string_view WHAT, std::string_view COUNT,
                 const std::string& BACKUP, bool replacing) {
  if (done != WholeWrite::Done) {
    if (done == WholeWrite::NotAFile) {
      say_refused(NAME, CANNOT_WRITE_RESULTS);
      return false;
    }
    bool ierr = false;
    ERRMESS(CANNOT_WRITE_RESULTS, ierr);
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

ResultFile::ResultFile(std::string name, std::string what, std::string backup, int refusal)
    : name_(std::move(name)), what_(std::move(what)), backup_(std::move(backup)), file_(name_) {
  if (!file_.is_open()) {
    say_refused(name_, refusal);
    return;
  }
  note_ = std::make_unique<InterruptNote>(
      free_form("Interrupted: the records written so far to " + name_ + " are in " + file_.temporary() + "."),
      file_.temporary());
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
  if (!name_in_use(name_)) {
    const WholeWrite done = file_.commit();
    if (done != WholeWrite::Done) {
      say_written(name_, done, what_, {}, {}, false);
      return;
    }
    line = cut + name_ + " holds the records of " + span + ".";
  } else if (!backup_.empty()) {
    // The earlier file becomes the backup, as at the end of a whole run.
    const WholeWrite done = file_.commit(backup_);
    if (done != WholeWrite::Done) {
      say_written(name_, done, what_, {}, backup_, true);
      return;
    }
    line = cut + name_ + " holds the records of " + span + "; the earlier file is now " + backup_ + ".";
  } else {
    // The earlier file stays whole under its name; the part takes one of its own.
    std::string placed;
    bool earlier_part = false;
    const WholeWrite done = file_.commit_beside(PART_SUFFIX, placed, &earlier_part);
    if (done != WholeWrite::Done) {
      say_written(placed, done, what_, {}, {}, false);
      return;
    }
    line = cut + "the records of " + span + " are in " + placed + (earlier_part ? ", replacing an earlier part" : "") +
           "; " + name_ + " is as it was.";
  }
  // The log first: a run cut short by its screen still has the line there.
  con().log_then_screen(free_form(line));
}

bool ResultFile::finish(std::string_view count, bool keep_when_empty) {
  finished_ = true;
  note_.reset();
  if (!file_.is_open()) return false;  // refused when it was made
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
