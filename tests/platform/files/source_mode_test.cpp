// No file the run makes or replaces can be read by a class of users (the
// group, the others) that could not read every file the run read; where
// every file read let a class read, the file keeps what it would have had.
#include "platform/files/source_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/new_file.h"
#include "platform/files/read_file.h"
#include "platform/files/whole_file.h"
#include "platform/files/write_outcome.h"
#include "support/ordinary_user.h"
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
  // A second family (another seed, 150 runs) was drawn once the code was
  // final.
  TempFolder folder{"modes"};
  const mode_t masks[] = {022, 002, 027, 077};
  std::mt19937 random(92);
  for (int run = 0; run < 450; ++run) {
    if (run == 300) random.seed(2026);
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
    // The log is its owner's alone while open, whatever was read.
    EXPECT_EQ(mode_of("run.log"), 0600 & ~mask);
    ASSERT_TRUE(log.close());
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
  }
}

// A status as a file of OWNER, GROUP and MODE read would give it (a number
// of its own each, so that no two are one file).
struct stat read_as(uid_t owner, gid_t group, mode_t mode) {
  static ino_t serial = 1000;
  struct stat st {};
  st.st_mode = S_IFREG | mode;
  st.st_uid = owner;
  st.st_gid = group;
  st.st_ino = ++serial;
  return st;
}

TEST(SourceMode, AGroupKeepsItsBitsOnlyWhereItCouldReadEveryFileRead) {
  // The mode 0664 a new file of group 50 or 60 gets after one read, by hand:
  // its group's bits where every member of the file's group could read the
  // file read (the file's own group with its group bit; another group only
  // where both the group's and the others' bits let everyone), the others'
  // where every outsider could (the others' bit, and the group's too where
  // an outsider may be of the file read's group).
  struct Row {
    gid_t read_group;
    mode_t read_mode;
    gid_t made_group;
    mode_t made;
  };
  const Row rows[] = {
      {50, 0644, 50, 0664}, {50, 0640, 50, 0660}, {50, 0640, 60, 0600}, {50, 0604, 50, 0604},
      {50, 0604, 60, 0600}, {50, 0600, 50, 0600}, {50, 0644, 60, 0664}, {50, 0400, 50, 0600},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.read_group) + " " + std::to_string(r.read_mode) + " made in " +
                 std::to_string(r.made_group));
    forget_files_read();
    note_file_read(read_as(1000, r.read_group, r.read_mode), "in.dat");
    EXPECT_EQ(allowed_mode(0664, r.made_group), r.made);
    EXPECT_EQ(group_reads_all(r.made_group), (r.made & 060) != 0);
    EXPECT_EQ(first_unread_by_group(r.made_group).empty(), (r.made & 060) != 0);
    EXPECT_EQ(first_unread_by_others(r.made_group).empty(), (r.made & 06) != 0);
  }
  // Two reads: the narrower of each class wins, and the file named is the
  // first that kept a class out.
  forget_files_read();
  note_file_read(read_as(1000, 50, 0644), "open.dat");
  note_file_read(read_as(1000, 50, 0640), "group.dat");
  note_file_read(read_as(1000, 50, 0600), "secret.dat");
  EXPECT_EQ(allowed_mode(02775, 50), 02700);
  EXPECT_EQ(first_unread_by_others(50), "group.dat");
  EXPECT_EQ(first_unread_by_group(50), "secret.dat");
  forget_files_read();
  EXPECT_EQ(allowed_mode(0666, 50), 0666);
}

TEST(SourceMode, TheRunsOwnChoicesNarrowNothing) {
  // KEBO.STS and the menus are read as choices: a 0600 one narrows nothing;
  // the same file read as data narrows.
  TempFolder folder{"choices"};
  Mask m(022);
  forget_files_read();
  std::ofstream("KEBO.STS") << "settings\n";
  chmod("KEBO.STS", 0600);
  {
    ReadFile in{ReadHolds::Choices};
    ASSERT_EQ(in.open("KEBO.STS"), ReadOpen::Opened);
  }
  struct stat own {};
  ASSERT_EQ(stat(".", &own), 0);
  EXPECT_EQ(allowed_mode(0644, own.st_gid), 0644);
  ASSERT_EQ(write_whole("out.txt", [](std::ostream& out) { out << "x\n"; }).done, WholeWrite::Done);
  EXPECT_EQ(mode_of("out.txt"), 0644u);
  ReadFile data("KEBO.STS");
  ASSERT_TRUE(data.is_open());
  EXPECT_EQ(allowed_mode(0644, own.st_gid), 0600);
}

TEST(SourceMode, ALogAndEveryTemporaryAreTheOwnersAloneFromTheirMaking) {
  // The log: 0600 from open(2) on, whatever the mask, and its mode (as far
  // as the reads allow) only when closed. The temporaries of 300 whole
  // writes, each looked at by a watcher the moment the system says it was
  // made (inotify): none is ever seen wider than 0600.
  TempFolder folder{"made"};
  Mask m(0);
  NewFile log;
  ASSERT_EQ(log.create("run.log"), NewFileMade::Made);
  EXPECT_EQ(mode_of("run.log"), 0600u);
  log << "a line\n";
  ASSERT_TRUE(log.close());
  EXPECT_EQ(mode_of("run.log"), 0666u);

  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, ".", IN_CREATE), 0);
  std::atomic<bool> done{false};
  std::atomic<int> seen{0}, wide{0};
  std::thread watcher([&] {
    alignas(struct inotify_event) char events[1 << 14];
    while (!done.load()) {
      pollfd p{watch, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(watch, events, sizeof events);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const struct inotify_event*>(events + at);
        struct stat st {};
        if (e->len > 0 && std::string(e->name).find(".kebo-tmp-") != std::string::npos &&
            fstatat(AT_FDCWD, e->name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
          ++seen;
          if ((st.st_mode & 077) != 0) ++wide;
        }
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
      }
    }
  });
  for (int k = 0; k < 300; ++k)
    ASSERT_EQ(write_whole("out" + std::to_string(k % 7), [](std::ostream& out) { out << "x\n"; }).done,
              WholeWrite::Done);
  done = true;
  watcher.join();
  close(watch);
  EXPECT_GT(seen.load(), 0);
  EXPECT_EQ(wide.load(), 0);
  EXPECT_EQ(mode_of("out0"), 0666u);  // given its mode once whole
}

TEST(SourceMode, TheRuleCanBeUsedFromAnyThread) {
  // 16 threads note reads of files of their own, ask what a new file may
  // give and make logs, all at once; afterwards the rule holds what every
  // one of them read (each thread's files keep one class out or none).
  forget_files_read();
  TempFolder folder{"threads"};
  constexpr int THREADS = 16, READS = 200;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int k = 0; k < READS; ++k) {
        struct stat st = read_as(1000, 50, k == READS - 1 && t == 3 ? 0640 : 0644);
        st.st_ino = static_cast<ino_t>(t * READS + k + 1);
        note_file_read(st, "t" + std::to_string(t));
        if ((allowed_mode(0664, 50) & 0660) != 0660) ++wrong;  // the group is never kept out
        if (k % 50 == 0) {
          NewFile log;
          if (log.create("log" + std::to_string(t) + "-" + std::to_string(k)) != NewFileMade::Made) ++wrong;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(allowed_mode(0664, 50), 0660);  // thread 3's last file kept the others out
  EXPECT_EQ(first_unread_by_others(50), "t3");
  forget_files_read();
}

TEST(SourceMode, AFileReplacedIsGivenBackOnlyToAnOwnerWhoCouldReadEveryFileRead) {
  // As root: nobody's 0664 file replaced after a read of root's 0600 file
  // stays root's, 0600, and the lines say so; after a read of a 0644 file it
  // is nobody's again, 0664, and nothing is said. Each checked by opening it
  // as nobody.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for a file of another user's";
  TempFolder folder{"owner"};
  Mask m(022);
  chmod(".", 0755);
  constexpr uid_t NOBODY = 65534;
  for (const bool secret : {true, false}) {
    SCOPED_TRACE(secret ? "after a 0600 file" : "after a 0644 file");
    forget_files_read();
    std::ofstream("in.dat") << "1 2 3\n";
    chmod("in.dat", secret ? 0600 : 0644);
    std::ofstream("shared.dat") << "theirs\n";
    ASSERT_EQ(chown("shared.dat", NOBODY, NOBODY), 0);
    chmod("shared.dat", 0664);
    ReadFile in("in.dat");
    ASSERT_TRUE(in.is_open());
    const WriteReport r = write_whole("shared.dat", [](std::ostream& out) { out << "1 2 3\n"; });
    ASSERT_EQ(r.done, WholeWrite::Done);
    struct stat st {};
    ASSERT_EQ(stat("shared.dat", &st), 0);
    EXPECT_EQ(st.st_uid, secret ? 0u : NOBODY);
    EXPECT_EQ(st.st_gid, secret ? 0u : NOBODY);
    EXPECT_EQ(st.st_mode & 07777, secret ? 0600u : 0664u);
    const ChildSaid said = in_child_as_ordinary_user([](std::string& text) {
      const int fd = open("shared.dat", O_RDONLY);
      if (fd < 0) return 1;
      char buffer[64];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      text.assign(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
      close(fd);
      return 0;
    });
    EXPECT_EQ(said.status, secret ? 1 : 0) << said.text;
    const std::vector<std::string> expected =
        secret ? std::vector<std::string>{"shared.dat is now owned by root (it was owned by nobody): this run read "
                                          "in.dat, which nobody may not read.",
                                          "shared.dat is now in group root (it was in group nogroup): this run read "
                                          "in.dat, which group nogroup may not read.",
                                          "shared.dat is now 0600 (it was 0664): this run read in.dat, which its "
                                          "group and others may not read."}
               : std::vector<std::string>{};
    EXPECT_EQ(given_lines(r), expected);
    std::remove("shared.dat");
  }
  forget_files_read();
}

}  // namespace
}  // namespace kebo::testing
