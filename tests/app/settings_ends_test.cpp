// A settings file that is there but could not be read at the start (a
// failing disk: every read fails, or the first gives 100 bytes and the next
// fails) is the user's, as it was: no write of that run replaces it. Whole
// runs of the program in process with typed input; the disk fails through
// the file layer's read seam.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_program.h"
#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "platform/files/read_file.h"
#include "support/failing_disk.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/watching_screen.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::text_of;

const std::string CANNOT_READ = " KEBO.STS cannot be read: Input/output error.";

struct Ended {
  int status = -1;
  std::string screen, log;
};

// A whole run on TYPED; SIG (0: none) raised once the screen shows WHEN.
Ended run(const std::string& typed, int SIG = 0, const std::string& WHEN = "") {
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  testing::WatchingScreen shown(testing::raise_once(SIG != 0 ? SIG : SIGINT, [SIG, WHEN](const std::string& text) {
    return SIG != 0 && text.find(WHEN) != std::string::npos;
  }));
  Ended r;
  {
    std::istringstream in(typed);
    std::ostream screen(&shown);
    Console console(in, screen, /*terminal=*/false);
    ScopedConsole scope(console);
    r.status = run_program();
  }
  set_clock(std::nullopt);
  r.screen = shown.text();
  r.log = text_of("KEBO 05-Mar-09--- 2-07 PM.log");
  return r;
}


TEST(SettingsEnds, ASettingsFileThatCouldNotBeReadIsNeverWrittenOver) {
  // The settings name d.dat and keep a simplex limit of 7777; the built-in
  // settings the run goes on with would write 3000 and, with no data
  // loaded, no data file's name.
  const std::string settings = testing::settings_file([] {
    SIMPOPTS.DS_ITER = 7777;
    DATASET.DATANAME = "d.dat";
    DATASET.NVARREAD = 1;
  });
  ASSERT_GT(settings.size(), 100u);
  const std::string data = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 2 1 0\n";
  struct End {
    const char* what;
    std::string typed;
    long said;  // the times the line is said: at each write asked for, and once at the end
    int status;
    int sig = 0;
    std::string when{};
  };
  const End ends[] = {
      {"EXIT", "$NONE\nEXIT\n\n", 1, 0},
      {"the end of input", "$NONE\n", 1, 0},
      {"SET's save, then EXIT", "$NONE\nSET DS_ITER\n1234\nEXIT\n\n", 2, 0},
      {"ENTER's SAVE, then EXIT", "d.dat\n\nENTER BEEP SAVE\nEXIT\n\nn\n", 2, 0},
      {"an end asked by SIGTERM", "$NONE\nEXIT\n\n", 1, 128 + SIGTERM, SIGTERM, "MAIN MENU"},
  };
  for (const std::size_t good : {std::size_t{0}, std::size_t{100}}) {
    for (const End& e : ends) {
      SCOPED_TRACE(std::string(e.what) + ", the first read giving " + std::to_string(good) + " bytes");
      testing::TempFolder folder("settings-unread");
      std::ofstream("KEBO.STS", std::ios::binary) << settings;
      std::ofstream("d.dat", std::ios::binary) << data;
      Ended r;
      {
        testing::FailingDisk disk("KEBO.STS", good);
        r = run(e.typed, e.sig, e.when);
      }
      EXPECT_EQ(r.status, e.status) << r.screen;
      // The file byte for byte as it was, whatever the run set.
      EXPECT_EQ(text_of("KEBO.STS"), settings);
      for (const std::string* text : {&r.screen, &r.log}) {
        EXPECT_EQ(testing::times_said(*text, CANNOT_READ), 1) << *text;
        EXPECT_EQ(testing::times_said(*text, SETTINGS_NOT_KEPT), e.said) << *text;
      }
      // Nothing was left beside it either.
      for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find("KEBO.STS."), std::string::npos) << entry.path();
    }
  }
  // The same runs where the file can be read write it (SET's value kept,
  // the data file's name kept where no data was loaded), and say nothing of it.
  testing::TempFolder folder("settings-read");
  std::ofstream("KEBO.STS", std::ios::binary) << settings;
  const Ended r = run("n\n$NONE\nSET DS_ITER\n1234\nEXIT\n\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(testing::times_said(r.screen, SETTINGS_NOT_KEPT), 0) << r.screen;
  std::istringstream written(text_of("KEBO.STS"));
  reset_all_options();
  EXPECT_EQ(read_settings(written).read, SettingsRead::Complete);
  EXPECT_EQ(SIMPOPTS.DS_ITER, 1234);
  reset_all_options();
}

// What a reading of KEBO.STS meets, reading by reading: the file read as it
// is, reads that fail (a failing disk), or a failed allocation as its name is
// looked at (through the file layer's look and read seams).
enum class Meets { Disk, FailingReads, NoMemory };

class SettingsReadings {
 public:
  // SCRIPT[k]: what reading k meets; the last one holds for every later reading.
  explicit SettingsReadings(std::vector<Meets> script) {
    script_() = std::move(script);
    looks_() = 0;
    failing_() = false;
    previous_look_ = set_after_resolve(look);
    previous_read_ = set_read_call(read);
  }
  ~SettingsReadings() {
    set_after_resolve(previous_look_);
    set_read_call(previous_read_);
  }
  SettingsReadings(const SettingsReadings&) = delete;
  SettingsReadings& operator=(const SettingsReadings&) = delete;

 private:
  static std::vector<Meets>& script_() {
    static std::vector<Meets> script;
    return script;
  }
  static int& looks_() {
    static int looks = 0;
    return looks;
  }
  static bool& failing_() {
    static bool failing = false;
    return failing;
  }
  static void look(const ResolvedName& r) {
    if (r.name() != SETTINGS_FILE) return;
    const std::vector<Meets>& script = script_();
    const Meets meets = script[std::min(static_cast<std::size_t>(looks_()++), script.size() - 1)];
    failing_() = meets == Meets::FailingReads;
    if (meets == Meets::NoMemory) throw std::bad_alloc();
  }
  static ssize_t read(int fd, void* buf, std::size_t count) {
    if (failing_() && testing::open_on(fd, SETTINGS_FILE)) {
      errno = EIO;
      return -1;
    }
    return ::read(fd, buf, count);
  }
  AfterResolve previous_look_ = nullptr;
  ReadCall previous_read_ = nullptr;
};

// Items 1, 10 and 14 of a settings file: the data file's name, its record
// lines and its variables.
std::vector<std::string> data_items(const std::string& settings) {
  std::istringstream in(settings);
  std::vector<std::string> items;
  for (std::string item; items.size() < 14 && in >> item;) items.push_back(item);
  if (items.size() < 14) return {};
  return {items[0], items[9], items[13]};
}

// The run's state of the settings file is set only by a reading that ended:
// readings cut short by a failed allocation after one that could not read
// the file leave it so, and no end writes over the file; a reading that
// reads it after one that could not is the run's first (its data file is
// offered, its counts kept); one that fails after one that read it is named
// as such.
TEST(SettingsEnds, TheSettingsFileIsWrittenOnlyWhereTheLastReadingThatEndedReadIt) {
  const std::string settings = testing::settings_file([] {
    SIMPOPTS.DS_ITER = 7777;
    DATASET.DATANAME = "net.dat";
    DATASET.NRECREAD = 128;
    DATASET.NVARREAD = 2;
  });
  ASSERT_EQ(data_items(settings), (std::vector<std::string>{"net.dat", "128", "2"}));
  const std::string AT_START = " Unexpected error before the main menu: std::bad_alloc; back to the start.";
  const std::string OFFER = " Load data file net.dat?";
  struct Row {
    const char* what;
    std::vector<Meets> readings;
    std::string typed;
    int status;
    long cannot_read, no_memory;  // the times said
    const char* not_kept;         // the line said once at the end instead of a write (null: the file is written)
    bool offered;
  };
  const Row rows[] = {
      {"unreadable, then short of memory at every later reading",
       {Meets::FailingReads, Meets::NoMemory}, "EXIT\n$NONE\nEXIT\n\n", 1, 1, 3, SETTINGS_NOT_KEPT, false},
      {"unreadable, short of memory twice, then unreadable",
       {Meets::FailingReads, Meets::NoMemory, Meets::NoMemory, Meets::FailingReads}, "EXIT\n$NONE\nEXIT\n\n", 0, 2,
       2, SETTINGS_NOT_KEPT, false},
      {"unreadable, then read after NEW and EXIT at the data-file question",
       {Meets::FailingReads, Meets::Disk}, "$NONE\nNEW\nEXIT\nEXIT\n$NONE\nEXIT\n\n", 0, 1, 0, nullptr, true},
      {"unreadable, then short of memory, then read",
       {Meets::FailingReads, Meets::NoMemory, Meets::Disk}, "EXIT\nEXIT\n$NONE\nEXIT\n\n", 0, 1, 1, nullptr, true},
      {"read, then unreadable back at the start",
       {Meets::Disk, Meets::FailingReads}, "EXIT\n$NONE\nNEW\nEXIT\n$NONE\nEXIT\n\n", 0, 1, 0,
       SETTINGS_NOT_KEPT_LATER, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempFolder folder("settings-readings");
    std::ofstream("KEBO.STS", std::ios::binary) << settings;
    Ended r;
    {
      SettingsReadings readings(row.readings);
      r = run(row.typed);
    }
    EXPECT_EQ(r.status, row.status) << r.screen;
    EXPECT_EQ(r.screen.find(" Not enough memory to go on; KEBO ends here.") != std::string::npos, row.status == 1)
        << r.screen;
    for (const std::string* text : {&r.screen, &r.log}) {
      EXPECT_EQ(testing::times_said(*text, CANNOT_READ), row.cannot_read) << *text;
      EXPECT_EQ(testing::times_said(*text, AT_START), row.no_memory) << *text;
      EXPECT_EQ(testing::times_said(*text, SETTINGS_NOT_KEPT), row.not_kept == SETTINGS_NOT_KEPT ? 1 : 0) << *text;
      EXPECT_EQ(testing::times_said(*text, SETTINGS_NOT_KEPT_LATER), row.not_kept == SETTINGS_NOT_KEPT_LATER ? 1 : 0)
          << *text;
    }
    EXPECT_EQ(r.screen.find(OFFER) != std::string::npos, row.offered) << r.screen;
    // An offer always names a file.
    EXPECT_EQ(r.screen.find(" Load data file ?"), std::string::npos) << r.screen;
    if (row.not_kept != nullptr) {
      EXPECT_EQ(text_of("KEBO.STS"), settings);  // byte for byte as it was
      continue;
    }
    // Written by the run, with the file's data file and counts and its settings.
    const std::string written = text_of("KEBO.STS");
    EXPECT_EQ(data_items(written), (std::vector<std::string>{"net.dat", "128", "2"})) << written;
    std::istringstream in(written);
    reset_all_options();
    EXPECT_EQ(read_settings(in).read, SettingsRead::Complete);
    EXPECT_EQ(SIMPOPTS.DS_ITER, 7777);
    reset_all_options();
  }
}

// IMPORT's line on the diagonal setting says that KEBO.STS keeps it only
// where the run writes that file.
TEST(SettingsEnds, NoLinePromisesWhatTheSettingsFileWillNotKeep) {
  const std::string settings = testing::settings_file([] {});
  const std::string line =
      " From now on the diagonal cells of the matrices that MAKE, DESCRIBE and PECK load hold the missing value, not 0: "
      "the import sets MAKE's \"Write designated missing value instead of zero on diagonals?\" to yes, whatever was "
      "answered about the files' diagonals";
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "KEBO.STS read" : "KEBO.STS unreadable");
    testing::TempFolder folder("settings-import");
    std::ofstream("KEBO.STS", std::ios::binary) << settings;
    std::ofstream("net1.dat", std::ios::binary) << "7 10 20\n30 8 40\n50 60 9\n";
    Ended r;
    {
      SettingsReadings readings({readable ? Meets::Disk : Meets::FailingReads});
      r = run("$NONE\nIMPORT\nout\ny\nnet\n1\n\nn\nEXIT\n\nn\n");
    }
    EXPECT_EQ(r.status, 0) << r.screen;
    for (const std::string* text : {&r.screen, &r.log}) {
      EXPECT_EQ(testing::times_said(*text, line + ", and KEBO.STS keeps it for later runs."), readable ? 1 : 0) << *text;
      EXPECT_EQ(testing::times_said(*text, line + "."), readable ? 0 : 1) << *text;
    }
    if (!readable) {
      EXPECT_EQ(text_of("KEBO.STS"), settings);
    }
  }
}

// A run that loads no data file writes a settings file that names none; the
// next start asks for a data file and offers none.
TEST(SettingsEnds, AStartOffersNoDataFileWithoutAName) {
  const std::string data = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 2 1 0\n";
  const std::string refused = "$NVAR:  1\nGroup Ego Alter A\n0 1 2 1\n";
  struct First {
    const char* what;
    std::string typed;
  };
  const First firsts[] = {
      {"$NONE, then EXIT", "$NONE\nEXIT\n\n"},
      {"the end of input at the data-file question", ""},
      {"a file refused, then $NONE and EXIT", "bad.dat\n\n$NONE\nEXIT\n\n"},
  };
  for (const First& first : firsts) {
    SCOPED_TRACE(first.what);
    testing::TempFolder folder("settings-no-name");
    std::ofstream("d.dat", std::ios::binary) << data;
    std::ofstream("bad.dat", std::ios::binary) << refused;
    run(first.typed);
    ASSERT_FALSE(text_of("KEBO.STS").empty());
    const Ended r = run("$NONE\nEXIT\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.screen.find("Load data file"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("cannot be found"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find(" Data file? (Include extension if other than DAT)"), std::string::npos) << r.screen;
  }
}

}  // namespace
}  // namespace kebo
