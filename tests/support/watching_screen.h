// A screen for a whole run in process that keeps what it is shown and tells
// a test's watch of it after each write, so that the test can act at a
// chosen moment of the dialogue: raise a signal (a Ctrl-C, an end asked of
// the run) once a line is shown, or make an allocation fail from there on.
#pragma once

#include <signal.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>

namespace kebo::testing {

class WatchingScreen : public std::streambuf {
 public:
  // WATCH is called with the whole text shown so far after each write.
  // RESERVE: room for that much text taken at once (for a watch whose test
  // counts the run's allocations).
  explicit WatchingScreen(std::function<void(const std::string&)> watch, std::size_t reserve = 0)
      : watch_(std::move(watch)) {
    text_.reserve(reserve);
  }
  const std::string& text() const { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      text_ += traits_type::to_char_type(c);
      watch_(text_);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    watch_(text_);
    return n;
  }

 private:
  std::function<void(const std::string&)> watch_;
  std::string text_;
};

// A watch that raises the signal SIG once, when the text shown first
// satisfies WHEN.
inline std::function<void(const std::string&)> raise_once(int SIG, std::function<bool(const std::string&)> when) {
  auto raised = std::make_shared<bool>(false);
  return [SIG, when = std::move(when), raised](const std::string& text) {
    if (*raised || !when(text)) return;
    *raised = true;
    raise(SIG);
  };
}

}  // namespace kebo::testing
