#include "create/machine.h"

#include <climits>
#include <string>

#include "create/create_internal.h"
#include "create/matrix_commands.h"
#include "data/dyadstore.h"
#include "data/loader.h"

namespace kebo {

namespace {

constexpr int NAME_TOO_LONG = 163;  // "Variable or command name too long for program"
constexpr int REFNAME_WIDTH = 17;   // the name handed to the lookup

// One run: the program, the position in it and the caller's host.
class Run {
 public:
  Run(std::string& prog, const RunInput& in, bool& zeromiss, StackMachine& m, RunHost& host)
      : prog_(prog), in_(in), zeromiss_(zeromiss), m_(m), host_(host) {}

  // True when the run stopped on an error.
  bool go();

 private:
  char at(int p) const { return char_at(prog_, p); }
  void text(const std::string& line, RunMessage::Buzz buzz = RunMessage::Buzz::NONE) {
    host_.message(RunMessage{0, line, buzz});
  }
  // The position of "}" within the REF_SPAN characters after position p, 0 when none.
  int closing_brace(int p) const;
  bool load(std::string name);
  bool load_named();
  bool expand_reference();
  bool constant(char letter);

  std::string& prog_;
  const RunInput& in_;
  bool& zeromiss_;
  StackMachine& m_;
  RunHost& host_;
  int pos_ = 0;
  int expansions_ = 0;
};

int Run::closing_brace(int p) const {
  for (int k = p + 1; k <= p + REF_SPAN && k <= PROGLEN; ++k) {
    if (at(k) == '}') return k;
  }
  return 0;
}

// Loads the variable NAME into a new top.
bool Run::load(std::string name) {
  m_.REFNAME = padded(name, REFNAME_WIDTH);
  std::string lookup = m_.REFNAME;
  int ichoice = 0;
  if (host_.find_name(lookup, in_.CAPSNAME, in_.NVARS, ichoice)) {
    m_.MISSING = trimmed(m_.REFNAME);
    return false;
  }
  if (!push_matrix(m_, host_)) return false;
  if (in_.NPERS > STACKDIM) {
    text("Error trying to read data for variable " + m_.REFNAME, RunMessage::Buzz::AFTER);
    return false;
  }
  int low = 0, high = 0;
  double fracmiss = 0.0;
  load_group_matrix(m_.matrix(m_.NSTACK), STACKDIM, ichoice, low, high, in_.NPERS, zeromiss_, /*LOADTWO=*/false,
                    m_.SPAREMAT.data(), ichoice, fracmiss);
  return true;
}

// "$" name "}", "$$" or "$" and the at sign.
bool Run::load_named() {
  const char next = at(pos_ + 1);
  if (next == '$') {
    ++pos_;
    return load(in_.BASENAME);
  }
  if (next == '@') {
    // With an empty stack the base variable; otherwise the at sign is read
    // next, as the start of a menu reference.
    if (m_.NSTACK > 0) return true;
    ++pos_;
    return load(in_.BASENAME);
  }
  const int close = closing_brace(pos_);
  if (close == 0) {
    host_.message(RunMessage{NAME_TOO_LONG, "", RunMessage::Buzz::NONE});
    return false;
  }
  std::string name = prog_.substr(static_cast<std::size_t>(pos_), static_cast<std::size_t>(close - pos_ - 1));
  pos_ = close;
  return load(name);
}

// The at sign, name, "}": the reference is replaced in PROG by the effect's
// program, and the run goes on at the first character inserted.
bool Run::expand_reference() {
  const int start = pos_;
  const int close = closing_brace(pos_);
  if (close == 0) {
    host_.message(RunMessage{NAME_TOO_LONG, "", RunMessage::Buzz::NONE});
    return false;
  }
  m_.REFNAME =
      padded(prog_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(close - start - 1)), REFNAME_WIDTH);
  if (host_.read_menu(m_.menu)) return false;
  std::string lookup = m_.REFNAME;
  int ichoice = 0;
  std::span<const std::string> names(m_.menu.CAPSMENU.data() + 1, static_cast<std::size_t>(m_.menu.NMENU));
  if (host_.find_name(lookup, names, m_.menu.NMENU, ichoice)) {
    m_.MISSING = trimmed(m_.REFNAME);
    return false;
  }
  // A combination's program is a list of effects, not a program: it has no
  // one matrix to give.
  const std::string& program = m_.menu.PPROG[static_cast<std::size_t>(ichoice)];
  if (!program.empty() && program[0] == COMBINATION_MARK) {
    text(combination_not_written(trimmed(m_.REFNAME)));
    return false;
  }
  if (++expansions_ > MAX_EXPANSIONS) {
    text("More than " + std::to_string(MAX_EXPANSIONS) +
         " menu references expanded in one run; an effect may name itself.  Variable not saved.");
    return false;
  }
  std::string inserted = trimmed(m_.menu.PPROG[static_cast<std::size_t>(ichoice)]);
  if (!inserted.empty() && inserted.back() == END_MARK) inserted.pop_back();
  const std::string before = prog_.substr(0, static_cast<std::size_t>(start - 1));
  const std::string after = trimmed(prog_.substr(std::min(prog_.size(), static_cast<std::size_t>(close))));
  const std::string expanded = before + inserted + after;
  if (static_cast<int>(expanded.size()) > PROGLEN) {
    text("Expanding " + trimmed(m_.REFNAME) + " would make the program longer than " + std::to_string(PROGLEN) +
         " characters.  Variable not saved.");
    return false;
  }
  prog_ = padded(expanded, PROGLEN);
  pos_ = start - 1;  // the next command is the first one inserted
  return true;
}

// An integer field: blanks anywhere do not count, an optional sign, then
// digits; a field of blanks reads as 0. False when it cannot be read.
bool integer_field(std::string_view field, long long limit, int& value) {
  std::string s;
  for (char c : field) {
    if (c != ' ') s += c;
  }
  if (s.empty()) {
    value = 0;
    return true;
  }
  return create_detail::signed_digits(s, limit, value);
}

// "K" w "[" v and "M" w "[" v.
bool Run::constant(char letter) {
  const int last = static_cast<int>(trimmed(prog_).size());
  int bracket = 0;
  for (int k = pos_ + 1; k <= last; ++k) {
    if (at(k) == '[') {
      bracket = k;
      break;
    }
  }
  int width = 0, value = 0;
  const int wlen = bracket - pos_ - 1;
  bool readable =
      bracket > 0 && wlen >= 1 && wlen <= MAX_WIDTH_DIGITS &&
      integer_field(std::string_view(prog_).substr(static_cast<std::size_t>(pos_), static_cast<std::size_t>(wlen)),
                    MAX_WIDTH_DIGITS, width) &&
      width >= 1 && width <= MAX_WIDTH_DIGITS && bracket + width <= PROGLEN &&
      integer_field(std::string_view(prog_).substr(static_cast<std::size_t>(bracket), static_cast<std::size_t>(width)),
                    INT_MAX, value);
  if (!readable) {
    text("Unable to read constant format", RunMessage::Buzz::BEFORE);
    return false;
  }
  if (letter == 'K') {
    if (!push_matrix(m_, host_)) return false;
    MatrixView<double> top = m_.view(m_.NSTACK);
    for (int j = 1; j <= in_.NPERS; ++j) {
      for (int i = 1; i <= in_.NPERS; ++i) top(i, j) = value;
    }
  } else {
    m_.MEMVALUE = value;
    m_.HAVEMEM = true;
  }
  pos_ = bracket + width;
  return true;
}

bool Run::go() {
  for (;;) {
    ++pos_;
    const char c = at(pos_);
    if (in_.DEBUG) host_.trace_command(c);
    bool ok = true;
    switch (c) {
      case END_MARK:
        return false;
      case '$':
        ok = load_named();
        break;
      case '@':
        ok = expand_reference();
        break;
      case 'K':
      case 'M':
        ok = constant(c);
        break;
      case 'n':
        zeromiss_ = false;
        break;
      case 'z':
        zeromiss_ = true;
        break;
      default:
        if (is_matrix_command(c)) {
          ok = matrix_command(c, m_, in_, host_);
        } else {
          text("Unknown command (" + std::string(1, c) + ") in program string.  Variable not saved.",
               RunMessage::Buzz::BEFORE);
          ok = false;
        }
        break;
    }
    if (!ok) return true;
    if (in_.DEBUG) host_.trace_stack(m_, in_.NPERS);
  }
}

}  // namespace

StackMachine::StackMachine()
    : MATSTACK(static_cast<std::size_t>(STACKDIM) * STACKDIM * MAXSTACK, 0.0),
      WORKMAT(static_cast<std::size_t>(STACKDIM) * STACKDIM, 0.0),
      SPAREMAT(static_cast<std::size_t>(STACKDIM) * STACKDIM, 0.0),
      PIVOTS(STACKDIM, 0),
      INTMAT(static_cast<std::size_t>(STACKDIM) * STACKDIM, 0),
      EARRAY(2 * static_cast<std::size_t>(STACKDIM), 0.0),
      IS_MISS(STACKDIM + 1, false),
      REFNAME(17, ' ') {}

void run_program(std::string& PROG, bool& IERR, const RunInput& in, bool& ZEROMISS, StackMachine& M, RunHost& host) {
  IERR = false;
  M.NSTACK = 0;
  M.HAVEMEM = false;
  M.MISSING.clear();
  PROG = padded(PROG, PROGLEN);
  const bool entry_zeromiss = ZEROMISS;
  Run run(PROG, in, ZEROMISS, M, host);
  IERR = run.go();
  ZEROMISS = entry_zeromiss;
}

}  // namespace kebo
