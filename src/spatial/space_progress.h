// Progress of a long dichotomous spatial fit, for a terminal: every
// PROGRESS_EVERY one line says how long since the fit began (by the clock, so
// a time the program was stopped by Ctrl-Z is in it, as the line says) and
// how many values of the likelihood it has computed. The tasks of a fit that run side by
// side all count; one of them says the line. The line is not logged (a
// scripted run's screen is no terminal, so no transcript holds it).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "spatial/space_problem.h"

namespace kebo {

inline constexpr auto PROGRESS_EVERY = std::chrono::seconds(10);
// The clock is read once every PROGRESS_LOOK values.
inline constexpr long long PROGRESS_LOOK = 256;

class FitProgress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // SAY: where the line goes; NOW: the clock (the steady clock but in tests).
  explicit FitProgress(std::function<void(const std::string&)> SAY, Clock NOW = std::chrono::steady_clock::now);
  // One value computed.
  void tick();

 private:
  std::function<void(const std::string&)> say_;
  Clock now_;
  std::chrono::steady_clock::time_point start_, next_;
  std::atomic<long long> count_{0};
  std::mutex saying_;
};

// P with every value counted by PROGRESS (when not null), its fresh copies
// too; each value is a safe point where a Ctrl-C stops the fit (every task
// of the fit stops at its own next value).
SpaceProblem with_progress(SpaceProblem P, const std::shared_ptr<FitProgress>& PROGRESS);

}  // namespace kebo
