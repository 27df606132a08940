/*
 * Runs DOPERM on one-group stores and checks the record permutation it draws, the lines it sends
 * to the log and the screen, and the permutation file it may write. The tests share PermCall,
 * which owns the arrays and hands DOPERM pointers to them through PermInput. Persons and records
 * count from 1, so slot 0 of the arrays is filler. Where a drawn result is compared, the generator
 * is seeded just before the call, because the draw depends on its state. The writeperm flag asks
 * for a file and comes back false once no more are to be tried.
 */
#include "qap/doperm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "platform/random.h"
#include "support/file_size_limit.h"
#include "support/file_text.h"
#include "support/group_store.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

// One group of three persons (records d1..d6), the carried column 100 + d.
struct PermCall {
  testing::GroupStore s{{{1, 3}}};
  std::vector<int> comtot = std::vector<int>(MAXGROUPS + 1, 0);
  // Seven entries are the six records plus slot 0; -1 is no record number, so an entry still at -1
  // was not written.
  std::vector<int> permkey = std::vector<int>(7, -1);
  std::vector<double> dv, dvperm = std::vector<double>(7, -1.0);
  GroupFlags dogroup{};
  PermWork work;
  PermInput in;
  PermCall() {
    comtot[1] = 3;
    dogroup[1] = true;
    // Starting at 0 puts 100 + d at index d, so a value in the file tells which record it came
    // from: 103 is record 3.
    for (int d = 0; d <= 6; ++d) dv.push_back(100.0 + d);
    // The input holds raw pointers into this object's own vectors, so replacing or growing one of
    // them means taking its pointer again, as ConstrainedListingShowsBlocks does.
    in.COMTOT = comtot.data();
    in.COMID = s.COMID.data();
    in.EGO = s.EGO.data();
    in.ALTER = s.ALTER.data();
    in.DV = dv.data();
    in.NDYADS = s.NDYADS;
    in.DOGROUP = &dogroup;
    in.VARS = s.VARS.data();
    in.FASTPERM = true;
  }
};

std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream f(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  return lines;
}

TEST(Doperm, ListingsAndPermutationFile) {
  // Seed 12345, sort method: 1->2, 2->1, 3->3 (worked out in permute_test).
  testing::TempFolder folder("doperm");
  ScriptConsole sc;
  PermCall p;
  bool writeperm = true;
  bool ierr = true;
  seed_runtime_random(12345);
  DOPERM(p.work, p.in, p.dvperm.data(), true, true, writeperm, 7, p.permkey.data(), ierr);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(writeperm);
  // Both persons of a record are mapped and the record of the new pair is looked up: record 2 is
  // (1, 3), persons 1 and 3 go to 2 and 3, and (2, 3) is record 4.
  EXPECT_EQ(
      sc.log_lines(),
      (Lines{" Group #  1", " Permutation pattern ", " Person #   1--> Person #   2", " Person #   2--> Person #   1",
             " Person #   3--> Person #   3", " Hence....", " Dyad    1 (  1  2)-->(  2  1) or Dyad    3",
             " Dyad    2 (  1  3)-->(  2  3) or Dyad    4", " Dyad    3 (  2  1)-->(  1  2) or Dyad    1",
             " Dyad    4 (  2  3)-->(  1  3) or Dyad    2", " Dyad    5 (  3  1)-->(  3  2) or Dyad    6",
             " Dyad    6 (  3  2)-->(  3  1) or Dyad    5", " Permutation 7 written to QAP--7.DAT (6 records)."}));
  EXPECT_EQ(sc.screen_lines(), (Lines{" Permutation 7 written to QAP--7.DAT (6 records)."}));
  // The fields are the record, its ego and alter, the mapped ego and alter, the mapped record and
  // that record's value, so row 1 ends in 3 and 103.
  EXPECT_EQ(file_lines("QAP--7.DAT"), (Lines{" 1 1 2 2 1 3 103", " 2 1 3 2 3 4 104", " 3 2 1 1 2 1 101",
                                             " 4 2 3 1 3 2 102", " 5 3 1 3 2 6 106", " 6 3 2 3 1 5 105"}));
}

using testing::text_of;

TEST(Doperm, APermutationFileIsWrittenWholeOrRefusedOnceWithItsName) {
  namespace fs = std::filesystem;
  // Seed 12345, sort method, permutation 7: the six records of TEST
  // ListingsAndPermutationFile.
  const std::string records =
      " 1 1 2 2 1 3 103\n 2 1 3 2 3 4 104\n 3 2 1 1 2 1 101\n 4 2 3 1 3 2 102\n 5 3 1 3 2 6 106\n 6 3 2 3 1 5 105\n";
  const std::string named = " Permutation 7 written to QAP--7.DAT (6 records)";
  const std::string no_more = " No further permutation files are written in this analysis.";
  const std::string e181 = testing::trimmed(testing::numbered_line(181, "Unable to save file; it may be in use."));
  struct Case {
    const char* what;
    std::function<void(const fs::path& outside)> before;  // makes the obstacle in the current folder
    bool written;
    std::string said;                                    // the line naming the file, when written
    std::function<void(const fs::path& outside)> after;  // checks what is left
  };
  const std::vector<Case> cases = {
      {"nothing of that name", [](const fs::path&) {}, true, named + ".",
       [&](const fs::path&) { EXPECT_EQ(text_of("QAP--7.DAT"), records); }},
      {"an earlier file", [](const fs::path&) { std::ofstream("QAP--7.DAT") << "earlier\n"; }, true,
       named + ", replacing the earlier file of that name.",
       [&](const fs::path&) { EXPECT_EQ(text_of("QAP--7.DAT"), records); }},
      {"a FIFO (never opened, so the run cannot block on it)",
       [](const fs::path&) { ASSERT_EQ(mkfifo("QAP--7.DAT", 0600), 0); }, false, "",
       [](const fs::path&) { EXPECT_TRUE(fs::is_fifo("QAP--7.DAT")); }},
      {"a folder", [](const fs::path&) { fs::create_directory("QAP--7.DAT"); }, false, "",
       [](const fs::path&) { EXPECT_TRUE(fs::is_empty("QAP--7.DAT")); }},
      {"a link that leads nowhere",
       [](const fs::path& outside) { fs::create_symlink(outside / "gone.dat", "QAP--7.DAT"); }, false, "",
       [](const fs::path& outside) {
         // is_symlink looks at the link itself while exists asks for the target's own path, so the
         // pair shows that the link stayed and that no file was created through it.
         EXPECT_TRUE(fs::is_symlink("QAP--7.DAT"));
         EXPECT_FALSE(fs::exists(outside / "gone.dat"));
       }},
      // A link to a regular file is written through, as every result file
      // is: the file it leads to is replaced whole and keeps its mode; the
      // link stays, and the line names the file written and the link.
      {"a link to a file outside the folder",
       [](const fs::path& outside) {
         // The old text is longer than the 102 bytes of records, so a write over it without
         // truncation would leave a tail for the comparison to catch.
         std::ofstream(outside / "mine.txt")
             << "the user's own text, much longer than a permutation file: " << std::string(200, 'x') << "\n";
         // Owner-only access is narrower than the usual default for a new file, so a replacement
         // that lost the old mode would show.
         fs::permissions(outside / "mine.txt", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_symlink(outside / "mine.txt", "QAP--7.DAT");
       },
       true,
       " Permutation 7 written to <outside>/mine.txt through the link QAP--7.DAT (6 records), replacing the earlier "
       "file of that name.",
       [&](const fs::path& outside) {
         EXPECT_TRUE(fs::is_symlink("QAP--7.DAT"));
         EXPECT_EQ(text_of(outside / "mine.txt"), records);
         EXPECT_EQ(fs::status(outside / "mine.txt").permissions() & fs::perms::all,
                   fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"the data file in use",
       [](const fs::path&) {
         std::ofstream("QAP--7.DAT") << "the data\n";
         // The refusal rests on the name matching this global, which is why it is reset before
         // each case and after the loop.
         DATASET.DATANAME = "QAP--7.DAT";
       },
       false, "", [](const fs::path&) { EXPECT_EQ(text_of("QAP--7.DAT"), "the data\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder outside("doperm-outside");
    testing::TempFolder folder("doperm");
    DATASET.reset();
    c.before(outside.path());
    ScriptConsole sc;
    PermCall p;
    bool writeperm = true;
    bool ierr = true;
    seed_runtime_random(12345);
    alarm(30);  // a run blocked on the name ends the test rather than hanging it
    DOPERM(p.work, p.in, p.dvperm.data(), false, false, writeperm, 7, p.permkey.data(), ierr);
    // Cancels the pending alarm, which would otherwise end the process during a later case or
    // test.
    alarm(0);
    EXPECT_FALSE(ierr);  // the permutation itself is drawn and used either way
    EXPECT_EQ(p.permkey, (std::vector<int>{-1, 3, 4, 1, 2, 6, 5}));
    const Lines screen = sc.screen_lines();
    if (c.written) {
      EXPECT_TRUE(writeperm);
      std::string said = c.said;
      // The folder's name is known at run time only, so the placeholder of 9 characters is filled
      // in here; canonical resolves links in the temporary path itself, to match the resolved name
      // in the message.
      if (const std::size_t at = said.find("<outside>"); at != std::string::npos)
        said.replace(at, 9, fs::canonical(outside.path()).string());
      EXPECT_EQ(screen, (Lines{said}));
    } else {
      // Said once, with the name; then no further file is tried.
      EXPECT_FALSE(writeperm);
      ASSERT_FALSE(screen.empty());
      EXPECT_EQ(screen.back(), no_more);
      EXPECT_LE(std::count(screen.begin(), screen.end(), e181), 1);
      // The refusal names the file, and may say in a line of its own what
      // is at the name; no line is said twice.
      Lines naming;
      std::copy_if(screen.begin(), screen.end(), std::back_inserter(naming),
                   [](const std::string& l) { return l.find("QAP--7.DAT") != std::string::npos; });
      EXPECT_GE(naming.size(), 1U);
      EXPECT_LE(naming.size(), 2U);
      EXPECT_EQ(std::set<std::string>(naming.begin(), naming.end()).size(), naming.size());
      EXPECT_EQ(sc.log_lines(), screen);
      sc.clear_output();
      // The flag is still false from the refusal, so permutation 8 must pass without a word on the
      // screen and without a file.
      DOPERM(p.work, p.in, p.dvperm.data(), false, false, writeperm, 8, p.permkey.data(), ierr);
      EXPECT_TRUE(sc.screen_text().empty());
      EXPECT_FALSE(fs::exists("QAP--8.DAT"));
    }
    c.after(outside.path());
    EXPECT_TRUE(leftover_temporaries_in("").empty());
  }
  DATASET.reset();
}

TEST(Doperm, APermutationFileCutByAFullDiskLeavesTheEarlierFileAndIsSaid) {
  testing::TempFolder folder("doperm");
  std::ofstream("QAP--7.DAT") << "earlier\n";
  ScriptConsole sc;
  PermCall p;
  bool writeperm = true;
  bool ierr = true;
  seed_runtime_random(12345);
  {
    // Each row is 17 bytes, so the limit falls inside the third row; the inner scope lifts it
    // before the checks run.
    testing::FileSizeLimit full(40);  // the six records take 102 bytes
    DOPERM(p.work, p.in, p.dvperm.data(), false, false, writeperm, 7, p.permkey.data(), ierr);
  }
  EXPECT_FALSE(ierr);
  EXPECT_FALSE(writeperm);
  const Lines screen = sc.screen_lines();
  ASSERT_GE(screen.size(), 2u);
  EXPECT_EQ(testing::trimmed(screen.front()),
            testing::trimmed(testing::numbered_line(181, "Unable to save file; it may be in use.")));
  EXPECT_NE(screen[1].find("QAP--7.DAT"), std::string::npos);
  EXPECT_EQ(screen.back(), " No further permutation files are written in this analysis.");
  // The earlier text survives only if the new rows do not go into the file under its final name
  // before they are complete.
  EXPECT_EQ(text_of("QAP--7.DAT"), "earlier\n");
  EXPECT_TRUE(leftover_temporaries_in("").empty());
}

TEST(Doperm, ConstrainedListingShowsBlocks) {
  // Four persons in blocks 0, 1, 0, 1; seed 12345 gives 1->3, 2->2, 3->1,
  // 4->4 (worked out in permute_test).
  ScriptConsole sc;
  PermCall p;
  p.s = testing::GroupStore{{{1, 4}}};
  // Each of the four persons has three records as ego, so records 1, 4, 7 and 10 are the first of
  // persons 1 to 4, and they carry the blocks 0, 1, 0, 1.
  p.s.var(2, 1) = 0.0;
  p.s.var(2, 4) = 1.0;
  p.s.var(2, 7) = 0.0;
  p.s.var(2, 10) = 1.0;
  p.comtot[1] = 4;
  p.permkey.assign(13, -1);
  p.dv.assign(13, 0.0);
  p.dvperm.assign(13, 0.0);
  // The store and the value vector were replaced, so the pointers PermCall took in its constructor
  // must be taken again; comtot was changed in place and keeps its pointer.
  p.in.COMID = p.s.COMID.data();
  p.in.EGO = p.s.EGO.data();
  p.in.ALTER = p.s.ALTER.data();
  p.in.DV = p.dv.data();
  p.in.NDYADS = p.s.NDYADS;
  p.in.VARS = p.s.VARS.data();
  p.in.CONSTRAIN = true;
  p.in.BLOCKVAR = 2;
  p.in.NVARS = 2;
  bool writeperm = false;
  bool ierr = false;
  seed_runtime_random(12345);
  DOPERM(p.work, p.in, p.dvperm.data(), true, false, writeperm, 1, p.permkey.data(), ierr);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(sc.log_lines(),
            (Lines{" Group #  1", " Permutation pattern ", " Person #   1 from gp  0--> Person #   3 from gp  0",
                   " Person #   2 from gp  1--> Person #   2 from gp  1",
                   " Person #   3 from gp  0--> Person #   1 from gp  0",
                   " Person #   4 from gp  1--> Person #   4 from gp  1"}));
}

TEST(Doperm, NoFilesPast999) {
  testing::TempFolder folder("doperm");
  ScriptConsole sc;
  PermCall p;
  bool writeperm = true;
  bool ierr = false;
  // The first number past the limit clears the flag, so the call for 1001 below adds no second
  // message.
  DOPERM(p.work, p.in, p.dvperm.data(), false, false, writeperm, 1000, p.permkey.data(), ierr);
  EXPECT_FALSE(writeperm);
  EXPECT_EQ(sc.log_lines(), (Lines{" No longer making permutation files past 999"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  DOPERM(p.work, p.in, p.dvperm.data(), false, false, writeperm, 1001, p.permkey.data(), ierr);
  EXPECT_EQ(sc.log_lines().size(), 1u);
}

TEST(Doperm, BrokenLayoutReportsError139) {
  ScriptConsole sc;
  PermCall p;
  // Record 4 was (2, 3) and becomes (9, 3); a group of three has no person 9, so the pair has no
  // image and the lookup fails.
  p.s.EGO[4] = 9;
  bool writeperm = false;
  bool ierr = false;
  seed_runtime_random(12345);
  DOPERM(p.work, p.in, p.dvperm.data(), false, false, writeperm, 1, p.permkey.data(), ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(testing::trimmed_lines(sc.screen_lines()),
            (Lines{" ERROR!  Newdyad for permlist went <0 for person j=    4. It was            0.",
                   " This mapped ego#    9 and alter#    3 to newego#    0 and newalt#    0.",
                   " KEBO identifies the first person as     1 out of   3 people in group   1.",
                   testing::trimmed(testing::numbered_line(139, "Unhandled permutation error; fit aborted."))}));
  // The log also holds the person list, which the screen does not; the size check guards log[4].
  // The pair 1 to 2 is the same draw as in the listing test.
  const Lines log = sc.log_lines();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[3], " Permutation List for this Group:");
  EXPECT_EQ(log[4], " Person #    1 maps to #    2");
}

TEST(Doperm, ABlockVariableOutsideTheStoreIsRefusedWithError139) {
  ScriptConsole sc;
  PermCall p;
  p.in.VARS = p.s.VARS.data();
  p.in.CONSTRAIN = true;
  p.in.BLOCKVAR = 3;  // the store holds two variables
  p.in.NVARS = 2;
  bool writeperm = false;
  bool ierr = false;
  // Both listings are on, so a drawn pattern would show in the log; the key still at -1 afterwards
  // confirms that the call stopped before drawing.
  DOPERM(p.work, p.in, p.dvperm.data(), /*DEBUG=*/true, /*LISTDYADS=*/true, writeperm, 1, p.permkey.data(), ierr);
  EXPECT_TRUE(ierr);
  const std::string refusal = " Block variable    3 of the constraint is not among the   2 variables in the store.";
  const std::string error = testing::trimmed(testing::numbered_line(139, "Unhandled permutation error; fit aborted."));
  EXPECT_EQ(testing::trimmed_lines(sc.screen_lines()), (Lines{refusal, error}));
  EXPECT_EQ(testing::trimmed_lines(sc.log_lines()), (Lines{refusal, error}));  // no pattern of a permutation not drawn
  EXPECT_EQ(p.permkey, std::vector<int>(7, -1));
}

}  // namespace
}  // namespace kebo
