#include "platform/files/private_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/write_steps.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo::write_steps {
namespace {

namespace fs = std::filesystem;

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
  void TearDown() override { close(dir_); }
  std::string path(const std::string& leaf) const { return (folder_.path() / leaf).string(); }
  static std::string text_of(const std::string& name) { return testing::text_of(name); }
  // The folders made in the test's folder.
  int folders() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder_.path())) n += e.is_directory();
    return n;
  }
  testing::TempFolder folder_{"private"};
  int dir_ = -1;
};

TEST_F(PrivateFolderTest, MadeBesideTheFileTheRunsOwnAndGoneWhenEmpty) {
  {
    PrivateFolder p;
    ASSERT_TRUE(p.make(dir_, folder_.path().string(), "data.dat"));
    struct stat st {};
    ASSERT_EQ(fstat(p.fd(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(temporary_of(fs::path(p.path()).filename().string(), "data.dat"));
    EXPECT_EQ(fs::path(p.path()).parent_path(), folder_.path());
  }
  EXPECT_EQ(folders(), 0);
  // Holding what it cannot let go without loss (a file's only name), it stays.
  {
    PrivateFolder p;
    ASSERT_TRUE(p.make(dir_, folder_.path().string(), "data.dat"));
    close(openat(p.fd(), "only", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    let_go(p.fd(), "only");
  }
  EXPECT_EQ(folders(), 1);
}

TEST_F(PrivateFolderTest, ARenameThatMovedSomethingElseIsUndone) {
  // The name held "old"; the entry in the private folder is the file meant
  // ("new"), or something put there in its place (a link to "secret"); the
  // name changed before the rename, or a free name taken meanwhile.
  struct Case {
    const char* what;
    bool name_held;          // data.dat held "old" when the write began
    bool swap_in_folder;     // the entry was replaced by a link to "secret" after its check
    bool name_changed;       // another program replaced data.dat before the rename
    Placed result;
    const char* data;        // data.dat afterwards ("" none)
  };
  const Case cases[] = {
      {"the file meant over the old", true, false, false, Placed::Done, "new\n"},
      {"the file meant where there was none", false, false, false, Placed::Done, "new\n"},
      {"a link moved in place of the old: taken back, the old given back", true, true, false, Placed::Foreign,
       "old\n"},
      {"a link moved where there was none: taken back", false, true, false, Placed::Foreign, ""},
      {"the name replaced before the rename: nothing moved", true, false, true, Placed::NameChanged, "theirs\n"},
      {"a free name taken meanwhile: nothing moved", false, false, true, Placed::NameChanged, "theirs\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
    std::ofstream(path("secret")) << "secret\n";
    if (c.name_held) std::ofstream(path("data.dat")) << "old\n";
    FileId was{};
    if (c.name_held) {
      ASSERT_TRUE(id_at(dir_, "data.dat", was));
    }
    {
      PrivateFolder p;
      ASSERT_TRUE(p.make(dir_, folder_.path().string(), "data.dat"));
      const int fd = openat(p.fd(), "data.dat", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "new\n", 4), 4);
      struct stat mine {};
      ASSERT_EQ(fstat(fd, &mine), 0);
      if (c.swap_in_folder) {
        unlinkat(p.fd(), "data.dat", 0);
        symlinkat(path("secret").c_str(), p.fd(), "data.dat");
      }
      if (c.name_changed) {
        std::ofstream(path("theirs")) << "theirs\n";
        fs::rename(path("theirs"), path("data.dat"));
      }
      EXPECT_EQ(place(p, "data.dat", id_of(mine), dir_, folder_.path().string(), "data.dat",
                      c.name_held ? &was : nullptr),
                c.result);
      // What was not moved is the caller's to remove, as the writer does.
      if (names_open_file(p.fd(), "data.dat", fd)) unlinkat(p.fd(), "data.dat", 0);
      close(fd);
    }
    if (*c.data == '\0') {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path("data.dat"))));
    } else {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("data.dat"))));
      EXPECT_EQ(text_of(path("data.dat")), c.data);
    }
    EXPECT_EQ(text_of(path("secret")), "secret\n");
    // Nothing is left: no private folder, no name kept aside.
    EXPECT_EQ(folders(), 0);
  }
}

// What another program does at a private folder's name right after it is
// made, before the run opens it: the first DISTURBED times, as HOW says.
enum class Disturb { Link, OthersFolder, Locked, NoDescriptor };
Disturb disturb_how = Disturb::Link;
int disturb_times = 0;
std::vector<std::string> made_names;  // every name the seam saw, in order
std::vector<int> held;                // descriptors the other program holds
rlimit saved_limit{};
bool limit_lowered = false;

void restore_limit() {
  if (limit_lowered) setrlimit(RLIMIT_NOFILE, &saved_limit);
  limit_lowered = false;
}

void disturbing_step(WriteStep step, int dir, const char* name) {
  if (step != WriteStep::FolderMade) return;
  made_names.push_back(name);
  restore_limit();
  if (static_cast<int>(made_names.size()) > disturb_times) return;
  switch (disturb_how) {
    case Disturb::Link:
      unlinkat(dir, name, AT_REMOVEDIR);
      symlinkat("/", dir, name);
      break;
    case Disturb::OthersFolder:
      // A folder another user owns, that others may write (made as root).
      unlinkat(dir, name, AT_REMOVEDIR);
      mkdirat(dir, name, 0777);
      fchownat(dir, name, 65534, 65534, 0);
      fchmodat(dir, name, 0777, 0);
      break;
    case Disturb::Locked: {
      const int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) held.push_back(fd);
      break;
    }
    case Disturb::NoDescriptor: {
      // Every descriptor but the one the run held back for the opening is
      // taken (too many files open): the lowest free descriptor becomes the
      // limit.
      const int probe = dup(0);
      if (probe < 0) break;
      close(probe);
      getrlimit(RLIMIT_NOFILE, &saved_limit);
      rlimit lowered = saved_limit;
      lowered.rlim_cur = static_cast<rlim_t>(probe);
      limit_lowered = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
      break;
    }
  }
}

// Another program's link or folder at the name, a lock another program
// holds on the folder made: another name is taken, and what is at the first
// name is neither changed nor removed, for it is not known to be the run's
// own (another user's folder keeps its mode; the locked one stays, and the
// next load lists it). Descriptors running out once the folder is made: it
// is opened all the same, on the descriptor held back for it, and taken.
struct DisturbedCase {
  const char* name;  // the row's name in the test's name
  const char* what;
  Disturb how;
  bool needs_root;  // the other program is another user
  bool first_taken;  // the first name made is the folder taken
};
const DisturbedCase DISTURBED_CASES[] = {
    {"Link", "a link put at the name", Disturb::Link, false, false},
    {"OthersFolder", "another user's folder put at the name", Disturb::OthersFolder, true, false},
    {"Locked", "the folder locked by another program", Disturb::Locked, false, false},
    {"NoDescriptor", "no descriptor left once the folder is made", Disturb::NoDescriptor, false, true},
};
void PrintTo(const DisturbedCase& c, std::ostream* out) { *out << c.name; }

class PrivateFolderDisturbed : public PrivateFolderTest, public ::testing::WithParamInterface<DisturbedCase> {};

TEST_P(PrivateFolderDisturbed, ANameDisturbedBetweenItsMakingAndItsOpeningIsLeftAndAnotherTried) {
  const DisturbedCase& c = GetParam();
  SCOPED_TRACE(c.what);
  // Run as an ordinary user, a folder put at the name is one of the user's
  // own: a change of the same user's, rightly taken.
  if (c.needs_root && geteuid() != 0) GTEST_SKIP() << "needs root, to put a folder of another user's at the name";
  made_names.clear();
  disturb_how = c.how;
  disturb_times = 1;
  FileCalls calls{};
  calls.after_step = disturbing_step;
  set_file_calls(calls);
  {
    PrivateFolder p;
    const bool made = p.make(dir_, folder_.path().string(), "data.dat");
    restore_limit();
    set_file_calls(FileCalls{});
    ASSERT_TRUE(made);
    ASSERT_EQ(made_names.size(), c.first_taken ? 1u : 2u);
    EXPECT_EQ(fs::path(p.path()).filename().string(), made_names.back());
    struct stat st {};
    ASSERT_EQ(fstat(p.fd(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  for (const int fd : held) close(fd);
  held.clear();
  // Afterwards: the first name as the other program left it; the run's own
  // folder gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(path(made_names.back()))));
  if (c.first_taken) return;
  struct stat first {};
  ASSERT_EQ(lstat(path(made_names[0]).c_str(), &first), 0);
  if (c.how == Disturb::OthersFolder) {
    EXPECT_EQ(first.st_uid, 65534u);
    EXPECT_EQ(first.st_mode & 07777, 0777u);
  }
}

INSTANTIATE_TEST_SUITE_P(EachDisturbance, PrivateFolderDisturbed, ::testing::ValuesIn(DISTURBED_CASES),
                         [](const ::testing::TestParamInfo<DisturbedCase>& row) { return std::string(row.param.name); });

TEST_F(PrivateFolderTest, WhenEveryNameTriedIsDisturbedTheCauseIsGiven) {
  made_names.clear();
  disturb_how = Disturb::Link;
  disturb_times = 1000;
  FileCalls calls{};
  calls.after_step = disturbing_step;
  set_file_calls(calls);
  PrivateFolder p;
  const bool made = p.make(dir_, folder_.path().string(), "data.dat");
  set_file_calls(FileCalls{});
  EXPECT_FALSE(made);
  EXPECT_EQ(p.why(), "another program put things of its own at the names tried");
  // A few names are tried, not a hundred.
  EXPECT_GE(made_names.size(), 2u);
  EXPECT_LE(made_names.size(), 10u);
}

}  // namespace
}  // namespace kebo::write_steps
