#include "platform/edit_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kebo {
namespace {

struct EditCase {
  const char* list;
  std::vector<EditValue> values;
  std::vector<std::string> lines;
  bool open = false;
};

TEST(EditList, LaysOutLinesAsTheListSays) {
  const EditCase cases[] = {
      {"(1X,'WARNING #',I3,': ',A)", {73, "Settings"}, {" WARNING # 73: Settings"}},
      {"(I5)", {42}, {"   42"}},
      {"(I3)", {1234}, {"***"}},
      {"(I3)", {-12}, {"-12"}},
      {"(I2)", {-12}, {"**"}},
      {"(I4.3)", {7}, {" 007"}},
      {"(I0)", {-305}, {"-305"}},
      {"(F8.3)", {3.14159}, {"   3.142"}},
      {"(F7.6)", {0.05}, {".050000"}},  // only dropping the zero keeps it in the field
      {"(F8.6)", {0.05}, {"0.050000"}},
      {"(F4.2)", {2.5399999618530273}, {"2.54"}},
      {"(F5.2)", {-0.5}, {"-0.50"}},
      {"(F4.2)", {-0.5}, {"-.50"}},
      {"(F3.1)", {12.5}, {"***"}},
      {"(F5.0)", {3.0}, {"   3."}},
      {"(F10.3)", {1e20}, {"**********"}},
      {"(F6.1)", {7}, {"   7.0"}},  // an integer value is written as a real
      {"(E12.4)", {123.456}, {"  0.1235E+03"}},
      {"(E10.3)", {-0.001234}, {"-0.123E-02"}},
      {"(E9.3)", {-0.001234}, {"-.123E-02"}},
      {"(E10.3)", {0.0}, {" 0.000E+00"}},
      {"(A5)", {"abc"}, {"  abc"}},
      {"(A2)", {"abc"}, {"ab"}},
      {"(A,'|')", {"x y "}, {"x y |"}},
      {"(L2)", {true}, {" T"}},
      {"('it''s',1X,\"q\")", {}, {"it's q"}},
      {"(1X,'a',/,1X,'b')", {}, {" a", " b"}},
      {"(1X,'a',/)", {}, {" a", ""}},
      {"(A,$)", {" ? "}, {" ? "}, true},
      {"(3I3)", {1, 2, 3}, {"  1  2  3"}},
      {"(1X,2(I2,'x'))", {1, 2}, {"  1x 2x"}},
      {"(1X,I3)", {1, 2}, {"   1", "   2"}},                                // reversion to the start
      {"(1X,'head',2(I2))", {1, 2, 3, 4, 5}, {" head 1 2", " 3 4", " 5"}},  // to the last group
      {"(1X,I3,' and ',I3,' end')", {7}, {"   7 and "}},                    // stops at the item without value
      {"(I2,:,' more')", {1}, {" 1"}},
      {"(1X,'n=',I2)", {1, 2, 3}, {" n= 1", " n= 2", " n= 3"}},
      {"1X,'bare',I2", {5}, {" bare 5"}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.list);
    EditOutput out = edit(c.list, std::span<const EditValue>(c.values));
    EXPECT_EQ(out.lines, c.lines);
    EXPECT_EQ(out.open, c.open);
  }
}

TEST(EditList, MalformedListsAndWrongValuesAreProgrammingErrors) {
  EXPECT_THROW(edit("(I3"), std::invalid_argument);
  EXPECT_THROW(edit("(Q3)"), std::invalid_argument);
  EXPECT_THROW(edit("('open)"), std::invalid_argument);
  EXPECT_THROW(edit("(F8)", 1.0), std::invalid_argument);
  EXPECT_THROW(edit("(I3)", 2.5), std::invalid_argument);
  EXPECT_THROW(edit("(A3)", 2), std::invalid_argument);
}

TEST(EditList, ListWithoutValueItemsIgnoresSpareValues) {
  EditOutput out = edit("(1X,'only text')", 1, 2);
  EXPECT_EQ(out.lines, std::vector<std::string>{" only text"});
}

TEST(FreeForm, LeadingBlankTextsJoinedNumbersSetOff) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {free_form(" ? ", "abc"), "  ? abc"},
      {free_form("Routine matrix op. may be skipped or impaired."), " Routine matrix op. may be skipped or impaired."},
      {free_form(1, 2.5), " 1 2.5"},
      {free_form("n =", 3, "cases"), " n = 3 cases"},
      {free_form(2.5399999618530273), " 2.54"},
      {free_form(1e-11), " 1E-11"},
      {free_form(100.0), " 100"},
      {free_form(1.0 / 3.0), " 0.3333333"},
      {free_form(-1234567.0), " -1234567"},
      {free_form(123456789.0), " 1.234568E+08"},
      {free_form(true, false), " T F"},
      {free_form(), " "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace kebo
