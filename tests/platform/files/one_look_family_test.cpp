// Writes of a name under changes another program makes right after the look
// at it, drawn at random: the name at depth 0 to 2, a file, a link to a file
// in another folder or nothing; a backup or none; and one change (a folder
// on the way or the link's target folder swapped for a link to a decoy
// folder, a file put at the name or removed, the link turned to the decoy,
// a file put at the backup's name). Whatever happens: the decoy folder keeps
// every file and byte and gets nothing; the new text is where the look
// judged or kept under a name of its own that the line gives; the earlier
// text is not lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_names.h"
#include "platform/files/whole_file.h"
#include "platform/files/write_outcome.h"
#include "support/after_look.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

using testing::text_of;

// Every entry under FOLDER (links not followed) with its bytes or link.
std::map<std::string, std::string> tree_of(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    const std::string key = fs::relative(e.path(), folder).string();
    if (e.is_symlink())
      tree[key] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      tree[key] = text_of(e.path());
    else
      tree[key] = "(folder)";
  }
  return tree;
}

enum class Form { Plain, Linked, None };
enum class Change { Nothing, TopFolder, OwnFolder, TargetFolder, FilePut, FileRemoved, LinkTurned, BackupPut };

void check_family(unsigned seed, int cases) {
  std::mt19937 draw(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draw); };
  set_after_resolve(testing::after_look_once);
  for (int k = 0; k < cases; ++k) {
    const int depth = uniform(0, 2);
    const Form form = static_cast<Form>(uniform(0, 2));
    const bool backup = uniform(0, 1) == 1;
    const bool older_backup = backup && uniform(0, 1) == 1;
    const bool relative_link = uniform(0, 1) == 1;
    std::vector<Change> possible = {Change::Nothing, Change::FilePut};
    if (depth >= 1) possible.push_back(Change::TopFolder);
    if (depth >= 2) possible.push_back(Change::OwnFolder);
    if (form != Form::None) possible.push_back(Change::FileRemoved);
    if (form == Form::Linked) {
      possible.push_back(Change::TargetFolder);
      possible.push_back(Change::LinkTurned);
    }
    if (backup) possible.push_back(Change::BackupPut);
    const Change change = possible[static_cast<std::size_t>(uniform(0, static_cast<int>(possible.size()) - 1))];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(k) + ": depth " + std::to_string(depth) +
                 ", form " + std::to_string(static_cast<int>(form)) + ", backup " + std::to_string(backup) +
                 ", change " + std::to_string(static_cast<int>(change)));

    testing::TempFolder here("one-look-family");
    // The name's folder F, the link's target folder T, and the decoy E,
    // which mirrors both with texts of its own.
    const std::vector<std::string> parts = {"p1", "p2"};
    fs::path F;
    for (int d = 0; d < depth; ++d) F /= parts[static_cast<std::size_t>(d)];
    if (!F.empty()) fs::create_directories(F);
    fs::create_directories("T");
    fs::create_directories("E" / F);
    fs::create_directories("E/T");
    std::ofstream("E" / F / "D.DAT") << "decoy data\n";
    std::ofstream("E" / F / "D.BAK") << "decoy backup\n";
    std::ofstream("E/T/file") << "decoy file\n";
    const fs::path name = F / "D.DAT";
    const fs::path backup_name = F / "D.BAK";
    if (form == Form::Plain) std::ofstream(name) << "old\n";
    if (form == Form::Linked) {
      std::ofstream("T/file") << "old\n";
      fs::path up;
      for (int d = 0; d < depth; ++d) up /= "..";
      fs::create_symlink(relative_link ? up / "T/file" : fs::absolute("T/file"), name);
    }
    if (older_backup) std::ofstream(backup_name) << "older\n";
    const std::map<std::string, std::string> decoy = tree_of("E");

    // Where the look's places are once the change is made.
    fs::path judged_folder = F, target_folder = "T";
    switch (change) {
      case Change::Nothing:
        break;
      case Change::TopFolder:
        judged_folder = fs::path("p1-old") / fs::relative(F, "p1");
        testing::change_after_look() = [] {
          fs::rename("p1", "p1-old");
          fs::create_directory_symlink(fs::absolute("E/p1"), "p1");
        };
        break;
      case Change::OwnFolder:
        judged_folder = "p1/p2-old";
        testing::change_after_look() = [] {
          fs::rename("p1/p2", "p1/p2-old");
          fs::create_directory_symlink(fs::absolute("E/p1/p2"), "p1/p2");
        };
        break;
      case Change::TargetFolder:
        target_folder = "T-old";
        testing::change_after_look() = [] {
          fs::rename("T", "T-old");
          fs::create_directory_symlink(fs::absolute("E/T"), "T");
        };
        break;
      case Change::FilePut:
        testing::change_after_look() = [name] {
          std::ofstream(name.string() + ".x") << "another's\n";
          fs::rename(name.string() + ".x", name);
        };
        break;
      case Change::FileRemoved:
        testing::change_after_look() = [name] { fs::remove(name); };
        break;
      case Change::LinkTurned:
        testing::change_after_look() = [name] {
          fs::create_symlink(fs::absolute("E/T/file"), name.string() + ".x");
          fs::rename(name.string() + ".x", name);
        };
        break;
      case Change::BackupPut:
        testing::change_after_look() = [backup_name] { std::ofstream(backup_name) << "another's backup\n"; };
        break;
    }
    const WriteReport r = write_whole(
        name.string(), [](std::ostream& out) { out << "new\n"; }, backup ? backup_name.string() : std::string());
    testing::change_after_look() = nullptr;

    // The decoy: every file and byte as it was, nothing made in it.
    EXPECT_EQ(tree_of("E"), decoy);
    const fs::path judged = form == Form::Linked ? target_folder / "file" : judged_folder / "D.DAT";
    if (r.done == WholeWrite::Done) {
      EXPECT_EQ(text_of(judged), "new\n");
      if (backup && form != Form::None) {
        EXPECT_EQ(text_of(judged_folder / "D.BAK"), "old\n");
      }
    } else {
      ASSERT_FALSE(r.kept.empty()) << static_cast<int>(r.done);
      EXPECT_EQ(text_of(r.kept), "new\n");
      const std::vector<std::string> lines = outcome_lines(r, Writer::DataFile);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(r.kept), std::string::npos) << lines[0];
      // The earlier text, where no other program took it away, is as it was.
      if (form != Form::None && change != Change::FilePut && change != Change::FileRemoved) {
        EXPECT_EQ(text_of(judged), "old\n");
      }
    }
    // A file another program put at the name is never replaced; where the
    // look found a file there, the text does not take its place.
    if (change == Change::FilePut) {
      EXPECT_EQ(text_of(name), "another's\n");
      if (form != Form::Linked) {
        EXPECT_NE(r.done, WholeWrite::Done);
      }
    }
    if (change == Change::FileRemoved && form == Form::Plain) {
      EXPECT_NE(r.done, WholeWrite::Done);
    }
    // A folder swapped after the look, or a link turned: the write goes
    // where the look judged.
    if (change == Change::TopFolder || change == Change::OwnFolder || change == Change::TargetFolder ||
        change == Change::LinkTurned || change == Change::Nothing) {
      EXPECT_EQ(r.done, WholeWrite::Done);
    }
  }
  set_after_resolve(nullptr);
}

TEST(OneLookFamily, WritesUnderChangesAfterTheLookDrawnAtRandom) { check_family(85, 240); }

// A second family, drawn after the code was final.
TEST(OneLookFamily, ASecondFamilyOfWritesUnderChanges) { check_family(64945, 300); }

}  // namespace
}  // namespace kebo
