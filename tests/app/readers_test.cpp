// Every reader of a file the user names or keeps, over a name that is a FIFO
// and one that is a folder: none waits for a writer or reads on, and each
// refuses what is no regular file with a line naming it (a folder as a
// folder, never as a file that is not there); and over a file whose reads
// fail part way: the cause said once, nothing of the file kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/node_names.h"
#include "create/menu_files.h"
#include "create/structure_menu.h"
#include "data/data_testing.h"
#include "data/filenames.h"
#include "data/import.h"
#include "data/pattern_data.h"
#include "data/settings.h"
#include "options.h"
#include "platform/console.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"
#include "support/failing_disk.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

class FileReaders : public DataFolder {
 protected:
  // A settings file read here that could not be read is no concern of the
  // later tests' writes.
  void TearDown() override {
    SETTINGS_STATE.reset();
    DataFolder::TearDown();
  }
  // Before each reader of a table: clean stores, no data, and the current
  // folder emptied.
  static void afresh() {
    SETTINGS_STATE.reset();
    reset_stores();
    IMPORT_MEMORY.reset();
    DATASET.NODATA = true;
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  }
};

// STRUCTURE on the lines typed; its module afterwards.
std::unique_ptr<StructureModule> structure_run() {
  auto module = std::make_unique<StructureModule>();
  bool debugexec = false, debugmat = false, byname = true;
  DOPSTAR(*module, debugexec, debugmat, byname);
  return module;
}

// The pattern file p.dat read in layout 4 (two items, four patterns, one
// group) into TABLES; IERR as DATAIN sets it.
bool patterns_read(PatternTables& tables) {
  bool descending = false, leftfast = false, ierr = false;
  int npatterns = 4;
  std::vector<int> maxj(3, 0);
  DATAIN("p.dat", 4, descending, leftfast, tables, ierr, npatterns, 2, false, false, 1, maxj, 1);
  return ierr;
}

TEST_F(FileReaders, AFifoOrAFolderIsRefusedByEveryReaderWithALineNamingIt) {
  struct Reader {
    const char* what;
    std::string name;            // the name made a FIFO or a folder
    std::string input;           // typed while it reads
    std::function<void()> read;  // the reader
    std::string fifo_line;       // the line said for a FIFO
    std::string folder_line;     // the line said for a folder
  };
  const std::vector<Reader> readers = {
      {"settings", "KEBO.STS", "", [] { EXPECT_EQ(read_settings_file().read, SettingsRead::Missing); },
       " KEBO.STS is not a regular file (a FIFO); it is not read.",
       " KEBO.STS is not a regular file (a folder); it is not read."},
      {"data file", "d.dat", "\n\n", [] { EXPECT_EQ(get_data("d.dat").outcome, LoadOutcome::Refused); },
       " d.dat is not a regular file (a FIFO); it is not read.",
       " d.dat is not a regular file (a folder); it is not read."},
      {"names file", "d.NAM", "",
       [] {
         READ_NODE_NAMES("d");
         EXPECT_EQ(DATASET.NODES(1, 1), "");
       },
       " d.NAM is not a regular file (a FIFO); it is not read.",
       " d.NAM is not a regular file (a folder); it is not read."},
      {"effects menu", "kebo.mnu", "",
       [] {
         ReadFile unit;
         bool ierr = false;
         OPENFILE(unit, "kebo.mnu", 8, ierr);
         EXPECT_TRUE(ierr);
         EXPECT_FALSE(unit.is_open());
       },
       " kebo.mnu is not a regular file (a FIFO); it is not read.",
       " kebo.mnu is not a regular file (a folder); it is not read."},
      {"combinations menu", "comb.mnu", "",
       [] {
         std::string bytes, why;
         int lines = 0;
         EXPECT_EQ(read_menu_bytes("comb.mnu", bytes, lines, &why), MenuBytes::Unreadable);
         con().both(why);
       },
       "it is a FIFO", "it is a folder"},
      {"import", "net1.dat", "y\nnet\n1\n\n\n",
       [] {
         bool ierr = false;
         IMPORT(ierr);
       },
       " net1.dat is not a regular file (a FIFO); it is not read.",
       " net1.dat is not a regular file (a folder); it is not read."},
      {"effects menu at STRUCTURE A", "kebo.mnu", "A\nX\n",
       [] { structure_run(); },  // said before anything is asked: X ends it
       " kebo.mnu is not a regular file (a FIFO); it is not read.",
       " kebo.mnu is not a regular file (a folder); it is not read."},
      {"menu backup at STRUCTURE R", "KEBOMNU.BAK", "R\nX\n",
       [] {
         structure_run();
         EXPECT_FALSE(fs::exists("kebo.mnu"));
       },
       " KEBOMNU.BAK is not a regular file (a FIFO); it is as it was.",
       " KEBOMNU.BAK is not a regular file (a folder); it is as it was."},
      {"pattern file", "p.dat", "",
       [] {
         PatternTables tables;
         EXPECT_TRUE(patterns_read(tables));
       },
       " p.dat is not a regular file (a FIFO); it is not read.",
       " p.dat is not a regular file (a folder); it is not read."},
  };
  for (const Reader& r : readers) {
    for (const bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(r.what) + (fifo ? ": a FIFO" : ": a folder"));
      reset_stores();
      IMPORT_MEMORY.reset();
      DATASET.NODATA = true;
      fs::remove_all(r.name);
      if (fifo) {
        ASSERT_EQ(mkfifo(r.name.c_str(), 0600), 0);
      } else {
        fs::create_directory(r.name);
      }
      ScriptConsole script(r.input);
      r.read();  // a reader that waited for the FIFO's writer would hold the test here
      const Lines log = script.log_lines();
      const std::string& line = fifo ? r.fifo_line : r.folder_line;
      EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
      for (const std::string& l : log) EXPECT_EQ(l.find("No file found"), std::string::npos) << l;
      EXPECT_EQ(fs::symlink_status(r.name).type(), fifo ? fs::file_type::fifo : fs::file_type::directory);
      fs::remove_all(r.name);
    }
  }
}

// A menu of three records, A, B and C.
std::string three_records() {
  return menu_record("A", "the first", "prog A") + "\n" + menu_record("B", "the second", "prog B") + "\n" +
         menu_record("C", "the third", "prog C") + "\n";
}

TEST_F(FileReaders, AReadThatFailsIsSaidWithItsCauseOnceAndNothingOfTheFileIsKept) {
  // Each file's first read gives whole lines of it (GOOD bytes) and the next
  // one fails (EIO), as a failing disk does: a reader that took the failure
  // for the end of the file would keep those lines. Each reader says the
  // cause in one line, once, and keeps nothing of the file (its check).
  std::string settings;  // a settings file that names other.dat and 77 permutations
  {
    DATASET.DATANAME = "other.dat";
    MAINOPTS.NFIXPERM = 77;
    std::ostringstream out;
    write_settings(out);
    settings = out.str();
    reset_stores();
  }
  ASSERT_GT(settings.find('\n'), 0u);
  struct Reader {
    const char* what;
    std::string name, text;
    std::size_t good;            // bytes the first read gives
    std::string input;           // typed while it reads
    std::function<void()> read;  // the reader, with its check that nothing of the file is kept
  };
  const std::size_t record = static_cast<std::size_t>(MENU_RECORD) + 1;  // one menu line
  const std::vector<Reader> readers = {
      {"settings", "KEBO.STS", settings, settings.find('\n') + 20, "",
       [] {
         const SettingsReading reading = read_settings_file();
         EXPECT_EQ(reading.read, SettingsRead::Unreadable);
         EXPECT_EQ(trimmed(reading.facts.DATANAME), "");
         EXPECT_EQ(trimmed(DATASET.DATANAME), "");
         EXPECT_EQ(MAINOPTS.NFIXPERM, MainOpts{}.NFIXPERM);
       }},
      {"data file", "d.dat", "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 2 1 0\n", 36, "\n\n",
       [] {
         EXPECT_EQ(get_data("d.dat").outcome, LoadOutcome::Refused);
         EXPECT_TRUE(DATASET.NODATA);
       }},
      {"names file", "d.NAM", "1 1 Ann\n1 2 Bob\n1 3 Cy\n", 16, "",
       [] {
         READ_NODE_NAMES("d");
         EXPECT_FALSE(DATASET.HAVENODENAMES);
         EXPECT_EQ(DATASET.NODES(1, 1), "");
         EXPECT_EQ(DATASET.GPLOOKUP[1], 0);
       }},
      {"effects menu at STRUCTURE L", "kebo.mnu", three_records(), record, "L\nX\n",
       [] {
         const auto module = structure_run();
         EXPECT_EQ(module->MENU.NMENU, 0);
         EXPECT_EQ(module->MENU.PNAME[1], "");
       }},
      {"effects menu at STRUCTURE S", "kebo.mnu", three_records(), record, "",
       [] {
         const MenuDeletion done = delete_menu_records("kebo.mnu", "KEBOMNU.BAK", {{"A       ", 1}});
         EXPECT_EQ(done.outcome, MenuDeletion::Outcome::Unreadable);
         EXPECT_EQ(testing::text_of("kebo.mnu"), three_records());
         EXPECT_FALSE(fs::exists("KEBOMNU.BAK"));
         con().both(free_form(cannot_read_line("kebo.mnu", done.why)));  // as S says it
       }},
      {"menu backup at STRUCTURE R", "KEBOMNU.BAK", three_records(), record, "R\nX\n",
       [] {
         auto module = std::make_unique<StructureModule>();
         bool debugexec = false, debugmat = false, byname = true;
         DOPSTAR(*module, debugexec, debugmat, byname);
         EXPECT_FALSE(fs::exists("kebo.mnu"));
       }},
      {"combinations menu", "comb.mnu", three_records(), record, "",
       [] {
         std::string bytes, why;
         int lines = 0;
         EXPECT_EQ(read_menu_bytes("comb.mnu", bytes, lines, &why), MenuBytes::Unreadable);
         EXPECT_EQ(bytes, "");
         con().both(free_form(cannot_read_line("comb.mnu", why)));  // as CREATE says it
       }},
      {"import", "net1.dat", "0 1 1\n1 0 1\n1 1 0\n", 6, "y\nnet\n1\n\n\n",
       [] {
         bool ierr = false;
         EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
         EXPECT_TRUE(ierr);
         EXPECT_TRUE(DATASET.NODATA);
       }},
      {"pattern file", "p.dat", "0 0 5\n0 1 3\n1 0 2\n1 1 0\n", 12, "",
       [] {
         PatternTables tables;
         EXPECT_TRUE(patterns_read(tables));
         EXPECT_EQ(tables.TOTAL(1), 0.0);
         EXPECT_EQ(tables.FREQ(1, 1), 0.0);
       }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    afresh();
    write(r.name, r.text);
    ASSERT_GT(r.text.size(), r.good);
    ScriptConsole script(r.input);
    {
      FailingDisk disk(r.name, r.good);
      r.read();
      EXPECT_GE(FailingDisk::reads(), 2);  // the read that failed was made
    }
    const Lines log = script.log_lines();
    const std::string line = " " + r.name + " cannot be read: Input/output error.";
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    int causes = 0;
    for (const std::string& l : log) causes += l.find("Input/output error") != std::string::npos ? 1 : 0;
    EXPECT_EQ(causes, 1);
  }
}

TEST_F(FileReaders, AnotherUsersLinkAtANameTypedOrPickedIsNotRead) {
  // As root in a folder of nobody's, nobody's link at each name the run
  // picks itself, and at each name a user types (the data file, IMPORT's
  // series and single files, the effects menu CREATE's A reads, a file
  // copied), leads to a 0600 file of root's outside it: no reader follows
  // it (its bytes reach no file of the folder and no line), and one line
  // names the link and where it leads, without a "File not found." after
  // it. R without a menu file makes no kebo.mnu of it. (Skipped unless run
  // as root: only root acts in another user's folder.)
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act in another user's folder";
  constexpr uid_t NOBODY = 65534;
  const std::string SECRET = "RSECRET1";  // eight characters: a whole menu name
  // A text each reader would take, were it followed: a menu record, a data
  // file's name, a names record.
  write("secret", padded(SECRET, 8) + padded("root's own", 45) + "$$T!\n");
  ASSERT_EQ(chmod("secret", 0600), 0);
  const std::string target = fs::absolute("secret").string();
  const std::string not_followed = "a link of another user's to " + target + ", not followed";
  struct Reader {
    const char* name;
    std::string typed;
    std::function<void()> read;
    std::string line;  // the line that names the link
  };
  const std::vector<Reader> readers = {
      {"KEBO.STS", "", [] { EXPECT_EQ(read_settings_file().read, SettingsRead::Missing); },
       " KEBO.STS is not a regular file (" + not_followed + "); it is not read."},
      {"d.NAM", "", [] { READ_NODE_NAMES("d"); }, " d.NAM is not a regular file (" + not_followed + "); it is not read."},
      {"kebo.mnu", "L\nX\n",
       [] { structure_run(); },
       " kebo.mnu is not a regular file (" + not_followed + "); it is not read."},
      {"KEBOMNU.BAK", "R\nX\n",
       [] {
         structure_run();
         EXPECT_FALSE(fs::exists("kebo.mnu"));
       },
       " KEBOMNU.BAK is not a regular file (" + not_followed + "); it is not read."},
      {"comb.mnu", "",
       [] {
         std::string bytes, why;
         int lines = 0;
         EXPECT_EQ(read_menu_bytes("comb.mnu", bytes, lines, &why), MenuBytes::Unreadable);
         EXPECT_TRUE(bytes.empty());
         con().both(why);
       },
       "it is " + not_followed},
      {"D.DAT", "\n", [] { EXPECT_EQ(get_data("D.DAT").outcome, LoadOutcome::Refused); },
       " D.DAT is not a regular file (" + not_followed + "); it is not read."},
      {"net1.dat", "y\nnet\n1\n\n\n",
       [] {
         bool ierr = false;
         EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
       },
       " net1.dat is not a regular file (" + not_followed + "); it is not read."},
      {"net.txt", "\n\n\nnet.txt\n\n\n-99\n",
       [] {
         bool ierr = false;
         EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
       },
       " net.txt is not a regular file (" + not_followed + "); it is not read."},
      {"kebo.mnu", "",
       [] {
         bool ierr = false;
         const std::string names[] = {"", "V1"};
         MENUADD(ierr, 1, names, /*COMBO=*/false);
         EXPECT_TRUE(ierr);
       },
       " kebo.mnu is not a regular file (" + not_followed + "); it is not read."},
  };
  fs::create_directory("run");
  ASSERT_EQ(chown("run", NOBODY, NOBODY), 0);
  fs::current_path("run");
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    afresh();
    fs::create_symlink(target, r.name);
    ASSERT_EQ(lchown(r.name, NOBODY, NOBODY), 0);
    ScriptConsole script(r.typed);
    // A reader that followed the link would read on and ask what is not
    // typed here: the row fails, and the next rows are still tried.
    try {
      r.read();
    } catch (...) {
      ADD_FAILURE() << "the reader went on past the link";
    }
    const Lines log = script.log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), r.line), log.end()) << r.line;
    for (const std::string& line : log) {
      EXPECT_EQ(line.find(SECRET), std::string::npos) << line;
      EXPECT_EQ(line.find("ERROR #177"), std::string::npos) << line;
    }
    for (const auto& e : fs::recursive_directory_iterator(".")) {
      if (!e.is_regular_file() || e.is_symlink()) continue;
      EXPECT_EQ(read(e.path().string()).find(SECRET), std::string::npos) << e.path();
    }
  }
  fs::current_path("..");
  EXPECT_EQ(read("secret").find(SECRET), 0u);
}

}  // namespace
}  // namespace kebo::testing
