#include "platform/clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace kebo {

namespace {

std::optional<DateTime> pinned;

DateTime from_tm(const std::tm& t, int ms) {
  return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms};
}

std::optional<DateTime> from_environment() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch || !*epoch) return std::nullopt;
  char* end = nullptr;
  long long secs = std::strtoll(epoch, &end, 10);
  if (*end != '\0' || secs < 0) return std::nullopt;
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return from_tm(tm, 0);
}

}  // namespace

DateTime clock_now() {
  if (pinned) return *pinned;
  if (auto env = from_environment()) return *env;
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  return from_tm(tm, static_cast<int>(ms));
}

void set_clock(std::optional<DateTime> when) { pinned = when; }

std::string month_name(int month) {
  static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return (month >= 1 && month <= 12) ? names[month - 1] : "???";
}

}  // namespace kebo
