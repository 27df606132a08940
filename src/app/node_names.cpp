#include "app/node_names.h"

#include <fstream>
#include <istream>
#include <optional>

#include "console/messages.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/files.h"

namespace kebo {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The items of the file, read across lines.
class Items {
 public:
  explicit Items(std::istream& in) : in_(in) {}

  enum class Item { Read, End, Unreadable };

  Item next(std::string& item) {
    for (;;) {
      if (!have_line_) {
        if (!read_text_line(in_, line_)) return Item::End;
        have_line_ = true;
        pos_ = 0;
      }
      while (pos_ < line_.size() && is_separator(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) break;
      have_line_ = false;
    }
    item.clear();
    const char first = line_[pos_];
    if (first == '\'' || first == '"') {
      ++pos_;
      for (;;) {
        if (pos_ >= line_.size()) return Item::Unreadable;  // the quote does not close on its line
        char c = line_[pos_++];
        if (c == first) {
          if (pos_ < line_.size() && line_[pos_] == first) {
            item += first;
            ++pos_;
            continue;
          }
          return Item::Read;
        }
        item += c;
      }
    }
    while (pos_ < line_.size() && !is_separator(line_[pos_])) item += line_[pos_++];
    return Item::Read;
  }

  void end_line() { have_line_ = false; }

 private:
  std::istream& in_;
  std::string line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
};

void clear_table() {
  for (std::string& name : DATASET.nodes) name.clear();
  DATASET.GPLOOKUP.fill(0);
  DATASET.GPPTR.fill(0);
}

}  // namespace

bool read_node_table(std::istream& in) {
  clear_table();
  Items items(in);
  int row = 0, place = 0, previous = 0;
  for (;;) {
    std::string item[3];
    for (int i = 0; i < 3; ++i) {
      Items::Item r = items.next(item[i]);
      if (r == Items::Item::End) return true;
      if (r == Items::Item::Unreadable) return false;
    }
    items.end_line();
    std::optional<int> group = read_I_field(item[0]);
    std::optional<int> id = read_I_field(item[1]);
    if (!group || !id || item[0].empty() || item[1].empty()) return false;
    if (*group < 1 || *group > MAXGROUPS) continue;
    if (*group != previous) {
      previous = *group;
      ++row;
      place = 0;
      if (row <= NODEROWS) {
        DATASET.GPPTR[static_cast<std::size_t>(row)] = *group;
        DATASET.GPLOOKUP[static_cast<std::size_t>(*group)] = row;
      }
    }
    ++place;
    if (row > NODEROWS || place > MAXGPSIZE) continue;
    std::string name = item[2];
    if (name.size() > static_cast<std::size_t>(NODENAMELEN)) name.resize(NODENAMELEN);
    DATASET.NODES(row, place) = name;
  }
}

void READ_NODE_NAMES(const std::string& ROOT) {
  std::string root = ROOT;
  while (!root.empty() && root.back() == ' ') root.pop_back();
  std::optional<std::string> found = find_file(root + ".NAM");
  // "study.v2.dat" may have its names in "study.NAM": the root before the
  // first point is tried when the file's own root has none.
  const std::string shorter = first_point_root(root);
  if (!found && shorter != root) found = find_file(shorter + ".NAM");
  DATASET.HAVENODENAMES = found.has_value();
  if (!found) {
    clear_table();
    return;
  }
  con().both(free_form("Loading names file...."));
  std::ifstream in(*found);
  bool ierr = false;
  if (!in.is_open()) {
    clear_table();
    ERRMESS(177, ierr);
    return;
  }
  if (!read_node_table(in)) ERRMESS(177, ierr);
}

}  // namespace kebo
