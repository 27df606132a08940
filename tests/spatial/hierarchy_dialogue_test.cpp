// The hierarchy test's printout: each cell's W and shares come under a line
// naming the cell, and a W too wide for its 20 columns is written as other
// wide results are (an E form), never as asterisks.
#include "spatial/hierarchy_dialogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kebo {
namespace {

// The lines of `text` that start with `lead`.
std::vector<std::string> lines_with(const std::string& text, const std::string& lead) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.starts_with(lead)) found.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return found;
}

TEST(HierarchyPrint, EachWIsInItsFieldUnderTheNameOfItsCell) {
  struct Case {
    const char* what;
    std::vector<int> values;  // one cell (1, 1)
    std::string head;         // the W line's start
    std::string tail;         // and its end
  };
  const Case cases[] = {
      // W0 = 2!/(1! 1!) = 2, by hand: F20.0.
      {"a W that fits", {1, 1}, " W=                  2.", "2."},
      // 30 choices over 72 dyads, one each: W0 = 30! =
      // 265252859812191058636308480000000 (Python's exact integers), in
      // 20 columns the E form of a wide result, to 12 digits (the count is
      // worked in logarithms).
      {"30 choices over 72 dyads", [] {
         std::vector<int> v(72, 0);
         for (int k = 0; k < 30; ++k) v[static_cast<std::size_t>(k)] = 1;
         return v;
       }(),
       " W=  0.265252859812E+33", "E+33"},
      // 700 choices over 3 dyads (234, 233, 233): W0 = 700!/(234! 233! 233!)
      // = 1.13828198982655822...E331 (Python's exact integers), past the
      // largest double: 12 digits and a three-digit exponent.
      {"a W past the largest double", {234, 233, 233}, " W=  0.113828198983+332", "+332"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptConsole sc;
    HierarchyCells cells;
    cells.size_for(1);
    cells.cell(1, 1) = c.values;
    HIERARCH(/*ECHO=*/false, 4, cells, nullptr);
    for (const std::string& text : {sc.screen_text(), sc.log_text()}) {
      EXPECT_EQ(text.find('*'), std::string::npos) << text;
      const std::size_t cell = text.find(" Cell of ego type 1 and alter type 1:\n W=");
      ASSERT_NE(cell, std::string::npos) << text;
      const std::vector<std::string> w = lines_with(text, " W=");
      ASSERT_EQ(w.size(), 1u);
      EXPECT_EQ(w[0].size(), 23u) << w[0];  // a blank, "W=" and 20 columns
      EXPECT_TRUE(w[0].starts_with(c.head)) << w[0];
      EXPECT_TRUE(w[0].ends_with(c.tail)) << w[0];
    }
  }
}

// The common logarithm of the number a W field shows: "2.", "0.265E+33" or
// the three-digit exponent form "0.113+332".
double log10_of_field(const std::string& field) {
  std::string f = field.substr(field.find_first_not_of(' '));
  std::size_t cut = f.find('E');
  std::size_t skip = 1;
  if (cut == std::string::npos) {
    cut = f.find('+', 1);
    skip = 0;
  }
  if (cut == std::string::npos) return std::log10(std::stod(f));
  return std::log10(std::stod(f.substr(0, cut))) + std::stod(f.substr(cut + skip));
}

TEST(HierarchyPrint, EveryWOfAFamilyOfCellsReadsBackAsItsValue) {
  // Cells of B dyads and M choices, spread evenly, piled on one dyad, or
  // one each; W0 = M! / prod(v!) worked out here with lgamma, independently
  // of the test's own enumeration. Every W field is 20 columns without an
  // asterisk and reads back within the 12 digits shown; with ECHO on the
  // partition lines carry no asterisk either.
  struct Shape {
    int B, M;
    bool even;  // else M - 1 on the first dyad and 1 on the second
  };
  const Shape shapes[] = {{2, 2, true},   {2, 40, true},  {2, 40, false}, {3, 60, true},  {3, 700, true},
                          {3, 700, false}, {5, 30, true},  {10, 25, true}, {72, 30, true}, {72, 20, false},
                          {4, 171, true}, {2, 1200, true}};
  for (const Shape& sh : shapes) {
    SCOPED_TRACE("B " + std::to_string(sh.B) + ", M " + std::to_string(sh.M) + (sh.even ? " even" : " piled"));
    std::vector<int> values(static_cast<std::size_t>(sh.B), 0);
    if (sh.even) {
      for (int k = 0; k < sh.M; ++k) ++values[static_cast<std::size_t>(k % sh.B)];
    } else {
      values[0] = sh.M - 1;
      values[1] = 1;
    }
    double log_w = std::lgamma(sh.M + 1.0);
    for (int v : values) log_w -= std::lgamma(v + 1.0);
    const double want = log_w / std::log(10.0);
    const bool echo = sh.M <= 60 || sh.B == 2;  // few enough partitions to list (B = 2: M / 2 + 1)
    ScriptConsole sc;
    HierarchyCells cells;
    cells.size_for(1);
    cells.cell(1, 1) = values;
    HIERARCH(echo, 1, cells, nullptr);
    const std::string log = sc.log_text();
    EXPECT_EQ(log.find('*'), std::string::npos);
    const std::vector<std::string> w = lines_with(log, " W=");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].size(), 23u) << w[0];
    // 12 significant digits: within 5e-12 relative, 2.2e-12 in log10.
    EXPECT_NEAR(log10_of_field(w[0].substr(3)), want, 3e-12 + 1e-15 * want) << w[0];
  }
}

TEST(HierarchyPrint, CellsAreNamedEgoTypeFirstInTheirOrder) {
  // Two categories: the cells (1,1), (1,2), (2,1), (2,2) in that order; cell
  // (2,1) has one choice and is not tested, so it gets no name line.
  ScriptConsole sc;
  HierarchyCells cells;
  cells.size_for(2);
  cells.cell(1, 1) = {1, 1};
  cells.cell(1, 2) = {2, 0, 1};
  cells.cell(2, 1) = {1, 0};
  cells.cell(2, 2) = {0, 3};
  HIERARCH(/*ECHO=*/false, 1, cells, nullptr);
  EXPECT_EQ(lines_with(sc.log_text(), " Cell of"),
            (std::vector<std::string>{" Cell of ego type 1 and alter type 1:", " Cell of ego type 1 and alter type 2:",
                                      " Cell of ego type 2 and alter type 2:"}));
  EXPECT_NE(sc.log_text().find(" No observations from type  2 to type  1\n"), std::string::npos);
  EXPECT_EQ(lines_with(sc.screen_text(), " Cell of").size(), 3u);
}

}  // namespace
}  // namespace kebo
