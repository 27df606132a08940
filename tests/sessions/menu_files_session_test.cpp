// The menu files under faults, as a user meets them: STRUCTURE R swapping the
// effects menu and its backup (or leaving both as they were when it cannot),
// and menu files that hold a line far too long or more records than are read.
// Every file is checked byte for byte afterwards.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::string NET =
    "$NVAR:  2\n"
    "Group Ego Alter A B\n"
    "1 1 2 1 0\n1 2 1 0 1\n";

std::string record(const std::string& name, const std::string& label, const std::string& prog) {
  return padded(name, 8) + padded(label, 45) + prog + "\n";
}
const std::string MENU = record("RECIP", "Reciprocated tie", "$$T!") + record("TWOPATH", "Two-paths", "$$D*!");
const std::string BACKUP = record("RECIP", "Reciprocated tie", "$$T!");

const std::string RESTORED_LOG = " Old Menu File Restored; Previous is KEBOMNU.BAK";

TEST(MenuFilesSession, RestoreSwapsTheFilesWholeOrLeavesThemAsTheyWere) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // besides net.dat
    std::map<std::string, std::string> after;  // the files afterwards, besides net.dat, KEBO.STS and the log
    bool restored;
  };
  const std::vector<Case> cases = {
      // The two change places; the scratch name left by an earlier run is used and gone.
      {"swap",
       {{"kebo.mnu", MENU}, {"KEBOMNU.BAK", BACKUP}, {"KEBO9.SCR", "left over\n"}},
       {{"kebo.mnu", BACKUP}, {"KEBOMNU.BAK", MENU}},
       true},
      // The scratch name is taken by a folder: nothing can be moved, nothing is.
      {"scratch name taken",
       {{"kebo.mnu", MENU}, {"KEBOMNU.BAK", BACKUP}, {"KEBO9.SCR/keep", "x\n"}},
       {{"kebo.mnu", MENU}, {"KEBOMNU.BAK", BACKUP}, {"KEBO9.SCR", ""}},
       false},
      // Without a menu file the backup is copied and kept.
      {"no menu file", {{"KEBOMNU.BAK", BACKUP}}, {{"kebo.mnu", BACKUP}, {"KEBOMNU.BAK", BACKUP}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = c.files;
    s.files["net.dat"] = NET;
    s.input = "net.dat\n\nSTRUCTUR\nR\nX\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    std::map<std::string, std::string> after = r.files;
    EXPECT_EQ(after["net.dat"], NET);
    after.erase("net.dat");
    after.erase("KEBO.STS");
    after.erase(r.log_name);
    EXPECT_EQ(after, c.after);
    if (c.restored) {
      EXPECT_TRUE(has_blocks(r.screen, {{" >  Old Menu File Restored"}}));
      EXPECT_TRUE(has_blocks(r.log(), {{"  > R", RESTORED_LOG}}));
    } else {
      const std::string e181 = numbered_line(181, "Unable to save file; it may be in use.");
      EXPECT_TRUE(has_blocks(r.log(), {{"  > R", e181, " kebo.mnu", " *** STRUCTURE MENU ***"}}));
      EXPECT_NE(r.screen.find(e181 + "\n kebo.mnu\n"), std::string::npos);
      EXPECT_EQ(r.screen.find("Restored"), std::string::npos);
      EXPECT_EQ(r.log().find("Restored"), std::string::npos);
    }
  }
}

TEST(MenuFilesSession, ALineTooLongAndAFullFileAreReportedAndLeftAlone) {
  // kebo.mnu: a record, then 600 characters without a line end; comb.mnu: 150 records.
  const std::string bad_menu = MENU + std::string(600, 'x');
  std::string full;
  for (int k = 1; k <= 150; ++k) full += "C" + std::to_string(k) + "\n";
  Session s;
  s.files = {{"net.dat", NET}, {"kebo.mnu", bad_menu}, {"comb.mnu", full}};
  s.input =
      "net.dat\n\n"
      "STRUCTUR\nL\nC\nX\n"        // list, then a combination of the menu's effects
      "CREATE\ny\nring\nA B\nn\n"  // a combination of variables for comb.mnu
      "EXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string too_long = " Line 3 of kebo.mnu is longer than 500 characters; it cannot be read.";
  EXPECT_TRUE(
      has_blocks(r.log(), {{"  > L", too_long, " *** STRUCTURE MENU ***"},
                           {"  > C", " Remember: KEBO does not check syntax until run-time!", too_long},
                           {" The menu file comb.mnu already holds 100 records, the most it can; nothing is added."}}));
  EXPECT_TRUE(has_blocks(r.screen, {{" >  Line 3 of kebo.mnu is longer than 500 characters; it cannot be read."}}));
  EXPECT_EQ(r.files["kebo.mnu"], bad_menu);
  EXPECT_EQ(r.files["comb.mnu"], full);
  EXPECT_EQ(r.files.count("KEBOMNU.BAK"), 0U);
}

TEST(MenuFilesSession, WithoutAnEffectsMenuTheErrorNamesTheFile) {
  // A fresh folder: listing, fitting and combining all need kebo.mnu, and
  // each says which file it did not find, in the one numbered line.
  Session s;
  s.files = {{"net.dat", NET}};
  s.input = "net.dat\n\nSTRUCTUR\nL\nM\nC\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string not_found = numbered(" ERROR #177: File not found. (kebo.mnu)");
  EXPECT_TRUE(has_blocks(r.log(), {{"  > L", not_found},
                                   {"  > M", not_found},
                                   {"  > C", " Remember: KEBO does not check syntax until run-time!", not_found}}))
      << r.log();
  EXPECT_NE(r.screen.find(" >  ERROR #177: File not found. (kebo.mnu)"), std::string::npos) << r.screen;
  EXPECT_EQ(r.files.count("kebo.mnu"), 0U);
}

}  // namespace
}  // namespace kebo::testing
