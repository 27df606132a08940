// A whole write that fails for want of room (a full disk, a quota, a
// file-size limit) or on a failing disk is said with the system's cause,
// whichever step failed (a write of the text, its flush to disk), and leaves
// the file, its backup and the folder as they were. The causes' words are
// glibc's strerror texts, written out here by hand.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/file_names.h"
#include "platform/files/whole_file.h"
#include "platform/files/write_outcome.h"
#include "platform/files/write_steps.h"
#include "support/file_size_limit.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A disk that fills: the first `room` bytes written go to the system, then
// every write fails with `error` (a write that crosses the edge writes what
// fits, as write(2) does). The flush to disk fails likewise where asked.
struct FillingDisk {
  static inline std::size_t room = 0;
  static inline std::size_t written = 0;
  static inline int error = 0;
  static ssize_t write(int fd, const void* data, std::size_t size) {
    if (written >= room) {
      errno = error;
      return -1;
    }
    const ssize_t n = ::write(fd, data, std::min(size, room - written));
    if (n > 0) written += static_cast<std::size_t>(n);
    return n;
  }
  static int flush(int) {
    errno = error;
    return -1;
  }
};

// Records as a data file holds them: 8 700 lines of 32 bytes (278 400
// bytes, more than the writer's buffer of 64 KB holds, so that writes fail
// while the text is made as well as at its end).
void records(std::ostream& out) {
  for (int i = 0; i < 8700; ++i) out << " 1     1     2     -99.0000000 \n";
}

TEST(FullDisk, AFailedWriteIsSaidWithTheSystemsCauseAndTheFilesAreAsTheyWere) {
  struct Cause {
    int error;
    const char* words;
  };
  const Cause causes[] = {
      {ENOSPC, "No space left on device"},
      {EDQUOT, "Disk quota exceeded"},
      {EFBIG, "File too large"},
      {EIO, "Input/output error"},
  };
  enum class Where { FirstWrite, MidText, Flush };
  struct Step {
    const char* what;
    Where where;
  };
  const Step steps[] = {
      {"no room at all", Where::FirstWrite},
      {"room for part of the text", Where::MidText},
      {"the flush to disk", Where::Flush},
  };
  for (const Cause& cause : causes) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(cause.words) + ", " + step.what);
      TempFolder folder{"full-disk"};
      std::ofstream("BIG.DAT") << "old\n";
      std::ofstream("BIG.BAK") << "older\n";
      std::ofstream("KEBO.STS") << "settings\n";
      const std::vector<std::string> before = names_in(".");
      const FileIdentity read = file_identity(resolve_name("BIG.DAT"));
      ASSERT_TRUE(read.known);
      FillingDisk::error = cause.error;
      FillingDisk::written = 0;
      FillingDisk::room = step.where == Where::FirstWrite ? 0 : step.where == Where::MidText ? 100000 : SIZE_MAX;
      FileCalls calls;
      calls.write = FillingDisk::write;
      if (step.where == Where::Flush) calls.flush = FillingDisk::flush;
      const FileCalls was = set_file_calls(calls);
      const WriteReport saved = write_whole("BIG.DAT", records, "BIG.BAK", &read);
      const WriteReport settings = write_whole("KEBO.STS", [](std::ostream& out) { out << "new settings\n"; });
      const WriteReport result = write_whole("NEW.DAT", records);
      set_file_calls(was);
      const std::string in_brackets = std::string(" (") + cause.words + ").";
      EXPECT_EQ(saved.done, WholeWrite::NotWritten);
      EXPECT_EQ(saved.error, cause.error);
      EXPECT_EQ(outcome_lines(saved, Writer::DataFile),
                std::vector<std::string>{"Not saved: BIG.DAT and BIG.BAK are as they were" + in_brackets});
      EXPECT_EQ(outcome_lines(settings, Writer::Settings),
                (std::vector<std::string>{"KEBO.STS", "KEBO.STS is not written" + in_brackets}));
      EXPECT_EQ(outcome_lines(result, Writer::ResultFile),
                (std::vector<std::string>{"NEW.DAT", "NEW.DAT is not written" + in_brackets}));
      EXPECT_EQ(outcome_lines(result, Writer::DataFile),
                std::vector<std::string>{"Not saved: NEW.DAT was not made" + in_brackets});
      // Byte for byte, and nothing left beside them.
      EXPECT_EQ(text_of("BIG.DAT"), "old\n");
      EXPECT_EQ(text_of("BIG.BAK"), "older\n");
      EXPECT_EQ(text_of("KEBO.STS"), "settings\n");
      EXPECT_EQ(names_in("."), before);
    }
  }
}

TEST(FullDisk, AFileSizeLimitIsSaidWithItsCause) {
  // The system's own refusal, no stand-in: a write past RLIMIT_FSIZE fails
  // with EFBIG (SIGXFSZ ignored, as the run does).
  TempFolder folder{"full-disk-limit"};
  std::ofstream("BIG.DAT") << "old\n";
  const std::vector<std::string> before = names_in(".");
  WriteReport saved;
  {
    FileSizeLimit full(50000);
    saved = write_whole("BIG.DAT", records, "BIG.BAK");
  }
  EXPECT_EQ(outcome_lines(saved, Writer::DataFile),
            std::vector<std::string>{"Not saved: BIG.DAT and BIG.BAK are as they were (File too large)."});
  EXPECT_EQ(text_of("BIG.DAT"), "old\n");
  EXPECT_EQ(names_in("."), before);
}

// A small tmpfs mounted on a folder for the life of the object (OPTIONS its
// size and count of files), where the system lets the run mount one (root,
// with the right to mount).
class SmallTmpfs {
 public:
  SmallTmpfs(const fs::path& at, const std::string& options) : at_(at) {
    fs::create_directory(at_);
    if (mount("tmpfs", at_.c_str(), "tmpfs", 0, (options + ",mode=0700").c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

TEST(FullDisk, ASaveOnAFullTmpfsIsSaidWithItsCause) {
  // The system's own full disk: 278 400 bytes into 64 KB (the text's
  // writes fail); and a disk of three files (its folder, the file and its
  // backup: the temporary cannot be made).
  struct Disk {
    const char* what;
    const char* options;
  };
  const Disk disks[] = {
      {"no room for the text", "size=64k"},
      {"no room for another file", "size=1m,nr_inodes=3"},
  };
  for (const Disk& d : disks) {
    SCOPED_TRACE(d.what);
    TempFolder folder{"full-tmpfs"};
    SmallTmpfs disk(folder.path() / "disk", d.options);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here (" << disk.why() << ")";
    fs::current_path("disk");
    std::ofstream("BIG.DAT") << "old\n";
    std::ofstream("BIG.BAK") << "older\n";
    const std::vector<std::string> before = names_in(".");
    const FileIdentity read = file_identity(resolve_name("BIG.DAT"));
    const WriteReport saved = write_whole("BIG.DAT", records, "BIG.BAK", &read);
    EXPECT_EQ(outcome_lines(saved, Writer::DataFile),
              std::vector<std::string>{"Not saved: BIG.DAT and BIG.BAK are as they were (No space left on device)."});
    EXPECT_EQ(text_of("BIG.DAT"), "old\n");
    EXPECT_EQ(text_of("BIG.BAK"), "older\n");
    EXPECT_EQ(names_in("."), before);
    fs::current_path(folder.path());
  }
}

}  // namespace
}  // namespace kebo::testing
