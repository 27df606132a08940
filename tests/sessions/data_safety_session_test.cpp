// The data file under faults: a save that fails part way (a file-size limit
// stands for a full disk) leaves the data file and its backup as they were,
// and a file cut short says so when it is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "support/file_text.h"
#include "support/ranked_networks.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// One group of 30 persons in the compact form a user types, without the pair
// (1, 2): the check squares it, so the store counts as changed. About 8.5 KB
// here; as SAVE writes it (31 columns a line) about 27 KB.
std::string short_group() {
  std::string text = "$NVAR:  1\n";
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 30; ++j)
      if (i != j && !(i == 1 && j == 2))
        text += "1 " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string((i * j) % 10) + "\n";
  return text;
}

// Room for the original, the log, the screen and the settings file, not for
// the saved version.
constexpr std::uint64_t LIMIT = 16384;

const std::string OLDER = "$NVAR:  1\n1 1 2 7\n1 2 1 8\n";  // an earlier backup
const std::string SQUARE = "short.dat\n\ny\nn\n";           // read, square the group, no more questions

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DataSafety, ASaveThatFailsPartWayLeavesTheFileAndItsBackupAsTheyWere) {
  const std::string original = short_group();
  ASSERT_LT(original.size(), LIMIT);
  struct Case {
    const char* what;
    std::string typed;  // after the load; EXIT declines the save at the end
    bool older;         // an earlier backup lies beside the file
    int tries;          // saves tried
  };
  const Case cases[] = {
      {"one SAVE", "SAVE\n\nEXIT\n\nn\n", false, 1},
      {"two SAVEs", "SAVE\n\nSAVE\n\nEXIT\n\nn\n", true, 2},
      {"EXIT's offer taken twice", "EXIT\n\n\nEXIT\n\n\nEXIT\n\nn\n", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"short.dat", original}};
    if (c.older) s.files["short.BAK"] = OLDER;
    s.input = SQUARE + c.typed;
    s.file_size_limit = LIMIT;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    // Byte for byte: the data file and the backup as they were, and no
    // temporary file left behind.
    EXPECT_EQ(r.files["short.dat"], original);
    if (c.older) {
      EXPECT_EQ(r.files["short.BAK"], OLDER);
    }
    std::set<std::string> names;
    for (const auto& [name, text] : r.files) names.insert(name);
    std::set<std::string> expected = {"short.dat", "KEBO.STS", r.log_name};
    if (c.older) expected.insert("short.BAK");
    EXPECT_EQ(names, expected);
    const std::vector<std::string> failed = {numbered_line(181, "Unable to save file; it may be in use."),
                                             " Not saved: short.dat and short.BAK are as they were (File too large)."};
    EXPECT_TRUE(has_blocks(r.log(), {failed, {" Session ended relatively normally"}})) << r.log();
    EXPECT_EQ(count_of(r.screen, failed[1] + "\n"), c.tries);  // the error itself follows a prompt there
    EXPECT_EQ(count_of(r.log(), failed[1]), c.tries);
    EXPECT_EQ(r.log().find("saved;"), std::string::npos);
    EXPECT_TRUE(has_blocks(r.log(), {{"  Changes erased...."}, {" Session ended relatively normally"}}));
  }
}

TEST(DataSafety, ASaveWithRoomReplacesTheFileAndKeepsTheOldOneWholeAsTheBackup) {
  // The same session without the limit: the backup is the original itself,
  // and the file reads back as the squared group.
  const std::string original = short_group();
  Session s;
  s.files = {{"short.dat", original}, {"short.BAK", OLDER}};
  s.input = SQUARE + "SAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["short.BAK"], original);
  // 870 records (30 * 29) of 31 characters and a line end after the count line.
  EXPECT_EQ(r.files["short.dat"].size(), 10u + 870u * 32u);
  EXPECT_EQ(r.files["short.dat"].substr(0, 10 + 2 * 32),
            "$NVAR:  1\n"
            " 1     1     2     -99.0000000 \n"
            " 1     1     3       3.0000000 \n");
  EXPECT_EQ(r.files.size(), 4u);  // the file, its backup, the settings and the log
}

TEST(DataSafety, TemporaryFilesLeftByASaveThatDidNotFinishAreNamedAtTheLoad) {
  // A killed save leaves its temporary files (the name, ".kebo-tmp-" and six
  // letters or digits) beside the file it was writing: the data file, its
  // backup, the file a linked data file leads to, the settings file, the
  // menu files, a result file in the current folder. The load names them in
  // one line; they stay for the user to judge. A user's own file of a name
  // that only looks alike ("study.dat.backup", six characters without the
  // mark, five after it) is not one.
  const std::string data = "$NVAR:  1\n1 1 2 5\n1 2 1 6\n";
  const std::map<std::string, std::string> left = {{"study.dat.kebo-tmp-Ab12Cd", "$NVAR:  1\n 1  "},
                                                   {"study.BAK.kebo-tmp-x9Y8z7", data},
                                                   {"study.dat.backup", "x"},
                                                   {"study.dat.Ab12Cd", "x"},
                                                   {"study.dat.kebo-tmp-Ab12C", "x"}};
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // beside the data and the files above
    std::map<std::string, std::string> links;  // symbolic links
    std::string data_name;                     // as typed
    std::string listed;                        // after the colon
  };
  const std::vector<Case> cases = {
      {"beside the data file and its backup",
       {},
       {},
       "study.dat",
       " study.dat.kebo-tmp-Ab12Cd study.BAK.kebo-tmp-x9Y8z7"},
      {"beside the settings file and the menus, and a result file's",
       {{"KEBO.STS.kebo-tmp-Q1w2E3", "x"},
        {"kebo.mnu", ""},
        {"kebo.mnu.kebo-tmp-a1a1a1", "x"},
        {"KEBOMNU.BAK.kebo-tmp-b2b2b2", "x"},
        {"comb.mnu.kebo-tmp-c3c3c3", "x"},
        {"RANK.Ind.kebo-tmp-d4d4d4", "1 2\n"}},
       {},
       "study.dat",
       " study.dat.kebo-tmp-Ab12Cd study.BAK.kebo-tmp-x9Y8z7 KEBO.STS.kebo-tmp-Q1w2E3 kebo.mnu.kebo-tmp-a1a1a1"
       " KEBOMNU.BAK.kebo-tmp-b2b2b2 comb.mnu.kebo-tmp-c3c3c3 RANK.Ind.kebo-tmp-d4d4d4"},
      {"beside the file a linked data file leads to",
       {{"real/net.dat", data}, {"real/net.dat.kebo-tmp-e5e5e5", "x"}},
       {{"net.dat", "real/net.dat"}},
       "net.dat",
       " study.dat.kebo-tmp-Ab12Cd study.BAK.kebo-tmp-x9Y8z7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = left;
    s.files["study.dat"] = data;
    for (const auto& [name, text] : c.files) s.files[name] = text;
    s.links = c.links;
    s.input = c.data_name + "\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    std::string listed = c.listed;
    if (!c.links.empty()) {
      // The link's own target comes first, with the folder it is in.
      const std::string folder = std::filesystem::canonical(std::filesystem::temp_directory_path()).string();
      const std::size_t at = r.screen.find("remove them when not needed): ");
      ASSERT_NE(at, std::string::npos) << r.screen;
      const std::size_t end = r.screen.find('\n', at);
      const std::string shown = r.screen.substr(at + 30, end - at - 30);
      EXPECT_TRUE(shown.starts_with(folder)) << shown;
      EXPECT_TRUE(shown.find("/real/net.dat.kebo-tmp-e5e5e5 study.BAK.kebo-tmp-x9Y8z7 study.dat.kebo-tmp-Ab12Cd") !=
                  std::string::npos)
          << shown;
      continue;
    }
    const std::string line = " Files left by a save that did not finish (remove them when not needed):" + listed;
    EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read     2 dyads from  1 group of " + c.data_name + ".", line}})) << r.log();
    EXPECT_NE(r.screen.find(line + "\n"), std::string::npos) << r.screen;
    for (const auto& [name, text] : left) EXPECT_EQ(r.files[name], text);
  }

  // Without them nothing is said.
  Session clean;
  clean.files = {{"study.dat", data}};
  clean.input = "study.dat\n\nEXIT\n\n";
  EXPECT_EQ(run_session(clean).log().find("Files left"), std::string::npos);
}

TEST(DataSafety, ADataFileReplacedByALinkBetweenTwoCommandsIsNotWrittenThrough) {
  // While KEBO waits at the main menu, another program (here a DOS command)
  // puts a link to a file outside the data's folder in place of the data
  // file. SAVE refuses the name with what happened and keeps the text under
  // a name of its own; the file outside, the link and the data read are as
  // they were; EXIT's offer refuses it again, and names the text kept by
  // SAVE, which holds the same data, in place of another copy. The next load
  // names the kept text in a line of its own.
  const std::string data = "$NVAR:  2\nGroup Ego Alter a b\n1 1 2 5 7\n1 2 1 6 8\n";
  Session s;
  s.files = {{"study.dat", data}, {"outside/precious", "precious\n"}};
  s.input =
      "study.dat\n\nDROP\nb\nDOS\nmv study.dat study.old\nln -s outside/precious study.dat\nEXIT\nSAVE\n\nEXIT\n\n\n"
      "EXIT\n\nn\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.files["study.dat"], "precious\n");  // read through the link, which stays
  EXPECT_EQ(r.files["study.old"], data);
  EXPECT_EQ(r.files.count("study.BAK"), 0u);
  std::vector<std::string> kept;
  for (const auto& [name, text] : r.files)
    if (name.starts_with("study.dat.kept-")) kept.push_back(name);
  ASSERT_EQ(kept.size(), 1u);  // SAVE's, which EXIT's offer names again
  for (const std::string& name : kept) EXPECT_TRUE(r.files[name].starts_with("$NVAR:  1\n")) << r.files[name];
  const std::string e181 = numbered_line(181, "Unable to save file; it may be in use.");
  const std::string refused = " Not saved: study.dat was changed by another program since this run read it: it is "
                              "now a link to outside/precious; nothing was written through it, and the new text is ";
  const std::string by_save = refused + "in " + kept[0] + ".";
  const std::string by_exit = refused + "already in " + kept[0] + ", kept earlier.";
  EXPECT_TRUE(has_blocks(r.log(), {{e181, by_save}, {e181, by_exit}})) << r.log();
  EXPECT_NE(r.screen.find(by_save + "\n"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find(by_exit + "\n"), std::string::npos) << r.screen;
  EXPECT_EQ(r.log().find("saved;"), std::string::npos);

  // The next load names each kept text.
  Session next;
  next.files = {{"study.dat", data}};
  for (const std::string& name : kept) next.files[name] = r.files[name];
  next.input = "study.dat\n\nEXIT\n\n";
  SessionResult n = run_session(next);
  for (const std::string& name : kept)
    EXPECT_TRUE(has_blocks(n.log(), {{" " + name + " holds a text a save could not put in place."}})) << n.log();
}

TEST(DataSafety, AnotherUsersLinkAtTheDataFileIsReadOnlyUnderTheLinkRule) {
  // Root runs in a folder of nobody's (made so by DOS commands, as another
  // user's doing). Nobody's link D.DAT to a 0600 file of root's, or, in a
  // sticky folder of root's writable by all, to nobody's own file, is not read: one
  // line names it and where it leads, nothing is loaded, MAKE RAW has no
  // data, and the secret values reach no line and no file. Nobody's link in
  // its own folder to its own file is read; when nobody then puts a file of
  // its own at the name, SAVE writes nothing there: the text is kept and the
  // line says why. (Root only: only root acts in another user's folder.)
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run in a folder of another user's";
  const std::string secret = "$NVAR:  1\n1 1 2 314159\n1 2 1 271828\n";
  const std::string own = "$NVAR:  1\n1 1 2 5\n1 2 1 6\n";
  const std::string setup = "$NONE\nDOS\nchown 65534 own.dat\nchmod 600 outside/secret\n";
  const std::string link = "chown -h 65534 D.DAT\nEXIT\nNEW\nD.DAT\n\n";
  // A link not followed refuses the load: the data-file question again.
  const std::string refused_link = "chown -h 65534 D.DAT\nEXIT\nNEW\nD.DAT\n$NONE\n";
  const std::string not_followed = " D.DAT is not a regular file (a link of another user's to ";
  struct Case {
    const char* what;
    std::string typed;
    std::string line;  // the refusal, or "" where the file is read
  };
  const Case cases[] = {
      {"a link to root's file", setup + "chown 65534 .\nln -s outside/secret D.DAT\n" + refused_link + "MAKE RAW\nEXIT\n\n",
       not_followed + "outside/secret, not followed); it is not read."},
      {"a link to its own file in a shared folder",
       setup + "chmod 1777 .\nln -s own.dat D.DAT\n" + refused_link + "MAKE RAW\nEXIT\n\n",
       not_followed + "own.dat, not followed); it is not read."},
      {"a link to its own file, then a file of its own",
       setup + "chown 65534 .\nln -s own.dat D.DAT\n" + link +
           "DOS\nrm D.DAT\necho x > D.DAT\nchown 65534 D.DAT\nEXIT\nSAVE\n\nEXIT\n\nn\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"outside/secret", secret}, {"own.dat", own}};
    s.input = c.typed;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.files["own.dat"], own);
    // Every file the run left (D.DAT, the link, is read through here where
    // it stays: the refused cases), the log among them.
    for (const auto& [name, text] : r.files) {
      if (name != "D.DAT" || c.line.empty()) {
        EXPECT_EQ(text.find("314159"), std::string::npos) << name;
      }
    }
    EXPECT_EQ(r.screen.find("314159"), std::string::npos) << r.screen;
    if (!c.line.empty()) {
      EXPECT_TRUE(has_blocks(r.log(), {{c.line}})) << r.log();
      EXPECT_EQ(r.log().find("KEBO read"), std::string::npos) << r.log();
      EXPECT_TRUE(has_blocks(r.log(), {{numbered_line(113, "This command requires an active data file.")}}))
          << r.log();
      continue;
    }
    EXPECT_EQ(r.files["D.DAT"], "x\n");
    std::vector<std::string> kept;
    for (const auto& [name, text] : r.files)
      if (name.starts_with("D.DAT.kept-")) kept.push_back(name);
    ASSERT_EQ(kept.size(), 1u) << r.log();
    EXPECT_TRUE(r.files[kept[0]].starts_with("$NVAR:  1\n")) << r.files[kept[0]];
    EXPECT_TRUE(has_blocks(r.log(), {{" Not saved: D.DAT was changed by another program since this run read it: it is "
                                      "no longer the link it was when read; nothing was written through it, and the "
                                      "new text is in " +
                                      kept[0] + "."}}))
        << r.log();
    EXPECT_EQ(r.log().find("saved to"), std::string::npos) << r.log();
  }
}

TEST(DataSafety, AFileLinkedToItsOwnBackupIsNotReplaced) {
  // Every writer that keeps a backup, with its file a symbolic link to its
  // own backup name: replacing it would leave the earlier version under no
  // name. Nothing is replaced, error 181 names the file, and a line says why;
  // both names are as they were.
  const std::string four = four_person_groups(1);
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string link, backup;  // the file (a link to its backup) and the backup
    std::string typed;
    bool named;  // a line naming the file follows the error (SAVE's own line names it)
  };
  const std::vector<Case> cases = {
      {"SAVE: D.DAT -> D.BAK", {{"D.BAK", four}}, "D.DAT", "D.BAK", "D.DAT\n\nSAVE\n\nEXIT\n\nn\n", false},
      {"STRUCTURE S: kebo.mnu -> KEBOMNU.BAK",
       {{"net.dat", session_data("pstar_net.dat")}, {"KEBOMNU.BAK", session_data("pstar_kebo.mnu")}},
       "kebo.mnu",
       "KEBOMNU.BAK",
       "net.dat\n\nSTRUCTUR\nS\nTWOPATH\nX\nEXIT\n\nn\n",
       true},
      {"PECK: RANK-Results.Dat -> RANK-Results.BAK",
       {{"four.dat", four}, {"RANK-Results.BAK", "an earlier run\n"}},
       "RANK-Results.Dat",
       "RANK-Results.BAK",
       "four.dat\n\nPECK\nRANK\nn\n13\n\nn\nEXIT\n\n",
       true},
  };
  const std::string e181 = numbered_line(181, "Unable to save file; it may be in use.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = c.files;
    s.links = {{c.link, c.backup}};
    s.input = c.typed;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    const std::string why = " Not saved: " + c.link + " is a link to its own backup " + c.backup + "; it is as it was.";
    const std::string name = c.named ? " " + c.link + "\n" : "";
    EXPECT_NE(r.screen.find(e181 + "\n" + name + why + "\n"), std::string::npos) << r.screen;
    const std::vector<std::string> block =
        c.named ? std::vector<std::string>{e181, " " + c.link, why} : std::vector<std::string>{e181, why};
    EXPECT_TRUE(has_blocks(r.log(), {block})) << r.log();
    EXPECT_EQ(r.files[c.backup], c.files.at(c.backup));
    for (const auto& [name, text] : r.files) EXPECT_EQ(name.find(".kebo-tmp-"), std::string::npos) << name;
  }
}

TEST(DataSafety, ABackupNameOnTheDataFilesChainOfLinksIsNotReplaced) {
  // D.DAT -> D.BAK -> D.OLD: the save would put the old text in D.BAK, which
  // the data file's own link goes through. Refused with the own-backup line;
  // the chain and D.OLD are as they were.
  const std::string data = "$NVAR:  1\n1 1 2 5\n1 2 1 6\n";
  Session s;
  s.files = {{"D.OLD", data}};
  s.links = {{"D.DAT", "D.BAK"}, {"D.BAK", "D.OLD"}};
  s.input = "D.DAT\n\nSAVE\n\nEXIT\n\nn\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string why = " Not saved: D.DAT is a link to its own backup D.BAK; it is as it was.";
  EXPECT_NE(r.screen.find(numbered_line(181, "Unable to save file; it may be in use.") + "\n" + why + "\n"),
            std::string::npos)
      << r.screen;
  EXPECT_EQ(r.files["D.OLD"], data);
  for (const auto& [name, text] : r.files) EXPECT_EQ(name.find(".kebo-tmp-"), std::string::npos) << name;
}

TEST(DataSafety, ABackupNameThatHoldsNoRegularFileIsRefusedAtSave) {
  // A folder under D.BAK, the backup's name: SAVE says so at once, asks
  // nothing and writes nothing; D.DAT and the folder are as they were.
  const std::string data = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 5\n1 2 1 6\n";
  Session s;
  s.files = {{"D.DAT", data}};
  s.folders = {"D.BAK"};
  s.input = "D.DAT\n\nDROP\nA\nSAVE\nEXIT\n\nn\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string why =
      " Not saved: D.BAK, the name of D.DAT's backup, is not a regular file (a folder); D.DAT and D.BAK are as they were.";
  EXPECT_NE(r.screen.find(numbered_line(181, "Unable to save file; it may be in use.") + "\n" + why + "\n"),
            std::string::npos)
      << r.screen;
  EXPECT_EQ(r.screen.find("Add diagonals to file?"), std::string::npos) << r.screen;
  EXPECT_EQ(r.files["D.DAT"], data);
  ASSERT_EQ(r.files.count("D.BAK"), 1u);
  EXPECT_EQ(r.files["D.BAK"], "");  // the folder still (a backup would hold the data)
  for (const auto& [name, text] : r.files) EXPECT_EQ(name.find(".kebo-tmp-"), std::string::npos) << name;
}

TEST(DataSafety, NameClaimsLeftByKilledRunsGoAtTheNextLoad) {
  // A killed run's claim (its signed mark, no longer locked) is removed and
  // said; a user's file that bears a claim's name stays as it is.
  const std::string data = "$NVAR:  1\n1 1 2 5\n1 2 1 6\n";
  Session s;
  s.files = {{"study.dat", data},
             {"chain1.dat.taken", "KEBO lock mark\n"},
             {"RANK-Results.Dat.taken", "KEBO lock mark\n"},
             {"notes.taken", "my notes\n"}};
  s.input = "study.dat\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string line = " Removed the name claims of runs that did not finish: RANK-Results.Dat.taken chain1.dat.taken";
  EXPECT_NE(r.screen.find(line + "\n"), std::string::npos) << r.screen;
  EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read     2 dyads from  1 group of study.dat.", line}})) << r.log();
  EXPECT_EQ(r.files.count("chain1.dat.taken"), 0u);
  EXPECT_EQ(r.files.count("RANK-Results.Dat.taken"), 0u);
  EXPECT_EQ(r.files["notes.taken"], "my notes\n");
}

TEST(DataSafety, ANameFoundInTheFolderIsShownEscapedInEachListing) {
  // A name holding a terminal's escape sequences (a title set, a screen
  // cleared) in each listing of the load: the temporaries left, a kept text
  // and a name claim left. Each is shown escaped; no control character
  // reaches the screen or the log.
  const std::string data = "$NVAR:  1\n1 1 2 5\n1 2 1 6\n";
  struct Case {
    const char* what;
    std::string file;   // the name put in the folder
    std::string text;
    std::string line;   // the line that lists it
  };
  const Case cases[] = {
      {"a temporary left", "\x1b]0;owned\x07.kebo-tmp-Ab12Cd", "left\n",
       " Files left by a save that did not finish (remove them when not needed): \\x1B]0;owned\\x07.kebo-tmp-Ab12Cd"},
      {"a kept text", "\x1b[2J.kept-Ab12Cd", "kept\n", " \\x1B[2J.kept-Ab12Cd holds a text a save could not put in place."},
      {"a name claim", "\x1b[2J.taken", "KEBO lock mark\n",
       " Removed the name claims of runs that did not finish: \\x1B[2J.taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"study.dat", data}, {c.file, c.text}};
    s.input = "study.dat\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find(c.line + "\n"), std::string::npos) << r.screen;
    EXPECT_NE(r.log().find(c.line + "\n"), std::string::npos) << r.log();
    EXPECT_EQ(r.log().find('\x1b'), std::string::npos);
    EXPECT_EQ(r.screen.find('\x1b'), std::string::npos);
  }
}

TEST(DataSafety, EndOfInputWithChangedDataSaysOnTheScreenThatTheChangesWereNotSaved) {
  const std::string not_saved = " Data file has been changed; the changes were not saved.\n";
  struct Case {
    const char* what;
    std::string after;  // input after the group has been squared
    int status;
    bool changed;  // the store differs from the file when the input ends
  };
  const Case cases[] = {
      {"at the main menu", "", 0, true},
      {"inside a question", "DESCRIBE\n", 1, true},
      {"after a save", "SAVE\n\n", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = short_group();
    Session s;
    s.files = {{"short.dat", original}};
    s.input = SQUARE + c.after;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, c.status);
    if (c.changed) {
      // Screen: the end, then the loss; the log keeps its own line before the end.
      EXPECT_TRUE(r.screen.ends_with("\n Input ended.\n" + not_saved)) << r.screen;
      EXPECT_TRUE(has_blocks(r.log(), {{"  Changes erased...."}, {" Input ended."}})) << r.log();
      EXPECT_EQ(r.files["short.dat"], original);
    } else {
      EXPECT_TRUE(r.screen.ends_with(">\n Input ended.\n")) << r.screen;
      EXPECT_EQ(r.log().find("Changes erased"), std::string::npos);
    }
  }
}

TEST(DataSafety, AFileThatEndsInsideARecordIsRefusedAtItsLastLine) {
  // A file cut short (a copy cut off) is never taken for a whole one: its
  // last line is named, and nothing of it is loaded.
  const std::string head = "$NVAR:  2\nGroup Ego Alter like trust\n1 1 2 1 0.5\n1 1 3 0 1.5\n1 2 1 1 3\n";
  struct Case {
    const char* what;
    std::string tail;     // after the three whole records
    std::string message;  // "" for none
  };
  const std::string record = " where a record has 5: group, ego, alter and 2 values.";
  const Case cases[] = {
      {"cut inside the values", "1 2 3 1", " Line 6 of the data file holds 4 items (1 2 3 1)" + record},
      {"cut inside the identifiers", "1 2", " Line 6 of the data file holds 2 items (1 2)" + record},
      {"cut after the group number", "1", " Line 6 of the data file holds 1 item (1)" + record},
      {"the last line without its end is whole", "1 2 3 1 4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"cut.dat", head + c.tail}};
    // The group of three is short when read: not squared.
    s.input = c.message.empty() ? "cut.dat\n\nn\nEXIT\n\n" : "cut.dat\n$NONE\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    if (c.message.empty()) {
      EXPECT_EQ(r.log().find("is not loaded"), std::string::npos);
      EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read     4 dyads from  1 group of cut.dat."}}));
    } else {
      const std::vector<std::string> said = {c.message,
                                             " The data file cut.dat is not loaded: correct line 6 and load it again."};
      EXPECT_TRUE(has_blocks(r.log(), {said})) << r.log();
      EXPECT_NE(r.screen.find(c.message + "\n"), std::string::npos);
      EXPECT_EQ(r.log().find("dyads from"), std::string::npos);
    }
    EXPECT_EQ(r.files["cut.dat"], head + c.tail);
  }
}

}  // namespace
}  // namespace kebo::testing

namespace kebo::testing {
namespace {

TEST(DataSafety, RunningOutOfDescriptorsIsSaidAsSuchAtEveryStep) {
  // The settings name d.dat, which is there; the run loads it, drops a
  // variable and saves, under a limit on its descriptors from too few to
  // start with to enough for all. Wherever the descriptors run out, no line
  // takes that for a missing file, a data file offered without a name, a
  // file not made or another program's change.
  const std::string data = "$NVAR: 2\nG E A X Y\n1 1 2 3 4\n1 2 1 4 5\n";
  const std::string settings = settings_file([] {
    DATASET.DATANAME = "d.dat";
    DATASET.NRECREAD = 2;
    DATASET.NVARREAD = 2;
  });
  int saved = 0, offered = 0, judged = 0;
  for (int limit = 4; limit <= 24; ++limit) {
    SCOPED_TRACE(limit);
    // The program without the sanitizers: under them, a type checked for
    // the first time where no descriptor is left stops the run (the runtime
    // looks at memory through a pipe of its own, and takes the failed pipe
    // for memory it cannot read), which says nothing of the program.
    SessionResult r = run_session(Session{.input = "\n\nDROP\nX\nSAVE\n\nEXIT\n\n",
                                          .files = {{"d.dat", data}, {"KEBO.STS", settings}},
                                          .open_files_limit = limit,
                                          .program = KEBO_PLAIN_PROGRAM});
    ++judged;
    // The log takes one descriptor: with one besides the standard three (the
    // fewest the program can be loaded with) it is made. (Where it cannot be
    // made, the system's cause is said: tests/data/logfile_test.cpp.)
    EXPECT_EQ(r.screen.find("Unable to open log file."), std::string::npos) << r.screen;
    for (const char* untrue : {"cannot be found", "Load data file ?", "was not made", "changed by another program",
                               "no longer the one"}) {
      EXPECT_EQ(r.screen.find(untrue), std::string::npos) << untrue << "\n" << r.screen;
    }
    if (r.screen.find("Load data file d.dat?") != std::string::npos) ++offered;
    if (r.files["d.dat"] != data) {
      ++saved;
      EXPECT_NE(r.screen.find("Changed file saved to d.dat"), std::string::npos) << r.screen;
      EXPECT_EQ(r.files["d.BAK"], data);
    } else {
      // Not saved: either the load or the save said why.
      EXPECT_NE(r.screen.find("Too many open files"), std::string::npos) << r.screen;
    }
  }
  // Both ends of the range were met.
  EXPECT_GT(saved, 0);
  EXPECT_GT(offered, 0);
  EXPECT_LT(saved, judged);
}

}  // namespace
}  // namespace kebo::testing
