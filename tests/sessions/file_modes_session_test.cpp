// What the run writes is read by no one who could not read what it read:
// the files it makes (MAKE's matrices, a data file IMPORT made and SAVE
// wrote) and its log get no group or others' bits where a file it read kept
// the group or the others out. The owner's own bits stay.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "options.h"
#include "support/file_acl.h"
#include "support/file_text.h"
#include "support/ordinary_user.h"
#include "support/ranked_networks.h"
#include "support/session.h"

namespace kebo::testing {
namespace {

// The file mode mask of these runs, given back after each.
class Mask {
 public:
  explicit Mask(mode_t mask) : was_(umask(mask)) {}
  ~Mask() { umask(was_); }
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;

 private:
  mode_t was_;
};

// One group of three persons with one variable.
const std::string STUDY =
    "$NVAR:  1\n"
    "Group Ego Alter tie\n"
    "1 1 2 1\n1 1 3 0\n1 2 1 0\n1 2 3 1\n1 3 1 0\n1 3 2 0\n";

struct Case {
  unsigned read;  // the mode of the file read
  unsigned made;  // the mode of each file the run makes under the mask 022 (0644 without a read), by hand
};
// Group and others each keep their bits only where they could read.
const Case CASES[] = {{0644, 0644}, {0640, 0640}, {0604, 0604}, {0600, 0600}, {0400, 0600}, {0664, 0644}};

TEST(FileModes, MakesRawMatricesAndTheLogNoWiderThanTheDataFileRead) {
  Mask mask(022);
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.read);
    Session s;
    s.files = {{"study.dat", STUDY}};
    s.modes = {{"study.dat", c.read}};
    s.input = "study.dat\n\nMAKE RAW\n\ntie\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.files.count("TIE1.dat"), 1u) << r.screen;
    EXPECT_EQ(r.files["TIE1.dat"], "0 1 0 \n0 0 1 \n0 0 0 \n");
    EXPECT_EQ(r.modes["TIE1.dat"], c.made);
    // The log was made before the data were read, and narrowed then.
    EXPECT_EQ(r.modes[r.log_name], c.made);
    EXPECT_EQ(r.modes["study.dat"], c.read);  // the file read keeps its own
  }
}

TEST(FileModes, ADataFileImportedFromMatricesIsSavedNoWiderThanTheMatrices) {
  // A new data file made from a matrix file only (no data file loaded).
  Mask mask(022);
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.read);
    Session s;
    s.files = {{"tie1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
    s.modes = {{"tie1.dat", c.read}};
    s.input = "$NONE\nIMPORT\nout\ny\ntie\n1\n\n\nSAVE\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.files.count("out.dat"), 1u) << r.screen;
    EXPECT_NE(r.files["out.dat"].find(" 1     3     2       6.0000000 \n"), std::string::npos) << r.files["out.dat"];
    EXPECT_EQ(r.modes["out.dat"], c.made);
    EXPECT_EQ(r.modes[r.log_name], c.made);
  }
}

// ---------------------------------------------------------------------------
// Root in folders of its own and of another user's (nobody, group nogroup):
// every file the run leaves is checked by opening it as nobody.

namespace fs = std::filesystem;
constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;
const std::string LOG_NAME = "KEBO 05-Mar-09--- 2-07 PM.log";

// A folder the test makes (and removes), searchable by all.
class RunFolder {
 public:
  RunFolder() {
    std::string templ = (fs::temp_directory_path() / "kebo-modes-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("no folder");
    path = templ;
    chmod(path.c_str(), 0755);
  }
  ~RunFolder() { fs::remove_all(path); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  // Places NAME holding TEXT, of OWNER and GROUP, with MODE.
  void place(const std::string& name, const std::string& text, mode_t mode, uid_t owner = 0, gid_t group = 0) const {
    const fs::path at = path / name;
    std::ofstream(at) << text;
    EXPECT_EQ(chown(at.c_str(), owner, group), 0) << name;
    EXPECT_EQ(chmod(at.c_str(), mode), 0) << name;
  }
  fs::path path;
};

// What nobody reads of FILE: nothing (nullopt) where it may not open it.
std::optional<std::string> as_nobody(const fs::path& file) {
  const ChildSaid said = in_child_as_ordinary_user([&file](std::string& text) {
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return 1;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return 0;
  });
  if (said.status != 0) return std::nullopt;
  return said.text;
}

struct stat status_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(lstat(file.c_str(), &st), 0) << file;
  return st;
}

// Runs kebo in F on TYPED to its end; the screen.
std::string run_in(const RunFolder& f, const std::string& typed) {
  LiveRun run(f.path.string(), EPOCH_2009_03_05_1407);
  run.type(typed);
  EXPECT_EQ(run.finish(), 0) << run.screen();
  return run.screen();
}

// Three persons, one variable, values no other text holds.
const std::string SECRET =
    "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 31415\n1 1 3 27182\n1 2 1 16180\n1 2 3 14142\n1 3 1 17320\n1 3 2 22360\n";

TEST(FileModes, AMenuRewrittenAfterAPrivateReadSaysWhatItLost) {
  // STRUCTURE's S rewrites kebo.mnu (0664) after the run read net.dat: a
  // private net.dat takes the group's and others' bits away, and the line
  // after "Deleted" says so; a shared one leaves the menu as it was, and no
  // line is said.
  Mask mask(022);
  struct Row {
    unsigned read, menu;
    bool said;
  };
  for (const Row row : {Row{0600, 0600, true}, Row{0644, 0664, false}}) {
    SCOPED_TRACE(row.read);
    Session s;
    s.files = {{"net.dat", session_data("pstar_net.dat")}, {"kebo.mnu", session_data("pstar_kebo.mnu")}};
    s.modes = {{"net.dat", row.read}, {"kebo.mnu", 0664}};
    s.input = "net.dat\n\nSTRUCTUR\nS\nTWOPATH\nX\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    const std::string line =
        " kebo.mnu is now 0600 (it was 0664): this run read net.dat, which its group and others may not read.";
    EXPECT_TRUE(has_blocks(r.log(), {{" Deleted TWOPATH from kebo.mnu; R brings it back."}})) << r.log();
    EXPECT_EQ(r.screen.find(line + "\n") != std::string::npos, row.said) << r.screen;
    EXPECT_EQ(r.modes["kebo.mnu"], row.menu);
    EXPECT_EQ(r.files["kebo.mnu"].find("TWOPATH "), std::string::npos);
  }
}

TEST(FileModesAsRoot, ADescriptorOpenedOnTheLogAtItsMakingReadsNothingOfAFileReadLater) {
  // Nobody opens the log while the run waits at "Data file?"; root then
  // loads its 0600 file and VIEWs it. The log is root's alone from its
  // making: nobody's open is refused then, and after the run.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be read by another user";
  RunFolder f;
  f.place("secret.dat", SECRET, 0600);
  LiveRun run(f.path.string(), EPOCH_2009_03_05_1407);
  ASSERT_TRUE(run.wait_for("Data file?")) << run.screen();
  // A descriptor nobody holds, opened now and read after the run.
  int ends[2], go[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(pipe(go), 0);
  const fs::path log = f.path / LOG_NAME;
  const pid_t watcher = fork();
  ASSERT_GE(watcher, 0);
  if (watcher == 0) {
    close(ends[0]);
    close(go[1]);
    if (setgroups(0, nullptr) != 0 || setgid(NOGROUP) != 0 || setuid(NOBODY) != 0) _exit(120);
    const int fd = open(log.c_str(), O_RDONLY);
    char wait_for_go;
    if (read(go[0], &wait_for_go, 1) < 0) _exit(121);
    std::string text = fd < 0 ? "refused" : "opened:";
    char buffer[4096];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    if (write(ends[1], text.data(), text.size()) < 0) _exit(121);
    _exit(0);
  }
  close(ends[1]);
  close(go[0]);
  run.type("secret.dat\n\nVIEW\ntie\nEXIT\n\n");
  EXPECT_EQ(run.finish(), 0) << run.screen();
  EXPECT_NE(run.screen().find("31415"), std::string::npos) << run.screen();  // the values were shown
  close(go[1]);
  std::string seen;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(watcher, &status, 0);
  EXPECT_EQ(seen.find("31415"), std::string::npos) << seen;
  EXPECT_EQ(seen, "refused");
  EXPECT_EQ(as_nobody(log), std::nullopt);
  EXPECT_EQ(status_of(log).st_mode & 07777, 0600u);
}

TEST(FileModesAsRoot, AnotherUsersFileReplacedIsGivenBackOnlyWhereThatUserCouldReadWhatTheRunRead) {
  // Root in nobody's folder, where nobody left a file of its own (0664) at a
  // name root replaces: PECK's results, the QAP design file (WRITE model),
  // IMPORT's output name (the file put there after the question). Root's
  // data are 0600: each file stays root's, 0600, and its line says so;
  // nobody opens none of them.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for a folder of another user's";
  const std::string nobodys = "nobody's own\n";
  const std::string four = four_person_groups(1);
  const std::string settings = settings_file([] { MAINOPTS.BEEP = false; });
  struct Case {
    const char* what;
    std::string data, data_name, typed, replaced;
    bool import;  // the file is put at the name after IMPORT's question
  };
  const Case cases[] = {
      {"PECK", four, "four.dat", "four.dat\n\nPECK\nRANK\nn\n13\n\nn\nEXIT\n\n", "RANK-Results.Dat", false},
      {"QAP WRITE", session_data("qap_groups.dat"), "qap_groups.dat",
       "n\nqap_groups.dat\n\nQAP\nn\nW\nSCORE\nX1 X2\n\nn\nn\nX\nEXIT\n\n\n", "SCORE    05-Mar-09--- 2-07 PM.dat",
       false},
      {"IMPORT", "0 1 2\n3 0 4\n5 6 0\n", "tie1.dat", "$NONE\nIMPORT\nout\ny\ntie\n1\n\n\n", "out.dat", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder f;
    ASSERT_EQ(chown(f.path.c_str(), NOBODY, NOGROUP), 0);
    f.place(c.data_name, c.data, 0600);
    if (std::string(c.what) == "QAP WRITE") f.place("KEBO.STS", settings, 0644);
    if (!c.import) f.place(c.replaced, nobodys, 0664, NOBODY, NOGROUP);
    std::string screen;
    {
      LiveRun run(f.path.string(), EPOCH_2009_03_05_1407);
      run.type(c.typed);
      if (c.import) {
        ASSERT_TRUE(run.wait_for("*** MAIN MENU ***", 2)) << run.screen();
        f.place(c.replaced, nobodys, 0664, NOBODY, NOGROUP);
        // The save keeps nobody's file and says so; EXIT then offers the
        // save again, declined.
        run.type("SAVE\n\nEXIT\n\nn\n");
      }
      EXPECT_EQ(run.finish(), 0) << run.screen();
      screen = run.screen();
    }
    const fs::path file = f.path / c.replaced;
    ASSERT_TRUE(fs::exists(file)) << screen;
    const std::optional<std::string> seen = as_nobody(file);
    // Nobody reads its own text there (a file kept) or nothing: never root's.
    if (seen.has_value()) {
      EXPECT_EQ(*seen, nobodys) << screen;
    }
    const struct stat st = status_of(file);
    if (!c.import) {
      EXPECT_EQ(st.st_uid, 0u);  // replaced (IMPORT's may keep nobody's file instead)
    }
    if (st.st_uid != NOBODY) {
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      EXPECT_NE(screen.find(c.replaced + " is now owned by root (it was owned by nobody): this run read " +
                            c.data_name + ", which nobody may not read."),
                std::string::npos)
          << screen;
      EXPECT_NE(screen.find(c.replaced + " is now 0600 (it was 0664): this run read " + c.data_name +
                            ", which its group and others may not read."),
                std::string::npos)
          << screen;
    }
    // The log and every other file the run made: nobody opens none but its own.
    for (const auto& e : fs::directory_iterator(f.path)) {
      if (status_of(e.path()).st_uid == NOBODY || !e.is_regular_file()) continue;
      EXPECT_EQ(as_nobody(e.path()), std::nullopt) << e.path();
    }
  }
}

TEST(FileModesAsRoot, InASetGroupIdFolderTheFolderGroupGetsNoBitsItsMembersCouldNotRead) {
  // Root's folder of group nogroup, set-group-id: the files root makes take
  // that group. Root's data file (0640, group root) may not be read by
  // nogroup's members: TIE1.dat, KEBO.STS and the log are 0600, and nobody
  // (of nogroup) opens none. A data file nogroup may read (0644) leaves them
  // 0644 to nogroup.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for a folder of another group";
  struct Case {
    mode_t read, made;
  };
  for (const Case c : {Case{0640, 0600}, Case{0644, 0644}}) {
    SCOPED_TRACE(c.read);
    RunFolder f;
    ASSERT_EQ(chown(f.path.c_str(), 0, NOGROUP), 0);
    ASSERT_EQ(chmod(f.path.c_str(), 02775), 0);
    f.place("study.dat", STUDY, c.read);
    const mode_t was = umask(022);
    const std::string screen = run_in(f, "study.dat\n\nMAKE RAW\n\ntie\n\nEXIT\n\n");
    umask(was);
    for (const std::string name : {"TIE1.dat", "KEBO.STS", LOG_NAME.c_str()}) {
      SCOPED_TRACE(name);
      const struct stat st = status_of(f.path / name);
      EXPECT_EQ(st.st_gid, NOGROUP);
      EXPECT_EQ(st.st_mode & 07777, c.made) << screen;
      EXPECT_EQ(as_nobody(f.path / name).has_value(), c.made == 0644);
    }
  }
}

TEST(FileModesAsRoot, ASecondRunThatReadsOnlySharedFilesKeepsThemShared) {
  // The first run reads root's 0600 file and leaves KEBO.STS 0600; the
  // second, in the same folder, reads KEBO.STS and a group-shared data file
  // (0664) only, and saves it: it stays 0664, nobody reads it, and no line
  // says it was narrowed.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be read by another user";
  RunFolder f;
  f.place("secret.dat", SECRET, 0600);
  f.place("shared.dat", STUDY, 0664);
  const mode_t was = umask(022);
  run_in(f, "secret.dat\n\nEXIT\n\n");
  EXPECT_EQ(status_of(f.path / "KEBO.STS").st_mode & 07777, 0600u);
  const std::string screen = run_in(f, "n\nshared.dat\n\nSAVE\n\nEXIT\n\n");
  umask(was);
  EXPECT_NE(screen.find("Changed file saved to shared.dat"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(" is now 0"), std::string::npos) << screen;
  EXPECT_EQ(status_of(f.path / "shared.dat").st_mode & 07777, 0664u);
  const std::optional<std::string> seen = as_nobody(f.path / "shared.dat");
  ASSERT_TRUE(seen.has_value());
  EXPECT_NE(seen->find("$NVAR:"), std::string::npos) << *seen;
  // The second run's log is as wide as what that run read allows (KEBO.STS
  // keeps the mode it had, as every file replaced does).
  EXPECT_EQ(status_of(f.path / "KEBO 05-Mar-09--- 2-07 P1.log").st_mode & 07777, 0644u);
  EXPECT_EQ(status_of(f.path / "KEBO.STS").st_mode & 07777, 0600u);
}

// ---------------------------------------------------------------------------
// ACLs, as root: what the run makes is opened as nobody. Where the file
// system keeps no ACLs, the rows say so and are skipped.

// The six values of SECRET, which no other text holds, and a second
// variable for QAP's design.
const std::string SECRET_TWO =
    "$NVAR:  2\nGroup Ego Alter tie x\n1 1 2 31415 1\n1 1 3 27182 0\n1 2 1 16180 1\n1 2 3 14142 0\n"
    "1 3 1 17320 1\n1 3 2 22360 0\n";
const char* const SIX[] = {"31415", "27182", "16180", "14142", "17320", "22360"};

// MAKE RAW (TIE1.dat), QAP's WRITE model (the design file) and VIEW on the
// data file DATA, then EXIT (KEBO.STS and the log).
std::string make_write_view(const std::string& data) {
  return data + "\n\nMAKE RAW\n\ntie\n\nQAP\nW\ntie\nx\n\nn\nn\nX\nVIEW\ntie\nEXIT\n\n";
}

// Every file of FOLDER that is not nobody's: nobody opens none, nor reads
// any of the six values in one; where it reads one, the line says which.
void nobody_reads_nothing_of(const fs::path& folder, const std::string& screen) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file() || status_of(e.path()).st_uid == NOBODY) continue;
    ++files;
    SCOPED_TRACE(e.path().filename().string() + " (" + acl_text(e.path()) + ")");
    const std::optional<std::string> seen = as_nobody(e.path());
    EXPECT_EQ(seen, std::nullopt) << screen;
    if (seen.has_value()) {
      for (const char* value : SIX) EXPECT_EQ(seen->find(value), std::string::npos) << value;
    }
  }
  EXPECT_GE(files, 4) << screen;  // TIE1.dat, the design, KEBO.STS, the log
}

TEST(FileModesAsRoot, AFolderWhoseDefaultAclNamesAUserGivesThatUserNothingOfAFileItCouldNotRead) {
  // nobody's folder, whose default ACL lets nobody read and write all that
  // is made in it; root reads ../priv/D.DAT (root's, 0640, in a folder of
  // 0750: nobody may not read it) and makes its files there. None grants
  // nobody an entry: TIE1.dat, the design file, KEBO.STS and the log are
  // 0640 without an ACL.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be read by another user";
  RunFolder top;
  if (!acl_supported(top.path)) GTEST_SKIP() << "the file system of " << top.path << " keeps no ACLs";
  fs::create_directory(top.path / "priv");
  chmod((top.path / "priv").c_str(), 0750);
  std::ofstream(top.path / "priv" / "D.DAT") << SECRET_TWO;
  chmod((top.path / "priv" / "D.DAT").c_str(), 0640);
  const fs::path work = top.path / "work";
  fs::create_directory(work);
  ASSERT_EQ(chown(work.c_str(), NOBODY, NOGROUP), 0);
  chmod(work.c_str(), 0755);
  ASSERT_TRUE(set_acl(work, "user::rwx,user:nobody:rwx,group::r-x,mask::rwx,other::r-x", true));
  const mode_t was = umask(022);
  std::string screen;
  {
    LiveRun run(work.string(), EPOCH_2009_03_05_1407);
    run.type(make_write_view("../priv/D.DAT"));
    EXPECT_EQ(run.finish(), 0) << run.screen();
    screen = run.screen();
  }
  umask(was);
  EXPECT_NE(screen.find("Raw matrix written to TIE1.dat"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Design written to"), std::string::npos) << screen;
  EXPECT_NE(screen.find("31415"), std::string::npos) << screen;  // VIEW showed the values
  for (const auto& e : fs::directory_iterator(work)) {
    if (!e.is_regular_file()) continue;
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_EQ(status_of(e.path()).st_mode & 07777, 0640u);
    EXPECT_EQ(acl_text(e.path()), "user::rw-,group::r--,other::---");
  }
  nobody_reads_nothing_of(work, screen);
}

TEST(FileModesAsRoot, AFileReadWhoseAclShutsAUserOutLeavesThatUserOutOfWhatTheRunMakes) {
  // Root's folder; D.DAT is 0644 with the ACL entry user:nobody:---. What
  // the run makes would be 0644: it is 0640, and nobody opens none.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be read by another user";
  RunFolder f;
  if (!acl_supported(f.path)) GTEST_SKIP() << "the file system of " << f.path << " keeps no ACLs";
  f.place("D.DAT", SECRET_TWO, 0644);
  ASSERT_TRUE(set_acl(f.path / "D.DAT", "user::rw-,user:nobody:---,group::r--,mask::r--,other::r--"));
  const mode_t was = umask(022);
  const std::string screen = run_in(f, make_write_view("D.DAT"));
  umask(was);
  EXPECT_NE(screen.find("Raw matrix written to TIE1.dat"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Design written to"), std::string::npos) << screen;
  for (const auto& e : fs::directory_iterator(f.path)) {
    if (!e.is_regular_file() || e.path().filename() == "D.DAT") continue;
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_EQ(status_of(e.path()).st_mode & 07777, 0640u);
    EXPECT_EQ(acl_text(e.path()), "user::rw-,group::r--,other::---");
  }
  for (const auto& e : fs::directory_iterator(f.path)) {
    if (!e.is_regular_file()) continue;
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_EQ(as_nobody(e.path()), std::nullopt);
  }
}

TEST(FileModesAsRoot, ASharedFileWithANamedEntrySavedKeepsItOrSaysItsLoss) {
  // shared.dat (root's, 0660) grants nobody read and write by its ACL. Read
  // alone, DROP and SAVE keep the entry: nobody reads the new file, and no
  // line says anything was lost. Saved after the run read root's 0600
  // secret.dat, the entry and the group's go, and a line says each: nobody
  // opens neither the new file nor anything else the run made.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be read by another user";
  const std::string shared =
      "$NVAR:  2\nGroup Ego Alter tie other\n1 1 2 1 5\n1 1 3 0 5\n1 2 1 0 5\n1 2 3 1 5\n1 3 1 0 5\n1 3 2 0 5\n";
  const std::string entry = "user::rw-,user:nobody:rw-,group::rw-,mask::rw-,other::---";
  for (const bool secret : {false, true}) {
    SCOPED_TRACE(secret ? "after secret.dat" : "shared.dat alone");
    RunFolder f;
    if (!acl_supported(f.path)) GTEST_SKIP() << "the file system of " << f.path << " keeps no ACLs";
    f.place("shared.dat", shared, 0660);
    ASSERT_TRUE(set_acl(f.path / "shared.dat", entry));
    f.place("secret.dat", SECRET, 0600);
    const mode_t was = umask(022);
    const std::string screen =
        run_in(f, (secret ? "secret.dat\n\nNEW\nn\n" : "") + std::string("shared.dat\n\nDROP\nother\nSAVE\n\nEXIT\n\n"));
    umask(was);
    EXPECT_NE(screen.find(" Changed file saved to shared.dat"), std::string::npos) << screen;
    const std::string lost_entry =
        " shared.dat lost its ACL entry user:nobody:rw-: this run read secret.dat, which nobody may not read.\n";
    const std::string lost_group =
        " shared.dat lost its ACL entry group::rw-: this run read secret.dat, which its group may not read.\n";
    EXPECT_EQ(screen.find(lost_entry) != std::string::npos, secret) << screen;
    EXPECT_EQ(screen.find(lost_group) != std::string::npos, secret) << screen;
    EXPECT_EQ(screen.find(" is now 0"), std::string::npos) << screen;
    EXPECT_EQ(acl_text(f.path / "shared.dat"), secret ? "user::rw-,group::---,other::---" : entry);
    EXPECT_EQ(acl_text(f.path / "shared.BAK"), entry);  // the earlier file, as it was
    const std::optional<std::string> seen = as_nobody(f.path / "shared.dat");
    if (secret) {
      EXPECT_EQ(seen, std::nullopt);
      for (const auto& e : fs::directory_iterator(f.path)) {
        const std::string leaf = e.path().filename().string();
        if (!e.is_regular_file() || leaf == "shared.BAK") continue;
        SCOPED_TRACE(leaf);
        EXPECT_EQ(as_nobody(e.path()), std::nullopt);
      }
    } else {
      ASSERT_TRUE(seen.has_value());
      EXPECT_NE(seen->find("$NVAR:  1"), std::string::npos) << *seen;
    }
  }
}

}  // namespace
}  // namespace kebo::testing
