/*
 * Checks how file names are split, completed and asked for. The root and backup helpers are tested
 * on plain strings; EXTEND is driven by a ScriptConsole whose lines are the user's answers, and
 * judged by the name and flags it hands back and by what reached the screen and the log. A refused
 * answer makes EXTEND read the next line, so one script can check both the refusal and the way
 * out.
 */
#include "data/filenames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

TEST(FileNames, RootIsTheNameWithoutItsLastExtension) {
  struct Case {
    const char* name;
    const char* root;
  };
  // The extension is looked for after the last slash, so the points of ../data and dir.v2 stay. A
  // name that starts with its one point, .hidden, has an empty root.
  const Case cases[] = {{"study.DAT", "study"},
                        {"a.b.c", "a.b"},
                        {"study", "study"},
                        {"./study.DAT", "./study"},
                        {"../data/study", "../data/study"},
                        {"dir.v2/study", "dir.v2/study"},
                        {".hidden", ""}};
  for (const Case& c : cases) EXPECT_EQ(file_root(c.name), c.root) << c.name;
}

TEST(FileNames, RootBeforeTheFirstPointAndBackupNames) {
  struct Case {
    const char* name;
    const char* first_point_root;
    const char* backup;
  };
  // .BAK takes the place of the last extension, but is added whole where that extension is already
  // BAK or bak: study.v2.dat gives study.v2.BAK, old.bak gives old.bak.BAK. The other root cuts at
  // the first point after the folder, so dir.v2 is untouched.
  const Case cases[] = {
      {"study.v2.dat", "study", "study.v2.BAK"},
      {"./study.v2", "./study", "./study.BAK"},
      {"dir.v2/study.dat", "dir.v2/study", "dir.v2/study.BAK"},
      {"study", "study", "study.BAK"},
      {"study.BAK", "study", "study.BAK.BAK"},  // a file is never its own backup
      {"old.bak", "old", "old.bak.BAK"},
      {"x.BAK.dat", "x", "x.BAK.BAK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(first_point_root(c.name), c.first_point_root);
    EXPECT_EQ(backup_name(c.name), c.backup);
  }
}

class Extend : public ::testing::Test {
 protected:
  static std::string read(const std::string& name) { return testing::text_of(name); }

  // The data-file question's call.
  struct Result {
    std::string filename, shortname;
    bool ierr = false, none = false;
  };
  // IERR_IN sets the flag before the call, so a test can tell a flag EXTEND changes from one it
  // leaves alone. APPEND is needed for the call and then dropped.
  static Result ask_data_file(bool ierr_in = false) {
    Result r;
    r.ierr = ierr_in;
    bool append = false;
    EXTEND("DAT", r.filename, r.shortname, r.ierr, append, 0, false, /*MUSTEXIST=*/true, r.none, false, false);
    return r;
  }
  testing::TempFolder folder_{"extend"};
};

TEST_F(Extend, ExitAndNoneAreRecognisedAsTyped) {
  // Upper-case EXIT counts even with an S or an extension after it: the flag is set and the name
  // stays empty.
  for (const char* typed : {"EXIT", "EXITS", "EXIT.DAT"}) {
    ScriptConsole script(std::string(typed) + "\n");
    Result r = ask_data_file();
    EXPECT_TRUE(r.ierr) << typed;
    EXPECT_EQ(r.filename, "");
    EXPECT_EQ(script.log_lines(), std::vector<std::string>{std::string("  > ") + typed});
  }
  ScriptConsole script("$NONE\n");
  Result r = ask_data_file(/*ierr_in=*/true);
  EXPECT_TRUE(r.none);
  EXPECT_TRUE(r.ierr);  // left as it was
}

TEST_F(Extend, DataFileMustExistAndGetsItsExtension) {
  std::ofstream("study.DAT") << "1 1 2 5\n";
  std::ofstream("a.b.c") << "x\n";
  // "exit" in lower case is a file name; a missing file asks again.
  ScriptConsole script("exit\nstudy\n");
  // The first answer becomes exit.DAT, which is not there, so the question comes again and takes
  // study, completed to study.DAT.
  Result r = ask_data_file();
  EXPECT_EQ(r.filename, "study.DAT");
  EXPECT_EQ(r.shortname, "study");
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(script.screen_text(),
            " >  Cannot find data file exit.DAT--re-enter using complete path.\n"
            " (To return to menu, enter 'EXIT' for filename.)\n"
            " > ");
  ScriptConsole several("a.b.c\n");
  r = ask_data_file();
  EXPECT_EQ(r.filename, "a.b.c");
  EXPECT_EQ(r.shortname, "a.b");
}

// A name typed for a file of N characters (its extension included), in a
// folder path long enough to reach the limit: up to 45 characters it is
// taken whole; a longer one is refused with a line giving the limit and
// asked again, never cut to another name.
TEST_F(Extend, ANameLongerThanTheFieldIsRefusedNotCut) {
  const std::string folder = "deep/" + std::string(30, 'd') + "/";
  fs::create_directories(folder);
  // The folder takes 36 characters and .DAT 4, so N - 40 letters s fill the rest: none at 40, five
  // at 45, the last length taken, and six at 46, the first refused.
  for (std::size_t n = 40; n <= 52; ++n) {
    for (const bool typed_extension : {true, false}) {
      SCOPED_TRACE(std::to_string(n) + (typed_extension ? " with its extension typed" : " with .DAT added"));
      const std::string name = folder + std::string(n - folder.size() - 4, 's') + ".DAT";
      ASSERT_EQ(name.size(), n);
      std::ofstream(name) << "1 1 2 5\n";
      // The cut name is a file too: a cut would find it.
      std::ofstream(name.substr(0, 45)) << "1 1 2 5\n";
      const std::string typed = typed_extension ? name : name.substr(0, n - 4);
      // EXIT answers the second question that a refusal brings; for a name that is taken it stays
      // unread.
      ScriptConsole script(typed + "\nEXIT\n");
      Result r = ask_data_file();
      if (n <= 45) {
        EXPECT_FALSE(r.ierr);
        EXPECT_EQ(r.filename, name);
      } else {
        EXPECT_TRUE(r.ierr);  // the refusal asked again; EXIT then left
        EXPECT_EQ(r.filename, "");
        EXPECT_EQ(script.log_lines()[1], " A file name (with its extension) may have at most 45 characters; this one has " +
                                             std::to_string(n) + ". Use a shorter path.");
      }
      fs::remove(name);
      // Up to 45 characters both names are the same file, already gone here; removing a missing
      // file is no error.
      fs::remove(name.substr(0, 45));
    }
  }
}

TEST_F(Extend, AFileFoundWithoutRegardToCaseIsTheNameKept) {
  std::ofstream("Study.dat") << "1 1 2 5\n";
  ScriptConsole script("STUDY.DAT\n");
  Result r = ask_data_file();
  EXPECT_EQ(r.filename, "Study.dat");
  EXPECT_EQ(r.shortname, "Study");
}

TEST_F(Extend, EmptyAnswerIsRefusedUnlessTheNameIsKept) {
  ScriptConsole script("\nout\n");
  std::string filename = "old.dat", shortname;
  bool ierr = false, append = false, none = false;
  // KEEPNAME is false here, so old.dat in FILENAME does not stand in for the empty answer.
  EXTEND("dat", filename, shortname, ierr, append, 4, false, false, none, false, false);
  EXPECT_EQ(filename, "out.dat");  // the extension as the caller wrote it
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{"  > ", " You must enter something.", "  > out"}));
  EXPECT_NE(script.screen_text().find(" Re-enter.\n"), std::string::npos);

  ScriptConsole keep("\n");
  // This call starts from the out.dat the first one left: with KEEPNAME an empty answer returns
  // it, and the short name with it.
  EXTEND("dat", filename, shortname, ierr, append, 4, /*KEEPNAME=*/true, false, none, false, false);
  EXPECT_EQ(filename, "out.dat");
  EXPECT_EQ(shortname, "out");
}

TEST_F(Extend, ExistingFileIsRefusedWithoutOverwrite) {
  std::ofstream("out.dat") << "keep me\n";
  ScriptConsole script("out\nnew\n");
  std::string filename, shortname;
  bool ierr = false, append = false, none = false;
  EXTEND("dat", filename, shortname, ierr, append, 4, false, false, none, false, false);
  EXPECT_EQ(filename, "new.dat");
  EXPECT_NE(script.screen_text().find(" out.dat ALREADY EXISTS\n PLEASE CHOOSE ANOTHER NAME\n"), std::string::npos);
  EXPECT_EQ(read("out.dat"), "keep me\n");
}

TEST_F(Extend, BackupNameWithoutAQuestion) {
  // The data-file writer's call: no prompt, the extension replaced.
  ScriptConsole script;
  std::string filename = "survey.TXT", shortname;
  bool ierr = true, append = false, none = false;
  // IERR starts true, so the check below shows that this path clears it, unlike $NONE, which
  // leaves it set. The script holds no answers, since nothing may be asked.
  EXTEND("BAK", filename, shortname, ierr, append, 0, true, false, none, /*NOPROMPT=*/true, /*REPLACEEXT=*/true);
  EXPECT_EQ(filename, "survey.BAK");
  EXPECT_EQ(shortname, "survey");
  EXPECT_FALSE(ierr);
  EXPECT_EQ(script.screen_text(), "");
}

TEST_F(Extend, ANameLongerThanTheFieldWithItsExtensionAddedIsRefused) {
  // 43 characters and ".dat" make 47: refused, not cut to "nnn...n.d";
  // 41 and ".dat" make 45 and are taken whole.
  std::string typed(43, 'n');
  ScriptConsole script(typed + "\n" + typed.substr(2) + "\n");
  std::string filename, shortname;
  bool ierr = false, append = false, none = false;
  EXTEND("dat", filename, shortname, ierr, append, 0, false, false, none, false, false);
  EXPECT_EQ(filename, typed.substr(2) + ".dat");
  EXPECT_EQ(script.log_lines()[1],
            " A file name (with its extension) may have at most 45 characters; this one has 47. Use a shorter path.");
}

TEST_F(Extend, LogModeDefaultsAndAppendQuestion) {
  struct Case {
    int mode;
    const char* name;
  };
  for (const Case& c : {Case{1, "vesk.LOG"}, Case{0, "my.log"}}) {
    ScriptConsole script("\n");
    std::string filename, shortname;
    bool ierr = false, append = true, none = false;
    // An empty answer takes a default log name that depends on the mode, where the dat question in
    // mode 4 refused it. APPEND starts true to show that it is cleared.
    EXTEND("LOG", filename, shortname, ierr, append, c.mode, false, false, none, false, false);
    EXPECT_EQ(filename, c.name);
    EXPECT_FALSE(append);
  }
  std::ofstream("run.LOG") << "x\n";
  ScriptConsole script("run\nY\n");
  std::string filename, shortname;
  bool ierr = false, append = false, none = false;
  // An existing log is not refused as out.dat is: Y, the second line, answers the question whether
  // to append.
  EXTEND("LOG", filename, shortname, ierr, append, 0, false, false, none, false, false);
  EXPECT_EQ(filename, "run.LOG");
  EXPECT_TRUE(append);
}

TEST_F(Extend, FileUtilities) {
  ScriptConsole script;
  ReadFile unit;
  bool ierr = false;
  OPENFILE(unit, "kebo.mnu", 8, ierr);
  EXPECT_TRUE(ierr);
  std::ofstream("kebo.mnu") << "menu\n";
  // The same unit is opened again after the failed try. The name is 8 characters and 6 blanks, 14
  // as passed; the blanks must not count as part of the file's name.
  OPENFILE(unit, "kebo.mnu      ", 14, ierr);
  EXPECT_FALSE(ierr);
  std::string line;
  std::getline(unit, line);
  EXPECT_EQ(line, "menu");

}

}  // namespace
}  // namespace kebo
