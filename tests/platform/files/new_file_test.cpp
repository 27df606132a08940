/*
 * Checks a stream that makes its own file: it refuses a name already in use, shows a failed write
 * in its state, and serves as the console's log. Each test works with relative names inside a
 * temporary folder. The two failure tests write under a file-size limit held in an inner block and
 * look at the results after it.
 */
#include "platform/files/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/file_size_limit.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

using testing::text_of;

TEST(NewFile, MakesOnlyANewNameAndTouchesNothingThatBearsIt) {
  testing::TempFolder folder("new-file");
  std::ofstream("taken.log") << "earlier\n";
  fs::create_symlink("taken.log", "link.log");
  fs::create_symlink("nowhere.log", "dangling.log");
  // A create that opened this pipe for writing would wait for a reader and hang the test.
  ASSERT_EQ(mkfifo("fifo.log", 0600), 0);
  fs::create_directory("folder.log");
  NewFile file;
  for (const char* taken : {"taken.log", "link.log", "dangling.log", "fifo.log", "folder.log"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(file.create(taken), NewFileMade::NameTaken);
    EXPECT_FALSE(file.is_open());
  }
  EXPECT_EQ(text_of("taken.log"), "earlier\n");
  EXPECT_FALSE(fs::exists("nowhere.log"));  // the dangling link was not followed
  EXPECT_EQ(file.create("missing/x.log"), NewFileMade::Failed);

  // The same object, refused six times above, can still make a file.
  ASSERT_EQ(file.create("new.log"), NewFileMade::Made);
  file << "a line\n";
  EXPECT_TRUE(file.close());
  EXPECT_EQ(text_of("new.log"), "a line\n");
  EXPECT_EQ(file.create("new.log"), NewFileMade::NameTaken);
  EXPECT_EQ(text_of("new.log"), "a line\n");
}

TEST(NewFile, AWriteThatFailsIsSeen) {
  // A full disk, as a file-size limit gives it (SIGXFSZ ignored).
  testing::TempFolder folder("new-file");
  NewFile file;
  ASSERT_EQ(file.create("full.log"), NewFileMade::Made);
  // Both start true, so only a reported failure can turn them false.
  bool flushed = true, closed = true;
  {
    testing::FileSizeLimit full(100);
    file << std::string(300, 'x') << '\n';
    flushed = static_cast<bool>(file.flush());
    closed = file.close();
  }
  EXPECT_FALSE(flushed);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(file.bad());
  // Of the 301 bytes sent, the first 100 stay in the file.
  EXPECT_EQ(fs::file_size("full.log"), 100u);
}

TEST(NewFile, ALogOnANewFileThatCannotBeWrittenIsSaidByName) {
  testing::TempFolder folder("new-file");
  ScriptConsole script;
  auto log = std::make_unique<NewFile>();
  ASSERT_EQ(log->create("run.log"), NewFileMade::Made);
  script.console().attach_log(std::move(log), "run.log");
  {
    testing::FileSizeLimit full(10);
    con().log("a line longer than the ten bytes the disk holds");
    // Closed while the limit still holds, so text not yet flushed meets it too.
    con().close_log();
  }
  EXPECT_EQ(script.screen_lines(),
            (std::vector<std::string>{" The log file run.log could not be written from here on."}));
}

}  // namespace
}  // namespace kebo
