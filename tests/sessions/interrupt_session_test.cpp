// Ctrl-C, termination requests and hang-ups sent to a running kebo: at a
// question the command is left, during a long command it stops at its next
// safe point (a permutation, a Monte Carlo data set) and the main menu comes
// back, at the main menu a line says how to end; a second Ctrl-C within two
// seconds, SIGTERM and SIGHUP end the run with a line on the screen and in
// the log. The signals are sent to the process, as the terminal sends a
// Ctrl-C to its foreground group.
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "options.h"
#include "support/file_text.h"
#include "support/session.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) { return testing::text_of(p); }

// A folder of its own with the QAP fixture and settings asking for a long
// fixed run of permutations; removed at the end.
class Folder {
 public:
  Folder() {
    std::string templ = (fs::temp_directory_path() / "kebo-interrupt-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("no folder");
    path = templ;
    std::ofstream(path / "qap_groups.dat") << session_data("qap_groups.dat");
    std::ofstream(path / "KEBO.STS") << settings_file([] {
      MAINOPTS.BEEP = false;
      MAINOPTS.PATHPROMPT = false;
      MAINOPTS.NFIXPERM = 5000000;
    });
  }
  ~Folder() { fs::remove_all(path); }
  std::string log() const {
    for (const auto& e : fs::directory_iterator(path))
      if (e.path().extension() == ".log") return read_file(e.path());
    return {};
  }
  fs::path path;
};

// Waits a little after the text a read follows, so that the signal finds
// the program waiting in that read.
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
// Past the time in which a second Ctrl-C ends the run.
void past_second_interrupt() { std::this_thread::sleep_for(std::chrono::milliseconds(2300)); }

const std::string LOAD = "n\nqap_groups.dat\n\n";
const std::string STOPPED_QAP = " QAP stopped by Ctrl-C; back to the main menu.";

TEST(Interrupt, AtAQuestionTheCommandIsLeftAndAtTheMainMenuALineSaysHowToEnd) {
  Folder f;
  LiveRun run(f.path.string(), EPOCH_2009_03_05_1407);
  // The data changed (a variable dropped), then QAP up to its first question.
  run.type(LOAD + "DROP\nX3\nQAP\n");
  ASSERT_TRUE(run.wait_for("Do only some groups?")) << run.screen();
  settle();
  run.signal(SIGINT);
  ASSERT_TRUE(run.wait_for(STOPPED_QAP)) << run.screen();
  ASSERT_TRUE(run.wait_for("*** MAIN MENU ***", 2)) << run.screen();
  past_second_interrupt();
  run.signal(SIGINT);
  const std::string HOW = " Type EXIT to end KEBO; the changes to qap_groups.dat are not saved.";
  ASSERT_TRUE(run.wait_for(HOW)) << run.screen();
  // The session goes on: the variable dropped is still gone, EXIT ends as ever.
  run.type("LIST\nEXIT\n\nn\n");
  EXPECT_EQ(run.finish(), 0) << run.screen();
  const std::string log = f.log();
  EXPECT_TRUE(has_blocks(log, {{STOPPED_QAP}, {HOW}, {" Session ended relatively normally"}})) << log;
  // On the screen, after the question left unanswered.
  const std::string screen = run.screen();
  EXPECT_NE(screen.find(" (default=no)\n ? \n" + STOPPED_QAP + "\n"), std::string::npos) << screen;
  EXPECT_TRUE(fs::exists(f.path / "KEBO.STS"));
}

TEST(Interrupt, DuringThePermutationsTheAnalysisStopsAndTheSessionGoesOn) {
  Folder f;
  LiveRun run(f.path.string(), EPOCH_2009_03_05_1407);
  // Least squares of SCORE on X1 X2 with five million permutations.
  run.type(LOAD + "QAP\nn\nR\n\nSCORE\nX1 X2\n\n");
  // The permutations' progress marks.
  ASSERT_TRUE(run.wait_for(".....")) << run.screen();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto sent = std::chrono::steady_clock::now();
  run.signal(SIGINT);
  ASSERT_TRUE(run.wait_for(STOPPED_QAP)) << run.screen();
  // At its next permutation, not at the end of five million.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(60));
  ASSERT_TRUE(run.wait_for("*** MAIN MENU ***", 2)) << run.screen();
  run.type("EXIT\n\n");
  EXPECT_EQ(run.finish(), 0) << run.screen();
  EXPECT_TRUE(has_blocks(f.log(), {{STOPPED_QAP}, {" Session ended relatively normally"}})) << f.log();
}

TEST(Interrupt, TwiceWithinTwoSecondsEndsTheRunSayingTheChangesWereNotSaved) {
  Folder f;
  LiveRun run(f.path.string(), EPOCH_2009_03_05_1407);
  run.type(LOAD + "DROP\nX3\nQAP\n");
  ASSERT_TRUE(run.wait_for("Do only some groups?")) << run.screen();
  settle();
  run.signal(SIGINT);
  ASSERT_TRUE(run.wait_for(STOPPED_QAP)) << run.screen();
  run.signal(SIGINT);
  EXPECT_EQ(run.finish(), 130) << run.screen();
  EXPECT_TRUE(has_blocks(run.screen(), {{STOPPED_QAP},
                                        {" KEBO ended by Ctrl-C typed twice.",
                                         " Data file has been changed; the changes were not saved."}}))
      << run.screen();
  EXPECT_TRUE(has_blocks(f.log(), {{STOPPED_QAP}, {"  Changes erased....", " KEBO ended by Ctrl-C typed twice."}}))
      << f.log();
  // The settings were written, as at EXIT.
  EXPECT_NE(read_file(f.path / "KEBO.STS").find("qap_groups.dat"), std::string::npos);
}

TEST(Interrupt, ATerminationRequestOrAHangUpEndsTheRunWithALine) {
  struct Case {
    int sig;
    int status;
    std::string line;
  };
  for (const Case& c : {Case{SIGTERM, 143, " KEBO ended by a termination request (SIGTERM)."},
                        Case{SIGHUP, 129, " KEBO ended by a hang-up (SIGHUP)."}}) {
    SCOPED_TRACE(c.line);
    // At a question, and during a long command.
    for (const bool during : {false, true}) {
      Folder f;
      LiveRun run(f.path.string(), EPOCH_2009_03_05_1407);
      if (during) {
        run.type(LOAD + "QAP\nn\nR\n\nSCORE\nX1 X2\n\n");
        ASSERT_TRUE(run.wait_for(".....")) << run.screen();
        std::this_thread::sleep_for(std::chrono::seconds(1));
      } else {
        run.type(LOAD + "QAP\n");
        ASSERT_TRUE(run.wait_for("Do only some groups?")) << run.screen();
        settle();
      }
      run.signal(c.sig);
      EXPECT_EQ(run.finish(), c.status) << run.screen();
      EXPECT_TRUE(has_blocks(run.screen(), {{c.line}})) << run.screen();
      EXPECT_TRUE(has_blocks(f.log(), {{c.line}})) << f.log();
    }
  }
}

TEST(Interrupt, ADosCommandKeepsItsOwnHandlingAndATerminationDuringItEndsTheRunAfterIt) {
  // SIGTERM sent while a DOS command runs: the command ends as it would, and
  // the run ends before the next line is read.
  Folder f;
  LiveRun run(f.path.string(), EPOCH_2009_03_05_1407);
  run.type(LOAD + "DOS\nkill -TERM $PPID; touch done\ntouch not_reached\n");
  EXPECT_EQ(run.finish(), 143) << run.screen();
  EXPECT_TRUE(fs::exists(f.path / "done"));
  EXPECT_FALSE(fs::exists(f.path / "not_reached"));
  EXPECT_TRUE(has_blocks(f.log(), {{" KEBO ended by a termination request (SIGTERM)."}})) << f.log();
}

}  // namespace
}  // namespace kebo::testing
