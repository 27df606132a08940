// The STRUCTURE menu's S and R when a rename fails: what each says is on
// disk, and that no menu is lost. The renames fail through the stand-in of
// platform/files.
#include "create/structure_menu.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "console/dialogue_memory.h"
#include "create/findname.h"
#include "create/menu_files.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "support/failing_disk.h"
#include "support/few_descriptors.h"
#include "support/file_text.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

std::string read_file(const std::string& name) { return testing::text_of(name); }

// A record as a user's editor keeps it: the program without trailing blanks.
std::string record(const std::string& name, const std::string& label, const std::string& prog) {
  return padded(name, 8) + padded(label, 45) + prog + "\n";
}
const std::string MENU = record("RECIP", "Reciprocated tie", "$$T!") + record("TWOPATH", "Two-paths", "$$D*!");
const std::string OLDER = record("OLD", "An older backup", "$$T!");

// The renames made, in order from 1, and the one that fails (0: none); a
// second one (0: none) for the undoing of a swap.
int renames = 0;
int failing = 0;
int failing_too = 0;
int renamer(const char* from, const char* to) {
  ++renames;
  if (renames == failing || renames == failing_too) {
    errno = EIO;
    return -1;
  }
  return std::rename(from, to);
}
// The rename after which the run is killed (SIGKILL: nothing after it runs).
int killed_after = 0;
int killing_renamer(const char* from, const char* to) {
  const int done = std::rename(from, to);
  if (++renames == killed_after) raise(SIGKILL);
  return done;
}

class StructureMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    DYADSTOR.reset();
    DATASET.reset();
    reset_all_options();
    DIALOGUE_MEMORY.reset();
    FINDMEM.reset();
    renames = 0;
    failing = failing_too = 0;
  }
  void TearDown() override { set_renamer(nullptr); }
  // Runs STRUCTURE with the letters and answers typed (X ends it); the log's lines.
  static Lines run(const std::string& typed) {
    ScriptConsole script(typed + "X\n");
    auto module = std::make_unique<StructureModule>();
    bool debugexec = false, debugmat = false, byname = true;
    set_renamer(renamer);
    DOPSTAR(*module, debugexec, debugmat, byname);
    set_renamer(nullptr);
    return script.log_lines();
  }
  // The files of the folder (name, bytes), but the menu's lock mark (a
  // killed run leaves it; the next one takes it over).
  static std::map<std::string, std::string> files() {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename() != "kebo.mnu.lock") all[e.path().filename().string()] = read_file(e.path());
    return all;
  }
  static bool holds(const Lines& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  TempFolder folder{"structure"};
};

const std::string E181 = numbered_line(181, "Unable to save file; it may be in use.");

TEST_F(StructureMenu, SubtractSaysWhatItDeletedOrThatTheBackupIsNowACopy) {
  const std::string shortened = record("RECIP", "Reciprocated tie", "$$T!");
  struct Case {
    const char* what;
    const char* typed;
    int failing;      // the rename that fails: 1 the backup's, 2 the new menu's
    std::string menu, backup;
    Lines said;       // lines of the log, in order
  };
  const std::vector<Case> cases = {
      {"deleted", "S\nTWOPATH\n", 0, shortened, MENU,
       {" Old menu file changed to KEBOMNU.BAK", " Deleted TWOPATH from kebo.mnu; R brings it back."}},
      {"two deleted", "S\nTWOPATH RECIP\n", 0, "", MENU,
       {" Deleted RECIP, TWOPATH from kebo.mnu; R brings them back."}},
      {"Enter", "S\n\n", 0, MENU, OLDER, {" Nothing deleted."}},
      {"the backup's rename fails", "S\nTWOPATH\n", 1, MENU, OLDER, {E181, " kebo.mnu"}},
      {"the new menu's rename fails", "S\nTWOPATH\n", 2, MENU, OLDER, {E181, " kebo.mnu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("kebo.mnu") << MENU;
    std::ofstream("KEBOMNU.BAK") << OLDER;
    renames = 0;
    failing = c.failing;
    const Lines log = run(c.typed);
    EXPECT_EQ(read_file("kebo.mnu"), c.menu);
    EXPECT_EQ(read_file("KEBOMNU.BAK"), c.backup);
    auto at = log.begin();
    for (const std::string& line : c.said) {
      at = std::find(at, log.end(), line);
      EXPECT_NE(at, log.end()) << line;
    }
    EXPECT_EQ(holds(log, " Nothing deleted."), c.typed == std::string("S\n\n"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
  }
}

// S when another run changed the menu between the listing and the answer:
// the effects named are deleted by name from the menu as it then stands, and
// what it no longer held is said.
TEST_F(StructureMenu, SubtractDeletesByNameFromTheMenuAsItStandsAndSaysWhatItDidNotFind) {
  const std::string rt = record("RT", "Both", "%RECIP,TWOPATH");
  const std::string listed = MENU + rt;  // RECIP, TWOPATH, RT
  struct Case {
    const char* what;
    const char* typed;
    std::string meanwhile;  // the menu once the other run is done
    std::string menu, backup;
    Lines said;
  };
  const std::vector<Case> cases = {
      {"RECIP deleted by another run",
       "S\nTWOPATH\n",
       record("TWOPATH", "Two-paths", "$$D*!") + rt,
       rt,
       record("TWOPATH", "Two-paths", "$$D*!") + rt,
       {" Deleted TWOPATH from kebo.mnu; R brings it back."}},
      {"one of two gone",
       "S\nRECIP TWOPATH\n",
       record("TWOPATH", "Two-paths", "$$D*!") + rt,
       rt,
       record("TWOPATH", "Two-paths", "$$D*!") + rt,
       {" Deleted TWOPATH from kebo.mnu; R brings it back.", " RECIP is no longer in kebo.mnu."}},
      {"both gone",
       "S\nRECIP TWOPATH\n",
       rt,
       rt,
       OLDER,
       {" RECIP and TWOPATH are no longer in kebo.mnu. Nothing deleted."}},
      {"a record added meanwhile",
       "S\nRT\n",
       listed + record("NEW", "Added meanwhile", "$$T!"),
       MENU + record("NEW", "Added meanwhile", "$$T!"),
       listed + record("NEW", "Added meanwhile", "$$T!"),
       {" Deleted RT from kebo.mnu; R brings it back."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("kebo.mnu") << listed;
    std::ofstream("KEBOMNU.BAK") << OLDER;
    set_menu_write_hook([&] { std::ofstream("kebo.mnu") << c.meanwhile; });
    const Lines log = run(c.typed);
    set_menu_write_hook(nullptr);
    EXPECT_EQ(read_file("kebo.mnu"), c.menu);
    EXPECT_EQ(read_file("KEBOMNU.BAK"), c.backup);
    auto at = log.begin();
    for (const std::string& line : c.said) {
      at = std::find(at, log.end(), line);
      EXPECT_NE(at, log.end()) << line;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
  }
}

TEST_F(StructureMenu, RestoreStopsWhenItsUndoingFailsAndSaysWhereEachMenuIs) {
  // Renames: 1 kebo.mnu to KEBO9.SCR, 2 KEBOMNU.BAK to kebo.mnu, 3 KEBO9.SCR
  // to KEBOMNU.BAK; undoing 3: 4 kebo.mnu to KEBOMNU.BAK, 5 KEBO9.SCR to
  // kebo.mnu.
  struct Case {
    int failing, failing_too;
    const char* failed;
    const char* menu_at;    // where the menu of kebo.mnu is afterwards
    const char* backup_at;  // where the menu of KEBOMNU.BAK is
    std::string where;      // the line that says so ("" when both are as they were)
  };
  const Case cases[] = {
      {3, 0, "KEBO9.SCR", "kebo.mnu", "KEBOMNU.BAK", ""},
      {2, 3, "KEBOMNU.BAK", "KEBO9.SCR", "KEBOMNU.BAK",
       " The menu that was kebo.mnu is now KEBO9.SCR; KEBOMNU.BAK is as it was."},
      {3, 4, "KEBO9.SCR", "KEBO9.SCR", "kebo.mnu",
       " The menu that was kebo.mnu is now KEBO9.SCR; the menu that was KEBOMNU.BAK is now kebo.mnu."},
      {3, 5, "KEBO9.SCR", "KEBO9.SCR", "KEBOMNU.BAK",
       " The menu that was kebo.mnu is now KEBO9.SCR; KEBOMNU.BAK is as it was."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.failing) + " " + std::to_string(c.failing_too));
    for (const char* n : {"kebo.mnu", "KEBOMNU.BAK", "KEBO9.SCR"}) std::filesystem::remove(n);
    std::ofstream("kebo.mnu") << MENU;
    std::ofstream("KEBOMNU.BAK") << OLDER;
    renames = 0;
    failing = c.failing;
    failing_too = c.failing_too;
    const Lines log = run("R\n");
    EXPECT_EQ(read_file(c.menu_at), MENU);
    EXPECT_EQ(read_file(c.backup_at), OLDER);
    const auto at = std::find(log.begin(), log.end(), E181);
    ASSERT_NE(at, log.end());
    EXPECT_EQ(*(at + 1), " " + std::string(c.failed));
    if (c.where.empty()) {
      EXPECT_EQ(*(at + 2), " *** STRUCTURE MENU ***");
    } else {
      EXPECT_EQ(*(at + 2), c.where);
    }
    EXPECT_FALSE(holds(log, " Old Menu File Restored; Previous is KEBOMNU.BAK"));
  }
}

TEST_F(StructureMenu, RestoreRefusesABackupThatIsNoFileAndSaysWhatItIs) {
  // KEBOMNU.BAK a link to a device (and, without a menu file, likewise): the
  // error, the name and what it is, once; the menu and the backup as they
  // were.
  for (const bool menu : {true, false}) {
    SCOPED_TRACE(menu);
    for (const char* n : {"kebo.mnu", "KEBOMNU.BAK"}) std::filesystem::remove(n);
    if (menu) std::ofstream("kebo.mnu") << MENU;
    std::filesystem::create_symlink("/dev/null", "KEBOMNU.BAK");
    const Lines log = run("R\n");
    const auto at = std::find(log.begin(), log.end(), E181);
    ASSERT_NE(at, log.end());
    EXPECT_EQ(*(at + 1), " KEBOMNU.BAK");
    EXPECT_EQ(*(at + 2), " KEBOMNU.BAK is not a regular file (a link to a device); it is as it was.");
    EXPECT_TRUE(std::filesystem::is_symlink("KEBOMNU.BAK"));
    EXPECT_EQ(std::filesystem::exists("kebo.mnu"), menu);
    if (menu) {
      EXPECT_EQ(read_file("kebo.mnu"), MENU);
    }
    EXPECT_FALSE(holds(log, " Old Menu File Restored; Previous is KEBOMNU.BAK"));
  }
}

TEST_F(StructureMenu, RestoreWithoutAMenuFileMakesItWithTheBackupsMode) {
  // The backup kept private (0600) or open to the group (0640): the menu
  // made from it by R has that mode, not a new file's.
  for (const mode_t mode : {0600u, 0640u}) {
    SCOPED_TRACE(mode);
    forget_files_read();  // each row a run of its own: the 0600 backup read before narrows no later row
    for (const char* n : {"kebo.mnu", "KEBOMNU.BAK"}) std::filesystem::remove(n);
    std::ofstream("KEBOMNU.BAK") << MENU;
    ASSERT_EQ(chmod("KEBOMNU.BAK", mode), 0);
    const Lines log = run("R\n");
    EXPECT_TRUE(holds(log, " Old Menu File Restored; Previous is KEBOMNU.BAK"));
    EXPECT_EQ(read_file("kebo.mnu"), MENU);
    struct stat st {};
    ASSERT_EQ(stat("kebo.mnu", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

}  // namespace
}  // namespace kebo::testing

namespace kebo::testing {
namespace {

const std::string SCRATCH_LINE =
    " KEBO9.SCR was left by a restore (STRUCTURE R) that did not finish: it holds what kebo.mnu held then; R swaps "
    "no menus while it is there.";
const std::string TAKEN_LINE =
    " kebo.mnu and KEBOMNU.BAK are as they were: R swaps them through the name KEBO9.SCR, which is taken.";

// The log's lines from the one after LINE ("  > R") up to the next menu.
Lines after_letter(const Lines& log, const std::string& line) {
  Lines out;
  auto at = std::find(log.begin(), log.end(), line);
  if (at == log.end()) return {"(no " + line + ")"};
  for (++at; at != log.end() && *at != " *** STRUCTURE MENU ***"; ++at) out.push_back(*at);
  return out;
}

TEST_F(StructureMenu, ARestoreKilledBetweenItsRenamesIsNamedByTheNextRun) {
  // A run killed after each of R's three renames (kebo.mnu to KEBO9.SCR,
  // KEBOMNU.BAK to kebo.mnu, KEBO9.SCR to KEBOMNU.BAK); the next run names
  // the scratch file at its start and at L, S and R while it is there, and
  // R neither swaps nor loses the menu it holds.
  struct Case {
    int killed_after;
    std::map<std::string, std::string> left;  // the files the killed run left
    bool scratch_named;
    Lines r_lines;                            // what the next run's R says
    std::map<std::string, std::string> after;  // the files after the next run's L, S (nothing chosen) and R
  };
  const std::string E174 = numbered_line(174, "Backup file not found.");
  const Case cases[] = {
      {1,
       {{"KEBO9.SCR", MENU}, {"KEBOMNU.BAK", OLDER}},
       true,
       {" Old Menu File Restored; Previous is KEBOMNU.BAK", SCRATCH_LINE},
       {{"KEBO9.SCR", MENU}, {"KEBOMNU.BAK", OLDER}, {"kebo.mnu", OLDER}}},
      {2,
       {{"KEBO9.SCR", MENU}, {"kebo.mnu", OLDER}},
       true,
       {E174, SCRATCH_LINE},
       {{"KEBO9.SCR", MENU}, {"kebo.mnu", OLDER}}},
      {3,
       {{"kebo.mnu", OLDER}, {"KEBOMNU.BAK", MENU}},
       false,
       {},
       {{"kebo.mnu", MENU}, {"KEBOMNU.BAK", OLDER}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.killed_after);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    std::ofstream("kebo.mnu") << MENU;
    std::ofstream("KEBOMNU.BAK") << OLDER;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      renames = 0;
      killed_after = c.killed_after;
      ScriptConsole script("R\nX\n");
      auto module = std::make_unique<StructureModule>();
      bool debugexec = false, debugmat = false, byname = true;
      set_renamer(killing_renamer);
      DOPSTAR(*module, debugexec, debugmat, byname);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(files(), c.left);

    // The next run: its start, then L, S and R.
    Lines start;
    {
      ScriptConsole script("");
      say_leftover_temporaries("");
      start = script.log_lines();
    }
    EXPECT_EQ(holds(start, SCRATCH_LINE), c.scratch_named);
    const Lines log = run("L\nS\n\nR\n");
    for (const char* letter : {"  > L", "  > S"}) {
      SCOPED_TRACE(letter);
      const Lines said = after_letter(log, letter);
      ASSERT_FALSE(said.empty());
      EXPECT_EQ(said.front() == SCRATCH_LINE, c.scratch_named);
    }
    if (c.scratch_named) {
      EXPECT_EQ(after_letter(log, "  > R"), c.r_lines);
    } else {
      EXPECT_TRUE(holds(log, " Old Menu File Restored; Previous is KEBOMNU.BAK"));
      EXPECT_FALSE(holds(log, SCRATCH_LINE));
    }
    EXPECT_EQ(files(), c.after);
  }
}

TEST_F(StructureMenu, RestoreRefusedForAScratchNameInUseSaysWhy) {
  // kebo.mnu and KEBOMNU.BAK both there, and KEBO9.SCR taken: by a file (a
  // menu a swap left), or by a folder; without a menu file the backup is
  // copied to it and the scratch file is named.
  struct Case {
    const char* what;
    bool menu, scratch_folder;
    Lines r_lines;
  };
  const Case cases[] = {
      {"scratch file", true, false, {E181, " kebo.mnu", TAKEN_LINE, SCRATCH_LINE}},
      {"scratch folder", true, true, {E181, " kebo.mnu", TAKEN_LINE}},
      {"no menu file", false, false,
       {" Old Menu File Restored; Previous is KEBOMNU.BAK", SCRATCH_LINE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    if (c.menu) std::ofstream("kebo.mnu") << MENU;
    std::ofstream("KEBOMNU.BAK") << OLDER;
    if (c.scratch_folder) {
      std::filesystem::create_directory("KEBO9.SCR");
    } else {
      std::ofstream("KEBO9.SCR") << MENU;
    }
    const Lines log = run("R\n");
    EXPECT_EQ(after_letter(log, "  > R"), c.r_lines);
    EXPECT_EQ(read_file("kebo.mnu"), c.menu ? MENU : OLDER);
    EXPECT_EQ(read_file("KEBOMNU.BAK"), OLDER);
    if (!c.scratch_folder) {
      EXPECT_EQ(read_file("KEBO9.SCR"), MENU);
    }
  }
}

// A file system with neither renameat2's RENAME_NOREPLACE nor hard links.
int no_noreplace(int, const char*, int, const char*) {
  errno = EINVAL;
  return -1;
}
int no_links(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

// Descriptor limits: R and A with 0 to 16 descriptors free either do their
// work or say the system's cause, with the menu and its backup as they were;
// a look that failed for want of a descriptor is never a backup not found.
TEST_F(StructureMenu, RestoreWithFewDescriptorsRestoresOrSaysTheCause) {
  const std::string NOT_FOUND = numbered_line(174, "Backup file not found.");
  for (const bool menu : {true, false}) {
    auto lay_out = [&] {
      for (const char* n : {"kebo.mnu", "KEBOMNU.BAK", "KEBO9.SCR"}) std::filesystem::remove(n);
      if (menu) std::ofstream("kebo.mnu") << MENU;
      std::ofstream("KEBOMNU.BAK") << OLDER;
    };
    lay_out();
    run("R\n");  // once with descriptors, for the sanitizers' own first checks
    for (int free = 0; free <= 16; ++free) {
      SCOPED_TRACE(std::string(menu ? "menu, " : "no menu, ") + std::to_string(free) + " free");
      lay_out();
      Lines log;
      {
        FewDescriptors few(free);
        log = run("R\n");
      }
      EXPECT_FALSE(holds(log, NOT_FOUND));
      if (holds(log, " Old Menu File Restored; Previous is KEBOMNU.BAK")) {
        EXPECT_EQ(files(), (std::map<std::string, std::string>{{"kebo.mnu", OLDER},
                                                               {"KEBOMNU.BAK", menu ? MENU : OLDER}}));
        continue;
      }
      const Lines said = after_letter(log, "  > R");
      EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                              [](const std::string& l) { return l.find("Too many open files") != std::string::npos; }))
          << ::testing::PrintToString(said);
      std::map<std::string, std::string> before{{"KEBOMNU.BAK", OLDER}};
      if (menu) before["kebo.mnu"] = MENU;
      EXPECT_EQ(files(), before);
    }
  }
}

TEST_F(StructureMenu, AnAdditionWithFewDescriptorsAddsOrSaysTheCauseAndThatTheMenuIsAsItWas) {
  const std::vector<std::string> vars = {"X", "Y"};
  const std::string typed = "TWOX\n$$\n$X\n+\nEND\nX plus base\n";
  {
    std::ofstream("kebo.mnu") << MENU;
    ScriptConsole warm(typed);  // once with descriptors, for the sanitizers' own first checks
    bool ierr = false;
    MENUADD(ierr, 2, vars, /*COMBO=*/false);
  }
  for (int free = 0; free <= 16; ++free) {
    SCOPED_TRACE(std::to_string(free) + " free");
    std::filesystem::remove("kebo.mnu");
    std::ofstream("kebo.mnu") << MENU;
    ScriptConsole script(typed);
    bool ierr = false;
    {
      FewDescriptors few(free);
      MENUADD(ierr, 2, vars, /*COMBO=*/false);
    }
    const Lines log = script.log_lines();
    if (!ierr) {
      EXPECT_TRUE(read_file("kebo.mnu").starts_with(MENU)) << read_file("kebo.mnu");
      EXPECT_GT(read_file("kebo.mnu").size(), MENU.size());
      continue;
    }
    EXPECT_EQ(read_file("kebo.mnu"), MENU);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("Too many open files") != std::string::npos; }))
        << ::testing::PrintToString(log);
    if (holds(log, numbered(" ERROR #195: Some sort of file error occurred saving program."))) {
      EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.starts_with(" Not added: kebo.mnu is as it was");
      })) << ::testing::PrintToString(log);
    }
  }
}

TEST_F(StructureMenu, RestoreOnAFileSystemWithoutTheRenameOrLinksSaysTheCause) {
  std::ofstream("kebo.mnu") << MENU;
  std::ofstream("KEBOMNU.BAK") << OLDER;
  FileCalls calls;
  calls.rename_no_replace = no_noreplace;
  calls.link = no_links;
  const FileCalls was = set_file_calls(calls);
  ScriptConsole script("R\nX\n");
  auto module = std::make_unique<StructureModule>();
  bool debugexec = false, debugmat = false, byname = true;
  DOPSTAR(*module, debugexec, debugmat, byname);
  set_file_calls(was);
  EXPECT_EQ(after_letter(script.log_lines(), "  > R"),
            (Lines{E181, " kebo.mnu", " kebo.mnu and KEBOMNU.BAK are as they were (Operation not permitted)."}));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"kebo.mnu", MENU}, {"KEBOMNU.BAK", OLDER}}));
}

// A generated family: a menu and a backup of drawn records, a restore killed
// after a drawn one of its renames (or not at all), then a drawn run of L, S
// (nothing chosen) and R. Neither menu is ever lost (each is under one of the
// three names), a file under KEBO9.SCR is never written over, and it is named
// by every L and S and by R while it is there, and by nothing once it is gone.
TEST_F(StructureMenu, NoMenuIsLostByARestoreKilledAtAnyRenameAndTheLettersAfterIt) {
  const auto restore_family = [](unsigned seed, int cases) {
    std::mt19937 draw(seed);
    auto pick = [&draw](int n) { return static_cast<int>(draw() % static_cast<unsigned>(n)); };
    auto drawn_menu = [&](const std::string& stem) {
      std::string menu;
      for (int k = 0, n = 1 + pick(4); k < n; ++k)
        menu += record(stem + std::to_string(k), "Label " + std::to_string(pick(1000)), pick(2) ? "$$T!" : "$$D*!");
      return menu;
    };
    for (int c = 0; c < cases; ++c) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c));
      for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
      const std::string menu = drawn_menu("M"), older = drawn_menu("B");
      std::ofstream("kebo.mnu") << menu;
      std::ofstream("KEBOMNU.BAK") << older;
      const int kill = pick(4);  // after rename 1, 2, 3; 0: a restore that finished
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        renames = 0;
        killed_after = kill;
        ScriptConsole script("R\nX\n");
        auto module = std::make_unique<StructureModule>();
        bool debugexec = false, debugmat = false, byname = true;
        set_renamer(killing_renamer);
        DOPSTAR(*module, debugexec, debugmat, byname);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      std::string letters;
      for (int k = 0, n = 1 + pick(5); k < n; ++k) letters += "LSR"[pick(3)];
      const std::string scratch_before = std::filesystem::exists("KEBO9.SCR") ? read_file("KEBO9.SCR") : "";
      std::string input;
      for (const char l : letters) input += l == 'S' ? "S\n\n" : std::string(1, l) + "\n";
      const Lines log = run(input);
      // Neither menu lost; the scratch file as it was.
      std::vector<std::string> held;
      for (const auto& [name, text] : files()) held.push_back(text);
      EXPECT_NE(std::find(held.begin(), held.end(), menu), held.end());
      EXPECT_NE(std::find(held.begin(), held.end(), older), held.end());
      const bool scratch = std::filesystem::exists("KEBO9.SCR");
      EXPECT_EQ(scratch, kill == 1 || kill == 2);
      if (scratch) {
        EXPECT_EQ(read_file("KEBO9.SCR"), scratch_before);
        EXPECT_EQ(scratch_before, menu);
      }
      // Named after each letter while it is there, never otherwise.
      std::size_t named = 0;
      for (const std::string& line : log) named += line == SCRATCH_LINE ? 1 : 0;
      EXPECT_EQ(named, scratch ? letters.size() : 0U) << letters;
    }
  };
  restore_family(92, 40);
  // A second family, drawn after the code was final.
  restore_family(65901, 40);
}

TEST_F(StructureMenu, AMenuFileThatCannotBeReadIsSaidWithItsCauseOnceAndNeverAsNotFound) {
  // kebo.mnu is there, but its reads fail (every one, or the one after its
  // first record): W, S, M and A each say the cause once, in the line the
  // reader says, and nothing that calls the file not found; the menu is as
  // it was. Without the file, the same letters say that it is not found
  // (M with its own line besides).
  DYADSTOR.NVARS = 1;
  DATASET.VARNAME[1] = "A";
  DYADSTOR.CAPSNAME[1] = "A";
  const std::string CAUSE = " kebo.mnu cannot be read: Input/output error.";
  const std::string NOT_FOUND = numbered_line(175, "Menu file not found.");
  const std::string NO_MENU = " Error:  No Menu File Found.";
  struct Letter {
    const char* typed;
    bool model;  // M: the line of its own where no file is there
  };
  const Letter letters[] = {{"W\nA\n", false}, {"S\n", false}, {"M\n", true}, {"A\n", false}};
  auto count = [](const Lines& log, const std::string& line) { return std::count(log.begin(), log.end(), line); };
  for (const std::size_t good : {std::size_t{0}, MENU.find('\n') + 1}) {
    for (const Letter& l : letters) {
      SCOPED_TRACE(std::string(l.typed) + ", the first read giving " + std::to_string(good) + " bytes");
      std::ofstream("kebo.mnu") << MENU;
      Lines log;
      {
        FailingDisk disk("kebo.mnu", good);
        log = run(l.typed);
      }
      EXPECT_EQ(count(log, CAUSE), 1) << ::testing::PrintToString(log);
      EXPECT_EQ(count(log, NOT_FOUND), 0) << ::testing::PrintToString(log);
      EXPECT_EQ(count(log, NO_MENU), 0) << ::testing::PrintToString(log);
      for (const std::string& line : log) EXPECT_EQ(line.find("not found"), std::string::npos) << line;
      EXPECT_EQ(files(), (std::map<std::string, std::string>{{"kebo.mnu", MENU}}));
    }
  }
  for (const Letter& l : {letters[0], letters[1], letters[2]}) {
    SCOPED_TRACE(std::string(l.typed) + ", no menu file");
    std::filesystem::remove("kebo.mnu");
    const Lines log = run(l.typed);
    EXPECT_EQ(count(log, NOT_FOUND), 1) << ::testing::PrintToString(log);
    EXPECT_EQ(count(log, NO_MENU), l.model ? 1 : 0) << ::testing::PrintToString(log);
  }
}

}  // namespace
}  // namespace kebo::testing
