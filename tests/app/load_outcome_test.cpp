// The outcomes of a load, on the example data file with one change each: a
// file that cannot be opened or read, an allocation that fails, a file
// without records or whose first record is refused (refused: its line said,
// nothing kept, the question again, the settings naming the file read
// before); a count typed or a file over the store (loaded in part, said, and
// the count of records the file holds kept, not the part's); a count kept
// that the file outgrew, and a save
// followed by the start's return (loaded whole, the file's own count kept).
// Whole runs of the program with typed input; the settings file is read
// back after each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_program.h"
#include "data/dyadstore.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files/file_names.h"
#include "platform/files/read_file.h"
#include "support/failing_allocations.h"
#include "support/failing_disk.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

using testing::text_of;

std::string example() { return text_of(fs::path(KEBO_SOURCE_DIR) / ".." / "examples" / "friends.dat"); }

// The line that tells a whole load of FILE.
std::string whole_18_of(const std::string& FILE) { return " KEBO read    18 dyads from  2 groups of " + FILE + "."; }

// No descriptor left when many.dat is opened for reading.
int no_descriptor_left(int held, int flags) {
  if (testing::open_on(held, "many.dat")) {
    errno = EMFILE;
    return -1;
  }
  return ::open(("/proc/self/fd/" + std::to_string(held)).c_str(), flags);
}

// Items 1, 10 and 14 of a settings file: the data file's name, its record
// lines and its variables.
struct Kept {
  std::string name;
  int records = 0, variables = 0;
  bool operator==(const Kept&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Kept& k) {
  return out << k.name << " " << k.records << " " << k.variables;
}

Kept kept_in(const std::string& settings) {
  std::istringstream in(settings);
  std::vector<std::string> items;
  for (std::string item; items.size() < 14 && in >> item;) items.push_back(item);
  if (items.size() < 14) return {};
  return {items[0], std::stoi(items[9]), std::stoi(items[13])};
}

constexpr std::size_t RECORD1_VALUES = 115;  // items 1-96, item 23 being 20 values

// The settings BLANK (a run's that loaded nothing) naming K's file with its
// record lines and variables.
std::string settings_naming(const std::string& BLANK, const Kept& k) {
  std::istringstream in(BLANK);
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  items[0] = k.name;
  items[9] = std::to_string(k.records);
  items[13] = std::to_string(k.variables);
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += items[i] + (i == RECORD1_VALUES - 1 ? "\n" : " ");
  return out + "\n";
}

struct RunSaid {
  int status = -1;
  std::string screen, log;
};

RunSaid run(const std::string& typed) {
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  RunSaid r;
  {
    ScriptConsole script(typed);
    r.status = run_program();
    r.screen = script.screen_text();
  }
  set_clock(std::nullopt);
  r.log = text_of("KEBO 05-Mar-09--- 2-07 PM.log");
  return r;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The example with its line LINE (from 1) replaced by TEXT ("" drops it).
std::string example_with_line(int LINE, const std::string& TEXT) {
  std::istringstream in(example());
  std::string out;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    if (++n == LINE) {
      if (!TEXT.empty()) out += TEXT + "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

// Two groups of 100 persons, every pair: 19800 records, over the store's 15000.
std::string over_the_store() {
  std::string out = "$NVAR:  1\nGroup Ego Alter tie\n";
  for (int g = 1; g <= 2; ++g)
    for (int i = 1; i <= 100; ++i)
      for (int j = 1; j <= 100; ++j)
        if (i != j) out += std::to_string(g) + " " + std::to_string(100 * g + i) + " " + std::to_string(100 * g + j) + " 1\n";
  return out;
}

// The settings a run leaves that loads nothing ("" when it did not end well).
std::string settings_of_a_run_without_data() {
  testing::TempFolder folder("load-settings");
  if (run("$NONE\nEXIT\n\n").status != 0) return {};
  return text_of("KEBO.STS");
}

TEST(LoadOutcome, EachOutcomeSaysItsLineKeepsWhatItShouldAndTheSettingsNameTheFileRead) {
  const Kept earlier{"earlier.dat", 2, 1};
  const std::string earlier_file = "$NVAR:  1\n1 1 2 5\n1 2 1 6\n";
  const std::string blank_settings = settings_of_a_run_without_data();
  ASSERT_FALSE(blank_settings.empty());

  struct Case {
    const char* what;
    std::function<void()> make;  // the changed file
    std::string typed;           // after N to the offer of earlier.dat
    std::vector<std::string> lines;  // said, on the screen and in the log
    int dyads;                   // loaded: DYADSTOR.NDYADS, 0 for nothing
    Kept kept;                   // KEBO.STS afterwards
    std::function<void()> seam = {};  // set up just before the run, undone after
    bool root_cannot_hold = false;
    int questions = 2;  // "Data file?" asked (a name refused where it is typed is asked for again there)
  };
  const std::string none = "$NONE\nEXIT\n\n";
  std::vector<Case> cases = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("pipe.dat", 0600), 0); }, "pipe.dat\n" + none,
       {" pipe.dat is not a regular file (a FIFO); it is not read."}, 0, earlier},
      {"a folder, named without its extension", [] { fs::create_directory("emno.DAT"); }, "emno\n" + none,
       {" emno.DAT is not a regular file (a folder); it is not read."}, 0, earlier},
      {"a file the user may not read",
       [] {
         std::ofstream("secret.dat") << example();
         chmod("secret.dat", 0);
       },
       "secret.dat\n" + none, {" secret.dat cannot be read: Permission denied."}, 0, earlier, {}, true},
      {"no descriptor left", [] { std::ofstream("many.dat") << example(); }, "many.dat\n" + none,
       {" many.dat cannot be read: Too many open files."}, 0, earlier},
      {"a read that fails (EIO)", [] { std::ofstream("eio.dat") << example(); }, "eio.dat\n" + none,
       {" eio.dat cannot be read: Input/output error."}, 0, earlier},
      {"an allocation that fails", [] { std::ofstream("big.dat") << example(); }, "big.dat\n" + none,
       {" The data file big.dat is not loaded: there is not enough memory to read it."}, 0, earlier},
      {"no records", [] { std::ofstream("none.dat") << "$NVAR:  2\nGroup Ego Alter friend talk\n"; },
       "none.dat\n\n" + none, {" The data file none.dat holds no records; it is not loaded."}, 0, earlier},
      {"group 0 first", [] { std::ofstream("zero.dat") << example_with_line(3, "0 1 2 1 5"); }, "zero.dat\n\n" + none,
       {" Group numbers run from 1 to 99; the load stops before this record.",
        " The data file zero.dat is not loaded: correct line 3 and load it again."},
       0, earlier},
      {"group 0 first, no names line", [] { std::ofstream("zero2.dat") << example_with_line(2, "0 1 2 1 5"); },
       "zero2.dat\n\n" + none,
       {" Group numbers run from 1 to 99; the load stops before this record.",
        " The data file zero2.dat is not loaded: correct line 2 and load it again."},
       0, earlier},
      {"a file over the store", [] { std::ofstream("over.dat") << over_the_store(); }, "over.dat\n\nEXIT\n\n",
       {" Too many for this version, which can only read 15000 cases."}, 15000, {"over.dat", 19800, 1}},
      {"a count typed", [] { std::ofstream("friends.dat") << example(); }, "friends.dat\n5\nEXIT\n\n",
       {" Stopped after     5 records as asked; the data file holds more."}, 5, {"friends.dat", 18, 2}},
      {"the file whole", [] { std::ofstream("friends.dat") << example(); }, "friends.dat\n\nEXIT\n\n",
       {whole_18_of("friends.dat")}, 18, {"friends.dat", 18, 2}},
  };
  cases[1].questions = 1;
  cases[3].seam = [] { set_reopen(no_descriptor_left); };
  std::optional<testing::FailingDisk> disk;  // every read of eio.dat fails
  cases[4].seam = [&disk] { disk.emplace("eio.dat", 0); };
  std::optional<testing::FailingAllocations> failing;
  cases[5].seam = [&failing] { failing.emplace(1); };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.root_cannot_hold && geteuid() == 0) continue;  // root reads any file: the ordinary user's CI run holds it
    testing::TempFolder folder("load-outcome");
    std::ofstream("KEBO.STS") << settings_naming(blank_settings, earlier);
    std::ofstream("earlier.dat") << earlier_file;
    c.make();
    if (c.seam) c.seam();
    const RunSaid r = run("N\n" + c.typed);
    set_reopen(nullptr);
    disk.reset();
    failing.reset();
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.screen.find("WARNING # 72"), std::string::npos) << r.screen;
    for (const std::string* text : {&r.screen, &r.log}) {
      std::string block;
      for (const std::string& l : c.lines) block += l + "\n";
      EXPECT_NE(text->find(block), std::string::npos) << *text;
      // Nothing was read of a file that could not be opened: no read error of a record.
      EXPECT_EQ(text->find("ERROR #183"), std::string::npos) << *text;
      EXPECT_EQ(text->find("Surprised by End of File"), std::string::npos) << *text;
      EXPECT_EQ(text->find("as asked") != std::string::npos, std::string(c.what) == "a count typed") << *text;
    }
    EXPECT_EQ(DYADSTOR.NDYADS, c.dyads);
    if (c.dyads == 0) {
      // Refused: the question again, then the main menu without data.
      EXPECT_EQ(count_of(r.screen, "Data file? (Include extension if other than DAT)"), c.questions) << r.screen;
      EXPECT_EQ(r.screen.find(" KEBO read "), std::string::npos) << r.screen;
      EXPECT_TRUE(DATASET.NODATA);
    }
    EXPECT_EQ(kept_in(text_of("KEBO.STS")), c.kept);
  }
}

TEST(LoadOutcome, TheStartUpsCountIsOnlyWhatItOffersEnterReadsTheWholeFile) {
  const std::string blank_settings = settings_of_a_run_without_data();
  ASSERT_FALSE(blank_settings.empty());
  // A file that grew since its count was kept (a late answer appended): the
  // whole file is read, and the line says the change.
  {
    SCOPED_TRACE("a grown file");
    testing::TempFolder folder("load-count");
    std::ofstream("KEBO.STS") << settings_naming(blank_settings, {"friends.dat", 17, 2});
    std::ofstream("friends.dat") << example();
    const RunSaid r = run("\n\nEXIT\n\n");
    EXPECT_NE(r.screen.find(" Press <CR> to read in    17 cases"), std::string::npos) << r.screen;
    EXPECT_NE(r.log.find(" friends.dat holds 18 records now, where KEBO.STS kept 17: the whole file is read.\n"),
              std::string::npos)
        << r.log;
    EXPECT_EQ(r.log.find("as asked"), std::string::npos) << r.log;
    EXPECT_EQ(DYADSTOR.NDYADS, 18);
    EXPECT_EQ(kept_in(text_of("KEBO.STS")), (Kept{"friends.dat", 18, 2}));
  }
  // Loaded, saved with self records (25 lines), NEW, EXIT at "Data file?":
  // the start comes back with the count the run's save made, not the one
  // the settings file held when it was read again.
  {
    SCOPED_TRACE("a save, then the start again");
    testing::TempFolder folder("load-count");
    std::ofstream("KEBO.STS") << settings_naming(blank_settings, {"friends.dat", 18, 2});
    std::ofstream("friends.dat") << example();
    const RunSaid r = run("\n\nSAVE\ny\nNEW\nEXIT\n\n\nEXIT\n\n");
    EXPECT_EQ(count_of(r.screen, whole_18_of("friends.dat")), 2) << r.screen;
    EXPECT_NE(r.screen.find(" Press <CR> to read in    25 cases"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("as asked"), std::string::npos) << r.screen;
    EXPECT_EQ(kept_in(text_of("KEBO.STS")), (Kept{"friends.dat", 25, 2}));
  }
  // A folder at the name the settings offer is named as one.
  {
    SCOPED_TRACE("a folder at the offered name");
    testing::TempFolder folder("load-count");
    std::ofstream("KEBO.STS") << settings_naming(blank_settings, {"emno.DAT", 18, 2});
    fs::create_directory("emno.DAT");
    const RunSaid r = run("\n$NONE\nEXIT\n\n");
    EXPECT_NE(r.log.find(" emno.DAT is not a regular file (a folder); it is not read.\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("cannot be found"), std::string::npos) << r.log;
  }
  // A load in part keeps no count of its own: the next start's Enter, Enter
  // reads the whole file.
  {
    SCOPED_TRACE("a count typed, then the next start");
    testing::TempFolder folder("load-count");
    std::ofstream("friends.dat") << example();
    ASSERT_EQ(run("friends.dat\n5\nEXIT\n\n").status, 0);
    const RunSaid r = run("\n\nEXIT\n\n");
    EXPECT_EQ(r.screen.find("as asked"), std::string::npos) << r.screen;
    EXPECT_EQ(DYADSTOR.NDYADS, 18);
    EXPECT_EQ(kept_in(text_of("KEBO.STS")), (Kept{"friends.dat", 18, 2}));
  }
}

// The look at a names file (a name ending in .NAM) fails once for want of
// memory, as an allocation while the names file is read may.
bool names_look_failed = false;
void names_look_fails_once(const ResolvedName& look) {
  if (names_look_failed || !look.name().ends_with(".NAM")) return;
  names_look_failed = true;
  throw std::bad_alloc();
}

// A load left by an exception after its check (the names file's look short
// of memory) puts back whether the data were checked: the start again, and
// the next load of a file whose group 2 holds a pair twice judges its groups
// again. A load refused after its question (group 0 first) forgets the data
// set, and with it the settings' file: "Data file?" is asked, where the file
// of the settings would be read again and again.
TEST(LoadOutcome, ALoadLeftOrRefusedKeepsNothingOfItsChecks) {
  const std::string blank_settings = settings_of_a_run_without_data();
  ASSERT_FALSE(blank_settings.empty());
  {
    SCOPED_TRACE("left after its check");
    testing::TempFolder folder("load-left");
    std::ofstream("twice.dat") << example_with_line(20, "2 7 5 0 2");  // group 2's 7 -> 6 typed as a second 7 -> 5
    names_look_failed = false;
    set_after_resolve(names_look_fails_once);
    const RunSaid r = run("twice.dat\n\ntwice.dat\n\nEXIT\n\n");
    set_after_resolve(nullptr);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(names_look_failed);
    EXPECT_EQ(count_of(r.log, " Unexpected error before the main menu: std::bad_alloc; back to the start."), 1) << r.log;
    // Both loads judge group 2 and leave it out.
    EXPECT_EQ(count_of(r.log, " Group 2 holds 2 records of ego 7 and alter 5 and none of ego 7 and alter 6."), 2)
        << r.log;
    EXPECT_EQ(count_of(r.log, " Group # 2 is eliminated from further analysis."), 2) << r.log;
    EXPECT_FALSE(DATASET.GROUPIN[2]);
    EXPECT_TRUE(DATASET.GROUPIN[1]);
  }
  {
    SCOPED_TRACE("refused after its question");
    testing::TempFolder folder("load-left");
    std::ofstream("KEBO.STS") << settings_naming(blank_settings, {"zero.dat", 18, 2});
    std::ofstream("zero.dat") << example_with_line(3, "0 1 2 1 5");
    const RunSaid r = run("\n\n$NONE\nEXIT\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(count_of(r.screen, " The data file zero.dat is not loaded: correct line 3 and load it again."), 1)
        << r.screen;
    EXPECT_EQ(count_of(r.screen, "Data file? (Include extension if other than DAT)"), 1) << r.screen;
    EXPECT_TRUE(DATASET.NODATA);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);
  }
}

// The example as R's write.csv(d, row.names = FALSE, na = "") writes it,
// items separated by SEP, with line LINE's talk missing (an empty last
// cell); LINE 0: every talk missing.
std::string example_written(char SEP, int LINE) {
  std::istringstream in(example());
  std::string out, line;
  std::getline(in, line);  // the count line: write.csv writes none
  const std::string s(1, SEP);
  out += "\"Group\"" + s + "\"Ego\"" + s + "\"Alter\"" + s + "\"friend\"" + s + "\"talk\"\n";
  std::getline(in, line);
  for (int n = 3; std::getline(in, line); ++n) {
    std::istringstream items(line);
    std::string g, e, a, f, t;
    items >> g >> e >> a >> f >> t;
    out += g + s + e + s + a + s + f + s + (LINE == 0 || n == LINE ? "" : t) + "\n";
  }
  return out;
}

TEST(LoadOutcome, ALoadOfFewerValuesThanItsFileHoldsIsAPartForEverySave) {
  // Read for fewer values than some record of the file (or its names line)
  // holds, the load says so, and a save over the file asks first: Enter
  // (no) keeps the file byte for byte, at SAVE, at NEW's offer and at
  // EXIT's.
  struct Case {
    const char* what;
    std::string text;
    std::string typed;  // the load's answers
  };
  const Case cases[] = {
      {"CSV, one empty last cell, one value typed", example_written(',', 4), "\n1\n"},
      {"TAB-separated", example_written('\t', 4), "\n1\n"},
      {"a count line of 1 above the names line", "$NVAR:  1\n" + example_written(',', 4), "\n"},
      {"a titled column every record leaves empty", example_written(',', 0), "\n1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder("load-values");
    std::ofstream("f.csv") << c.text;
    const RunSaid r = run("f.csv\n" + c.typed + "SAVE\n\nEXIT\n\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    for (const std::string* text : {&r.screen, &r.log}) {
      EXPECT_NE(text->find(" The data file's records hold 2 values; only the first 1 of each were read.\n"
                           " The column not read: talk.\n"),
                std::string::npos)
          << *text;
      EXPECT_EQ(count_of(*text, "; saving replaces the file with them. Save anyway?"), 1) << *text;
      EXPECT_EQ(text->find("Add diagonals to file?"), std::string::npos) << *text;
      EXPECT_EQ(text->find("Changed file saved"), std::string::npos) << *text;
    }
    EXPECT_EQ(text_of("f.csv"), c.text);
    EXPECT_FALSE(fs::exists("f.bak"));
  }

  // A change, then NEW's offer and EXIT's: each asks, and Enter saves nothing.
  testing::TempFolder folder("load-values");
  const std::string four =
      "Group,Ego,Alter,a,b,c,d\n1,1,2,1,5,2,3\n1,1,3,0,1,,\n1,2,1,1,4,2,\n1,2,3,1,3,1,1\n1,3,1,1,2,2,2\n1,3,2,0,1,1,1\n";
  std::ofstream("f.csv") << four;
  const RunSaid r = run("f.csv\n\n3\nDROP\nb\nNEW\n\n\nEXIT\n\n\n\nEXIT\n\nn\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.log.find(" The data file's records hold 4 values; only the first 3 of each were read.\n"
                       " The column not read: d.\n"),
            std::string::npos)
      << r.log;
  EXPECT_EQ(count_of(r.log, "Save anyway?"), 2) << r.log;
  EXPECT_EQ(count_of(r.log, " Not saved; the data stay in memory."), 2) << r.log;
  EXPECT_EQ(text_of("f.csv"), four);
  EXPECT_FALSE(fs::exists("f.bak"));

  // A file whose every record holds exactly the values read is whole: no
  // line, and SAVE asks nothing of it.
  {
    testing::TempFolder exact("load-values");
    std::ofstream("g.csv") << example_written(',', 4);
    const RunSaid whole = run("g.csv\n\n2\nSAVE\n\nEXIT\n\n");
    EXPECT_EQ(whole.log.find("only the first"), std::string::npos) << whole.log;
    EXPECT_EQ(whole.log.find("Save anyway?"), std::string::npos) << whole.log;
  }
}

// A load sent back to "Data file?" for its count of variables (a file of
// records only, Enter at the number of variables) keeps nothing of it: the
// next file, read with its names, is chosen from by name as a direct load
// of it is, and QAP's same typed lines fit the same model.
TEST(LoadOutcome, ALoadSentBackForItsCountKeepsTheChoiceByName) {
  const std::string qap = "QAP\n\nR\n\ntalk\n";
  for (const bool sent_back : {false, true}) {
    SCOPED_TRACE(sent_back);
    testing::TempFolder folder("load-byname");
    std::ofstream("records.dat") << "1 1 2 1 5\n1 2 1 1 4\n";
    std::ofstream("friends.dat") << example();
    const RunSaid r = run(std::string(sent_back ? "records.dat\n\n\n" : "") + "friends.dat\n\n" + qap + "EXIT\n\n");
    EXPECT_EQ(count_of(r.screen, whole_18_of("friends.dat")), 1) << r.screen;
    EXPECT_NE(r.log.find(" Input variables by name; separate with blanks; "), std::string::npos) << r.log;
  }
}

}  // namespace
}  // namespace kebo
