#include "platform/text_tokens.h"

#include <algorithm>

#include "platform/files.h"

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

bool FreeFormatReader::separates(char c) const { return is_blank(c) || c == ',' || (format_.slash_ends && c == '/'); }

FreeFormatReader::Item FreeFormatReader::take_line(std::string& line) {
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
