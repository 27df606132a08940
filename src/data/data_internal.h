// Helpers shared by the files of the data folder: the record reader of the
// pattern-frequency files.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/field_read.h"
#include "platform/files/files.h"

namespace kebo::data_detail {

// Records read free-form: values separated by blanks or commas; a record
// continues on the next line when its line ends before it is complete, and
// each record starts on a new line (the rest of its last line is passed
// over).
class FreeRecords {
 public:
  enum class Read { Record, End };

  explicit FreeRecords(std::istream& in) : in_(in) {}

  // The next N items of text; End when the file ends before they are all there.
  Read next(int N, std::vector<std::string>& items) {
    items.clear();
    std::string line;
    while (static_cast<int>(items.size()) < N) {
      if (!read_text_line(in_, line)) return Read::End;
      std::string word;
      for (char c : line + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
          if (!word.empty() && static_cast<int>(items.size()) < N) items.push_back(word);
          word.clear();
        } else {
          word += c;
        }
      }
    }
    return Read::Record;
  }

  void rewind() {
    in_.clear();
    in_.seekg(0);
  }

 private:
  std::istream& in_;
};

// An item read as a whole number (an optional sign and digits only).
inline std::optional<int> whole_item(const std::string& item) {
  const std::size_t start = !item.empty() && (item[0] == '-' || item[0] == '+') ? 1 : 0;
  if (item.size() == start || item.find_first_not_of("0123456789", start) != std::string::npos) return std::nullopt;
  return read_I_field(item);
}

// An item read as a real number.
inline std::optional<double> real_item(const std::string& item) { return read_free_value(item); }

}  // namespace kebo::data_detail
