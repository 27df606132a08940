#include "qap/group_choice.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "console/choose_num.h"
#include "console/messages.h"
#include "console/questions.h"
#include "data/dyadstore.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {
constexpr int GROUP_ENTRY_ERROR = 192;  // "Group entry error."
}  // namespace

void CHOOSEGPS(GroupFlags& DOGROUP, const GroupFlags& GROUPIN, GroupList& GPSTACK, int& NGPDO, bool& IERR,
               bool EMPTYALL, std::string_view TYPED) {
  IERR = false;
  DOGROUP.fill(false);
  bool allchosen = false;
  NGPDO = 0;
  // A group whose records are in the store but not among the usable groups
  // was eliminated by the load's check.
  std::array<bool, MAXGROUPS> eliminated{};
  const DyadStor& st = DYADSTOR;
  for (int r = 1; r <= st.NDYADS; ++r) {
    const int g = st.COMID[static_cast<std::size_t>(r)];
    if (g >= 1 && g <= MAXGROUPS && !GROUPIN[g]) eliminated[static_cast<std::size_t>(g - 1)] = true;
  }
  CHOOSE_NUM(std::span<bool>(DOGROUP.data() + 1, MAXGROUPS), std::span<const bool>(GROUPIN.data() + 1, MAXGROUPS),
             std::span<int>(GPSTACK.data() + 1, MAXGROUPS), NGPDO, IERR, MAXGROUPS, "group", EMPTYALL, allchosen,
             eliminated, TYPED);
  // A group typed twice (or in two overlapping ranges) is one group of the
  // analysis: it keeps its first place. Listed twice, it would get two
  // identical fixed-effect columns and the design would be refused as a
  // linear combination.
  int kept = 0;
  GroupFlags listed{};
  for (int k = 1; k <= NGPDO; ++k) {
    const int g = GPSTACK[static_cast<std::size_t>(k)];
    if (g >= 1 && g <= MAXGROUPS && listed[static_cast<std::size_t>(g)]) continue;
    if (g >= 1 && g <= MAXGROUPS) listed[static_cast<std::size_t>(g)] = true;
    GPSTACK[static_cast<std::size_t>(++kept)] = g;
  }
  NGPDO = kept;
}

void OUTERCHOOSE(int NGROUPS, bool& SOMEGPS, bool BYNAME, GroupFlags& DOGROUP, const GroupFlags& GROUPIN,
                 GroupList& GPSTACK, int& NGPDO, bool& IERR, bool EMPTYALL) {
  bool any_usable = false;
  for (int g = 1; g <= MAXGROUPS; ++g) any_usable = any_usable || GROUPIN[g];
  const std::string none = free_form("No valid groups selected for analysis.");
  if (NGROUPS <= 1) {
    NGPDO = 0;
    for (int g = 1; g <= MAXGROUPS; ++g) {
      DOGROUP[g] = GROUPIN[g];
      if (GROUPIN[g]) {
        GPSTACK[1] = g;
        NGPDO = 1;
      }
    }
    if (NGPDO == 0) con().both(none);
    return;
  }
  for (;;) {
    // "Do only some groups?" as CHGDFLT asks it; when groups are typed by
    // number, numbers typed here are the groups (the answer the next
    // question takes), never taken as the default.
    con().log_then_screen(padded("Do only some groups?", QUESTION_WIDTH));
    con().screen(free_form(SOMEGPS ? "(default=yes)" : "(default=no)"));
    std::string typed;
    const YesNo answer = YESNO({}, [&](const std::string& line) {
      const std::size_t first = line.find_first_not_of(' ');
      if (!BYNAME || first == std::string::npos || line[first] < '0' || line[first] > '9') return false;
      typed = line;
      return true;
    });
    if (answer == YesNo::YES || answer == YesNo::OTHER) SOMEGPS = true;
    if (answer == YesNo::NO) SOMEGPS = false;
    NGPDO = 0;
    if (!SOMEGPS) {
      for (int g = 1; g <= MAXGROUPS; ++g) {
        DOGROUP[g] = GROUPIN[g];
        if (GROUPIN[g]) GPSTACK[++NGPDO] = g;
      }
    } else {
      DOGROUP.fill(false);
      if (BYNAME) {
        CHOOSEGPS(DOGROUP, GROUPIN, GPSTACK, NGPDO, IERR, EMPTYALL, typed);
        if (IERR) {
          // EXIT in the list: the question again, so that the choice never
          // ends without a group; no there chooses every group.
          ERRMESS(GROUP_ENTRY_ERROR, IERR);
          continue;
        }
      } else {
        con().screen(free_form("For each group, <CR> means exclude, Y include."));
        for (int g = 1; g <= MAXGROUPS; ++g) {
          if (!GROUPIN[g]) continue;
          con().both(edit_line("(1X,'Include Group ',I2,' in analysis?')", g));
          con().screen_open(" ? ");
          const char c = con().read_char();
          con().log(free_form(" ? ", std::string(1, c)));
          if (c == 'y' || c == 'Y') {
            DOGROUP[g] = true;
            GPSTACK[++NGPDO] = g;
          } else if (c == 'x' || c == 'X') {
            IERR = true;  // the groups chosen so far stay chosen
            break;
          } else if (c == 'd' || c == 'D') {
            break;
          }
        }
      }
    }
    if (NGPDO >= 1) return;
    con().both(none);
    if (!any_usable) {
      IERR = true;
      return;
    }
  }
}

}  // namespace kebo
