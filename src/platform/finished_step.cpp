/*
 * Passes each finished step to the newest living keeper through one shared pointer.
 */
#include "platform/finished_step.h"

#include <utility>

namespace kebo {

namespace {

StepKeeper*& current_keeper() {
  static StepKeeper* keeper = nullptr;
  return keeper;
}

}  // namespace

StepKeeper::StepKeeper(std::function<void(FinishedStep)> KEEP) : keep_(std::move(KEEP)), before_(current_keeper()) {
  current_keeper() = this;
}

// Keepers must end in reverse order of making, or the pointer outlives its keeper.
StepKeeper::~StepKeeper() { current_keeper() = before_; }

void step_finished(FinishedStep STEP) {
  if (const StepKeeper* k = current_keeper(); k != nullptr) k->keep(STEP);
}

}  // namespace kebo
