// A write that fails for a want of the run's own (no descriptor left) or of
// the file system's (neither a rename that keeps a name in use nor hard
// links) is said with the system's cause, never as another program's change,
// and "was not made" only where no file had the name.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_names.h"
#include "platform/files/typed_names.h"
#include "platform/files/whole_file.h"
#include "platform/files/write_outcome.h"
#include "platform/files/write_steps.h"
#include "support/few_descriptors.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

using testing::text_of;

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The names of the folder but the ones a write leaves only while it runs.
std::vector<std::string> names_here() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FailureCauses, DescriptorsRunningOutAreSaidWithTheirCauseAtEveryStepOfASave) {
  // SAVE's write of a data file the run read (its identity given), in a
  // folder below the current one, with its backup: from enough descriptors
  // down to none, so that the look, the lock-free temporary, the private
  // folder and the backup each run out in turn. (From many to few: the
  // first writes are whole.)
  TempFolder folder{"causes"};
  fs::create_directory("f");
  int done = 0, refused = 0;
  for (int free = 14; free >= 0; --free) {
    SCOPED_TRACE(free);
    for (const auto& e : fs::directory_iterator("f")) fs::remove_all(e.path());
    std::ofstream("f/d.dat") << "old\n";
    const FileIdentity read = file_identity(resolve_name("f/d.dat"));
    ASSERT_TRUE(read.known);
    WriteReport r;
    {
      FewDescriptors few(free);
      r = write_whole("f/d.dat", [](std::ostream& out) { out << "new\n"; }, "f/d.BAK", &read);
    }
    const std::string said = joined(outcome_lines(r, Writer::DataFile));
    if (r.done == WholeWrite::Done) {
      ++done;
      EXPECT_EQ(text_of("f/d.dat"), "new\n");
      EXPECT_EQ(text_of("f/d.BAK"), "old\n");
      continue;
    }
    ++refused;
    EXPECT_EQ(text_of("f/d.dat"), "old\n");
    EXPECT_NE(said.find("Too many open files"), std::string::npos) << said;
    EXPECT_EQ(said.find("changed by another program"), std::string::npos) << said;
    EXPECT_EQ(said.find("no longer"), std::string::npos) << said;
    EXPECT_EQ(said.find("was not made"), std::string::npos) << said;  // the file is there
    // Nothing of the write is left beside it but a text it says it kept.
    for (const std::string& n : names_here()) EXPECT_TRUE(n == "f") << n;
    for (const auto& e : fs::directory_iterator("f")) {
      const std::string n = e.path().filename().string();
      EXPECT_TRUE(n == "d.dat" || n == "d.BAK" || said.find(n) != std::string::npos) << n << "\n" << said;
    }
  }
  // Both ends of the range were met.
  EXPECT_GT(done, 0);
  EXPECT_GT(refused, 0);
}

TEST(FailureCauses, AFailedLookIsNoChangeOfTheFolder) {
  // A look that could not open the name's folder (no descriptor left) is
  // no sign that the folder was replaced; one whose folder is gone is.
  TempFolder folder{"causes"};
  fs::create_directory("f");
  std::ofstream("f/d.dat") << "old\n";
  const FileIdentity read = file_identity(resolve_name("f/d.dat"));
  std::string without_descriptors;
  bool found_without = true;
  int found_error = 0;
  {
    FewDescriptors few(1);  // the start folder only: the walk stops at f
    const ResolvedName look = resolve_name("f/d.dat");
    EXPECT_EQ(look.kind(), WrittenFile::Kind::Failed);
    EXPECT_EQ(look.found().error, EMFILE);
    EXPECT_TRUE(look_failed_itself(look));
    without_descriptors = moved_since(read, look);
    found_without = find_file("f/d.dat", &found_error).has_value();
  }
  EXPECT_EQ(without_descriptors, "");
  // Nothing found, and why: not that no file has the name.
  EXPECT_FALSE(found_without);
  EXPECT_EQ(found_error, EMFILE);
  int missing_error = -1;
  EXPECT_FALSE(find_file("f/none.dat", &missing_error).has_value());
  EXPECT_EQ(missing_error, 0);
  fs::rename("f", "g");
  const ResolvedName gone = resolve_name("f/d.dat");
  EXPECT_FALSE(look_failed_itself(gone));
  EXPECT_EQ(moved_since(read, gone), "its folder is no longer the one it was read from");
}

// A file system with neither renameat2's RENAME_NOREPLACE nor hard links.
int no_noreplace(int, const char*, int, const char*) {
  errno = EINVAL;
  return -1;
}
int no_links(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

TEST(FailureCauses, AFileSystemWithoutTheRenameOrLinksIsSaidWithItsCause) {
  // A data file with and without a backup before, and a new one: nothing
  // changes, and the line says why.
  struct Case {
    const char* what;
    bool file, older_backup;
    const char* line;
  };
  const Case cases[] = {
      {"a file, no backup before", true, false,
       "Not saved: d.dat and d.BAK are as they were (Operation not permitted)."},
      {"a file and an older backup", true, true,
       "Not saved: d.dat and d.BAK are as they were (Operation not permitted)."},
      {"a new file", false, false, "Not saved: d.dat was not made (Operation not permitted)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder{"causes"};
    if (c.file) std::ofstream("d.dat") << "old\n";
    if (c.older_backup) std::ofstream("d.BAK") << "older\n";
    const std::vector<std::string> before = names_here();
    FileCalls calls;
    calls.rename_no_replace = no_noreplace;
    calls.link = no_links;
    const FileCalls was = set_file_calls(calls);
    const WriteReport r =
        write_whole("d.dat", [](std::ostream& out) { out << "new\n"; }, c.file ? "d.BAK" : "");
    set_file_calls(was);
    EXPECT_NE(r.done, WholeWrite::Done);
    EXPECT_EQ(outcome_lines(r, Writer::DataFile), std::vector<std::string>{c.line});
    EXPECT_EQ(names_here(), before);
    if (c.file) {
      EXPECT_EQ(text_of("d.dat"), "old\n");
    }
    if (c.older_backup) {
      EXPECT_EQ(text_of("d.BAK"), "older\n");
    }
  }
}

}  // namespace
}  // namespace kebo::testing
