#include "app/enter_command.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/keywords.h"
#include "app/qap_state.h"
#include "console/dialogue_memory.h"
#include "console/match_words.h"
#include "console/messages.h"
#include "console/questions.h"
#include "console/readers.h"
#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int SIGNIFICANT = 4;  // characters of a word compared with a keyword or a setting's name
constexpr int MATCH_MODE = 4;   // the matcher's mode: a "*" after a word is a mark
constexpr const char* PROMPT = "]";
constexpr const char* BLANK_DIVIDER = " ";
constexpr int SSCOM_WIDTH = 20;  // characters of a setting's name

// The words of one line against a table of names: marks and whether the
// line counts as unmatched.
void match_line(std::string line, std::span<const std::string> names, std::span<bool> pick, bool& unmatched,
                int PAGELEN, std::string_view DIVCHAR, int NDIV) {
  std::array<bool, NKEYWORDS> reverse{};
  bool ierr = false, all = false, retry = false;
  int npick = 0;
  std::string saveline;
  const int len = trimmed_length(line);
  if (static_cast<int>(line.size()) < DIALOGUE_LINE_WIDTH) line.resize(DIALOGUE_LINE_WIDTH, ' ');
  INNERCHOOSE(pick, static_cast<int>(names.size()), names, ierr, /*IDV=*/0,
              std::span<bool>(reverse.data(), names.size()), static_cast<int>(names.size()), MATCH_MODE, all, PAGELEN,
              npick, KEYWORD_WIDTH, /*QUIETEMPTY=*/false, saveline, retry, line, len, /*TRUNC=*/true, SIGNIFICANT,
              DIVCHAR, NDIV);
  unmatched = retry || ierr;
}

// A line typed after the prompt "]".
std::string read_prompted_line() {
  con().screen_open(PROMPT);
  return con().read_text(DIALOGUE_LINE_WIDTH);
}

}  // namespace

bool KeywordLine::any() const {
  for (int k = 1; k <= NKEYWORDS; ++k) {
    if (DEFPICK[k]) return true;
  }
  return false;
}

KeywordLine match_keywords(std::string LINE) {
  KeywordLine result;
  std::array<bool, NKEYWORDS> pick{};
  match_line(std::move(LINE), SETCOMS, pick, result.UNMATCHED, PAGELEN_SETTING, BLANK_DIVIDER, 1);
  for (int k = 1; k <= NKEYWORDS; ++k) result.DEFPICK[k] = pick[static_cast<std::size_t>(k - 1)];
  return result;
}

int line_sense(const KeywordLine& LINE) {
  int mode = 1;
  for (int k = 1; k <= LAST_SENSE_WORD; ++k) {
    if (LINE.DEFPICK[k] && k % 2 == 1) mode = -mode;
  }
  if (LINE.DEFPICK[KW_FIXED]) mode = -mode;
  if (LINE.DEFPICK[KW_SHOW]) mode = 0;
  return mode;
}

bool apply_keywords(const KeywordLine& LINE) {
  int mode = line_sense(LINE);
  auto apply = [&](int keyword, bool& flag) {
    if (LINE.DEFPICK[keyword]) CHGDFLT2(flag, mode);
  };
  apply(KW_ADD_ERROR, MAINOPTS.ADD_ERROR);
  apply(KW_MASK, MAINOPTS.MASK);
  apply(KW_BEEP, MAINOPTS.BEEP);
  apply(KW_CONSTANT, MODOPTS.CONSTANT);
  apply(KW_DOS, MAINOPTS.ASSUMEDOS);
  apply(KW_PATH, MAINOPTS.PATHPROMPT);
  apply(KW_WARN, INVOPTS.WARN);
  apply(KW_MENU, MAINOPTS.MENU);
  apply(KW_CONFIDENCE, MAINOPTS.CONFIDENCE);
  if (LINE.DEFPICK[KW_NAME]) {
    CHGDFLT2(MAINOPTS.BYNAME, mode);
    MAIN.BYNAME = MAINOPTS.BYNAME && DATASET.HAVENAMES;
  }
  apply(KW_TWO_TAIL, MAINOPTS.TWO_TAIL);
  apply(KW_DROP_VAR, MAINOPTS.DROP_VAR);
  apply(KW_ALTLOG, GLMOPTS.ALTLOG);
  apply(KW_ALTPOS, MAINOPTS.ALTPOS);
  apply(KW_SPLIT, GLMOPTS.SPLIT);
  apply(KW_HANDLE, MODOPTS.HANDLE);
  apply(KW_MAKEXY, QAP.DEBUGMAT);
  apply(KW_FOLLOW, SIMPOPTS.FOLLOW);
  apply(KW_FIXALL, MAINOPTS.FIXALL);
  apply(KW_BLANKALL, BLANKALL);
  apply(KW_TABLES, MAINOPTS.TABLES);
  if (LINE.DEFPICK[KW_NOINFIN]) {
    // The word says "no infinite estimates removed": its sense is reversed,
    // and so is that of every keyword applied after it.
    mode = -mode;
    bool removed = GLMOPTS.INFOPT == 0;
    CHGDFLT2(removed, mode);
    GLMOPTS.INFOPT = removed ? 0 : 1;
  }
  apply(KW_STRUCTURE, MAINOPTS.USESTRUCT);
  apply(KW_COMBINE, MAINOPTS.USECOMB);
  apply(KW_SYMMETRIC, MAINOPTS.SYMMETRIC);
  apply(KW_FIXED, MAINOPTS.VARPERM);
  apply(KW_VARIABLE, MAINOPTS.VARPERM);
  apply(KW_NODE_NAMES, MAINOPTS.USENODENAMES);

  if (MAINOPTS.CONFIDENCE && MAINOPTS.DROP_VAR) {
    con().log(free_form("Turning off removal of unidentified variables."));
    MAINOPTS.DROP_VAR = false;
  }
  if (LINE.DEFPICK[KW_SAVE]) SAVESETS();
  return LINE.DEFPICK[KW_DONE];
}

void ENTER(const std::string& TAIL, bool HASTAIL) {
  if (!HASTAIL) con().both(free_form("Type Done to exit back to main menu."));
  for (;;) {
    const std::string line = HASTAIL ? TAIL : read_prompted_line();
    const KeywordLine matched = match_keywords(line);
    bool done = false;
    if (!matched.any() || matched.UNMATCHED) {
      bool ierr = false;
      ERRMESS(110, ierr);
    } else {
      done = apply_keywords(matched);
    }
    if (HASTAIL || done) return;
  }
}

void SETORSHOW(const std::string& TAIL, bool HASTAIL, bool SHOW, int PAGELEN, std::string_view DIVCHAR, int NDIV) {
  // The named settings: name, display format and the setting itself.
  struct Named {
    const char* SSCOM;
    const char* SSFMT;
    int* integer;
    double* real;
  };
  const Named table[] = {{"DS_ITER", "(I10)", &SIMPOPTS.DS_ITER, nullptr},
                         {"DS_TOL", "F20.18", nullptr, &SIMPOPTS.DS_TOL}};
  constexpr std::size_t N = std::size(table);
  std::vector<std::string> names;
  for (const Named& e : table) names.emplace_back(e.SSCOM);

  const std::string line = HASTAIL ? TAIL : read_prompted_line();
  std::array<bool, N> pick{};
  bool unmatched = false;
  match_line(line, names, pick, unmatched, PAGELEN, DIVCHAR, NDIV);
  bool any = false;
  for (bool p : pick) any = any || p;
  if (!any || unmatched) {
    bool ierr = false;
    ERRMESS(110, ierr);
  } else {
    for (std::size_t k = 0; k < N; ++k) {
      if (!pick[k]) continue;
      const Named& e = table[k];
      // CHECK shows the value; SET shows it too before asking for a new one.
      if (e.integer != nullptr) {
        con().log_then_screen(edit("(1X,'Current default for ',A20,I10)", padded(e.SSCOM, SSCOM_WIDTH), *e.integer));
      } else {
        con().log_then_screen(edit("(1X,'Current default for ',A20,F20.18)", padded(e.SSCOM, SSCOM_WIDTH), *e.real));
      }
      if (SHOW) continue;
      con().both(free_form(std::string("New value of ") + e.SSCOM));
      con().screen_open(" ? ");
      const std::string answer = con().read_text(QUESTION_WIDTH);
      con().log(free_form(" ? ", trimmed(answer)));
      // Both settings are a count and a tolerance of the simplex: only a
      // positive value is sound, and a count no larger than a run honours.
      if (e.integer != nullptr) {
        READINT(*e.integer, answer, RUN_COUNT);
      } else {
        READREAL(*e.real, answer, POSITIVE);
      }
    }
  }
  if (!SHOW) SAVESETS();
}

void enter_command() { ENTER(MAIN.COMTAIL, MAIN.HASTAIL); }

void set_command() { SETORSHOW(MAIN.COMTAIL, MAIN.HASTAIL, /*SHOW=*/false, MODOPTS.PAGELEN, BLANK_DIVIDER, 1); }

void check_command() { SETORSHOW(MAIN.COMTAIL, MAIN.HASTAIL, /*SHOW=*/true, MODOPTS.PAGELEN, BLANK_DIVIDER, 1); }

}  // namespace kebo
