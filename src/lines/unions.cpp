/*
 * Turns the results of the union search and the union pass into console lines through one shared
 * printer. The print flag also goes down as the listing flag, so members are collected just when
 * they will be printed.
 */
#include "lines/unions.h"

#include <string>
#include <vector>

#include "lines/lines_internal.h"
#include "lines/partopts.h"
#include "lines/relations.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace lines_detail {

namespace {

// Members printed on one union line.
constexpr std::size_t UNION_LINE_MEMBERS = 8;

// Prints members from up to, but not including, to; the first is read unconditionally, so the
// range must not be empty.
void union_line(int t, const std::vector<int>& members, std::size_t from, std::size_t to) {
  std::string line = " Row " + num(t, 2) + " = Row " + num(members[from], 2);
  for (std::size_t j = from + 1; j < to; ++j) line += " U Row " + num(members[j], 2);
  con().both(line);
}

}  // namespace

// Full lines go out first: 10 members give lines of 8 and 2, while 17 give two lines of 8 and the
// leftover remark. An empty list prints nothing.
void print_union_members(int t, const std::vector<int>& members) {
  std::size_t printed = 0;
  while (members.size() - printed >= UNION_LINE_MEMBERS) {
    union_line(t, members, printed, printed + UNION_LINE_MEMBERS);
    printed += UNION_LINE_MEMBERS;
  }
  std::size_t left = members.size() - printed;
  if (left >= 2) {
    union_line(t, members, printed, members.size());
  } else if (left == 1) {
    con().screen(" .........and also of " + num(members[printed], 2));
  }
}

}  // namespace lines_detail

void DOUNION(int TESTLINE, MatrixView<const int> RMAT, MatrixView<const int> YMAT, bool& ISUNION, int N, bool PRTUNI,
             int UNILIMIT) {
  int L = union_size_limit(UNILIMIT, PARTOPTS.RESTUNI, PARTOPTS.UNILEVEL);
  UnionFound f = union_search(TESTLINE, RMAT, YMAT, N, PRTUNI, L);
  ISUNION = f.ISUNION;
  if (PRTUNI) lines_detail::print_union_members(TESTLINE, f.members);
}

void ALLUNION(MatrixView<const int> YMAT, MatrixView<int> RMAT, VectorView<int> NUMINC, bool PRTUNI, int NLPOW,
              int UNILEVEL, int N, VectorView<bool> UNCHECK) {
  std::vector<UnionListing> found =
      union_pass(YMAT, RMAT, NUMINC, PRTUNI, NLPOW, UNILEVEL, PARTOPTS.RESTUNI, N, UNCHECK);
  // Printing starts after the whole pass, when RMAT and UNCHECK already hold their final values.
  if (PRTUNI) {
    for (const UnionListing& u : found) lines_detail::print_union_members(u.line, u.members);
  }
}

}  // namespace kebo
