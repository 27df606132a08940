// A settings file that is there but could not be read at the start (a
// failing disk: every read fails, or the first gives 100 bytes and the next
// fails) is the user's, as it was: no write of that run replaces it. Whole
// runs of the program in process with typed input; the disk fails through
// the file layer's read seam.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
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

}  // namespace
}  // namespace kebo
