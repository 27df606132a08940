#include "platform/files/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/files/write_steps.h"

namespace kebo {

namespace fs = std::filesystem;
using write_steps::kept_of;
using write_steps::temporary_of;

namespace {

// Whether a temporary is open in a run that is writing it (it holds its lock).
bool being_written(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// Whether PATH is, itself and not through a link, a text a write of this
// user's may have kept: a regular file of the running user's. Anything else
// bearing the mark (a link, a folder, a FIFO, another user's file) is no
// text this program kept.
bool kept_by_this_user(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// The names in FOLDER that MARKED takes (with the folder part), sorted; with
// LIVE, also those a run is writing now.
template <class Marked>
std::vector<std::string> marked_in(const fs::path& folder, const std::string& stem, Marked marked, bool live) {
  std::vector<std::string> found;
  // Listed by readdir: the standard library's folder listing fails inside
  // code that may not throw when memory runs out, which would end the run
  // by terminate. The folder is closed however the listing ends.
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return found;
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, closedir);
  while (const dirent* e = readdir(listing)) {
    const std::string leaf = e->d_name;
    if (leaf == "." || leaf == ".." || !marked(leaf, stem)) continue;
    const std::string path = folder.empty() ? leaf : (folder / leaf).string();
    if (live ? kept_by_this_user(path) : !being_written(path)) found.push_back(path);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> temporaries_in(const fs::path& folder, const std::string& stem) {
  return marked_in(folder, stem, temporary_of, /*live=*/false);
}

}  // namespace

std::vector<std::string> leftover_temporaries(const std::string& name) {
  const fs::path p(name);
  const std::string stem = p.filename().string();
  if (stem.empty()) return {};
  return temporaries_in(p.parent_path(), stem);
}

std::vector<std::string> leftover_temporaries_in(const std::string& folder) { return temporaries_in(folder, {}); }

std::vector<std::string> kept_texts(const std::string& name) {
  const fs::path p(name);
  const std::string stem = p.filename().string();
  if (stem.empty()) return {};
  return marked_in(p.parent_path(), stem, kept_of, /*live=*/true);
}

std::vector<std::string> kept_texts_in(const std::string& folder) {
  return marked_in(fs::path(folder), {}, kept_of, /*live=*/true);
}

std::string swap_scratch_line(const std::string& SCRATCH, const std::string& FIRST) {
  return SCRATCH + " was left by a restore (STRUCTURE R) that did not finish: it holds what " + FIRST +
         " held then; R swaps no menus while it is there.";
}

}  // namespace kebo
