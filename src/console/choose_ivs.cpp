/*
 * Builds a model's variable list in the caller's IVDO and REVERSE, either by keeping the earlier
 * choice or by asking about the variables in turn. Both routes end at one limit check, which
 * accepts the count or starts the questions over. Answers go straight into the caller's arrays as
 * they are typed, while a running count decides acceptance and becomes NPICK. Questions appear on
 * the screen only; the log receives the outcomes.
 */
#include "console/choose_ivs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_internal.h"
#include "console/questions.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int VARNAME_WIDTH = 8;

// What the pass over the variables ended with.
enum class Pass { Finished, Abandoned };

}  // namespace

void CHOOSEIVS(std::span<bool> IVDO, int NVARS, bool HAVENAMES, std::span<const std::string> VARNAME, bool& IERR,
               int IDV, std::span<bool> REVERSE, int& NPICK, int MAXIV) {
  // The shortest span bounds the pass, because the helpers below index without checking; a
  // negative NVARS becomes 0 and no question is asked.
  const int nvars = std::max(0, std::min({NVARS, static_cast<int>(IVDO.size()), static_cast<int>(REVERSE.size()),
                                          static_cast<int>(VARNAME.size())}));
  auto flag = [&](int v) -> bool& { return IVDO[static_cast<std::size_t>(v - 1)]; };
  auto reversed = [&](int v) -> bool& { return REVERSE[static_cast<std::size_t>(v - 1)]; };
  auto name = [&](int v) { return padded(VARNAME[static_cast<std::size_t>(v - 1)], VARNAME_WIDTH); };

  // The dependent variable is repeated only as it can be chosen: reversed.
  if (IDV >= 1 && IDV <= nvars && flag(IDV) && !reversed(IDV)) flag(IDV) = false;
  // Counted after the dependent variable was dropped, so a previous choice holding nothing else
  // gives 0 and no offer to repeat.
  int count = 0;
  for (int v = 1; v <= nvars; ++v) count += flag(v) ? 1 : 0;

  bool repeat = false;
  if (count > 0) {
    con().both(free_form("Repeat last model done (<CR>=Yes)?"));
    repeat = ASK(true);
  }
  if (repeat) {
    IERR = false;
    con().both(free_form("Adding the following variables:"));
    std::string line;
    int on_line = 0;
    for (int v = 1; v <= nvars; ++v) {
      if (!flag(v)) continue;
      line += name(v) + "  ";
      if (++on_line == CHOOSEIVS_NAMES_PER_LINE) {
        con().both(line);
        line.clear();
        on_line = 0;
      }
    }
    // Prints the names short of a full line: 10 names give a line of 8 and a line of 2.
    if (on_line > 0) con().both(line);
    con().both(free_form());
  }

  for (;;) {
    if (!repeat) {
      con().screen(free_form("Indicate which variables to include--<CR> = exclude."));
      con().screen(free_form("Y or y indicates include; D or d that you are done."));
      if (IERR) con().screen(free_form(" R or r indicates include but reverse."));
      con().screen(free_form("If you want to get out of here, type X."));
      // Reset only after the hint test above, which still needs the caller's value.
      IERR = false;
      count = 0;
      // Marks what this pass has counted, so that going back lowers the count only for a variable
      // that was included. Indexed by variable number; entry 0 is unused.
      std::vector<bool> included(static_cast<std::size_t>(nvars) + 1, false);
      auto include = [&](int v, bool rev) {
        flag(v) = true;
        reversed(v) = rev;
        included[static_cast<std::size_t>(v)] = true;
        ++count;
        if (rev) {
          con().log(HAVENAMES ? edit("(1X,'Including Reversed ',A8,' in analysis.')", name(v))
                              : edit("(1X,'Including Reversed IV# ',I2,' in analysis.')", v));
        } else {
          con().log(HAVENAMES ? edit("(1X,'Including ',A8,' in analysis.')", name(v))
                              : edit("(1X,'Including IV# ',I2,' in analysis.')", v));
        }
      };
      // Later variables still hold the previous choice until their question is reached, so ending
      // early must clear them.
      auto done_from = [&](int v) {
        for (int w = v; w <= nvars; ++w) flag(w) = false;
      };
      Pass pass = Pass::Finished;
      int v = 1;
      while (v <= nvars) {
        flag(v) = false;
        included[static_cast<std::size_t>(v)] = false;
        // A plain "y" is not accepted here: it falls through and leaves the variable out.
        if (v == IDV) {
          con().screen(HAVENAMES ? edit("(1X,'Include reverse of ',A8,'? (type R)',$)", name(v))
                                 : edit("(1X,'Include reverse of DV# ',I2,'? (type R)',$)", v));
          char c = con().read_char();
          if (c == 'r' || c == 'R') {
            include(v, true);
          } else if (c == 'd' || c == 'D') {
            done_from(v);
            break;
          } else if (c == 'X') {
            IERR = true;
            break;
          }
          ++v;
          continue;
        }
        con().screen(HAVENAMES ? edit("(1X,'Include ',A8,'? ',$)", name(v)) : edit("(1X,'Include IV# ',I2,'? ',$)", v));
        char c = con().read_char();
        if (c == 'y' || c == 'Y') {
          include(v, false);
        } else if (c == 'r' || c == 'R') {
          include(v, true);
        } else if (c == 'b' || c == 'B') {
          if (v > 1) {
            --v;
            flag(v) = false;
            if (included[static_cast<std::size_t>(v)]) --count;
            included[static_cast<std::size_t>(v)] = false;
          }
          // Skips the increment below, so the variable stepped back to is asked again.
          continue;
        } else if (c == 'd' || c == 'D') {
          done_from(v);
          break;
        } else if (c == 'X') {
          IERR = true;
          pass = Pass::Abandoned;
          break;
        }
        ++v;
      }
      if (pass == Pass::Abandoned) {
        NPICK = count;
        return;
      }
    }
    // Cleared before the limit check, so a repeated model that is too large leads to the questions
    // instead of being tested again unchanged.
    repeat = false;
    // With MAXIV 21, 20 variables pass and 21 are refused with the limit shown as 20.
    if (count < MAXIV) {
      con().screen(free_form());
      con().screen(" ");
      con().log(free_form());
      con().log(" ");
      NPICK = count;
      return;
    }
    con().both(edit("(1X,'Too many IVs for current version which can handle ',I2)", MAXIV - 1));
  }
}

}  // namespace kebo
