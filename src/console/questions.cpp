#include "console/questions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "console/console_internal.h"
#include "console/readers.h"
#include "console/text.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int REALDEF_FRACTION_STEPS = 30;  // digits of the fraction examined
// Every decimal of this many significant digits comes back from single
// precision unchanged (FLT_DIG).
constexpr int SINGLE_DIGITS = 6;

// The number of decimal digits of |v| (1 for 0).
int digits_of(long long v) {
  unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  int n = 1;
  while (u >= 10) {
    u /= 10;
    ++n;
  }
  return n;
}

// The yes/no rule of CHGDFLT and CHGDFLT2: Enter keeps FLAG.
void ask_flag(bool& FLAG) {
  switch (YESNO()) {
    case YesNo::YES:
      FLAG = true;
      break;
    case YesNo::NO:
      FLAG = false;
      break;
    case YesNo::EMPTY:
    case YesNo::OTHER:
      break;
  }
}

// The decimal a single-precision setting was written as, when V is one: V is
// exactly a float whose shortest decimal (the fewest digits that read back as
// that float) has at most SINGLE_DIGITS significant digits, as 0.3F widened
// to double is. That decimal goes to WRITTEN (as the double nearest it) and
// its decimals to DECIMALS.
bool single_setting(double V, double& WRITTEN, int& DECIMALS) {
  const auto f = static_cast<float>(V);
  if (V == 0.0 || !std::isfinite(f) || static_cast<double>(f) != V) return false;
  char text[32];
  const std::to_chars_result r = std::to_chars(std::begin(text), std::end(text), f, std::chars_format::scientific);
  if (r.ec != std::errc()) return false;
  const std::string_view shortest(text, static_cast<std::size_t>(r.ptr - text));
  const std::size_t e = shortest.find('e');
  const std::string_view mantissa = shortest.substr(0, e);
  const auto digits = static_cast<int>(std::count_if(mantissa.begin(), mantissa.end(), [](char c) {
    return c >= '0' && c <= '9';
  }));
  if (digits > SINGLE_DIGITS) return false;
  int exponent = 0;
  const std::string_view power = shortest.substr(e + 1);
  std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(), exponent);
  if (std::from_chars(shortest.data(), shortest.data() + shortest.size(), WRITTEN).ec != std::errc()) return false;
  DECIMALS = std::max(0, digits - 1 - exponent);
  return true;
}

}  // namespace

namespace {

// The question of CHANGEINTDEF with the current value; returns the answer.
std::string int_question(std::string_view MESSAGE, int IVAL) {
  con().both(trimmed(padded(MESSAGE, QUESTION_WIDTH)));
  int w = digits_of(IVAL) + (IVAL < 0 ? 1 : 0);
  con().both(edit("('Press <CR> to keep current value of ',I" + std::to_string(w) + ",'...')", IVAL));
  con().screen_open(" ? ");
  std::string answer = con().read_text(QUESTION_WIDTH);
  con().log(free_form(" ? ", answer));
  return answer;
}

// The question of CHANGEREALDEF with the current value; returns the answer.
std::string real_question(std::string_view MESSAGE, double RVAL) {
  con().both(trimmed(padded(MESSAGE, QUESTION_WIDTH)));
  double shown = 0.0;
  int w = 0;
  int d = 0;
  realdef_layout(RVAL, shown, w, d);
  con().log_then_screen(edit(
      "('Press <CR> to keep current value of ',F" + std::to_string(w) + "." + std::to_string(d) + ",'...')", shown));
  con().screen_open(" ? ");
  std::string answer = con().read_text(QUESTION_WIDTH);
  con().log(free_form(" ? ", answer));
  return answer;
}

}  // namespace

void CHANGEINTDEF(std::string_view MESSAGE, int& IVAL) { READINT(IVAL, int_question(MESSAGE, IVAL)); }

void CHANGEINTDEF(std::string_view MESSAGE, int& IVAL, const NumberRange& RANGE) {
  ask_within([&] { return int_question(MESSAGE, IVAL); }, IVAL, RANGE);
}

void realdef_layout(double RVAL, double& shown, int& W, int& D) {
  shown = std::clamp(RVAL, -REALDEF_SHOWN_LIMIT, REALDEF_SHOWN_LIMIT);
  W = 2;
  D = 0;
  if (std::isnan(RVAL)) {
    shown = RVAL;
    return;
  }
  const double ip = std::trunc(shown);
  double f = shown - ip;
  for (int k = 1; k <= REALDEF_FRACTION_STEPS; ++k) {
    f = f * 10.0;
    double d = std::trunc(f);
    if (d != 0.0) D = k;
    f = f - d;
  }
  // A single-precision setting is shown as it was written, not in the
  // binary digits its widening to double spells out (0.3, not
  // 0.300000011920928955078125; 77137900, not 77137904).
  double written = 0.0;
  int decimals = 0;
  if (single_setting(shown, written, decimals)) {
    shown = written;
    D = std::min(D, decimals);
  }
  const double whole = std::trunc(shown);
  if (whole != 0.0) W = digits_of(static_cast<long long>(whole)) + 1;
  if (shown < 0.0) ++W;
  W += D;
}

void CHANGEREALDEF(std::string_view MESSAGE, double& RVAL) { READREAL(RVAL, real_question(MESSAGE, RVAL)); }

void CHANGEREALDEF(std::string_view MESSAGE, double& RVAL, const NumberRange& RANGE) {
  ask_within([&] { return real_question(MESSAGE, RVAL); }, RVAL, RANGE);
}

std::optional<YesNo> yes_no_word(std::string_view ANSWER) {
  const std::size_t first = ANSWER.find_first_not_of(' ');
  const std::string word = first == std::string_view::npos ? std::string() : upper(trimmed(ANSWER.substr(first)));
  if (word.empty()) return YesNo::EMPTY;
  if (word == "Y" || word == "YES") return YesNo::YES;
  if (word == "N" || word == "NO") return YesNo::NO;
  return std::nullopt;
}

std::string yes_no_echo(std::string_view ANSWER) {
  const int len = trimmed_length(ANSWER);
  return len == 0 ? std::string(" ") : std::string(ANSWER.substr(0, static_cast<std::size_t>(len)));
}

std::string yes_no_refusal(std::string_view ANSWER) {
  const std::size_t first = ANSWER.find_first_not_of(' ');
  const std::string typed = first == std::string_view::npos ? std::string() : trimmed(ANSWER.substr(first));
  return "Type Y or N (or YES or NO), or <CR> for the default; \"" + typed + "\" is neither.";
}

YesNo YESNO(const std::function<void(const std::string&)>& ECHO,
            const std::function<bool(const std::string&)>& OTHER) {
  for (;;) {
    con().screen_open(" ? ");
    const std::string answer = con().read_line();
    const std::string echo = yes_no_echo(answer);
    if (ECHO) {
      ECHO(echo);
    } else {
      con().log(free_form(" ? ", echo));
    }
    if (std::optional<YesNo> word = yes_no_word(answer)) return *word;
    if (OTHER && OTHER(answer)) return YesNo::OTHER;
    con().both(free_form(yes_no_refusal(answer)));
  }
}

bool ASK(bool DEFAULT) {
  switch (YESNO()) {
    case YesNo::YES:
      return true;
    case YesNo::NO:
      return false;
    case YesNo::EMPTY:
    case YesNo::OTHER:
      break;
  }
  return DEFAULT;
}

void CHGDFLT(std::span<const std::string> MESSAGE, int NLINES, bool& FLAG) {
  int n = std::min({NLINES, CHGDFLT_MAX_LINES, static_cast<int>(MESSAGE.size())});
  for (int i = 0; i < n; ++i) con().log_then_screen(padded(MESSAGE[static_cast<std::size_t>(i)], QUESTION_WIDTH));
  con().screen(free_form(FLAG ? "(default=yes)" : "(default=no)"));
  ask_flag(FLAG);
}

void CHGDFLT2(bool& FLAG, int MODE) {
  if (MODE == 1) {
    FLAG = true;
    return;
  }
  if (MODE == -1) {
    FLAG = false;
    return;
  }
  con().log_then_screen(free_form("If you want to change this, go ahead."));
  con().screen(free_form(FLAG ? "(current value=yes)" : "(current value=no)"));
  ask_flag(FLAG);
}

void LINES(int N) {
  for (int i = 0; i < N; ++i) con().both(free_form(" "));
}

}  // namespace kebo
