// A claim on a file name that a command chooses when it starts and writes
// only when it ends (a result file named by the time of day): a mark file
// beside the name, made with O_EXCL, so that of two runs that choose in one
// folder at once only one gets the name, and the other chooses again. The
// claim holds a lock on its mark for as long as it is held, and the mark is
// removed when the claim is given back (the command has written its file, or
// ended without it). A run that is killed leaves its mark but not its lock:
// such a mark holds no name, and the next claim of that name takes it over.
#pragma once

#include <string>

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
    Taken,    // a mark of that name is held by another claim (this run's or another's)
    NoMark,   // no mark can be made there (a folder that cannot be written)
  };

  // Claims NAME (giving back what was held). Only a mark made here counts.
  Outcome claim(const std::string& name);
  bool held() const { return !mark_.empty(); }
  // Removes the mark.
  void release();

 private:
  std::string mark_;
  int fd_ = -1;  // the mark, locked while the claim is held
};

}  // namespace kebo
