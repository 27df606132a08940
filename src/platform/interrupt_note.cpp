#include "platform/interrupt_note.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/foreground_group.h"
#include "platform/terminal.h"

namespace kebo {

namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t LINE_ROOM = 1024;
constexpr std::size_t PATH_ROOM = 4096;
constexpr long long NANOSECONDS = 1000000000LL;

// The notes, read by the handlers with async-signal-safe calls only.
struct Note {
  std::atomic<bool> held{false};
  std::atomic<bool> kept{false};
  char text[LINE_ROOM];
  std::size_t length = 0;
  char temporary[PATH_ROOM];  // the temporary's name in its folder; empty: the line is always said
  int folder = -1, file = -1;  // copies of the descriptors of the temporary's folder and file
};
Note notes[InterruptNote::MAX_NOTES];
int held_count = 0;

// What the signals asked, while a watch lives.
std::atomic<bool> watching{false};
std::atomic<bool> stop_pending{false};
std::atomic<int> end_signal{0};
std::atomic<long long> last_interrupt{0};  // monotonic nanoseconds of the last Ctrl-C that stopped

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<long long>::is_always_lock_free);

struct sigaction before[std::size(SIGNALS)];
bool installed[std::size(SIGNALS)] = {};

// The handling of SIGXFSZ before the watch set it aside, and whether it did.
struct sigaction file_size_before {};
bool file_size_set_aside = false;

void put(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

// The notes' lines, and the temporaries that hold nothing worth keeping
// removed: each only while its name still holds the very file the note
// holds open (looked at without following a link), as the ordinary end
// removes it.
void settle_notes() {
  for (Note& n : notes) {
    if (!n.held.load()) continue;
    if (n.temporary[0] != '\0' && !n.kept.load()) {
      struct stat open_st {}, named {};
      if (n.folder >= 0 && n.file >= 0 && ::fstat(n.file, &open_st) == 0 &&
          ::fstatat(n.folder, n.temporary, &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) &&
          named.st_dev == open_st.st_dev && named.st_ino == open_st.st_ino)
        ::unlinkat(n.folder, n.temporary, 0);
      continue;
    }
    put(n.text, n.length);
  }
}

long long monotonic_now() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * NANOSECONDS + t.tv_nsec;
}

int signal_index(int sig) {
  for (std::size_t k = 0; k < std::size(SIGNALS); ++k)
    if (SIGNALS[k] == sig) return static_cast<int>(k);
  return -1;
}

// The end at once: what the notes say, the terminal given back, and the
// signal again with its earlier handling (it comes when the handler returns).
void end_at_once(int sig) {
  static constexpr char LINE[] = "\n KEBO ended at once: changes not saved are lost, and the log ends before this.\n";
  leave_picture_now();  // a picture up: the notes and the line go to the dialogue's screen
  settle_notes();
  put(LINE, sizeof LINE - 1);
  give_terminal_back_now();
  const int k = signal_index(sig);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, k >= 0 && installed[k] && before[k].sa_handler != SIG_IGN ? &before[k] : &fallback, nullptr);
  ::raise(sig);
}

void on_watched_signal(int sig) {
  const int saved_errno = errno;
  const int asked = end_signal.load();
  // A hang-up is often told twice (by the terminal and by the shell).
  if (asked != 0 && !(sig == SIGHUP && asked == SIGHUP)) {
    end_at_once(sig);
    errno = saved_errno;
    return;
  }
  if (sig == SIGINT) {
    const long long now = monotonic_now();
    const long long last = last_interrupt.load();
    if (last != 0 && now - last < STOP_TWICE_SECONDS * NANOSECONDS) {
      end_signal.store(SIGINT);
    } else {
      last_interrupt.store(now);
      stop_pending.store(true);
    }
  } else {
    end_signal.store(sig);
  }
  errno = saved_errno;
}

// Without a watch: the notes, then the signal with its earlier handling.
void on_noted_signal(int sig) {
  settle_notes();
  const int k = signal_index(sig);
  if (k >= 0) sigaction(sig, &before[k], nullptr);
  ::raise(sig);
}

void install(void (*handler)(int)) {
  for (std::size_t k = 0; k < std::size(SIGNALS); ++k) {
    struct sigaction now {};
    if (sigaction(SIGNALS[k], nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction mine {};
    mine.sa_handler = handler;
    sigemptyset(&mine.sa_mask);
    for (int s : SIGNALS) sigaddset(&mine.sa_mask, s);
    // No SA_RESTART: a read at a question is broken off by the signal.
    installed[k] = sigaction(SIGNALS[k], &mine, &before[k]) == 0;
  }
}

void uninstall(void (*handler)(int)) {
  for (std::size_t k = 0; k < std::size(SIGNALS); ++k) {
    if (!installed[k]) continue;
    // Put back only what this module put there.
    struct sigaction now {};
    if (sigaction(SIGNALS[k], nullptr, &now) == 0 && now.sa_handler == handler)
      sigaction(SIGNALS[k], &before[k], nullptr);
    installed[k] = false;
  }
}

}  // namespace

std::string RunEnded::cause() const {
  switch (signal_) {
    case SIGINT:
      return "Ctrl-C typed twice";
    case SIGTERM:
      return "a termination request (SIGTERM)";
    case SIGHUP:
      return "a hang-up (SIGHUP)";
    default:
      return "signal " + std::to_string(signal_);
  }
}

InterruptWatch::InterruptWatch() {
  if (watching.load()) return;
  mine_ = true;
  stop_pending.store(false);
  end_signal.store(0);
  last_interrupt.store(0);
  // Handlers of notes made before the watch give way to the watch's.
  if (held_count > 0) uninstall(on_noted_signal);
  install(on_watched_signal);
  // A write past a file-size limit (ulimit -f) fails (EFBIG) instead of
  // ending the run, so that each writer says which file it could not write
  // and the data in memory are kept.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  file_size_set_aside = sigaction(SIGXFSZ, &ignore, &file_size_before) == 0 && file_size_before.sa_handler != SIG_IGN;
  watching.store(true);
}

InterruptWatch::~InterruptWatch() {
  if (!mine_) return;
  uninstall(on_watched_signal);
  if (file_size_set_aside) sigaction(SIGXFSZ, &file_size_before, nullptr);
  file_size_set_aside = false;
  watching.store(false);
  stop_pending.store(false);
  end_signal.store(0);
  if (held_count > 0) install(on_noted_signal);
}

bool InterruptWatch::active() { return watching.load(); }

bool file_size_signal_set_aside() { return file_size_set_aside; }

void interruption_point() {
  if (!watching.load(std::memory_order_relaxed)) return;
  if (const int sig = end_signal.load(); sig != 0) throw RunEnded(sig);
  if (stop_pending.load(std::memory_order_relaxed)) throw Interrupted();
}

bool interrupt_pending() { return stop_pending.load() || end_signal.load() != 0; }

void interrupt_handled() { stop_pending.store(false); }

namespace {
BeforeWait before_wait = nullptr;
}  // namespace

BeforeWait set_before_wait(BeforeWait before) { return std::exchange(before_wait, before); }

void wait_for_input(int FD) {
  if (!watching.load()) return;
  sigset_t watched, was;
  sigemptyset(&watched);
  for (const int sig : SIGNALS) sigaddset(&watched, sig);
  if (pthread_sigmask(SIG_BLOCK, &watched, &was) != 0) return;
  if (!interrupt_pending()) {
    if (before_wait != nullptr) before_wait();
    // ppoll lets the signals in only while it waits: a signal held back
    // since the look ends the wait at once.
    struct pollfd in {FD, POLLIN, 0};
    ppoll(&in, 1, nullptr, &was);
  }
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

void simulate_signal(int SIGNAL) {
  if (watching.load()) on_watched_signal(SIGNAL);
}

SignalsHeldBack::SignalsHeldBack() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : SIGNALS) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeldBack::~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

InterruptNote::InterruptNote(const std::string& line) : InterruptNote(line, -1, {}, -1) {}

InterruptNote::InterruptNote(const std::string& line, int FOLDER, const std::string& LEAF, int FILE) {
  if (LEAF.size() >= PATH_ROOM) return;
  for (int k = 0; k < MAX_NOTES; ++k) {
    Note& n = notes[k];
    if (n.held.load()) continue;
    const std::size_t length = std::min(line.size(), LINE_ROOM - 1);
    std::memcpy(n.text, line.data(), length);
    n.text[length] = '\n';
    n.length = length + 1;
    std::memcpy(n.temporary, LEAF.c_str(), LEAF.size() + 1);
    // Copies of the descriptors, held for as long as the note: the handler
    // compares the name with the very file.
    n.folder = LEAF.empty() || FOLDER < 0 ? -1 : fcntl(FOLDER, F_DUPFD_CLOEXEC, 0);
    n.file = n.folder < 0 || FILE < 0 ? -1 : fcntl(FILE, F_DUPFD_CLOEXEC, 0);
    n.kept.store(false);
    slot_ = k;
    if (held_count++ == 0 && !watching.load()) install(on_noted_signal);
    n.held.store(true);
    return;
  }
}

InterruptNote::~InterruptNote() {
  if (slot_ < 0) return;
  Note& n = notes[slot_];
  n.held.store(false);
  for (int* fd : {&n.folder, &n.file}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (--held_count == 0 && !watching.load()) uninstall(on_noted_signal);
}

void InterruptNote::keep() {
  if (slot_ >= 0) notes[slot_].kept.store(true);
}

}  // namespace kebo
