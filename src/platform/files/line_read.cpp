#include "platform/files/line_read.h"

#include <exception>
#include <istream>
#include <new>
#include <string>

namespace kebo {

namespace {

// What one character taken from a stream buffer met.
enum class Took { Char, End, Error };

// Takes the next character of IN's buffer into C. A read error (a folder
// opened as a file, a failing disk) sets IN's badbit, as the stream's own
// reads do; a failed allocation is no read error and goes on as it is.
Took take(std::istream& in, std::streambuf* buf, int& c) {
  try {
    c = buf->sbumpc();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    in.setstate(std::ios::badbit);
    return Took::Error;
  }
  return c == std::char_traits<char>::eof() ? Took::End : Took::Char;
}

// Passes over what is left of a line whose text could not be held, up to
// and with its line end, keeping nothing: the line is dropped whole, and
// the next read begins at the next line.
void drop_rest_of_line(std::istream& in, std::streambuf* buf) {
  int c = 0;
  for (;;) {
    const Took took = take(in, buf, c);
    if (took == Took::Error) return;
    if (took == Took::End) {
      in.setstate(std::ios::eofbit);
      return;
    }
    if (c == '\n') return;
  }
}

}  // namespace

bool read_text_line(std::istream& in, std::string& line) {
  line.clear();
  // (The sentry flushes the stream tied to IN, and fails on a stream not good.)
  const std::istream::sentry ready(in, /*noskipws=*/true);
  if (!ready) return false;
  std::streambuf* buf = in.rdbuf();
  bool taken = false;  // a character or a line end was taken
  for (;;) {
    int c = 0;
    const Took took = take(in, buf, c);
    if (took == Took::Error) return false;
    if (took == Took::End) {
      in.setstate(std::ios::eofbit);
      break;
    }
    taken = true;
    if (c == '\n') break;
    try {
      line += static_cast<char>(c);
    } catch (const std::bad_alloc&) {
      // No room for the line: it is not taken for the end of the input
      // (as std::getline would have it); the line is dropped whole, and the
      // failure goes to the caller.
      drop_rest_of_line(in, buf);
      throw;
    }
  }
  if (!taken) {
    in.setstate(std::ios::failbit);
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

LineRead read_bounded_line(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  if (!in.good() || buf == nullptr) {
    in.setstate(std::ios::failbit);
    return LineRead::End;
  }
  bool ended = false;  // a line end was met
  for (;;) {
    int c = 0;
    const Took took = take(in, buf, c);
    if (took == Took::Error) return LineRead::End;
    if (took == Took::End) {
      in.setstate(std::ios::eofbit);
      break;
    }
    if (c == '\n') {
      ended = true;
      break;
    }
    line += static_cast<char>(c);
    if (line.size() > limit + 1) return LineRead::TooLong;  // room for the carriage return only
  }
  if (!ended && line.empty()) {
    in.setstate(std::ios::failbit);
    return LineRead::End;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.size() > limit ? LineRead::TooLong : LineRead::Line;
}

}  // namespace kebo
