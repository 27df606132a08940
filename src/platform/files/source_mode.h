// How widely the files this run makes may be read. What the run writes (a
// saved data file, a result file, an imported matrix, the log) holds what it
// read; so no file it makes or replaces may be read by more users than the
// files it read. Each regular file read narrows the bits the run's files may
// give: the group's when the group could not read it, the others' when the
// others could not. The owner's bits are never taken away.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace kebo {

// A regular file whose status is ST was read: the files the run makes or
// replaces from now on, and the files it holds open made new (the log), are
// readable by no one it was not readable by.
void note_file_read(const struct stat& st);

// MODE (permission bits, with any set-id or sticky bits) as far as what the
// run has read allows: the group's or the others' bits cleared where a file
// read kept them out.
mode_t allowed_mode(mode_t mode);

// A file the run made new and keeps open (its descriptor): narrowed with
// every later read until it is no longer held.
void hold_made_file(int fd);
void release_made_file(int fd);

// Back to nothing read (for tests).
void forget_files_read();

}  // namespace kebo
