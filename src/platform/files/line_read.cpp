#include "platform/files/line_read.h"

#include <exception>
#include <istream>
#include <string>

namespace kebo {

bool read_text_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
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
    try {
      c = buf->sbumpc();
    } catch (const std::exception&) {  // a read error (a folder opened as a file): as the stream's own reads do
      in.setstate(std::ios::badbit);
      return LineRead::End;
    }
    if (c == std::char_traits<char>::eof()) {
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
