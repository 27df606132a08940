// The menu files under faults, as a user meets them: STRUCTURE R swapping the
// effects menu and its backup (or leaving both as they were when it cannot),
// and menu files that hold a line far too long or more records than are read.
// Every file is checked byte for byte afterwards. Two runs at once in one
// folder add their records to one menu.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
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
      // The two change places.
      {"swap", {{"kebo.mnu", MENU}, {"KEBOMNU.BAK", BACKUP}}, {{"kebo.mnu", BACKUP}, {"KEBOMNU.BAK", MENU}}, true},
      // A file under the scratch name (left by a swap that was cut off) may
      // be the only copy of a menu: it is not written over, nothing moves.
      {"scratch file left over",
       {{"kebo.mnu", MENU}, {"KEBOMNU.BAK", BACKUP}, {"KEBO9.SCR", "left over\n"}},
       {{"kebo.mnu", MENU}, {"KEBOMNU.BAK", BACKUP}, {"KEBO9.SCR", "left over\n"}},
       false},
      // A swap cut off after its first rename left the menu under the
      // scratch name: the backup becomes the menu, the scratch file stays.
      {"cut off after the first rename",
       {{"KEBOMNU.BAK", BACKUP}, {"KEBO9.SCR", MENU}},
       {{"kebo.mnu", BACKUP}, {"KEBOMNU.BAK", BACKUP}, {"KEBO9.SCR", MENU}},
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
    // A file under the scratch name is named at the start (after the load)
    // and by R, which says where the menu it moved is.
    const std::string scratch_line =
        " KEBO9.SCR was left by a restore (STRUCTURE R) that did not finish: it holds what kebo.mnu held then; R "
        "swaps no menus while it is there.";
    const bool scratch_file = c.files.count("KEBO9.SCR") > 0;
    std::vector<std::string> r_lines;
    if (c.restored) {
      EXPECT_TRUE(has_blocks(r.screen, {{" >  Old Menu File Restored"}}));
      r_lines = {"  > R", RESTORED_LOG};
    } else {
      const std::string e181 = numbered_line(181, "Unable to save file; it may be in use.");
      r_lines = {"  > R", e181, " kebo.mnu",
                 " kebo.mnu and KEBOMNU.BAK are as they were: R swaps them through the name KEBO9.SCR, which is taken."};
      EXPECT_NE(r.screen.find(e181 + "\n kebo.mnu\n"), std::string::npos);
      EXPECT_EQ(r.screen.find("Restored"), std::string::npos);
      EXPECT_EQ(r.log().find("Restored"), std::string::npos);
    }
    if (scratch_file) r_lines.push_back(scratch_line);
    r_lines.push_back(" *** STRUCTURE MENU ***");
    EXPECT_TRUE(has_blocks(r.log(), {r_lines}));
    EXPECT_EQ(has_blocks(r.log(), {{" KEBO read     2 dyads from  1 group of net.dat.", scratch_line}}), scratch_file);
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

// A menu of 100 effects E1 to E100, each a full-length record (a program of
// 240 characters), 29,400 bytes; the listing S shows is short.
std::string menu_of_100(int without = 0) {
  std::string menu;
  for (int k = 1; k <= 100; ++k)
    if (k != without) menu += record("E" + std::to_string(k), "Effect " + std::to_string(k), "$$T!" + std::string(236, 'T'));
  return menu;
}

TEST(MenuFilesSession, SubtractAndRestoreUnderAFileSizeLimitChangeBothFilesOrNeither) {
  // RLIMIT_FSIZE (SIGXFSZ ignored) stands for a full disk: below the new
  // menu's size (29,106 bytes) its write fails at some point, above the
  // log's and the settings file's.
  const std::string menu = menu_of_100(), shortened = menu_of_100(50);
  const std::string older = record("OLD", "An older backup", "$$T!");
  const std::string e181 = numbered_line(181, "Unable to save file; it may be in use.");
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // besides net.dat
    const char* typed;                          // within STRUCTURE
    std::uint64_t limit;                        // 0: none
    std::map<std::string, std::string> after;   // besides net.dat, KEBO.STS and the log
    bool failed;                                // error 181 with kebo.mnu
  };
  const std::map<std::string, std::string> both = {{"kebo.mnu", menu}, {"KEBOMNU.BAK", older}};
  const std::map<std::string, std::string> backup_only = {{"KEBOMNU.BAK", menu}};
  std::vector<Case> cases;
  for (std::uint64_t limit : {8000u, 16000u, 24000u, 29000u})
    cases.push_back({"S cut", both, "S\nE50\n", limit, both, true});
  cases.push_back({"S with room", both, "S\nE50\n", 0, {{"kebo.mnu", shortened}, {"KEBOMNU.BAK", menu}}, false});
  // R swaps by renames, which need no room.
  cases.push_back({"R swap", both, "R\n", 8000, {{"kebo.mnu", older}, {"KEBOMNU.BAK", menu}}, false});
  for (std::uint64_t limit : {8000u, 24000u})
    cases.push_back({"R without a menu, cut", backup_only, "R\n", limit, backup_only, true});
  cases.push_back({"R without a menu, room", backup_only, "R\n", 0, {{"kebo.mnu", menu}, {"KEBOMNU.BAK", menu}}, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.limit));
    Session s;
    s.files = c.files;
    s.files["net.dat"] = NET;
    s.input = "net.dat\n\nSTRUCTUR\n" + std::string(c.typed) + "X\nEXIT\n\n";
    s.file_size_limit = c.limit;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    std::map<std::string, std::string> after = r.files;
    EXPECT_EQ(after["net.dat"], NET);
    after.erase("net.dat");
    after.erase("KEBO.STS");
    after.erase(r.log_name);
    EXPECT_EQ(after, c.after);  // byte for byte, and no temporary file left
    if (c.failed) {
      EXPECT_TRUE(has_blocks(r.log(), {{e181, " kebo.mnu", " kebo.mnu is not written (File too large).",
                                        " *** STRUCTURE MENU ***"}}))
          << r.log();
      EXPECT_EQ(r.log().find("Old menu file changed"), std::string::npos);
      EXPECT_EQ(r.log().find("Restored"), std::string::npos);
    } else {
      EXPECT_EQ(r.log().find("ERROR"), std::string::npos) << r.log();
    }
  }
}

TEST(MenuFilesSession, ARecordAppendedToAMenuWithoutAFinalLineEndStartsALine) {
  // Both menus' last lines lack their line end, as an editor may leave them.
  const std::string effects = record("RECIP", "Reciprocated tie", "$$T!") + record("TWOPATH", "Two-paths", "$$D*!");
  const std::string unended = effects.substr(0, effects.size() - 1);
  const std::string comb = "AB      Two variables                                %A,B";
  Session s;
  s.files = {{"net.dat", NET}, {"kebo.mnu", unended}, {"comb.mnu", comb}};
  s.input =
      "net.dat\n\n"
      "STRUCTUR\nC\nRT\nRECIP TWOPATH\nBoth\nX\n"  // a combination of effects for kebo.mnu
      "CREATE\ny\nring\nA B\nRing\n"              // a combination of variables for comb.mnu
      "EXIT\n\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0) << r.screen;
  // The old lines as they were, each record on a line of its own.
  EXPECT_EQ(r.files["kebo.mnu"], effects + padded("RT", 8) + padded("Both", 45) + padded("%RECIP,TWOPATH", 255) + "\n")
      << r.log();
  // CREATE's combination program has its '%' and ',' blanked out.
  EXPECT_EQ(r.files["comb.mnu"], comb + "\n" + padded("ring", 8) + padded("Ring", 45) + padded(" A B", 255) + "\n")
      << r.log();
}

TEST(MenuFilesSession, AnAppendUnderAFileSizeLimitLeavesTheOldBytesOrThemAndOneWholeRecord) {
  // kebo.mnu and comb.mnu of 40 records each (12,360 bytes, more than the
  // log and the settings file take), with and without a final line end; a
  // combination is added to each (a 309-byte record) under file-size limits
  // from below the old size to past the new one (RLIMIT_FSIZE stands for a
  // full disk). Each file afterwards is its old bytes, or them (a missing
  // line end added) and the whole record: never a cut record.
  std::string menu, comb;
  for (int k = 10; k < 50; ++k) {
    menu += record("E" + std::to_string(k), "Effect " + std::to_string(k), "$$T!");
    comb += record("C" + std::to_string(k), "Effect " + std::to_string(k), "%A,B");
  }
  const std::string effect = padded("RT", 8) + padded("Both", 45) + padded("%E10,E11", 255) + "\n";
  const std::string ring = padded("ring", 8) + padded("Ring", 45) + padded(" A B", 255) + "\n";
  const std::string e195 = numbered_line(195, "Some sort of file error occurred saving program.");
  const std::size_t old_size = menu.size();
  ASSERT_EQ(old_size, comb.size());
  for (bool ended : {true, false}) {
    const std::string old_menu = ended ? menu : menu.substr(0, old_size - 1);
    const std::string old_comb = ended ? comb : comb.substr(0, old_size - 1);
    const std::string new_menu = menu + effect, new_comb = comb + ring;
    std::vector<std::uint64_t> limits = {0};
    for (std::uint64_t cut = old_size - 120; cut <= new_menu.size() + 1; cut += 37) limits.push_back(cut);
    limits.push_back(new_menu.size() - 1);
    limits.push_back(new_menu.size());
    for (std::uint64_t limit : limits) {
      SCOPED_TRACE(std::string(ended ? "ended" : "not ended") + " at " + std::to_string(limit));
      Session s;
      s.files = {{"net.dat", NET}, {"kebo.mnu", old_menu}, {"comb.mnu", old_comb}};
      s.input =
          "net.dat\n\n"
          "STRUCTUR\nC\nRT\nE10 E11\nBoth\nX\n"  // a combination of effects for kebo.mnu
          "CREATE\ny\nring\nA B\nRing\n\n"     // a combination of variables for comb.mnu
          "EXIT\n\n\n";
      s.file_size_limit = limit;
      SessionResult r = run_session(s);
      EXPECT_EQ(r.status, 0) << r.screen;
      const bool room = limit == 0 || limit >= new_menu.size();
      EXPECT_EQ(r.files["kebo.mnu"], room ? new_menu : old_menu);
      EXPECT_EQ(r.files["comb.mnu"], room ? new_comb : old_comb);
      EXPECT_EQ(r.files.size(), 5u);  // net.dat, the two menus, KEBO.STS and the log: no temporary file
      // The lines are looked for on the screen, which no limit cuts: the log
      // is under the limit too, and its prompt lines carry the run's folder,
      // so where its last line is cut depends on the length of that path. On
      // the screen the error follows the prompt of the label on its line.
      if (!room) {
        std::size_t at = 0;
        for (const char* menu : {"kebo.mnu", "comb.mnu"}) {
          at = r.screen.find(e195.substr(1) + "\n Not added: " + menu + " is as it was (File too large).\n", at);
          EXPECT_NE(at, std::string::npos) << menu << "\n" << r.screen;
          if (at == std::string::npos) break;
          ++at;
        }
      } else {
        EXPECT_EQ(r.screen.find("ERROR"), std::string::npos) << r.screen;
      }
    }
  }
}

TEST(MenuFilesSession, ARecordIndentedAsInAReadmeBlockIsNamedByItsLine) {
  // The starter menu copied from an indented block: every line starts in
  // column 5. Each is named when the menu is read; the file is not changed.
  const std::string indented = "    RECIP   Reciprocated tie                             $$T!\n"
                               "    TWOPATH Two-paths                                    $$D*!\n"
                               "    RT      Reciprocity and two-paths                    %RECIP,TWOPATH\n";
  Session s;
  s.files = {{"net.dat", NET}, {"kebo.mnu", indented}};
  s.input = "net.dat\n\nSTRUCTUR\nL\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string tail = " of kebo.mnu does not start in column 1, where a record's name begins; it cannot be used.";
  EXPECT_TRUE(has_blocks(r.log(), {{"  > L", " Line 1" + tail, " Line 2" + tail, " Line 3" + tail}})) << r.log();
  EXPECT_EQ(r.files["kebo.mnu"], indented);
}

TEST(MenuFilesSession, TheReadmesStarterMenuCopiedAsItStandsIsReadWhole) {
  // The fenced block of the README, copied byte for byte from the raw file.
  const std::string readme = session_data("../../../README.md");
  ASSERT_FALSE(readme.empty());
  const std::string fence = "```text\nRECIP ";
  const std::size_t from = readme.find(fence);
  ASSERT_NE(from, std::string::npos);
  const std::size_t start = from + fence.size() - 6;
  const std::string starter = readme.substr(start, readme.find("```", start) - start);
  EXPECT_EQ(starter, record("RECIP", "Reciprocated tie", "$$T!") + record("TWOPATH", "Two-paths", "$$D*!") +
                         record("RT", "Reciprocity and two-paths", "%RECIP,TWOPATH"));
  Session s;
  s.files = {{"net.dat", NET}, {"kebo.mnu", starter}};
  s.input = "net.dat\n\nSTRUCTUR\nL\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{"  > L", std::string(37, ' ') + "Effects in Memory",
                                    "  NAME" + std::string(39, ' ') + "LABEL", "RECIP     Reciprocated tie",
                                    "TWOPATH   Two-paths", "RT        Reciprocity and two-paths"}}))
      << r.log();
  EXPECT_EQ(r.log().find("column 1"), std::string::npos);
}

TEST(MenuFilesSession, RestoreWithoutAMenuCopiesOnlyABackupTheMenuReaderTakes) {
  // KEBOMNU.BAK with a line too long, or with more records than are read:
  // refused with a line saying why; no kebo.mnu is made.
  std::string many;
  for (int k = 1; k <= 101; ++k) many += "E" + std::to_string(k) + "\n";
  struct Case {
    const char* what;
    std::string backup;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"a line too long", MENU + std::string(5000, 'x'),
       " Line 3 of KEBOMNU.BAK is longer than 500 characters; it cannot be read."},
      {"101 records", many, " The menu file KEBOMNU.BAK holds more than 100 records, more than are read; it is not used."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"net.dat", NET}, {"KEBOMNU.BAK", c.backup}};
    s.input = "net.dat\n\nSTRUCTUR\nR\nX\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {{"  > R", c.said, " *** STRUCTURE MENU ***"}})) << r.log();
    EXPECT_EQ(r.files.count("kebo.mnu"), 0u);
    EXPECT_EQ(r.files["KEBOMNU.BAK"], c.backup);
  }
}

TEST(MenuFilesSession, SubtractSaysWhatItDeletedAndNothingWhenNothingMatches) {
  struct Case {
    const char* typed;
    std::string said;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"S\nTWOPATH\n", " Deleted TWOPATH from kebo.mnu; R brings it back.", true},
      {"S\n\n", " Nothing deleted.", false},
      {"S\nSAMESPON\n\n", " Nothing deleted.", false},  // a variable's name typed one question late, then Enter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    s.files = {{"net.dat", NET}, {"kebo.mnu", MENU}};
    s.input = "net.dat\n\nSTRUCTUR\n" + std::string(c.typed) + "X\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {{" Enter the structures to delete:"}, {c.said}, {" *** STRUCTURE MENU ***"}}))
        << r.log();
    EXPECT_NE(r.screen.find(c.said + "\n"), std::string::npos);
    EXPECT_EQ(r.files["kebo.mnu"], c.changed ? BACKUP + "" : MENU);
    EXPECT_EQ(r.files.count("KEBOMNU.BAK"), c.changed ? 1u : 0u);
  }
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

// Two runs of KEBO in one folder, both at the label question of a new menu
// record, answered one after the other: both records are in the menu, for
// the combinations menu (CREATE) and the effects menu (STRUCTURE C).
TEST(MenuFilesSession, TwoRunsAtTheLabelQuestionBothKeepTheirRecords) {
  struct Case {
    const char* menu;
    const char* start;  // typed up to the label question, %s the combination's name
    const char* rest;   // typed after the label
    std::string before;
    std::string program;  // the record's program, by hand
  };
  const std::vector<Case> cases = {
      {"comb.mnu", "CREATE\ny\n%s\nA B\n", "n\nEXIT\n\n", "", " A B"},
      {"kebo.mnu", "STRUCTUR\nC\n%s\nRECIP TWOPATH\n", "X\nEXIT\n\n", MENU, "%RECIP,TWOPATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    std::string templ = (std::filesystem::temp_directory_path() / "kebo-two-runs-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const std::filesystem::path dir = templ;
    std::ofstream(dir / "net.dat") << NET;
    std::ofstream(dir / "kebo.mnu") << MENU;
    auto typed = [&](const std::string& name) {
      std::string t = c.start;
      t.replace(t.find("%s"), 2, name);
      return "net.dat\n\n" + t;
    };
    {
      // Different minutes, so that each run has a log of its own.
      LiveRun first(dir.string(), "1236262020"), second(dir.string(), "1236262080");
      first.type(typed("ONE"));
      ASSERT_TRUE(first.wait_for("Descriptive Label (45 characters or less)?")) << first.screen();
      second.type(typed("TWO"));
      ASSERT_TRUE(second.wait_for("Descriptive Label (45 characters or less)?")) << second.screen();
      first.type(std::string("First run\n") + c.rest);
      EXPECT_EQ(first.finish(), 0) << first.screen();
      second.type(std::string("Second run\n") + c.rest);
      EXPECT_EQ(second.finish(), 0) << second.screen();
    }
    const std::string one = padded("ONE", 8) + padded("First run", 45) + padded(c.program, 255) + "\n";
    const std::string two = padded("TWO", 8) + padded("Second run", 45) + padded(c.program, 255) + "\n";
    EXPECT_EQ(text_of(dir / c.menu), c.before + one + two);
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(c.menu) + ".lock")));
    std::filesystem::remove_all(dir);
  }
}

// Two runs at STRUCTURE S: while the first waits at "Enter the structures to
// delete:", the second deletes RECIP; the first then deletes TWOPATH, by
// name, and RT (now in TWOPATH's old place) stays.
TEST(MenuFilesSession, SubtractAfterAnotherRunDeletedDeletesTheEffectNamed) {
  std::string templ = (std::filesystem::temp_directory_path() / "kebo-two-runs-XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const std::filesystem::path dir = templ;
  const std::string rt = record("RT", "Both", "%RECIP,TWOPATH");
  std::ofstream(dir / "net.dat") << NET;
  std::ofstream(dir / "kebo.mnu") << MENU + rt;
  {
    LiveRun first(dir.string(), "1236262020"), second(dir.string(), "1236262080");
    first.type("net.dat\n\nSTRUCTUR\nS\n");
    ASSERT_TRUE(first.wait_for("Enter the structures to delete:")) << first.screen();
    second.type("net.dat\n\nSTRUCTUR\nS\nRECIP\nX\nEXIT\n\n");
    EXPECT_EQ(second.finish(), 0) << second.screen();
    first.type("TWOPATH\nX\nEXIT\n\n");
    EXPECT_EQ(first.finish(), 0) << first.screen();
    EXPECT_NE(first.screen().find(" Deleted TWOPATH from kebo.mnu; R brings it back.\n"), std::string::npos);
  }
  EXPECT_EQ(text_of(dir / "kebo.mnu"), rt);
  EXPECT_EQ(text_of(dir / "KEBOMNU.BAK"), record("TWOPATH", "Two-paths", "$$D*!") + rt);  // the menu as the first run found it
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kebo::testing
