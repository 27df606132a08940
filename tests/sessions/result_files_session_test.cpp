// The result files as a user meets them: each one written is named in one
// line on the screen and in the log; one that cannot be written whole (a
// file-size limit, as on a full disk) is error 181 with its name and leaves
// no cut file behind; a log that can no longer be written is said once and the
// session goes on; PECK's group results file is replaced only by a run that
// has records for it, and the replacing run says so; a run cut short keeps
// the records of the networks done, never in place of an earlier file, and
// says where.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/ranked_networks.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {

namespace {

// Three groups of 6, 7 and 8 persons: FRIEND (0/1, two missing values per
// group) and SAMESEX; the effects RECIP, TWOPATH and RT.
Session on_net(const std::string& typed) {
  Session s;
  s.files = {{"net.dat", session_data("pstar_net.dat")}, {"kebo.mnu", session_data("pstar_kebo.mnu")}};
  s.input = "net.dat\n\n" + typed + "EXIT\n\nn\n";
  return s;
}

// One group of four persons 11..14 with the status codes of RANK.
std::string four() { return four_person_groups(1); }

Session on_four(const std::string& typed, const std::map<std::string, std::string>& more = {}) {
  Session s;
  s.files = more;
  s.files["four.dat"] = four();
  s.input = "four.dat\n\nPECK\n" + typed + "EXIT\n\n";
  return s;
}

// The answers of STRUCTURE's D dialogue with "Do each group separately?" and
// "write results to file" on, everything else kept.
const std::string SPLIT_WITH_FILE = "D\n\ny\n\n\n\n\n\n\n\n\n\n\ny\n\n\n\n\n\n\n\n\n";
// The status-model defaults kept, but for individual scores (yes).
const std::string SCORES_ON = std::string(15, '\n') + "\n\n\ny\n\n\n\n\nn\n\n\n";

struct FileCase {
  const char* what;
  Session session;
  std::string name;  // the file
  std::string line;  // the line that names it (screen and log)
};

std::vector<FileCase> file_cases() {
  const std::string stamp = " 05-Mar-09--- 2-07 PM";
  // Counts by hand: FRIEND is missing on 6 of the 128 records; the groups
  // hold 6, 7 and 8 persons; each group has ties; the four-person network is
  // one record, of four persons; the Monte Carlo run draws 3 data sets.
  return {
      {"QAP WRITE",
       on_net("QAP\nn\nW\nFRIEND\nSAMESEX\n\nn\nn\nX\n"),
       "FRIEND  " + stamp + ".dat",
       "Design written to FRIEND  " + stamp + ".dat (122 rows)."},
      {"DESCRIBE chain lengths",
       on_net("DESCRIBE\nC\n\nFRIEND\nX\n"),
       "KEBODESC" + stamp + ".DAT",
       "Chain lengths written to KEBODESC" + stamp + ".DAT (3 groups)."},
      {"FAKE pajek file",
       on_net("FAKE\n4\n2\n0\n\n\n0\ny\ny\n\n\n\n\n\nn\n"),
       "fake    " + stamp + ".net",
       "Network written to fake    " + stamp + ".net (4 vertices, 0 edges)."},
      {"STRUCTURE M per group",
       on_net("STRUCTUR\n" + SPLIT_WITH_FILE + "M\n\nFRIEND\nSAMESEX\nRT\nX\n"),
       "FRIEND  " + stamp + ".col",
       "Results per group written to FRIEND  " + stamp + ".col (3 groups)."},
      {"MAKE RAW", on_net("MAKE RAW\nn\n\nFRIEND\nF\n"), "F1.dat", "Raw matrix written to F1.dat (6 rows)."},
      // (A single two-letter object word is not split off the command line.)
      {"MAKE DL", on_net("MAKE DL LOG\nn\n\nFRIEND\nF\n"), "F2.dl", "DL file written to F2.dl (7 persons)."},
      {"MAKE KP", on_net("MAKE KP LOG\nn\n\nFRIEND\nF\n"), "F3.kp", "KrackPlot file written to F3.kp (8 nodes)."},
      {"PECK group results",
       on_four("RANK\nn\n0\n\n\n\nC\n"),
       "RANK-Results.Dat",
       "Group results written to RANK-Results.Dat (1 record)."},
      {"PECK individual scores",
       on_four("RANK\nn\n0\ny\n" + SCORES_ON + "\n\nC\n"),
       "RANK.Ind",
       "Individual scores written to RANK.Ind (4 records)."},
      {"PECK Monte Carlo",
       on_four("RANK\nn\n10\n\ny\ny\n2\n5\n1\n1\n3\n.5\ny\n2\nn\n\n\n\ny\n\n\n\nn\n"),
       "MONTE.SAV",
       "Monte Carlo results written to MONTE.SAV (3 data sets)."},
  };
}

const std::string E181 = numbered_line(181, "Unable to save file; it may be in use.");

TEST(ResultFiles, EachFileWrittenIsNamedOnTheScreenAndInTheLog) {
  for (const FileCase& c : file_cases()) {
    SCOPED_TRACE(c.what);
    SessionResult r = run_session(c.session);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.files.count(c.name), 1u) << r.log();
    EXPECT_NE(r.files[c.name], "");
    // On the screen the line may follow a prompt's answer.
    EXPECT_NE(r.screen.find(" " + c.line + "\n"), std::string::npos) << r.screen;
    EXPECT_TRUE(has_blocks(r.log(), {{" " + c.line}}));
    EXPECT_EQ(r.screen.find(E181), std::string::npos);
    EXPECT_EQ(r.screen.find("could not be written"), std::string::npos);
  }
}

TEST(ResultFiles, AFileCutShortByAFullDiskIsErrorWithItsNameAndLeftOut) {
  // Each file under a size limit of half its size: the write fails midway.
  for (const FileCase& c : file_cases()) {
    SCOPED_TRACE(c.what);
    SessionResult whole = run_session(c.session);
    ASSERT_EQ(whole.files.count(c.name), 1u);
    Session cut = c.session;
    cut.file_size_limit = std::max<std::uint64_t>(1, whole.files[c.name].size() / 2);
    SessionResult r = run_session(cut);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find(E181 + "\n " + c.name + "\n"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find(c.line), std::string::npos);
    // Nothing of it is left: neither a cut file nor a temporary one.
    for (const auto& [name, text] : r.files) EXPECT_FALSE(name.starts_with(c.name)) << name;
  }
}

TEST(ResultFiles, ALogThatCanNoLongerBeWrittenIsSaidOnceAndTheSessionGoesOn) {
  const std::string said = " The log file KEBO 05-Mar-09--- 2-07 PM.log could not be written from here on.";
  const Session s = on_net("DESCRIBE\nF\n\nFRIEND\nX\nLIST\n");
  // Without a limit nothing is said.
  SessionResult whole = run_session(s);
  EXPECT_EQ(whole.screen.find("could not be written"), std::string::npos);
  const std::uint64_t size = whole.log().size();
  // The log cut in its header, in the middle and near its end.
  for (std::uint64_t limit : {std::uint64_t{40}, size / 2, size - 20}) {
    SCOPED_TRACE(limit);
    Session cut = s;
    cut.file_size_limit = limit;
    SessionResult r = run_session(cut);
    EXPECT_EQ(r.status, 0);
    const std::size_t at = r.screen.find(said + "\n");
    ASSERT_NE(at, std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find(said, at + 1), std::string::npos);  // once
    // The dialogue went on to its end: the frequencies, the list, EXIT (a
    // failure found only when the log is closed is said after "Bye!").
    EXPECT_NE(r.screen.find(" TOTAL:"), std::string::npos);
    EXPECT_NE(r.screen.find(" Bye!"), std::string::npos);
    EXPECT_LE(r.log().size(), limit);
  }
}

TEST(ResultFiles, PeckGroupResultsAreReplacedOnlyByARunWithRecords) {
  // One folder, three PECK runs in turn: the hierarchy test writes the file;
  // Bradley-Terry has no group record, so the file stays as it was; model 0
  // replaces it and keeps it as RANK-Results.BAK.
  struct Step {
    const char* what;
    const char* typed;
    std::string line;      // screen and log
    bool replaced;         // the file changed, the earlier one now the backup
  };
  const std::vector<Step> steps = {
      {"hierarchy test", "RANK\nn\n13\n\nn\n", " Group results written to RANK-Results.Dat (1 record).", false},
      {"Bradley-Terry", "RANK\nn\n11\n\n", " RANK-Results.Dat is kept as it was: this run had no records for it.",
       false},
      {"model 0", "RANK\nn\n0\n\n\n\nC\n",
       " Group results written to RANK-Results.Dat (1 record), replacing the earlier file, which is now "
       "RANK-Results.BAK.",
       true},
  };
  std::map<std::string, std::string> folder;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    SessionResult r = run_session(on_four(step.typed, folder));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find(step.line + "\n"), std::string::npos) << r.screen;
    EXPECT_TRUE(has_blocks(r.log(), {{step.line}}));
    const std::string before = folder.count("RANK-Results.Dat") ? folder["RANK-Results.Dat"] : "";
    ASSERT_EQ(r.files.count("RANK-Results.Dat"), 1u);
    if (step.replaced) {
      EXPECT_EQ(r.files["RANK-Results.BAK"], before);
      EXPECT_NE(r.files["RANK-Results.Dat"], before);
    } else {
      EXPECT_EQ(r.files.count("RANK-Results.BAK"), 0u);
      if (!before.empty()) {
        EXPECT_EQ(r.files["RANK-Results.Dat"], before);
      }
    }
    folder = {{"RANK-Results.Dat", r.files["RANK-Results.Dat"]}};
    if (r.files.count("RANK-Results.BAK")) folder["RANK-Results.BAK"] = r.files["RANK-Results.BAK"];
  }
}

// PECK on four_person_groups(2) in two.dat: no groups; one network at a time; all
// networks; group results on; model 0 with the individual scores on;
// network 1: no trial parameters, no partition, conjugate gradients; the
// input ends at network 2's first question.
const std::string CUT_AT_NETWORK_2 = "two.dat\n\nPECK\nRANK\nn\ny\nn\ny\n0\ny\n" + SCORES_ON + "\n\nC\n";

TEST(ResultFiles, APeckRunCutShortByTheEndOfInputKeepsTheNetworksDone) {
  // Two networks of four persons (1: persons 11..14, 2: persons 21..24, the
  // status codes of RANK), run one at a time with the group results and the
  // individual scores on; the input ends at network 2's first question. Each
  // file keeps network 1's records and a line says where: under the file's
  // name where there was none; an earlier group results file or scores
  // file stays whole, and the records take a name of their own.
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier);
    Session s;
    s.files = {{"two.dat", four_person_groups(2)}};
    if (earlier) {
      s.files["RANK-Results.Dat"] = "an earlier run\n";
      s.files["RANK.Ind"] = "an earlier run's scores\n";
    }
    s.input = CUT_AT_NETWORK_2;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 1);  // ended at a question
    const std::string scores =
        earlier ? " PECK ended early; the records of network 1 are in RANK.Ind.part; RANK.Ind is as it was."
                : " PECK ended early; RANK.Ind holds the records of network 1.";
    const std::string results =
        earlier ? " PECK ended early; the records of network 1 are in RANK-Results.Dat.part; RANK-Results.Dat is as "
                  "it was."
                : " PECK ended early; RANK-Results.Dat holds the records of network 1.";
    EXPECT_TRUE(has_blocks(r.log(), {{" Analysis of network number  2"}, {scores, results}})) << r.log();
    EXPECT_NE(r.screen.find(scores + "\n" + results + "\n Input ended.\n"), std::string::npos) << r.screen;
    // By hand: one score record per person of network 1 (the network's
    // number, the person's place and identifier first), and one group record.
    std::istringstream ind(r.files[earlier ? "RANK.Ind.part" : "RANK.Ind"]);
    std::vector<std::string> heads;
    for (std::string line; std::getline(ind, line);) heads.push_back(line.substr(0, 8));
    EXPECT_EQ(heads, (std::vector<std::string>{" 1 1 11 ", " 1 2 12 ", " 1 3 13 ", " 1 4 14 "}));
    const std::string group = r.files[earlier ? "RANK-Results.Dat.part" : "RANK-Results.Dat"];
    EXPECT_EQ(std::count(group.begin(), group.end(), '\n'), 1);
    EXPECT_TRUE(group.starts_with(" 1 ")) << group;
    if (earlier) {
      EXPECT_EQ(r.files["RANK-Results.Dat"], "an earlier run\n");
      EXPECT_EQ(r.files.count("RANK-Results.BAK"), 0u);
      EXPECT_EQ(r.files["RANK.Ind"], "an earlier run's scores\n");
    } else {
      EXPECT_EQ(r.files.count("RANK-Results.BAK"), 0u);
      EXPECT_EQ(r.files.count("RANK.Ind.part"), 0u);
    }
    for (const auto& [name, text] : r.files) EXPECT_EQ(name.find(".kebo-tmp-"), std::string::npos) << name;
  }
}

TEST(ResultFiles, AnEarlierPartReplacedAfterAPrivateReadSaysWhatItLost) {
  // The PECK run cut at network 2, with its scores on, where an earlier
  // RANK.Ind and an earlier part RANK.Ind.part (0664) are: the part is
  // replaced, and where the data file read is private (0600), the line
  // after the cut's line says the part lost its group's and others' bits.
  for (const unsigned read : {0600u, 0644u}) {
    SCOPED_TRACE(read);
    Session s;
    s.files = {{"two.dat", four_person_groups(2)},
               {"RANK.Ind", "an earlier run's scores\n"},
               {"RANK.Ind.part", "an earlier part\n"}};
    s.input = CUT_AT_NETWORK_2;
    s.modes = {{"two.dat", read}, {"RANK.Ind.part", 0664}};
    SessionResult r = run_session(s);
    const std::string cut =
        " PECK ended early; the records of network 1 are in RANK.Ind.part, replacing an earlier part; RANK.Ind is as "
        "it was.";
    const std::string lost =
        " RANK.Ind.part is now 0600 (it was 0664): this run read two.dat, which its group and others may not read.";
    ASSERT_NE(r.screen.find(cut + "\n"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find(cut + "\n" + lost + "\n") != std::string::npos, read == 0600) << r.screen;
    EXPECT_TRUE(r.files["RANK.Ind.part"].starts_with(" 1 1 11 ")) << r.files["RANK.Ind.part"];
    EXPECT_EQ(r.modes["RANK.Ind.part"], read == 0600 ? 0600u : 0664u);
    EXPECT_EQ(r.files["RANK.Ind"], "an earlier run's scores\n");
  }
}

}  // namespace
}  // namespace kebo::testing
