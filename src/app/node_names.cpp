#include "app/node_names.h"

#include <cstring>
#include <istream>
#include <optional>

#include "console/messages.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/files/files.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

// The names file's free format: blanks, TABs and commas between items, and
// quoted names.
constexpr FreeFormat NAMES_FORMAT{/*single_comma=*/false, /*quotes=*/true, /*slash_ends=*/false,
                                  /*max_line=*/NAMES_LINE_LIMIT};

void clear_table() {
  for (std::string& name : DATASET.nodes) name.clear();
  DATASET.GPLOOKUP.fill(0);
  DATASET.GPPTR.fill(0);
}

}  // namespace

bool read_node_table(std::istream& in, int* BAD_LINE, bool* CUT) {
  clear_table();
  if (BAD_LINE != nullptr) *BAD_LINE = 0;
  if (CUT != nullptr) *CUT = false;
  FreeFormatReader items(in, NAMES_FORMAT);
  int row = 0, place = 0, previous = 0;
  for (long long records = 0;; ++records) {
    std::string item[3];
    for (int i = 0; i < 3; ++i) {
      FreeFormatReader::Item r = items.next(item[i]);
      if (r == FreeFormatReader::Item::End) return true;
      if (records == NAMES_RECORD_LIMIT) {  // a record beyond the bound: the rest is not read
        if (CUT != nullptr) *CUT = true;
        return true;
      }
      if (r != FreeFormatReader::Item::Read) {
        if (BAD_LINE != nullptr && items.met_too_long()) *BAD_LINE = items.line_number();
        return false;
      }
    }
    items.end_record();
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
  const std::string root = trimmed(ROOT);
  // One look at the names file, found without regard to letter case; the
  // file read is the one it judged.
  ResolvedName look = resolve_found(root + ".NAM");
  // "study.v2.dat" may have its names in "study.NAM": the root before the
  // first point is tried when the file's own root has none.
  const std::string shorter = first_point_root(root);
  // A folder at the name is something there, said as what it is.
  auto something_there = [](const ResolvedName& l) { return l.names_a_file() || l.names_a_folder(); };
  if (!something_there(look) && !look_failed_itself(look) && shorter != root) look = resolve_found(shorter + ".NAM");
  if (look_failed_itself(look)) {
    // No descriptor or memory left for the look: whether a names file is
    // there is not known, and the line says so with the system's cause.
    DATASET.HAVENODENAMES = false;
    clear_table();
    con().both(free_form(shown_escaped(look.name()) + " cannot be looked at (" + std::strerror(look.found().error) +
                         "); no node names are read."));
    return;
  }
  if (!something_there(look)) {
    DATASET.HAVENODENAMES = false;
    clear_table();
    return;
  }
  DATASET.HAVENODENAMES = true;
  // The names file's name as lines show it: control characters escaped.
  const std::string found = shown_escaped(look.name());
  con().both(free_form("Loading names file...."));
  // Opened without waiting: a FIFO or a folder under the name is refused.
  ReadFile in;
  const ReadOpen opened = in.open(look);
  bool ierr = false;
  if (opened != ReadOpen::Opened) {
    // One line, with what was met: a name that is no regular file (another
    // user's link not followed among them) or a file that cannot be read is
    // said so, not as a file not found; only a name gone since the look is.
    clear_table();
    if (opened == ReadOpen::NotAFile) con().both(free_form(not_a_file_line(found, in.why())));
    if (opened == ReadOpen::Failed) con().both(free_form(cannot_read_line(found, in.why())));
    if (opened == ReadOpen::Missing) ERRMESS(177, ierr);
    return;
  }
  int bad_line = 0;
  bool cut = false;
  const bool whole = read_node_table(in, &bad_line, &cut);
  if (const int error = in.read_error(); error != 0) {
    // A read that failed ended the records as the end of the file would:
    // no name of the file is kept, and the line says the cause.
    DATASET.HAVENODENAMES = false;
    clear_table();
    con().both(free_form(cannot_read_line(found, std::strerror(error))));
    return;
  }
  if (cut) {
    con().both(free_form("Only the first " + std::to_string(NAMES_RECORD_LIMIT) + " records of " + found +
                         " are read; the rest is ignored."));
  }
  if (!whole) {
    if (bad_line > 0) {
      con().both(free_form("Line " + std::to_string(bad_line) + " of " + found + " is longer than " +
                           std::to_string(NAMES_LINE_LIMIT) + " characters; it cannot be read."));
    }
    ERRMESS(177, ierr);
  }
}

}  // namespace kebo
