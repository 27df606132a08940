// One look at a name (resolve_name) and the steps that act on it: the rule
// another user's links are judged by, and a seam right after the look at
// which another program swaps a folder or a link, as it might between the
// look and the write. What the look judged is what is written, and nothing
// is made through the swapped name.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_lock.h"
#include "platform/files/file_names.h"
#include "platform/files/leftovers.h"
#include "platform/files/read_file.h"
#include "platform/files/typed_names.h"
#include "platform/files/source_mode.h"
#include "platform/files/whole_file.h"
#include "platform/files/write_outcome.h"
#include "platform/files/write_steps.h"
#include "support/after_look.h"
#include "support/file_text.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;

using testing::text_of;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class OneLook : public ::testing::Test {
 protected:
  void SetUp() override {
    set_after_resolve(testing::after_look_once);
    forget_files_read();  // what earlier tests read gives these writes nothing
  }
  void TearDown() override {
    set_after_resolve(nullptr);
    testing::change_after_look() = nullptr;
  }
  testing::TempFolder folder_{"one-look"};
};

struct stat status_of(uid_t uid, mode_t mode) {
  struct stat st {};
  st.st_uid = uid;
  st.st_mode = mode;
  return st;
}

TEST(LinkRule, AnotherUsersLinkIsFollowedOnlyAsProtectedLinksWouldAndToAFileOfItsOwn) {
  // The rule on its own, for a run of the running user's (U) and another
  // user (O) and a third (T). Expected values are the system's
  // protected-links rule (fs.protected_symlinks: in a sticky folder
  // writable by all, a link is followed only when its owner is the
  // follower or the folder's owner) with the one further condition that
  // another user's link leads to a file of its own owner.
  const uid_t U = geteuid(), O = U + 1000, T = U + 2000;
  struct Case {
    const char* what;
    uid_t link_owner;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t target_owner;
    bool followed;
  };
  const Case cases[] = {
      {"own link, own file", U, S_IFDIR | 0755, U, U, true},
      {"own link to another user's file", U, S_IFDIR | 0755, U, O, true},
      {"own link in a shared folder to another user's file", U, S_IFDIR | 01777, T, O, true},
      {"other's link to its own file, its folder", O, S_IFDIR | 0755, O, O, true},
      {"other's link to its own file, a plain folder of a third", O, S_IFDIR | 0777, T, O, true},
      {"other's link to the running user's file", O, S_IFDIR | 0755, O, U, false},
      {"other's link to a third user's file", O, S_IFDIR | 0755, O, T, false},
      {"other's link to its own file, shared folder of a third", O, S_IFDIR | 01777, T, O, false},
      {"other's link to its own file, shared folder it owns", O, S_IFDIR | 01777, O, O, true},
      {"other's link, sticky but not writable by all", O, S_IFDIR | 01775, T, O, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(link_followed(status_of(c.link_owner, S_IFLNK | 0777), status_of(c.folder_owner, c.folder_mode),
                            c.target_owner),
              c.followed);
  }
}

TEST_F(OneLook, TheLookHoldsTheFoldersAndTheFileItJudged) {
  fs::create_directories("a/b");
  std::ofstream("a/b/file") << "x\n";
  fs::create_symlink("b", "a/to_b");
  fs::create_symlink("a/to_b/file", "leads");
  const ResolvedName direct = resolve_name("a/b/file");
  ASSERT_EQ(direct.kind(), WrittenFile::Kind::File);
  EXPECT_EQ(direct.found().folder, "a/b");
  EXPECT_EQ(direct.found().leaf, "file");
  EXPECT_FALSE(direct.linked());
  struct stat file {};
  ASSERT_EQ(stat("a/b/file", &file), 0);
  EXPECT_EQ(direct.file_st().st_ino, file.st_ino);
  // Through a link whose own path passes a link of a folder: the file's
  // folder as the system finds it, the name's folder as given.
  const ResolvedName linked = resolve_name("leads");
  ASSERT_EQ(linked.kind(), WrittenFile::Kind::File);
  EXPECT_TRUE(linked.linked());
  EXPECT_EQ(linked.found().folder, (folder_.path() / "a/b").string());
  EXPECT_EQ(linked.file_st().st_ino, file.st_ino);
  EXPECT_EQ(linked.name_leaf(), "leads");
  const ResolvedName none = resolve_name("a/new");
  EXPECT_EQ(none.kind(), WrittenFile::Kind::None);
  EXPECT_GE(none.folder_fd(), 0);
  fs::create_symlink("nowhere", "dangling");
  EXPECT_EQ(resolve_name("dangling").shape(), Shape::LeadsNowhere);
  EXPECT_EQ(resolve_name("a").shape(), Shape::Folder);
  EXPECT_FALSE(resolve_name("a").shape_linked());
  EXPECT_EQ(resolve_name("missing/x").kind(), WrittenFile::Kind::Failed);
  EXPECT_EQ(resolve_name("missing/x").found().error, ENOENT);
}

TEST_F(OneLook, AFolderSwappedAfterTheLookGetsNeitherTheTextNorTheBackup) {
  // run/ holds D.DAT and an older D.BAK; rootdir/ (elsewhere) a D.BAK of its
  // own. Right after the look, run is renamed run-old and a link to
  // rootdir put in its place: the text and the backup go to the folder the
  // look found (run-old), rootdir's files keep their bytes and nothing is
  // made there. With rootdir empty, nothing is made in it either.
  for (const bool rootdir_empty : {false, true}) {
    SCOPED_TRACE(rootdir_empty ? "rootdir empty" : "rootdir holds D.BAK");
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::create_directories("c/run");
    fs::create_directories("c/home");
    fs::create_directory("rootdir");
    std::ofstream("c/run/D.DAT") << "data\n";
    std::ofstream("c/run/D.BAK") << "older\n";
    if (!rootdir_empty) std::ofstream("rootdir/D.BAK") << "root's own\n";
    const std::vector<std::string> rootdir_before = names_in("rootdir");
    fs::current_path("c/home");
    testing::change_after_look() = [] {
      fs::rename("../run", "../run-old");
      fs::create_directory_symlink(fs::absolute("../../rootdir"), "../run");
    };
    const WriteReport r = write_whole("../run/D.DAT", [](std::ostream& out) { out << "new\n"; }, "../run/D.BAK");
    fs::current_path("../..");
    EXPECT_EQ(r.done, WholeWrite::Done);
    EXPECT_EQ(text_of("c/run-old/D.DAT"), "new\n");
    EXPECT_EQ(text_of("c/run-old/D.BAK"), "data\n");
    EXPECT_EQ(names_in("rootdir"), rootdir_before);
    if (!rootdir_empty) {
      EXPECT_EQ(text_of("rootdir/D.BAK"), "root's own\n");
    }
  }
}

TEST_F(OneLook, TheLockMarkLiesAndGoesInTheFolderTheLookFound) {
  // The lock of run/D.DAT is made in run; run renamed while it is held, and
  // a file of the user's put under the mark's name at the old path: the
  // release removes its own mark (in run-old) and nothing else.
  fs::create_directory("run");
  std::ofstream("run/D.DAT") << "data\n";
  std::string why;
  {
    FileLock lock = FileLock::take("run/D.DAT", why);
    ASSERT_TRUE(lock.held()) << why;
    EXPECT_TRUE(fs::exists("run/d.dat.lock"));
    fs::rename("run", "run-old");
    fs::create_directory("run");
    std::ofstream("run/d.dat.lock") << "the user's own\n";
  }
  EXPECT_FALSE(fs::exists("run-old/d.dat.lock"));
  EXPECT_EQ(text_of("run/d.dat.lock"), "the user's own\n");
}

TEST_F(OneLook, TheFileReplacedIsTheFileJudgedWhateverTheNameHoldsAfterTheLook) {
  // After the look, another program: exchanges the link at the name for a
  // link to another file; puts a file of its own at the name; removes the
  // file; makes a file where the look found none. The file written is never
  // another than the one judged: the text is kept, and the line says so.
  struct Case {
    const char* what;
    bool linked;                  // the name is a link to target/file
    bool exists;                  // a file is at the name (or its target) before
    std::function<void()> swap;   // after the look
    WholeWrite done;
  };
  const Case cases[] = {
      {"link exchanged for one to another file", true, true,
       [] {
         fs::create_symlink(fs::absolute("other"), "swap");
         ASSERT_EQ(renameat2(AT_FDCWD, "swap", AT_FDCWD, "name", RENAME_EXCHANGE), 0);
       },
       WholeWrite::Done},
      {"the target folder swapped for a link to another", true, true,
       [] {
         fs::rename("target", "target-old");
         fs::create_directory_symlink(fs::absolute("elsewhere"), "target");
       },
       WholeWrite::Done},
      {"another file put at the name", false, true,
       [] {
         std::ofstream("swap") << "another program's\n";
         fs::rename("swap", "name");
       },
       WholeWrite::Changed},
      {"the file removed", false, true, [] { fs::remove("name"); }, WholeWrite::Changed},
      {"a file made where there was none", false, false, [] { std::ofstream("name") << "another program's\n"; },
       WholeWrite::Changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::create_directory("target");
    fs::create_directory("elsewhere");
    std::ofstream("other") << "other\n";
    std::ofstream("elsewhere/file") << "elsewhere\n";
    if (c.linked) {
      std::ofstream("target/file") << "old\n";
      fs::create_symlink("target/file", "name");
    } else if (c.exists) {
      std::ofstream("name") << "old\n";
    }
    testing::change_after_look() = c.swap;
    const WriteReport r = write_whole("name", [](std::ostream& out) { out << "new\n"; });
    EXPECT_EQ(r.done, c.done);
    EXPECT_EQ(text_of("other"), "other\n");
    EXPECT_EQ(text_of("elsewhere/file"), "elsewhere\n");
    EXPECT_EQ(names_in("elsewhere"), std::vector<std::string>{"file"});
    if (c.linked) {
      // The file judged, in the folder the look found, holds the text.
      EXPECT_EQ(text_of(fs::exists("target-old") ? "target-old/file" : "target/file"), "new\n");
    }
    if (c.done == WholeWrite::Changed) {
      ASSERT_FALSE(r.kept.empty());
      EXPECT_EQ(text_of(r.kept), "new\n");
      EXPECT_EQ(outcome_lines(r, Writer::DataFile),
                std::vector<std::string>{"Not saved: name was changed by another program during the save; the new "
                                         "text is in " +
                                         r.kept + "."});
    }
  }
}

// Runs BODY in a child with the identity of NOBODY; true when it exited 0.
bool as_nobody(const std::function<void()>& body) {
  return testing::in_child_as_ordinary_user([&body](std::string&) {
           body();
           return 0;
         }).status == 0;
}

TEST_F(OneLook, AnotherUsersLinkToItsOwnFileWhoseFolderIsSwappedAfterTheLookWritesNoRootFile) {
  // In a folder of nobody's, KEBO.STS is nobody's link to ny/target, its own
  // file: followed. Right after the look, nobody's program makes ny a link
  // to a folder of root's holding a file target: root's target keeps its
  // bytes, and the text is in the file judged. As the same with the link's
  // exchange for nobody's link to root's file (renameat2 RENAME_EXCHANGE).
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act in another user's folder";
  for (const bool exchange : {false, true}) {
    SCOPED_TRACE(exchange ? "the link exchanged" : "the folder flipped");
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::create_directory("roots");
    std::ofstream("roots/target") << "root's own\n";
    ASSERT_EQ(chmod("roots/target", 0600), 0);
    fs::create_directories("run/ny");
    std::ofstream("run/ny/target") << "nobody's\n";
    fs::create_symlink("ny/target", "run/KEBO.STS");
    fs::create_symlink(fs::absolute("roots/target"), "run/swap");
    for (const char* n : {"run", "run/ny", "run/ny/target", "run/KEBO.STS", "run/swap"})
      ASSERT_EQ(lchown(n, NOBODY, NOBODY), 0) << n;
    testing::change_after_look() = [exchange] {
      const fs::path roots = fs::absolute("roots");
      EXPECT_TRUE(as_nobody([&] {
        if (exchange) {
          if (renameat2(AT_FDCWD, "run/swap", AT_FDCWD, "run/KEBO.STS", RENAME_EXCHANGE) != 0) _exit(3);
        } else {
          if (rename("run/ny", "run/ny-old") != 0 || symlink(roots.c_str(), "run/ny") != 0) _exit(3);
        }
      }));
    };
    const WriteReport r = write_whole("run/KEBO.STS", [](std::ostream& out) { out << "settings\n"; });
    EXPECT_EQ(r.done, WholeWrite::Done);
    EXPECT_EQ(text_of("roots/target"), "root's own\n");
    EXPECT_EQ(names_in("roots"), std::vector<std::string>{"target"});
    EXPECT_EQ(text_of(exchange ? "run/ny/target" : "run/ny-old/target"), "settings\n");
  }
}

TEST_F(OneLook, ALinkOfTheUsersOwnToAnotherUsersFileIsFollowed) {
  // root's own link to nobody's file, in root's folder: written through,
  // nobody's file keeps its owner. Refused the other way round (nobody's
  // link to root's file), with the text kept.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for a file of another user's";
  std::ofstream("nobodys") << "old\n";
  ASSERT_EQ(chown("nobodys", NOBODY, NOBODY), 0);
  fs::create_symlink("nobodys", "mine");
  const WriteReport r = write_whole("mine", [](std::ostream& out) { out << "new\n"; });
  EXPECT_EQ(r.done, WholeWrite::Done);
  EXPECT_EQ(text_of("nobodys"), "new\n");
  struct stat st {};
  ASSERT_EQ(stat("nobodys", &st), 0);
  EXPECT_EQ(st.st_uid, NOBODY);
  std::ofstream("roots") << "root's\n";
  fs::create_symlink("roots", "theirs");
  ASSERT_EQ(lchown("theirs", NOBODY, NOBODY), 0);
  const WriteReport refused = write_whole("theirs", [](std::ostream& out) { out << "new\n"; });
  EXPECT_EQ(refused.done, WholeWrite::ForeignLink);
  EXPECT_EQ(text_of("roots"), "root's\n");
  EXPECT_EQ(text_of(refused.kept), "new\n");
}

TEST_F(OneLook, InASharedFolderAnotherUsersLinkToItsOwnFileIsNotFollowed) {
  // A sticky folder writable by all, owned by root: nobody's link there to
  // nobody's own 0666 file is not followed (the system would not follow
  // it), and the text does not take that file's mode.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for a link of another user's";
  fs::create_directory("shared");
  ASSERT_EQ(chmod("shared", 01777), 0);
  std::ofstream("shared/nobodys") << "nobody's\n";
  ASSERT_EQ(chmod("shared/nobodys", 0666), 0);
  fs::create_symlink("nobodys", "shared/KEBO.STS");
  for (const char* n : {"shared/nobodys", "shared/KEBO.STS"}) ASSERT_EQ(lchown(n, NOBODY, NOBODY), 0);
  const WriteReport r = write_whole("shared/KEBO.STS", [](std::ostream& out) { out << "new\n"; });
  EXPECT_EQ(r.done, WholeWrite::ForeignLink);
  EXPECT_EQ(text_of("shared/nobodys"), "nobody's\n");
  ASSERT_FALSE(r.kept.empty());
  struct stat st {};
  ASSERT_EQ(stat(r.kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, 0u);
}

TEST_F(OneLook, AKeptTextIsReusedOnlyWhenItIsStillTheRunsOwnAndPrivate) {
  // A text refused twice is kept once; but an earlier kept text made 0644,
  // or (as root) given to another user, is no longer one this run may name
  // as its own copy: a new one is made.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    bool reused;
  };
  std::vector<Case> cases = {
      {"unchanged", [](const std::string&) {}, true},
      {"made 0644", [](const std::string& k) { ASSERT_EQ(chmod(k.c_str(), 0644), 0); }, false},
  };
  if (geteuid() == 0)
    cases.push_back({"another user's", [](const std::string& k) { ASSERT_EQ(chown(k.c_str(), NOBODY, NOBODY), 0); },
                     false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    auto refused = [] {
      std::ofstream("name") << "old\n";
      // After the look, another program's file put at the name.
      testing::change_after_look() = [] {
        std::ofstream("swap") << "another program's\n";
        fs::rename("swap", "name");
      };
      const WriteReport r = write_whole("name", [](std::ostream& out) { out << "new\n"; });
      fs::remove("name");
      return r;
    };
    const WriteReport first = refused();
    ASSERT_EQ(first.done, WholeWrite::Changed);
    ASSERT_FALSE(first.kept.empty());
    c.change(first.kept);
    const WriteReport second = refused();
    ASSERT_EQ(second.done, WholeWrite::Changed);
    EXPECT_EQ(second.kept_before, c.reused);
    EXPECT_EQ(second.kept == first.kept, c.reused);
    EXPECT_EQ(text_of(second.kept), "new\n");
  }
}

TEST_F(OneLook, ANameFoundWithTheKeptMarkIsListedOnlyWhenItIsATextTheRunKept) {
  // Beside data.dat: a kept text of the run's own, a link, a folder and
  // (as root) another user's file bearing the mark: only the first is a
  // kept text.
  std::ofstream("data.dat.kept-AAAAAA") << "kept\n";
  ASSERT_EQ(chmod("data.dat.kept-AAAAAA", 0600), 0);
  fs::create_symlink("/etc/passwd", "data.dat.kept-CCCCCC");
  fs::create_directory("data.dat.kept-DDDDDD");
  if (geteuid() == 0) {
    std::ofstream("data.dat.kept-EEEEEE") << "nobody's\n";
    ASSERT_EQ(chown("data.dat.kept-EEEEEE", NOBODY, NOBODY), 0);
  }
  EXPECT_EQ(kept_texts("data.dat"), std::vector<std::string>{"data.dat.kept-AAAAAA"});
  EXPECT_EQ(kept_texts_in(""), std::vector<std::string>{"data.dat.kept-AAAAAA"});
}

TEST_F(OneLook, NoDescriptorLeftIsSaidAsItsOwnCause) {
  // With no descriptor left, the write is refused with the system's cause,
  // not as another program's change.
  std::ofstream("data.dat") << "old\n";
  struct rlimit was {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
  struct rlimit low = was;
  low.rlim_cur = std::min<rlim_t>(was.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (;;) {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    held.push_back(fd);
  }
  // Room for the look (the start folder, the folders and the file it holds)
  // but not for the temporary and the private folder.
  for (int i = 0; i < 4 && !held.empty(); ++i) {
    close(held.back());
    held.pop_back();
  }
  const WriteReport r = write_whole("data.dat", [](std::ostream& out) { out << "new\n"; }, "data.BAK");
  for (const int fd : held) close(fd);
  setrlimit(RLIMIT_NOFILE, &was);
  EXPECT_NE(r.done, WholeWrite::Done);
  EXPECT_NE(r.done, WholeWrite::Changed);
  EXPECT_NE(r.done, WholeWrite::NoPrivateFolder);
  EXPECT_EQ(text_of("data.dat"), "old\n");
  const std::vector<std::string> lines = outcome_lines(r, Writer::DataFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Too many open files"), std::string::npos) << lines[0];
}

TEST_F(OneLook, NoPermissionIsSaidAsItsOwnCause) {
  // A read-only file, and a file in a folder that may not be written, of an
  // ordinary user's: the save is refused with the system's cause (as root,
  // the write is made by that user in a child).
  struct Case {
    const char* what;
    mode_t file_mode, folder_mode;
  };
  const Case cases[] = {{"a read-only file", 0444, 0755}, {"a folder that may not be written", 0644, 0555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::create_directory("f");
    std::ofstream("f/data.dat") << "old\n";
    ASSERT_EQ(chmod("f/data.dat", c.file_mode), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown("f", NOBODY, NOBODY), 0);
      ASSERT_EQ(chown("f/data.dat", NOBODY, NOBODY), 0);
    }
    ASSERT_EQ(chmod("f", c.folder_mode), 0);
    const testing::ChildSaid said = testing::in_child_as_ordinary_user([](std::string& text) {
      const WriteReport r = write_whole("f/data.dat", [](std::ostream& out) { out << "new\n"; }, "f/data.BAK");
      for (const std::string& line : outcome_lines(r, Writer::DataFile)) text += line + "\n";
      return 0;
    });
    ASSERT_EQ(said.status, 0) << said.text;
    chmod("f", 0755);
    EXPECT_EQ(said.text, "Not saved: f/data.dat and f/data.BAK are as they were (Permission denied).\n");
    EXPECT_EQ(text_of("f/data.dat"), "old\n");
    EXPECT_EQ(names_in("f"), std::vector<std::string>{"data.dat"});
  }
}

TEST_F(OneLook, ANameFoundWithoutRegardToCaseIsFoundInTheFolderTheLookHolds) {
  // m/ holds study.nam. Right after the look at m/STUDY.NAM (nothing of
  // that exact name), m is renamed m-old and a new m put in its place with a
  // Study.nam of another's: the name found, and the file read, are m-old's.
  fs::create_directory("m");
  std::ofstream("m/study.nam") << "ours\n";
  testing::change_after_look() = [] {
    fs::rename("m", "m-old");
    fs::create_directory("m");
    std::ofstream("m/Study.nam") << "theirs\n";
  };
  const ResolvedName look = resolve_found("m/STUDY.NAM");
  ASSERT_EQ(look.kind(), WrittenFile::Kind::File);
  EXPECT_EQ(look.name(), "m/study.nam");
  struct stat ours {};
  ASSERT_EQ(stat("m-old/study.nam", &ours), 0);
  EXPECT_EQ(look.file_st().st_ino, ours.st_ino);
  ReadFile in;
  ASSERT_EQ(in.open(look), ReadOpen::Opened);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "ours");
  // The exact name is taken first; a folder or a link that leads nowhere
  // under a name of another case is passed over; nothing found gives the
  // look at the name itself.
  fs::create_directory("n");
  fs::create_directory("n/KEBO.MNU");
  fs::create_symlink("nowhere", "n/Kebo.mnu");
  std::ofstream("n/kebo.Mnu") << "menu\n";
  EXPECT_EQ(resolve_found("n/kebo.mnu").name(), "n/kebo.Mnu");
  EXPECT_EQ(find_file("n/kebo.mnu"), std::optional<std::string>("n/kebo.Mnu"));
  std::ofstream("n/kebo.mnu") << "exact\n";
  EXPECT_EQ(resolve_found("n/kebo.mnu").name(), "n/kebo.mnu");
  EXPECT_EQ(resolve_found("n/other").kind(), WrittenFile::Kind::None);
  EXPECT_EQ(resolve_found("n/other").name(), "n/other");
  EXPECT_EQ(find_file("n/other"), std::nullopt);
}

TEST_F(OneLook, ATypedNameIsOpenedUnderTheOneLinkRule) {
  // A name the user types is opened as a name the run picks: nobody's link
  // in a folder of nobody's to a 0600 file of root's is not followed (one
  // reason names it and where it leads; nothing of the file is read), nor
  // nobody's link in a sticky folder writable by all to its own file;
  // nobody's link in its own folder to its own file is. (Root only: only
  // root acts beside another user's links.)
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for links of another user's";
  std::ofstream("secret") << "root's 314159\n";
  ASSERT_EQ(chmod("secret", 0600), 0);
  const std::string secret = fs::absolute("secret").string();
  fs::create_directory("run");
  fs::create_directory("shared");
  ASSERT_EQ(chmod("shared", 01777), 0);
  std::ofstream("run/own") << "nobody's\n";
  std::ofstream("shared/own") << "nobody's\n";
  fs::create_symlink(secret, "run/D.DAT");
  fs::create_symlink("own", "run/OWN.DAT");
  fs::create_symlink("own", "shared/OWN.DAT");
  for (const char* n : {"run", "run/own", "shared/own", "run/D.DAT", "run/OWN.DAT", "shared/OWN.DAT"})
    ASSERT_EQ(lchown(n, NOBODY, NOBODY), 0) << n;
  struct Case {
    const char* name;
    ReadOpen status;
    std::string why;  // NotAFile: what the reader says
  };
  const Case cases[] = {
      {"run/D.DAT", ReadOpen::NotAFile, "a link of another user's to secret, not followed"},
      {"shared/OWN.DAT", ReadOpen::NotAFile, "a link of another user's to shared/own, not followed"},
      {"run/OWN.DAT", ReadOpen::Opened, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadFile in;
    EXPECT_EQ(in.open(c.name), c.status);
    std::string line;
    if (c.status == ReadOpen::Opened) {
      ASSERT_TRUE(std::getline(in, line));
      EXPECT_EQ(line, "nobody's");
    } else {
      EXPECT_FALSE(in.is_open());
      EXPECT_EQ(in.why(), c.why);
      EXPECT_FALSE(std::getline(in, line));
    }
  }
}

TEST_F(OneLook, ASaveOfAReadWithoutItsIdentityReplacesNothingAtTheName) {
  // The file a run read under the name holds no identity: whatever the name
  // holds now (another user's file put there since, or the file read) is
  // not replaced, nor backed up; the text is kept beside it and the line
  // says so. (As root, the file at the name is nobody's and keeps its owner.)
  std::ofstream("D.DAT") << "theirs\n";
  if (geteuid() == 0) {
    ASSERT_EQ(chown("D.DAT", NOBODY, NOBODY), 0);
  }
  FileIdentity read;  // not known
  read.name = "D.DAT";
  const WriteReport r = write_whole("D.DAT", [](std::ostream& out) { out << "root's values\n"; }, "D.BAK", &read);
  EXPECT_EQ(r.done, WholeWrite::ReadUnknown);
  EXPECT_EQ(text_of("D.DAT"), "theirs\n");
  EXPECT_FALSE(fs::exists("D.BAK"));
  ASSERT_FALSE(r.kept.empty());
  EXPECT_EQ(text_of(r.kept), "root's values\n");
  struct stat st {};
  ASSERT_EQ(stat("D.DAT", &st), 0);
  if (geteuid() == 0) {
    EXPECT_EQ(st.st_uid, NOBODY);
  }
  ASSERT_EQ(stat(r.kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 0077, 0u);
  EXPECT_EQ(outcome_lines(r, Writer::DataFile),
            std::vector<std::string>{"Not saved: D.DAT is as it was: this run did not keep which file it read under "
                                     "that name, so what the name holds now is not replaced, and the new text is in " +
                                     r.kept + "."});
  // Where no file has the name now, none is made there either.
  fs::remove("D.DAT");
  const WriteReport gone = write_whole("D.DAT", [](std::ostream& out) { out << "root's values\n"; }, "", &read);
  EXPECT_EQ(gone.done, WholeWrite::ReadUnknown);
  EXPECT_FALSE(fs::exists("D.DAT"));
}

}  // namespace
}  // namespace kebo
