#include "data/result_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_testing.h"
#include "data/settings.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "support/ordinary_user.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

class ResultFiles : public DataFolder {
 protected:
  // The folder's entries other than the data file, with their texts (a
  // folder reads as "<folder>").
  // What each entry is, without reading through a link or a FIFO: "<folder>",
  // "<FIFO>", "-> target", or a file's text.
  static std::map<std::string, std::string> entries_here() {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      const std::string name = e.path().filename().string();
      if (e.is_symlink())
        out[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
      else if (e.is_directory())
        out[name] = "<folder>";
      else if (e.is_fifo())
        out[name] = "<FIFO>";
      else
        out[name] = read(name);
    }
    return out;
  }
  static std::map<std::string, std::string> entries() {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("."))
      out[e.path().filename().string()] = e.is_directory() ? "<folder>"
                                          : e.is_fifo()    ? "<fifo>"
                                                           : read(e.path().string());
    return out;
  }
};

const std::string E181 = numbered_line(181, "Unable to save file; it may be in use.");

// The six random characters of a kept text's name as "******".
std::string unrandom(std::string text) {
  for (std::size_t at = text.find(".kept-"); at != std::string::npos; at = text.find(".kept-", at + 1))
    for (std::size_t i = at + 6; i < at + 12 && i < text.size(); ++i) text[i] = '*';
  return text;
}
std::vector<std::string> unrandom(std::vector<std::string> lines) {
  for (std::string& line : lines) line = unrandom(line);
  return lines;
}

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
      {"a folder of that name",
       {{"out.dat", "<folder>"}},
       "",
       "",
       {E181, " out.dat", " out.dat is not a regular file (a folder); it is as it was."},
       {{"out.dat", "<folder>"}}},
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
  // alone) or no line set, nothing is kept. An earlier file is never lost:
  // with a backup name or without one it stays as it was and the records
  // take a name of their own; the line says which.
  struct Case {
    const char* what;
    const char* name;
    const char* backup;
    bool line_set;
    std::vector<std::pair<int, std::string>> parts;  // number, records written
    std::map<std::string, std::string> before;      // "<folder>" makes a folder
    std::vector<std::string> said;
    std::map<std::string, std::string> after;
  };
  const std::string cut = " PECK ended early; ";
  const std::vector<Case> cases = {
      {"networks 1 to 3, the last cut before its record",
       "RANK-Results.Dat",
       "RANK-Results.BAK",
       true,
       {{1, "1 a\n"}, {2, "2 b\n2 c\n"}, {3, "3 d\n"}, {4, ""}},
       {},
       {cut + "RANK-Results.Dat holds the records of networks 1 to 3."},
       {{"RANK-Results.Dat", "1 a\n2 b\n2 c\n3 d\n"}}},
      {"network 2 alone (network 1 wrote nothing)",
       "RANK-Results.Dat",
       "RANK-Results.BAK",
       true,
       {{1, ""}, {2, "2 b\n"}},
       {},
       {cut + "RANK-Results.Dat holds the records of network 2."},
       {{"RANK-Results.Dat", "2 b\n"}}},
      {"over an earlier file with a backup name: it stays whole, and so does its backup",
       "RANK-Results.Dat",
       "RANK-Results.BAK",
       true,
       {{1, "1 a\n"}},
       {{"RANK-Results.Dat", "old\n"}, {"RANK-Results.BAK", "older\n"}},
       {cut + "the records of network 1 are in RANK-Results.Dat.part; RANK-Results.Dat is as it was."},
       {{"RANK-Results.Dat", "old\n"}, {"RANK-Results.BAK", "older\n"}, {"RANK-Results.Dat.part", "1 a\n"}}},
      {"over an earlier file without a backup name: it stays whole",
       "RANK.Ind",
       "",
       true,
       {{1, "1 a\n"}, {2, "2 b\n"}, {3, ""}},
       {{"RANK.Ind", "84 records\n"}},
       {cut + "the records of networks 1 to 2 are in RANK.Ind.part; RANK.Ind is as it was."},
       {{"RANK.Ind", "84 records\n"}, {"RANK.Ind.part", "1 a\n2 b\n"}}},
      {"an earlier part is replaced, and the line says so",
       "RANK.Ind",
       "",
       true,
       {{1, "1 a\n"}},
       {{"RANK.Ind", "84 records\n"}, {"RANK.Ind.part", "an earlier part\n"}},
       {cut + "the records of network 1 are in RANK.Ind.part, replacing an earlier part; RANK.Ind is as it was."},
       {{"RANK.Ind", "84 records\n"}, {"RANK.Ind.part", "1 a\n"}}},
      {"a folder where the part would go: said, and the records kept under a name of their own",
       "RANK.Ind",
       "",
       true,
       {{1, "1 a\n"}},
       {{"RANK.Ind", "84 records\n"}, {"RANK.Ind.part", "<folder>"}},
       {" RANK.Ind.part is not a regular file (a folder); it is as it was.",
        cut + "the records of network 1 are in RANK.Ind.part.kept-******; RANK.Ind is as it was."},
       {{"RANK.Ind", "84 records\n"}, {"RANK.Ind.part", "<folder>"}, {"RANK.Ind.part.kept-******", "1 a\n"}}},
      {"a link where the part would go: likewise",
       "RANK.Ind",
       "",
       true,
       {{1, "1 a\n"}, {2, "2 b\n"}},
       {{"RANK.Ind", "84 records\n"}, {"other", "other\n"}, {"RANK.Ind.part", "<link to other>"}},
       {" RANK.Ind.part is a link; it is not written through.",
        cut + "the records of networks 1 to 2 are in RANK.Ind.part.kept-******; RANK.Ind is as it was."},
       {{"RANK.Ind", "84 records\n"},
        {"other", "other\n"},
        {"RANK.Ind.part", "other\n"},
        {"RANK.Ind.part.kept-******", "1 a\n2 b\n"}}},
      {"a FIFO where the part would go: likewise",
       "RANK.Ind",
       "",
       true,
       {{1, "1 a\n"}},
       {{"RANK.Ind", "84 records\n"}, {"RANK.Ind.part", "<fifo>"}},
       {" RANK.Ind.part is not a regular file (a FIFO); it is as it was.",
        cut + "the records of network 1 are in RANK.Ind.part.kept-******; RANK.Ind is as it was."},
       {{"RANK.Ind", "84 records\n"}, {"RANK.Ind.part", "<fifo>"}, {"RANK.Ind.part.kept-******", "1 a\n"}}},
      {"no record", "RANK-Results.Dat", "RANK-Results.BAK", true, {{1, ""}}, {{"RANK-Results.Dat", "old\n"}}, {},
       {{"RANK-Results.Dat", "old\n"}}},
      {"no record, no file", "RANK.Ind", "", true, {{1, ""}, {2, ""}}, {}, {}, {}},
      {"no line set", "RANK-Results.Dat", "RANK-Results.BAK", false, {{1, "1 a\n"}}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    for (const auto& [name, text] : c.before) {
      if (text == "<folder>")
        std::filesystem::create_directory(name);
      else if (text == "<fifo>")
        mkfifo(name.c_str(), 0600);
      else if (text.starts_with("<link to "))
        std::filesystem::create_symlink(text.substr(9, text.size() - 10), name);
      else
        write(name, text);
    }
    ScriptConsole script;
    try {
      ResultFile file(c.name, "Group results", c.backup);
      if (c.line_set) file.if_cut_short("PECK", "network", "networks");
      for (const auto& [part, records] : c.parts) {
        file.part_begins(part);
        file.out() << records;
      }
      throw std::runtime_error("cut");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(unrandom(trimmed_lines(script.screen_lines())), trimmed_lines(c.said));
    EXPECT_EQ(unrandom(trimmed_lines(script.log_lines())), trimmed_lines(c.said));
    std::map<std::string, std::string> after;
    for (const auto& [name, text] : entries()) after[unrandom(name)] = text;
    EXPECT_EQ(after, c.after);  // and no temporary file left
  }
}

TEST_F(ResultFiles, ACutShortFileBehindALinkKeepsItsPartBesideTheFileTheLinkLeadsTo) {
  // RANK.Ind is a link to an earlier whole file: that file stays as it was,
  // the link too, and the part lies beside the file, named in full.
  std::filesystem::create_directory("kept");
  write("kept/scores.Ind", "84 records\n");
  std::filesystem::create_symlink("kept/scores.Ind", "RANK.Ind");
  ScriptConsole script;
  try {
    ResultFile file("RANK.Ind", "Individual scores");
    file.if_cut_short("PECK", "network", "networks");
    file.part_begins(1);
    file.out() << "1 a\n";
    throw std::runtime_error("cut");
  } catch (const std::runtime_error&) {
  }
  const std::string part = (std::filesystem::canonical("kept") / "scores.Ind.part").string();
  EXPECT_EQ(script.screen_lines(),
            Lines{" PECK ended early; the records of network 1 are in " + part + "; RANK.Ind is as it was."});
  EXPECT_EQ(read(part), "1 a\n");
  EXPECT_EQ(read("kept/scores.Ind"), "84 records\n");
  EXPECT_TRUE(std::filesystem::is_symlink("RANK.Ind"));
  EXPECT_TRUE(leftover_temporaries_in("kept").empty());
}

// Runs BODY in a child process as an ordinary user (nobody) when the test
// runs as root, whose writes no file mode stops, else here; returns what BODY
// returned.
std::string as_ordinary_user(const std::function<std::string()>& body) {
  if (geteuid() != 0) return body();
  const testing::ChildSaid said = testing::in_child_as_ordinary_user([&body](std::string& text) {
    text = body();
    return 0;
  });
  return said.status == 0 ? said.text : "child failed: " + said.text;
}

TEST_F(ResultFiles, ANameThatCanTakeNoFileIsRefusedWhenTheCommandStarts) {
  // Each obstacle at the name: the refusal (error 181 and the name, or
  // MONTE.SAV's error 176) and what the name is, said once, as the file is
  // made; the records the command then makes go nowhere, and neither its end
  // nor a cut says more ("had no records" above all). The obstacle stays as
  // it was, and nothing is left beside it. (As root, the run is made by an
  // ordinary user, so that the read-only file is another user's.)
  struct Obstacle {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string is;  // the end of the line that says what the name is
  };
  const std::string kept = "; it is as it was.";
  const std::vector<Obstacle> obstacles = {
      {"a folder", [](const std::string& n) { std::filesystem::create_directory(n); }, " is not a regular file (a folder)" + kept},
      {"a FIFO", [](const std::string& n) { ASSERT_EQ(mkfifo(n.c_str(), 0666), 0); }, " is not a regular file (a FIFO)" + kept},
      {"a link to a device",
       [](const std::string& n) { std::filesystem::create_symlink("/dev/null", n); },
       " is not a regular file (a link to a device)" + kept},
      {"a link that leads nowhere",
       [](const std::string& n) { std::filesystem::create_symlink("nowhere", n); },
       " is not a regular file (a link that leads nowhere)" + kept},
      {"a loop of links",
       [](const std::string& n) {
         std::filesystem::create_symlink(n + ".loop", n);
         std::filesystem::create_symlink(n, n + ".loop");
       },
       " is not a regular file (a loop of links)" + kept},
      {"a read-only file",
       [](const std::string& n) {
         write(n, "old\n");
         std::filesystem::permissions(n, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
       },
       " may not be written (Permission denied)" + kept},
  };
  struct File {
    const char* name;
    const char* backup;
    int refusal;
  };
  const File files[] = {{"RANK-Results.Dat", "RANK-Results.BAK", 181}, {"RANK.Ind", "", 181}, {"MONTE.SAV", "", 176}};
  const std::string E176 = numbered_line(176, "MONTE.SAV file could not be opened.  Results not saved.");
  for (const Obstacle& o : obstacles) {
    for (const File& f : files) {
      for (const bool cut : {false, true}) {
        SCOPED_TRACE(std::string(o.what) + " at " + f.name + (cut ? ", cut short" : ", finished"));
        for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
        std::filesystem::permissions(".", std::filesystem::perms::all);  // the ordinary user may make files here
        o.make(f.name);
        const std::map<std::string, std::string> before = entries_here();
        const std::string said = as_ordinary_user([&] {
          // (What goes wrong is told in the text returned: the child's own
          // checks would not reach the test.)
          ScriptConsole script;
          std::string wrong;
          try {
            ResultFile file(f.name, "Results", f.backup, f.refusal);
            file.if_cut_short("PECK", "network", "networks");
            if (file.is_open()) wrong += "open!";
            file.part_begins(1);
            file.out() << "1 a\n1 b\n";
            file.part_begins(2);
            if (cut) throw std::runtime_error("cut");
            if (file.finish(count_of(2, "record", "records"), /*keep_when_empty=*/true)) wrong += "written!";
          } catch (const std::runtime_error&) {
          }
          return wrong + script.screen_text() + "|" + script.log_text();
        });
        const std::string name = f.name;
        const std::string lines = f.refusal == 181 ? E181 + "\n " + name + "\n " + name + o.is + "\n"
                                                   : E176 + "\n " + name + o.is + "\n";
        EXPECT_EQ(said, lines + "|" + lines);
        EXPECT_EQ(entries_here(), before);  // and nothing beside it
      }
    }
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

// Another program's hand at the temporary's name, once its records are
// written: a symbolic link to "other" put in its place.
void link_in_place_of_temporary(WriteStep step, int dir, const char* name) {
  if (step != WriteStep::Temporary) return;
  unlinkat(dir, name, 0);
  symlinkat("other", dir, name);
}

TEST_F(ResultFiles, TheLineNamesTheFileWrittenThroughALinkAndWhereDisturbedRecordsAreKept) {
  // A result file's name that is a link to a file: written through, and the
  // line names the file written and the link.
  write("out.txt", "an earlier permutation\n");
  std::filesystem::create_symlink("out.txt", "QAP--1.DAT");
  {
    ScriptConsole script;
    EXPECT_TRUE(write_result_file(
        "QAP--1.DAT", [](std::ostream& out) { out << "1 1 2\n2 2 1\n"; }, "Permutation 1",
        count_of(2, "record", "records")));
    EXPECT_EQ(script.log_lines(), Lines{" Permutation 1 written to out.txt through the link QAP--1.DAT (2 records), "
                                        "replacing the earlier file of that name."});
    EXPECT_EQ(read("out.txt"), "1 1 2\n2 2 1\n");
    EXPECT_TRUE(std::filesystem::is_symlink("QAP--1.DAT"));
  }
  // Another program changes the temporary's name before it takes the file's
  // name: not written, and the line says where the records are.
  write("other", "another program's\n");
  FileCalls calls{};
  calls.after_step = link_in_place_of_temporary;
  set_file_calls(calls);
  ScriptConsole script;
  {
    ResultFile file("RANK.Ind", "Individual scores");
    file.out() << "1 1 11 0.5\n";
    EXPECT_FALSE(file.finish(count_of(file.lines(), "record", "records")));
  }
  set_file_calls(FileCalls{});
  const std::vector<std::string> kept = kept_texts("RANK.Ind");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read(kept[0]), "1 1 11 0.5\n");
  EXPECT_EQ(trimmed_lines(script.log_lines()),
            trimmed_lines(Lines{E181, " RANK.Ind",
                                " Not saved: RANK.Ind was changed by another program during the save; the new text is "
                                "in " + kept[0] + "."}));
  EXPECT_FALSE(std::filesystem::exists("RANK.Ind"));
  EXPECT_EQ(read("other"), "another program's\n");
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

TEST_F(ResultFiles, AnotherUsersLinkAtANameTheRunWritesIsNotFollowed) {
  // As root in a folder another user (nobody) owns, whose links at KEBO.STS
  // and at a result file's name lead to root's files outside it: neither
  // target is written, one line names each link and where it leads, and the
  // text (the records) is kept under a name of the run's own, which the line
  // gives. A link of the folder's owner to a file of its own is written
  // through, as the system's protected links allow. (Skipped unless run as
  // root: only root writes where another user's links are.)
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act in another user's folder";
  constexpr uid_t NOBODY = 65534;
  std::filesystem::create_directory("run");
  write("roots-settings", "root's own settings\n");
  write("roots-results", "root's own results\n");
  const std::string settings_target = std::filesystem::absolute("roots-settings").string();
  const std::string results_target = std::filesystem::absolute("roots-results").string();
  std::filesystem::create_symlink(settings_target, "run/KEBO.STS");
  std::filesystem::create_symlink(results_target, "run/RANK-Results.Dat");
  write("run/nobodys.Ind", "nobody's earlier file\n");
  std::filesystem::create_symlink("nobodys.Ind", "run/RANK.Ind");
  for (const char* name : {"run", "run/KEBO.STS", "run/RANK-Results.Dat", "run/nobodys.Ind", "run/RANK.Ind"})
    ASSERT_EQ(lchown(name, NOBODY, NOBODY), 0) << name;
  std::filesystem::current_path("run");
  ScriptConsole script;
  SAVESETS();
  {
    // As PECK writes its group results: records as they are made.
    ResultFile results("RANK-Results.Dat", "Group results", "RANK-Results.BAK");
    results.out() << "1 record\n";
    EXPECT_FALSE(results.finish("1 record"));
  }
  EXPECT_TRUE(write_result_file(
      "RANK.Ind", [](std::ostream& out) { out << "scores\n"; }, "Person scores", "1 row"));
  std::filesystem::current_path("..");
  EXPECT_EQ(read("roots-settings"), "root's own settings\n");
  EXPECT_EQ(read("roots-results"), "root's own results\n");
  EXPECT_EQ(read("run/nobodys.Ind"), "scores\n");
  const std::vector<std::string> settings_kept = kept_texts("run/KEBO.STS");
  const std::vector<std::string> results_kept = kept_texts("run/RANK-Results.Dat");
  ASSERT_EQ(settings_kept.size(), 1u);
  ASSERT_EQ(results_kept.size(), 1u);
  EXPECT_EQ(read(results_kept[0]), "1 record\n");
  EXPECT_NE(read(settings_kept[0]).find("\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("run/RANK-Results.BAK"));
  const std::string kept_settings = std::filesystem::path(settings_kept[0]).filename().string();
  const std::string kept_results = std::filesystem::path(results_kept[0]).filename().string();
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{
                " KEBO.STS is a link of another user's (to " + settings_target +
                    "); it is not written through, and the new text is in " + kept_settings + ".",
                " Group results written to " + kept_results +
                    " (1 record): RANK-Results.Dat is a link of another user's (to " + results_target +
                    "); it is not written through.",
                " Person scores written to nobodys.Ind through the link RANK.Ind (1 row), replacing the earlier file "
                "of that name."}));
}

}  // namespace
}  // namespace kebo::testing
