/*
 * Runs a console dialogue as a loop over a step variable: the group and item questions, the
 * pattern count, the size limit, then the file and its layout. Each step sets the next one and
 * falls into it in the same pass, while a refused answer restarts the loop at the step then set.
 * The answers collect in the caller's reference arguments, which DATAIN finally reads and fills.
 * When DATAIN fails, the loop resumes at the pattern question with the item and group answers
 * kept, and asks for a file again.
 */
#include "data/pattern_reader.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_internal.h"
#include "data/filenames.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/file_names.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int ITEMS_WITHOUT_WARNING = 11;
constexpr int ITEMS_IN_VERSION = 10;
constexpr int MENU_DEFAULT = 4;
constexpr int LAYOUTS = 6;

// One whole number read free-form from a typed line (its first item).
std::optional<int> typed_integer(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> items;
  // A line on which the reader finds no item and an item that is not a whole number both come back
  // empty, so callers need only one test before their range check.
  if (data_detail::FreeRecords(in).next(1, items) == data_detail::FreeRecords::Read::End) return std::nullopt;
  return data_detail::whole_item(items.front());
}

char ask_char(const char* prompt = " ? ") {
  con().screen_open(prompt);
  return con().read_char();
}

}  // namespace

// Of the four returns, only the last, after DATAIN succeeds, leaves IERR false. The refusal of
// polytomous groups, a file not chosen and X in the menu all leave it true.
void FILEIN(bool& DESCENDING, bool& LEFTFAST, PatternTables& TABLES, std::string& SHORTNAME, std::string& FILENAME,
            bool& IERR, int& DATAFORM, int& NITEMS, bool& POLY, bool& GROUPS, int& NGRP, int& NPATTERNS,
            std::vector<int>& MAXJ, int MODE, bool& NOPROMPT) {
  const bool logged = MODE == 1 || MODE == 2;
  IERR = false;
  enum class Step { Start, Patterns, Limit, File } step = Step::Start;
  // Lives outside the loop so that the menu's title is shown once, however often a failed read
  // brings the dialogue back to the menu.
  bool menu_title = true;
  for (;;) {
    if (step == Step::Start) {
      DESCENDING = false;
      LEFTFAST = false;
      POLY = false;
      NGRP = 1;
      if (GROUPS) {
        con().screen(free_form("Enter G if comparing groups, otherwise <CR>"));
        const char c = ask_char();
        if (c == 'G' || c == 'g') {
          con().screen(free_form("WARNING:  MAKE SURE FILE IS CORRECT: GROUPING"));
          con().screen(free_form("          VARIABLE LAST BUT BEFORE FREQUENCIES;"));
          con().screen(free_form("          ALL PATTERNS MUST BE READ."));
          con().screen(free_form("Press <CR> to go on, No to abort."));
          const char a = ask_char();
          // GROUPS is still true here, so the restart asks the group question again. Any answer
          // other than G clears it, and later restarts then skip the question.
          if (a == 'N' || a == 'n') continue;
          GROUPS = true;
        } else {
          GROUPS = false;
        }
      }
      con().screen(free_form("NUMBER OF ITEMS IN EACH PATTERN"));
      con().screen_open(" ?  ");
      std::optional<int> items = typed_integer(con().read_line());
      if (!items || *items < 1) {
        con().screen(free_form("Input error....an integer is needed."));
        continue;
      }
      if (*items > PAT_MAXITEMS) {
        con().screen(free_form("Too Many items--can only handle up to 16."));
        continue;
      }
      if (*items > ITEMS_WITHOUT_WARNING) {
        con().screen(edit("(' Too Many Items--Only ',I2,' in this version unless you')", ITEMS_IN_VERSION));
        con().screen(free_form("are not reading all possible patterns.  'C' to"));
        con().screen(free_form("Continue anyway, RETURN to go back"));
        const char c = ask_char();
        // The step is still Start, so declining asks for the number of items afresh; NITEMS is
        // assigned only once the number is accepted.
        if (c != 'C' && c != 'c') continue;
      }
      NITEMS = *items;
      if (logged) {
        con().log(free_form("NUMBER OF ITEMS IN EACH PATTERN"));
        con().log(edit("(I2)", NITEMS));
      }
      if (GROUPS) {
        // Asks again by itself, so a wrong group count does not cost the user the item count
        // already given.
        for (;;) {
          con().screen(free_form("Number of Groups?"));
          con().screen_open(" ? ");
          std::optional<int> n = typed_integer(con().read_line());
          if (n && *n >= 1 && *n <= PAT_MAXGROUPS) {
            NGRP = *n;
            break;
          }
          con().screen(free_form("The number of groups must be 1, 2 or 3."));
        }
        // Grouped data must hold every pattern, so the count is not asked: 5 items give 32. With
        // at most 16 items the shift reaches 65536 and stays within an int; the limit step below
        // refuses what is too large.
        NPATTERNS = 1 << NITEMS;
        step = Step::Limit;
      } else {
        step = Step::Patterns;
      }
    }
    if (step == Step::Patterns) {
      con().screen(free_form("If not reading all possible patterns, enter N,"));
      con().screen(free_form("If data is polytymous, enter P,"));
      con().screen(free_form("otherwise, press enter."));
      const char c = con().read_char();
      if (c == 'N' || c == 'n') {
        if (logged) con().log(free_form("NUMBER OF PATTERNS TO BE READ"));
        for (;;) {
          con().screen(free_form("NUMBER OF PATTERNS TO BE READ"));
          con().screen_open(" ?  ");
          std::optional<int> n = typed_integer(con().read_line());
          if (n && *n >= 0) {
            NPATTERNS = *n;
            break;
          }
          con().screen(free_form("Input error....a count of 0 or more is needed."));
        }
      } else if (c == 'P' || c == 'p') {
        POLY = true;
        // A negative count stands for not yet known: it passes the limit test and is kept out of
        // the log, and the scan of the file supplies the real one.
        NPATTERNS = -1;
        // Grouped data skip this step on the first pass, so this case arises only after a failed
        // DATAIN has led back here.
        if (GROUPS) {
          con().screen(free_form("Polytymous data not currently supported for multiple groups....sorry."));
          IERR = true;
          return;
        }
      } else {
        NPATTERNS = 1 << NITEMS;
      }
      step = Step::Limit;
    }
    if (step == Step::Limit) {
      // Counts typed by the user and counts worked out from the items both pass here. 11 items
      // give 2048 and go on; 12 give 4096 and go back to the first question, but a typed count of
      // up to 3072 lets 12 to 16 items through.
      if (NPATTERNS > PAT_MAXPATTERNS) {
        con().screen(edit("(1X,'Too Many Patterns for Current Version (<',I4,')')", PAT_MAXPATTERNS));
        step = Step::Start;
        continue;
      }
      if (logged) {
        con().log(edit("(1X,'Reading ',I2,' groups.')", NGRP));
        if (NPATTERNS >= 0) con().log(edit("(I4)", NPATTERNS));
      }
      step = Step::File;
    }

    // The file and its layout.
    con().screen(free_form("INPUT FILENAME"));
    // Set before the file is sought so that the return just after EXTEND reports that nothing was
    // read; cleared once a file is found.
    IERR = true;
    NOPROMPT = false;
    bool ierr = false, append = false, none = false;
    // Made anew in each pass, so DATAIN gets the look that belongs to the file name just chosen
    // and not one from an earlier attempt.
    ResolvedName look;  // the file found, read through by DATAIN
    EXTEND("DAT", FILENAME, SHORTNAME, ierr, append, MODE, /*KEEPNAME=*/false, /*MUSTEXIST=*/true, none, NOPROMPT,
           /*REPLACEEXT=*/false, /*NAME_MISSING=*/false, &look);
    if (ierr || none) return;
    IERR = false;
    if (logged) con().log(edit("(1X,'INPUT FILENAME: ',A45)", padded(FILENAME, static_cast<int>(FILENAME_WIDTH))));
    if (menu_title) con().screen(free_form("What form are the data in?"));
    menu_title = false;
    int layout = 0;
    // Zero means no valid choice yet; the default or a digit from 1 to 6 ends the loop.
    while (layout == 0) {
      IERR = false;
      con().screen(free_form("Choose One of the Following:"));
      for (const char* line :
           {"(1)  Only frequencies, fastest on right", "(2)  Only frequencies, fastest on left",
            "(3)  Special Format (user entered).", "(4)  Table, frequencies after logicals (DEFAULT).",
            "(5)  SPSS CROSSTABS write output.   ", "(6)  SPSS CROSSTABS, variables may be in real format.",
            "or just 'X' to return to main menu.", "", "(Just <CR> for default)"}) {
        con().screen(free_form(line));
      }
      const char c = ask_char();
      if (c == 'X' || c == 'x') {
        IERR = true;
        return;
      }
      if (c == ' ') {
        layout = MENU_DEFAULT;
      } else if (c < '0' || c > '9') {
        con().screen(free_form("Input error"));
      } else if (c < '1' || c > '0' + LAYOUTS) {
        // Digits outside the menu, 0 and 7 to 9, get this message, while characters that are not
        // digits get the one above.
        con().screen(free_form("You can only choose 1, 2, 3, 4, 5, or 6.  Again, "));
      } else {
        layout = c - '0';
      }
    }
    DATAFORM = layout;
    DATAIN(FILENAME, DATAFORM, DESCENDING, LEFTFAST, TABLES, IERR, NPATTERNS, NITEMS, POLY, GROUPS, NGRP, MAXJ, MODE,
           &look);
    if (!IERR) return;
    // Goes back to the pattern question, not to the start, because the count or kind of pattern
    // may be what did not suit the file.
    step = Step::Patterns;
  }
}

}  // namespace kebo
