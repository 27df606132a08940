#include "platform/files/file_names.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/read_file.h"
#include "platform/files/typed_names.h"
#include "platform/files/whole_file.h"
#include "platform/files/write_outcome.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

class FileNamesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& leaf) const { return (folder_.path() / leaf).string(); }
  testing::TempFolder folder_{"files"};
};

// A name of exactly LENGTH bytes that leads to LEAF of the current folder:
// LEAF behind as many "./" as it takes (one of them "//" for an odd rest).
std::string name_of_length(std::size_t length, const std::string& leaf) {
  std::string name = leaf;
  while (name.size() + 2 <= length) name = "./" + name;
  if (name.size() < length) name.insert(0, ".//").erase(3, 2);
  return name;
}

std::vector<std::string> names_here() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileNamesTest, TheLookAgreesWithTheSystemOnEveryName) {
  // What one look at a name finds is what stat(2) finds for the same name:
  // a file, a folder, or the very error the system gives, and a write of a
  // name the system would not make makes nothing. A name that ends in "/"
  // or "/." names a folder; a name of PATH_MAX bytes or more is looked at
  // by nothing.
  std::ofstream("file") << "the file\n";
  fs::create_directory("dir");
  std::ofstream("dir/inner") << "inner\n";
  fs::create_symlink("file", "lnk");
  fs::create_symlink("dir", "dlnk");
  fs::create_symlink("nothing", "dangling");
  fs::create_symlink("file/", "slashed");
  const std::string long_leaf(NAME_MAX + 1, 'x');
  const std::string names[] = {
      "file", "file/", "file/.", "file//", "file/./", "file/..", "file/new.txt", "lnk", "lnk/", "lnk/.",
      "dir", "dir/", "dir/.", "dir/inner", "dir/inner/", "dlnk", "dlnk/", "dlnk/.", "dlnk/inner", "dlnk/inner/",
      "new.txt", "new.txt/", "new.txt/.", "nodir/new.txt", "dangling", "dangling/", "slashed", "slashed/",
      long_leaf, name_of_length(PATH_MAX - 1, "file"), name_of_length(PATH_MAX - 1, "dir/inner"),
      name_of_length(PATH_MAX, "file"), name_of_length(4548, "file"), name_of_length(4548, "new.txt"),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size() > 60 ? name.substr(name.size() - 40) + " (" + std::to_string(name.size()) + " bytes)"
                                   : name);
    // What the system says for the name.
    struct stat st {}, lst {};
    const bool there = stat(name.c_str(), &st) == 0;
    const int err = there ? 0 : errno;
    const bool is_link = !there && err != ENAMETOOLONG && lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    const int made = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool makeable = made >= 0;
    if (makeable) {
      close(made);
      unlink(name.c_str());
    }
    // What one look says.
    const ResolvedName look = resolve_name(name);
    if (there && S_ISREG(st.st_mode)) {
      EXPECT_EQ(look.kind(), WrittenFile::Kind::File);
      EXPECT_EQ(look.file_st().st_ino, st.st_ino);
    } else if (there) {
      ASSERT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(look.kind(), WrittenFile::Kind::NotAFile);
      EXPECT_EQ(look.shape(), Shape::Folder);
    } else if (makeable) {
      EXPECT_EQ(look.kind(), WrittenFile::Kind::None);
    } else if (is_link) {
      // A link that leads to no file is never read or written through.
      EXPECT_EQ(look.kind(), WrittenFile::Kind::NotAFile);
      EXPECT_EQ(look.shape(), Shape::LeadsNowhere);
    } else {
      EXPECT_EQ(look.kind(), WrittenFile::Kind::Failed);
      EXPECT_EQ(look.found().error, err) << std::strerror(look.found().error) << " where the system says "
                                         << std::strerror(err);
      // A reader on the look says the system's own cause.
      ReadFile in;
      EXPECT_NE(in.open(look), ReadOpen::Opened);
      EXPECT_EQ(in.why(), std::strerror(err));
    }
    if (!there) {
      // A write of the name makes a file only where the system would.
      const std::vector<std::string> before = names_here();
      const WriteReport report = write_whole(name, [](std::ostream& out) { out << "written\n"; });
      EXPECT_EQ(report.done == WholeWrite::Done, makeable);
      if (report.done == WholeWrite::Done) unlink(name.c_str());
      EXPECT_EQ(names_here(), before);
    }
  }
}

TEST(FileNames, EachShapeIsWordedAsTheLinesSayIt) {
  // The wording of what a name is, as the refusal lines of readers and
  // writers print it, with and without the link that led to it.
  struct Row {
    Shape shape;
    const char* plain;   // the name itself is it
    const char* linked;  // a link led to it
  };
  const Row rows[] = {
      {Shape::None, "", ""},
      {Shape::Folder, "a folder", "a link to a folder"},
      {Shape::Fifo, "a FIFO", "a link to a FIFO"},
      {Shape::CharDevice, "a device", "a link to a device"},
      {Shape::BlockDevice, "a device", "a link to a device"},
      {Shape::Socket, "a socket", "a link to a socket"},
      {Shape::Other, "not a regular file", "a link to not a regular file"},
      {Shape::LeadsNowhere, "a link that leads nowhere", "a link that leads nowhere"},
      {Shape::LinkLoop, "a loop of links", "a loop of links"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.plain);
    EXPECT_EQ(shape_wording(r.shape, false), r.plain);
    EXPECT_EQ(shape_wording(r.shape, true), r.linked);
  }
}

// Makes a socket file of NAME (short enough for a socket's address).
bool make_socket(const std::string& name) {
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  if (sock < 0) return false;
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  std::strncpy(at.sun_path, name.c_str(), sizeof at.sun_path - 1);
  const bool made = bind(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
  close(sock);
  return made;
}

TEST_F(FileNamesTest, TheLookTellsWhatEachNameIsAndTheLinesSayIt) {
  // Each kind of thing that is no regular file, at the name itself and at
  // the end of a link: what the look finds, what a reader says (the thing
  // itself) and what a writer's refusal says (the link named as such).
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  fs::create_directory("folder");
  ASSERT_TRUE(make_socket("sock"));
  fs::create_symlink("pipe", "to_pipe");
  fs::create_symlink("folder", "to_folder");
  fs::create_symlink("folder/", "to_folder_slash");  // the link's own text names a folder
  fs::create_symlink("/dev/null", "to_null");
  fs::create_symlink("sock", "to_sock");
  fs::create_symlink("gone/x", "nowhere");
  fs::create_symlink("loop_b", "loop_a");
  fs::create_symlink("loop_a", "loop_b");
  // A block device where one may be made (root, and a system that lets it).
  const bool block = mknod("disk", S_IFBLK | 0600, makedev(7, 0)) == 0;
  if (block) fs::create_symlink("disk", "to_disk");
  struct Case {
    const char* name;
    Shape shape;
    bool linked;
    const char* read;   // ReadFile's why()
    const char* write;  // refusal_line
  };
  std::vector<Case> cases = {
      {"folder", Shape::Folder, false, "a folder", "folder is not a regular file (a folder); it is as it was."},
      {"to_folder", Shape::Folder, true, "a folder",
       "to_folder is not a regular file (a link to a folder); it is as it was."},
      {"to_folder_slash", Shape::Folder, true, "a folder",
       "to_folder_slash is not a regular file (a link to a folder); it is as it was."},
      {"folder/", Shape::Folder, false, "a folder", "folder/ is not a regular file (a folder); it is as it was."},
      {"pipe", Shape::Fifo, false, "a FIFO", "pipe is not a regular file (a FIFO); it is as it was."},
      {"to_pipe", Shape::Fifo, true, "a FIFO", "to_pipe is not a regular file (a link to a FIFO); it is as it was."},
      {"/dev/null", Shape::CharDevice, false, "a device",
       "/dev/null is not a regular file (a device); it is as it was."},
      {"to_null", Shape::CharDevice, true, "a device",
       "to_null is not a regular file (a link to a device); it is as it was."},
      {"sock", Shape::Socket, false, "a socket", "sock is not a regular file (a socket); it is as it was."},
      {"to_sock", Shape::Socket, true, "a socket",
       "to_sock is not a regular file (a link to a socket); it is as it was."},
      {"nowhere", Shape::LeadsNowhere, true, "a link that leads nowhere",
       "nowhere is not a regular file (a link that leads nowhere); it is as it was."},
      {"loop_a", Shape::LinkLoop, true, "a loop of links",
       "loop_a is not a regular file (a loop of links); it is as it was."},
  };
  if (block) {
    cases.push_back({"disk", Shape::BlockDevice, false, "a device",
                     "disk is not a regular file (a device); it is as it was."});
    cases.push_back({"to_disk", Shape::BlockDevice, true, "a device",
                     "to_disk is not a regular file (a link to a device); it is as it was."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResolvedName look = resolve_name(c.name);
    ASSERT_EQ(look.kind(), WrittenFile::Kind::NotAFile);
    EXPECT_EQ(look.shape(), c.shape);
    EXPECT_EQ(look.shape_linked(), c.linked);
    EXPECT_EQ(look.names_a_file(),
              c.shape != Shape::Folder && c.shape != Shape::LeadsNowhere && c.shape != Shape::LinkLoop);
    ReadFile in;
    EXPECT_EQ(in.open(c.name), ReadOpen::NotAFile);
    EXPECT_EQ(in.why(), c.read);
    EXPECT_EQ(refusal_line(look), c.write);
  }
}

// What a name is that holds no file, drawn at random: a folder, a FIFO, the
// system's /dev/null, a socket, nothing, or a loop of two links, reached
// through a chain of 0 to 3 links (each in the case's folder or a folder
// below it, relative or absolute), the name given plain, through "./" or
// the folder below, and a folder's name ending in "/" at times. The look
// agrees with the system's own calls on the name: stat(2)'s kind or error
// (ELOOP a loop, ENOENT a link that leads nowhere) and lstat(2)'s link at
// the name itself; a reader says the thing, a writer's refusal names the
// link too, and a typed name's check of a file agrees.
void check_shapes(unsigned seed, int cases) {
  std::mt19937 draw(seed);
  auto pick = [&draw](int n) { return std::uniform_int_distribution<int>(0, n - 1)(draw); };
  enum End { Folder, Fifo, Device, Socket, Nothing, Loop };
  testing::TempFolder folder("shapes");
  for (int k = 0; k < cases; ++k) {
    const End end = static_cast<End>(pick(6));
    const int links = end == Nothing ? 1 + pick(3) : pick(4);
    const std::string here = "c" + std::to_string(k);
    fs::create_directories(here + "/s");
    auto place = [&](const std::string& leaf) { return here + (pick(2) == 0 ? "/" : "/s/") + leaf; };
    std::string at = end == Device ? "/dev/null" : place("end");
    switch (end) {
      case Folder: fs::create_directory(at); break;
      case Fifo: ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); break;
      case Socket: ASSERT_TRUE(make_socket(at)); break;
      case Loop: {
        const std::string other = place("other");
        fs::create_symlink(fs::absolute(other), at);
        fs::create_symlink(fs::absolute(at), other);
        break;
      }
      case Device: case Nothing: break;
    }
    for (int l = 0; l < links; ++l) {
      const std::string link = place("l" + std::to_string(l));
      const fs::path to = pick(2) == 0 || at.starts_with('/') ? fs::absolute(at)
                                                                : fs::path(at).lexically_relative(fs::path(link).parent_path());
      fs::create_symlink(to, link);
      at = link;
    }
    std::string name = at;
    if (!name.starts_with('/') && pick(3) == 0) name = "./" + name;
    if (end == Folder && pick(3) == 0) name += "/";
    SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(k) + ": " + name + ", end " +
                 std::to_string(end) + ", links " + std::to_string(links));
    // The system's own word on the name.
    struct stat st {}, lst {};
    const int err = stat(name.c_str(), &st) == 0 ? 0 : errno;
    const bool own_link = !name.ends_with('/') && lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    std::string thing;
    Shape shape = Shape::None;
    if (err == ELOOP) {
      shape = Shape::LinkLoop, thing = "a loop of links";
    } else if (err == ENOENT) {
      shape = Shape::LeadsNowhere, thing = "a link that leads nowhere";
    } else if (err == 0 && S_ISDIR(st.st_mode)) {
      shape = Shape::Folder, thing = "a folder";
    } else if (err == 0 && S_ISFIFO(st.st_mode)) {
      shape = Shape::Fifo, thing = "a FIFO";
    } else if (err == 0 && S_ISCHR(st.st_mode)) {
      shape = Shape::CharDevice, thing = "a device";
    } else if (err == 0 && S_ISSOCK(st.st_mode)) {
      shape = Shape::Socket, thing = "a socket";
    }
    ASSERT_NE(shape, Shape::None) << std::strerror(err);
    const bool through_link = own_link && shape != Shape::LinkLoop && shape != Shape::LeadsNowhere;
    const ResolvedName look = resolve_name(name);
    ASSERT_EQ(look.kind(), WrittenFile::Kind::NotAFile);
    EXPECT_EQ(look.shape(), shape);
    EXPECT_EQ(look.shape_linked(), own_link);
    ReadFile in;
    EXPECT_EQ(in.open(name), ReadOpen::NotAFile);
    EXPECT_EQ(in.why(), thing);
    EXPECT_EQ(refusal_line(look),
              name + " is not a regular file (" + (through_link ? "a link to " : "") + thing + "); it is as it was.");
    EXPECT_EQ(look.names_a_file(), file_exists(name));
  }
}

TEST(FileNames, WhatANameIsDrawnAtRandomIsWhatTheSystemSays) { check_shapes(2718, 300); }

// Drawn once the code was final.
TEST(FileNames, ASecondFamilyOfNamesDrawnAtRandom) { check_shapes(63833, 300); }

TEST(FileNames, NamesBuiltFromDataKeepOnlySafeCharacters) {
  EXPECT_EQ(safe_file_part("AGE-2_x.v"), "AGE-2_x.v");
  EXPECT_EQ(safe_file_part("../a b;rm"), ".._a_b_rm");
  EXPECT_EQ(safe_file_part("x/y*z"), "x_y_z");
}

}  // namespace
}  // namespace kebo
