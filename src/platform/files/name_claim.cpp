/*
 * Maps claims on file names to lock marks beside them, leaving locking, takeover and removal to
 * LockMark.
 */
#include "platform/files/name_claim.h"

#include <utility>

namespace kebo {

namespace {

// Shared by making and sweeping: were the two to differ, marks of killed runs would never be
// found.
constexpr std::string_view MARK_SUFFIX = ".taken";

}  // namespace

NameClaim::~NameClaim() { release(); }

NameClaim::NameClaim(NameClaim&& other) noexcept : mark_(std::move(other.mark_)) {}

NameClaim& NameClaim::operator=(NameClaim&& other) noexcept {
  if (this != &other) mark_ = std::move(other.mark_);
  return *this;
}

std::string NameClaim::mark_of(const std::string& name) { return name + std::string(MARK_SUFFIX); }

NameClaim::Outcome NameClaim::claim(const std::string& name) {
  // With "a.txt" the mark tried is "a.txt.taken"; "a.txt" itself is not looked at.
  switch (mark_.take(mark_of(name))) {
    case LockMark::Outcome::Held:
      return Outcome::Claimed;
    case LockMark::Outcome::CannotMake:
      return Outcome::NoMark;
    // Either way the name is unavailable, so the caller need only choose another.
    case LockMark::Outcome::Busy:
    case LockMark::Outcome::NotOurs:
      break;
  }
  return Outcome::Taken;
}

void NameClaim::release() { mark_.release(); }

std::vector<std::string> remove_left_claims(const std::string& folder) {
  return remove_left_marks(folder, MARK_SUFFIX);
}

}  // namespace kebo
