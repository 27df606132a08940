// The console: the three streams of the dialogue (typed input, the screen and
// the log file) behind one object. Every byte the program shows, logs or reads
// goes through the current console, reached with con().
#pragma once

#include <exception>
#include <iosfwd>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/edit_list.h"

namespace kebo {

// Thrown by a read at end of input. It unwinds the whole dialogue and is
// caught only by the main program, which ends the run.
class InputEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "end of input"; }
};

// A tone of an alarm: frequency in hertz and duration in milliseconds.
struct Tone {
  int hz;
  int ms;
};

class Console {
 public:
  // `terminal`: the screen is a terminal, so alarms ring its bell.
  Console(std::istream& in, std::ostream& screen, bool terminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The log. Until one is attached, log output is dropped. The log is checked
  // after every write and when it is closed: the first time a write fails,
  // one screen line says " The log file <name> could not be written from
  // here on." and the dialogue goes on.
  void attach_log(std::unique_ptr<std::ostream> log, std::string name = {});  // the console owns it
  void attach_log(std::ostream& log);                                         // the caller owns it
  void close_log();
  bool log_failed() const { return log_failed_; }
  bool has_log() const { return log_ != nullptr; }

  // Whole lines (a line end is added) and open lines (none is added).
  void screen(std::string_view line);
  void screen_open(std::string_view text);
  void log(std::string_view line);
  void log_open(std::string_view text);
  void both(std::string_view line);             // screen, then log
  void log_then_screen(std::string_view line);  // log, then screen
  // Ends the screen's current line when an open line (a prompt or a row of
  // progress marks) left it unfinished and no answer was read after it (at a
  // terminal the answer's Enter ends the line); otherwise writes nothing.
  void end_screen_line();

  // The lines of an edit list; the last one stays open when the list ended with $.
  void screen(const EditOutput& out);
  void log(const EditOutput& out);
  void both(const EditOutput& out);
  void log_then_screen(const EditOutput& out);

  // One typed line without its line end (a trailing carriage return is
  // removed too). Throws InputEnded at end of input; Interrupted or RunEnded
  // (platform/interrupt_note.h) when a Ctrl-C or an end of the run is
  // pending, or a signal broke the read off; std::bad_alloc where the line
  // could not be held, the line then dropped whole (the next read takes the
  // next line).
  std::string read_line();
  // A typed line cut or blank-padded to `width` characters.
  std::string read_text(int width);
  // The first character of a typed line (the whole line is consumed); a blank
  // for an empty line.
  char read_char();
  // Writes `prompt` to the screen only, reads one line and ignores it.
  void pause(std::string_view prompt);

  // Sounds one alarm: a sequence of tones. On a terminal it rings the bell
  // once; otherwise it is silent. Nothing waits for the tones.
  void play(std::span<const Tone> tones);
  long tones_played() const { return tones_played_; }
  const std::vector<Tone>& last_alarm() const { return last_alarm_; }

  bool is_terminal() const { return terminal_; }
  // Whether the typed lines come from the program's standard input.
  bool reads_standard_input() const;
  // The streams' error states cleared after a signal broke a read or a
  // write off.
  void recover_streams();
  void flush();

 private:
  std::istream& in_;
  std::ostream& screen_;
  std::ostream* log_ = nullptr;
  std::unique_ptr<std::ostream> owned_log_;
  std::string log_name_;
  bool log_failed_ = false;  // a write to the log failed, and the screen said so
  void check_log();
  bool terminal_;
  bool screen_line_open_ = false;  // the last screen output left its line unfinished
  long tones_played_ = 0;
  std::vector<Tone> last_alarm_;
};

// The current console: the terminal (standard input and output) unless a
// test or scripted run has installed another.
Console& con();

// Installs `c` as the current console for the lifetime of this object.
class ScopedConsole {
 public:
  explicit ScopedConsole(Console& c);
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;

 private:
  Console* previous_;
};

// A console over strings, for tests: typed lines come from `input`, and the
// screen and log are kept in memory. It is the current console while it lives.
class ScriptConsole {
 public:
  explicit ScriptConsole(std::string input = "");
  ScriptConsole(const ScriptConsole&) = delete;
  ScriptConsole& operator=(const ScriptConsole&) = delete;

  std::string screen_text() const { return screen_.str(); }
  std::string log_text() const { return log_.str(); }
  // The text split at line ends; an open last line is kept as the last entry.
  std::vector<std::string> screen_lines() const { return split_lines(screen_.str()); }
  std::vector<std::string> log_lines() const { return split_lines(log_.str()); }
  void clear_output();
  Console& console() { return console_; }

  static std::vector<std::string> split_lines(const std::string& text);

 private:
  std::istringstream in_;
  std::ostringstream screen_;
  std::ostringstream log_;
  Console console_;
  ScopedConsole scope_;
};

}  // namespace kebo
