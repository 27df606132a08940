// The menu files: reading and listing, labels, combinations, adding effects.
#include "create/menu_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/dialogue_memory.h"
#include "create/findname.h"
#include "create/program_text.h"
#include "options.h"
#include "platform/console.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

std::string read_file(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MenuFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_options();
    DIALOGUE_MEMORY.reset();
    FINDMEM.reset();
  }
  TempFolder folder{"menu"};
};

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
  std::ofstream unit;
  bool opened = true, full = false;
  open_menu_for_append(menu_file_name(COMBINATIONS_MENU), unit, opened, full);
  EXPECT_TRUE(full);
  EXPECT_FALSE(opened);
  EXPECT_EQ(script.screen_lines(),
            (Lines{" The menu file comb.mnu already holds 100 records, the most it can; nothing is added."}));
}

}  // namespace
}  // namespace kebo::testing
