// ACLs are access as the mode bits are: a file read with an ACL is judged
// with it (a named user or group it keeps out counts as one that may not
// read), and no file the run makes or replaces grants a user or group,
// through its mode or its ACL (inherited from its folder's default ACL, or
// kept from the file replaced), more than every file read granted them.
#include "platform/files/file_acl.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/new_file.h"
#include "platform/files/read_file.h"
#include "platform/files/source_mode.h"
#include "platform/files/whole_file.h"
#include "platform/files/write_outcome.h"
#include "support/file_acl.h"
#include "support/few_descriptors.h"
#include "support/file_text.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"
#include "support/without_proc.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

// Users and groups of Debian's user database: nobody (of group nogroup),
// daemon (of group daemon), sync (of group nogroup), _apt (of group
// nogroup), the group staff with no member, and a user the database does not
// know.
constexpr unsigned NOBODY = 65534, DAEMON = 1, SYNC = 4, APT = 42, UNKNOWN = 4242;
constexpr unsigned STAFF = 50, NOGROUP = 65534, BIN = 2, SYS = 3;

// The member of group nogroup the tables judge as another user: nobody, or,
// where the user nobody runs the tests (as some containers run everything),
// _apt in its place: the user running them could read whatever it read.
unsigned other_member() { return geteuid() == NOBODY ? APT : NOBODY; }

// TEXT with the user nobody's id in a named entry ("user:65534:") made
// other_member()'s.
std::string as_other(std::string text) {
  const std::string from = "user:" + std::to_string(NOBODY) + ":", to = "user:" + std::to_string(other_member()) + ":";
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Another user than the one running the tests, of a group that user's own
// files are not of: nobody, or daemon where nobody runs them; and its name.
uid_t other_user() { return geteuid() == NOBODY ? DAEMON : NOBODY; }
std::string other_name() {
  const passwd* found = getpwuid(other_user());
  return found != nullptr ? found->pw_name : std::to_string(other_user());
}

// TEXT with the name nobody made other_name().
std::string named_other(std::string text) {
  const std::string to = other_name();
  for (std::size_t at = text.find("nobody"); at != std::string::npos; at = text.find("nobody", at + to.size()))
    text.replace(at, 6, to);
  return text;
}

// (Each look at once: the database's answers share one buffer.)
bool user_database_as_expected() {
  auto group_of_user = [](uid_t user) {
    const passwd* found = getpwuid(user);
    return found != nullptr ? static_cast<long>(found->pw_gid) : -1L;
  };
  auto no_member = [](gid_t group) {
    const struct group* found = getgrgid(group);
    return found != nullptr && found->gr_mem[0] == nullptr;
  };
  return group_of_user(NOBODY) == NOGROUP && group_of_user(DAEMON) == DAEMON && group_of_user(SYNC) == NOGROUP &&
         group_of_user(other_member()) == NOGROUP && geteuid() != SYNC && geteuid() != DAEMON &&
         group_of_user(UNKNOWN) == -1 && no_member(STAFF) && no_member(BIN);
}

AclEntry user(unsigned id, unsigned perm) { return {AclKind::User, id, perm}; }
AclEntry group_of(unsigned id, unsigned perm) { return {AclKind::Group, id, perm}; }

// An access with an ACL: MODE's group bits are the mask.
FileAccess with_acl(mode_t mode, unsigned own_group, std::vector<AclEntry> named) {
  FileAccess a;
  a.mode = mode;
  a.own_group = own_group;
  a.masked = true;
  a.named = std::move(named);
  return a;
}

// An access in getfacl's order and words, ids for names.
std::string shown(const FileAccess& a) {
  std::string text = "user::" + perm_text((a.mode >> 6) & 7u);
  for (const AclEntry& e : a.named)
    if (e.kind == AclKind::User) text += ",user:" + std::to_string(e.id) + ":" + perm_text(e.perm);
  text += ",group::" + perm_text(a.own_group);
  for (const AclEntry& e : a.named)
    if (e.kind == AclKind::Group) text += ",group:" + std::to_string(e.id) + ":" + perm_text(e.perm);
  if (a.masked) text += ",mask::" + perm_text((a.mode >> 3) & 7u);
  return text + ",other::" + perm_text(a.mode & 7u);
}

std::string shown(const std::vector<AclEntry>& lost) {
  std::string text;
  for (const AclEntry& e : lost) {
    const char* kind = e.kind == AclKind::User       ? "user:"
                       : e.kind == AclKind::Group    ? "group:"
                       : e.kind == AclKind::OwnGroup ? "group::"
                                                     : "other::";
    text += std::string(text.empty() ? "" : ",") + kind +
            (e.kind == AclKind::User || e.kind == AclKind::Group ? std::to_string(e.id) + ":" : "") +
            perm_text(e.perm);
  }
  return text;
}

TEST(FileAcl, NamedEntriesKeepOnlyTheUsersAndGroupsThatCouldReadEveryFileRead) {
  // A file of group bin the run makes would grant (its folder's default ACL)
  // user::rw-,user:nobody:rw-,user:daemon:rw-,user:4242:r--,group::rw-,
  // group:staff:r--,group:nogroup:r--,mask::rw-,other::r--. After one file
  // read (owned by sys), what it grants and what it lost, by hand:
  if (!user_database_as_expected()) GTEST_SKIP() << "the user database is not Debian's own (nobody, daemon, sync, staff)";
  const unsigned other = other_member();
  const FileAccess wanted = with_acl(0664, 6, {user(other, 6), user(DAEMON, 6), user(UNKNOWN, 4),
                                               group_of(STAFF, 4), group_of(NOGROUP, 4)});
  struct Row {
    const char* what;
    gid_t read_group;
    FileAccess read;
    const char* made;
    const char* lost;
  };
  const Row rows[] = {
      {"a 0644 file without ACL: everyone could read it", BIN, FileAccess::of_mode(0644),
       "user::rw-,user:65534:rw-,user:1:rw-,user:4242:r--,group::rw-,group:50:r--,group:65534:r--,mask::rw-,"
       "other::r--",
       ""},
      {"a 0640 file of group nogroup: its members alone (nobody among them)", NOGROUP, FileAccess::of_mode(0640),
       "user::rw-,user:65534:rw-,group::---,group:65534:r--,mask::rw-,other::---",
       "user:1:rw-,user:4242:r--,group:50:r--,group::rw-,other::r--"},
      {"a 0644 file whose ACL keeps nobody out: nobody and its group go, and the others", SYS,
       with_acl(0644, 4, {user(other, 0)}),
       "user::rw-,user:1:rw-,user:4242:r--,group::rw-,group:50:r--,mask::rw-,other::---",
       "user:65534:rw-,group:65534:r--,other::r--"},
      {"a 0640 file whose ACL lets staff read: staff alone, the mask narrowed", SYS,
       with_acl(0640, 4, {group_of(STAFF, 4)}), "user::rw-,group::---,group:50:r--,mask::r--,other::---",
       "user:65534:rw-,user:1:rw-,user:4242:r--,group:65534:r--,group::rw-,other::r--"},
      {"a file whose mask lets no named entry in: nobody's r-- reads nothing", SYS,
       with_acl(0600, 4, {user(other, 4)}), "user::rw-,group::---,other::---",
       "user:65534:rw-,user:1:rw-,user:4242:r--,group:50:r--,group:65534:r--,group::rw-,other::r--"},
      {"a file that lets group nogroup read: nobody reads as its member, the unknown user may not", SYS,
       with_acl(0640, 0, {group_of(NOGROUP, 4)}),
       "user::rw-,user:65534:rw-,group::---,group:65534:r--,mask::rw-,other::---",
       "user:1:rw-,user:4242:r--,group:50:r--,group::rw-,other::r--"},
      {"a 0644 file that keeps sync out: group nogroup (sync's) goes, with the others", SYS,
       with_acl(0644, 4, {user(SYNC, 0)}),
       "user::rw-,user:65534:rw-,user:1:rw-,user:4242:r--,group::rw-,group:50:r--,mask::rw-,other::---",
       "group:65534:r--,other::r--"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    forget_files_read();
    struct stat st {};
    st.st_mode = S_IFREG | r.read.mode;
    st.st_uid = SYS;
    st.st_gid = r.read_group;
    st.st_ino = 77;
    note_file_read(st, "in.dat", &r.read);
    std::vector<AclEntry> lost;
    EXPECT_EQ(shown(allowed_access(wanted, BIN, &lost)), as_other(r.made));
    EXPECT_EQ(shown(lost), as_other(r.lost));
  }
  forget_files_read();
}

// A folder of the test's own (removed after it), the current one; a test
// that needs ACLs skips where its file system keeps none.
class FileAclFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_files_read();
    was_ = umask(022);
    if (!acl_supported(folder_.path())) GTEST_SKIP() << "the file system of " << folder_.path() << " keeps no ACLs";
  }
  void TearDown() override {
    umask(was_);
    forget_files_read();
  }
  static void read_whole(const std::string& name) {
    ReadFile in(name);
    ASSERT_TRUE(in.is_open()) << name;
    std::string line;
    while (std::getline(in, line)) {
    }
  }
  TempFolder folder_{"acl"};
  mode_t was_ = 022;
};

// The ACL of each temporary when its text is whole, before anything is
// given to it.
std::vector<std::string> temporaries_seen;
void note_temporary(WriteStep step, int dir, const char* name) {
  if (step == WriteStep::Temporary)
    temporaries_seen.push_back(acl_text("/proc/self/fd/" + std::to_string(dir) + "/" + name));
}

TEST_F(FileAclFiles, ANewFileGetsItsFoldersDefaultAclAsFarAsEveryFileReadAllows) {
  // A folder whose default ACL names nobody. Before any read, a whole write
  // and a log made there grant what the system itself gives a file made
  // there (a file made by open(2) with 0666 beside them); after a read of
  // the running user's 0640 file, whose group nobody is not of, nobody's
  // entry is gone, the mask with it, and the others' bits.
  fs::create_directory("shared");
  ASSERT_TRUE(set_acl("shared", named_other("user::rwx,user:nobody:rwx,group::r-x,mask::rwx,other::r-x"), true));
  close(open("shared/by-the-system", O_WRONLY | O_CREAT | O_EXCL, 0666));
  const std::string system_gives = acl_text("shared/by-the-system");
  EXPECT_EQ(system_gives, named_other("user::rw-,user:nobody:rwx,group::r-x,mask::rw-,other::r--"));
  for (const bool after_read : {false, true}) {
    SCOPED_TRACE(after_read ? "after a read" : "nothing read");
    NewFile log;
    ASSERT_EQ(log.create("shared/run.log"), NewFileMade::Made);
    if (after_read) {
      std::ofstream("in.dat") << "1 2 3\n";
      chmod("in.dat", 0640);
      read_whole("in.dat");
    }
    temporaries_seen.clear();
    FileCalls calls{};
    calls.after_step = note_temporary;
    set_file_calls(calls);
    ASSERT_EQ(write_whole("shared/new.out", [](std::ostream& out) { out << "new\n"; }).done, WholeWrite::Done);
    set_file_calls(FileCalls{});
    // Whole, the temporary still lets no entry in: its mask is empty.
    EXPECT_EQ(temporaries_seen,
              std::vector<std::string>{named_other("user::rw-,user:nobody:rwx,group::r-x,mask::---,other::---")});
    ASSERT_TRUE(log.close());
    const std::string made = after_read ? "user::rw-,group::r--,other::---" : system_gives;
    EXPECT_EQ(acl_text("shared/new.out"), made);
    EXPECT_EQ(acl_text("shared/run.log"), made);
    fs::remove("shared/new.out");
    fs::remove("shared/run.log");
  }
}

TEST_F(FileAclFiles, AFileReadWhoseAclKeepsAUserOutKeepsTheOthersOut) {
  // A 0644 file that keeps nobody out: what the run makes after reading it
  // is 0640, without an ACL (nobody would be among the others).
  std::ofstream("in.dat") << "1 2 3\n";
  ASSERT_TRUE(set_acl("in.dat", named_other("user::rw-,user:nobody:---,group::r--,mask::r--,other::r--")));
  read_whole("in.dat");
  ASSERT_EQ(write_whole("out.dat", [](std::ostream& out) { out << "x\n"; }).done, WholeWrite::Done);
  EXPECT_EQ(acl_text("out.dat"), "user::rw-,group::r--,other::---");
}

int no_link(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

TEST_F(FileAclFiles, AFileReplacedKeepsItsAclWhereTheRuleAllowsAndSaysEachEntryItLost) {
  // shared.dat grants nobody read and write by its ACL. Read and saved
  // alone, it keeps its ACL; saved after a read of a 0600 file, nobody's
  // entry and the group's go, and a line says each. The backup keeps the
  // earlier file's ACL, also where it has to be a copy.
  const std::string shared_acl = named_other("user::rw-,user:nobody:rw-,group::rw-,mask::rw-,other::---");
  for (const bool secret : {false, true}) {
    for (const bool copied : {false, true}) {
      SCOPED_TRACE(std::string(secret ? "after a 0600 file" : "shared.dat alone") + (copied ? ", backup copied" : ""));
      forget_files_read();
      std::ofstream("shared.dat") << "shared\n";
      ASSERT_TRUE(set_acl("shared.dat", shared_acl));
      read_whole("shared.dat");
      if (secret) {
        std::ofstream("secret.dat") << "secret\n";
        chmod("secret.dat", 0600);
        read_whole("secret.dat");
      }
      FileCalls calls{};
      if (copied) calls.link = no_link;
      set_file_calls(calls);
      const WriteReport r = write_whole("shared.dat", [](std::ostream& out) { out << "saved\n"; }, "shared.BAK");
      set_file_calls(FileCalls{});
      ASSERT_EQ(r.done, WholeWrite::Done);
      EXPECT_EQ(acl_text("shared.dat"), secret ? "user::rw-,group::---,other::---" : shared_acl);
      EXPECT_EQ(acl_text("shared.BAK"), shared_acl);
      const std::vector<std::string> lines =
          secret ? std::vector<std::string>{named_other("shared.dat lost its ACL entry user:nobody:rw-: this run read "
                                                        "secret.dat, which nobody may not read."),
                                            "shared.dat lost its ACL entry group::rw-: this run read secret.dat, "
                                            "which its group may not read."}
                 : std::vector<std::string>{};
      EXPECT_EQ(given_lines(r), lines);
      fs::remove("shared.BAK");
    }
  }
}

TEST_F(FileAclFiles, AFileWithoutAclReplacedInAFolderWithADefaultAclGetsNoEntry) {
  // The replaced file had no ACL: the new one gets none of the folder's
  // default entries, and keeps its mode.
  fs::create_directory("shared");
  ASSERT_TRUE(set_acl("shared", named_other("user::rwx,user:nobody:rwx,group::r-x,mask::rwx,other::r-x"), true));
  std::ofstream("shared/plain.dat") << "plain\n";
  ASSERT_TRUE(set_acl("shared/plain.dat", "user::rw-,group::r--,other::r--"));
  const WriteReport r = write_whole("shared/plain.dat", [](std::ostream& out) { out << "saved\n"; });
  ASSERT_EQ(r.done, WholeWrite::Done);
  EXPECT_EQ(acl_text("shared/plain.dat"), "user::rw-,group::r--,other::r--");
  EXPECT_TRUE(given_lines(r).empty());
}

TEST_F(FileAclFiles, AnotherUsersFileSavedThroughItsAclSaysWhoseItNowIsAndWhoCanNoLongerReadIt) {
  // daemon's 0600 file lets nobody read and write it by its ACL. nobody
  // saves it: the system lets no one but root give the new file to daemon
  // or to group daemon, so it is nobody's, in nobody's group; the lines say
  // so, and that daemon, whom no entry of the new file names, can no longer
  // read it (group daemon could not read it before).
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user for the test";
  if (!user_database_as_expected()) GTEST_SKIP() << "the user database is not Debian's own (nobody, daemon, sync, staff)";
  ASSERT_EQ(chmod(".", 0777), 0);
  std::ofstream("shared.dat") << "shared\n";
  ASSERT_EQ(chown("shared.dat", DAEMON, DAEMON), 0);
  ASSERT_TRUE(set_acl("shared.dat", "user::rw-,user:nobody:rw-,group::---,mask::rw-,other::---"));
  const ChildSaid said = in_child_as_ordinary_user([](std::string& text) {
    const WriteReport r = write_whole("shared.dat", [](std::ostream& out) { out << "saved\n"; });
    for (const std::string& line : given_lines(r)) text += line + "\n";
    return r.done == WholeWrite::Done ? 0 : 1;
  });
  EXPECT_EQ(said.status, 0) << said.text;
  EXPECT_EQ(said.text,
            "shared.dat is now owned by nobody (it was owned by daemon, to whom this run may not give it back); daemon "
            "can no longer read it.\n"
            "shared.dat is now in group nogroup (it was in group daemon, which this run may not give it).\n");
  struct stat st {};
  ASSERT_EQ(stat("shared.dat", &st), 0);
  EXPECT_EQ(st.st_uid, NOBODY);
  EXPECT_EQ(st.st_gid, NOGROUP);
  EXPECT_EQ(testing::text_of("shared.dat"), "saved\n");
}

TEST_F(FileAclFiles, WithoutProcANewFileGetsWhatItsFolderAndTheMaskGive) {
  // Where /proc cannot be used, a whole write and a log made in a folder
  // grant what the system itself gives a file made there by open(2) with
  // 0666 (under the mask the process started with, which the tests give
  // back after each change): the folder's default ACL, read on the folder
  // opened for reading, or the mode the mask gives. Never owner-only.
  umask(was_);
  fs::create_directory("plain");
  fs::create_directory("shared");
  ASSERT_TRUE(set_acl("shared", named_other("user::rwx,user:nobody:r-x,group::r-x,mask::rwx,other::--x"), true));
  const WithoutProc no_proc;
  for (const char* folder : {"plain", "shared"}) {
    SCOPED_TRACE(folder);
    const std::string at = std::string(folder) + "/";
    close(open((at + "by-the-system").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    const std::string system_gives = acl_text(at + "by-the-system");
    NewFile log;
    ASSERT_EQ(log.create(at + "run.log"), NewFileMade::Made);
    ASSERT_TRUE(log.close());
    ASSERT_EQ(write_whole(at + "new.out", [](std::ostream& out) { out << "new\n"; }).done, WholeWrite::Done);
    EXPECT_EQ(acl_text(at + "run.log"), system_gives);
    EXPECT_EQ(acl_text(at + "new.out"), system_gives);
  }
}

// The ACL of PATH (or its default ACL) as the ACL library gives it, in
// getfacl's order, with ids for names; "" for a default ACL that is not
// there, "?" where it cannot be read.
std::string acl_ids(const std::string& path, bool default_acl) {
  acl_t acl = acl_get_file(path.c_str(), default_acl ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS);
  if (acl == nullptr) return "?";
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
  acl_free(acl);
  if (text == nullptr) return "?";
  std::string line = text;
  acl_free(text);
  return line;
}

TEST_F(FileAclFiles, AFoldersDefaultAclReadOnItsDescriptorIsTheOneTheAclLibraryReads) {
  // A folder held by a descriptor has its default ACL read from its
  // extended attribute, decoded by the file layer itself; the ACL library
  // reads it by path (acl_get_file with ACL_TYPE_DEFAULT). What a file made
  // with 0777 gets is that ACL as it stands, so the two must agree entry
  // for entry: named users and groups, without a mask where none is
  // needed, and one of 43 entries (more than the 16 of the first buffer,
  // so read again at its size). Read on the folder itself and on a folder
  // made in it (which inherits it whole), with /proc and without.
  std::string many = "user::rwx";
  for (unsigned id = 5000; id < 5030; ++id) many += ",user:" + std::to_string(id) + ":" + perm_text(id % 8);
  many += ",group::r-x";
  for (unsigned id = 6000; id < 6009; ++id) many += ",group:" + std::to_string(id) + ":" + perm_text((id + 3) % 8);
  many += ",mask::rwx,other::--x";
  struct Case {
    const char* what;
    std::string acl;
  };
  const std::vector<Case> cases = {
      {"owner, group and others alone", "user::rwx,group::r-x,other::r--"},
      {"named users and groups", "user::rw-,user:1:r--,user:65534:rwx,group::---,group:50:rw-,group:65534:r--,"
                                 "mask::rwx,other::---"},
      {"a mask narrower than the entries", "user::rwx,user:2:rwx,group::rwx,group:3:r-x,mask::r--,other::r-x"},
      {"43 entries", many},
  };
  for (const bool with_proc : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (with_proc ? "" : ", without /proc"));
      fs::remove_all("d");
      fs::create_directory("d");
      ASSERT_TRUE(set_acl("d", c.acl, true)) << c.acl;
      const std::string library = acl_ids("d", true);
      ASSERT_EQ(library, c.acl);  // as set, in the system's order
      fs::create_directory("d/made");
      const int dir = open("d", O_PATH | O_DIRECTORY | O_CLOEXEC);
      const int made = open("d/made", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(dir, 0);
      ASSERT_GE(made, 0);
      std::optional<WithoutProc> no_proc;
      if (!with_proc) no_proc.emplace();
      bool known = false;
      EXPECT_EQ(shown(new_file_access(dir, 0777, 0, -1, &known)), library);
      EXPECT_TRUE(known);
      EXPECT_EQ(shown(new_file_access(dir, 0777, 0, made, &known)), library);
      EXPECT_TRUE(known);
      close(made);
      close(dir);
    }
  }
  fs::remove_all("d");
}

TEST_F(FileAclFiles, ANewFileInAFolderThatMayBeWrittenButNotReadGetsWhatTheFolderGives) {
  // A folder of mode 0300 (-wx: its owner may make files in it and not list
  // it), with a default ACL or without. A whole write and a log made there
  // by its owner grant what the system itself gives a file made there by
  // open(2) with 0666, with /proc and without it (where the folder can be
  // neither opened for reading nor reached through /proc): never its
  // owner's alone. Run as nobody where the tests run as root (whom no mode
  // keeps out of a folder).
  umask(was_);
  const uid_t owner = geteuid() == 0 ? NOBODY : geteuid();
  struct Case {
    const char* what;
    std::string default_acl;  // "" none
    bool with_proc;
  };
  const std::vector<Case> cases = {
      {"without a default ACL", "", true},
      {"without a default ACL, without /proc", "", false},
      {"with a default ACL", named_other("user::rwx,user:nobody:r-x,group::r-x,mask::rwx,other::--x"), true},
      {"with a default ACL, without /proc",
       named_other("user::rwx,user:nobody:r-x,group::r-x,mask::rwx,other::--x"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("wx");
    fs::create_directory("wx");
    if (!c.default_acl.empty()) {
      ASSERT_TRUE(set_acl("wx", c.default_acl, true));
    }
    ASSERT_EQ(chown("wx", owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod("wx", 0300), 0);
    const ChildSaid said = in_child_as_ordinary_user([&c](std::string& text) {
      // The folder may not be read here (else the case tests nothing).
      const int readable = open("wx", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (readable >= 0) {
        close(readable);
        text = "wx can be read";
        return 2;
      }
      std::optional<WithoutProc> no_proc;
      if (!c.with_proc) no_proc.emplace();
      close(open("wx/by-the-system", O_WRONLY | O_CREAT | O_EXCL, 0666));
      const std::string system_gives = acl_text("wx/by-the-system");
      NewFile log;
      if (log.create("wx/run.log") != NewFileMade::Made || !log.close()) return 3;
      if (write_whole("wx/new.out", [](std::ostream& out) { out << "new\n"; }).done != WholeWrite::Done) return 4;
      text = system_gives + "\n" + acl_text("wx/run.log") + "\n" + acl_text("wx/new.out") + "\n";
      return 0;
    });
    ASSERT_EQ(said.status, 0) << said.text;
    // What the system gives, by hand: 0666 less the mask (022 here: 0644),
    // or the default ACL applied to 0666.
    const std::string gives =
        c.default_acl.empty() ? "user::rw-,group::r--,other::r--"
                              : named_other("user::rw-,user:nobody:r-x,group::r-x,mask::rw-,other::---");
    if (was_ == 022) {
      EXPECT_EQ(said.text, gives + "\n" + gives + "\n" + gives + "\n");
    }
    const std::string made = said.text.substr(0, said.text.find('\n') + 1);
    EXPECT_EQ(said.text, made + made + made);
    ASSERT_EQ(chmod("wx", 0700), 0);
  }
  fs::remove_all("wx");
}

TEST_F(FileAclFiles, ANewFileMadeWithFewDescriptorsLeftGetsWhatItsFolderGivesOrIsRefusedWithTheCause) {
  // A whole write and a log made in a folder, with a default ACL or without,
  // from enough descriptors down to none: each file made grants what the
  // system itself gives a file made there by open(2) with 0666 (never its
  // owner's alone for want of a descriptor to read the folder with); each
  // write refused says the cause. (From many to few: the first are made.)
  umask(was_);
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "with a default ACL" : "without a default ACL");
    fs::remove_all("f");
    fs::create_directory("f");
    if (shared) {
      ASSERT_TRUE(set_acl("f", named_other("user::rwx,user:nobody:r-x,group::r-x,mask::rwx,other::--x"), true));
    }
    close(open("f/by-the-system", O_WRONLY | O_CREAT | O_EXCL, 0666));
    const std::string system_gives = acl_text("f/by-the-system");
    int made = 0, refused = 0, logs = 0;
    for (int free = 12; free >= 0; --free) {
      SCOPED_TRACE(free);
      fs::remove("f/new.out");
      fs::remove("f/run.log");
      WriteReport r;
      NewFileMade log_made = NewFileMade::Failed;
      {
        FewDescriptors few(free);
        r = write_whole("f/new.out", [](std::ostream& out) { out << "new\n"; });
        NewFile log;
        log_made = log.create("f/run.log");
        if (log_made == NewFileMade::Made) {
          EXPECT_TRUE(log.close());
        }
      }
      if (log_made == NewFileMade::Made) {
        ++logs;
        EXPECT_EQ(acl_text("f/run.log"), system_gives);
      }
      if (r.done == WholeWrite::Done) {
        ++made;
        EXPECT_EQ(acl_text("f/new.out"), system_gives);
        continue;
      }
      ++refused;
      std::string said;
      for (const std::string& line : outcome_lines(r, Writer::ResultFile)) said += line + "\n";
      EXPECT_NE(said.find("Too many open files"), std::string::npos) << said;
      EXPECT_FALSE(fs::exists("f/new.out"));
    }
    EXPECT_GT(made, 0);
    EXPECT_GT(logs, 0);
    EXPECT_GT(refused, 0);
  }
  fs::remove_all("f");
}

TEST_F(FileAclFiles, AnotherUsersFileInAStickyFolderIsRefusedWithItsCauseAtEverySave) {
  // A folder with the sticky bit (as /tmp), root's: daemon's D.DAT lets
  // nobody read and write it by its ACL, so nobody may write it, but only
  // daemon may replace it there. nobody's save is refused (EPERM) before
  // anything moves: every save says so with the cause, D.DAT is as it was
  // and no D.BAK is made; nobody's own older D.BAK is kept byte for byte
  // (made the backup first, it would be lost to a save that did not take
  // place). An older D.BAK of daemon's is refused likewise (the backup's
  // rename), and a result file written over D.DAT without a backup.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user for the test";
  if (!user_database_as_expected()) GTEST_SKIP() << "the user database is not Debian's own (nobody, daemon, sync, staff)";
  ASSERT_EQ(chmod(".", 01777), 0);
  const std::string refused_dat = "(the current folder is sticky: only the owner of D.DAT, daemon, may replace it)";
  constexpr int NONE = -1;
  struct Case {
    const char* what;
    int older_owner;  // the owner of the older D.BAK there before (NONE: no D.BAK)
    bool backup;      // saved with a backup (SAVE) or not (a result file)
    bool with_proc;
    std::vector<std::string> said;  // the lines of each of two saves
  };
  const std::vector<Case> cases = {
      {"SAVE", NONE, true, true, {"Not saved: D.DAT and D.BAK are as they were " + refused_dat + "."}},
      {"SAVE without /proc", NONE, true, false, {"Not saved: D.DAT and D.BAK are as they were " + refused_dat + "."}},
      {"SAVE over nobody's own older D.BAK", NOBODY, true, true,
       {"Not saved: D.DAT and D.BAK are as they were " + refused_dat + "."}},
      {"SAVE over nobody's own older D.BAK without /proc", NOBODY, true, false,
       {"Not saved: D.DAT and D.BAK are as they were " + refused_dat + "."}},
      {"SAVE over daemon's older D.BAK", DAEMON, true, true,
       {"Not saved: D.DAT and D.BAK are as they were (the current folder is sticky: only the owner of D.BAK, daemon, "
        "may replace it)."}},
      {"a result file", NONE, false, true, {"D.DAT", "D.DAT is not written " + refused_dat + "."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"D.DAT", "D.BAK"}) fs::remove(name);
    std::ofstream("D.DAT") << "as it was\n";
    ASSERT_EQ(chown("D.DAT", DAEMON, DAEMON), 0);
    ASSERT_TRUE(set_acl("D.DAT", "user::rw-,user:nobody:rw-,group::---,mask::rw-,other::---"));
    if (c.older_owner != NONE) {
      std::ofstream("D.BAK") << "older\n";
      ASSERT_EQ(chown("D.BAK", static_cast<uid_t>(c.older_owner), static_cast<gid_t>(c.older_owner)), 0);
      ASSERT_EQ(chmod("D.BAK", 0666), 0);
    }
    const ChildSaid said = in_child_as_ordinary_user([&c](std::string& text) {
      std::optional<WithoutProc> no_proc;
      if (!c.with_proc) no_proc.emplace();
      for (int save = 0; save < 2; ++save) {
        const WriteReport r =
            write_whole("D.DAT", [](std::ostream& out) { out << "saved\n"; }, c.backup ? "D.BAK" : "");
        for (const std::string& line : outcome_lines(r, c.backup ? Writer::DataFile : Writer::ResultFile))
          text += line + "\n";
        if (r.done == WholeWrite::Done) return 1;
      }
      return 0;
    });
    EXPECT_EQ(said.status, 0) << said.text;
    std::string twice;
    for (int save = 0; save < 2; ++save)
      for (const std::string& line : c.said) twice += line + "\n";
    EXPECT_EQ(said.text, twice);
    EXPECT_EQ(text_of("D.DAT"), "as it was\n");
    struct stat st {};
    ASSERT_EQ(stat("D.DAT", &st), 0);
    EXPECT_EQ(st.st_uid, DAEMON);
    if (c.older_owner != NONE) {
      EXPECT_EQ(text_of("D.BAK"), "older\n");
      ASSERT_EQ(stat("D.BAK", &st), 0);
      EXPECT_EQ(st.st_uid, static_cast<uid_t>(c.older_owner));
    }
    // Nothing else left: no backup made, no temporary, no private folder,
    // no text kept.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), c.older_owner != NONE ? 2 : 1);
  }
}

// Fails the rename that gives the new text the name D.DAT (the last of a
// save) with EPERM, as a folder's rule would; every other rename is made.
int refuse_rename_to_data(const char* from, const char* to) {
  if (fs::path(to).filename() == "D.DAT") {
    errno = EPERM;
    return -1;
  }
  return std::rename(from, to);
}

TEST_F(FileAclFiles, ARefusedRenameInAFolderWithoutTheStickyBitIsSaidWithTheSystemsCause) {
  // daemon's folder (0777, no sticky bit) and daemon's D.DAT; root saves
  // it and the last rename is refused (EPERM) by another cause than the
  // sticky rule: the line gives the system's words, not the sticky rule's,
  // which only a folder with the sticky bit has.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder and a file to another user for the test";
  if (!user_database_as_expected()) GTEST_SKIP() << "the user database is not Debian's own (nobody, daemon, sync, staff)";
  ASSERT_EQ(chmod(".", 0777), 0);
  ASSERT_EQ(chown(".", DAEMON, DAEMON), 0);
  std::ofstream("D.DAT") << "as it was\n";
  ASSERT_EQ(chown("D.DAT", DAEMON, DAEMON), 0);
  const Renamer was = set_renamer(refuse_rename_to_data);
  const WriteReport r = write_whole("D.DAT", [](std::ostream& out) { out << "saved\n"; }, "D.BAK");
  set_renamer(was);
  EXPECT_EQ(r.done, WholeWrite::BackupOnly);
  EXPECT_FALSE(r.sticky.has_value());
  EXPECT_EQ(outcome_lines(r, Writer::DataFile),
            std::vector<std::string>{"Not saved: D.DAT is as it was (Operation not permitted); D.BAK is now a copy "
                                     "of it."});
  EXPECT_EQ(text_of("D.DAT"), "as it was\n");
}

TEST_F(FileAclFiles, RootReplacesAnotherUsersFileInAStickyFolder) {
  // daemon's sticky folder (1777) and daemon's D.DAT: the sticky rule lets
  // root (CAP_FOWNER) through, so root's save is made, with its backup.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder and a file to another user for the test";
  if (!user_database_as_expected()) GTEST_SKIP() << "the user database is not Debian's own (nobody, daemon, sync, staff)";
  ASSERT_EQ(chmod(".", 01777), 0);
  ASSERT_EQ(chown(".", DAEMON, DAEMON), 0);
  std::ofstream("D.DAT") << "as it was\n";
  ASSERT_EQ(chown("D.DAT", DAEMON, DAEMON), 0);
  std::ofstream("D.BAK") << "older\n";
  ASSERT_EQ(chown("D.BAK", DAEMON, DAEMON), 0);
  const WriteReport r = write_whole("D.DAT", [](std::ostream& out) { out << "saved\n"; }, "D.BAK");
  EXPECT_EQ(r.done, WholeWrite::Done);
  EXPECT_EQ(text_of("D.DAT"), "saved\n");
  EXPECT_EQ(text_of("D.BAK"), "as it was\n");
}

TEST_F(FileAclFiles, AFileReplacedWhoseGrantsCouldNotBeReadJudgesItsGroupByItsModeBits) {
  // daemon's RANK.Ind, 0662, group daemon: nobody may write it but not read
  // it. nobody replaces it; neither daemon nor group daemon may be given
  // the new file. Group daemon could read the old file (its mode bits say
  // so) and may not read the new one: said so with /proc (the new file
  // 0662) and without it (where what the file granted could not be read,
  // and the new file is its owner's alone, said by its own line).
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user for the test";
  if (!user_database_as_expected()) GTEST_SKIP() << "the user database is not Debian's own (nobody, daemon, sync, staff)";
  ASSERT_EQ(chmod(".", 0777), 0);
  const std::string owner_line =
      "RANK.Ind is now owned by nobody (it was owned by daemon, to whom this run may not give it back); daemon can no "
      "longer read it.\n";
  const std::string group_line =
      "RANK.Ind is now in group nogroup (it was in group daemon, which this run may not give it); group daemon can "
      "no longer read it.\n";
  for (const bool with_proc : {true, false}) {
    SCOPED_TRACE(with_proc ? "with /proc" : "without /proc");
    std::ofstream("RANK.Ind") << "old\n";
    ASSERT_EQ(chown("RANK.Ind", DAEMON, DAEMON), 0);
    ASSERT_EQ(chmod("RANK.Ind", 0662), 0);
    const ChildSaid said = in_child_as_ordinary_user([with_proc](std::string& text) {
      std::optional<WithoutProc> no_proc;
      if (!with_proc) no_proc.emplace();
      const WriteReport r = write_whole("RANK.Ind", [](std::ostream& out) { out << "new\n"; });
      for (const std::string& line : given_lines(r)) text += line + "\n";
      return r.done == WholeWrite::Done ? 0 : 1;
    });
    EXPECT_EQ(said.status, 0) << said.text;
    EXPECT_EQ(said.text, owner_line + group_line +
                             (with_proc ? ""
                                        : "RANK.Ind is now 0600 (it was 0662): what it granted others could not be "
                                          "read, so it is its owner's alone.\n"));
    struct stat st {};
    ASSERT_EQ(stat("RANK.Ind", &st), 0);
    EXPECT_EQ(st.st_uid, NOBODY);
    EXPECT_EQ(st.st_gid, NOGROUP);
    EXPECT_EQ(st.st_mode & 07777, with_proc ? 0662u : 0600u);
    fs::remove("RANK.Ind");
  }
}

}  // namespace
}  // namespace kebo::testing
