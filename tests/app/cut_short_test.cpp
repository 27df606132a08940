// Commands cut short by an exception while their result files are being
// written: the records already made keep the file's name (over an earlier
// file, its backup takes that file, or, without a backup name, the records
// take a name of their own and the file stays whole), a line on the screen
// and in the log says which networks, groups or data sets are where, and the
// run goes on at the main menu. A command cut anywhere, and a finished
// step whose state cannot be taken, leave no mix of states. The runs are
// whole runs of the program with typed input, as in the sessions; the exception is the
// failed allocation that follows a chosen line on the screen. (This test
// program replaces the global operator new for that; it holds these tests
// alone.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/command_unit.h"
#include "app/main_program.h"
#include "create/findname.h"
#include "data/dyadstore.h"
#include "data/settings.h"
#include "network/make.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "platform/finished_step.h"
#include "support/failing_disk.h"
#include "support/file_text.h"
#include "support/ranked_networks.h"
#include "support/session.h"
#include "support/temp_folder.h"
#include "support/watching_screen.h"

namespace {
// Set by the screen once the chosen line was shown: the next allocation
// (after ALLOCATIONS_TO_PASS more) fails, and FAILURES_IN_A_ROW - 1 after it.
bool fail_next_allocation = false;
int allocations_to_pass = 0;
int failures_in_a_row = 1;
int failures_left = 0;
// When not 0: the next allocation of at least this many bytes fails.
std::size_t fail_one_of_at_least = 0;
// The failures met when the run held no memory reserve to give back: in a
// run short of memory the exception could then not even be made, and the
// run would end by terminate rather than with its line.
int failures_without_reserve = 0;

// A failed allocation as the allocator has it: the new handler is called
// (the run's gives its memory reserve back, or throws where it holds none);
// the allocation, larger than the reserve, fails all the same.
[[noreturn]] void allocation_fails() {
  if (std::new_handler handler = std::get_new_handler()) {
    try {
      handler();
    } catch (const std::bad_alloc&) {
      ++failures_without_reserve;
      throw;
    }
  }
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
  if (fail_one_of_at_least > 0 && size >= fail_one_of_at_least) {
    fail_one_of_at_least = 0;
    allocation_fails();
  }
  if (failures_left > 0) {
    --failures_left;
    allocation_fails();
  }
  if (fail_next_allocation) {
    if (allocations_to_pass == 0) {
      fail_next_allocation = false;
      failures_left = failures_in_a_row - 1;
      allocation_fails();
    }
    --allocations_to_pass;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The form that returns null (std::stable_sort's buffer among others) takes
// its memory from the same place, so that every delete gives back what came
// from malloc.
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

namespace fs = std::filesystem;

// A watch of the screen that, once what it was shown satisfies `cut_when`,
// makes the next allocation fail; an allocation not failed yet when it
// satisfies `spare_when` fails no more.
std::function<void(const std::string&)> cut_at(std::function<bool(const std::string&)> cut_when,
                                               std::function<bool(const std::string&)> spare_when) {
  auto armed = std::make_shared<bool>(false);
  return [cut_when = std::move(cut_when), spare_when = std::move(spare_when), armed](const std::string& text) {
    if (*armed && spare_when && spare_when(text)) fail_next_allocation = false;
    if (*armed || !cut_when(text)) return;
    *armed = true;
    fail_next_allocation = true;
  };
}

using testing::text_of;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct CutRun {
  std::string screen, log;
  int status = 0;
  bool failed = false;  // the allocation chosen came, and failed
};

// Runs the program in a fresh folder holding `files`, with `typed` as the
// input; the folder stays for checking. The allocations fail from the one
// after PASS more from the start of the run (ARMED_AT_START) or from the
// moment `cut_when` holds (until `spare_when` holds), FAILURES in a row; the
// program's status is kept. The run returns: an end by terminate would end
// the test program.
// The same with the screen's watch WATCH arming the failures.
CutRun run_watched(const std::vector<std::pair<std::string, std::string>>& files, const std::string& typed, int pass,
                   int failures, bool armed_at_start, std::function<void(const std::string&)> watch);

CutRun run_short_of_memory(const std::vector<std::pair<std::string, std::string>>& files, const std::string& typed,
                           int pass, int failures, bool armed_at_start,
                           std::function<bool(const std::string&)> cut_when = [](const std::string&) { return false; },
                           std::function<bool(const std::string&)> spare_when = {}) {
  return run_watched(files, typed, pass, failures, armed_at_start,
                     cut_at(std::move(cut_when), std::move(spare_when)));
}

CutRun run_watched(const std::vector<std::pair<std::string, std::string>>& files, const std::string& typed, int pass,
                   int failures, bool armed_at_start, std::function<void(const std::string&)> watch) {
  for (const auto& [name, text] : files) std::ofstream(name, std::ios::binary) << text;
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  // (Room for the whole screen is taken at once: the failed allocation is to
  // come from the command, not from the screen's own text.)
  testing::WatchingScreen shown(std::move(watch), std::size_t{1} << 23);
  CutRun run;
  {
    std::istringstream in(typed);
    std::ostream screen(&shown);
    Console console(in, screen, /*terminal=*/false);
    ScopedConsole scope(console);
    allocations_to_pass = pass;
    failures_in_a_row = failures;
    fail_next_allocation = armed_at_start;
    run.status = run_program();
    run.failed = !fail_next_allocation && (armed_at_start || allocations_to_pass == 0);
  }
  fail_next_allocation = false;
  allocations_to_pass = 0;
  failures_in_a_row = 1;
  failures_left = 0;
  set_clock(std::nullopt);
  run.screen = shown.text();
  run.log = text_of("KEBO 05-Mar-09--- 2-07 PM.log");
  return run;
}

// The same with one failed allocation, ALLOCATIONS_TO_PASS after `cut_when`
// holds, in a run that ends as it should (status 0).
CutRun run_with_cut(const std::vector<std::pair<std::string, std::string>>& files, const std::string& typed,
                    std::function<bool(const std::string&)> cut_when,
                    std::function<bool(const std::string&)> spare_when = {}) {
  const CutRun run = run_short_of_memory(files, typed, allocations_to_pass, 1, /*armed_at_start=*/false,
                                         std::move(cut_when), std::move(spare_when));
  EXPECT_EQ(run.status, 0);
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

// The line that names the file, then the one that ends the command, on the
// screen and in the log.
void expect_cut(const CutRun& r, const std::string& line) {
  const std::string ended = " Unexpected error in ";
  for (const std::string* text : {&r.screen, &r.log}) {
    const std::size_t at = text->find(line + "\n");
    ASSERT_NE(at, std::string::npos) << *text;
    EXPECT_EQ(text->find(ended, at), at + line.size() + 1) << *text;
  }
}

// The first free-form field of each line.
std::vector<int> first_fields(const std::string& text) {
  std::vector<int> v;
  for (const std::string& line : lines_of(text)) {
    std::istringstream f(line);
    int g = 0;
    if (f >> g) v.push_back(g);
  }
  return v;
}

// Three groups of 6, 7 and 8 persons (pstar_net.dat): FRIEND and SAMESEX.
const std::string NET = "net.dat";

TEST(AppCutShort, ChainLengthsKeepTheGroupsDescribed) {
  testing::TempFolder folder("cut-describe");
  // Cut after group 1's summary line: its record was written before it.
  const CutRun r = run_with_cut({{NET, testing::session_data("pstar_net.dat")}}, "net.dat\n\nDESCRIBE\nC\n\nFRIEND\nEXIT\n\nn\n",
                                after("Chain lengths", " For group  1 with", 1));
  const std::string name = "KEBODESC 05-Mar-09--- 2-07 PM.DAT";
  expect_cut(r, " DESCRIBE ended early; " + name + " holds the records of group 1.");
  ASSERT_TRUE(fs::exists(name));
  // One record: group 1, of 6 persons (by the fixture).
  const std::vector<std::string> records = lines_of(text_of(name));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].starts_with(" 1 6 ")) << records[0];
  EXPECT_TRUE(leftover_temporaries_in("").empty());
}

TEST(AppCutShort, PstarResultsPerGroupKeepTheGroupsFitted) {
  testing::TempFolder folder("cut-structure");
  // "Do each group separately?" and "write results to file" on; cut as group 2's analysis begins.
  const std::string split = "D\n\ny\n\n\n\n\n\n\n\n\n\n\ny\n\n\n\n\n\n\n\n\n";
  const CutRun r = run_with_cut({{NET, testing::session_data("pstar_net.dat")}, {"kebo.mnu", testing::session_data("pstar_kebo.mnu")}},
                                "net.dat\n\nSTRUCTUR\n" + split + "M\n\nFRIEND\nSAMESEX\nRT\nEXIT\n\nn\n",
                                after("STRUCTURE MENU", " Analysis of group #  2", 1));
  const std::string name = "FRIEND   05-Mar-09--- 2-07 PM.col";
  expect_cut(r, " STRUCTURE ended early; " + name + " holds the records of group 1.");
  ASSERT_TRUE(fs::exists(name));
  // The header (one name a line), then group 1's records only: each begins
  // with the group's number.
  const std::vector<std::string> lines = lines_of(text_of(name));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Group   ");
  int records = 0;
  for (const std::string& l : lines) {
    if (!l.starts_with(" ")) continue;
    ++records;
    EXPECT_TRUE(l.starts_with(" 1 ")) << l;
  }
  EXPECT_GE(records, 1);
  EXPECT_TRUE(leftover_temporaries_in("").empty());
}

TEST(AppCutShort, APeckBatchKeepsTheNetworksFitted) {
  testing::TempFolder folder("cut-peck");
  // Two networks of four persons (1: persons 11..14, 2: persons 21..24, the
  // status codes of RANK) in a batch run of model 0 with the group results
  // and the individual scores on; cut as network 2's analysis begins, after
  // network 1 was fitted and its tables printed.
  const std::string two = testing::four_person_groups(2);
  const std::string scores_on = std::string(15, '\n') + "\n\n\ny\n\n\n\n\nn\n\n\n";
  const CutRun r =
      run_with_cut({{"two.dat", two}}, "two.dat\n\nPECK\nRANK\nn\nn\nn\ny\n0\ny\n" + scores_on + "\nEXIT\n\n",
                   after("PECK MENU", " Analysis of network number  2", 1));
  EXPECT_NE(r.screen.find("Tested Model:  Raftery's BIC:"), std::string::npos);  // network 1 was fitted
  const std::string scores = " PECK ended early; RANK.Ind holds the records of network 1.";
  const std::string results = " PECK ended early; RANK-Results.Dat holds the records of network 1.";
  for (const std::string* text : {&r.screen, &r.log})
    EXPECT_NE(text->find(scores + "\n" + results + "\n Unexpected error in "), std::string::npos) << *text;
  // By hand: one score record per person of network 1 (its number, the
  // person's place and identifier first) and one group record.
  EXPECT_EQ(first_fields(text_of("RANK.Ind")), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(first_fields(text_of("RANK-Results.Dat")), (std::vector<int>{1}));
  EXPECT_TRUE(leftover_temporaries_in("").empty());

  // A whole run, then the same run cut twice in the same folder: the whole
  // run's scores and group results stay under their names byte for byte,
  // and each cut run's part takes a name of its own (the second replacing
  // the first's). Each line says so.
  testing::TempFolder again("cut-peck-again");
  const std::string typed = "two.dat\n\nPECK\nRANK\nn\nn\nn\ny\n0\ny\n" + scores_on + "\nEXIT\n\n";
  const CutRun whole = run_with_cut({{"two.dat", two}}, typed, [](const std::string&) { return false; });
  EXPECT_NE(whole.log.find(" Group results written to RANK-Results.Dat (2 records)."), std::string::npos) << whole.log;
  const std::string earlier_scores = text_of("RANK.Ind"), earlier_results = text_of("RANK-Results.Dat");
  EXPECT_EQ(first_fields(earlier_scores), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(first_fields(earlier_results), (std::vector<int>{1, 2}));
  for (const int cut : {1, 2}) {
    SCOPED_TRACE(cut);
    std::filesystem::remove("KEBO 05-Mar-09--- 2-07 PM.log");
    const CutRun over = run_with_cut({}, typed, after("PECK MENU", " Analysis of network number  2", 1));
    const std::string again_part = cut == 2 ? ", replacing an earlier part" : "";
    const std::string part = " PECK ended early; the records of network 1 are in RANK.Ind.part" + again_part +
                             "; RANK.Ind is as it was.";
    const std::string results_part = " PECK ended early; the records of network 1 are in RANK-Results.Dat.part" +
                                     again_part + "; RANK-Results.Dat is as it was.";
    for (const std::string* text : {&over.screen, &over.log})
      EXPECT_NE(text->find(part + "\n" + results_part + "\n Unexpected error in "), std::string::npos) << *text;
    EXPECT_EQ(text_of("RANK.Ind"), earlier_scores);
    EXPECT_EQ(first_fields(text_of("RANK.Ind.part")), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(text_of("RANK-Results.Dat"), earlier_results);
    EXPECT_EQ(first_fields(text_of("RANK-Results.Dat.part")), (std::vector<int>{1}));
    EXPECT_FALSE(std::filesystem::exists("RANK-Results.BAK"));
    EXPECT_TRUE(leftover_temporaries_in("").empty());
  }
}

TEST(AppCutShort, MonteCarloRecordsKeepTheDataSetsDone) {
  testing::TempFolder folder("cut-monte");
  // One group of four persons with the status codes of RANK; three data sets
  // of two lines of power, five persons, without fitting.
  const std::string four = testing::four_person_groups(1);
  // Cut as the second data set's progress mark is shown: the first one's
  // record was written. A first run in an empty folder, then one over an
  // earlier MONTE.SAV, which stays whole.
  const std::string typed =
      "four.dat\n\nPECK\nRANK\nn\n10\n\ny\ny\n2\n5\n1\n1\n3\n.5\ny\n2\nn\n\n\n\ny\n\n\n\nn\nEXIT\n\n";
  {
    testing::TempFolder again("cut-monte-again");
    const CutRun over = run_with_cut({{"four.dat", four}, {"MONTE.SAV", "an earlier run\n"}}, typed,
                                     after("Done with settings.", "|", 2));
    expect_cut(over, " PECK ended early; the records of data set 1 are in MONTE.SAV.part; MONTE.SAV is as it was.");
    EXPECT_EQ(text_of("MONTE.SAV"), "an earlier run\n");
    EXPECT_EQ(first_fields(text_of("MONTE.SAV.part")), std::vector<int>{1});
  }
  const CutRun r = run_with_cut({{"four.dat", four}}, typed, after("Done with settings.", "|", 2));
  expect_cut(r, " PECK ended early; MONTE.SAV holds the records of data set 1.");
  ASSERT_TRUE(fs::exists("MONTE.SAV"));
  // One record: data set 1, with its eight fields.
  const std::vector<std::string> records = lines_of(text_of("MONTE.SAV"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(first_fields(records[0]), std::vector<int>{1});
  std::istringstream fields(records[0]);
  std::vector<std::string> items;
  for (std::string item; fields >> item;) items.push_back(item);
  EXPECT_EQ(items.size(), 8u);
  EXPECT_TRUE(leftover_temporaries_in("").empty());
}

// DROP cut by a failed allocation at any point of its work leaves the data
// as they were before it or as after it, never a mix (the value columns
// after the one dropped shifted under the names as they were): each
// allocation after its question, up to its last line, fails in turn, and
// the data file SAVE writes afterwards is that of the run without DROP or
// with it whole.
TEST(AppCutShort, ADropCutAtAnyAllocationLeavesTheDataAsBeforeOrAfterIt) {
  // One group of four persons: RANK, A and B.
  std::string data = "$NVAR:  3\nGroup Ego Alter RANK A B\n";
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      if (i != j)
        data += "1 " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(1 + (i + j) % 3) + " " +
                std::to_string(10 * i + j) + " " + std::to_string(i * j) + "\n";
  const std::string load = "d.dat\n\n", drop = "DROP\nA\n", save = "SAVE\n\nEXIT\n\n";
  auto never = [](const std::string&) { return false; };
  std::string before, after_drop;
  {
    testing::TempFolder folder("cut-drop-reference");
    run_with_cut({{"d.dat", data}}, load + save, never);
    before = text_of("d.dat");
    run_with_cut({{"d.dat", data}}, load + drop + save, never);
    after_drop = text_of("d.dat");
  }
  ASSERT_NE(before, after_drop);
  bool whole = false;
  for (int pass = 0; pass < 2000 && !whole; ++pass) {
    SCOPED_TRACE(pass);
    testing::TempFolder folder("cut-drop");
    allocations_to_pass = pass;
    const CutRun r = run_with_cut({{"d.dat", data}}, load + drop + save, after("MAIN MENU", "unneeded", 1),
                                  after("unneeded", " remain.", 1));
    whole = r.screen.find(" Unexpected error in DROP") == std::string::npos;
    EXPECT_EQ(text_of("d.dat"), whole ? after_drop : before) << r.screen;
  }
  EXPECT_TRUE(whole);
}

// A finished step whose state cannot be taken (no memory for its copies)
// leaves the state taken before it whole: a stop then puts back every store
// as it was, none as the step had it. Each allocation of the step fails in
// turn.
TEST(AppCutShort, AStepWhoseStateCannotBeTakenLeavesTheEarlierStateWhole) {
  DYADSTOR.reset();
  DATASET.reset();
  FINDMEM.reset();
  MAKEMEM.reset();
  DATASET.DATANAME = "before.dat";
  DYADSTOR.NVARS = 1;
  DYADSTOR.CAPSNAME[1] = "A";
  bool taken = false;
  for (int pass = 0; pass < 2000 && !taken; ++pass) {
    SCOPED_TRACE(pass);
    {
      CommandUnit unit;
      // The step's changes, some of them long enough to need new storage
      // in the copies.
      DYADSTOR.NVARS = 2;
      DYADSTOR.CAPSNAME[2] = "B";
      DATASET.DATANAME = std::string(200, 'd') + ".dat";
      DATASET.BIG_VARNAME[2] = std::string(60, 'b');
      FINDMEM.NFAIL = 3;
      MAKEMEM.LAB8 = std::string(100, 'm');
      allocations_to_pass = pass;
      fail_next_allocation = true;
      try {
        step_finished();
        taken = true;
      } catch (const std::bad_alloc&) {
      }
      fail_next_allocation = false;
      allocations_to_pass = 0;
      unit.put_back();
    }
    // All as the step had it, or all as before it.
    EXPECT_EQ(DYADSTOR.NVARS, taken ? 2 : 1);
    EXPECT_EQ(DYADSTOR.CAPSNAME[2], taken ? "B" : "");
    EXPECT_EQ(DATASET.DATANAME, taken ? std::string(200, 'd') + ".dat" : "before.dat");
    EXPECT_EQ(DATASET.BIG_VARNAME[2], taken ? std::string(60, 'b') : "");
    EXPECT_EQ(FINDMEM.NFAIL, taken ? 3 : 0);
    EXPECT_EQ(MAKEMEM.LAB8, taken ? std::string(100, 'm') : "");
  }
  EXPECT_TRUE(taken);
  DYADSTOR.reset();
  DATASET.reset();
  FINDMEM.reset();
  MAKEMEM.reset();
}

// After SAVE's file has its name, each allocation in turn fails (the save's
// lines, the state taken after it): the file written stays a finished step.
// EXIT then offers no save, and no line takes the run's own save for another
// program's change.
bool cut_after_rename = false;
void arm_after_rename(WriteStep step, int, const char*) {
  if (!cut_after_rename || step != WriteStep::Rename) return;
  fail_next_allocation = true;
  cut_after_rename = false;  // the data file's rename only, not the settings file's at EXIT
}

TEST(AppCutShort, ASaveCutAfterItsWriteStaysDone) {
  std::string data = "$NVAR:  2\nGroup Ego Alter A B\n";
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (i != j) data += "1 " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i + j) + " 1\n";
  const std::string typed = "d.dat\n\nDROP\nA\nSAVE\n\nEXIT\n\nn\n";
  auto never = [](const std::string&) { return false; };
  std::string saved;
  {
    testing::TempFolder folder("cut-save-reference");
    run_with_cut({{"d.dat", data}}, typed, never);
    saved = text_of("d.dat");
  }
  ASSERT_NE(saved, data);
  FileCalls calls;
  calls.after_step = arm_after_rename;
  const FileCalls was = set_file_calls(calls);
  bool whole = false;
  int cut = 0;
  for (int pass = 0; pass < 2000 && !whole; ++pass) {
    SCOPED_TRACE(pass);
    testing::TempFolder folder("cut-save");
    allocations_to_pass = pass;
    cut_after_rename = true;
    const CutRun r = run_with_cut({{"d.dat", data}}, typed, never);
    cut_after_rename = false;
    const std::size_t after_save = r.screen.find("Add diagonals to file?");
    ASSERT_NE(after_save, std::string::npos);
    whole = r.screen.find("Unexpected error", after_save) == std::string::npos;
    if (!whole) ++cut;
    EXPECT_EQ(text_of("d.dat"), saved);
    EXPECT_EQ(text_of("d.BAK"), data);
    EXPECT_EQ(r.screen.find("save new version?", after_save), std::string::npos) << r.screen.substr(after_save);
    EXPECT_EQ(r.screen.find("had been changed on disk", after_save), std::string::npos) << r.screen.substr(after_save);
  }
  set_file_calls(was);
  EXPECT_TRUE(whole);
  EXPECT_GT(cut, 0);
}

// A failed allocation at the main menu (its banner, its prompt, the line
// typed, the state taken for a command) gives a line and the menu again,
// each in turn, and the run goes on to its end (the program returns, not
// ended by terminate). EXIT whose unit cannot be made (no memory for the
// state a command takes) ends the run instead: the line that memory ran
// out, status 1, the settings file written; never the menu again, which
// could then be left only by the end of input.
TEST(AppCutShort, AFailedAllocationAtTheMainMenuGivesALineAndTheMenuAndAtExitTheEnd) {
  const std::string data = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 2 1 0\n";
  bool reached = false;
  int said = 0, ended_by_exit = 0;
  for (int pass = 0; pass < 400 && !reached; ++pass) {
    SCOPED_TRACE(pass);
    testing::TempFolder folder("cut-menu");
    // Cut once the menu's banner line is shown, up to EXIT's question.
    const CutRun r = run_short_of_memory({{"d.dat", data}}, "d.dat\n\nLIST\nEXIT\n\n", pass, 1,
                                         /*armed_at_start=*/false, after("MAIN MENU", "\n", 1),
                                         after("MAIN MENU", "To exit", 1));
    const bool menu_said = r.screen.find(" Unexpected error at the main menu: std::bad_alloc; back to the main menu.") !=
                           std::string::npos;
    if (menu_said) ++said;
    // Up to EXIT: its unit not made ends the run, its own cut leaves its
    // question's answer to the menu.
    const bool in_exit = r.screen.find("Unexpected error in EXIT") != std::string::npos;
    const bool ended = r.screen.find(" Not enough memory to go on; KEBO ends here.") != std::string::npos;
    reached = in_exit || ended || r.screen.find("Unexpected error") == std::string::npos;
    if (ended) {
      ++ended_by_exit;
      EXPECT_EQ(r.status, 1) << r.screen;
      EXPECT_EQ(r.screen.find("Bye!"), std::string::npos) << r.screen;
      EXPECT_EQ(r.screen.find("Unexpected error"), std::string::npos) << r.screen;
      EXPECT_NE(r.log.find(" Not enough memory to go on; KEBO ends here.\n"), std::string::npos) << r.log;
      EXPECT_TRUE(fs::exists("KEBO.STS"));
      continue;
    }
    // (A line typed may be lost with the menu's turn, the prompt then asks
    // again; a run whose input ends so ends with "Input ended.".)
    EXPECT_TRUE(r.screen.find("Bye!") != std::string::npos || r.screen.find("Input ended.") != std::string::npos)
        << r.screen;
    EXPECT_EQ(r.status, 0) << r.screen;
  }
  EXPECT_GT(said, 0);
  EXPECT_LE(ended_by_exit, 1);  // the pass that reached EXIT's unit, where it needs new storage
}

// A watch of the screen that makes one allocation fail at each moment of
// WHEN in turn: the next allocation once the text shown satisfies it (and
// the failures armed before have come).
std::function<void(const std::string&)> cut_at_each(std::vector<std::function<bool(const std::string&)>> when) {
  auto next = std::make_shared<std::size_t>(0);
  return [when = std::move(when), next](const std::string& text) {
    if (*next >= when.size() || fail_next_allocation || failures_left > 0 || !when[*next](text)) return;
    ++*next;
    fail_next_allocation = true;
  };
}

std::size_t times_in(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A typed line that cannot be held (the allocation of its growth past the
// string's own room fails) is a failed allocation, never the end of the
// input: the main menu says its line and comes back, the line is dropped
// whole (a command it names does not run, and no rest of it is read as the
// next line), and the next line typed is read. The growth comes at the
// 16th character of a line: lines of 30.
TEST(AppCutShort, ATypedLineThatCannotBeHeldIsSaidAndTheNextLineRead) {
  const std::string AT_MENU = " Unexpected error at the main menu: std::bad_alloc; back to the main menu.";
  struct Row {
    const char* what;
    std::string line;  // typed at the menu after DROP, 30 characters
  };
  const Row rows[] = {
      {"blanks", std::string(30, ' ')},
      // LIST would list the variable that remains.
      {"a command", "LIST" + std::string(26, ' ')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(row.line.size(), 30u);
    testing::TempFolder folder("cut-typed-line");
    failures_without_reserve = 0;
    // Armed once the menu's prompt after DROP's line is shown: the next
    // allocation is the line's own.
    const CutRun r = run_short_of_memory(
        {{NET, testing::session_data("pstar_net.dat")}}, "net.dat\n\nDROP\nSAMESEX\n" + row.line + "\nEXIT\n\nn\n", 0,
        1, /*armed_at_start=*/false,
        [](const std::string& t) { return t.find("Dropped SAMESEX") != std::string::npos && t.back() == '>'; });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(failures_without_reserve, 0);
    EXPECT_EQ(r.screen.find("Input ended."), std::string::npos) << r.screen;
    EXPECT_EQ(r.log.find("Input ended."), std::string::npos) << r.log;
    // Said once, on the screen and in the log, after DROP; then EXIT's
    // question, its offer of the changed data declined, and the end.
    for (const std::string* text : {&r.screen, &r.log}) {
      const std::size_t dropped = text->find("Dropped SAMESEX");
      ASSERT_NE(dropped, std::string::npos) << *text;
      const std::size_t said = text->find(AT_MENU + "\n", dropped);
      ASSERT_NE(said, std::string::npos) << *text;
      EXPECT_EQ(times_in(*text, AT_MENU), 1u) << *text;
      EXPECT_EQ(text->find("Unexpected error", said + AT_MENU.size()), std::string::npos) << *text;
      EXPECT_NE(text->find("Data file has been changed", said), std::string::npos) << *text;
    }
    const std::size_t said = r.screen.find(AT_MENU);
    const std::size_t exit_asked = r.screen.find("To exit, Press <CR>", said);
    ASSERT_NE(exit_asked, std::string::npos) << r.screen;
    // Nothing ran between the line said and EXIT: no listing, and no
    // second turn of the menu (the rest of the line read as a line): one
    // prompt, at which EXIT was typed.
    EXPECT_EQ(r.screen.find("FRIEND", said), std::string::npos) << r.screen.substr(said);
    EXPECT_EQ(std::count(r.screen.begin() + static_cast<std::ptrdiff_t>(said),
                         r.screen.begin() + static_cast<std::ptrdiff_t>(exit_asked), '>'),
              1)
        << r.screen.substr(said);
    EXPECT_NE(r.screen.find("Bye!", exit_asked), std::string::npos) << r.screen;
    EXPECT_EQ(text_of(NET), testing::session_data("pstar_net.dat"));  // the change was declined
  }
  failures_without_reserve = 0;
}


// A failed allocation gives the memory reserve back; the run holds it anew
// at points every path passes, so that a later failure can still be thrown
// and said, whatever caught the earlier one: at the top of each step of the
// start-up, at the top of each round of the main menu, and at the end of
// each command's work. Each row meets a failure, then another before or at
// the next such point; the second is said with its line, and no failure
// comes when the run holds no reserve.
TEST(AppCutShort, AFailureAfterAnotherIsSaidWithTheReserveHeldAnew) {
  const std::string data = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 2 1 0\n";
  const std::string AT_MENU = " Unexpected error at the main menu: std::bad_alloc; back to the main menu.";
  const std::string IN_SET = " Unexpected error in SET: std::bad_alloc; back to the main menu.";
  const std::string AT_START = " Unexpected error before the main menu: std::bad_alloc; back to the start.";
  struct Row {
    const char* what;
    std::string typed;
    std::vector<std::function<bool(const std::string&)>> moments;
    int in_a_row;
    std::vector<std::pair<std::string, std::size_t>> said;  // a line, and the times it is said
  };
  const Row rows[] = {
      // The menu's own failure (no command's unit ends before the next
      // round), then one in SET: held anew at the top of the round.
      {"at the main menu, then in the next command",
       "$NONE\nSET DS_ITER\n1234\nEXIT\n\n",
       {after("MAIN MENU", "\n", 1), after(AT_MENU, "New value of DS_ITER", 1)},
       1,
       {{AT_MENU, 1}, {IN_SET, 1}}},
      // Two in a row: SET's, which its runner catches, then the very next
      // allocation, as the unit puts the state back or says its line: held
      // anew at the end of the command's work, before either.
      {"in a command, then as its unit ends",
       "$NONE\nSET DS_ITER\n1234\nEXIT\n\n",
       {after("MAIN MENU", "New value of DS_ITER", 1)},
       2,
       {{AT_MENU, 1}}},
      // In the start-up's step that EXIT at the data-file question leads
      // to (the settings read again), then in the next: held anew at the top
      // of each step.
      {"before the main menu, then at the start again",
       "EXIT\n$NONE\nEXIT\n\n",
       {after("Data file?", "\n", 1), after(AT_START, "\n", 1)},
       1,
       {{AT_START, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::TempFolder folder("cut-reserve");
    failures_without_reserve = 0;
    const CutRun r = run_watched({{"d.dat", data}}, row.typed, 0, row.in_a_row, /*armed_at_start=*/false,
                                 cut_at_each(row.moments));
    EXPECT_EQ(failures_without_reserve, 0) << r.screen;
    for (const auto& [line, times] : row.said) {
      EXPECT_EQ(times_in(r.screen, line + "\n"), times) << line << "\n" << r.screen;
      EXPECT_EQ(times_in(r.log, line + "\n"), times) << line << "\n" << r.log;
    }
    EXPECT_NE(r.screen.find("Bye!"), std::string::npos) << r.screen;
    EXPECT_EQ(r.status, 0) << r.screen;
  }
  failures_without_reserve = 0;
}

// A settings file that is there but could not be read at the start (every
// read fails) is not written by an end short of memory either (EXIT's unit
// that cannot be made): the line that memory ran out, and once the line
// that KEBO.STS is left as it was.
TEST(AppCutShort, AnEndShortOfMemoryLeavesASettingsFileThatCouldNotBeRead) {
  const std::string settings = testing::settings_file([] { SIMPOPTS.DS_ITER = 7777; });
  int ended = 0;
  for (int pass = 0; pass < 400 && ended == 0; ++pass) {
    SCOPED_TRACE(pass);
    testing::TempFolder folder("cut-unread");
    std::ofstream("KEBO.STS") << settings;
    CutRun r;
    {
      testing::FailingDisk disk("KEBO.STS", 0);
      r = run_short_of_memory({}, "$NONE\nEXIT\n\n", pass, 1, /*armed_at_start=*/false, after("MAIN MENU", "\n", 1),
                              after("MAIN MENU", "To exit", 1));
    }
    EXPECT_EQ(text_of("KEBO.STS"), settings);
    if (r.screen.find(" Not enough memory to go on; KEBO ends here.") == std::string::npos) continue;
    ++ended;
    EXPECT_EQ(r.status, 1) << r.screen;
    for (const std::string* text : {&r.screen, &r.log}) {
      std::size_t said = 0;
      for (std::size_t at = text->find(SETTINGS_NOT_KEPT); at != std::string::npos;
           at = text->find(SETTINGS_NOT_KEPT, at + 1))
        ++said;
      EXPECT_EQ(said, 1u) << *text;
    }
  }
  EXPECT_EQ(ended, 1);
}

// EXIT's unit that cannot be made ends the run (the main program says the
// line that memory ran out, as the run above shows): run_guarded lets it go
// as ShortOfMemory, before the command runs; another command's goes to the
// main menu's own handling. (While a unit lives, one made anew takes new
// copies: its allocation is the next one.)
TEST(AppCutShort, AnEndingCommandWhoseUnitCannotBeMadeEndsTheRun) {
  testing::TempFolder folder("cut-unit");
  CommandUnit outer;
  bool ran = false;
  fail_next_allocation = true;
  allocations_to_pass = 0;
  EXPECT_THROW(run_guarded("EXIT", [&] { ran = true; }, /*ENDS_RUN=*/true), ShortOfMemory);
  fail_next_allocation = true;
  allocations_to_pass = 0;
  EXPECT_THROW(run_guarded("LIST", [&] { ran = true; }), std::bad_alloc);
  fail_next_allocation = false;
  EXPECT_FALSE(ran);
  EXPECT_TRUE(run_guarded("EXIT", [&] { ran = true; }, /*ENDS_RUN=*/true));
  EXPECT_TRUE(ran);
  outer.keep();
}

// A failed allocation of the global stores' arrays, which the start-up
// makes (nothing before main does): the run ends with the line that memory
// ran out and status 1, before any question, and writes no settings file
// over the user's (none was read).
TEST(AppCutShort, AStartUpThatCannotMakeTheStoresEndsWithALine) {
  testing::TempFolder folder("cut-stores");
  const std::string settings = "not a settings file a run would write\n";
  std::ofstream("KEBO.STS") << settings;
  // The stores as before main: no storage taken yet.
  DYADSTOR = DyadStor(NO_STORAGE);
  DATASET = DataSet(NO_STORAGE);
  // The dyad store's values (12 MB) are the one allocation of 10 MB or more
  // of a run's start (the watching screen takes 8 MB before it).
  fail_one_of_at_least = std::size_t{10} << 20;
  const CutRun r = run_short_of_memory({}, "$NONE\nEXIT\n\n", 0, 1, /*armed_at_start=*/false);
  const bool failed = fail_one_of_at_least == 0;
  fail_one_of_at_least = 0;
  EXPECT_TRUE(failed);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" Not enough memory to go on; KEBO ends here.\n"), std::string::npos) << r.screen;
  EXPECT_EQ(r.screen.find("Data file?"), std::string::npos) << r.screen;
  EXPECT_EQ(text_of("KEBO.STS"), settings);
  // The next run makes them and goes on (the offer of the name that file
  // holds declined).
  const CutRun again = run_short_of_memory({}, "n\n$NONE\nEXIT\n\n", 0, 1, /*armed_at_start=*/false);
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.screen.find("Bye!"), std::string::npos) << again.screen;
}

// A failed allocation at any point of the start-up, the data-file question
// or the load (one, or three in a row) never ends the run by terminate: a
// line, the start again, and the run to its end; or, too short of memory,
// the line that the run ends and status 1. The allocations are cut densely
// from the start, then more sparsely, up to the run's end.
TEST(AppCutShort, AFailedAllocationBeforeTheMainMenuGivesALineAndTheStartAgain) {
  const std::string data = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 2 1 0\n";
  const std::string settings = "d.dat\n";
  for (const int failures : {1, 3}) {
    bool reached = false;
    int restarts = 0;
    for (int pass = 0; !reached && pass < 200000; pass += 1 + pass / 40) {
      SCOPED_TRACE(std::to_string(failures) + " failure(s) after " + std::to_string(pass));
      testing::TempFolder folder("cut-start");
      const CutRun r = run_short_of_memory({{"d.dat", data}}, "d.dat\n\nLIST\nEXIT\n\n", pass, failures,
                                           /*armed_at_start=*/true);
      reached = !r.failed;  // the run ended before the allocation chosen
      if (r.screen.find(" Unexpected error before the main menu: std::bad_alloc; back to the start.") !=
          std::string::npos)
        ++restarts;
      // The end by memory says so where it has the memory for its line.
      const bool normal = r.screen.find("Bye!") != std::string::npos || r.screen.find("Input ended.") != std::string::npos;
      if (!normal || r.screen.find("Not enough memory to go on; KEBO ends here.") != std::string::npos) {
        EXPECT_EQ(r.status, 1) << r.screen;
      }
      EXPECT_EQ(text_of("d.dat"), data);
    }
    EXPECT_TRUE(reached);
    if (failures == 1) {
      EXPECT_GT(restarts, 0);
    }
  }
}

// After a command failed for memory, EXIT (its question, its save offer,
// the settings file, its last lines) and the end of input (its lines and
// the settings file) with allocations failing at each point in turn, once
// or for good: the run returns, with "Bye!" or "Input ended." and its
// status, or the line that memory ran out and status 1; KEBO.STS is written
// wherever an allocation failed only once.
TEST(AppCutShort, ExitAndTheEndOfInputShortOfMemoryEndWithALineAndAStatus) {
  std::string data = "$NVAR:  2\nGroup Ego Alter A B\n";
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (i != j) data += "1 " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i + j) + " 1\n";
  struct Case {
    const char* what;
    std::string typed;
    std::string armed_after;  // the screen text after which the allocations fail
  };
  const Case cases[] = {
      {"EXIT", "d.dat\n\nDROP\nA\nEXIT\n\nn\n", "To exit, Press <CR>"},
      {"the end of input", "d.dat\n\nDROP\nA\n", " remain."},
  };
  for (const Case& c : cases) {
    for (const int failures : {1, 1000000}) {
      bool reached = false;
      for (int pass = 0; !reached && pass < 20000; ++pass) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(failures) + " failure(s) after " +
                     std::to_string(pass));
        testing::TempFolder folder("cut-end");
        const CutRun r = run_short_of_memory({{"d.dat", data}}, c.typed, pass, failures, /*armed_at_start=*/false,
                                             [&c](const std::string& t) { return t.find(c.armed_after) != std::string::npos; });
        const bool ended = r.screen.find("Not enough memory to go on; KEBO ends here.") != std::string::npos;
        reached = !r.failed;  // the run ended before the allocation chosen
        if (ended) {
          EXPECT_EQ(r.status, 1) << r.screen;
        } else {
          EXPECT_TRUE(r.screen.find("Bye!") != std::string::npos || r.screen.find("Input ended.") != std::string::npos)
              << r.screen;
        }
        if (failures == 1) {
          EXPECT_TRUE(fs::exists("KEBO.STS")) << r.screen;
        }
        EXPECT_EQ(text_of("d.dat"), data);  // the changes were never saved
      }
      EXPECT_TRUE(reached);
    }
  }
}

// A failure after SAVE's file has its name says that the save stands.
TEST(AppCutShort, AFailureAfterASaveSaysTheSaveStands) {
  std::string data = "$NVAR:  2\nGroup Ego Alter A B\n";
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (i != j) data += "1 " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i + j) + " 1\n";
  testing::TempFolder folder("cut-saved");
  const CutRun r = run_with_cut({{"d.dat", data}}, "d.dat\n\nDROP\nA\nSAVE\n\nEXIT\n\n",
                                after("Changed file saved to d.dat", "\n", 1));
  EXPECT_NE(r.screen.find(" Unexpected error in SAVE after d.dat was saved: std::bad_alloc; the saved file stands; "
                          "back to the main menu."),
            std::string::npos)
      << r.screen;
  EXPECT_EQ(r.screen.find("Unexpected error in SAVE: std::bad_alloc"), std::string::npos);
}

}  // namespace
}  // namespace kebo
