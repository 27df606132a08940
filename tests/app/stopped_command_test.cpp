// A command stopped anywhere leaves the data as they were. Each row of the
// table runs one command that changes data, settings or menus in a whole
// run of the program (in process, typed input from a script), with a Ctrl-C
// at each question it asks, just after each answer (so that the stop comes
// in the work that follows, or at the next question), and at chosen points
// of its work. Then the row's next command (PECK up to its first question
// unless the row says otherwise), LIST, SAVE and EXIT; what the next
// command offers (the remembered answers and roles it shows, the files it
// may write over), the saved data file, the settings file, the menu files
// and LIST's lines are compared with those of a run without the command, or
// with the command whole up to the last finished step that its lines said (a
// variable made, a menu written), or whole when the command ended before it
// met the Ctrl-C.
//
// The questions are found by running each command whole first: its answers
// are the row's lines and then Enter at every further question, until the
// main menu asks again; a Ctrl-C at the read of answer i breaks that read
// off, and the lines of the command not read are passed over.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/describe_command.h"
#include "app/main_program.h"
#include "app/peck_command.h"
#include "app/qap_analysis.h"
#include "app/structure_command.h"
#include "create/findname.h"
#include "create/structure_menu.h"
#include "data/import.h"
#include "lines/partopts.h"
#include "network/fake.h"
#include "network/make.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/interrupt_note.h"
#include "platform/text_tokens.h"
#include "status/peck_state.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The study: five groups of seven persons (identifiers numbered on over the
// groups, as IMPORT numbers them), variables RANK (status codes 1 to 3 from
// the persons' places, a few reversed), X (continuous), Y (a count), G (the
// ego's half of the group) and B (0 or 1). SELF_B adds self records that
// hold a value of B alone.
std::string study(bool SELF_B = false) {
  std::ostringstream out;
  out << "$NVAR:  5\nGroup Ego Alter RANK X Y G B\n";
  for (int g = 1; g <= 5; ++g) {
    for (int i = 1; i <= 7; ++i) {
      for (int j = 1; j <= 7; ++j) {
        const int ego = (g - 1) * 7 + i, alter = (g - 1) * 7 + j;
        if (i == j) {
          if (SELF_B) out << g << ' ' << ego << ' ' << ego << " -99 -99 -99 -99 " << (i + g) % 2 << '\n';
          continue;
        }
        const int si = (i * 5 + 2 * g) % 7, sj = (j * 5 + 2 * g) % 7;
        int rank = si > sj + 1 ? 1 : (si < sj - 1 ? 3 : 2);
        if ((i * 11 + j * 3 + g) % 7 == 0) rank = 4 - rank;
        const double x = ((i * 7 + j * 2 + g * 3) % 11) / 3.0 - 1.25;
        out << g << ' ' << ego << ' ' << alter << ' ' << rank << ' ' << x << ' ' << (i + 2 * j + g) % 4 << ' '
            << (i <= 4 ? 1 : 2) << ' ' << (i + j * g) % 2 << '\n';
      }
    }
  }
  return out.str();
}

std::string menu_record(const std::string& name, const std::string& label, const std::string& prog) {
  return padded(name, 8) + padded(label, 45) + prog + "\n";
}

// Group g's matrix for IMPORT's series "net" (diagonals present).
std::string matrix_file(int g) {
  std::string text;
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 7; ++j) text += std::to_string(i == j ? 0 : (i * j + g) % 3) + (j < 7 ? " " : "\n");
  }
  return text;
}

// Few permutations, no beeps, the prompt without the folder.
std::string settings() {
  return testing::settings_file([] {
    MAINOPTS.BEEP = false;
    MAINOPTS.PATHPROMPT = false;
    MAINOPTS.NFIXPERM = 40;
  });
}

// ---------------------------------------------------------------------------
// A row of the table.

// A finished step: the command's lines before AT finish it. With LINE, the
// step is finished when its line was shown before the stop (a variable made
// by work that a Ctrl-C can stop); without, when the command had read its
// first AT lines (the settings file written as an answer is taken).
struct Step {
  std::size_t at;
  std::string line;
};

// A point of the work: the Ctrl-C comes once the screen has shown TEXT
// COUNT times since the command began.
struct Mark {
  std::string text;
  int count = 1;
};

struct Row {
  std::string name;
  std::vector<std::string> before;   // typed after the load, before the command
  std::vector<std::string> command;  // the command's answers; Enter to every further question
  std::vector<Step> steps;
  std::vector<std::string> leave;  // after a finished step: the lines that end the command there
  std::vector<Mark> marks;
  bool work_last = false;                    // the work after the last answer stops at a Ctrl-C
  std::vector<std::string> resume;           // typed after a stop that sent the run back to the start
  std::vector<std::string> later;            // typed after the command, before LIST and SAVE
  // The next command, whose screen is compared: what it offers shows what
  // the command left remembered.
  std::vector<std::string> next = {"PECK", "EXIT"};
  std::map<std::string, std::string> files;  // laid in the folder besides the study and its files
  std::vector<std::string> compared;         // compared besides the data file, KEBO.STS and the menus
};

// Where the Ctrl-C comes.
struct Stop {
  enum Kind { NONE, AT_QUESTION, AFTER_ANSWER, AT_MARK } kind = NONE;
  std::size_t at = 0;  // the answer (from 0, the command word) or the mark
  std::string said() const {
    switch (kind) {
      case NONE:
        return "no Ctrl-C";
      case AT_QUESTION:
        return "Ctrl-C at the read of answer " + std::to_string(at);
      case AFTER_ANSWER:
        return "Ctrl-C just after answer " + std::to_string(at);
      case AT_MARK:
        return "Ctrl-C at mark " + std::to_string(at);
    }
    return {};
  }
};

const std::vector<std::string> LOAD = {"n", "d.dat", ""};
// After the command: the next command between two HELPs, then LIST (whose
// lines begin after HELP's last line), SAVE with its default, EXIT.
const std::vector<std::string> AFTER = {"HELP", "LIST", "SAVE", "", "EXIT", "", "n"};
const std::string HELP_LAST = "Other commands are passed on to a DOS interpreter.";
// The line of a Ctrl-C at the start-up's questions (NEW's data-file question).
const std::string BACK_TO_START = "Stopped by Ctrl-C. To end KEBO:";
// More answers than any command asks: past them the command is taken to loop.
constexpr std::size_t MOST_ANSWERS = 400;

// What one run of the script shows and leaves.
struct RunState {
  std::string screen;
  std::size_t command_begins = std::string::npos;  // where the command's output begins on the screen
  bool sent = false;                               // the Ctrl-C was sent
  std::size_t read = 0;                            // the command's lines read
  std::size_t read_at_stop = 0;                    // ... when the Ctrl-C took effect
  std::vector<std::string> lines;                  // the command's lines read
  bool looped = false;                             // the command asked more than MOST_ANSWERS
};

// The typed input, one line at a time: the load and BEFORE, then the
// command's lines (Enter past the given ones) until the main menu asks
// again, then the lines after it. A Ctrl-C at a question breaks the read
// off; once a Ctrl-C has taken effect (the main menu or the start has taken
// it), the command's lines left are passed over.
class TypedLines : public std::streambuf {
 public:
  TypedLines(RunState& state, const Row& row, std::vector<std::string> command, Stop stop)
      : state_(state), row_(row), command_(std::move(command)), stop_(stop) {
    prefix_ = LOAD;
    prefix_.insert(prefix_.end(), row.before.begin(), row.before.end());
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::string line;
    if (!next(line)) return traits_type::eof();
    current_ = line + "\n";
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  bool next(std::string& line) {
    if (phase_ == PREFIX) {
      if (at_ < prefix_.size()) {
        line = prefix_[at_++];
        return true;
      }
      // Enter to what a command typed before asks further.
      if (!MAIN.AT_COMMAND_PROMPT && at_++ < prefix_.size() + MOST_ANSWERS) {
        line.clear();
        return true;
      }
      phase_ = COMMAND;
      at_ = 0;
      state_.command_begins = state_.screen.size();
    }
    if (phase_ == COMMAND) {
      const bool stopped = state_.sent && !interrupt_pending();
      if (stopped || command_.empty() || (at_ > 0 && MAIN.AT_COMMAND_PROMPT)) {
        if (stopped) state_.read_at_stop = at_;
        phase_ = AFTER_COMMAND;
        at_ = 0;
        rest_ = row_.later;
        if (stopped && state_.screen.find(BACK_TO_START, state_.command_begins) != std::string::npos)
          rest_.insert(rest_.begin(), row_.resume.begin(), row_.resume.end());
        rest_.push_back("HELP");
        rest_.insert(rest_.end(), row_.next.begin(), row_.next.end());
        rest_.insert(rest_.end(), AFTER.begin(), AFTER.end());
      } else {
        if (at_ >= MOST_ANSWERS) {
          state_.looped = true;
          return false;
        }
        line = at_ < command_.size() ? command_[at_] : std::string();
        if (stop_.at == at_ && !state_.sent && (stop_.kind == Stop::AT_QUESTION || stop_.kind == Stop::AFTER_ANSWER)) {
          state_.sent = true;
          simulate_signal(SIGINT);
          if (stop_.kind == Stop::AT_QUESTION) return false;  // the read is broken off
        }
        ++at_;
        state_.read = at_;
        state_.lines.push_back(line);
        return true;
      }
    }
    if (at_ < rest_.size()) {
      line = rest_[at_++];
      return true;
    }
    return false;
  }

  enum Phase { PREFIX, COMMAND, AFTER_COMMAND };
  RunState& state_;
  const Row& row_;
  std::vector<std::string> prefix_, command_, rest_;
  Stop stop_;
  Phase phase_ = PREFIX;
  std::size_t at_ = 0;
  std::string current_;
};

// The screen: kept, and a Ctrl-C sent once the command's part of it shows a mark.
class WatchedScreen : public std::streambuf {
 public:
  WatchedScreen(RunState& state, const Mark* mark) : state_(state), mark_(mark) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      state_.screen += traits_type::to_char_type(c);
      check();
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    state_.screen.append(s, static_cast<std::size_t>(n));
    check();
    return n;
  }

 private:
  // Counts the mark's occurrences in what was shown since the last look.
  void check() {
    if (mark_ == nullptr || state_.sent || state_.command_begins == std::string::npos) return;
    const std::string& text = mark_->text;
    std::size_t at = std::max(next_, state_.command_begins);
    for (; (at = state_.screen.find(text, at)) != std::string::npos; ++at) ++seen_;
    if (state_.screen.size() >= text.size()) next_ = std::max(next_, state_.screen.size() - text.size() + 1);
    if (seen_ < mark_->count) return;
    state_.sent = true;
    state_.read_at_stop = state_.read;
    simulate_signal(SIGINT);
  }
  RunState& state_;
  const Mark* mark_;
  std::size_t next_ = 0;  // where the next look begins
  int seen_ = 0;
};

// What a run leaves: the compared files ("<none>" for one that is not
// there) and LIST's lines; how the command ended.
struct Outcome {
  std::map<std::string, std::string> files;
  std::string offered;  // the next command's screen
  std::string listed;
  RunState state;
  int status = -1;
  enum How { WHOLE, STOPPED, BACK_TO_THE_START } how = WHOLE;
  std::size_t stop_at = std::string::npos;  // where the stop's line is on the screen
};

std::string text_of(const fs::path& name) {
  if (!fs::exists(name)) return "<none>";
  return testing::text_of(name);
}

// The stores a run of the program in process does not reset at its start
// (a program starts once), so that each run starts as a new program.
void reset_run_memory() {
  PECK_STATE.reset();
  DESCRIBE_STATE.reset();
  MAKEMEM.reset();
  FAKECOUNTS.reset();
  IMPORT_MEMORY.reset();
  FINDMEM.reset();
  PECKRUN.reset();
  PARTOPTS.reset();
  forget_qap_design();
  if (structure_module_made()) structure_module().reset();
}

Outcome run(const Row& row, const std::string& word, const std::vector<std::string>& command, Stop stop) {
  testing::TempFolder folder("stopped");
  std::map<std::string, std::string> files = {
      {"d.dat", study()}, {"KEBO.STS", settings()}, {"kebo.mnu", menu_record("RECIP", "Reciprocated tie", "$$T!")}};
  for (int g = 1; g <= 5; ++g) files["net" + std::to_string(g) + ".dat"] = matrix_file(g);
  for (const auto& [name, text] : row.files) files[name] = text;
  for (const auto& [name, text] : files) std::ofstream(name, std::ios::binary) << text;

  reset_run_memory();
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  Outcome o;
  {
    TypedLines typed(o.state, row, command, stop);
    WatchedScreen shown(o.state, stop.kind == Stop::AT_MARK ? &row.marks[stop.at] : nullptr);
    std::istream in(&typed);
    std::ostream screen(&shown);
    Console console(in, screen, /*terminal=*/false);
    ScopedConsole scope(console);
    o.status = run_program();
  }
  set_clock(std::nullopt);

  std::vector<std::string> compared = {"d.dat", "KEBO.STS", "kebo.mnu", "KEBOMNU.BAK", "comb.mnu"};
  compared.insert(compared.end(), row.compared.begin(), row.compared.end());
  for (const std::string& name : compared) o.files[name] = text_of(name);

  const std::string& screen = o.state.screen;
  const std::size_t help = screen.rfind(HELP_LAST);
  const std::size_t prompt = help == std::string::npos ? help : screen.find('>', help);
  const std::size_t menu = prompt == std::string::npos ? prompt : screen.find("*** MAIN MENU ***", prompt);
  if (menu != std::string::npos) o.listed = screen.substr(prompt + 1, menu - prompt - 1);
  const std::size_t next = help == std::string::npos ? help : screen.rfind(HELP_LAST, help - 1);
  if (next != std::string::npos) o.offered = screen.substr(next, help - next);
  // Whether a file of a name the next command writes was there is the
  // disk's to say, not what the command left remembered.
  const std::string replacing = ", replacing the earlier file of that name";
  for (std::size_t at; (at = o.offered.find(replacing)) != std::string::npos;) o.offered.erase(at, replacing.size());

  const std::size_t from = o.state.command_begins == std::string::npos ? 0 : o.state.command_begins;
  const std::size_t stopped = screen.find(" " + word + " stopped by Ctrl-C; back to the main menu.", from);
  const std::size_t back = screen.find(BACK_TO_START, from);
  if (stopped != std::string::npos) {
    o.how = Outcome::STOPPED;
    o.stop_at = stopped;
  } else if (back != std::string::npos) {
    o.how = Outcome::BACK_TO_THE_START;
    o.stop_at = back;
  }
  return o;
}

// The command's lines of the run that stands for a stop after step S (S
// lines of the whole command, then the lines that leave it; nothing for
// S = 0: the run without the command).
std::vector<std::string> lines_to_step(const Row& row, const std::vector<std::string>& whole, std::size_t S) {
  if (S == 0) return {};
  std::vector<std::string> lines(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(S));
  if (S < whole.size()) lines.insert(lines.end(), row.leave.begin(), row.leave.end());
  return lines;
}

// The last step the stopped run had finished (0: none).
std::size_t finished_step(const Row& row, const Outcome& o) {
  std::size_t done = 0;
  for (const Step& s : row.steps) {
    const bool finished =
        s.line.empty() ? o.state.read_at_stop >= s.at : o.state.screen.find(s.line, o.state.command_begins) < o.stop_at;
    if (finished) done = s.at;
  }
  return done;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Two texts of WHAT the same, or the first line where they differ.
::testing::AssertionResult same_text(const std::string& WHAT, const std::string& GOT, const std::string& WANT) {
  if (GOT == WANT) return ::testing::AssertionSuccess();
  std::istringstream got(GOT), want(WANT);
  std::string g, w;
  for (int line = 1;; ++line) {
    const bool more_got = static_cast<bool>(std::getline(got, g));
    const bool more_want = static_cast<bool>(std::getline(want, w));
    if (!more_got && !more_want) break;
    if (!more_got || !more_want || g != w) {
      return ::testing::AssertionFailure()
             << WHAT << " differs at line " << line << ":\n  got:  " << (more_got ? g : "<end>")
             << "\n  want: " << (more_want ? w : "<end>");
    }
  }
  return ::testing::AssertionFailure() << WHAT << " differs in its line ends";
}

class StoppedCommand : public ::testing::TestWithParam<Row> {};

TEST_P(StoppedCommand, LeavesTheDataAsBeforeItOrAsAfterItsLastFinishedStep) {
  const Row& row = GetParam();
  const std::string word = upper(row.command.at(0).substr(0, 3));
  const std::string full_word = [&] {
    for (const char* w :
         {"CREATE", "DROP", "IMPORT", "STRUCTURE", "QAP", "PECK", "ENTER", "SET", "MAKE", "FAKE", "SAVE", "NEW"})
      if (std::string(w).starts_with(word)) return std::string(w);
    return word;
  }();

  // The command whole: its lines, and the state it leaves.
  const Outcome whole = run(row, full_word, row.command, Stop{});
  ASSERT_FALSE(whole.state.looped) << whole.state.screen;
  ASSERT_EQ(whole.status, 0) << whole.state.screen;
  const std::vector<std::string> lines = whole.state.lines;
  ASSERT_GE(lines.size(), 2u) << whole.state.screen;
  ASSERT_FALSE(whole.offered.empty()) << whole.state.screen;

  std::map<std::size_t, Outcome> references;
  auto reference = [&](std::size_t S) -> const Outcome& {
    auto it = references.find(S);
    if (it == references.end()) {
      // S = 0: without the command; the main menu reads the lines after it.
      it = references.emplace(S, run(row, full_word, lines_to_step(row, lines, S), Stop{})).first;
      EXPECT_EQ(it->second.status, 0) << it->second.state.screen;
    }
    return it->second;
  };

  std::vector<Stop> stops;
  for (std::size_t i = 1; i < lines.size(); ++i) stops.push_back(Stop{Stop::AT_QUESTION, i});
  for (std::size_t i = 1; i < lines.size(); ++i) stops.push_back(Stop{Stop::AFTER_ANSWER, i});
  for (std::size_t m = 0; m < row.marks.size(); ++m) stops.push_back(Stop{Stop::AT_MARK, m});

  for (const Stop& stop : stops) {
    SCOPED_TRACE(row.name + ": " + stop.said());
    const Outcome got = run(row, full_word, lines, stop);
    ASSERT_FALSE(got.state.looped) << got.state.screen;
    EXPECT_EQ(got.status, 0) << got.state.screen;
    EXPECT_TRUE(got.state.sent) << got.state.screen;
    // A question is left at once; the work after the last answer and the
    // marks stop where the row says they do.
    if (stop.kind == Stop::AT_QUESTION || stop.kind == Stop::AT_MARK ||
        (stop.kind == Stop::AFTER_ANSWER && stop.at + 1 == lines.size() && row.work_last)) {
      EXPECT_NE(got.how, Outcome::WHOLE) << got.state.screen;
    }
    const Outcome& want = got.how == Outcome::WHOLE ? whole : reference(finished_step(row, got));
    for (const auto& [name, text] : want.files) EXPECT_TRUE(same_text(name, got.files.at(name), text));
    EXPECT_TRUE(same_text("What the next command offers", got.offered, want.offered));
    EXPECT_TRUE(same_text("LIST", got.listed, want.listed));
  }
}

// The PECK command on VARIABLE with model MODEL and the answers it needs.
Row peck(int model, std::vector<std::string> answers, std::vector<Mark> marks = {},
         const std::string& VARIABLE = "RANK") {
  const bool groups = model == 4 || (model >= 6 && model <= 9);
  Row c;
  c.name = "PECK model " + std::to_string(model);
  c.command = groups ? std::vector<std::string>{"PECK", VARIABLE, "y", "G", "n", "", "", std::to_string(model), ""}
                     : std::vector<std::string>{"PECK", VARIABLE, "n", "n", "", "", std::to_string(model), ""};
  c.command.insert(c.command.end(), answers.begin(), answers.end());
  c.marks = std::move(marks);
  c.work_last = true;
  return c;
}

Row row(std::string name, std::vector<std::string> command) {
  Row r;
  r.name = std::move(name);
  r.command = std::move(command);
  return r;
}

std::vector<Row> rows() {
  std::vector<Row> r;
  {
    Row c =
        row("CREATE two variables", {"CREATE", "", "xt", "$X", "T", "END", "", "y", "", "sev", "K7", "END", "", "n"});
    c.steps = {{7, "Made variable 6, xt."}, {13, "Made variable 7, sev."}};
    c.leave = {"n"};
    r.push_back(c);
  }
  {
    Row c = row("CREATE a combination", {"CREATE", "y", "pair", "X Y", "X and Y", "n"});
    c.steps = {{5, "Added the combination pair to comb.mnu."}};
    c.leave = {"n"};
    r.push_back(c);
  }
  r.push_back(row("DROP", {"DROP", "X"}));
  {
    Row c = row("IMPORT appending", {"IMPORT", "imp", "A", "y", "net", "5", "", ""});
    c.compared = {"imp.dat"};
    r.push_back(c);
  }
  {
    Row c = row("IMPORT replacing", {"IMPORT", "imp", "R", "", "y", "net", "5", "", ""});
    c.compared = {"imp.dat"};
    r.push_back(c);
  }
  {
    // The changed data are saved first: a finished step.
    Row c = row("IMPORT replacing changed data", {"IMPORT", "imp", "R", "", "", "y", "net", "5", "", ""});
    c.before = {"DROP", "X"};
    c.steps = {{5, "Changed file saved to d.dat; old given .bak extension: d.BAK."}};
    c.leave = {"y", "EXIT"};
    c.compared = {"imp.dat", "d.BAK"};
    r.push_back(c);
  }
  {
    Row c = row("STRUCTURE A", {"STRUCTUR", "A", "TWOP", "$$", "T", "END", "Transposed", "X"});
    c.steps = {{7, "Added the effect TWOP to kebo.mnu."}};
    c.leave = {"X"};
    r.push_back(c);
  }
  {
    Row c = row("STRUCTURE C", {"STRUCTUR", "C", "RT", "RECIP", "Reciprocity", "X"});
    c.steps = {{5, "Added the combination RT to kebo.mnu."}};
    c.leave = {"X"};
    r.push_back(c);
  }
  {
    Row c = row("STRUCTURE S", {"STRUCTUR", "S", "RECIP", "X"});
    c.steps = {{3, "Deleted RECIP from kebo.mnu; R brings it back."}};
    c.leave = {"X"};
    r.push_back(c);
  }
  {
    Row c = row("STRUCTURE R", {"STRUCTUR", "R", "X"});
    c.steps = {{2, "Old Menu File Restored"}};
    c.leave = {"X"};
    c.files = {
        {"KEBOMNU.BAK", menu_record("RECIP", "Reciprocated tie", "$$T!") + menu_record("TWOP", "Transposed", "$$T!")}};
    r.push_back(c);
  }
  {
    Row c = row("STRUCTURE W", {"STRUCTUR", "W", "X", "RECIP", "", "X"});
    c.steps = {{5, "Made variable 6, XRECIP, from effect RECIP on X."}};
    c.leave = {"X"};
    r.push_back(c);
  }
  {
    // The menu back after M is a finished step: its answers stay remembered.
    Row c = row("STRUCTURE M", {"STRUCTUR", "M", "", "B", "X", "RECIP", "X"});
    c.steps = {{6, "---------------------------\n *** STRUCTURE MENU ***"}};
    c.leave = {"X"};
    r.push_back(c);
  }
  {
    Row c = row("QAP with a structural effect", {"QAP", "", "R", "", "Y", "X", "RECIP", "", "X"});
    c.before = {"ENTER STRUCTURE"};
    c.marks = {{"....", 1}};
    r.push_back(c);
  }
  {
    // A regression, then the defaults dialogue (Enter throughout), which
    // writes the settings file, then X, which leaves: after a stop the
    // settings stay, the variables of the regression are not offered again.
    Row c = row("QAP defaults after a regression", {"QAP", "", "R", "", "Y", "X", "RECIP", "", "D"});
    // Enter to the dialogue's 34 questions and to "Do only some groups?" after it; X at the menu.
    c.command.insert(c.command.end(), 35, "");
    c.command.push_back("X");
    c.before = {"ENTER STRUCTURE"};
    c.next = {"QAP", "", "R", "", "EXIT", "X"};
    r.push_back(c);
  }
  {
    // "Do fixed effects model?" answered yes, then the defaults dialogue
    // (Enter throughout), which writes the settings file: after a stop the
    // settings stay, the answer goes back, since the file does not hold it;
    // the next regression offers it as before.
    Row c = row("QAP defaults after a fixed effects regression", {"QAP", "", "R", "", "Y", "X", "y", "D"});
    c.command.insert(c.command.end(), 35, "");
    c.command.push_back("X");
    c.marks = {{"....", 1}};
    c.next = {"QAP", "", "R", "N", "Y", "X", "", "X"};
    r.push_back(c);
  }
  {
    // The defaults dialogue constrains the permutations within blocks of G
    // and writes the settings file (a finished step): the block variable
    // stays with the settings, and the next regression's permutations are
    // constrained within its blocks.
    Row c = row("QAP defaults constraining the permutations", {"QAP", "", "D"});
    c.command.insert(c.command.end(), 19, "");
    c.command.insert(c.command.end(), {"y", "G"});
    c.command.insert(c.command.end(), 13, "");
    c.command.insert(c.command.end(), {"", "X"});
    c.steps = {{37, ""}};
    c.leave = {"", "X"};
    c.next = {"QAP", "", "R", "", "Y", "X", "", "X"};
    r.push_back(c);
  }
  {
    // A regression stopped in its permutations leaves no design for the
    // Monte Carlo mode: M after it is refused, as without the regression.
    Row c = row("QAP regression stopped in its permutations", {"QAP", "", "R", "", "Y", "X", "", "X"});
    c.marks = {{"....", 1}};
    c.next = {"QAP", "", "R", "M", "1", "1", "", "", "X"};
    r.push_back(c);
  }
  {
    Row c = row("QAP with random error added", {"QAP", "", "S", "", "RANK", "X", "y", "X", "", "", "", "", "", "X"});
    c.before = {"ENTER ADD_ERROR"};
    c.marks = {{"....", 1}};
    r.push_back(c);
  }
  {
    // After the defaults dialogue (Enter throughout), which writes the
    // settings file: the settings stay, the variable chosen is not offered
    // again.
    Row c = peck(0, {});
    c.name = "PECK after its defaults dialogue";
    c.command.back() = "y";
    r.push_back(c);
  }
  r.push_back(peck(0, {}));
  r.push_back(peck(1, {}));
  r.push_back(peck(2, {}));
  r.push_back(peck(3, {"", "0.5"}));
  r.push_back(peck(4, {}));
  r.push_back(peck(5, {"", "", "n", "n", "n", "n", "y", "n", "n", "n"}));
  {
    // A rule of partitioning (collapse the lines of fewer than 2 persons):
    // the next model 5 of a series asks for a rule only when none is
    // remembered, and then partitions by the rule it is given.
    Row c = peck(5, {"", "", "n", "n", "y", "A", "2", "n", "n", "n", "n", "n", "n"},
                 {{"Analysis of network number  3", 1}});
    c.name = "PECK model 5 with a rule of partitioning";
    c.next = {"PECK", "RANK", "n", "n", "", "n", "5", "", "", "", "n", "n", "n", "n", "y", "n", "n", "n"};
    r.push_back(c);
  }
  r.push_back(peck(6, {}));
  r.push_back(peck(7, {}));
  r.push_back(peck(8, {}));
  r.push_back(peck(9, {}));
  r.push_back(peck(10, {"y", "y", "2", "5", "1", "1", "3", ".5", "y", "2", "n", "", "", "", "y", "", "", "", "n"}));
  r.push_back(peck(11, {}));
  // Model 12 fills its variable network by network: stopped in the third,
  // it leaves none of the first two's statuses.
  r.push_back(peck(12, {}, {{"Analysis of network number  3", 1}}));
  {
    // Model 12 of R2 (RANK transposed) over the variable of an earlier
    // model 12 of RANK: stopped in the third network, it leaves RANK's
    // statuses in every group.
    Row c = peck(12, {}, {{"Analysis of network number  3", 1}}, "R2");
    c.name = "PECK model 12 over an earlier run's variable";
    c.before = {"CREATE", "", "r2", "$RANK", "T", "END", "", "n", "PECK", "RANK", "n", "n", "", "", "12"};
    r.push_back(c);
  }
  {
    // Three names of a program not found, then a stop before its variable
    // is made: the next CREATE offers its way out after five failures of
    // its own, not after two.
    Row c = row("CREATE after names not found", {"CREATE", "", "xt", "$ZZ", "$ZZ", "$ZZ", "$X", "T", "END", "", "n"});
    c.steps = {{10, "Made variable 6, xt."}};
    c.leave = {"n"};
    c.next = {"CREATE", "", "yt", "$ZZ", "$ZZ", "Q", "EXIT"};
    r.push_back(c);
  }
  r.push_back(row("ENTER", {"ENTER", "NO NOT BEEP", "SYMMETRIC TWO_TAIL", "ADD_ERROR", "DONE"}));
  {
    // The settings file written by SAVE among the keywords: a finished step.
    Row c = row("ENTER with SAVE", {"ENTER", "TWO_TAIL SAVE", "SYMMETRIC", "DONE"});
    c.steps = {{2, ""}};
    c.leave = {"DONE"};
    r.push_back(c);
  }
  {
    // Variables chosen from a list (NO NAME) and SAVE: the run's form of the
    // choice stays with the setting written; the next QAP reads its
    // variables from a list.
    Row c = row("ENTER NO NAME with SAVE", {"ENTER", "NO NAME SAVE", "SYMMETRIC", "DONE"});
    c.steps = {{2, ""}};
    c.leave = {"DONE"};
    c.next = {"QAP", "", "R", "N", "Y", "X", "", "X"};
    r.push_back(c);
  }
  r.push_back(row("SET", {"SET", "DS_ITER DS_TOL", "500", "0.001"}));
  {
    Row c = row("MAKE", {"MAKE", "y", "", "", "", "y", "", "y", "y", "30", "2", "", "", "", "RANK", ""});
    c.marks = {{"Raw matrix written to RANK2.dat", 1}};
    // The same MAKE again: the files the stopped one made are its own.
    c.next = c.command;
    r.push_back(c);
  }
  r.push_back(row("FAKE", {"FAKE", "20", "3", "2", ".2", "8", "", "n", "", "", "", "2", "", "3", "", "5"}));
  {
    Row c = row("SAVE", {"SAVE", ""});
    c.before = {"DROP", "X"};
    r.push_back(c);
  }
  {
    // SAVE's "Add diagonals to file?" is remembered only once answered:
    // after a stop there and B (the only variable with self values)
    // dropped, the next SAVE writes no self records.
    Row c = row("SAVE of self values", {"SAVE", "n"});
    c.later = {"DROP", "B"};
    c.files = {{"d.dat", study(/*SELF_B=*/true)}};
    r.push_back(c);
  }
  {
    Row c = row("NEW", {"NEW", "n", "d.dat", ""});
    c.before = {"DROP", "X"};
    c.steps = {{2, "Data file? (Include extension if other than DAT)"}};
    c.leave = {"d.dat", ""};
    c.resume = {"n", "d.dat", ""};
    r.push_back(c);
  }
  return r;
}

// The Monte Carlo mode reruns the last analysis's design with its first
// observed estimates set to zero. Stopped in its trials, it leaves the
// analysis as it ended: its estimates and counts as after it, not as the
// stopped trials left them.
TEST(StoppedMonteCarlo, LeavesTheLastAnalysisAsItEnded) {
  Row r = row("QAP Monte Carlo", {"QAP", "", "R", "M", "1", "3", "", "", "X"});
  r.before = {"QAP", "", "R", "", "Y", "X", "", "X"};
  // In the first trial's permutations (the questions show "0....").
  r.marks = {{"..........", 1}};
  const Outcome without = run(r, "QAP", {}, Stop{});
  const QapSummary ended = last_qap_summary();
  ASSERT_TRUE(ended.have_design) << without.state.screen;
  ASSERT_GE(ended.B.size(), 2u);
  ASSERT_NE(ended.B[0], 0.0);
  ASSERT_GT(ended.PDEN[0], 0.0);

  const Outcome stopped = run(r, "QAP", r.command, Stop{Stop::AT_MARK, 0});
  ASSERT_EQ(stopped.how, Outcome::STOPPED) << stopped.state.screen;
  const QapSummary after = last_qap_summary();
  EXPECT_EQ(after.B, ended.B);
  EXPECT_EQ(after.PNUM, ended.PNUM);
  EXPECT_EQ(after.PDEN, ended.PDEN);
  EXPECT_EQ(after.NUNDER, ended.NUNDER);
  EXPECT_TRUE(after.have_design);

  // Whole, the mode leaves its change: the first estimate is zero.
  const Outcome whole = run(r, "QAP", r.command, Stop{});
  ASSERT_EQ(whole.how, Outcome::WHOLE) << whole.state.screen;
  EXPECT_EQ(last_qap_summary().B[0], 0.0);
}

std::string test_name(const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedCommand, ::testing::ValuesIn(rows()), test_name);

}  // namespace
}  // namespace kebo
