#include "data/result_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_testing.h"
#include "platform/console.h"
#include "platform/files.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

class ResultFiles : public DataFolder {
 protected:
  // The folder's entries other than the data file, with their texts (a
  // folder reads as "<folder>").
  static std::map<std::string, std::string> entries() {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("."))
      out[e.path().filename().string()] = e.is_directory() ? "<folder>" : read(e.path().string());
    return out;
  }
};

const std::string E181 = numbered_line(181, "Unable to save file; it may be in use.");

TEST_F(ResultFiles, WrittenWholeAndNamedOrRefusedWithTheName) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> before;  // "<folder>" makes a folder
    const char* backup;                         // "" for none
    const char* data;                           // the data file in use ("" none)
    std::vector<std::string> said;              // screen and log alike
    std::map<std::string, std::string> after;
  };
  const std::string named = " Design written to out.dat (2 rows)";
  const std::vector<Case> cases = {
      {"a new file", {}, "", "", {named + "."}, {{"out.dat", "a\nb\n"}}},
      {"a new file, a backup named", {}, "out.BAK", "", {named + "."}, {{"out.dat", "a\nb\n"}}},
      {"an earlier file replaced",
       {{"out.dat", "old\n"}},
       "",
       "",
       {named + ", replacing the earlier file of that name."},
       {{"out.dat", "a\nb\n"}}},
      {"an earlier file kept as the backup",
       {{"out.dat", "old\n"}, {"out.BAK", "older\n"}},
       "out.BAK",
       "",
       {named + ", replacing the earlier file, which is now out.BAK."},
       {{"out.dat", "a\nb\n"}, {"out.BAK", "old\n"}}},
      {"a folder of that name", {{"out.dat", "<folder>"}}, "", "", {E181, " out.dat"}, {{"out.dat", "<folder>"}}},
      {"the data file in use",
       {{"out.dat", "old\n"}},
       "out.BAK",
       "out.dat",
       {" out.dat is a file of the data in use; it is not written over."},
       {{"out.dat", "old\n"}}},
      {"a backup that is the data file's",
       {{"out.dat", "old\n"}, {"out.txt", "data\n"}, {"out.BAK", "data before\n"}},
       "out.BAK",
       "out.txt",
       {" out.BAK is a file of the data in use; it is not written over."},
       {{"out.dat", "old\n"}, {"out.txt", "data\n"}, {"out.BAK", "data before\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    for (const auto& [name, text] : c.before) {
      if (text == "<folder>")
        std::filesystem::create_directory(name);
      else
        write(name, text);
    }
    DATASET.DATANAME = c.data;
    ScriptConsole script;
    const bool written = write_result_file(
        "out.dat", [](std::ostream& out) { out << "a\nb\n"; }, "Design", count_of(2, "row", "rows"), c.backup);
    EXPECT_EQ(written, c.after.at("out.dat") == "a\nb\n");
    Lines screen = script.screen_lines();
    EXPECT_EQ(trimmed_lines(screen), trimmed_lines(c.said));
    EXPECT_EQ(trimmed_lines(script.log_lines()), trimmed_lines(c.said));
    EXPECT_EQ(entries(), c.after);  // and no temporary file left
  }
}

TEST_F(ResultFiles, ARunWithoutRecordsLeavesAnEarlierFileAsItWas) {
  struct Case {
    const char* what;
    const char* records;  // written to the file
    bool earlier;         // a file of the name exists
    std::vector<std::string> said;
    std::map<std::string, std::string> after;
  };
  const std::vector<Case> cases = {
      {"no records, an earlier file",
       "",
       true,
       {" RANK-Results.Dat is kept as it was: this run had no records for it."},
       {{"RANK-Results.Dat", "old\n"}}},
      {"no records, no file", "", false, {}, {}},
      {"one record",
       "1 2 3\n",
       false,
       {" Group results written to RANK-Results.Dat (1 record)."},
       {{"RANK-Results.Dat", "1 2 3\n"}}},
      {"three records over an earlier file",
       "1\n2\n3\n",
       true,
       {" Group results written to RANK-Results.Dat (3 records), replacing the earlier file, which is now "
        "RANK-Results.BAK."},
       {{"RANK-Results.Dat", "1\n2\n3\n"}, {"RANK-Results.BAK", "old\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    if (c.earlier) write("RANK-Results.Dat", "old\n");
    ScriptConsole script;
    ResultFile file("RANK-Results.Dat", "Group results", "RANK-Results.BAK");
    file.out() << c.records;
    file.finish(count_of(file.lines(), "record", "records"), /*keep_when_empty=*/true);
    EXPECT_EQ(script.screen_lines(), c.said);
    EXPECT_EQ(script.log_lines(), c.said);
    EXPECT_EQ(entries(), c.after);
  }
}

TEST_F(ResultFiles, RecordsGoToTheDiskAsTheyAreMadeNotToMemory) {
  // MONTE.SAV of 10^6 data sets (eight fields each, as the Monte Carlo
  // writes them): at every point all but a small fixed buffer of what was
  // written is in the temporary on disk, and the file takes its name whole.
  ScriptConsole script;
  std::string record = " 1000000 1.234567 1 -0.5 93.33333 5 0.5 2";  // 42 characters and the line end
  constexpr long long SETS = 1000000;
  constexpr long long BUFFER = 1 << 16;  // the most the writer holds back
  long long written = 0;
  {
    ResultFile file("MONTE.SAV", "Monte Carlo results");
    for (long long d = 1; d <= SETS; ++d) {
      file.out() << record << '\n';
      written += static_cast<long long>(record.size()) + 1;
      if (d % 100000 == 0) {
        SCOPED_TRACE(d);
        long long on_disk = -1;
        for (const auto& e : std::filesystem::directory_iterator("."))
          if (e.path().filename().string().starts_with("MONTE.SAV.kebo-tmp-"))
            on_disk = static_cast<long long>(std::filesystem::file_size(e.path()));
        EXPECT_GE(on_disk, written - BUFFER);
        EXPECT_LE(on_disk, written);
        EXPECT_EQ(file.lines(), d);
        EXPECT_FALSE(std::filesystem::exists("MONTE.SAV"));
      }
    }
    EXPECT_TRUE(file.finish(count_of(file.lines(), "data set", "data sets")));
  }
  EXPECT_EQ(static_cast<long long>(std::filesystem::file_size("MONTE.SAV")), written);
  EXPECT_EQ(script.screen_lines(), (Lines{" Monte Carlo results written to MONTE.SAV (1000000 data sets)."}));
  EXPECT_TRUE(leftover_temporaries("MONTE.SAV").empty());
}

TEST_F(ResultFiles, ACommandCutShortKeepsTheRecordsOfThePartsDone) {
  // The file's end without finish(): as when an exception or the end of
  // input leaves the command. The parts (networks) that wrote records are
  // named; a part that wrote nothing is not; with no part's record (a header
  // alone) or no line set, nothing is kept; an earlier file becomes the
  // backup.
  struct Case {
    const char* what;
    bool line_set;
    std::vector<std::pair<int, std::string>> parts;  // number, records written
    bool earlier;
    std::vector<std::string> said;
    std::map<std::string, std::string> after;
  };
  const std::string holds = " PECK ended early; RANK-Results.Dat holds the records of ";
  const std::vector<Case> cases = {
      {"networks 1 to 3, the last cut before its record",
       true,
       {{1, "1 a\n"}, {2, "2 b\n2 c\n"}, {3, "3 d\n"}, {4, ""}},
       false,
       {holds + "networks 1 to 3."},
       {{"RANK-Results.Dat", "1 a\n2 b\n2 c\n3 d\n"}}},
      {"network 2 alone (network 1 wrote nothing)",
       true,
       {{1, ""}, {2, "2 b\n"}},
       false,
       {holds + "network 2."},
       {{"RANK-Results.Dat", "2 b\n"}}},
      {"over an earlier file",
       true,
       {{1, "1 a\n"}},
       true,
       {holds + "network 1."},
       {{"RANK-Results.Dat", "1 a\n"}, {"RANK-Results.BAK", "old\n"}}},
      {"no record", true, {{1, ""}}, true, {}, {{"RANK-Results.Dat", "old\n"}}},
      {"no line set", false, {{1, "1 a\n"}}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    if (c.earlier) write("RANK-Results.Dat", "old\n");
    ScriptConsole script;
    try {
      ResultFile file("RANK-Results.Dat", "Group results", "RANK-Results.BAK");
      if (c.line_set)
        file.if_cut_short([](const std::string& NAME, long long FIRST, long long LAST) {
          return "PECK ended early; " + NAME + " holds the records of " + span_of("network", "networks", FIRST, LAST) +
                 ".";
        });
      for (const auto& [part, records] : c.parts) {
        file.part_begins(part);
        file.out() << records;
      }
      throw std::runtime_error("cut");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(script.screen_lines(), c.said);
    EXPECT_EQ(script.log_lines(), c.said);
    EXPECT_EQ(entries(), c.after);  // and no temporary file left
  }
}

TEST_F(ResultFiles, AFileThatCannotBeWrittenWholeIsSaidAndLeftOut) {
  // A write that fails part way (as on a full disk): error 181 and the name
  // at the end; no file, no temporary.
  ScriptConsole script;
  {
    ResultFile file("RANK.Ind", "Individual scores");
    file.out() << "1 1 11 0.5\n";
    file.out().setstate(std::ios::badbit);
    file.out() << "lost\n";
    EXPECT_FALSE(file.finish(count_of(file.lines(), "record", "records")));
  }
  EXPECT_EQ(trimmed_lines(script.screen_lines()), trimmed_lines(Lines{E181, " RANK.Ind"}));
  EXPECT_TRUE(entries().empty());
}

TEST_F(ResultFiles, AnInterruptSaysWhereTheRecordsOfTheFinishedPartsAre) {
  // A run ended by Ctrl-C cannot give the file its name: the screen says
  // where the records are, and the temporary holds those of the parts done.
  int screen[2];
  ASSERT_EQ(pipe(screen), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(screen[1], STDOUT_FILENO);
    close(screen[0]);
    ResultFile file("RANK.Ind", "Individual scores");
    file.part_begins(1);
    file.out() << "1 1 11 0.5\n1 2 12 -0.5\n";
    file.part_begins(2);
    file.out() << "2 1 21 0.3\n";  // network 2 not done
    raise(SIGINT);
    _exit(0);  // not reached
  }
  close(screen[1]);
  std::string shown;
  char buffer[512];
  for (ssize_t n; (n = ::read(screen[0], buffer, sizeof buffer)) > 0;)
    shown.append(buffer, static_cast<std::size_t>(n));
  close(screen[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  const std::vector<std::string> left = leftover_temporaries("RANK.Ind");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(shown, " Interrupted: the records written so far to RANK.Ind are in " + left[0] + ".\n");
  EXPECT_EQ(read(left[0]), "1 1 11 0.5\n1 2 12 -0.5\n");
  EXPECT_FALSE(std::filesystem::exists("RANK.Ind"));

  // Without an open result file the signals are handled as before.
  struct sigaction before {
  }, after{};
  sigaction(SIGINT, nullptr, &before);
  {
    ResultFile file("RANK.Ind", "Individual scores");
    struct sigaction during {};
    sigaction(SIGINT, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(ResultFiles, AnInterruptBeforeAnyRecordLeavesNoTemporaryAndSaysNothing) {
  // A Monte Carlo run or a fit ended by a signal before a part wrote a record:
  // no line, and no temporary for the next load to list.
  struct Case {
    const char* what;
    void (*write)(ResultFile&);
  };
  const Case cases[] = {
      {"nothing written", [](ResultFile&) {}},
      {"a header, no part", [](ResultFile& f) { f.out() << "header\n"; }},
      {"a part begun without records", [](ResultFile& f) { f.part_begins(1); }},
      {"the first part's records not yet done", [](ResultFile& f) {
         f.part_begins(1);
         f.out() << "1 1 11 0.5\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int screen[2];
    ASSERT_EQ(pipe(screen), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(screen[1], STDOUT_FILENO);
      close(screen[0]);
      ResultFile file("RANK-Results.Dat", "Group results");
      c.write(file);
      raise(SIGINT);
      _exit(0);  // not reached
    }
    close(screen[1]);
    std::string shown;
    char buffer[512];
    for (ssize_t n; (n = ::read(screen[0], buffer, sizeof buffer)) > 0;)
      shown.append(buffer, static_cast<std::size_t>(n));
    close(screen[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(leftover_temporaries("RANK-Results.Dat").empty());
    EXPECT_FALSE(std::filesystem::exists("RANK-Results.Dat"));
  }
}

TEST(ResultFileSpans, OneOrFromTo) {
  EXPECT_EQ(span_of("network", "networks", 3, 3), "network 3");
  EXPECT_EQ(span_of("data set", "data sets", 1, 250), "data sets 1 to 250");
}

TEST(ResultFileCounts, SingularOnlyForOne) {
  EXPECT_EQ(count_of(0, "row", "rows"), "0 rows");
  EXPECT_EQ(count_of(1, "vertex", "vertices"), "1 vertex");
  EXPECT_EQ(count_of(1724, "row", "rows"), "1724 rows");
}

}  // namespace
}  // namespace kebo::testing
