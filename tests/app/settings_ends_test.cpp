// A settings file that is there but could not be read at the start (a
// failing disk: every read fails, or the first gives 100 bytes and the next
// fails) is the user's, as it was: no write of that run replaces it; a
// reading cut short by a failed allocation at any point changes nothing of
// what the run knows of it. Whole runs of the program in process with typed
// input; the disk fails through the file layer's read seam, and allocations
// fail through this program's own operator new (it holds these tests alone).
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

namespace {
// The allocation seam: while COUNTING, allocations are numbered from 1, and
// those numbered FAIL_FROM to FAIL_FROM + FAIL_COUNT - 1 fail (none when
// FAIL_FROM is 0).
bool counting = false;
int allocations_counted = 0;
int fail_from = 0;
int fail_count = 1;

// A failed allocation as the allocator has it: the new handler is called
// (the run's gives its memory reserve back, or throws where it holds none);
// the allocation fails all the same.
[[noreturn]] void allocation_fails() {
  if (std::new_handler handler = std::get_new_handler()) handler();
  throw std::bad_alloc();
}
}  // namespace

// The replacements take memory from malloc and give it back to free. GCC
// (12, optimising) sees a free of memory from operator new once the two are
// inlined into one caller and warns of a mismatch that is not there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (counting) {
    ++allocations_counted;
    if (fail_from > 0 && allocations_counted >= fail_from && allocations_counted < fail_from + fail_count) {
      allocation_fails();
    }
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace kebo {
namespace {

using testing::text_of;

const std::string CANNOT_READ = " KEBO.STS cannot be read: Input/output error.";

struct Ended {
  int status = -1;
  std::string screen, log;
};

// A whole run on TYPED, the screen watched by WATCH.
Ended run_watched(const std::string& typed, std::function<void(const std::string&)> watch) {
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  // (Room for the whole screen is taken at once: the allocations counted are
  // the run's, not the screen's own text.)
  testing::WatchingScreen shown(std::move(watch), std::size_t{1} << 20);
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

// A whole run on TYPED; SIG (0: none) raised once the screen shows WHEN.
Ended run(const std::string& typed, int SIG = 0, const std::string& WHEN = "") {
  return run_watched(typed, testing::raise_once(SIG != 0 ? SIG : SIGINT, [SIG, WHEN](const std::string& text) {
                       return SIG != 0 && text.find(WHEN) != std::string::npos;
                     }));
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
  // COUNTED_FROM (1 for the first): the reading at whose look at the name the
  // allocations start to be counted (0: none).
  explicit SettingsReadings(std::vector<Meets> script, int counted_from = 0) {
    script_() = std::move(script);
    counted_from_() = counted_from;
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
  static int& counted_from_() {
    static int from = 0;
    return from;
  }
  static bool& failing_() {
    static bool failing = false;
    return failing;
  }
  static void look(const ResolvedName& r) {
    if (r.name() != SETTINGS_FILE) return;
    const std::vector<Meets>& script = script_();
    const Meets meets = script[std::min(static_cast<std::size_t>(looks_()++), script.size() - 1)];
    if (looks_() == counted_from_()) {
      counting = true;
      allocations_counted = 0;
    }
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
// the file leave it so, and no end writes over the file. The run's first
// reading is the first that read the file: one that reads it after
// readings that could not is the first (its data file is offered, its
// counts kept); after one that read it, every later reading is a later one,
// whatever came between: one that fails says the settings stay as they are
// and the end names it, one that reads offers the run's own data file and
// keeps its counts.
TEST(SettingsEnds, TheSettingsFileIsWrittenOnlyWhereTheLastReadingThatEndedReadIt) {
  const std::string settings = testing::settings_file([] {
    SIMPOPTS.DS_ITER = 7777;
    DATASET.DATANAME = "net.dat";
    DATASET.NRECREAD = 128;
    DATASET.NVARREAD = 2;
  });
  ASSERT_EQ(data_items(settings), (std::vector<std::string>{"net.dat", "128", "2"}));
  const std::string AT_START = " Unexpected error before the main menu: std::bad_alloc; back to the start.";
  const std::string STAY = " The settings stay as they are.";
  const std::string BUILT_IN = " The built-in settings are used.";
  const std::vector<std::string> FILES_OWN = {"net.dat", "128", "2"};
  // other.dat: 6 records of 1 variable (counted by hand).
  const std::string other = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 1 3 0\n1 2 1 1\n1 2 3 0\n1 3 1 1\n1 3 2 0\n";
  struct Row {
    const char* what;
    std::vector<Meets> readings;
    std::string typed;
    int status;
    long cannot_read, no_memory;  // the times said
    const char* not_kept;         // the line said once at the end instead of a write (null: the file is written)
    std::vector<std::string> offers;  // the data files offered, in order
    long stay = 0, built_in = 0;      // the times said: the settings stay, the built-in ones are used
    std::vector<std::string> written = {};  // items 1, 10 and 14 written (empty: the file's own)
  };
  const Row rows[] = {
      {"unreadable, then short of memory at every later reading",
       {Meets::FailingReads, Meets::NoMemory}, "EXIT\n$NONE\nEXIT\n\n", 1, 1, 3, SETTINGS_NOT_KEPT, {}, 0, 1},
      {"unreadable, short of memory twice, then unreadable",
       {Meets::FailingReads, Meets::NoMemory, Meets::NoMemory, Meets::FailingReads}, "EXIT\n$NONE\nEXIT\n\n", 0, 2,
       2, SETTINGS_NOT_KEPT, {}, 0, 2},
      {"unreadable, then read after NEW and EXIT at the data-file question",
       {Meets::FailingReads, Meets::Disk}, "$NONE\nNEW\nEXIT\nEXIT\n$NONE\nEXIT\n\n", 0, 1, 0, nullptr, {"net.dat"}, 0, 1},
      {"unreadable, then short of memory, then read",
       {Meets::FailingReads, Meets::NoMemory, Meets::Disk}, "EXIT\nEXIT\n$NONE\nEXIT\n\n", 0, 1, 1, nullptr,
       {"net.dat"}, 0, 1},
      {"read, then unreadable back at the start",
       {Meets::Disk, Meets::FailingReads}, "EXIT\n$NONE\nNEW\nEXIT\n$NONE\nEXIT\n\n", 0, 1, 0,
       SETTINGS_NOT_KEPT_LATER, {"net.dat"}, 1, 0},
      // The start read it: the two readings that could not are later ones,
      // and the end names the later one.
      {"read, then unreadable twice back at the start",
       {Meets::Disk, Meets::FailingReads, Meets::FailingReads}, "EXIT\n$NONE\nNEW\nEXIT\nEXIT\n$NONE\nEXIT\n\n", 0, 2,
       0, SETTINGS_NOT_KEPT_LATER, {"net.dat"}, 2, 0},
      // The run loaded other.dat: a reading that reads the file after one
      // that could not is a later one, and offers the run's own data file,
      // whose counts the end writes. (The load looks at KEBO.STS once, for
      // files left beside the data file: the second look.)
      {"read, other.dat loaded, unreadable, then read",
       {Meets::Disk, Meets::Disk, Meets::FailingReads, Meets::Disk}, "n\nother.dat\n\nNEW\nEXIT\nEXIT\nn\n$NONE\nEXIT\n\n", 0, 1, 0,
       nullptr, {"net.dat", "other.dat"}, 1, 0, {"other.dat", "6", "1"}},
      // The same answers with every reading read: the same offers, the same file.
      {"read, other.dat loaded, then read twice",
       {Meets::Disk}, "n\nother.dat\n\nNEW\nEXIT\nn\nEXIT\nn\n$NONE\nEXIT\n\n", 0, 0, 0,
       nullptr, {"net.dat", "other.dat", "other.dat"}, 0, 0, {"other.dat", "6", "1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempFolder folder("settings-readings");
    std::ofstream("KEBO.STS", std::ios::binary) << settings;
    std::ofstream("other.dat", std::ios::binary) << other;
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
      EXPECT_EQ(testing::times_said(*text, STAY), row.stay) << *text;
      EXPECT_EQ(testing::times_said(*text, BUILT_IN), row.built_in) << *text;
      EXPECT_EQ(testing::times_said(*text, SETTINGS_NOT_KEPT), row.not_kept == SETTINGS_NOT_KEPT ? 1 : 0) << *text;
      EXPECT_EQ(testing::times_said(*text, SETTINGS_NOT_KEPT_LATER), row.not_kept == SETTINGS_NOT_KEPT_LATER ? 1 : 0)
          << *text;
    }
    // The data files offered, in order; an offer always names a file.
    std::vector<std::string> offers;
    const std::string offer = " Load data file ";
    for (std::size_t at = r.screen.find(offer); at != std::string::npos; at = r.screen.find(offer, at + 1)) {
      const std::size_t from = at + offer.size();
      offers.push_back(r.screen.substr(from, r.screen.find('?', from) - from));
    }
    EXPECT_EQ(offers, row.offers) << r.screen;
    if (row.not_kept != nullptr) {
      EXPECT_EQ(text_of("KEBO.STS"), settings);  // byte for byte as it was
      continue;
    }
    // Written by the run, with the data file and counts and the file's settings.
    const std::string written = text_of("KEBO.STS");
    EXPECT_EQ(data_items(written), row.written.empty() ? FILES_OWN : row.written) << written;
    std::istringstream in(written);
    reset_all_options();
    EXPECT_EQ(read_settings(in).read, SettingsRead::Complete);
    EXPECT_EQ(SIMPOPTS.DS_ITER, 7777);
    reset_all_options();
  }
}

// A reading of KEBO.STS cut short by a failed allocation at any point of
// it, one failure or two in a row: the start is tried again, and what the
// run knows of the file (its state, the data file's facts it takes) is as
// though the cut reading had not been: the offer of the file's data file
// is made, and the end writes KEBO.STS byte for byte as it was (or, where
// the second failure ends the run for memory, writes it so or leaves it).
// The data file's name is longer than a string holds in place (15
// characters), so that its copies allocate. At the start's first reading,
// and at the first that reads it after a start that could not.
TEST(SettingsEnds, AReadingCutShortByAFailedAllocationChangesNothingOfWhatTheRunKnows) {
  const std::string NAME = "friendship_network_w1.dat";
  ASSERT_GT(NAME.size(), 15u);
  const std::string settings = testing::settings_file([&] {
    SIMPOPTS.DS_ITER = 7777;
    DATASET.DATANAME = NAME;
    DATASET.NRECREAD = 128;
    DATASET.NVARREAD = 2;
  });
  ASSERT_EQ(data_items(settings), (std::vector<std::string>{NAME, "128", "2"}));
  const std::string OFFER = " Load data file " + NAME + "?";
  const std::string AT_START = " Unexpected error before the main menu: std::bad_alloc; back to the start.";
  const std::string NO_MEMORY = " Not enough memory to go on; KEBO ends here.";
  struct Row {
    const char* what;
    std::vector<Meets> readings;
    int counted_from;       // the reading cut
    std::string before;     // typed before it
  };
  const Row rows[] = {
      {"the start's reading", {Meets::Disk}, 1, ""},
      {"the first reading that reads it, after a start that could not", {Meets::FailingReads, Meets::Disk}, 2,
       "EXIT\n"},
  };
  const std::string after = "n\n$NONE\nEXIT\n\n";  // the offer declined, no data, EXIT
  // The offer on the screen stops the count: the reading has ended by then.
  auto stop_at_offer = [OFFER](const std::string& text) {
    if (counting && text.find(OFFER) != std::string::npos) counting = false;
  };
  for (const Row& row : rows) {
    // The allocations of the reading, counted in a run where none fails.
    int reading_allocations = 0;
    {
      testing::TempFolder folder("settings-allocations");
      std::ofstream("KEBO.STS", std::ios::binary) << settings;
      SettingsReadings readings(row.readings, row.counted_from);
      const Ended r = run_watched(row.before + after, stop_at_offer);
      counting = false;
      reading_allocations = allocations_counted;
      ASSERT_EQ(r.status, 0) << r.screen;
      ASSERT_EQ(testing::times_said(r.screen, OFFER), 1) << r.screen;
      ASSERT_EQ(text_of("KEBO.STS"), settings);
    }
    ASSERT_GT(reading_allocations, 20) << row.what;
    for (const int in_a_row : {1, 2}) {
      for (int k = 1; k <= reading_allocations; ++k) {
        SCOPED_TRACE(std::string(row.what) + ", allocation " + std::to_string(k) + " of " +
                     std::to_string(reading_allocations) + " failing, " + std::to_string(in_a_row) + " in a row");
        testing::TempFolder folder("settings-allocations");
        std::ofstream("KEBO.STS", std::ios::binary) << settings;
        Ended r;
        {
          SettingsReadings readings(row.readings, row.counted_from);
          fail_from = k;
          fail_count = in_a_row;
          r = run_watched(row.before + after, [](const std::string&) {});
          counting = false;
          fail_from = 0;
          fail_count = 1;
        }
        // Byte for byte as it was, at the end of the run for memory too.
        EXPECT_EQ(text_of("KEBO.STS"), settings) << r.screen;
        if (r.status == 1) {
          // Only the second failure, met at once in the line of the first, ends the run.
          EXPECT_EQ(in_a_row, 2);
          EXPECT_EQ(testing::times_said(r.screen, NO_MEMORY), 1) << r.screen;
          continue;
        }
        EXPECT_EQ(r.status, 0) << r.screen;
        EXPECT_EQ(testing::times_said(r.screen, AT_START), 1) << r.screen;
        EXPECT_EQ(testing::times_said(r.screen, OFFER), 1) << r.screen;
      }
    }
  }
}

// IMPORT's line on the diagonal setting says that KEBO.STS keeps it only
// where the run writes that file, and for the rest of the run otherwise: a
// reading that reads the file later keeps it on all the same.
TEST(SettingsEnds, NoLinePromisesWhatTheSettingsFileWillNotKeep) {
  const std::string settings = testing::settings_file([] {});
  const std::string line =
      " From now on the diagonal cells of the matrices that MAKE, DESCRIBE and PECK load hold the missing value, not 0: "
      "the import sets MAKE's \"Write designated missing value instead of zero on diagonals?\" to yes, whatever was "
      "answered about the files' diagonals";
  const std::string FOR_LATER_RUNS = line + ", and KEBO.STS keeps it for later runs.";
  const std::string FOR_THIS_RUN = line + ", for the rest of this run.";
  const std::string IMPORTED = "$NONE\nIMPORT\nout\ny\nnet\n1\n\nn\n";
  struct Case {
    const char* what;
    std::vector<Meets> readings;
    std::string typed;
    bool later_runs;  // the line that KEBO.STS keeps it (or: for the rest of this run)
    bool written;     // KEBO.STS written at the end, the setting on
  };
  const Case cases[] = {
      {"KEBO.STS read", {Meets::Disk}, IMPORTED + "EXIT\n\nn\n", true, true},
      {"KEBO.STS unreadable", {Meets::FailingReads}, IMPORTED + "EXIT\n\nn\n", false, false},
      // NEW (its save declined), EXIT at the data-file question: the file
      // read now, the setting stays on, and the end writes it.
      {"KEBO.STS unreadable, then read", {Meets::FailingReads, Meets::Disk},
       IMPORTED + "NEW\nn\nEXIT\n$NONE\nEXIT\n\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder("settings-import");
    std::ofstream("KEBO.STS", std::ios::binary) << settings;
    std::ofstream("net1.dat", std::ios::binary) << "7 10 20\n30 8 40\n50 60 9\n";
    Ended r;
    {
      SettingsReadings readings(c.readings);
      r = run(c.typed);
    }
    EXPECT_EQ(r.status, 0) << r.screen;
    for (const std::string* text : {&r.screen, &r.log}) {
      EXPECT_EQ(testing::times_said(*text, FOR_LATER_RUNS), c.later_runs ? 1 : 0) << *text;
      EXPECT_EQ(testing::times_said(*text, FOR_THIS_RUN), c.later_runs ? 0 : 1) << *text;
    }
    if (!c.written) {
      EXPECT_EQ(text_of("KEBO.STS"), settings);
      continue;
    }
    std::istringstream written(text_of("KEBO.STS"));
    reset_all_options();
    DATAOPTS.reset();
    EXPECT_EQ(read_settings(written).read, SettingsRead::Complete);
    EXPECT_TRUE(DATAOPTS.DIAGMISS) << r.screen;
    reset_all_options();
    DATAOPTS.reset();
  }
}

// Where KEBO.STS could not be read at the start, what the run's own
// commands set (SET, ENTER's keyword lines, with SAVE or without) stays the
// run's through a later reading that reads the file (NEW, then EXIT at the
// data-file question): that reading takes the file's values of the other
// settings alone, and the end writes both. A command stopped keeps what it
// set up to its last finished step (ENTER's SAVE) and nothing after it. Where
// the file was read at the start, a later reading takes the file's values
// over a keyword line the run did not save, as the file says.
TEST(SettingsEnds, ALaterReadingKeepsWhatTheRunsCommandsSetWhereTheFileCouldNotBeWritten) {
  // The file: the simplex limit 7777 and tolerance 0.25 (the built-in ones
  // are 3000 and 1e-11), and the beep as a row gives it (built-in: on).
  auto settings = [](bool beep) {
    return testing::settings_file([beep] {
      SIMPOPTS.DS_ITER = 7777;
      SIMPOPTS.DS_TOL = 0.25;
      MAINOPTS.BEEP = beep;
    });
  };
  // CHECK's lines, as (1X,'Current default for ',A20,I10) and F20.18 lay
  // them out by hand: the name in 20 columns, the count right in 10, the
  // tolerance 0.25 with 18 decimals.
  auto iterations = [](const std::string& count) {
    return " Current default for DS_ITER             " + std::string(10 - count.size(), ' ') + count;
  };
  const std::string TOLERANCE = " Current default for DS_TOL              0.250000000000000000";
  // d.dat, loaded before the command and after the later reading (CHECK
  // needs data).
  const std::string data = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 2 1 0\n";
  // After the command: NEW (the data's save declined), EXIT at the
  // data-file question (the file read again), d.dat loaded (where the run
  // had read the file, after its offer of d.dat is declined), CHECK of both,
  // EXIT.
  auto then = [](bool offered) {
    return std::string("NEW\nn\nEXIT\n") + (offered ? "n\n" : "") +
           "d.dat\n\nCHECK DS_ITER\nCHECK DS_TOL\nEXIT\n\nn\n";
  };
  const std::string ENTER_STOPPED = " ENTER stopped by Ctrl-C; back to the main menu.";
  struct Row {
    const char* what;
    std::vector<Meets> readings;
    bool file_beep;      // the beep as the file holds it
    std::string typed;   // before NEW
    bool stop;           // Ctrl-C at ENTER's second prompt
    std::string ds_iter;  // CHECK's count after the later reading
    bool beep;           // the beep after it, as the end writes it
  };
  const std::vector<Meets> UNREADABLE_THEN_READ = {Meets::FailingReads, Meets::Disk};
  const Row rows[] = {
      {"SET", UNREADABLE_THEN_READ, true, "SET DS_ITER\n1234\n", false, "1234", true},
      {"ENTER's line with SAVE", UNREADABLE_THEN_READ, true, "ENTER OFF BEEP SAVE\n", false, "7777", false},
      {"ENTER's line without SAVE", UNREADABLE_THEN_READ, true, "ENTER OFF BEEP\n", false, "7777", false},
      // The line's SAVE is a finished step of the settings: the stop keeps it.
      {"ENTER's line with SAVE, then ENTER stopped", UNREADABLE_THEN_READ, true,
       "ENTER\nOFF BEEP SAVE\n", true, "7777", false},
      // Stopped, ENTER puts the beep back on: the file's (off) is taken.
      {"ENTER's line without SAVE, then ENTER stopped", UNREADABLE_THEN_READ, false, "ENTER\nOFF BEEP\n",
       true, "7777", false},
      {"the file read at the start, ENTER's line without SAVE", {Meets::Disk}, true, "ENTER OFF BEEP\n",
       false, "7777", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempFolder folder("settings-kept-for-the-run");
    const std::string file = settings(row.file_beep);
    std::ofstream("KEBO.STS", std::ios::binary) << file;
    std::ofstream("d.dat", std::ios::binary) << data;
    Ended r;
    {
      SettingsReadings readings(row.readings);
      // The stop: once ENTER's prompt is shown the second time.
      r = run_watched("d.dat\n\n" + row.typed + then(row.readings.size() == 1), testing::raise_once(SIGINT, [&row](const std::string& text) {
                        const std::size_t at = text.find(" Type Done to exit back to main menu.");
                        return row.stop && at != std::string::npos &&
                               std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), ']') == 2;
                      }));
    }
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(testing::times_said(r.screen, ENTER_STOPPED), row.stop ? 1 : 0) << r.screen;
    // The later reading read the file: the end writes it.
    const std::string later = r.screen.substr(r.screen.rfind(" Data file? (Include extension if other than DAT)"));
    EXPECT_EQ(testing::times_said(later, iterations(row.ds_iter)), 1) << later;
    EXPECT_EQ(testing::times_said(later, TOLERANCE), 1) << later;
    ASSERT_NE(text_of("KEBO.STS"), file) << r.screen;
    std::istringstream written(text_of("KEBO.STS"));
    reset_all_options();
    EXPECT_EQ(read_settings(written).read, SettingsRead::Complete);
    EXPECT_EQ(SIMPOPTS.DS_ITER, std::stoi(row.ds_iter));
    EXPECT_EQ(SIMPOPTS.DS_TOL, 0.25);
    EXPECT_EQ(MAINOPTS.BEEP, row.beep);
    reset_all_options();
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
