/*
 * Checks the writing of a design matrix to a text file whose name is built from the model's name
 * and the clock. write_model_format gives the matching format text, with the column count in a
 * field three wide. Because the name goes down to the minute only, a second write in the same
 * minute meets the first file and replaces it.
 */
#include "app/qap_write_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(WriteModelFile, FormatCarriesTheColumnCount) {
  EXPECT_EQ(write_model_format(5), "(  5(F15.5,1x))");
  EXPECT_EQ(write_model_format(12), "( 12(F15.5,1x))");
  EXPECT_EQ(write_model_format(100), "(100(F15.5,1x))");
}

TEST(WriteModelFile, OneLinePerRowResponseFirstAndRewrittenInTheSameMinute) {
  testing::TempFolder folder("writefile");
  ScriptConsole script;
  // A fixed time makes the file name predictable and gives both writes below the same name.
  set_clock(DateTime{2026, 3, 5, 14, 7, 0, 0});
  // Three rows, two columns, leading dimension 4 (one spare row).
  const std::vector<double> x = {1.0, 0.0, 1.5, 99.0, -2.25, 3.0, 123456.789, 99.0};
  std::string name;
  // The matrix is stored by columns of four, so row 1 takes x[0] = 1.0 and x[4] = -2.25. The 99.0
  // entries lie in the spare fourth row and must not reach the file.
  ASSERT_TRUE(write_model_file("TIE/2", x.data(), 4, 3, 2, name));
  // The slash cannot stay in a file name and becomes an underscore; blanks fill the name up before
  // the date.
  EXPECT_EQ(name.substr(0, 9), "TIE_2    ");
  EXPECT_EQ(name.substr(name.size() - 4), ".dat");
  EXPECT_EQ(file_lines(name),
            (std::vector<std::string>{"        1.00000        -2.25000", "        0.00000         3.00000",
                                      "        1.50000    123456.78900"}));
  ASSERT_TRUE(write_model_file("TIE/2", x.data(), 4, 1, 1, name));
  // One line is left: nothing of the earlier three rows remains behind the shorter text.
  EXPECT_EQ(file_lines(name), (std::vector<std::string>{"        1.00000"}));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  // Each write is named; the second replaces the first and says so.
  const std::string named = " Design written to TIE_2    05-Mar-26--- 2-07 PM.dat";
  const std::vector<std::string> said = {named + " (3 rows).",
                                         named + " (1 row), replacing the earlier file of that name."};
  EXPECT_EQ(script.screen_lines(), said);
  EXPECT_EQ(script.log_lines(), said);
  // Clears the set time so that it does not carry over into later tests.
  set_clock(std::nullopt);
}

}  // namespace
}  // namespace kebo
