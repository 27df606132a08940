// Items 11, 13, 14 and 15 name a group of fewer than two persons under the
// group's header and pass it over with one line, on the screen and in the log.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "spatial/bradley_terry_dialogue.h"
#include "spatial/hierarchy_dialogue.h"
#include "spatial/space_driver.h"
#include "status/stores.h"

namespace kebo {
namespace {

// Looks for `lines` as one contiguous piece of text, so a header and its message must follow each
// other directly, with nothing printed between them, on the screen and in the log alike.
void expect_both(const ScriptConsole& sc, const std::string& lines) {
  EXPECT_NE(sc.screen_text().find(lines), std::string::npos) << sc.screen_text();
  EXPECT_NE(sc.log_text().find(lines), std::string::npos) << sc.log_text();
}

TEST(PassOver, AGroupOfOnePersonGetsItsHeaderAndOneLine) {
  {
    // Each block makes its own console, so output from an earlier item cannot satisfy a later
    // check.
    ScriptConsole sc;
    BtDesign design;
    design.N = 1;
    BtSummary summary;
    EXPECT_FALSE(DOBT(design, 7, /*ECHO=*/false, summary));
    // The header pads the number to two columns (7 becomes " 7"), while the message line does not.
    expect_both(sc, " Analysis of network number  7\n Network 7 has fewer than two persons; it is not fitted.\n");
    EXPECT_EQ(sc.log_text().find("Status for person"), std::string::npos);
  }
  {
    ScriptConsole sc;
    hierarchy_pass_over(7);
    expect_both(sc, " Analysis of Gp# 7\n Network 7 has fewer than two persons; it is not tested.\n");
  }
  for (int model : {14, 15}) {
    SCOPED_TRACE(model);
    ScriptConsole sc;
    // PECKCOM outlives each pass of the loop; resetting it keeps model 14's state out of model
    // 15's SPATIAL check.
    PECKCOM.reset();
    std::vector<int> matrix(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
    std::vector<int> ego(NETDIM, 0);
    SpaceCall call;
    call.INMATRIX = matrix.data();
    call.N = 1;
    call.MODEL = model;
    call.NETNUM = 7;
    call.PECKEGO = ego.data();
    double pfix = 2.0, misspct = 0.0;
    SPACE1(call, pfix, misspct);
    expect_both(sc, " Analysis of network number  7\n Network 7 has fewer than two persons; it is not fitted.\n");
    EXPECT_FALSE(PECKCOM.SPATIAL);
    // The group must be passed over before the dialogue asks for a method.
    EXPECT_EQ(sc.screen_text().find("Method to use"), std::string::npos);
  }
}

}  // namespace
}  // namespace kebo
