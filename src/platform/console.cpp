#include "platform/console.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <istream>
#include <new>
#include <ostream>

#include "platform/files/files.h"
#include "platform/files/new_file.h"
#include "platform/interrupt_note.h"
#include "platform/terminal.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {
Console* current = nullptr;
}  // namespace

Console::Console(std::istream& in, std::ostream& screen, bool terminal)
    : in_(in), screen_(screen), terminal_(terminal) {}

Console::~Console() { flush(); }

void Console::attach_log(std::unique_ptr<std::ostream> log, std::string name) {
  close_log();
  owned_log_ = std::move(log);
  log_ = owned_log_.get();
  log_name_ = std::move(name);
  log_failed_ = false;
}

void Console::attach_log(std::ostream& log) {
  close_log();
  log_ = &log;
  log_name_.clear();
  log_failed_ = false;
}

void Console::check_log() {
  if (log_ == nullptr || log_failed_ || !log_->fail()) return;
  log_failed_ = true;
  const std::string name = log_name_.empty() ? std::string() : log_name_ + " ";
  screen(" The log file " + name + "could not be written from here on.");
}

void Console::close_log() {
  if (log_) {
    log_->flush();
    // A file's last bytes reach it when it is closed.
    if (auto* file = dynamic_cast<std::ofstream*>(log_)) file->close();
    if (auto* made = dynamic_cast<NewFile*>(log_)) made->close();
    check_log();
  }
  log_ = nullptr;
  owned_log_.reset();
}

void Console::screen(std::string_view line) {
  screen_ << line << '\n';
  screen_line_open_ = false;
}

void Console::screen_open(std::string_view text) {
  screen_ << text;
  if (!text.empty()) screen_line_open_ = text.back() != '\n';
}

void Console::end_screen_line() {
  if (screen_line_open_) screen(std::string_view());
}

void Console::log(std::string_view line) {
  if (!log_) return;
  *log_ << line << '\n';
  check_log();
}

void Console::log_open(std::string_view text) {
  if (!log_) return;
  *log_ << text;
  check_log();
}

void Console::both(std::string_view line) {
  screen(line);
  log(line);
}

void Console::log_then_screen(std::string_view line) {
  log(line);
  screen(line);
}

namespace {
template <class Write, class WriteOpen>
void put_lines(const EditOutput& out, Write write, WriteOpen write_open) {
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    if (out.open && i + 1 == out.lines.size()) {
      write_open(out.lines[i]);
    } else {
      write(out.lines[i]);
    }
  }
}
}  // namespace

void Console::screen(const EditOutput& out) {
  put_lines(
      out, [this](std::string_view l) { screen(l); }, [this](std::string_view l) { screen_open(l); });
}

void Console::log(const EditOutput& out) {
  put_lines(
      out, [this](std::string_view l) { log(l); }, [this](std::string_view l) { log_open(l); });
}

void Console::both(const EditOutput& out) {
  screen(out);
  log(out);
}

void Console::log_then_screen(const EditOutput& out) {
  log(out);
  screen(out);
}

std::string Console::read_line() {
  flush();
  // A Ctrl-C typed since the last safe point stops the command here.
  interruption_point();
  // At a terminal, the read waits for a line or a signal, whichever comes
  // first: a Ctrl-C that came just before the read still stops it.
  if (reads_standard_input() && isatty(STDIN_FILENO) == 1) {
    wait_for_input(STDIN_FILENO);
    interruption_point();
  }
  std::string line;
  bool read = false;
  try {
    read = read_text_line(in_, line);
  } catch (const std::bad_alloc&) {
    // No room for the line typed: it was dropped whole (its line end taken,
    // so that the next read begins at the next line), and the failed
    // allocation goes to the caller, which says it; never the end of input.
    screen_line_open_ = false;
    throw;
  }
  if (!read) {
    // A read broken off by a signal is no end of input.
    if (interrupt_pending()) {
      recover_streams();
      interruption_point();
    }
    throw InputEnded();
  }
  screen_line_open_ = false;  // at a terminal the answer's Enter ended the line
  return line;
}

std::string Console::read_text(int width) { return padded(read_line(), width); }

char Console::read_char() {
  std::string line = read_line();
  return line.empty() ? ' ' : line[0];
}

void Console::pause(std::string_view prompt) {
  screen_open(prompt);
  read_line();
}

void Console::play(std::span<const Tone> tones) {
  last_alarm_.assign(tones.begin(), tones.end());
  tones_played_ += static_cast<long>(tones.size());
  if (terminal_ && !tones.empty()) screen_ << '\a' << std::flush;
}

void Console::recover_streams() {
  in_.clear();
  screen_.clear();
  if (&in_ == &std::cin) std::clearerr(stdin);
  if (&screen_ == &std::cout) std::clearerr(stdout);
}

bool Console::reads_standard_input() const { return &in_ == &std::cin; }

void Console::flush() {
  screen_.flush();
  if (log_) {
    log_->flush();
    check_log();
  }
}

Console& con() {
  if (!current) {
    static Console terminal_console(std::cin, std::cout, screen_is_terminal());
    current = &terminal_console;
  }
  return *current;
}

ScopedConsole::ScopedConsole(Console& c) : previous_(&con()) { current = &c; }

ScopedConsole::~ScopedConsole() { current = previous_; }

ScriptConsole::ScriptConsole(std::string input)
    : in_(std::move(input)), console_(in_, screen_, false), scope_(console_) {
  console_.attach_log(log_);
}

void ScriptConsole::clear_output() {
  screen_.str("");
  log_.str("");
}

std::vector<std::string> ScriptConsole::split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace kebo
