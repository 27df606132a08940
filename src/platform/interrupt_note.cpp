#include "platform/interrupt_note.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kebo {

namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t LINE_ROOM = 1024;

// The notes, written by the handler with write(2) only.
struct Note {
  std::atomic<bool> held{false};
  char text[LINE_ROOM];
  std::size_t length = 0;
};
Note notes[InterruptNote::MAX_NOTES];
int held_count = 0;
struct sigaction before[std::size(SIGNALS)];
bool installed[std::size(SIGNALS)] = {};

void on_signal(int sig) {
  for (Note& n : notes) {
    if (!n.held.load()) continue;
    ssize_t ignored = ::write(STDOUT_FILENO, n.text, n.length);
    (void)ignored;
  }
  // The signal's earlier handling, then the signal again: it comes when this
  // handler returns.
  for (std::size_t k = 0; k < std::size(SIGNALS); ++k)
    if (SIGNALS[k] == sig) sigaction(sig, &before[k], nullptr);
  ::raise(sig);
}

void install() {
  for (std::size_t k = 0; k < std::size(SIGNALS); ++k) {
    struct sigaction now {};
    if (sigaction(SIGNALS[k], nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction mine {};
    mine.sa_handler = on_signal;
    sigemptyset(&mine.sa_mask);
    for (int s : SIGNALS) sigaddset(&mine.sa_mask, s);
    installed[k] = sigaction(SIGNALS[k], &mine, &before[k]) == 0;
  }
}

void uninstall() {
  for (std::size_t k = 0; k < std::size(SIGNALS); ++k) {
    if (!installed[k]) continue;
    // Put back only what this module put there.
    struct sigaction now {};
    if (sigaction(SIGNALS[k], nullptr, &now) == 0 && now.sa_handler == on_signal)
      sigaction(SIGNALS[k], &before[k], nullptr);
    installed[k] = false;
  }
}

}  // namespace

InterruptNote::InterruptNote(const std::string& line) {
  for (int k = 0; k < MAX_NOTES; ++k) {
    Note& n = notes[k];
    if (n.held.load()) continue;
    const std::size_t length = std::min(line.size(), LINE_ROOM - 1);
    std::memcpy(n.text, line.data(), length);
    n.text[length] = '\n';
    n.length = length + 1;
    slot_ = k;
    if (held_count++ == 0) install();
    n.held.store(true);
    return;
  }
}

InterruptNote::~InterruptNote() {
  if (slot_ < 0) return;
  notes[slot_].held.store(false);
  if (--held_count == 0) uninstall();
}

}  // namespace kebo
