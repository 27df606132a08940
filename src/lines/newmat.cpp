/*
 * Rebuilds the partition under the process-wide options, then prints what came out of it.
 * rebuild_lines has to run first: the listing takes its rows and columns from the active lines it
 * returns, and the closing count from the NLPOW it rewrites. loud() decides whether the tables
 * appear, while RULEGIVN alone decides the pauses, so the last pauses can come even when nothing
 * was listed.
 */
#include "lines/newmat.h"

#include <cstddef>
#include <string>
#include <vector>

#include "lines/lines_internal.h"
#include "lines/partopts.h"
#include "lines/rebuild.h"
#include "platform/console.h"

namespace kebo {

namespace {

using lines_detail::num;

constexpr int PERSON_PAGE = 23;          // person lines between listing pauses
constexpr int IMAGE_PAGE = 23;           // image-matrix lines (header first) between pauses
constexpr std::size_t WIDE_LAYOUT = 21;  // active lines from which the packed layout is used
constexpr std::size_t WIDE_HEADER_NUMBERS = 36;
constexpr std::size_t WIDE_ROW_CELLS = 20;

// Values in two columns, `per_line` to a printed line; the first line begins
// with `lead`, further lines with nothing; `gap` follows each value.
std::vector<std::string> packed_lines(const std::string& lead, const std::vector<int>& values, std::size_t per_line,
                                      const std::string& gap) {
  std::vector<std::string> lines;
  std::string line = lead;
  for (std::size_t j = 0; j < values.size(); ++j) {
    // Breaking before a value rather than after one avoids an empty last line: at 36 to a line, 36
    // values fill one line and the 37th opens the second.
    if (j > 0 && j % per_line == 0) {
      lines.push_back(line);
      line.clear();
    }
    line += num(values[j], 2) + gap;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace

void NEWMAT(VectorView<int> GROUP, LinesState& S, int N, bool& AGGMADE, int& NLPOW, VectorView<int> LASTGP,
            bool& RELFOUND) {
  const PartOpts& o = PARTOPTS;
  // NLPOW goes in as the previous count, which caps the union search, and comes back as the new
  // one.
  RebuildReport r = rebuild_lines(S, N, NLPOW, LASTGP, RELFOUND, o.NEARMODE, o.PTVERBOS, o.UNILEVEL, o.RESTUNI);
  if (o.PTVERBOS) {
    for (const UnionListing& u : r.unions) lines_detail::print_union_members(u.line, u.members);
  }
  const bool listing = lines_detail::loud();
  if (listing) {
    con().log_then_screen(" Current Partitioning:");
    for (int p = 1; p <= N; ++p) {
      con().log_then_screen(" Person " + num(p, 2) + " is in line of power " + num(GROUP(p), 2) + ".");
      if (p % PERSON_PAGE == 0 && !o.RULEGIVN) lines_detail::listing_pause();
    }
    if (!o.RULEGIVN) lines_detail::closing_pause();

    con().both(" Current Image Matrix:");
    const bool wide = r.active.size() >= WIDE_LAYOUT;
    // In the narrow layout the limit of size + 1 is above every index, so the line never breaks.
    for (const std::string& l :
         packed_lines("      ", r.active, wide ? WIDE_HEADER_NUMBERS : r.active.size() + 1, wide ? "" : " ")) {
      con().both(l);
    }
    int count = 1;  // the header counts as the first line
    MatrixView<int> Y = S.YMAT();
    for (int i : r.active) {
      std::vector<int> row;
      for (int l : r.active) row.push_back(Y(i, l));
      std::string lead = " ";
      lead += num(i, 2);
      lead += "   ";
      for (const std::string& l : packed_lines(lead, row, wide ? WIDE_ROW_CELLS : row.size() + 1, wide ? "" : " ")) {
        con().log_then_screen(l);
      }
      // Counts rows, not printed lines, so a wrapped wide row still adds one. Starting from 1, row
      // 22 reaches 23 and pauses; after the reset to 0 the next pause follows row 45.
      if (++count == IMAGE_PAGE && !o.RULEGIVN) {
        lines_detail::listing_pause();
        count = 0;
      }
    }
  }
  if (!o.RULEGIVN) lines_detail::closing_pause();
  if (listing) con().both(" There were " + num(NLPOW, 2) + " lines of power found so far.");
  if (!o.RULEGIVN) lines_detail::closing_pause();
  AGGMADE = false;
}

}  // namespace kebo
