#include "console/readers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "console/console_internal.h"
#include "console/dialogue_memory.h"
#include "console/text.h"
#include "console/typed_fields.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int READINTS_WIDTH = 100;   // answer of READINTSERR
constexpr int READINTS_MAX_WORD = 8;  // longest number READINTSERR reads
constexpr int GETINT_MAX_DIGITS = 9;  // longest number GETINT reads

// The used part of a single-number answer: its first 45 characters without
// trailing blanks.
std::string_view used_answer(std::string_view buffer) {
  std::string_view s = buffer.substr(0, std::min(buffer.size(), static_cast<std::size_t>(READER_ANSWER_WIDTH)));
  return s.substr(0, static_cast<std::size_t>(trimmed_length(s)));
}

// One line of READREALS: what became of it.
enum class LineOutcome { Read, Abandoned, AskAgain };

// Reads the words of `line` (its first `len` characters) into `values`;
// reports a refusal and returns AskAgain, or returns Read with the values.
LineOutcome read_value_words(std::string_view line, int len, int capacity, std::vector<double>& values) {
  values.clear();
  int i = 1;
  while (i <= len) {
    if (char_at(line, i) == ' ') {
      ++i;
      continue;
    }
    int j = i;
    while (j <= len && char_at(line, j) != ' ') ++j;
    std::string_view word = line.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i));
    if (static_cast<int>(word.size()) > READREALS_WORD_WIDTH) {
      con().screen(free_form("Number of digits exceeds 20"));
      con().log(free_form("Number of digits exceeds 20."));
      con().both(free_form("Serious Input Error. Try again."));
      return LineOutcome::AskAgain;
    }
    if (static_cast<int>(values.size()) >= capacity) {
      con().both(free_form("Too many values; no more than", capacity, "can be entered."));
      return LineOutcome::AskAgain;
    }
    std::optional<double> v = read_free_value(word);
    if (!v) {
      con().both(free_form("ERROR: could not read ", padded(word, READREALS_WORD_WIDTH)));
      return LineOutcome::AskAgain;
    }
    values.push_back(*v);
    i = j;
  }
  return LineOutcome::Read;
}

// A READINTSERR failure: the message on the screen, then in the log.
void readints_fail(bool& IERR, std::string_view message) {
  con().both(free_form(message));
  IERR = true;
}

}  // namespace

namespace {

// The real an answer holds. Without a point it is read as a 4-byte integer
// field (so 1E3 is unreadable); with one, the typed point fixes the decimals.
std::optional<double> real_answer(std::string_view answer) {
  const std::size_t point = answer.find('.');
  if (point == std::string_view::npos) {
    std::optional<int> i = read_I_field(answer);
    if (i) return static_cast<double>(*i);
    return std::nullopt;
  }
  return read_F_field(answer, static_cast<int>(point) + 1);
}

// A bound as the refusal line writes it: a whole number in full, another in
// free form.
std::string bound_text(double v) {
  if (v == std::trunc(v) && std::fabs(v) < 1.0E15) return std::to_string(static_cast<long long>(v));
  return trimmed(free_form(v));
}

constexpr NumberRange ANY_NUMBER{-HUGE_VAL, HUGE_VAL};

// The range readers: VALUE takes the number PARSE reads from the answer when
// it lies in RANGE; an unreadable answer keeps it with the line UNREADABLE
// (screen only), a number outside RANGE with its refusal line (screen and
// log), and only the latter returns false.
template <class T, class Parse>
bool read_within(T& VALUE, std::string_view BUFFER, const NumberRange& RANGE, Parse PARSE, const char* UNREADABLE) {
  std::string_view answer = used_answer(BUFFER);
  if (answer.empty()) return true;
  const std::optional<T> v = PARSE(answer);
  if (!v) {
    con().screen(free_form(UNREADABLE));
    return true;
  }
  if (!in_range(RANGE, static_cast<double>(*v))) {
    con().both(free_form(range_refusal(RANGE, static_cast<double>(*v), std::is_integral_v<T>)));
    return false;
  }
  VALUE = *v;
  return true;
}

}  // namespace

bool in_range(const NumberRange& R, double v) { return (R.LO_OPEN ? v > R.LO : v >= R.LO) && v <= R.HI; }

std::string range_refusal(const NumberRange& RANGE, double VALUE, bool INTEGER) {
  return "The number must " + range_rule(RANGE, VALUE, INTEGER) + "; the current value is kept.";
}

std::string range_rule(const NumberRange& RANGE, double VALUE, bool INTEGER) {
  const bool below = RANGE.LO_OPEN ? !(VALUE > RANGE.LO) : VALUE < RANGE.LO;
  // The range's low end is "positive" when it lets in exactly the positive
  // values: above 0, or from 1 for a count.
  const bool positive = RANGE.LO_OPEN ? RANGE.LO == 0.0 : (INTEGER && RANGE.LO == 1.0);
  const bool bounded_above = std::isfinite(RANGE.HI);
  std::string rule;
  if (positive) {
    rule = below ? "be positive" : "be at most " + bound_text(RANGE.HI);
  } else if (bounded_above) {
    rule = "lie between " + bound_text(RANGE.LO) + " and " + bound_text(RANGE.HI);
  } else if (RANGE.LO == 0.0 && !RANGE.LO_OPEN) {
    rule = "not be negative";
  } else {
    rule = (RANGE.LO_OPEN ? "be above " : "be at least ") + bound_text(RANGE.LO);
  }
  return rule;
}

bool READINT(int& IVAL, std::string_view BUFFER, const NumberRange& RANGE) {
  return read_within(IVAL, BUFFER, RANGE, read_I_field, "ERROR: Value unchanged.");
}

bool READREAL(double& RVAL, std::string_view BUFFER, const NumberRange& RANGE) {
  return read_within(RVAL, BUFFER, RANGE, real_answer, "INPUT ERROR:  value unchanged.");
}

void READINT(int& IVAL, std::string_view BUFFER) { READINT(IVAL, BUFFER, ANY_NUMBER); }

void READREAL(double& RVAL, std::string_view BUFFER) { READREAL(RVAL, BUFFER, ANY_NUMBER); }

void ask_within(const std::function<std::string()>& ASK, int& VALUE, const NumberRange& RANGE) {
  while (!READINT(VALUE, ASK(), RANGE)) {
  }
}

void ask_within(const std::function<std::string()>& ASK, double& VALUE, const NumberRange& RANGE) {
  while (!READREAL(VALUE, ASK(), RANGE)) {
  }
}

void READREALS(std::span<double> VALUES, int MAXN, int& N) { READREALS(VALUES, MAXN, N, ANY_NUMBER); }

void READREALS(std::span<double> VALUES, int MAXN, int& N, const NumberRange& RANGE) {
  DialogueMemory& mem = DIALOGUE_MEMORY;
  const int capacity = std::max(0, std::min(MAXN, static_cast<int>(VALUES.size())));
  bool exit_hint = false;
  bool offer = false;
  int saved_len = 0;
  if (mem.readreals_saved) {
    FIXSTRING(mem.readreals_line, DIALOGUE_LINE_WIDTH);
    saved_len = trimmed_length(mem.readreals_line);
    offer = saved_len >= 2;
  }
  std::vector<double> values;
  for (;;) {
    std::string line;
    if (offer) {
      offer = false;  // offered once a call
      std::string saved = mem.readreals_line.substr(0, static_cast<std::size_t>(saved_len));
      con().log_then_screen(free_form("Press <CR> to re-use the following (or enter new):"));
      con().log_then_screen(free_form(saved));
      con().screen(free_form(" "));
      con().screen_open(" > ");
      std::string reply = con().read_line();
      if (trimmed_length(reply) == 0) {
        line = mem.readreals_line;
      } else if (reply[0] == '+') {
        line = saved + " " + reply.substr(1);
      } else {
        line = reply;
      }
    } else {
      con().both(free_form("Input all values separated with blanks, no more than 18 digits."));
      if (exit_hint) con().log_then_screen(free_form("If you want to get out of here, type EXIT"));
      con().screen_open(" > ");
      line = con().read_line();
    }
    // A longer line is refused whole: cut, a value across the limit would be
    // read cut, and the values after it dropped.
    if (!FITS_FIELD(line, DIALOGUE_LINE_WIDTH, "A line of values", /*LOGGED=*/true,
                    "Nothing of it was taken: type it again.")) {
      exit_hint = true;
      continue;
    }
    line = padded(line, DIALOGUE_LINE_WIDTH);

    int len = trimmed_length(line);
    con().log(free_form(" > ", line.substr(0, static_cast<std::size_t>(len))));
    if (starts_with(line, "EXIT")) return;
    if (len == 0) return;
    if (read_value_words(line, len, capacity, values) == LineOutcome::AskAgain) {
      exit_hint = true;
      continue;
    }
    const auto outside = std::find_if(values.begin(), values.end(), [&](double v) { return !in_range(RANGE, v); });
    if (outside != values.end()) {
      con().both(free_form(range_refusal(RANGE, *outside, /*INTEGER=*/false)));
      exit_hint = true;
      continue;
    }
    std::copy(values.begin(), values.end(), VALUES.begin());
    N = static_cast<int>(values.size());
    mem.readreals_line = padded(line, DIALOGUE_LINE_WIDTH);
    mem.readreals_saved = true;
    return;
  }
}

void READINTERR(int& IVAL, std::string_view BUFFER, int LIMIT, int MODE, bool& IERR) {
  IERR = false;
  std::string_view answer = used_answer(BUFFER);
  if (MODE == 1 && static_cast<int>(answer.size()) != LIMIT) {
    con().both(free_form("ERROR:  Wrong number of digits entered."));
    IERR = true;
    return;
  }
  if (!answer.empty()) {
    std::optional<int> v = read_I_field(answer);
    if (!v) {
      con().both(free_form("Input ERROR"));
      IERR = true;
      return;
    }
    IVAL = *v;
  }
  if (MODE == 2 && IVAL > LIMIT) {
    con().both(free_form("ERROR:  Value too big."));
    IERR = true;
  }
}

void READINTSERR(std::span<int> VECTOR, int& N, std::string_view BUFFER, bool& IERR, int NDIGITS, int MAXVAL,
                 int MODE) {
  const std::string text = padded(BUFFER, READINTS_WIDTH);
  const int len = trimmed_length(text);
  if (len == 0) {
    N = 0;
    return;
  }
  const int capacity = std::max(0, std::min(N, static_cast<int>(VECTOR.size())));
  IERR = false;
  int count = 0;
  // The first number of a range "a-b" while its end is read (a plain int and
  // a flag: g++ 12 takes an optional<int> here for read before set).
  int range_first = 0;
  bool in_range = false;
  auto is_separator = [](char c) { return c == ' ' || c == '+' || c == ',' || c == '-'; };
  auto append = [&](long long from, long long to) {
    if (to < from) return true;
    if (to - from + 1 > capacity - count) {
      readints_fail(IERR, "ERROR:  Too many numbers; at most " + std::to_string(capacity) + " can be entered.");
      return false;
    }
    for (long long v = from; v <= to; ++v) VECTOR[static_cast<std::size_t>(count++)] = static_cast<int>(v);
    return true;
  };

  int pos = 1;
  while (pos <= len && !IERR) {
    if (char_at(text, pos) == ' ') {
      ++pos;
      continue;
    }
    int end = pos + 1;  // the first character of a number is never a separator
    while (end <= len && !is_separator(char_at(text, end))) ++end;
    const int width = end - pos;
    std::optional<int> value;
    if (width <= READINTS_MAX_WORD)
      value = read_I_field(text.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(width)));
    if (!value || end == len) {  // too long, unreadable, or the answer ends in a separator
      readints_fail(IERR, "Serious Input Error. Try again.");
      break;
    }
    if (MODE == 1 && width != NDIGITS) {
      readints_fail(IERR, "Wrong number of digits");
      break;
    }
    if (MODE == 2 && *value > MAXVAL) {
      readints_fail(IERR, "ERROR:  Number exceeds maximum plausible value");
      break;
    }
    if (end <= len && char_at(text, end) == '-') {
      range_first = *value;
      in_range = true;
    } else if (in_range) {
      if (!append(range_first, *value)) break;
      in_range = false;
    } else if (!append(*value, *value)) {
      break;
    }
    pos = end + 1;  // the separator after a number is passed over
  }
  N = IERR ? 0 : count;
}

void GETINT(std::string_view STRING, int LAST, int START, bool FORWARD, int& VALUE, bool& IERR, int& ENDPOS,
            int BOUND) {
  IERR = false;
  const int step = FORWARD ? 1 : -1;
  auto digit_at = [&](int p) {
    char c = char_at(STRING, p);
    return p >= 1 && p <= LAST && c >= '0' && c <= '9';
  };
  int start = START;
  if (!digit_at(start)) start += step;
  int far = start;
  int ndigits = 0;
  bool beyond_bound = false;
  for (int p = start; digit_at(p); p += step) {
    if (FORWARD ? p > BOUND : p < BOUND) beyond_bound = true;
    far = p;
    ++ndigits;
  }
  ENDPOS = far;
  std::optional<int> v;
  if (ndigits >= 1 && ndigits <= GETINT_MAX_DIGITS && !beyond_bound) {
    int first = std::min(start, far);
    v = read_I_field(STRING.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(ndigits)));
  }
  if (!v) {
    con().both(free_form("Unable to extract integer value"));
    IERR = true;
    return;
  }
  VALUE = *v;
}

}  // namespace kebo
