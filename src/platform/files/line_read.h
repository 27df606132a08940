// Text lines read from files: line ends and carriage returns removed, and a
// reader that never takes more than a bounded line.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace kebo {

// Reads one line of a text file (or one typed line) without its line end; a
// trailing carriage return is removed as well. False at end of file, and at a
// read error (the stream's badbit set). A line that cannot be held (no memory
// for it) is no end of file: the rest of it is passed over up to its line
// end and std::bad_alloc goes to the caller, so that the next read begins at
// the next line.
bool read_text_line(std::istream& in, std::string& line);

// What read_bounded_line met.
enum class LineRead { Line, End, TooLong };

// Reads one line as read_text_line does, but never more than `limit`
// characters of it (a trailing carriage return not counted): a longer line
// gives TooLong after limit + 2 characters were taken, so that input without
// line ends (a device) cannot be read for ever; `line` then holds what was
// taken. End at end of file, and at a read error (the stream's badbit set);
// a failed allocation goes to the caller as std::bad_alloc.
LineRead read_bounded_line(std::istream& in, std::string& line, std::size_t limit);

}  // namespace kebo
