#include "data/logfile.h"

#include <cstring>
#include <memory>

#include "console/messages.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int LOG_COUNTER_END = 25;  // the M of AM or PM in a log name
constexpr int LOG_COUNTER_LEFTMOST = 21;

struct TwelveHour {
  int hour;
  const char* half;
};

TwelveHour twelve_hour(int hour) {
  if (hour > 12) return {hour - 12, "PM"};
  if (hour == 12) return {12, "PM"};
  return {hour, "AM"};
}

// DD-Mon-YY---hh-mm AM
std::string stamp(const DateTime& when) {
  TwelveHour h = twelve_hour(when.hour);
  return edit_line("(I2.2,'-',A3,'-',I2.2,'---',I2,'-',I2.2,1X,A2)", when.day, month_name(when.month), when.year % 100,
                   h.hour, when.minute, std::string(h.half));
}

}  // namespace

std::string log_file_name(std::string_view progword, const DateTime& when) {
  return padded(progword, 4) + " " + stamp(when) + ".log";
}

std::string output_file_name(std::string_view word, std::string_view ext, const DateTime& when) {
  return padded(word, 8) + " " + stamp(when) + "." + padded(ext, 3);
}

NameSearch make_free_file(std::string& name, int end, int leftmost, NewFile& file) {
  std::string candidate = name;
  for (int counter = 1;; ++counter) {
    switch (file.create(candidate)) {
      case NewFileMade::Made:
        name = candidate;
        return NameSearch::Free;
      case NewFileMade::Failed:
        name = candidate;
        return NameSearch::TestFailed;
      case NewFileMade::NameTaken:
        break;
    }
    std::string digits = std::to_string(counter);
    int start = end - static_cast<int>(digits.size()) + 1;
    if (start < leftmost) return NameSearch::TooMany;
    candidate = name;
    candidate.replace(static_cast<std::size_t>(start - 1), digits.size(), digits);
  }
}

void OPENLOG(std::string_view PROGWORD, bool& IERR, std::string& LOGNAME) {
  DateTime now = clock_now();
  std::string name = log_file_name(PROGWORD, now);
  // Made new, never opened over what bears the name: two runs of one minute
  // in one folder each get a log of their own.
  auto file = std::make_unique<NewFile>();
  std::string tried = name;
  const NameSearch found = make_free_file(tried, LOG_COUNTER_END, LOG_COUNTER_LEFTMOST, *file);
  if (found != NameSearch::Free) {
    ERRMESS(185, IERR);
    // The system's cause where it gave one (no descriptor left, no
    // permission, no such folder): the log cannot show it, the screen does.
    if (found == NameSearch::TestFailed && file->error() != 0)
      con().both(free_form(tried + " cannot be made (" + std::strerror(file->error()) + ")."));
    return;
  }
  name = tried;
  IERR = false;
  LOGNAME = name;
  con().attach_log(std::move(file), name);
  TwelveHour h = twelve_hour(now.hour);
  con().log(free_form(" Logfile for ", padded(PROGWORD, 4), " program."));
  con().log(edit("(1X,'DATE :  ',A3,1X,I2.2,', 20',I2.2)", month_name(now.month), now.day, now.year % 100));
  con().log(edit("(1X,'TIME :  ',4X,I2,':',I2.2,A2)", h.hour, now.minute, std::string(h.half)));
}

}  // namespace kebo
