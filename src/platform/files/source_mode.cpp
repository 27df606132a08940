#include "platform/files/source_mode.h"

#include <algorithm>
#include <vector>

namespace kebo {

namespace {

// The permission bits a file of the run may still give.
mode_t allowed = 07777;
// The descriptors of files made new and held open (the log).
std::vector<int>& held_files() {
  static std::vector<int> held;
  return held;
}

}  // namespace

void note_file_read(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return;
  mode_t now = allowed;
  if ((st.st_mode & S_IRGRP) == 0) now &= ~static_cast<mode_t>(S_IRWXG);
  if ((st.st_mode & S_IROTH) == 0) now &= ~static_cast<mode_t>(S_IRWXO);
  if (now == allowed) return;
  allowed = now;
  for (const int fd : held_files()) {
    struct stat made {};
    if (fstat(fd, &made) == 0 && (made.st_mode & 07777) != allowed_mode(made.st_mode & 07777))
      fchmod(fd, allowed_mode(made.st_mode & 07777));
  }
}

mode_t allowed_mode(mode_t mode) { return mode & allowed; }

void hold_made_file(int fd) {
  if (fd >= 0) held_files().push_back(fd);
}

void release_made_file(int fd) {
  std::vector<int>& held = held_files();
  held.erase(std::remove(held.begin(), held.end(), fd), held.end());
}

void forget_files_read() { allowed = 07777; }

}  // namespace kebo
