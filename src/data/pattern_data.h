// Reading one pattern-frequency file into per-group tables of pattern codes
// and frequencies, in one of six layouts:
//   1, 2  only frequencies, 2 to the power NITEMS per group, the last (1) or
//         the first (2) item varying fastest;
//   3     records under a format typed by the user (I, F and X descriptors):
//         the items, [the group,] the frequency;
//   4     free-form records: the items, [the group,] the frequency;
//   5, 6  free-form SPSS CROSSTABS records: two integers not used, the
//         frequency, the items (6: real values, truncated), [the group].
// A dichotomous pattern's code has item 1 as its most significant bit
// (IPACK); a polytomous pattern's is its 1-based position in the order of
// the categories 1..MAXJ(i), the last item fastest (POLYPACK).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/polyscan.h"

namespace kebo {

class ResolvedName;

// Groups and items a pattern file may hold.
constexpr int PAT_MAXGROUPS = 3;
constexpr int PAT_MAXITEMS = 16;

// The result tables, indexed from 1: FREQ and INPAT by (group, position).
struct PatternTables {
  std::vector<double> freq = std::vector<double>(PAT_MAXGROUPS * PAT_MAXPATTERNS, 0.0);
  std::vector<int> inpat = std::vector<int>(PAT_MAXGROUPS * PAT_MAXPATTERNS, 0);
  std::array<double, PAT_MAXGROUPS + 1> total{};
  double& FREQ(int g, int k) { return freq[index(g, k)]; }
  int& INPAT(int g, int k) { return inpat[index(g, k)]; }
  double& TOTAL(int g) { return total[static_cast<std::size_t>(g)]; }

 private:
  static std::size_t index(int g, int k) { return static_cast<std::size_t>((g - 1) + (k - 1) * PAT_MAXGROUPS); }
};

// DATAIN(FILENAME, DATAFORM, DESCENDING, LEFTFAST, TABLES, IERR, NPATTERNS,
// NITEMS, POLY, GROUPS, NGRP, MAXJ, MODE): reads FILENAME in layout
// DATAFORM into TABLES (FREQ, INPAT; TOTAL of groups 1..3 cleared first).
// LEFTFAST (out) is set for the layouts 2, 5 and 6; DESCENDING (in/out) is
// set by the layouts 3 and 4 and cleared when a stored frequency of a group
// exceeds the one stored before it in that group (left as it was by the
// other layouts). NPATTERNS: the records per group (in); for polytomous data
// (layouts 4, 5, 6) the count POLYSCAN found (out), MAXJ (out) the highest
// categories. Reading ends at the count or at the end of the file, with
// "INPUT FILE LOADED" (screen; the log in MODE 1 or 2). IERR (out) is set,
// and nothing more is read, for: layouts 1 and 2 with a pattern count other
// than 2 to the power NITEMS; a failed scan; a record whose fields the
// layout cannot read, whose group lies outside 1 to 3 (layout 4: after the
// increase when the first group number is 0), or that would stand past
// position 3072 of its group; a layout-3 format with another descriptor or
// not matching the record (asked again); a read that fails (a failing disk:
// "<file> cannot be read: <cause>.", TABLES cleared). Grouped layout 4 warns (81) when
// its group numbers do not span NGRP groups. LOOK (when given): the look
// that found the file where its name was chosen; it is read through it.
void DATAIN(const std::string& FILENAME, int DATAFORM, bool& DESCENDING, bool& LEFTFAST, PatternTables& TABLES,
            bool& IERR, int& NPATTERNS, int NITEMS, bool POLY, bool GROUPS, int NGRP, std::vector<int>& MAXJ, int MODE,
            const ResolvedName* LOOK = nullptr);

// One descriptor of a layout-3 format, expanded: 'I' (width), 'F' (width,
// decimals) or 'X' (width = columns skipped).
struct FormatField {
  char kind;
  int width;
  int decimals = 0;
};

// The fields of a format such as "(5I1,1X,F4.0)": descriptors nIw, nFw.d and
// nX separated by commas (blanks ignored, the parentheses optional); false
// for any other descriptor.
bool parse_record_format(const std::string& FORMAT, std::vector<FormatField>& FIELDS);

}  // namespace kebo
