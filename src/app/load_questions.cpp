#include "app/load_questions.h"

#include <utility>

#include "console/messages.h"
#include "console/readers.h"
#include "data/filenames.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int ANSWER_WIDTH = 45;  // a typed answer

}  // namespace

std::string no_variable_count_line(const std::string& TYPED) {
  const std::string answer = trimmed(TYPED);
  return "The file has no $NVAR: line, so KEBO needs the number of its variables (a names line only names them); " +
         (answer.empty() ? std::string("<CR>") : answer) +
         " is not a count. Type the number, or start the file with a line such as $NVAR:  2.";
}

std::optional<RecordsAsked> ask_load_counts(const LoadRequest& REQUEST, const DataFileRead& FILE,
                                            std::string& OUTSHORT) {
  RecordsAsked asked;
  asked.MAXREC = REQUEST.MAXREC;

  // The number of record lines to read. Self-pair lines do not take a place
  // in the store, so a file within the store's limits holds at most one more
  // line per person identifier than the store has records. The count offered
  // for the file of the settings is what was kept of it (none when none
  // was); Enter reads the whole file, and only a count typed is one asked
  // for.
  const int max_lines = REQUEST.MAXREC + MAXID;
  if (REQUEST.KNOWN) {
    if (REQUEST.KNOWN_LINES >= 1) {
      asked.lines_offered = REQUEST.KNOWN_LINES;
      con().both(
          edit("(1X,'Press <CR> to read in ',I5,' cases; otherwise enter a different number')", asked.lines_offered));
    } else {
      con().both(free_form("Press <CR> to read in every case; otherwise enter a number"));
    }
    std::string root = file_root(REQUEST.DATANAME);
    if (root.size() == REQUEST.DATANAME.size()) {
      bool own_ierr = false;  // the load goes on without the root
      ERRMESS(187, own_ierr);
    } else {
      OUTSHORT = root;
    }
  } else {
    con().screen(free_form("Enter number of cases if known; if not, enter <CR>"));
  }
  asked.lines = max_lines;  // to the end of the file
  con().screen_open(" ? ");
  const std::string answer = con().read_text(ANSWER_WIDTH);
  con().log(free_form(" ? ", answer));
  int typed_lines = 0;
  READINT(typed_lines, answer);
  if (typed_lines >= 1) {
    asked.lines = typed_lines;
    asked.lines_typed = true;
  }
  if (asked.lines > max_lines) {
    con().log_then_screen(too_many_line(REQUEST.MAXREC));
    con().screen(free_form("Press <CR> to read in only that many cases; or cntl-c"));
    con().pause("");
    asked.lines = max_lines;
    asked.told_full = true;
  }

  // The count line, or the number of variables asked when the file has
  // none. A known count below 1 is not offered: it is asked for as for a
  // new file. The count is the store's only once the file is laid out.
  int file_vars = FILE.head.count_line ? FILE.head.count : REQUEST.KNOWN_VARS;
  if (!FILE.head.tagged) {
    int answered = file_vars;
    if (REQUEST.KNOWN && file_vars >= 1) {
      con().both(edit("(1X,'Press <CR> to read in ',I5,' variables; otherwise enter a different number')", file_vars));
    } else {
      con().screen(free_form("Number of variables to read in (not counting ego, alter, or network IDs)?"));
      file_vars = 0;
      answered = 0;
    }
    con().screen_open(" ? ");
    const std::string typed = con().read_text(ANSWER_WIDTH);
    READINT(answered, typed);
    if (answered >= 1) file_vars = answered;
    if (file_vars < 1) {
      // Back to "Data file?": say why, so that the question does not seem to
      // have been passed over.
      con().both(free_form(no_variable_count_line(typed)));
      return std::nullopt;
    }
  }
  asked.variables = file_vars;
  return asked;
}

LoadReport GETDATA(const LoadRequest& REQUEST, std::string& OUTSHORT, const RecordArrays& OUT) {
  DataFileRead file = read_whole_data_file(REQUEST.DATANAME, REQUEST.LOOK);
  if (file.refusal) return std::move(*file.refusal);
  const std::optional<RecordsAsked> asked = ask_load_counts(REQUEST, file, OUTSHORT);
  if (!asked) {
    // Nothing read: the data-file question follows.
    LoadReport report;
    report.outcome = LoadOutcome::NoVariables;
    report.read_id = file.read_id;
    return report;
  }
  return store_data_file(file, *asked, OUT);
}

}  // namespace kebo
