#include "platform/files/whole_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/files/leftovers.h"
#include "platform/files/read_file.h"
#include "platform/files/write_outcome.h"
#include "support/file_acl.h"
#include "support/file_text.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"
#include "support/without_proc.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& leaf) const { return (folder_.path() / leaf).string(); }
  testing::TempFolder folder_{"files"};
};

using testing::text_of;

// The names in the test's folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FilesTest, AWholeWriteRotatesTheOldFileIntoTheBackup) {
  std::ofstream(path("data.dat")) << "old  \n";  // trailing blanks stay: the backup is the file itself
  std::ofstream(path("data.BAK")) << "older\n";
  fs::permissions(path("data.dat"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  auto write = [](std::ostream& out) { out << "new\n"; };
  EXPECT_EQ(write_whole_file(path("data.dat"), write, path("data.BAK")), WholeWrite::Done);
  EXPECT_EQ(text_of(path("data.dat")), "new\n");
  EXPECT_EQ(text_of(path("data.BAK")), "old  \n");
  EXPECT_EQ(fs::status(path("data.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Without a backup name the old file is replaced; a new file needs no old one.
  EXPECT_EQ(write_whole_file(path("data.dat"), [](std::ostream& out) { out << "newer\n"; }), WholeWrite::Done);
  EXPECT_EQ(write_whole_file(path("fresh.dat"), write, path("fresh.BAK")), WholeWrite::Done);
  EXPECT_EQ(text_of(path("data.dat")), "newer\n");
  EXPECT_EQ(text_of(path("data.BAK")), "old  \n");
  EXPECT_EQ(text_of(path("fresh.dat")), "new\n");
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat", "fresh.dat"}));
}

TEST_F(FilesTest, AFailedWholeWriteLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(std::ostream&)> write;
    const char* backup;
    WholeWrite result;
  };
  const Case cases[] = {
      {"the stream fails part way",
       [](std::ostream& out) {
         out << "half";
         out.setstate(std::ios::badbit);
       },
       "data.BAK", WholeWrite::NotWritten},
      {"the backup's name is a folder", [](std::ostream& out) { out << "new\n"; }, "held.BAK",
       WholeWrite::BackupNotAFile},
  };
  fs::create_directory(path("held.BAK"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path("data.dat")) << "old\n";
    std::ofstream(path("data.BAK")) << "older\n";
    EXPECT_EQ(write_whole_file(path("data.dat"), c.write, path(c.backup)), c.result);
    EXPECT_EQ(text_of(path("data.dat")), "old\n");
    EXPECT_EQ(text_of(path("data.BAK")), "older\n");
    EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat", "held.BAK"}));
  }
  // A name that a folder holds cannot take the new file; nothing is left.
  EXPECT_EQ(write_whole_file(path("held.BAK"), [](std::ostream& out) { out << "x\n"; }), WholeWrite::NotAFile);
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat", "held.BAK"}));
  // A read-only file is not replaced (a test run as root may write anything).
  if (geteuid() != 0) {
    fs::permissions(path("data.dat"), fs::perms::owner_read);
    EXPECT_EQ(write_whole_file(
                  path("data.dat"), [](std::ostream& out) { out << "x\n"; }, path("data.BAK")),
              WholeWrite::NotWritten);
    EXPECT_EQ(text_of(path("data.dat")), "old\n");
    EXPECT_EQ(text_of(path("data.BAK")), "older\n");
  }
  // A folder that does not exist: no temporary file can be made.
  EXPECT_EQ(write_whole_file(path("none/data.dat"), [](std::ostream& out) { out << "x\n"; }), WholeWrite::NotWritten);
}

TEST_F(FilesTest, ASymbolicLinkIsSavedThroughToItsTargetAndStaysALink) {
  fs::create_directory(path("real"));
  std::ofstream(path("real/data.dat")) << "old\n";
  fs::create_symlink(fs::path("real") / "data.dat", path("data.dat"));
  EXPECT_EQ(write_whole_file(
                path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK")),
            WholeWrite::Done);
  EXPECT_TRUE(fs::is_symlink(path("data.dat")));
  EXPECT_EQ(text_of(path("real/data.dat")), "new\n");
  EXPECT_EQ(text_of(path("data.BAK")), "old\n");
  EXPECT_FALSE(fs::is_symlink(path("data.BAK")));
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat", "real"}));
  EXPECT_EQ(names_in(path("real")), (std::vector<std::string>{"data.dat"}));
}

TEST_F(FilesTest, AWriterThatThrowsLeavesNoTemporaryFile) {
  std::ofstream(path("data.dat")) << "old\n";
  std::ofstream(path("data.BAK")) << "older\n";
  auto throwing = [](std::ostream& out) {
    out << "half";
    throw std::runtime_error("no room");
  };
  EXPECT_THROW(write_whole_file(path("data.dat"), throwing, path("data.BAK")), std::runtime_error);
  EXPECT_EQ(text_of(path("data.dat")), "old\n");
  EXPECT_EQ(text_of(path("data.BAK")), "older\n");
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat"}));
}

TEST_F(FilesTest, TheBackupIsTheOldFileItselfMadeBeforeTheNewFileTakesTheName) {
  // The backup is a hard link to the old file: the same file, not a copy.
  std::ofstream(path("data.dat")) << "old\n";
  const auto old_id = fs::hard_link_count(path("data.dat"));
  struct stat before {};
  ASSERT_EQ(stat(path("data.dat").c_str(), &before), 0);
  EXPECT_EQ(write_whole_file(
                path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK")),
            WholeWrite::Done);
  struct stat backup {};
  ASSERT_EQ(stat(path("data.BAK").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_ino, before.st_ino);
  EXPECT_EQ(old_id, 1u);
  EXPECT_EQ(fs::hard_link_count(path("data.BAK")), 1u);  // the old name now holds the new file
  EXPECT_EQ(text_of(path("data.dat")), "new\n");
}

// The kind of file a name holds, its link not followed.
char kind_of(const std::string& name) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) return '-';
  if (S_ISLNK(st.st_mode)) return 'l';
  if (S_ISFIFO(st.st_mode)) return 'p';
  if (S_ISCHR(st.st_mode)) return 'c';
  if (S_ISDIR(st.st_mode)) return 'd';
  return S_ISREG(st.st_mode) ? 'f' : '?';
}

TEST_F(FilesTest, OnlyARegularFileIsReplacedAndALinkToAnythingElseIsLeftAlone) {
  // A FIFO, a folder, a character device (a copy of /dev/null made here when
  // the test runs as root; otherwise /dev/null itself, which a user cannot
  // replace), links to each, a link that leads nowhere and a loop of links:
  // nothing is written, nothing is made beside them, each stays what it was.
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_directory(path("folder"));
  std::string device = "/dev/null";
  if (geteuid() == 0 && mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) device = path("null");
  fs::create_symlink(path("pipe"), path("to_pipe"));
  fs::create_symlink(path("folder"), path("to_folder"));
  fs::create_symlink(device, path("to_device"));
  fs::create_symlink(path("gone/data.dat"), path("dangling"));
  fs::create_symlink(path("dangling_here"), path("nowhere"));  // a target beside it that does not exist
  fs::create_symlink(path("loop_b"), path("loop_a"));
  fs::create_symlink(path("loop_a"), path("loop_b"));
  const std::vector<std::string> before = names_in(folder_.path());
  for (const char* name :
       {"pipe", "folder", "to_pipe", "to_folder", "to_device", "dangling", "nowhere", "loop_a"}) {
    SCOPED_TRACE(name);
    const char kind = kind_of(path(name));
    EXPECT_EQ(write_whole_file(
                  path(name), [](std::ostream& out) { out << "new\n"; }, path(std::string(name) + ".BAK")),
              WholeWrite::NotAFile);
    EXPECT_EQ(kind_of(path(name)), kind);
    EXPECT_EQ(names_in(folder_.path()), before);
  }
  EXPECT_EQ(kind_of(device), 'c');
  EXPECT_EQ(kind_of(path("pipe")), 'p');
  EXPECT_TRUE(names_in(path("folder")).empty());
  EXPECT_FALSE(fs::exists(path("gone")));
}

TEST_F(FilesTest, TheNewFileKeepsTheOwnerGroupAndModeOfTheOld) {
  // Modes and (as root, who may give a file to anyone) owners that differ
  // from the running user's; a user who may not give them keeps the mode.
  struct Case {
    mode_t mode;
    uid_t uid;
    gid_t gid;
  };
  const bool root = geteuid() == 0;
  const Case cases[] = {{0640, 1234, 5678}, {0600, 4321, 0}, {0444 | 0200, 1, 1}, {0755, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::ofstream(path("data.dat")) << "old\n";
    ASSERT_EQ(chmod(path("data.dat").c_str(), c.mode), 0);
    if (root) {
      ASSERT_EQ(chown(path("data.dat").c_str(), c.uid, c.gid), 0);
    }
    struct stat old {};
    ASSERT_EQ(stat(path("data.dat").c_str(), &old), 0);
    EXPECT_EQ(write_whole_file(
                  path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK")),
              WholeWrite::Done);
    struct stat now {};
    ASSERT_EQ(stat(path("data.dat").c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino);  // a new file
    EXPECT_EQ(now.st_mode & 07777, c.mode);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_EQ(text_of(path("data.dat")), "new\n");
    EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat"}));
  }
}

// The renames write_whole_file makes, and which of them fails (0: none).
int renames_made = 0;
int failing_rename = 0;
int counting_renamer(const char* from, const char* to) {
  if (++renames_made == failing_rename) {
    errno = EIO;
    return -1;
  }
  return std::rename(from, to);
}

TEST_F(FilesTest, EachRenameThatFailsIsSaidForWhatItLeft) {
  struct Case {
    int failing;
    WholeWrite result;
    const char* data;    // afterwards
    const char* backup;  // afterwards
  };
  const Case cases[] = {
      {1, WholeWrite::NotRenamed, "old\n", "older\n"},  // the backup's rename
      {2, WholeWrite::NotRenamed, "old\n", "older\n"},  // the new file's: the older backup is put back
      {0, WholeWrite::Done, "new\n", "old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    fs::remove(path("data.dat"));  // after BackupOnly the two names hold one file
    fs::remove(path("data.BAK"));
    std::ofstream(path("data.dat")) << "old\n";
    std::ofstream(path("data.BAK")) << "older\n";
    renames_made = 0;
    failing_rename = c.failing;
    EXPECT_EQ(set_renamer(counting_renamer), nullptr);
    const WholeWrite got = write_whole_file(
        path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK"));
    EXPECT_EQ(set_renamer(nullptr), counting_renamer);
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(renames_made, c.failing == 1 ? 1 : c.failing == 2 ? 3 : 2);  // (the third: the put-back)
    EXPECT_EQ(text_of(path("data.dat")), c.data);
    EXPECT_EQ(text_of(path("data.BAK")), c.backup);
    EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat"}));
  }
}

// Which renames of a save fail, and with what: the last one (the text
// given data.dat), the older backup's put-back (from the private folder to
// data.BAK), and the move of the older backup to a name of its own.
int last_rename_error = 0;
bool put_back_fails = false;
bool keeping_fails = false;
int failing_last_renames(const char* from, const char* to) {
  if (fs::path(to).filename() == "data.dat" && last_rename_error != 0) {
    errno = last_rename_error;
    return -1;
  }
  if (put_back_fails && fs::path(to).filename() == "data.BAK" && fs::path(from).filename() != "data.BAK") {
    errno = EIO;
    return -1;
  }
  return std::rename(from, to);
}
int failing_keep(int from_dir, const char* from, int to_dir, const char* to) {
  if (keeping_fails && std::string(to).starts_with("data.BAK.kept-")) {
    errno = EIO;
    return -1;
  }
  return renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE);
}

TEST_F(FilesTest, ASaveWhoseLastRenameFailsGivesTheOlderBackupItsNameBack) {
  // data.dat "old", data.BAK "older" (the user's older version). The last
  // rename fails (an immutable file: EPERM; a folder that may not be
  // written: EACCES; the disk: EIO): the older backup, kept aside while the
  // backup took its name, gets it back, so both files are byte for byte as
  // they were and the line says so. Where the put-back fails too, data.BAK
  // is the copy of data.dat and the older version lies under a name of its
  // own beside it (listed as a kept text), or, where it cannot be moved
  // there either, in the private folder: the line names where, and that
  // file holds "older". Lines written by hand.
  struct Case {
    const char* what;
    int error;
    bool put_back_fails, keeping_fails;
    WholeWrite result;
    const char* bak;  // data.BAK afterwards
    std::string line;  // the data file's line ("" not looked at); <K> where the older backup lies
  };
  const std::string as_were = "Not saved: " + path("data.dat") + " and " + path("data.BAK") + " are as they were";
  const std::string copy = "Not saved: " + path("data.dat") + " is as it was (Operation not permitted); " +
                           path("data.BAK") + " is now a copy of it, and the older " + path("data.BAK") + " is in <K>.";
  const std::vector<Case> cases = {
      {"EPERM", EPERM, false, false, WholeWrite::NotRenamed, "older\n", as_were + " (Operation not permitted)."},
      {"EACCES", EACCES, false, false, WholeWrite::NotRenamed, "older\n", as_were + " (Permission denied)."},
      {"EIO", EIO, false, false, WholeWrite::NotRenamed, "older\n", ""},
      {"the put-back fails", EPERM, true, false, WholeWrite::BackupOnly, "old\n", copy},
      {"the put-back and the move fail", EPERM, true, true, WholeWrite::BackupOnly, "old\n", copy},
      {"nothing fails", 0, false, false, WholeWrite::Done, "old\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
    std::ofstream(path("data.dat")) << "old\n";
    std::ofstream(path("data.BAK")) << "older\n";
    last_rename_error = c.error;
    put_back_fails = c.put_back_fails;
    keeping_fails = c.keeping_fails;
    const Renamer was = set_renamer(failing_last_renames);
    FileCalls calls{};
    calls.rename_no_replace = failing_keep;
    set_file_calls(calls);
    const WriteReport r = write_whole(path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK"));
    set_file_calls(FileCalls{});
    set_renamer(was);
    EXPECT_EQ(r.done, c.result);
    EXPECT_EQ(text_of(path("data.dat")), c.result == WholeWrite::Done ? "new\n" : "old\n");
    EXPECT_EQ(text_of(path("data.BAK")), c.bak);
    // Where the older backup lies when it could not be put back.
    std::vector<std::string> expected_names = {"data.BAK", "data.dat"};
    if (c.put_back_fails) {
      ASSERT_FALSE(r.older_kept.empty());
      EXPECT_EQ(text_of(r.older_kept), "older\n");
      if (c.keeping_fails) {
        EXPECT_TRUE(kept_texts(path("data.BAK")).empty());
        const fs::path aside(r.older_kept);
        EXPECT_EQ(aside.filename(), "data.BAK.was");
        EXPECT_EQ(leftover_temporaries(path("data.dat")), std::vector<std::string>{aside.parent_path().string()});
        expected_names.push_back(aside.parent_path().filename().string());
      } else {
        EXPECT_EQ(kept_texts(path("data.BAK")), std::vector<std::string>{r.older_kept});
        expected_names.insert(expected_names.begin() + 1, fs::path(r.older_kept).filename().string());
      }
    } else {
      EXPECT_EQ(r.older_kept, "");
    }
    // Nothing else left: no temporary, no private folder, no second name.
    EXPECT_EQ(names_in(folder_.path()), expected_names);
    if (!c.line.empty()) {
      std::string line = c.line;
      if (const std::size_t at = line.find("<K>"); at != std::string::npos) line.replace(at, 3, r.older_kept);
      EXPECT_EQ(outcome_lines(r, Writer::DataFile), std::vector<std::string>{line});
    }
  }
}

TEST_F(FilesTest, ADataFileThatIsItsOwnBackupLeavesNoTemporaryName) {
  // After a save whose last rename failed the two names hold one file: the
  // rename of the backup's temporary name over it does nothing, and that
  // name is removed.
  std::ofstream(path("data.dat")) << "old\n";
  ASSERT_EQ(link(path("data.dat").c_str(), path("data.BAK").c_str()), 0);
  EXPECT_EQ(write_whole_file(
                path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK")),
            WholeWrite::Done);
  EXPECT_EQ(text_of(path("data.dat")), "new\n");
  EXPECT_EQ(text_of(path("data.BAK")), "old\n");
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat"}));
}

TEST_F(FilesTest, TheTemporaryBearsTheMarkAndIsOpenWhileTheTextIsWritten) {
  // While the text is written the temporary exists beside the file under its
  // marked name, and what was written so far is on disk, not held in memory,
  // in whole lines.
  std::ofstream(path("data.dat")) << "old\n";
  WholeFile file(path("data.dat"));
  ASSERT_TRUE(file.is_open());
  EXPECT_TRUE(fs::exists(file.temporary()));
  EXPECT_TRUE(file.temporary().starts_with(path("data.dat.kebo-tmp-")));
  // Being written, it is not left over (another run's load does not list it).
  EXPECT_TRUE(leftover_temporaries(path("data.dat")).empty());
  EXPECT_TRUE(leftover_temporaries_in(folder_.path().string()).empty());
  const std::string line(99, 'x');
  constexpr long long LINES = 20000;  // 2,000,000 bytes
  for (long long k = 1; k <= LINES; ++k) {
    file.out() << line << '\n';
    if (k % 5000 == 0) {
      SCOPED_TRACE(k);
      // Written: k lines of 100 bytes; on disk all but what one buffer holds.
      EXPECT_EQ(file.lines(), k);
      EXPECT_EQ(file.bytes(), k * 100);
      const auto on_disk = static_cast<long long>(fs::file_size(file.temporary()));
      EXPECT_GE(on_disk, k * 100 - 65536);
      EXPECT_EQ(on_disk % 100, 0);  // whole lines only: a run killed now leaves no cut record
      EXPECT_EQ(text_of(path("data.dat")), "old\n");
    }
  }
  const std::string temp = file.temporary();
  EXPECT_EQ(file.commit(), WholeWrite::Done);
  EXPECT_EQ(fs::file_size(path("data.dat")), static_cast<std::uintmax_t>(LINES * 100));
  EXPECT_FALSE(fs::exists(temp));
  // Abandoned, the temporary goes.
  {
    WholeFile dropped(path("data.dat"));
    dropped.out() << "half";
  }
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.dat"}));
}

// The folder of the file being written, for the stand-ins below.
std::string watched_folder;

// The temporary beside "data.dat" in the watched folder.
std::string temporary_now() {
  std::vector<std::string> t;
  for (const auto& e : fs::directory_iterator(watched_folder))
    if (e.path().filename().string().starts_with("data.dat.kebo-tmp-")) t.push_back(e.path().string());
  return t.size() == 1 ? t[0] : std::string();
}

// Once the text is whole under its temporary name (before it is moved into
// the run's private folder, where the owner and mode are given), another
// user's hand puts a link to another file (a root-owned 0600 "secret")
// under the temporary's name.
enum class Swap { Symbolic, Hard };
Swap swap_kind = Swap::Symbolic;
void swapping_temporary(WriteStep step, int, const char*) {
  if (step != WriteStep::Temporary) return;
  const std::string temp = temporary_now();
  if (!temp.empty()) {
    fs::remove(temp);
    const std::string secret = (fs::path(watched_folder) / "secret").string();
    if (swap_kind == Swap::Symbolic)
      fs::create_symlink(secret, temp);
    else
      fs::create_hard_link(secret, temp);
  }
}

TEST_F(FilesTest, ALinkPutInPlaceOfTheTemporaryGivesNothingAwayAndTakesNoName) {
  // The owner and mode are given through the open temporary, in the run's
  // private folder, so the file the link leads to keeps its own; the link is
  // never renamed over the file, and the text, still on the open temporary,
  // is kept apart.
  watched_folder = folder_.path().string();
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    Swap kind;
    const char* backup;
    WholeWrite result;
  };
  const Case cases[] = {
      {"a symbolic link, no backup", Swap::Symbolic, "", WholeWrite::Changed},
      {"a hard link, no backup", Swap::Hard, "", WholeWrite::Changed},
      {"a symbolic link, with the backup", Swap::Symbolic, "data.BAK", WholeWrite::Changed},
      {"a hard link, with the backup", Swap::Hard, "data.BAK", WholeWrite::Changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove(e.path());
    std::ofstream(path("secret")) << "secret\n";
    ASSERT_EQ(chmod(path("secret").c_str(), 0600), 0);
    std::ofstream(path("data.dat")) << "old\n";
    ASSERT_EQ(chmod(path("data.dat").c_str(), 0666), 0);
    if (root) {
      ASSERT_EQ(chown(path("data.dat").c_str(), 1234, 5678), 0);
    }
    struct stat secret_before {};
    ASSERT_EQ(stat(path("secret").c_str(), &secret_before), 0);
    swap_kind = c.kind;
    FileCalls calls;
    calls.after_step = swapping_temporary;
    set_file_calls(calls);
    std::string kept;
    const WholeWrite got = write_whole_file(
        path("data.dat"), [](std::ostream& out) { out << "new\n"; },
        *c.backup != '\0' ? path(c.backup) : std::string(), &kept);
    set_file_calls(FileCalls{});
    EXPECT_EQ(got, c.result);
    struct stat secret_after {};
    ASSERT_EQ(stat(path("secret").c_str(), &secret_after), 0);
    EXPECT_EQ(secret_after.st_uid, secret_before.st_uid);
    EXPECT_EQ(secret_after.st_gid, secret_before.st_gid);
    EXPECT_EQ(secret_after.st_mode, secret_before.st_mode);
    EXPECT_EQ(text_of(path("secret")), "secret\n");
    // The data file is the old one, a regular file, not a link to "secret".
    EXPECT_EQ(kind_of(path("data.dat")), 'f');
    EXPECT_EQ(text_of(path("data.dat")), "old\n");
    // The new text is kept under a name of its own, listed at the next load;
    // the link put in the temporary's place is back there, not removed.
    EXPECT_EQ(kept_texts(path("data.dat")), std::vector<std::string>{kept});
    EXPECT_EQ(text_of(kept), "new\n");
    EXPECT_EQ(leftover_temporaries(path("data.dat")).size(), 1u);
  }
}

// What another program does at one step of a commit: the name the step
// hands over (the temporary's, the text's in the private folder, the
// backup's step, or after the rename the file's) made a symbolic link to
// "secret", or a hard link to it, the file it named removed first (its
// number then free for the next file made, were the temporary closed). In
// the private folder only root can do so: a test runs as root, and the seam
// stands in for it otherwise.
WriteStep swap_at = WriteStep::Backup;
bool swap_hard = false;
bool name_held_swapped = false;  // the file's name held what was swapped in, even for a moment
void swapping_step(WriteStep step, int dir, const char* name) {
  if (step == WriteStep::Rename && swap_at != WriteStep::Rename) {
    struct stat named {}, secret {};
    const std::string secret_path = (fs::path(watched_folder) / "secret").string();
    if (fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && stat(secret_path.c_str(), &secret) == 0 &&
        (S_ISLNK(named.st_mode) || named.st_ino == secret.st_ino))
      name_held_swapped = true;
  }
  if (step != swap_at) return;
  unlinkat(dir, name, 0);
  const std::string secret = (fs::path(watched_folder) / "secret").string();
  if (swap_hard)
    linkat(AT_FDCWD, secret.c_str(), dir, name, 0);
  else
    symlinkat(secret.c_str(), dir, name);
}

TEST_F(FilesTest, ANameChangedByAnotherProgramDuringTheCommitIsSaidAndTheTextKept) {
  // At each step: the new text is never under a link, "secret" is untouched,
  // nothing is called done, the new text is kept under a name of its own,
  // and every earlier text (data.dat's, data.BAK's) is still on disk. Where
  // a rename moved what was put in the private folder (the backup's rename
  // after its step), it is taken back out of the name, which gets back what
  // it held. What is put in place of the text before its check (at the
  // Temporary and Backup steps) never takes the file's name, not even for a
  // moment (a run killed then would leave it there): the check before the
  // rename keeps it out. Only what is put there after that check (at the
  // Check step) reaches the name, and is taken back out.
  watched_folder = folder_.path().string();
  struct Case {
    WriteStep at;
    bool hard;
    bool backup;
    WholeWrite result;
    char data_kind;        // data.dat afterwards
    const char* data;      // its text ("" when it is not looked at)
    const char* bak;       // data.BAK's text afterwards
  };
  const Case cases[] = {
      {WriteStep::Temporary, false, false, WholeWrite::Changed, 'f', "old\n", "older\n"},
      {WriteStep::Temporary, true, false, WholeWrite::Changed, 'f', "old\n", "older\n"},
      {WriteStep::BackupStep, false, true, WholeWrite::BackupChanged, 'f', "old\n", "older\n"},
      {WriteStep::BackupStep, true, true, WholeWrite::BackupChanged, 'f', "old\n", "older\n"},
      // (after the backup is made, the older backup is given its name back
      // while data.dat holds the earlier text)
      {WriteStep::Backup, false, true, WholeWrite::Changed, 'f', "old\n", "older\n"},
      {WriteStep::Backup, true, true, WholeWrite::Changed, 'f', "old\n", "older\n"},
      {WriteStep::Check, false, false, WholeWrite::Changed, 'f', "old\n", "older\n"},
      {WriteStep::Check, true, true, WholeWrite::Changed, 'f', "old\n", "older\n"},
      {WriteStep::Rename, false, false, WholeWrite::Changed, 'l', "", "older\n"},
      // (the text had the name: the backup is the earlier text's one copy)
      {WriteStep::Rename, true, true, WholeWrite::Changed, 'f', "", "old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.at) * 10 + c.hard);
    for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
    std::ofstream(path("secret")) << "secret\n";
    std::ofstream(path("data.dat")) << "old\n";
    std::ofstream(path("data.BAK")) << "older\n";
    swap_at = c.at;
    swap_hard = c.hard;
    name_held_swapped = false;
    FileCalls calls{};
    calls.after_step = swapping_step;
    set_file_calls(calls);
    std::string kept;
    const WholeWrite got = write_whole_file(
        path("data.dat"), [](std::ostream& out) { out << "new\n"; }, c.backup ? path("data.BAK") : "", &kept);
    set_file_calls(FileCalls{});
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(text_of(path("secret")), "secret\n");
    EXPECT_EQ(name_held_swapped, c.at == WriteStep::Check);
    EXPECT_EQ(kind_of(path("data.dat")), c.data_kind);
    if (*c.data != '\0') {
      EXPECT_EQ(text_of(path("data.dat")), c.data);
    }
    EXPECT_EQ(kind_of(path("data.BAK")), 'f');
    EXPECT_EQ(text_of(path("data.BAK")), c.bak);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(text_of(kept), "new\n");
    EXPECT_EQ(kept_texts(path("data.dat")), std::vector<std::string>{kept});
    // Nothing else is left but what the other program put at the
    // temporary's own name (given back to it): no private folder.
    for (const std::string& left : leftover_temporaries_in(watched_folder)) {
      EXPECT_EQ(c.at, WriteStep::Temporary) << left;
      EXPECT_FALSE(fs::is_directory(fs::symlink_status(left))) << left;
    }
  }
}

// What the seam saw of the folder the text is renamed from, at the check.
struct SeenFolder {
  bool seen = false, folder = false, own = false, private_mode = false, beside = false;
  bool other_user_kept_out = true;
};
SeenFolder seen_folder;
void looking_at_the_folder(WriteStep step, int dir, const char* name) {
  if (step != WriteStep::Check) return;
  struct stat st {};
  seen_folder.seen = fstat(dir, &st) == 0;
  seen_folder.folder = S_ISDIR(st.st_mode);
  seen_folder.own = st.st_uid == geteuid();
  seen_folder.private_mode = (st.st_mode & 07777) == 0700;
  // Beside the file, under the temporary's mark.
  for (const auto& e : fs::directory_iterator(watched_folder)) {
    struct stat here {};
    if (e.path().filename().string().starts_with("data.dat.kebo-tmp-") && stat(e.path().c_str(), &here) == 0 &&
        here.st_ino == st.st_ino)
      seen_folder.beside = true;
  }
  // Another user (where the test may become one) can neither remove the text
  // nor put anything in the folder.
  if (geteuid() != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const bool removed = unlinkat(dir, name, 0) == 0;
    const bool put = symlinkat("/etc/passwd", dir, "other") == 0;
    _exit(removed || put ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  seen_folder.other_user_kept_out = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FilesTest, TheTextIsRenamedFromAFolderOfTheRunsOwnThatGoesAfterwards) {
  // Checked before its rename, the text lies in a folder made beside the
  // file, the running user's, that no one else may enter (a test run as
  // root also tries as another user); the folder is gone afterwards.
  watched_folder = folder_.path().string();
  std::ofstream(path("data.dat")) << "old\n";
  seen_folder = SeenFolder{};
  FileCalls calls{};
  calls.after_step = looking_at_the_folder;
  set_file_calls(calls);
  const WholeWrite got =
      write_whole_file(path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK"));
  set_file_calls(FileCalls{});
  EXPECT_EQ(got, WholeWrite::Done);
  EXPECT_TRUE(seen_folder.seen);
  EXPECT_TRUE(seen_folder.folder);
  EXPECT_TRUE(seen_folder.own);
  EXPECT_TRUE(seen_folder.private_mode);
  EXPECT_TRUE(seen_folder.beside);
  EXPECT_TRUE(seen_folder.other_user_kept_out);
  EXPECT_EQ(text_of(path("data.dat")), "new\n");
  EXPECT_EQ(text_of(path("data.BAK")), "old\n");
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat"}));
}

TEST_F(FilesTest, ABackupNameOnTheFilesChainOfLinksIsNeverReplaced) {
  // Whatever link of the chain the backup's name is (the link the name
  // leads through, the file it ends at, the name itself), nothing is
  // written: the data file still reads the old text through its links.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // name -> target
    const char* file;                                         // the regular file at the chain's end
    const char* name;
    const char* backup;
  };
  const Case cases[] = {
      {"D.DAT -> D.BAK -> D.OLD", {{"D.DAT", "D.BAK"}, {"D.BAK", "D.OLD"}}, "D.OLD", "D.DAT", "D.BAK"},
      {"kebo.mnu -> KEBOMNU.BAK -> other.mnu",
       {{"kebo.mnu", "KEBOMNU.BAK"}, {"KEBOMNU.BAK", "other.mnu"}},
       "other.mnu",
       "kebo.mnu",
       "KEBOMNU.BAK"},
      {"D.DAT -> a -> b -> D.BAK", {{"D.DAT", "a"}, {"a", "b"}, {"b", "D.BAK"}}, "D.BAK", "D.DAT", "D.BAK"},
      {"D.DAT -> sub/../D.BAK -> D.OLD", {{"D.DAT", "sub/../D.BAK"}, {"D.BAK", "D.OLD"}}, "D.OLD", "D.DAT", "D.BAK"},
      {"the name is its own backup", {}, "D.DAT", "D.DAT", "D.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
    fs::create_directory(path("sub"));
    std::ofstream(path(c.file)) << "old\n";
    for (const auto& [from, to] : c.links) fs::create_symlink(to, path(from));
    const std::vector<std::string> before = names_in(folder_.path());
    EXPECT_EQ(write_whole_file(
                  path(c.name), [](std::ostream& out) { out << "new\n"; }, path(c.backup)),
              WholeWrite::OwnBackup);
    EXPECT_EQ(text_of(path(c.name)), "old\n");
    EXPECT_EQ(text_of(path(c.file)), "old\n");
    EXPECT_EQ(names_in(folder_.path()), before);
  }
  // A backup off the chain is made as ever, the chain kept.
  for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
  std::ofstream(path("D.OLD")) << "old\n";
  fs::create_symlink("D.MID", path("D.DAT"));
  fs::create_symlink("D.OLD", path("D.MID"));
  EXPECT_EQ(write_whole_file(
                path("D.DAT"), [](std::ostream& out) { out << "new\n"; }, path("D.BAK")),
            WholeWrite::Done);
  EXPECT_EQ(text_of(path("D.DAT")), "new\n");
  EXPECT_EQ(text_of(path("D.BAK")), "old\n");
  EXPECT_EQ(kind_of(path("D.DAT")), 'l');
  EXPECT_EQ(kind_of(path("D.MID")), 'l');
}

TEST_F(FilesTest, ANewFileTakesTheModeOfTheFileModeMaskWhichStaysAsItWas) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    fs::remove(path("new.dat"));
    const mode_t before = umask(mask);
    const WholeWrite got = write_whole_file(path("new.dat"), [](std::ostream& out) { out << "new\n"; });
    const mode_t during = umask(before);
    EXPECT_EQ(got, WholeWrite::Done);
    EXPECT_EQ(during, mask);
    struct stat now {};
    ASSERT_EQ(stat(path("new.dat").c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, 0666 & ~mask);
  }
}

TEST_F(FilesTest, TheOwnerComesBeforeTheModeSoSetIdBitsAreKept) {
  // A change of owner clears the set-user-id and set-group-id bits of an
  // executable file (also when it gives the owner it had), so a mode given
  // before the owner would lose them. As root the old file belongs to
  // another user; otherwise to the running user.
  const bool root = geteuid() == 0;
  const uid_t uid = root ? 1234 : geteuid();
  const gid_t gid = root ? 5678 : getegid();
  for (const mode_t mode : {mode_t{04755}, mode_t{02755}, mode_t{06750}, mode_t{01777}}) {
    SCOPED_TRACE(mode);
    std::ofstream(path("run.sh")) << "old\n";
    ASSERT_EQ(chown(path("run.sh").c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(path("run.sh").c_str(), mode), 0);
    EXPECT_EQ(write_whole_file(path("run.sh"), [](std::ostream& out) { out << "new\n"; }), WholeWrite::Done);
    struct stat now {};
    ASSERT_EQ(stat(path("run.sh").c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, mode);
    EXPECT_EQ(now.st_uid, uid);
    EXPECT_EQ(now.st_gid, gid);
  }
}

// A user who may not give a file another owner: only a change of group
// alone is allowed (as for a group the user belongs to). The calls are kept.
std::vector<std::pair<long long, long long>> owner_calls;
int owner_refused(int fd, uid_t owner, gid_t group) {
  owner_calls.emplace_back(owner == static_cast<uid_t>(-1) ? -1 : static_cast<long long>(owner),
                           static_cast<long long>(group));
  if (owner != static_cast<uid_t>(-1)) {
    errno = EPERM;
    return -1;
  }
  return fchown(fd, owner, group);
}

TEST_F(FilesTest, WhereTheOwnerMayNotBeGivenTheGroupStillIs) {
  // As root the old file is of another group; otherwise of the running
  // user's, and the calls show the group given alone.
  const bool root = geteuid() == 0;
  const gid_t gid = root ? 5678 : getegid();
  std::ofstream(path("data.dat")) << "old\n";
  if (root) {
    ASSERT_EQ(chown(path("data.dat").c_str(), 1234, gid), 0);
  }
  ASSERT_EQ(chmod(path("data.dat").c_str(), 0640), 0);
  struct stat old {};
  ASSERT_EQ(stat(path("data.dat").c_str(), &old), 0);
  owner_calls.clear();
  set_file_calls(FileCalls{owner_refused, nullptr, nullptr});
  const WholeWrite got = write_whole_file(
      path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK"));
  set_file_calls(FileCalls{});
  EXPECT_EQ(got, WholeWrite::Done);
  EXPECT_EQ(owner_calls,
            (std::vector<std::pair<long long, long long>>{
                {static_cast<long long>(old.st_uid), static_cast<long long>(gid)}, {-1, static_cast<long long>(gid)}}));
  struct stat now {};
  ASSERT_EQ(stat(path("data.dat").c_str(), &now), 0);
  EXPECT_EQ(now.st_uid, geteuid());  // the running user's own
  EXPECT_EQ(now.st_gid, gid);        // the old file's group
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(text_of(path("data.dat")), "new\n");
}

// What happened, in order: "flush <inode>" for each flush to disk, "rename
// <to>" for each rename.
std::vector<std::string> steps;
int recording_flush(int fd) {
  struct stat st {};
  fstat(fd, &st);
  steps.push_back("flush " + std::to_string(st.st_ino));
  return fsync(fd);
}
int recording_rename(const char* from, const char* to) {
  steps.push_back(std::string("rename ") + fs::path(to).filename().string());
  return std::rename(from, to);
}

TEST_F(FilesTest, TheNewFileIsOnDiskBeforeItTakesTheName) {
  for (const bool with_backup : {false, true}) {
    SCOPED_TRACE(with_backup);
    std::ofstream(path("data.dat")) << "old\n";
    steps.clear();
    set_file_calls(FileCalls{nullptr, recording_flush, nullptr});
    set_renamer(recording_rename);
    const WholeWrite got = write_whole_file(
        path("data.dat"), [](std::ostream& out) { out << "new\n"; }, with_backup ? path("data.BAK") : "");
    set_renamer(nullptr);
    set_file_calls(FileCalls{});
    ASSERT_EQ(got, WholeWrite::Done);
    struct stat now {};
    ASSERT_EQ(stat(path("data.dat").c_str(), &now), 0);
    const auto at = [&](const std::string& step) {
      return std::find(steps.begin(), steps.end(), step) - steps.begin();
    };
    const auto flushed = at("flush " + std::to_string(now.st_ino));
    const auto renamed = at("rename data.dat");
    ASSERT_LT(renamed, static_cast<std::ptrdiff_t>(steps.size()));
    EXPECT_LT(flushed, renamed);
  }
}

int no_hard_links(int, const char*, int, const char*, int) {
  errno = EXDEV;
  return -1;
}

TEST_F(FilesTest, ABackupMadeByCopyKeepsTheOldFilesOwnerGroupAndMode) {
  // Where no hard link can be made (another device), the backup is a copy:
  // the old file's bytes, owner, group and mode.
  const bool root = geteuid() == 0;
  std::ofstream(path("data.dat")) << "old  \n";
  std::ofstream(path("data.BAK")) << "older\n";
  ASSERT_EQ(chmod(path("data.dat").c_str(), 0604), 0);
  if (root) {
    ASSERT_EQ(chown(path("data.dat").c_str(), 1234, 5678), 0);
  }
  struct stat old {};
  ASSERT_EQ(stat(path("data.dat").c_str(), &old), 0);
  set_file_calls(FileCalls{nullptr, nullptr, no_hard_links});
  const WholeWrite got = write_whole_file(
      path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK"));
  set_file_calls(FileCalls{});
  EXPECT_EQ(got, WholeWrite::Done);
  struct stat backup {};
  ASSERT_EQ(stat(path("data.BAK").c_str(), &backup), 0);
  EXPECT_NE(backup.st_ino, old.st_ino);  // a copy
  EXPECT_EQ(backup.st_uid, old.st_uid);
  EXPECT_EQ(backup.st_gid, old.st_gid);
  EXPECT_EQ(backup.st_mode & 07777, 0604u);
  EXPECT_EQ(text_of(path("data.BAK")), "old  \n");
  EXPECT_EQ(text_of(path("data.dat")), "new\n");
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat"}));
}

TEST_F(FilesTest, AFileLinkedToItsOwnBackupKeepsItsEarlierVersion) {
  // A name that leads by a symbolic link to its own backup name is not
  // replaced: the earlier version would be left under no name. A backup that
  // is a hard link to the file, or a symbolic link to it, is replaced by the
  // old file itself, and the new text takes the name.
  struct Case {
    const char* what;
    std::function<void()> make;
    WholeWrite result;
    const char* data;    // the text under data.dat afterwards
    const char* backup;  // under data.BAK
    char data_kind;      // of data.dat afterwards
  };
  const Case cases[] = {
      {"data.dat -> data.BAK (symbolic)",
       [&] {
         std::ofstream(path("data.BAK")) << "old\n";
         fs::create_symlink("data.BAK", path("data.dat"));
       },
       WholeWrite::OwnBackup, "old\n", "old\n", 'l'},
      {"data.dat -> ./data.BAK (symbolic, through the folder)",
       [&] {
         std::ofstream(path("data.BAK")) << "old\n";
         fs::create_symlink(path("data.BAK"), path("data.dat"));
       },
       WholeWrite::OwnBackup, "old\n", "old\n", 'l'},
      {"data.dat and data.BAK one file (hard link)",
       [&] {
         std::ofstream(path("data.dat")) << "old\n";
         fs::create_hard_link(path("data.dat"), path("data.BAK"));
       },
       WholeWrite::Done, "new\n", "old\n", 'f'},
      {"data.BAK -> data.dat (symbolic)",
       [&] {
         std::ofstream(path("data.dat")) << "old\n";
         fs::create_symlink("data.dat", path("data.BAK"));
       },
       WholeWrite::Done, "new\n", "old\n", 'f'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove(e.path());
    c.make();
    EXPECT_EQ(write_whole_file(
                  path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK")),
              c.result);
    EXPECT_EQ(text_of(path("data.dat")), c.data);
    EXPECT_EQ(text_of(path("data.BAK")), c.backup);
    EXPECT_EQ(kind_of(path("data.dat")), c.data_kind);
    EXPECT_EQ(kind_of(path("data.BAK")), 'f');
    EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat"}));
  }
}

// Another program's link at every private folder's name, right after it is
// made.
void folder_taken(WriteStep step, int dir, const char* name) {
  if (step != WriteStep::FolderMade) return;
  unlinkat(dir, name, AT_REMOVEDIR);
  symlinkat("/", dir, name);
}

TEST_F(FilesTest, WhenNoFolderOfTheRunsOwnCanBeMadeTheTextIsKeptAndTheCauseSaid) {
  // Each name tried for the private folder taken by another program: the
  // file and its backup are as they were, the new text is kept, and the
  // line gives the cause (and names no backup).
  std::ofstream(path("data.dat")) << "old\n";
  FileCalls calls{};
  calls.after_step = folder_taken;
  set_file_calls(calls);
  const WriteReport r =
      write_whole(path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK"));
  set_file_calls(FileCalls{});
  EXPECT_EQ(r.done, WholeWrite::NoPrivateFolder);
  EXPECT_EQ(text_of(path("data.dat")), "old\n");
  EXPECT_FALSE(fs::exists(path("data.BAK")));
  ASSERT_FALSE(r.kept.empty());
  EXPECT_EQ(text_of(r.kept), "new\n");
  EXPECT_EQ(outcome_lines(r, Writer::DataFile),
            std::vector<std::string>{"Not saved: " + path("data.dat") +
                                     " is as it was; no folder of this run's own could be made beside it (another "
                                     "program put things of its own at the names tried), and the new text is in " +
                                     r.kept + "."});
}

TEST_F(FilesTest, ATextRefusedAgainUnchangedIsKeptOnce) {
  // The same text refused twice (another program's change at each write)
  // is kept once, and the second refusal names the earlier copy; another
  // text gets a copy of its own.
  watched_folder = folder_.path().string();
  std::ofstream(path("secret")) << "secret\n";
  auto refused = [&](const char* text) {
    std::ofstream(path("data.dat")) << "old\n";
    swap_at = WriteStep::Temporary;
    swap_hard = false;
    FileCalls calls{};
    calls.after_step = swapping_step;
    set_file_calls(calls);
    const WriteReport r = write_whole(path("data.dat"), [text](std::ostream& out) { out << text; });
    set_file_calls(FileCalls{});
    // What the other program put at the temporary's name goes.
    for (const std::string& left : leftover_temporaries_in(watched_folder)) fs::remove(left);
    return r;
  };
  const WriteReport first = refused("new\n");
  const WriteReport second = refused("new\n");
  const WriteReport other = refused("newer\n");
  ASSERT_EQ(first.done, WholeWrite::Changed);
  ASSERT_EQ(second.done, WholeWrite::Changed);
  EXPECT_FALSE(first.kept_before);
  EXPECT_TRUE(second.kept_before);
  EXPECT_EQ(second.kept, first.kept);
  EXPECT_FALSE(other.kept_before);
  EXPECT_NE(other.kept, first.kept);
  EXPECT_EQ(text_of(first.kept), "new\n");
  EXPECT_EQ(text_of(other.kept), "newer\n");
  EXPECT_EQ(kept_texts(path("data.dat")).size(), 2u);
  EXPECT_EQ(outcome_lines(second, Writer::DataFile),
            std::vector<std::string>{"Not saved: " + path("data.dat") +
                                     " was changed by another program during the save; the new text is already in " +
                                     first.kept + ", kept earlier."});
}

TEST_F(FilesTest, WithoutProcASaveReadsWhatTheFileGrantsFromItsFolderOrTakesTheSafeSide) {
  // Where /proc cannot be used, what the file replaced grants is read on
  // the file opened for reading from its folder (the file judged): the save
  // is made, and the new file has the old one's mode and ACL, never a
  // refused save.
  const bool acls = testing::acl_supported(folder_.path());
  std::optional<testing::WithoutProc> no_proc(std::in_place);
  std::ofstream(path("data.dat")) << "old\n";
  ASSERT_EQ(chmod(path("data.dat").c_str(), 0640), 0);
  if (acls) {
    ASSERT_TRUE(testing::set_acl(path("data.dat"), "user::rw-,group::r--,group:staff:r--,mask::r--,other::---"));
  }
  const std::string acl = testing::acl_text(path("data.dat"));
  testing::WithoutProc::reset();
  const WriteReport done = write_whole(
      path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK"));
  EXPECT_EQ(done.done, WholeWrite::Done);
  EXPECT_GE(testing::WithoutProc::asked(), 1);  // the way through /proc was tried
  EXPECT_EQ(text_of(path("data.dat")), "new\n");
  EXPECT_EQ(text_of(path("data.BAK")), "old\n");
  EXPECT_EQ(fs::status(path("data.dat")).permissions(), fs::status(path("data.BAK")).permissions());
  EXPECT_EQ(testing::acl_text(path("data.dat")), acl);
  EXPECT_EQ(given_lines(done), std::vector<std::string>{});
  // A file its own user may write but not read (as that user: the user
  // nobody where the test runs as root): what it grants beyond its owner
  // cannot be read, so the new file is its owner's alone, and one line says
  // so; the save is made.
  ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);
  const testing::ChildSaid said = testing::in_child_as_ordinary_user([](std::string& text) {
    std::ofstream("mine.dat") << "old\n";
    if (chmod("mine.dat", 0260) != 0) return 2;
    const WriteReport r = write_whole("mine.dat", [](std::ostream& out) { out << "new\n"; });
    for (const std::string& line : given_lines(r)) text += line + "\n";
    struct stat st {};
    if (r.done != WholeWrite::Done || stat("mine.dat", &st) != 0) return 3;
    return (st.st_mode & 07777) == 0200 ? 0 : 4;
  });
  no_proc.reset();
  EXPECT_EQ(said.status, 0) << said.text;
  EXPECT_EQ(said.text,
            "mine.dat is now 0200 (it was 0260): what it granted others could not be read, so it is its owner's "
            "alone.\n");
}

TEST_F(FilesTest, ABackupNameThatHoldsNoRegularFileIsNeverReplaced) {
  // A FIFO or a folder at the backup's name: nothing is written, the file
  // and that name are as they were, no temporary is left, and the line says
  // what the name is. A link there is the name's own, replaced as before.
  struct Case {
    const char* what;
    std::function<void()> make;
    fs::file_type type;
    const char* wording;
  };
  const Case cases[] = {
      {"a FIFO", [this] { ASSERT_EQ(mkfifo(path("data.BAK").c_str(), 0600), 0); }, fs::file_type::fifo, "a FIFO"},
      {"a folder", [this] { fs::create_directory(path("data.BAK")); }, fs::file_type::directory, "a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path("data.dat")) << "old\n";
    c.make();
    const WriteReport r = write_whole(
        path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK"));
    EXPECT_EQ(r.done, WholeWrite::BackupNotAFile);
    EXPECT_EQ(text_of(path("data.dat")), "old\n");
    EXPECT_EQ(fs::symlink_status(path("data.BAK")).type(), c.type);
    EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"data.BAK", "data.dat"}));
    EXPECT_EQ(outcome_lines(r, Writer::DataFile),
              std::vector<std::string>{"Not saved: " + path("data.BAK") + ", the name of " + path("data.dat") +
                                       "'s backup, is not a regular file (" + c.wording + "); " + path("data.dat") +
                                       " and " + path("data.BAK") + " are as they were."});
    fs::remove_all(path("data.BAK"));
  }
  std::ofstream(path("older")) << "older\n";
  fs::create_symlink("older", path("data.BAK"));
  EXPECT_EQ(write_whole_file(path("data.dat"), [](std::ostream& out) { out << "new\n"; }, path("data.BAK")),
            WholeWrite::Done);
  EXPECT_EQ(text_of(path("data.BAK")), "old\n");
  EXPECT_EQ(text_of(path("older")), "older\n");
}

}  // namespace
}  // namespace kebo
