#include "data/result_file.h"

#include <algorithm>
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

bool write_result_file(const std::string& NAME, const std::function<void(std::ostream&)>& WRITE, std::string_view WHAT,
                       std::string_view COUNT, const std::string& BACKUP) {
  // Neither the file nor the backup it makes may be a file of the data in use.
  if (protected_name(NAME) || (!BACKUP.empty() && protected_name(BACKUP))) return false;
  const bool replacing = file_exists(NAME);
  const WholeWrite done = write_whole_file(NAME, WRITE, BACKUP);
  if (done != WholeWrite::Done) {
    bool ierr = false;
    ERRMESS(CANNOT_WRITE, ierr);
    con().both(free_form(NAME));
    if (done == WholeWrite::BackupOnly)
      con().both(free_form(NAME + " is as it was; " + BACKUP + " is now a copy of it."));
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

ResultFile::ResultFile(std::string name, std::string what, std::string backup)
    : name_(std::move(name)), what_(std::move(what)), backup_(std::move(backup)) {}

long long ResultFile::lines() const {
  const std::string text = text_.str();
  return static_cast<long long>(std::count(text.begin(), text.end(), '\n'));
}

bool ResultFile::finish(std::string_view count, bool keep_when_empty) {
  const std::string text = text_.str();
  if (keep_when_empty && text.empty()) {
    if (file_exists(name_)) con().both(free_form(name_ + " is kept as it was: this run had no records for it."));
    return false;
  }
  return write_result_file(
      name_, [&](std::ostream& out) { out << text; }, what_, count, backup_);
}

}  // namespace kebo
