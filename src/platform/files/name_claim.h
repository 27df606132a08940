// A claim on a file name that a command chooses when it starts and writes
// only when it ends (a result file named by the time of day): a lock mark
// (lock_mark.h) beside the name, "NAME.taken", so that of two runs that
// choose in one folder at once only one gets the name, and the other chooses
// again. The mark is removed when the claim is given back (the command has
// written its file, or ended without it). A run that is killed leaves its
// mark but not its lock: such a mark holds no name, the next claim of that
// name takes it over, and the next load removes it (remove_left_claims). A
// file of the user's that bears a mark's name is never taken nor removed.
#pragma once

#include <string>
#include <vector>

#include "platform/files/lock_mark.h"

namespace kebo {

class NameClaim {
 public:
  NameClaim() = default;
  ~NameClaim();
  NameClaim(NameClaim&& other) noexcept;
  NameClaim& operator=(NameClaim&& other) noexcept;
  NameClaim(const NameClaim&) = delete;
  NameClaim& operator=(const NameClaim&) = delete;

  // The mark of NAME: NAME followed by ".taken".
  static std::string mark_of(const std::string& name);

  // What an attempt to claim a name met.
  enum class Outcome {
    Claimed,  // the mark was made: the name is this claim's
    Taken,    // a mark of that name is held by another claim (this run's or another's), or a file that
              // is no mark bears its name
    NoMark,   // no mark can be made there (a folder that cannot be written)
  };

  // Claims NAME (giving back what was held). Only a mark made here counts.
  Outcome claim(const std::string& name);
  bool held() const { return mark_.held(); }
  // Removes the mark.
  void release();

 private:
  LockMark mark_;
};

// Removes the claim marks ("NAME.taken") in FOLDER ("" for the current
// folder) that runs left when they were killed; returns their names, sorted.
std::vector<std::string> remove_left_claims(const std::string& folder);

}  // namespace kebo
