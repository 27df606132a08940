#include "platform/text_tokens.h"

#include <algorithm>

#include "platform/files/files.h"

namespace kebo {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_quote(char c) { return c == '\'' || c == '"'; }

}  // namespace

std::string padded(std::string_view s, int width) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
  std::string t(s.substr(0, std::min(s.size(), w)));
  t.resize(w, ' ');
  return t;
}

std::string trimmed(std::string_view s) {
  return std::string(s.substr(0, static_cast<std::size_t>(trimmed_length(s))));
}

std::string and_joined(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) text += k + 1 == items.size() ? " and " : ", ";
    text += items[k];
  }
  return text;
}

std::string and_joined(const std::vector<int>& numbers) {
  std::vector<std::string> items;
  items.reserve(numbers.size());
  for (const int n : numbers) items.push_back(std::to_string(n));
  return and_joined(items);
}

int trimmed_length(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

char char_at(std::string_view s, int i) {
  return i >= 1 && i <= static_cast<int>(s.size()) ? s[static_cast<std::size_t>(i - 1)] : ' ';
}

bool is_one_word(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), is_blank);
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = upper_char(c);
  return u;
}

namespace {

// Whether the character CODE is one that shows nothing where it stands: a
// soft hyphen, the zero-width characters, the marks and overrides of
// writing direction, the word joiners and invisible operators, the
// byte-order mark (U+FEFF).
bool invisible(unsigned code) {
  return code == 0x00AD || code == 0x061C || code == 0x180E || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2064) ||
         (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// The bytes of the character at `s[i]` when it is one shown as it is: a
// printable ASCII character, or a UTF-8 character that is no C1 control; 0
// for a control character or a byte that begins no such character, and,
// with INVISIBLE_TOO, for a character that shows nothing (invisible).
std::size_t plain_character(std::string_view s, std::size_t i, bool INVISIBLE_TOO) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c >= 0x20 && c < 0x7F) return 1;
  std::size_t length = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  if (c == 0xC2 && byte(i + 1) < 0xA0) return 0;  // U+0080 to U+009F: the C1 controls
  if (length <= 3) {
    unsigned code = length == 2 ? c & 0x1Fu : c & 0x0Fu;
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (byte(i + k) & 0x3Fu);
    if (INVISIBLE_TOO && invisible(code)) return 0;
  }
  return length;
}

}  // namespace

std::string shown_escaped(std::string_view s) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string shown;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\\') {
      shown += "\\\\";
      ++i;
      continue;
    }
    const std::size_t n = plain_character(s, i, /*INVISIBLE_TOO=*/true);
    if (n > 0) {
      shown.append(s.substr(i, n));
      i += n;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const unsigned char next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
    if (c == 0xC2 && next >= 0x80 && next < 0xA0) {  // a C1 control: both its bytes
      for (std::size_t k = 0; k < 2; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        shown += "\\x";
        shown += HEX[b >> 4];
        shown += HEX[b & 0xF];
      }
      i += 2;
      continue;
    }
    shown += "\\x";
    shown += HEX[c >> 4];
    shown += HEX[c & 0xF];
    ++i;
  }
  return shown;
}

bool has_control_characters(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = s[i] == '\\' ? 1 : plain_character(s, i, /*INVISIBLE_TOO=*/false);
    if (n == 0) return true;
    i += n;
  }
  return false;
}

bool FreeFormatReader::separates(char c) const { return is_blank(c) || c == ',' || (format_.slash_ends && c == '/'); }

FreeFormatReader::Item FreeFormatReader::take_line(std::string& line) {
  Item got = take_raw_line(line);
  // A UTF-8 byte-order mark (as some editors and spreadsheets write it)
  // before the first line is no part of the text.
  if (got == Item::Read && line_number_ == 1 && starts_with(line, UTF8_BOM)) line.erase(0, UTF8_BOM.size());
  return got;
}

FreeFormatReader::Item FreeFormatReader::take_raw_line(std::string& line) {
  if (format_.max_line == 0) {
    if (!read_text_line(in_, line)) return Item::End;
    ++line_number_;
    return Item::Read;
  }
  switch (read_bounded_line(in_, line, format_.max_line)) {
    case LineRead::End:
      return Item::End;
    case LineRead::TooLong:
      ++line_number_;
      too_long_ = true;
      return Item::TooLong;
    case LineRead::Line:
      break;
  }
  ++line_number_;
  return Item::Read;
}

FreeFormatReader::Item FreeFormatReader::next_line(std::string& line) {
  have_line_ = false;
  return take_line(line);
}

FreeFormatReader::Item FreeFormatReader::next(std::string& item, bool first, bool* quoted) {
  if (quoted) *quoted = false;
  bool comma = first;  // under single_comma: a comma already stands before the item
  for (;;) {
    if (!have_line_) {
      Item got = take_line(line_);
      if (got != Item::Read) return got;
      have_line_ = true;
      pos_ = 0;
    }
    while (pos_ < line_.size() && (is_blank(line_[pos_]) || line_[pos_] == ',')) {
      if (line_[pos_] == ',' && format_.single_comma) {
        if (comma) return Item::Unreadable;
        comma = true;
      }
      ++pos_;
    }
    if (pos_ < line_.size()) break;
    have_line_ = false;
  }
  item.clear();
  const char open = line_[pos_];
  if (format_.quotes && is_quote(open)) {
    ++pos_;
    if (quoted) *quoted = true;
    for (;;) {
      if (pos_ >= line_.size()) return Item::Unreadable;  // the quote does not close on its line
      const char c = line_[pos_++];
      if (c == open) {
        if (pos_ < line_.size() && line_[pos_] == open) {
          item += open;
          ++pos_;
          continue;
        }
        return Item::Read;
      }
      item += c;
    }
  }
  const std::size_t start = pos_;
  while (pos_ < line_.size() && !separates(line_[pos_])) ++pos_;
  if (pos_ == start) ++pos_;  // a slash alone
  item = line_.substr(start, pos_ - start);
  return Item::Read;
}

bool FreeFormatReader::line_has_more() const {
  if (!have_line_) return false;
  for (std::size_t i = pos_; i < line_.size(); ++i) {
    if (!separates(line_[i]) && line_[i] != '\r') return true;
  }
  return false;
}

bool FreeFormatReader::more_items() {
  std::string item;
  return next(item) != Item::End;
}

void FreeFormatReader::rewind() {
  in_.clear();
  in_.seekg(0);
  have_line_ = false;
  line_number_ = 0;
  too_long_ = false;
}

}  // namespace kebo
