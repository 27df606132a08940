// Text helpers and the free-format tokenizer that every folder shares:
// blank padding, trailing-blank trimming, upper-casing (the letters a to z
// only), lists as a sentence gives them, and the items of the program's free-format files (data, settings
// and node-names files).
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace kebo {

// `s` cut or blank-padded to `width` characters (a width below 0 is 0).
std::string padded(std::string_view s, int width);

// `s` without its trailing blanks.
std::string trimmed(std::string_view s);

// The length of `s` without its trailing blanks.
int trimmed_length(std::string_view s);

// The character at position i (from 1); a blank beyond the text.
char char_at(std::string_view s, int i);

// True when `name` is one item of the free-format files: not empty and
// without a blank or a TAB, so that it reads back as itself from a names line.
bool is_one_word(std::string_view name);

// True when `s` begins with `prefix` exactly (case counts).
bool starts_with(std::string_view s, std::string_view prefix);

// `c` upper-cased when it is one of the letters a to z; any other character
// as it is.
char upper_char(char c);

// `s` with the letters a to z upper-cased.
std::string upper(std::string_view s);

// ITEMS as a sentence lists them: "A", "A and B", "A, B and C".
std::string and_joined(const std::vector<std::string>& items);
// The same for numbers: "1, 2 and 5".
std::string and_joined(const std::vector<int>& numbers);

// `s` as a line may show it: each control character (bytes 0 to 31 and 127,
// and the C1 controls U+0080 to U+009F written in UTF-8), each character
// that shows nothing where it stands (a byte-order mark, a zero-width
// space, a mark or override of writing direction, a soft hyphen) and each
// byte that is not part of a UTF-8 character written as \xNN (two
// upper-case hex digits a byte), so that no escape sequence reaches a
// terminal and nothing hides in a line; a backslash is written as \\. Text
// without any of these comes back as it is.
std::string shown_escaped(std::string_view s);

// Whether `s` holds a control character or a byte that is no part of a
// UTF-8 character, which shown_escaped writes escaped (a character that
// shows nothing is shown escaped too, but counts as no control character:
// a name may hold one).
bool has_control_characters(std::string_view s);

// How a free-format file separates its items. Blanks, TABs and line ends
// always separate items, and a record may run over several lines.
struct FreeFormat {
  // Commas: when false any number of them separate items like blanks; when
  // true at most one may stand between two items, and a comma before a
  // record's first item or a second comma makes an empty item, which cannot
  // be read.
  bool single_comma = false;
  // An item opening with ' or " runs to the same quote on its line, and a
  // doubled quote inside stands for one; a quote that does not close on its
  // line makes the item unreadable.
  bool quotes = false;
  // A slash ends an unquoted item, and a slash alone is an item of its own.
  bool slash_ends = false;
  // The longest line read (0: no limit); a longer line stops the reading,
  // so that input without line ends cannot be read for ever.
  std::size_t max_line = 0;
};

// The byte-order mark some editors write at the start of a UTF-8 file.
inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// The items of a free-format file, read line by line from a stream; lines
// lose a trailing carriage return, and the first line a UTF-8 byte-order
// mark.
class FreeFormatReader {
 public:
  FreeFormatReader(std::istream& in, FreeFormat format) : in_(in), format_(format) {}

  enum class Item { Read, End, Unreadable, TooLong };

  // The next item. `first` marks the first item of a record (it matters
  // under single_comma). `quoted` (when given) tells whether the item was
  // quoted. End at the end of the stream.
  Item next(std::string& item, bool first = false, bool* quoted = nullptr);

  // The next whole line, whatever remains of the current one dropped.
  Item next_line(std::string& line);

  // The rest of the current line is skipped: the next item starts a line.
  void end_record() { have_line_ = false; }

  // Whether the rest of the current line holds another item.
  bool line_has_more() const;

  // Whether any item follows.
  bool more_items();

  // Back to the start of the stream.
  void rewind();

  // The number of the line read last (from 1).
  int line_number() const { return line_number_; }

  // Whether reading stopped at a line longer than the format's max_line
  // (the line line_number()).
  bool met_too_long() const { return too_long_; }

 private:
  Item take_line(std::string& line);
  Item take_raw_line(std::string& line);
  bool separates(char c) const;

  std::istream& in_;
  FreeFormat format_;
  std::string line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
  int line_number_ = 0;
  bool too_long_ = false;
};

}  // namespace kebo
