#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/write_steps.h"
#include "support/temp_folder.h"

namespace kebo::write_steps {
namespace {

namespace fs = std::filesystem;

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
  void TearDown() override { close(dir_); }
  std::string path(const std::string& leaf) const { return (folder_.path() / leaf).string(); }
  static std::string text_of(const std::string& name) {
    std::ifstream in(name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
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

}  // namespace
}  // namespace kebo::write_steps
