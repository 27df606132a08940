// A screen for a whole run in process that keeps what it is shown and
// raises a signal once what it was shown satisfies a test's condition: a
// Ctrl-C (SIGINT), or an end asked of the run (SIGTERM, SIGHUP), as a user
// or the system sends it at that moment.
#pragma once

#include <signal.h>

#include <functional>
#include <streambuf>
#include <string>
#include <utility>

namespace kebo::testing {

class SignalScreen : public std::streambuf {
 public:
  SignalScreen(int SIG, std::function<bool(const std::string&)> when) : signal_(SIG), when_(std::move(when)) {}
  const std::string& text() const { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      text_ += traits_type::to_char_type(c);
      check();
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    check();
    return n;
  }

 private:
  void check() {
    if (raised_ || !when_(text_)) return;
    raised_ = true;
    raise(signal_);
  }
  int signal_;
  std::function<bool(const std::string&)> when_;
  std::string text_;
  bool raised_ = false;
};

}  // namespace kebo::testing
