// No file the run makes or replaces can be read by a class of users (the
// group, the others) that could not read every file the run read; where
// every file read let a class read, the file keeps what it would have had.
#include "platform/files/source_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/new_file.h"
#include "platform/files/read_file.h"
#include "platform/files/whole_file.h"
#include "support/temp_folder.h"

namespace kebo::testing {
namespace {

mode_t mode_of(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
  return st.st_mode & 07777;
}

class Mask {
 public:
  explicit Mask(mode_t mask) : was_(umask(mask)) {}
  ~Mask() {
    umask(was_);
    forget_files_read();
  }
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;

 private:
  mode_t was_;
};

TEST(SourceMode, FilesMadeOrReplacedAreNoWiderThanEveryFileRead) {
  // A family of runs: a few files of random modes read, then a new file made
  // whole, a file of a random mode replaced, and a log made before the reads.
  TempFolder folder{"modes"};
  std::mt19937 random(92);
  const mode_t masks[] = {022, 002, 027, 077};
  for (int run = 0; run < 300; ++run) {
    const mode_t mask = masks[random() % 4];
    Mask m(mask);
    SCOPED_TRACE(run);
    for (const char* n : {"new.out", "old.out", "run.log"}) std::remove(n);
    NewFile log;
    ASSERT_EQ(log.create("run.log"), NewFileMade::Made);
    bool group_reads = true, others_read = true;
    const int reads = static_cast<int>(random() % 4);
    for (int i = 0; i < reads; ++i) {
      const std::string name = "in" + std::to_string(i);
      std::ofstream(name) << "1 2 3\n";
      const mode_t mode = 0400 | (random() & 0077);
      chmod(name.c_str(), mode);
      ReadFile in(name);
      ASSERT_TRUE(in.is_open());
      group_reads = group_reads && (mode & S_IRGRP) != 0;
      others_read = others_read && (mode & S_IROTH) != 0;
    }
    std::ofstream("old.out") << "old\n";
    const mode_t old_mode = 0600 | (random() & 0077);
    chmod("old.out", old_mode);
    ASSERT_EQ(write_whole("new.out", [](std::ostream& out) { out << "new\n"; }).done, WholeWrite::Done);
    ASSERT_EQ(write_whole("old.out", [](std::ostream& out) { out << "new\n"; }).done, WholeWrite::Done);
    const mode_t fresh = 0666 & ~mask;
    const struct {
      const char* name;
      mode_t would;  // what the file had without the rule
    } made[] = {{"new.out", fresh}, {"old.out", old_mode}, {"run.log", fresh}};
    for (const auto& f : made) {
      SCOPED_TRACE(f.name);
      const mode_t got = mode_of(f.name);
      EXPECT_EQ(got & S_IRWXU, f.would & S_IRWXU);  // the owner's bits stay
      EXPECT_EQ(got & S_IRWXG, group_reads ? f.would & S_IRWXG : 0);
      EXPECT_EQ(got & S_IRWXO, others_read ? f.would & S_IRWXO : 0);
    }
    log.close();
  }
}

}  // namespace
}  // namespace kebo::testing
