// The clock: date, time of day and milliseconds. With SOURCE_DATE_EPOCH set
// in the environment, the clock is pinned to that moment in UTC with 0
// milliseconds, so a whole run repeats exactly.
#pragma once

#include <optional>
#include <string>

namespace kebo {

struct DateTime {
  int year;         // four digits
  int month;        // 1 to 12
  int day;          // 1 to 31
  int hour;         // 0 to 23
  int minute;       // 0 to 59
  int second;       // 0 to 59
  int millisecond;  // 0 to 999
};

// The present moment (local time), or the pinned one.
DateTime clock_now();

// Pins the clock to `when` for tests; std::nullopt releases it again.
void set_clock(std::optional<DateTime> when);

// "Jan" to "Dec".
std::string month_name(int month);

}  // namespace kebo
