/*
 * Looks up numbered messages in two tables and reports them on the console, with a buzz. ERRMESS
 * writes a warning or error line to screen and log, while ALLERR first maps an allocation status
 * to a number in the second table. Neither stops the program: they raise the caller's error flag,
 * which the caller must test.
 */
#include "console/messages.h"

#include <array>

#include "console/console_internal.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr std::size_t SLOT_WIDTH = 80;
constexpr const char* MISCELLANEOUS = "Miscellaneous Error.";

// A null text, which find_text returns for an unknown number, becomes the miscellaneous line here.
std::string slot(const char* text) { return padded(text ? text : MISCELLANEOUS, SLOT_WIDTH); }

const char* find_text(const message_texts::MessageText* table, int count, int n) {
  for (int i = 0; i < count; ++i) {
    if (table[i].number == n) return table[i].text;
  }
  return nullptr;
}

}  // namespace

std::string message_text(int n) {
  const char* text = find_text(message_texts::NUMBERED, message_texts::NUMBERED_COUNT, n);
  if (!text) text = find_text(message_texts::ALLOCATION, message_texts::ALLOCATION_COUNT, n);
  return slot(text);
}

void ERRMESS(int N, bool& IERR) { ERRMESS(N, "", IERR); }

void ERRMESS(int N, std::string_view NAME, bool& IERR) {
  ERRBEEP();
  // Numbers outside 40 to 250 are not looked up, so 323 shows the miscellaneous text here, whereas
  // message_text goes on to the allocation table.
  const char* text =
      (N >= 40 && N <= 250) ? find_text(message_texts::NUMBERED, message_texts::NUMBERED_COUNT, N) : nullptr;
  std::string shown = text ? text : MISCELLANEOUS;
  if (!NAME.empty()) {
    shown += " (";
    shown += NAME;
    shown += ')';
  }
  // IERR is raised for an error but not cleared for a warning, so an earlier error survives.
  if (N <= 99) {
    con().both(edit("(1X,'WARNING #',I3,': ',A)", N, slot(shown.c_str())));
  } else {
    con().both(edit("(1X,'ERROR #',I3,': ',A)", N, slot(shown.c_str())));
    IERR = true;
  }
}

void ERRBEEP() {
  std::array<Tone, 20> tones{};
  for (std::size_t i = 0; i < tones.size(); i += 2) {
    tones[i] = Tone{100, 10};
    tones[i + 1] = Tone{80, 10};
  }
  con().play(tones);
}

void CUTEBEEP() {
  std::array<Tone, 31> tones{};
  for (std::size_t i = 0; i < tones.size(); ++i) tones[i] = Tone{50 - static_cast<int>(i), 5};
  con().play(tones);
}

void ALLERR(int ISTAT, bool& IERR, std::string_view ROUTINE) {
  ERRBEEP();
  int n;
  if (ISTAT == 6700) {
    n = 323;
  } else if (ISTAT >= 6316 && ISTAT <= 6325) {
    // Status 6316 becomes message 316 and 6325 becomes 325, the number that unlisted statuses also
    // get.
    n = ISTAT - 6000;
  } else if (ISTAT == 6018) {
    n = 324;
  } else {
    n = 325;
  }
  const char* text = find_text(message_texts::ALLOCATION, message_texts::ALLOCATION_COUNT, n);
  con().screen(edit("(1X,'ERROR #',I3,': ',A)", n, slot(text)));
  IERR = true;
  con().both(free_form("Routine " + trimmed(ROUTINE) + " may be " + "skipped or impaired."));
}

}  // namespace kebo
