// The CREATE command's own steps: the full store, the changed mark, the new
// variable's self-pair values, and a combinations file that cannot be opened.
#include "app/create_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_internal.h"
#include "console/dialogue_memory.h"
#include "create/findname.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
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

TEST_F(CreateCommand, AFullStoreIsSaidBeforeTheDialogue) {
  DYADSTOR.NVARS = MAXVARS;
  ScriptConsole script("\n\n");
  create_command();
  EXPECT_EQ(script.log_lines(), (Lines{" If you are making a combination, say Y, otherwise just press <CR>.", "  ?  ",
                                       " The store already holds 100 variables, the most it can; drop one first.",
                                       " Do you want to make another variable?", "  ?  "}));
  EXPECT_EQ(DYADSTOR.NVARS, MAXVARS);
}

TEST_F(CreateCommand, ACombinationsFileThatCannotBeOpenedIsError175) {
  testing::TempFolder folder("create-command");
  std::filesystem::create_directory("comb.mnu");
  ScriptConsole script("y\npair\nX\n");
  create_command();
  EXPECT_EQ(script.log_lines().back(), numbered(" ERROR #175: Menu file not found."));
  EXPECT_FALSE(DATASET.DATACHANGED);
}

}  // namespace
}  // namespace kebo
