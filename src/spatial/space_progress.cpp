#include "spatial/space_progress.h"

#include <utility>

#include "platform/edit_list.h"
#include "platform/interrupt_note.h"

namespace kebo {

FitProgress::FitProgress(std::function<void(const std::string&)> SAY, Clock NOW)
    : say_(std::move(SAY)), now_(std::move(NOW)), start_(now_()), next_(start_ + PROGRESS_EVERY) {}

void FitProgress::tick() {
  const long long count = count_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (count % PROGRESS_LOOK != 0) return;
  // A task that finds another saying the line goes on without waiting.
  std::unique_lock<std::mutex> lock(saying_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const auto now = now_();
  if (now < next_) return;
  next_ = now + PROGRESS_EVERY;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - start_).count();
  // The time is the clock's since the fit began: a time KEBO was stopped
  // (Ctrl-Z) counts too, and the line says so.
  say_(free_form("Still fitting:", static_cast<long long>(seconds),
                 "s since the fit began (time stopped by Ctrl-Z included),", count,
                 "values of the likelihood computed."));
}

SpaceProblem with_progress(SpaceProblem P, const std::shared_ptr<FitProgress>& PROGRESS) {
  P.value = [value = std::move(P.value), PROGRESS](const double* x) {
    interruption_point();
    if (PROGRESS) PROGRESS->tick();
    return value(x);
  };
  if (P.fresh) {
    P.fresh = [fresh = std::move(P.fresh), PROGRESS] { return with_progress(fresh(), PROGRESS); };
  }
  if (P.plain_sums) {
    P.plain_sums = [plain = std::move(P.plain_sums), PROGRESS] { return with_progress(plain(), PROGRESS); };
  }
  return P;
}

}  // namespace kebo
