// The CREATE command's own steps: the full store, the changed mark, the new
// variable's self-pair values, and a combinations file that cannot be read or made.
#include "app/create_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/app_internal.h"
#include "console/dialogue_memory.h"
#include "create/findname.h"
#include "create/menu_files.h"
#include "create/program_text.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/text_tokens.h"
#include "support/file_text.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::numbered;

class CreateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    DYADSTOR.reset();
    DATAOPTS.reset();
    DATASET.reset();
    MAIN.reset();
    FINDMEM.reset();
    DIALOGUE_MEMORY.reset();
    reset_all_options();
    // One group of 2 persons with one variable X: records (1,2) = 4, (2,1) = 6.
    DyadStor& st = DYADSTOR;
    st.NDYADS = 2;
    st.NGROUPS = 1;
    st.NVARS = 1;
    st.COMID[1] = st.COMID[2] = 1;
    st.EGO[1] = 1;
    st.ALTER[1] = 2;
    st.EGO[2] = 2;
    st.ALTER[2] = 1;
    st.VARS(1, 1) = 4;
    st.VARS(1, 2) = 6;
    st.CAPSNAME[1] = "X";
    DATASET.VARNAME[1] = "X";
    DATASET.GROUPIN[1] = true;
    // Leftovers of an earlier variable 2 in the self-pair values.
    DATASET.DIAGS(1, 2) = 17.0;
  }
  void TearDown() override {
    DYADSTOR.reset();
    DATASET.reset();
    MAIN.reset();
  }
};

TEST_F(CreateCommand, AStoredVariableIsNamedAndMarksTheDataChanged) {
  ScriptConsole script("\ntwice\n$x\nK2\n*\nEND\ny\n\n");
  create_command();
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DATASET.VARNAME[2], "twice");
  EXPECT_EQ(DYADSTOR.CAPSNAME[2], "TWICE");
  // X times the matrix of 2s (by hand): (1,2) = 0*2 + 4*2, (2,1) = 6*2 + 0*2.
  EXPECT_EQ(DYADSTOR.VARS(2, 1), 8.0);
  EXPECT_EQ(DYADSTOR.VARS(2, 2), 12.0);
  EXPECT_TRUE(DATASET.DATACHANGED);
  EXPECT_TRUE(MAIN.DEBUGEXEC);                       // kept for the run
  EXPECT_EQ(DATASET.DIAGS(1, 2), DATAOPTS.MISSVAL);  // no self-pair values of its own
}

TEST_F(CreateCommand, AFailedRunLeavesTheDataUnchanged) {
  ScriptConsole script("\nbad\n$x\nT\n+\nEND\n\n\n");
  create_command();
  EXPECT_EQ(DYADSTOR.NVARS, 1);
  EXPECT_FALSE(DATASET.DATACHANGED);
  EXPECT_NE(script.log_text().find(numbered(" ERROR #201: You need two matrices on stack for binary oper.") +
                                   "\n Because of error, new variable not saved.\n"),
            std::string::npos);
}

// Two combinations made while another run adds its own between the
// variables answer and the label answer: every record is kept, in the
// order written.
TEST_F(CreateCommand, ACombinationIsAddedToCombMnuAsItStandsAtTheLabelAnswer) {
  testing::TempFolder folder("create-command");
  const std::string theirs = padded("THEIRS", 8) + padded("Another run's", 45) + " Y Z\n";
  std::ofstream("comb.mnu") << theirs;
  int edits = 0;
  set_menu_write_hook([&] {
    ++edits;
    std::ofstream("comb.mnu", std::ios::app) << padded("OTHER" + std::to_string(edits), 8) << "\n";
  });
  ScriptConsole script("y\npair\nX\nFirst\ny\ny\nagain\nX\nSecond\n\n");
  create_command();
  set_menu_write_hook(nullptr);
  // By hand: the record is the name, the label and the names with "%" and "," blanked.
  EXPECT_EQ(testing::text_of("comb.mnu"), theirs + padded("OTHER1", 8) + "\n" + padded("pair", 8) + padded("First", 45) +
                            padded(" X", PROGLEN) + "\n" + padded("OTHER2", 8) + "\n" + padded("again", 8) +
                            padded("Second", 45) + padded(" X", PROGLEN) + "\n");
  EXPECT_FALSE(std::filesystem::exists("comb.mnu.lock"));
}

TEST_F(CreateCommand, AFullStoreIsSaidBeforeTheDialogue) {
  DYADSTOR.NVARS = MAXVARS;
  ScriptConsole script("\n\n");
  create_command();
  EXPECT_EQ(script.log_lines(), (Lines{" If you are making a combination, say Y, otherwise just press <CR>.", "  ?  ",
                                       " The store already holds 100 variables, the most it can; drop one first.",
                                       " Do you want to make another variable?", "  ?  "}));
  EXPECT_EQ(DYADSTOR.NVARS, MAXVARS);
}

TEST_F(CreateCommand, ACombinationsFileThatCannotBeReadIsSaidWithWhyAndAMissingOneThatCannotBeMadeIsError175) {
  // Each unreadable comb.mnu is said as unreadable, with why; nothing is
  // asked after it, nothing written, and the main menu returns.
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string told;
  };
  const Case cases[] = {
      {"a folder", [] { std::filesystem::create_directory("comb.mnu"); },
       " comb.mnu cannot be read (it is a folder); nothing is added."},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("comb.mnu", 0600), 0); },
       " comb.mnu cannot be read (it is a FIFO); nothing is added."},
      {"a link that leads nowhere", [] { std::filesystem::create_symlink("gone/comb.mnu", "comb.mnu"); },
       " comb.mnu cannot be read (it is a link that leads nowhere); nothing is added."},
      {"a line too long", [] { std::ofstream("comb.mnu") << std::string(600, 'x') << "\n"; },
       " Nothing is added to comb.mnu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder("create-command");
    c.make();
    const auto kind = std::filesystem::symlink_status("comb.mnu").type();
    ScriptConsole script("y\npair\nX\n");
    create_command();
    EXPECT_EQ(script.log_lines().back(), c.told);
    for (const std::string& line : script.log_lines()) EXPECT_EQ(line.find("#175"), std::string::npos);
    EXPECT_EQ(std::filesystem::symlink_status("comb.mnu").type(), kind);
    EXPECT_FALSE(DATASET.DATACHANGED);
  }
  // A missing comb.mnu in a folder that cannot be written: error 175 (the
  // folder is made read-only for an ordinary user; root may write anyway).
  if (geteuid() != 0) {
    testing::TempFolder folder("create-command");
    std::filesystem::permissions(".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ScriptConsole script("y\npair\nX\n");
    create_command();
    std::filesystem::permissions(".", std::filesystem::perms::owner_all);
    EXPECT_EQ(script.log_lines().back(), numbered(" ERROR #175: Menu file not found."));
  }
}

}  // namespace
}  // namespace kebo
