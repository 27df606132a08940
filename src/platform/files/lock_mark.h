// The one lock primitive of the program: a mark file made with O_EXCL and
// held under an exclusive flock(2) for as long as the lock is held. The mark
// carries a signature, so that a mark a run left when it was killed (signed,
// no longer locked) can be taken over, while a file of the user's that
// happens to bear the mark's name (unsigned), a link, a FIFO or a folder is
// never taken, changed nor removed. The mark is removed when the lock is
// given back; a run that dies gives its lock back with its descriptors.
// Both the locks of files that runs read and rewrite (FileLock) and the
// claims of names chosen for files to come (NameClaim) are such marks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kebo {

class LockMark {
 public:
  LockMark() = default;
  ~LockMark();
  LockMark(LockMark&& other) noexcept;
  LockMark& operator=(LockMark&& other) noexcept;
  LockMark(const LockMark&) = delete;
  LockMark& operator=(const LockMark&) = delete;

  // What one try to take a mark met.
  enum class Outcome {
    Held,       // the mark is this object's: made here, or taken over from a run that was killed
    Busy,       // another holder (of this run or another) has it
    NotOurs,    // the name holds something that is no mark of this program (a user's file, a link, a
                // FIFO, a folder...); it is left as it is
    CannotMake, // no mark can be made there (a folder that cannot be written); errno_of() says why
  };

  // One try, never waiting, to take the mark PATH (giving back what was
  // held). With MAKE false only a mark that a killed run left is taken.
  Outcome take(const std::string& path, bool make = true);
  // The same for the mark LEAF of the folder open as FOLDER (PATH its name
  // with the folder part, as lines show it): the mark is made, checked and
  // removed through that folder's descriptor alone, whatever a path to it
  // leads to meanwhile.
  Outcome take_at(int folder, const std::string& leaf, const std::string& path, bool make = true);
  bool held() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // The system's error of the last CannotMake.
  int error() const { return error_; }
  // Removes the mark (while still locked) and gives the lock back.
  void release();

  // What a mark holds, so that one made by this program is known as such.
  static constexpr std::string_view SIGNATURE = "KEBO lock mark\n";

 private:
  int fd_ = -1;
  int dir_ = -1;  // the folder the mark was made in (held while the mark is)
  int error_ = 0;
  std::string path_, leaf_;
};

// Removes the marks ending in SUFFIX (".taken") in FOLDER ("" for the
// current folder) that runs left when they were killed: signed, no longer
// locked. Returns their names (with the folder part), sorted. A mark that a
// live run holds, and any file that is not a mark, is left alone.
std::vector<std::string> remove_left_marks(const std::string& folder, std::string_view suffix);

}  // namespace kebo
