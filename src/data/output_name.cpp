#include "data/output_name.h"

#include <cerrno>
#include <utility>

#include "console/messages.h"
#include "data/logfile.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"

namespace kebo {

namespace {

constexpr int COUNTER_END = 29;  // the M of AM or PM in an output name
constexpr int COUNTER_LEFTMOST = 25;
constexpr int NAME_TEST_FAILED = 189;

}  // namespace

bool CLAIMNONLOG(std::string_view PROGWORD, std::string_view EXT, std::string& NAME, NameClaim& CLAIM,
                 ResolvedName* LOOK) {
  CLAIM.release();
  const std::string base = output_file_name(PROGWORD, EXT, clock_now());
  std::string candidate = base;
  for (int counter = 1;; ++counter) {
    // One look judges the name: the file is later written through it, so a
    // file that appears at the name after it is kept, not replaced.
    ResolvedName look = resolve_name(candidate);
    const bool failed = look.kind() == WrittenFile::Kind::Failed && look.found().error != ENOENT &&
                        look.found().error != ENOTDIR;
    const bool used = look.kind() == WrittenFile::Kind::File || look.kind() == WrittenFile::Kind::NotAFile;
    if (failed) {
      NAME.clear();
      bool ierr = false;
      ERRMESS(NAME_TEST_FAILED, ierr);
      return false;
    }
    if (!used) {
      const NameClaim::Outcome got = CLAIM.claim(candidate);
      if (got != NameClaim::Outcome::Taken) {
        NAME = candidate;
        if (LOOK != nullptr) *LOOK = std::move(look);
        return true;
      }
    }
    const std::string digits = std::to_string(counter);
    const int start = COUNTER_END - static_cast<int>(digits.size()) + 1;
    if (start < COUNTER_LEFTMOST) {
      NAME.clear();
      con().both(free_form("Too many current files with this name!"));
      return false;
    }
    candidate = base;
    candidate.replace(static_cast<std::size_t>(start - 1), digits.size(), digits);
  }
}

}  // namespace kebo
