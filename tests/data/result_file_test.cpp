#include "data/result_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/data_testing.h"
#include "platform/console.h"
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

TEST(ResultFileCounts, SingularOnlyForOne) {
  EXPECT_EQ(count_of(0, "row", "rows"), "0 rows");
  EXPECT_EQ(count_of(1, "vertex", "vertices"), "1 vertex");
  EXPECT_EQ(count_of(1724, "row", "rows"), "1724 rows");
}

}  // namespace
}  // namespace kebo::testing
