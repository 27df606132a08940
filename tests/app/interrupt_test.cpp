// Commands stopped by Ctrl-C: the stop comes at the command's next safe
// point (a group, a network, a Monte Carlo data set, an iteration of a fit)
// or question, unwinds the command as a run cut short does (its result files
// keep the records of the parts done and say so), one line says what was
// stopped, and the run goes on at the main menu. The runs are whole runs of
// the program with typed input; the Ctrl-C is a real SIGINT raised once the
// screen shows a chosen line.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_program.h"
#include "create/menu_files.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "support/file_text.h"
#include "support/ranked_networks.h"
#include "support/watching_screen.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

using testing::text_of;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct StoppedRun {
  int status = -1;
  std::string screen, log;
};

StoppedRun run_with_interrupt(const std::vector<std::pair<std::string, std::string>>& files, const std::string& typed,
                       std::function<bool(const std::string&)> when) {
  for (const auto& [name, text] : files) std::ofstream(name, std::ios::binary) << text;
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  testing::WatchingScreen shown(testing::raise_once(SIGINT, std::move(when)));
  StoppedRun run;
  {
    std::istringstream in(typed);
    std::ostream screen(&shown);
    Console console(in, screen, /*terminal=*/false);
    ScopedConsole scope(console);
    run.status = run_program();
  }
  set_clock(std::nullopt);
  run.screen = shown.text();
  run.log = text_of("KEBO 05-Mar-09--- 2-07 PM.log");
  return run;
}

// After `marker`, the text holds `what` at least `count` times.
std::function<bool(const std::string&)> after(const std::string& marker, const std::string& what, int count) {
  return [=](const std::string& text) {
    std::size_t at = text.find(marker);
    if (at == std::string::npos) return false;
    int seen = 0;
    while ((at = text.find(what, at + 1)) != std::string::npos) ++seen;
    return seen >= count;
  };
}

std::vector<int> first_fields(const std::string& text) {
  std::vector<int> v;
  for (const std::string& line : lines_of(text)) {
    std::istringstream f(line);
    int g = 0;
    if (f >> g) v.push_back(g);
  }
  return v;
}

using testing::four_person_groups;

// The lines said, in this order and next to each other, on the screen and in
// the log; then the main menu again.
void expect_lines(const StoppedRun& r, const std::vector<std::string>& lines) {
  std::string block;
  for (const std::string& l : lines) block += l + "\n";
  for (const std::string* text : {&r.screen, &r.log}) {
    const std::size_t at = text->find(block);
    ASSERT_NE(at, std::string::npos) << *text;
    EXPECT_NE(text->find("*** MAIN MENU ***", at), std::string::npos) << *text;
  }
}

const std::string STOPPED_PECK = " PECK stopped by Ctrl-C; back to the main menu.";

TEST(AppInterrupt, ChainLengthsStopAtTheNextGroup) {
  testing::TempFolder folder("stop-describe");
  const StoppedRun r = run_with_interrupt({{"net.dat", testing::session_data("pstar_net.dat")}},
                                   "net.dat\n\nDESCRIBE\nC\n\nFRIEND\nEXIT\n\nn\n",
                                   after("Chain lengths", " For group  1 with", 1));
  EXPECT_EQ(r.status, 0);
  const std::string name = "KEBODESC 05-Mar-09--- 2-07 PM.DAT";
  expect_lines(r, {" DESCRIBE ended early; " + name + " holds the records of group 1.",
                   " DESCRIBE stopped by Ctrl-C; back to the main menu."});
  EXPECT_EQ(lines_of(text_of(name)).size(), 1u);
  EXPECT_TRUE(leftover_temporaries_in("").empty());
}

TEST(AppInterrupt, APeckBatchStopsInTheNextNetworksFit) {
  testing::TempFolder folder("stop-peck");
  const std::string scores_on = std::string(15, '\n') + "\n\n\ny\n\n\n\n\nn\n\n\n";
  const StoppedRun r = run_with_interrupt({{"two.dat", four_person_groups(2)}},
                                   "two.dat\n\nPECK\nRANK\nn\nn\nn\ny\n0\ny\n" + scores_on + "EXIT\n\n",
                                   after("PECK MENU", " Analysis of network number  2", 1));
  EXPECT_EQ(r.status, 0);
  expect_lines(r, {" PECK ended early; RANK.Ind holds the records of network 1.",
                   " PECK ended early; RANK-Results.Dat holds the records of network 1.", STOPPED_PECK});
  EXPECT_EQ(first_fields(text_of("RANK.Ind")), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(first_fields(text_of("RANK-Results.Dat")), (std::vector<int>{1}));
  EXPECT_TRUE(leftover_temporaries_in("").empty());
}

TEST(AppInterrupt, MonteCarloStopsBeforeTheNextDataSet) {
  testing::TempFolder folder("stop-monte");
  // A thousand data sets; Ctrl-C as the second one's mark is shown: sets 1
  // and 2 are done, the run stops before set 3.
  const StoppedRun r = run_with_interrupt(
      {{"four.dat", four_person_groups(1)}},
      "four.dat\n\nPECK\nRANK\nn\n10\n\ny\ny\n2\n5\n1\n1\n1000\n.5\ny\n2\nn\n\n\n\ny\n\n\n\nn\nEXIT\n\n",
      after("Done with settings.", "|", 2));
  EXPECT_EQ(r.status, 0);
  expect_lines(r, {" PECK ended early; MONTE.SAV holds the records of data sets 1 to 2.", STOPPED_PECK});
  EXPECT_EQ(first_fields(text_of("MONTE.SAV")), (std::vector<int>{1, 2}));
  EXPECT_TRUE(leftover_temporaries_in("").empty());
}

TEST(AppInterrupt, MonteCarloStoppedBeforeAnyRecordLeavesNoFileAndNoLine) {
  testing::TempFolder folder("stop-monte-empty");
  // Ctrl-C as the settings are done, before the first data set: nothing recorded yet.
  const StoppedRun r = run_with_interrupt(
      {{"four.dat", four_person_groups(1)}},
      "four.dat\n\nPECK\nRANK\nn\n10\n\ny\ny\n2\n5\n1\n1\n1000\n.5\ny\n2\nn\n\n\n\ny\n\n\n\nn\nEXIT\n\n",
      [](const std::string& text) { return text.find("Done with settings.") != std::string::npos; });
  EXPECT_EQ(r.status, 0);
  expect_lines(r, {STOPPED_PECK});
  EXPECT_EQ(r.log.find("MONTE.SAV"), std::string::npos);
  EXPECT_FALSE(fs::exists("MONTE.SAV"));
  EXPECT_TRUE(leftover_temporaries_in("").empty());
}

TEST(AppInterrupt, AQuestionLeavesTheCommandAndTheDataStayAsTheyWere) {
  testing::TempFolder folder("stop-question");
  // Ctrl-C at QAP's first question: the line typed next is the main menu's.
  const StoppedRun r = run_with_interrupt({{"qap_groups.dat", testing::session_data("qap_groups.dat")}},
                                   "qap_groups.dat\n\nQAP\nEXIT\n\n",
                                   after("MAIN MENU", "Do only some groups?", 1));
  EXPECT_EQ(r.status, 0);
  expect_lines(r, {" QAP stopped by Ctrl-C; back to the main menu."});
  EXPECT_NE(r.log.find(" Session ended relatively normally"), std::string::npos);
}

TEST(AppInterrupt, AtTheDataFileQuestionTheStartComesBackAndTheLineSaysTheWaysOut) {
  testing::TempFolder folder("stop-start");
  // No settings file: the first read says so; back at the start the run
  // keeps its settings and says nothing of the file again.
  const StoppedRun r = run_with_interrupt({}, "$NONE\nEXIT\n\n", [](const std::string& text) {
    return text.find("Data file? (Include extension if other than DAT)\n > ") != std::string::npos;
  });
  EXPECT_EQ(r.status, 0);
  const std::string line =
      " Stopped by Ctrl-C. To end KEBO: answer $NONE to \"Data file?\" and type EXIT, or press Ctrl-C twice, or Ctrl-D.";
  for (const std::string* text : {&r.screen, &r.log}) {
    EXPECT_NE(text->find(line + "\n"), std::string::npos) << *text;
    const std::size_t warning = text->find("WARNING # 73");
    ASSERT_NE(warning, std::string::npos) << *text;
    EXPECT_EQ(text->find("WARNING # 73", warning + 1), std::string::npos) << *text;
    EXPECT_NE(text->find(" Data file? (Include extension if other than DAT)", text->find(line)), std::string::npos);
  }
  EXPECT_NE(r.log.find(" Session ended relatively normally"), std::string::npos);
}

TEST(AppInterrupt, AWaitForAnotherRunsLockStopsAtOnceAndTheDataStayChanged) {
  // Another run holds the lock of the file the command writes (here the
  // test itself, through a descriptor of its own). A Ctrl-C during the wait
  // stops the command at once, before the wait's 20 seconds are over,
  // nothing written and no failure said; the data changed before it are
  // still changed, as EXIT's offer shows.
  struct Case {
    const char* what;
    const char* locked;  // the file whose lock is held
    std::string typed;   // after the load
    std::string stopped;
    bool menu;  // the Ctrl-C comes as the menu is about to be written; else once the wait is said
  };
  const Case cases[] = {
      {"SAVE", "d.dat", "DROP\nB\nSAVE\n\nEXIT\n\nn\n", " SAVE stopped by Ctrl-C; back to the main menu.", false},
      {"a combination added to comb.mnu", "comb.mnu", "DROP\nB\nCREATE\ny\npair\nA RANK\nA and RANK\nn\nEXIT\n\nn\n",
       " CREATE stopped by Ctrl-C; back to the main menu.", true},
  };
  std::string data = "$NVAR:  3\nGroup Ego Alter RANK A B\n";
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (i != j) data += "1 " + std::to_string(i) + " " + std::to_string(j) + " 1 " + std::to_string(i * j) + " 2\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder("stop-lock-wait");
    std::string why;
    FileLock held = FileLock::take(c.locked, why, 0);
    ASSERT_TRUE(held.held()) << why;
    if (c.menu) set_menu_write_hook([] { raise(SIGINT); });
    const auto began = std::chrono::steady_clock::now();
    const StoppedRun r = run_with_interrupt({{"d.dat", data}}, "d.dat\n\n" + c.typed, [&c](const std::string& text) {
      return !c.menu && text.find("waiting up to 20 seconds for it.") != std::string::npos;
    });
    const auto waited = std::chrono::steady_clock::now() - began;
    set_menu_write_hook(nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(waited, std::chrono::seconds(15));
    expect_lines(r, {c.stopped});
    EXPECT_EQ(r.screen.find("cannot be locked"), std::string::npos) << r.screen;
    EXPECT_EQ(text_of("d.dat"), data);
    EXPECT_FALSE(fs::exists("comb.mnu"));
    // The change (B dropped) outlived the stop: EXIT offers to save it.
    EXPECT_NE(r.screen.find("Data file has been changed; save new version?", r.screen.find(c.stopped)),
              std::string::npos)
        << r.screen;
    EXPECT_NE(r.log.find("  Changes erased...."), std::string::npos) << r.log;
  }
}


// A load refused at a line, left at its check, or stopped by Ctrl-C or the
// end of input, after another file was loaded: the data file's name and its
// counts stay those of the file read before, so that the settings file
// names that file with its own counts (as a run that loads it and exits
// writes them), never the file not loaded; and nothing of the stopped load
// is offered for saving.
TEST(AppInterrupt, ARefusedOrStoppedLoadLeavesTheSettingsNamingTheFileReadBefore) {
  const std::string friends =
      "$NVAR:  2\nGroup Ego Alter friend talk\n"
      "1 1 2 1 5\n1 1 3 0 0\n1 2 1 1 4\n1 2 3 1 3\n1 3 1 1 2\n1 3 2 0 1\n"
      "2 4 5 1 6\n2 4 6 0 1\n2 4 7 1 2\n2 5 4 1 5\n2 5 6 1 4\n2 5 7 0 0\n"
      "2 6 4 0 0\n2 6 5 1 3\n2 6 7 1 7\n2 7 4 0 1\n2 7 5 0 1\n2 7 6 1 6\n";
  // 36 records of one variable, the 4th line holding a decimal comma.
  std::string refused = "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 1\n1 1 3 0,5\n";
  for (int i = 3; i <= 36; ++i) refused += "1 1 2 1\n";
  // Two short groups (1 3 2 and 2 7 6 left out): the check asks to square each.
  std::string short_groups = friends;
  for (const std::string gone : {"1 3 2 0 1\n", "2 7 6 1 6\n"}) short_groups.erase(short_groups.find(gone), gone.size());
  const std::string big = "$NVAR:  1\nGroup Ego Alter tie\n1 1 10001 5\n1 10001 1 6\n";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"friends.dat", friends}, {"refused.dat", refused}, {"short.dat", short_groups}, {"big.dat", big}};
  const auto never = [](const std::string&) { return false; };
  // The n-th time the screen shows TEXT.
  const auto at = [](const std::string& TEXT, int n) { return after("MAIN MENU", TEXT, n); };
  // The n-th time the screen shows TEXT, from the start of the run.
  const auto at_start = [](const std::string& TEXT, int n) { return after("Version", TEXT, n); };

  std::string want;  // the settings of a run that loads friends.dat and exits
  {
    testing::TempFolder folder("load-kept");
    const StoppedRun r = run_with_interrupt(files, "friends.dat\n\nEXIT\n\n", never);
    ASSERT_EQ(r.status, 0) << r.screen;
    want = text_of("KEBO.STS");
    ASSERT_NE(want.find("friends.dat"), std::string::npos) << want;
  }

  struct Case {
    const char* what;
    std::string typed;  // after friends.dat's load and NEW
    std::function<bool(const std::string&)> when;
    int status;
  };
  const std::string none_exit = "$NONE\nEXIT\n\n";
  const Case cases[] = {
      {"refused at its line", "refused.dat\n\n" + none_exit, never, 0},
      {"refused at its check (an identifier above 10000)", "big.dat\n\n" + none_exit, never, 0},
      {"Ctrl-C at the number of cases", "short.dat\n" + none_exit,
       at("Enter number of cases if known; if not, enter <CR>", 1), 0},
      {"Ctrl-C at the first squaring", "short.dat\n\n" + none_exit,
       at("try to turn this into a square data matrix?", 1), 0},
      {"Ctrl-C at the second squaring, the first group squared", "short.dat\n\ny\nn\n" + none_exit,
       at("try to turn this into a square data matrix?", 2), 0},
      // The yes to every similarly mis-shaped group is put back as well.
      {"Ctrl-C once every mis-shaped group is squared without asking", "short.dat\n\ny\ny\n" + none_exit,
       at("converted to square.", 1), 0},
      {"the end of input at the number of cases", "short.dat\n", never, 1},
      {"the end of input at the squaring", "short.dat\n\n", never, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder("load-kept");
    const StoppedRun r = run_with_interrupt(files, "friends.dat\n\nNEW\n" + c.typed, c.when);
    EXPECT_EQ(r.status, c.status) << r.screen;
    EXPECT_EQ(text_of("KEBO.STS"), want) << r.screen;
    EXPECT_EQ(r.log.find("Data file has been changed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Changes erased"), std::string::npos) << r.log;
  }

  // A load stopped after a yes to a group's squaring puts the answer back:
  // the next load asks that group's question again with its default, no.
  {
    SCOPED_TRACE("Ctrl-C at the second squaring, then the same file again");
    testing::TempFolder folder("load-kept");
    const StoppedRun r = run_with_interrupt(files, "short.dat\n\ny\nn\nshort.dat\n\n\n\nEXIT\n\n",
                                            at_start("try to turn this into a square data matrix?", 2));
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::size_t stopped = r.screen.find("Stopped by Ctrl-C");
    ASSERT_NE(stopped, std::string::npos) << r.screen;
    const std::size_t again = r.screen.find("try to turn this into a square data matrix?", stopped);
    ASSERT_NE(again, std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("(default=", again), r.screen.find("(default=no)", again)) << r.screen;
    EXPECT_NE(r.screen.find("(default=no)", again), std::string::npos) << r.screen;
  }

  // The start-up's offer of the settings' file answered with another file's
  // name, which is refused: the settings keep naming the file they named.
  {
    SCOPED_TRACE("another file typed at the start-up's offer, refused");
    testing::TempFolder folder("load-kept");
    std::vector<std::pair<std::string, std::string>> with_settings = files;
    with_settings.emplace_back("KEBO.STS", want);
    const StoppedRun r = run_with_interrupt(with_settings, "refused.dat\n\n" + none_exit, never);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find("The data file refused.dat is not loaded"), std::string::npos) << r.screen;
    EXPECT_EQ(text_of("KEBO.STS"), want) << r.screen;
  }
}

// A load of a file without a names line stopped at its squaring question
// leaves the choice by name as it was: the next file, read with its names,
// is chosen from by name.
TEST(AppInterrupt, AStoppedLoadLeavesTheChoiceByName) {
  testing::TempFolder folder("load-byname");
  const std::string friends =
      "$NVAR:  2\nGroup Ego Alter friend talk\n"
      "1 1 2 1 5\n1 1 3 0 0\n1 2 1 1 4\n1 2 3 1 3\n1 3 1 1 2\n1 3 2 0 1\n"
      "2 4 5 1 6\n2 4 6 0 1\n2 4 7 1 2\n2 5 4 1 5\n2 5 6 1 4\n2 5 7 0 0\n"
      "2 6 4 0 0\n2 6 5 1 3\n2 6 7 1 7\n2 7 4 0 1\n2 7 5 0 1\n2 7 6 1 6\n";
  const StoppedRun r = run_with_interrupt({{"friends.dat", friends}, {"short.dat", "$NVAR:  1\n1 1 2 5\n1 2 1 6\n1 1 3 7\n"}},
                                          "short.dat\n\nfriends.dat\n\nQAP\n\nR\n\ntalk\nEXIT\n\n",
                                          after("Version", "try to turn this into a square data matrix?", 1));
  const std::size_t stopped = r.log.find("Stopped by Ctrl-C");
  ASSERT_NE(stopped, std::string::npos) << r.log;
  EXPECT_NE(r.log.find(" Input variables by name; separate with blanks; ", stopped), std::string::npos) << r.log;
}

}  // namespace
}  // namespace kebo
