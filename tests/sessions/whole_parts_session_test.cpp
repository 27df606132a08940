// MAKE's raw and DL files write each value's whole part (cut toward zero);
// a file that holds a value that had a fraction says so in one line.
#include <gtest/gtest.h>

#include <string>

#include "support/session.h"

namespace kebo::testing {
namespace {

TEST(MakeWholeParts, AFileWithAFractionSaysSo) {
  // Group 1: 3.23, 3.24, 3.81 and -2.5 have fractions (4 cells); group 2's values are whole.
  Session s;
  s.files = {{"clash.dat",
              "$NVAR:  1\nGroup Ego Alter CLASH\n"
              "1 1 2 3.23\n1 1 3 3.24\n1 2 1 3.81\n1 2 3 -2.5\n1 3 1 0\n1 3 2 7\n"
              "2 4 5 1\n2 5 4 2\n"}};
  s.input = "clash.dat\n\nMAKE RAW DL\nn\n\nCLASH\nW\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  // By hand: the whole parts 0 3 3 / 3 0 -2 / 0 7 0, in fields of 2 columns
  // ((7 div 10) + 1 = 1, widened for -2).
  const std::string rows = " 0  3  3 \n 3  0 -2 \n 0  7  0 \n";
  EXPECT_EQ(r.files["W1.dat"], rows);
  EXPECT_TRUE(r.files["W1.dl"].ends_with(" data:\n" + rows));
  EXPECT_EQ(r.files["W2.dat"], "0 1 \n2 0 \n");
  const std::vector<std::string> said = {
      " Raw matrix written to W1.dat (3 rows).", " DL file written to W1.dl (3 persons).",
      " Group 1: 4 cell(s) with a fraction written as their whole part in W1.dat",
      " Group 1: 4 cell(s) with a fraction written as their whole part in W1.dl"};
  EXPECT_TRUE(has_blocks(r.log(), {said})) << r.log();
  EXPECT_TRUE(has_blocks(r.screen, {{said[2], said[3]}})) << r.screen;
  EXPECT_EQ(r.log().find("Group 2:"), std::string::npos);  // whole values: nothing to say
}

}  // namespace
}  // namespace kebo::testing
