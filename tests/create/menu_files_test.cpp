// The menu files: reading and listing, labels, combinations, adding effects.
#include "create/menu_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "console/dialogue_memory.h"
#include "create/findname.h"
#include "create/program_text.h"
#include "options.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"
#include "support/file_text.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

std::string read_file(const std::string& name) { return testing::text_of(name); }

class MenuFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_options();
    DIALOGUE_MEMORY.reset();
    FINDMEM.reset();
  }
  TempFolder folder{"menu"};
};

TEST(CombinationMembers, TheWordsAfterTheMarkInUpperCase) {
  struct Case {
    const char* prog;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {"%RECIP,TWOPATH", {"RECIP", "TWOPATH"}},
      {"%recip*, twopath   ", {"RECIP", "TWOPATH"}},
      {"%A B,,C", {"A", "B", "C"}},
      {"%", {}},
      {"$$T!", {}},  // a program, no combination
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prog);
    EXPECT_EQ(combination_members(c.prog), c.members);
  }
}

TEST_F(MenuFiles, MenuinReadsRecordsAndListsThem) {
  const std::string triad = menu_record("TriAd", "Transitive triads", "$$D*!");
  std::ofstream("kebo.mnu") << triad << "\n\nCYCLE\n";
  std::fstream unit("kebo.mnu");
  MenuTables t;
  t.CAPSMENU[1] = "LONGNAME";
  bool ierr = true;
  ScriptConsole script;
  MENUIN(t, unit, ierr, /*QUIET=*/false);
  EXPECT_FALSE(ierr);
  EXPECT_FALSE(unit.is_open());
  EXPECT_EQ(t.NMENU, 3);
  EXPECT_EQ(t.PNAME[1], "TriAd   ");
  EXPECT_EQ(t.CAPSMENU[1], "TRIAD   ");
  EXPECT_EQ(t.PLABEL[1], padded("Transitive triads", 45));
  EXPECT_EQ(t.PPROG[1], padded("$$D*!", PROGLEN));
  EXPECT_EQ(t.PNAME[2], "        ");  // a blank line is a record
  EXPECT_EQ(t.CAPSMENU[3], "CYCLE   ");
  EXPECT_EQ(t.PPROG[3], std::string(PROGLEN, ' '));
  const Lines listing = {std::string(37, ' ') + "Effects in Memory", "  NAME" + std::string(39, ' ') + "LABEL",
                         "TriAd     Transitive triads", "          ", "CYCLE     "};
  EXPECT_EQ(script.screen_lines(), listing);
  EXPECT_EQ(script.log_lines(), listing);
}

TEST_F(MenuFiles, RecordsPastTheHundredthAreIgnoredWithANote) {
  {
    std::ofstream out("kebo.mnu");
    for (int k = 1; k <= MAXMENU + 2; ++k) out << "E" << k << "\n";
  }
  std::fstream unit("kebo.mnu");
  MenuTables t;
  bool ierr = false;
  ScriptConsole script;
  MENUIN(t, unit, ierr, /*QUIET=*/true);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(t.NMENU, MAXMENU);
  EXPECT_EQ(t.CAPSMENU[100], "E100    ");
  EXPECT_EQ(script.screen_lines(),
            (Lines{" Only the first 100 records of the menu file are read; the later ones are ignored."}));
}

// A source that never ends: the same character for ever, as a device gives.
class Endless : public std::streambuf {
 public:
  explicit Endless(char c) : c_(c) {}

 protected:
  int_type underflow() override { return traits_type::to_int_type(c_); }
  int_type uflow() override {
    ++taken;
    return traits_type::to_int_type(c_);
  }

 public:
  long taken = 0;

 private:
  char c_;
};

TEST_F(MenuFiles, ReadingStopsAtTheRecordBoundAndAtALineTooLong) {
  struct Case {
    const char* what;
    char fill;
    bool read;     // read_menu_records' answer
    int bad_line;  // the line named
    int nmenu;
    bool ignored;
  };
  const Case cases[] = {
      {"blank lines for ever", '\n', true, 0, MAXMENU, true},
      {"no line end ever", '\0', false, 1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Endless source(c.fill);
    std::istream in(&source);
    MenuTables t;
    t.NMENU = -1;
    bool ignored = false;
    int bad = -1;
    EXPECT_EQ(read_menu_records(in, t, ignored, &bad), c.read);
    EXPECT_EQ(bad, c.bad_line);
    EXPECT_EQ(t.NMENU, c.nmenu);
    EXPECT_EQ(ignored, c.ignored);
    EXPECT_LE(source.taken, static_cast<long>(MAXMENU + 1) * static_cast<long>(MENU_LINE_LIMIT + 2));
  }
  // A line just within the bound is a record, cut at 308; one past it is named.
  std::istringstream ok(std::string(MENU_LINE_LIMIT, 'a') + "\r\nB\n");
  MenuTables t;
  bool ignored = false;
  int bad = -1;
  EXPECT_TRUE(read_menu_records(ok, t, ignored, &bad));
  EXPECT_EQ(t.NMENU, 2);
  EXPECT_EQ(t.PPROG[1], std::string(PROGLEN, 'a'));
  std::istringstream over("A\n" + std::string(MENU_LINE_LIMIT + 1, 'a') + "\nB\n");
  EXPECT_FALSE(read_menu_records(over, t, ignored, &bad));
  EXPECT_EQ(bad, 2);
  EXPECT_EQ(t.NMENU, 2);  // as it was
}

TEST_F(MenuFiles, AddmenuAsksForALabelOfAtMost45Characters) {
  const std::string label45(45, 'L');
  ScriptConsole script(label45 + "L\n" + label45 + "\n");
  std::ostringstream out;
  ADDMENU(out, "COMBO", " X Y");
  EXPECT_EQ(out.str(), menu_record("COMBO", label45, " X Y") + "\n");
  EXPECT_EQ(out.str().size(), 309u);
  const Lines log = script.log_lines();
  EXPECT_EQ(log[0], " Descriptive Label (45 characters or less)?");
  EXPECT_EQ(log[1], "  > " + label45 + "L");
  EXPECT_EQ(log[2], numbered(" ERROR #120: Too long; keep at 45 chars or less."));
  EXPECT_EQ(log[4], "  > " + label45);
}

TEST_F(MenuFiles, GetcombJoinsTheChosenNamesInListOrder) {
  const std::vector<std::string> names = {"CYCLE", "TRANS", "MUTUAL"};
  ScriptConsole script("ring\nTRANS CYCLE\n");
  std::string vname, prog = "unchanged";
  bool ierr = true;
  GETCOMB(vname, 3, names, ierr, prog);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(vname, "ring");
  EXPECT_EQ(prog, padded("%CYCLE,TRANS", PROGLEN));
  EXPECT_EQ(script.log_lines()[0], " Combination Name: ring    ");
}

TEST_F(MenuFiles, GetcombRefusesAChoiceTooLongForOneProgram) {
  std::vector<std::string> names;
  std::string all;
  for (int k = 10; k < 40; ++k) {
    names.push_back("NAME00" + std::to_string(k));  // 30 names of 8: 270 characters
    all += names.back() + " ";
  }
  ScriptConsole script("long\n" + all + "\nNAME0010\n");
  std::string vname, prog;
  bool ierr = true;
  GETCOMB(vname, 30, names, ierr, prog);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(prog, padded("%NAME0010", PROGLEN));
  EXPECT_NE(script.screen_text().find(" Those names do not fit in one combination of 255 characters; choose fewer."),
            std::string::npos);
}

TEST_F(MenuFiles, LeavingTheChoiceLeavesTheProgram) {
  const std::vector<std::string> names = {"CYCLE"};
  ScriptConsole script("c\nEXIT\n");
  std::string vname, prog = "unchanged";
  bool ierr = false;
  GETCOMB(vname, 1, names, ierr, prog);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(prog, "unchanged");
}

TEST_F(MenuFiles, MenuaddWritesANewProgramOrACombinationOfEffects) {
  const std::vector<std::string> vars = {"X", "Y"};
  {
    // A combination needs the file.
    ScriptConsole script;
    bool ierr = false;
    MENUADD(ierr, 2, vars, /*COMBO=*/true);
    EXPECT_TRUE(ierr);
    EXPECT_NE(script.screen_text().find("ERROR #177: File not found."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("kebo.mnu"));
  }
  {
    // A new program creates it.
    ScriptConsole script("TWOX\n$$\n$X\n+\nEND\nX plus base\n");
    bool ierr = true;
    MENUADD(ierr, 2, vars, /*COMBO=*/false);
    EXPECT_FALSE(ierr);
    EXPECT_EQ(script.screen_lines()[0], " Remember: KEBO does not check syntax until run-time!");
    EXPECT_EQ(read_file("kebo.mnu"), menu_record("TWOX", "X plus base", "$$$X}+!") + "\n");
  }
  {
    // A combination of the effects in it is appended, to the file as found.
    std::filesystem::rename("kebo.mnu", "KEBO.MNU");
    ScriptConsole script("BOTH\ntwox\n\n");
    bool ierr = true;
    MENUADD(ierr, 2, vars, /*COMBO=*/true);
    EXPECT_FALSE(ierr);
    EXPECT_EQ(read_file("KEBO.MNU"),
              menu_record("TWOX", "X plus base", "$$$X}+!") + "\n" + menu_record("BOTH", "", "%TWOX") + "\n");
    EXPECT_FALSE(std::filesystem::exists("kebo.mnu"));
  }
}

TEST_F(MenuFiles, AFullFileTakesNoFurtherRecord) {
  {
    std::ofstream out("comb.mnu");
    for (int k = 1; k <= MAXMENU; ++k) out << "C" << k << "\n";
  }
  ScriptConsole script;
  std::string old;
  bool full = false;
  EXPECT_FALSE(menu_bytes_for_append(menu_file_name(COMBINATIONS_MENU), old, full));
  EXPECT_TRUE(full);
  EXPECT_EQ(script.screen_lines(),
            (Lines{" The menu file comb.mnu already holds 100 records, the most it can; nothing is added."}));
}

TEST_F(MenuFiles, ARecordNotInColumnOneIsNamedByItsLine) {
  // The starter menu copied with the indent of a README block: each line
  // that starts with a blank or a TAB is named; a blank line is a record of
  // its own and is not.
  const std::string good = menu_record("RECIP", "Reciprocated tie", "$$T!");
  std::ofstream("kebo.mnu") << good << "\n    TWOPATH Two-paths\n\n   \n\tRT x\n";
  std::fstream unit("kebo.mnu");
  MenuTables t;
  bool ierr = true;
  ScriptConsole script;
  MENUIN(t, unit, ierr, /*QUIET=*/true, "kebo.mnu");
  EXPECT_FALSE(ierr);
  EXPECT_EQ(t.NMENU, 5);
  const std::string tail = " does not start in column 1, where a record's name begins; it cannot be used.";
  EXPECT_EQ(script.log_lines(), (Lines{" Line 2 of kebo.mnu" + tail, " Line 5 of kebo.mnu" + tail}));
  EXPECT_EQ(script.screen_lines(), script.log_lines());
}

TEST_F(MenuFiles, AMenuIsReadAsBytesOnlyWithinTheReadersBounds) {
  const std::string line(MENU_LINE_LIMIT, 'a');
  std::string hundred;
  for (int k = 1; k <= MAXMENU; ++k) hundred += "E" + std::to_string(k) + "\n";
  struct Case {
    const char* what;
    std::string text;
    MenuBytes got;
    int lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", MenuBytes::Read, 0},
      {"one record, no line end", "RECIP", MenuBytes::Read, 1},
      {"carriage returns kept", "A\r\nB\r\n", MenuBytes::Read, 2},
      {"a line at the bound, with a carriage return", line + "\r\nB", MenuBytes::Read, 2},
      {"a last line at the bound", "A\n" + line, MenuBytes::Read, 2},
      {"one past the bound", "A\n" + line + "a\nB\n", MenuBytes::LineTooLong, 2},
      {"one past the bound at the end", "A\n" + line + "a", MenuBytes::LineTooLong, 2},
      {"no line end at all", std::string(100000, 'x'), MenuBytes::LineTooLong, 1},
      {"100 records", hundred, MenuBytes::Read, MAXMENU},
      {"100 records, then a blank line", hundred + "\n", MenuBytes::TooMany, MAXMENU},
      {"101 records", hundred + "X", MenuBytes::TooMany, MAXMENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("m.mnu", std::ios::binary) << c.text;
    std::string bytes = "stale";
    int lines = -1;
    EXPECT_EQ(read_menu_bytes("m.mnu", bytes, lines), c.got);
    EXPECT_EQ(lines, c.lines);
    if (c.got == MenuBytes::Read) {
      EXPECT_EQ(bytes, c.text);
    }
    // The menu reader takes what this takes and refuses a line it refuses.
    std::istringstream in(c.text);
    MenuTables t;
    bool ignored = false;
    EXPECT_EQ(read_menu_records(in, t, ignored), c.got != MenuBytes::LineTooLong);
  }
  std::string bytes;
  int lines = -1;
  EXPECT_EQ(read_menu_bytes("none.mnu", bytes, lines), MenuBytes::Missing);
  EXPECT_TRUE(bytes.empty());
}

// The renames the swap makes, in order from 1, and the set of them that fail.
int swap_renames = 0;
std::set<int> failing_renames;
int failing_renamer(const char* from, const char* to) {
  if (failing_renames.contains(++swap_renames)) {
    errno = EIO;
    return -1;
  }
  return std::rename(from, to);
}

TEST_F(MenuFiles, ASwapWhoseUndoingFailsStopsAndSaysWhereEachFileIs) {
  // Renames: 1 A to S, 2 B to A, 3 S to B; undoing: B to A failed: S to A;
  // S to B failed: A to B, then S to A. No rename may go over a file that
  // holds the other menu.
  struct Case {
    std::set<int> failing;
    bool done;
    const char* failed;
    const char* a_at;  // where A's text is afterwards
    const char* b_at;
  };
  const Case cases[] = {
      {{}, true, "", "B", "A"},
      {{1}, false, "A", "A", "B"},
      {{2}, false, "B", "A", "B"},
      {{2, 3}, false, "B", "S", "B"},
      {{3}, false, "S", "A", "B"},
      {{3, 4}, false, "S", "S", "A"},
      {{3, 5}, false, "S", "S", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.failing));
    for (const char* n : {"A", "B", "S"}) std::filesystem::remove(n);
    std::ofstream("A") << "menu A\n";
    std::ofstream("B") << "menu B\n";
    swap_renames = 0;
    failing_renames = c.failing;
    set_renamer(failing_renamer);
    const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(here, 0);
    const SwapEnd end = swap_files_by_renames(here, "", "A", "B", "S");
    close(here);
    set_renamer(nullptr);
    EXPECT_EQ(end.done, c.done);
    EXPECT_EQ(end.failed, c.failed);
    EXPECT_EQ(end.a_at, c.a_at);
    EXPECT_EQ(end.b_at, c.b_at);
    EXPECT_EQ(read_file(c.a_at), "menu A\n");
    EXPECT_EQ(read_file(c.b_at), "menu B\n");
  }
}

TEST_F(MenuFiles, ASwapActsInTheFolderItWasGivenOpenAndReplacesNothingPutAtItsNames) {
  // The folder m is renamed m-old after it was opened and a new m made with
  // files of the same names: the swap is m-old's, the new m's files keep
  // their bytes. Something put at the scratch name is never replaced.
  std::filesystem::create_directory("m");
  std::ofstream("m/A") << "menu A\n";
  std::ofstream("m/B") << "menu B\n";
  const int m = open("m", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(m, 0);
  std::filesystem::rename("m", "m-old");
  std::filesystem::create_directory("m");
  std::ofstream("m/A") << "another A\n";
  std::ofstream("m/B") << "another B\n";
  const SwapEnd end = swap_files_by_renames(m, "m", "A", "B", "S");
  EXPECT_TRUE(end.done);
  EXPECT_EQ(read_file("m-old/A"), "menu B\n");
  EXPECT_EQ(read_file("m-old/B"), "menu A\n");
  EXPECT_EQ(read_file("m/A"), "another A\n");
  EXPECT_EQ(read_file("m/B"), "another B\n");
  EXPECT_FALSE(std::filesystem::exists("m/S"));
  std::filesystem::create_symlink("elsewhere", "m-old/S");
  const SwapEnd refused = swap_files_by_renames(m, "m", "A", "B", "S");
  close(m);
  EXPECT_FALSE(refused.done);
  EXPECT_EQ(refused.failed, "m/A");
  EXPECT_EQ(read_file("m-old/A"), "menu B\n");
  EXPECT_TRUE(std::filesystem::is_symlink("m-old/S"));
}

TEST_F(MenuFiles, AnAppendedRecordIsWrittenWholeWithTheOldBytes) {
  // Old bytes with and without a final line end (and a carriage return an
  // editor left) come back as they were, the record on a line of its own.
  const std::string record = menu_record("RT", "Both", "%A,B") + "\n";
  for (const std::string& old : {std::string(), std::string("AB      x\r\n"), std::string("AB      x")}) {
    SCOPED_TRACE(old);
    std::ofstream("comb.mnu", std::ios::binary) << old;
    ScriptConsole script("Both\n");
    std::string bytes;
    bool full = true;
    ASSERT_TRUE(menu_bytes_for_append("comb.mnu", bytes, full));
    EXPECT_FALSE(full);
    EXPECT_TRUE(append_menu_record("comb.mnu", "RT", "%A,B"));
    EXPECT_EQ(read_file("comb.mnu"), old + (old.empty() || old.back() == '\n' ? "" : "\n") + record);
  }
  // A menu file that is a FIFO is not replaced: error 195 and the name.
  std::filesystem::remove("comb.mnu");
  ASSERT_EQ(mkfifo("comb.mnu", 0600), 0);
  ScriptConsole script("Both\n");
  EXPECT_FALSE(append_menu_record("comb.mnu", "RT", "%A,B"));
  EXPECT_EQ(script.log_lines().back(), " Not added: comb.mnu is as it was.");
  EXPECT_TRUE(std::filesystem::is_fifo("comb.mnu"));
}

// Each way another run (or the user) may change a menu while this run waits
// at the label question: the record this run adds is added to the file as it
// then stands, so nothing the other wrote is lost.
TEST_F(MenuFiles, ARecordIsAddedToTheMenuAsItStandsWhenTheLabelIsAnswered) {
  const std::string recip = menu_record("RECIP", "Reciprocated tie", "$$T!") + "\n";
  const std::string twopath = menu_record("TWOPATH", "Two-paths", "$$D*!") + "\n";
  const std::string mine = menu_record("RT", "Both", "%RECIP,TWOPATH") + "\n";
  struct Case {
    const char* what;
    std::string before;     // the file when the dialogue starts
    std::string meanwhile;  // the file once the other run is done ("-": removed)
  };
  const std::vector<Case> cases = {
      {"another run added a record", recip, recip + twopath},
      {"another run deleted a record", recip + twopath, twopath},
      {"a hand edit left no line end", recip, recip + "TRIAD   by hand"},
      {"the file was removed", recip, "-"},
      {"the file was made", "-", twopath},
  };
  for (const char* menu : {"kebo.mnu", "comb.mnu"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(menu) + ": " + c.what);
      std::filesystem::remove(menu);
      if (c.before != "-") std::ofstream(menu, std::ios::binary) << c.before;
      set_menu_write_hook([&] {
        std::filesystem::remove(menu);
        if (c.meanwhile != "-") std::ofstream(menu, std::ios::binary) << c.meanwhile;
      });
      ScriptConsole script("Both\n");
      const bool added = append_menu_record(menu, "RT", "%RECIP,TWOPATH");
      set_menu_write_hook(nullptr);
      EXPECT_TRUE(added);
      const std::string kept = c.meanwhile == "-" ? "" : c.meanwhile;
      EXPECT_EQ(read_file(menu), kept + (kept.empty() || kept.back() == '\n' ? "" : "\n") + mine);
      EXPECT_FALSE(std::filesystem::exists(std::string(menu) + ".lock"));
    }
  }
}

TEST_F(MenuFiles, AMenuFilledOrSpoiledMeanwhileTakesNoRecordAndSaysSo) {
  std::string hundred;
  for (int k = 1; k <= MAXMENU; ++k) hundred += "C" + std::to_string(k) + "\n";
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    Lines said;
  };
  const std::vector<Case> cases = {
      {"filled",
       [&] { std::ofstream("comb.mnu") << hundred; },
       {" The menu file comb.mnu already holds 100 records, the most it can; nothing is added."}},
      {"a line too long",
       [] { std::ofstream("comb.mnu") << std::string(600, 'x'); },
       {" Line 1 of comb.mnu is longer than 500 characters; it cannot be read.",
        numbered(" ERROR #195: Some sort of file error occurred saving program."),
        " Not added: comb.mnu is as it was."}},
      {"made a folder",
       [] {
         std::filesystem::remove("comb.mnu");
         std::filesystem::create_directory("comb.mnu");
       },
       {" comb.mnu cannot be read: it is a folder.",
        numbered(" ERROR #195: Some sort of file error occurred saving program."),
        " Not added: comb.mnu is as it was."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("comb.mnu");
    std::ofstream("comb.mnu") << "C0\n";
    set_menu_write_hook(c.meanwhile);
    ScriptConsole script("Both\n");
    EXPECT_FALSE(append_menu_record("comb.mnu", "RT", "%A,B"));
    set_menu_write_hook(nullptr);
    const Lines log = script.log_lines();
    ASSERT_GE(log.size(), c.said.size());
    EXPECT_EQ(Lines(log.end() - static_cast<std::ptrdiff_t>(c.said.size()), log.end()), c.said);
  }
}

// Several processes add records to one menu at once, each reading and
// writing it whole: with the lock and the reading at the moment of writing,
// every record of every process is in the file once.
TEST_F(MenuFiles, ProcessesAddingAtOnceLoseNoRecord) {
  constexpr int PROCESSES = 4, RECORDS = 25;  // 100 records: the most a menu holds
  std::vector<pid_t> children;
  for (int p = 0; p < PROCESSES; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int r = 0; r < RECORDS; ++r) {
        std::string why;
        const std::string name = "P" + std::to_string(p) + "R" + std::to_string(r);
        if (add_menu_record("kebo.mnu", menu_record(name, "", "$$T!"), why) != MenuAdd::Added) _exit(2);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::ifstream in("kebo.mnu");
  std::set<std::string> names;
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    names.insert(trimmed(line.substr(0, 8)));
  }
  EXPECT_EQ(lines, PROCESSES * RECORDS);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(PROCESSES * RECORDS));
  // The next record finds the menu full.
  std::string why;
  EXPECT_EQ(add_menu_record("kebo.mnu", menu_record("LAST", "", "$$T!"), why), MenuAdd::Full);
  for (const auto& e : std::filesystem::directory_iterator(".")) EXPECT_EQ(e.path().filename(), "kebo.mnu");
}

// A deletion names records by name and which record of that name they are,
// and finds them in the file as it stands: after another run deleted RECIP,
// deleting TWOPATH deletes TWOPATH, not the record now in its place.
TEST_F(MenuFiles, RecordsAreDeletedByNameFromTheMenuAsItStands) {
  auto rec = [](const std::string& name, const std::string& label) { return menu_record(name, label, "$$T!"); };
  const std::string listed = rec("RECIP", "r") + "\n" + rec("TWOPATH", "t") + "\n" + rec("RT", "rt") + "\n";
  MenuTables t;
  {
    std::ofstream("kebo.mnu") << listed;
    ReadFile unit("kebo.mnu");
    bool ierr = true;
    ScriptConsole quiet;
    MENUIN(t, unit, ierr, /*QUIET=*/true);
    ASSERT_FALSE(ierr);
  }
  struct Case {
    const char* what;
    std::vector<int> marked;  // records of the listing chosen
    std::string now;          // the file when the deletion is written
    std::string after;        // "" when not written
    std::vector<std::string> deleted, not_found;
  };
  const std::string t_rt = trimmed(rec("TWOPATH", "t")) + "\n" + trimmed(rec("RT", "rt")) + "\n";
  const std::vector<Case> cases = {
      {"unchanged", {2}, listed, trimmed(rec("RECIP", "r")) + "\n" + trimmed(rec("RT", "rt")) + "\n", {"TWOPATH"}, {}},
      {"RECIP gone",
       {2},
       rec("TWOPATH", "t") + "\n" + rec("RT", "rt") + "\n",
       trimmed(rec("RT", "rt")) + "\n",
       {"TWOPATH"},
       {}},
      {"RECIP gone, both asked",
       {1, 2},
       rec("TWOPATH", "t") + "\n" + rec("RT", "rt") + "\n",
       trimmed(rec("RT", "rt")) + "\n",
       {"TWOPATH"},
       {"RECIP"}},
      {"none left", {1}, t_rt, "", {}, {"RECIP"}},
      {"a record added before it, in lower case",
       {2},
       rec("triad", "x") + "\n" + rec("twopath", "t") + "\n",
       trimmed(rec("triad", "x")) + "\n",
       {"twopath"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("kebo.mnu") << listed;
    std::filesystem::remove("KEBOMNU.BAK");
    std::array<bool, MAXMENU + 1> marks{};
    for (int i : c.marked) marks[static_cast<std::size_t>(i)] = true;
    set_menu_write_hook([&] { std::ofstream("kebo.mnu") << c.now; });
    const MenuDeletion done = delete_menu_records("kebo.mnu", "KEBOMNU.BAK", named_records(t, marks));
    set_menu_write_hook(nullptr);
    EXPECT_EQ(done.deleted, c.deleted);
    EXPECT_EQ(done.not_found, c.not_found);
    if (c.after.empty()) {
      EXPECT_EQ(done.outcome, MenuDeletion::Outcome::NoneFound);
      EXPECT_EQ(read_file("kebo.mnu"), c.now);
      EXPECT_FALSE(std::filesystem::exists("KEBOMNU.BAK"));
    } else {
      EXPECT_EQ(done.outcome, MenuDeletion::Outcome::Written);
      EXPECT_EQ(read_file("kebo.mnu"), c.after);
      EXPECT_EQ(read_file("KEBOMNU.BAK"), c.now);
    }
  }
  // Two records of one name: the second chosen is the second deleted.
  const std::string twice = rec("E", "first") + "\n" + rec("E", "second") + "\n";
  std::ofstream("kebo.mnu") << twice;
  {
    ReadFile unit("kebo.mnu");
    bool ierr = true;
    MENUIN(t, unit, ierr, /*QUIET=*/true);
  }
  std::array<bool, MAXMENU + 1> second{};
  second[2] = true;
  EXPECT_EQ(delete_menu_records("kebo.mnu", "KEBOMNU.BAK", named_records(t, second)).outcome,
            MenuDeletion::Outcome::Written);
  EXPECT_EQ(read_file("kebo.mnu"), trimmed(rec("E", "first")) + "\n");
}

}  // namespace
}  // namespace kebo::testing
