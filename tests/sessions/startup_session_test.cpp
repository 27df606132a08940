#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::vector<std::string> BANNER = {
    " +-----------------+",
    " |      KEBO       |",
    " +-----------------+",
    " Statistics for dyadic network data in many groups",
    "  ",
    "  ",
    " Version 2.54",
    "  ",
    "  ",
};

const std::string NO_SETTINGS = numbered(" WARNING # 73: Settings file not found; defaults used.");

// The screen names the run's log after the banner (the log does not name itself).
const std::string LOG_NAMED = " Log file: KEBO 05-Mar-09--- 2-07 PM.log";

TEST(Startup, FirstRunShowsTheBannerAsksForDataAndEndsWithExit) {
  SessionResult r = run_session(Session{.input = "$NONE\nEXIT\n\n", .files = {}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.log_name, "KEBO 05-Mar-09--- 2-07 PM.log");
  std::vector<std::string> opening = BANNER;
  opening.insert(opening.end(),
                 {LOG_NAMED, NO_SETTINGS, " Read Documentation on proper form of data file before running.",
                  " Data file? (Include extension if other than DAT)"});
  EXPECT_TRUE(has_blocks(r.screen, {opening}));
  EXPECT_EQ(r.log().find("Log file:"), std::string::npos);
  EXPECT_NE(r.screen.find(" To exit, Press <CR>; if this was a mistake, press Q\n? Bye!\n"), std::string::npos);
  EXPECT_TRUE(has_blocks(r.log(), {{"  Logfile for KEBO program.", " DATE :  Mar 05, 2009", " TIME :       2:07PM"},
                                   BANNER,
                                   {NO_SETTINGS, " Data file? (Include extension if other than DAT)", "  > $NONE"},
                                   {" Session ended relatively normally"}}));
  EXPECT_EQ(r.files.count("KEBO.STS"), 1u);  // the settings file is written at EXIT
}

TEST(Startup, AThreadSettingThatCannotBeUsedIsSaidOnce) {
  // KEBO_THREADS and KEBO_PAIR_THREADS take a number from 1 to 64; anything
  // else set is said once after the banner, on the screen and in the log,
  // with the default used. The run's environment is this process's.
  const unsigned cores = std::thread::hardware_concurrency();
  const int n = cores == 0 ? 1 : static_cast<int>(std::min(cores, 64u));
  const std::string tasks_default =
      std::to_string(n) + (n == 1 ? " thread" : " threads") + (cores > 64 ? ", the most" : cores > 0 ? ", one a core" : "");
  struct Row {
    const char* name;
    const char* value;  // nullptr: a number it takes, nothing said
    std::string said;
  };
  const Row rows[] = {
      {"KEBO_THREADS", "0", tasks_default},   {"KEBO_THREADS", "65", tasks_default},
      {"KEBO_THREADS", "-1", tasks_default},  {"KEBO_THREADS", "many", tasks_default},
      {"KEBO_THREADS", "2", ""},              {"KEBO_PAIR_THREADS", "0", "1 thread"},
      {"KEBO_PAIR_THREADS", "4x", "1 thread"}, {"KEBO_PAIR_THREADS", "64", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + "=" + r.value);
    setenv(r.name, r.value, 1);
    SessionResult run = run_session(Session{.input = "$NONE\nEXIT\n\n", .files = {}});
    unsetenv(r.name);
    EXPECT_EQ(run.status, 0);
    const std::string head = " " + std::string(r.name) + "=";
    if (r.said.empty()) {
      EXPECT_EQ(run.screen.find(head), std::string::npos);
      EXPECT_EQ(run.log().find(head), std::string::npos);
      continue;
    }
    const std::string line = head + r.value + " is not a number of threads from 1 to 64; the default is used: " +
                             r.said + ".";
    // The screen names the log after the banner; the log does not name itself.
    std::vector<std::string> screen_block = BANNER, log_block = BANNER;
    screen_block.push_back(LOG_NAMED);
    screen_block.push_back(line);
    log_block.push_back(line);
    EXPECT_TRUE(has_blocks(run.screen, {screen_block, {NO_SETTINGS}}));
    EXPECT_TRUE(has_blocks(run.log(), {log_block, {NO_SETTINGS}}));
    for (const std::string& text : {run.screen, run.log()}) {
      EXPECT_EQ(text.find(head), text.rfind(head));  // once
    }
  }
}

TEST(Startup, EndOfInputInsideAQuestionEndsWithStatusOne) {
  SessionResult r = run_session(Session{});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has_blocks(r.log(), {BANNER, {NO_SETTINGS}, {" Input ended."}}));
  EXPECT_TRUE(r.screen.ends_with(" Data file? (Include extension if other than DAT)\n > \n Input ended.\n"));
  EXPECT_EQ(r.files.count("KEBO.STS"), 1u);
}

TEST(Startup, ARunInTheSameMinuteDoesNotOverwriteTheEarlierLog) {
  Session s;
  s.files["KEBO 05-Mar-09--- 2-07 PM.log"] = "the earlier run's log\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.files["KEBO 05-Mar-09--- 2-07 PM.log"], "the earlier run's log\n");
  EXPECT_EQ(r.log_name, "KEBO 05-Mar-09--- 2-07 P1.log");
  EXPECT_TRUE(has_blocks(r.log(), {BANNER}));
  EXPECT_TRUE(has_blocks(r.screen, {BANNER, {" Log file: KEBO 05-Mar-09--- 2-07 P1.log"}}));
}

TEST(Startup, RunsStartedTogetherInOneMinuteEachHaveTheLogTheirScreenNames) {
  constexpr int RUNS = 3;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::string templ = (std::filesystem::temp_directory_path() / "kebo-logs-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const std::filesystem::path dir = templ;
    std::set<std::string> named;
    {
      std::vector<std::unique_ptr<LiveRun>> runs;
      for (int k = 0; k < RUNS; ++k) runs.push_back(std::make_unique<LiveRun>(dir.string(), EPOCH_2009_03_05_1407));
      // All at the first question before any ends (and writes the settings file).
      for (auto& run : runs)
        ASSERT_TRUE(run->wait_for(" Data file? (Include extension if other than DAT)", 1, 120)) << run->screen();
      for (auto& run : runs) {
        run->type("$NONE\nEXIT\n\n");
        EXPECT_EQ(run->finish(), 0) << run->screen();
        const std::string screen = run->screen();
        const std::size_t at = screen.find(" Log file: ");
        ASSERT_NE(at, std::string::npos) << screen;
        named.insert(screen.substr(at + 11, screen.find('\n', at) - at - 11));
      }
    }
    // One log per run, each the one its screen named, each whole: one header, one end.
    EXPECT_EQ(named.size(), static_cast<std::size_t>(RUNS));
    std::set<std::string> logs;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".log") logs.insert(e.path().filename().string());
    EXPECT_EQ(logs, named);
    for (const std::string& name : logs) {
      const std::string text = text_of(dir / name);
      EXPECT_TRUE(text.starts_with("  Logfile for KEBO program.\n")) << name;
      const std::size_t end = text.find(" Session ended relatively normally\n");
      EXPECT_NE(end, std::string::npos) << name;
      EXPECT_EQ(text.find(" Session ended relatively normally\n", end + 1), std::string::npos) << name;
      EXPECT_EQ(text.find("Logfile for", 3), std::string::npos) << name;
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(Startup, TheClockFollowsTheEpochInUtc) {
  Session s;
  s.epoch = "1262304000";  // 1 January 2010, 00:00 UTC
  SessionResult r = run_session(s);
  EXPECT_EQ(r.log_name, "KEBO 01-Jan-10--- 0-00 AM.log");
  EXPECT_TRUE(has_blocks(r.log(), {{" DATE :  Jan 01, 2010", " TIME :       0:00AM"}}));
}

// A settings file naming a data file (and with "Constrain permutations
// within groups?" on).
std::string settings_naming(const std::string& data_file, bool constrain) {
  return settings_file([&] {
    DATASET.DATANAME = data_file;
    MAINOPTS.CONSTRAIN = constrain;
  });
}

TEST(Startup, TheDataFileOfTheSettingsIsOfferedAndLookedFor) {
  Session s;
  s.files["KEBO.STS"] = settings_naming("study.DAT", false);
  s.input = "\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.screen, {{" Load data file study.DAT?", " (Y or <CR> to load, N to choose new file)?",
                                     " ?  That data file cannot be found in current directory",
                                     " Read Documentation on proper form of data file before running."}}));
  EXPECT_TRUE(
      has_blocks(r.log(), {{" Load data file study.DAT?  ", " That data file cannot be found in current directory",
                            " Data file? (Include extension if other than DAT)"}}));
}

TEST(Startup, ADataFileNameWithControlCharactersIsShownEscapedAndNotOffered) {
  // An escape sequence (one that clears the screen) and a bell in the name
  // the settings give: shown escaped on the screen and in the log, never
  // sent raw, and not taken as the data file's name; no offer of a file
  // follows (it would name none), the data-file question does; the settings
  // written back name no such file.
  Session s;
  s.files["KEBO.STS"] = settings_naming("study\x1b[2J\a.dat", false);
  s.input = "$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string line = " Item 1 of KEBO.STS, the data file's name, holds control characters: "
                           "study\\x1B[2J\\x07.dat; it is not taken as a data file's name.";
  EXPECT_TRUE(has_blocks(r.screen, {{line}, {" Data file? (Include extension if other than DAT)"}})) << r.screen;
  EXPECT_TRUE(has_blocks(r.log(), {{line}, {" Data file? (Include extension if other than DAT)"}})) << r.log();
  EXPECT_EQ(r.screen.find("Load data file"), std::string::npos);
  for (const std::string* text : {&r.screen, &r.files.at(r.log_name), &r.files.at("KEBO.STS")}) {
    EXPECT_EQ(text->find('\x1b'), std::string::npos);
    EXPECT_EQ(text->find('\a'), std::string::npos);
  }
}

TEST(Startup, DecliningTheOfferTurnsConstrainedPermutationsOff) {
  Session s;
  s.files["KEBO.STS"] = settings_naming("study.DAT", true);
  s.input = "n\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  // The constraint is switched off with its line, between the offer declined
  // and the data-file question.
  EXPECT_TRUE(has_blocks(r.log(), {{" Load data file study.DAT? n",
                                    " Permutations are no longer constrained within blocks: the data file it was "
                                    "chosen for, study.DAT, was not loaded.",
                                    " Data file? (Include extension if other than DAT)"}}));
  // Written back with item 62 off again: the file equals the one a plain run writes.
  EXPECT_EQ(r.files.at("KEBO.STS"), settings_naming("study.DAT", false));
}

TEST(Startup, ExitAtTheDataFileQuestionReadsTheSettingsAgain) {
  Session s;
  s.files["KEBO.STS"] = settings_naming("study.DAT", false);
  s.input = "n\nEXIT\nn\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" Load data file study.DAT? n"},
                                   {"  > EXIT"},
                                   {" Load data file study.DAT? n"},
                                   {"  > $NONE"}}));
}

TEST(Startup, ASecondRunReadsTheSettingsTheFirstOneWrote) {
  SessionResult first = run_session(Session{.input = "$NONE\nEXIT\n\n", .files = {}});
  ASSERT_EQ(first.files.count("KEBO.STS"), 1u);
  Session second;
  second.files["KEBO.STS"] = first.files.at("KEBO.STS");
  second.input = "$NONE\nEXIT\n\n";
  SessionResult r = run_session(second);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.log().find("WARNING #"), std::string::npos);  // read whole: neither 72 nor 73
  // It names no data file (the first run loaded none): no offer, the
  // data-file question.
  EXPECT_TRUE(has_blocks(r.log(), {BANNER, {" Data file? (Include extension if other than DAT)", "  > $NONE"}}));
  EXPECT_EQ(r.log().find("Load data file"), std::string::npos);
  EXPECT_EQ(r.files.at("KEBO.STS"), first.files.at("KEBO.STS"));
}

// The offer of the settings' file takes Y, N or Enter (YES and NO too, any
// case); a name typed there that is a file is the file to load, as at "Data
// file?", and the line of the load names the file read; anything else is
// said and the offer made again, so that no slip loads the offered file (and
// lets a later SAVE replace it); a folder named there is said as a folder.
TEST(Startup, TheOfferTakesYesNoEnterOrTheNameOfAFile) {
  const std::string EMON = "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 1\n1 2 1 0\n";
  const std::string WAVES = "$NVAR:  1\nGroup Ego Alter wave\n1 1 2 1\n1 2 1 1\n1 1 3 0\n1 3 1 1\n1 2 3 1\n1 3 2 0\n";
  const std::string settings = settings_file([] {
    DATASET.DATANAME = "emon.dat";
    DATASET.NRECREAD = 2;
    DATASET.NVARREAD = 1;
  });
  const std::string REFUSAL_HEAD = " Type Y or N (or YES or NO), or <CR> for the default; \"";
  const std::string REFUSAL_TAIL = "\" is neither. A name typed here must be a data file in this folder.";
  const std::string READ_EMON = " KEBO read     2 dyads from  1 group of emon.dat.";
  const std::string READ_WAVES = " KEBO read     6 dyads from  1 group of waves.dat.";
  struct Case {
    const char* typed;  // the answers to the offer, up to the one taken
    const char* then;   // what the reader asks next
    std::vector<std::vector<std::string>> log;
  };
  const Case cases[] = {
      {"\n", "\n", {{" Load data file emon.dat?  "}, {READ_EMON}}},
      {"Y\n", "\n", {{" Load data file emon.dat? Y"}, {READ_EMON}}},
      {"yes\n", "\n", {{" Load data file emon.dat? yes"}, {READ_EMON}}},
      {"waves.dat\n", "\n", {{" Load data file emon.dat? waves.dat"}, {READ_WAVES}}},
      {"WAVES\n", "\n", {{" Load data file emon.dat? WAVES"}, {READ_WAVES}}},
      {"network2\nx\nY\n", "\n",
       {{" Load data file emon.dat? network2", REFUSAL_HEAD + "network2" + REFUSAL_TAIL,
         " Load data file emon.dat? x", REFUSAL_HEAD + "x" + REFUSAL_TAIL, " Load data file emon.dat? Y"},
        {READ_EMON}}},
      {"runs.dat\nY\n", "\n",
       {{" Load data file emon.dat? runs.dat", " runs.dat is not a regular file (a folder); it is not read.",
         " Load data file emon.dat? Y"},
        {READ_EMON}}},
      {"No\n", "waves.dat\n\n",
       {{" Load data file emon.dat? No", " Data file? (Include extension if other than DAT)"}, {READ_WAVES}}},
      {"EXIT\n", "waves.dat\n\n",
       {{" Load data file emon.dat? EXIT", " Data file? (Include extension if other than DAT)"}, {READ_WAVES}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    s.files = {{"KEBO.STS", settings}, {"emon.dat", EMON}, {"waves.dat", WAVES}};
    s.folders = {"runs.dat"};
    s.input = std::string(c.typed) + c.then + "EXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), c.log)) << r.log();
    EXPECT_EQ(r.files["emon.dat"], EMON);
  }
}

}  // namespace
}  // namespace kebo::testing
