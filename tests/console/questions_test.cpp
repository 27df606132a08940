#include "console/questions.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace kebo {
namespace {

TEST(Questions, LinesWritesBlankLinesToBothPlaces) {
  ScriptConsole script;
  LINES(2);
  EXPECT_EQ(script.screen_lines(), (std::vector<std::string>{"  ", "  "}));
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{"  ", "  "}));
  script.clear_output();
  LINES(0);
  LINES(-3);
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

}  // namespace
}  // namespace kebo
