/*
 * Runs two fixed series of console questions that change settings through the caller's references;
 * nothing is stored here between calls. Numbers with a permitted range go through ask_within,
 * which is handed a function that shows the current value and returns the typed text. Switches go
 * through yes_no. The order of the questions matters to anyone feeding prepared answers, and some
 * questions depend on an earlier answer.
 */
#include "qap/defaults.h"

#include <string>

#include "console/questions.h"
#include "console/readers.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// A yes/no question of one line.
void yes_no(const char* line, bool& FLAG) {
  const std::string message[] = {line};
  CHGDFLT(message, 1, FLAG);
}

// Asks " ? " on the screen and reads an answer of the number readers' width.
std::string ask_answer() {
  // Nothing is logged here, so that each caller can choose the form and moment of its log entry.
  con().screen_open(" ? ");
  return con().read_text(READER_ANSWER_WIDTH);
}

// ask_answer, with the answer copied into the log.
std::string logged_answer() {
  std::string answer = ask_answer();
  con().log(free_form(answer));
  return answer;
}

}  // namespace

void COMDEF(double& MISSVAL, bool& BYNAME, int& INFOPT, int& MAXIT, double& CONVTOL, int& STARTMETHOD, bool& HANDLE,
            double& BIGBETA, bool& WARN, bool& RESFILE, bool& ALTLOG, bool& ALTPOS, std::string_view RESFILE_UNUSED) {
  con().screen(free_form("For each value, press ENTER to keep, or enter new"));
  con().screen(free_form("value to change."));
  CHANGEREALDEF("What number should be treated as missing?", MISSVAL);
  yes_no("Input variables and groups by name as oppose to select from list?", BYNAME);

  con().both(free_form("Remove infinite estimates in non-linear models?"));
  // INFOPT is an inverted integer switch, with 0 meaning yes, so it cannot go through yes_no,
  // which takes a bool. The default shown is the current setting, and an answer that is neither
  // yes nor no leaves it.
  con().both(free_form(INFOPT == 0 ? "(default=yes)" : "(default=no)"));
  const YesNo answer = YESNO([](const std::string& typed) { con().log(free_form(typed)); });
  if (answer == YesNo::YES) INFOPT = 0;
  if (answer == YesNo::NO) INFOPT = 1;

  // The tolerance and the iteration limit of the fits: a value outside their
  // range is refused and asked again.
  ask_within(
      [&] {
        // The prompt is built inside the function so that it is shown again with the current value
        // whenever the question is repeated.
        con().both(edit("(1X,'Convergence criterion for logit/probit currently: ',F10.8)", CONVTOL));
        return logged_answer();
      },
      CONVTOL, POSITIVE);
  ask_within(
      [&] {
        con().both(edit("(1X,'Maximum iterations for logit/probit currently: ',I8)", MAXIT));
        return logged_answer();
      },
      MAXIT, RUN_COUNT);

  // Remains for a STARTMETHOD outside 1 to 4.
  const char* current = "Start values not set.";
  switch (STARTMETHOD) {
    case 1:
      current = "Currently using OLS values for start of GLM models.";
      break;
    case 2:
      current = "Currently using random values for start of GLM models.";
      break;
    case 3:
      current = "Currently using uniform values for start of GLM models.";
      break;
    case 4:
      current = "Currently using last fit for start of GLM models.";
      break;
    default:
      break;
  }
  con().both(free_form(current));
  const char* menu[] = {"Press <CR> to keep or select from menu to change.", "(1) OLS", "(2) Random", "(3) Uniform",
                        "(4) Results from last fit"};
  for (const char* line : menu) con().screen(free_form(line));
  for (const char* line : menu) con().log(free_form(line));
  // No range check follows: a typed 7 is stored, and the next run reports the start values as not
  // set.
  READINT(STARTMETHOD, logged_answer());

  yes_no("Use alternative logistic routine for large data sets?", ALTLOG);
  yes_no("Use alternative poisson routine for large data sets?", ALTPOS);
  yes_no("Should KEBO try to handle all overflows?", HANDLE);
  // Tests the answer just given, so BIGBETA is asked for only while overflow handling is on and
  // otherwise keeps its value.
  if (HANDLE) CHANGEREALDEF("What is the largest value KEBO should allow?", BIGBETA, LARGEST_VALUE);
  yes_no("Should KEBO print all warnings?", WARN);
  yes_no("Should KEBO write results from regression-type models to file?", RESFILE);
  // Only the note is added; RESFILE itself stays true.
  if (RESFILE && !RESFILE_UNUSED.empty()) con().both(free_form(resfile_unused_line(RESFILE_UNUSED)));
}

std::string resfile_unused_line(std::string_view CALLER) {
  return std::string(CALLER) +
         " writes no results file from its models; this answer is used by STRUCTURE, which writes one when each "
         "group is fitted separately.";
}

void AMDEF(double& DS_TOL, int& DS_ITER, bool& FOLLOW, bool& SIMPTRC) {
  ask_within(
      [&] {
        con().both(edit("(1X,'Tolerance for root-finding & ML algorithms: ',F14.13)", DS_TOL));
        const std::string answer = ask_answer();
        // The prompt mark and the answer form one log line here, which is why ask_answer is used
        // instead of logged_answer.
        con().log(free_form(" ? ", answer));
        return answer;
      },
      DS_TOL, POSITIVE);
  ask_within(
      [&] {
        // Edited once and used twice: the screen gets the line before the answer is read, the log
        // only afterwards, directly ahead of the answer.
        const EditOutput iterations = edit("(1X,'Maximum iterations for Simplex algorithm: ',I9)", DS_ITER);
        con().screen(iterations);
        const std::string answer = ask_answer();
        con().log(iterations);
        con().log(free_form(" ? ", answer));
        return answer;
      },
      DS_ITER, RUN_COUNT);

  yes_no("Print beginning and ending simplex?", FOLLOW);
  yes_no("Print out simplex every 20 iterations?", SIMPTRC);
}

}  // namespace kebo
