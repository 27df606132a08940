#include "platform/edit_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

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

TEST(EditResult, AValueThatFitsPrintsExactlyAsTheEditList) {
  // Generated: every width and decimal count up to 14 over values of every
  // magnitude and sign; wherever the plain field holds the value, the result
  // field is the same text.
  const double values[] = {0.0, 1.0, -1.0, 0.5, -0.00049, 3.14159265, -27.5, 999.99995, 1234.5678, -98765.4321,
                           1.0e7, -3.3e9, 2.5e12, 1.0e21, 7.0e-12};
  int compared = 0;
  for (int w = 1; w <= 14; ++w) {
    for (int d = 0; d < w; ++d) {
      for (double v : values) {
        const std::string plain = format_F(v, w, d);
        if (plain == std::string(static_cast<std::size_t>(w), '*')) continue;
        SCOPED_TRACE(std::to_string(w) + "." + std::to_string(d) + " " + std::to_string(v));
        EXPECT_EQ(format_F_result(v, w, d), plain);
        EXPECT_EQ(format_F_widened(v, w, d), plain);
        ++compared;
      }
    }
    for (long long v : {0LL, 7LL, -12LL, 99LL, 100LL, 12345LL}) {
      if (format_I(v, w) != std::string(static_cast<std::size_t>(w), '*')) {
        EXPECT_EQ(format_I_result(v, w), format_I(v, w));
      }
    }
  }
  EXPECT_GT(compared, 500);
  // A whole list: only the overflowing field differs from edit().
  EXPECT_EQ(edit_result("(1X,'a=',F8.4,' b=',F6.5,' n=',I3)", 2.5, 0.12438, 12).lines,
            edit("(1X,'a=',F8.4,' b=',F6.5,' n=',I3)", 2.5, 0.12438, 12).lines);
  EXPECT_EQ(edit_widened("(1X,'a=',F8.4,' b=',F6.5,' n=',I3)", -2.5, 0.99999, 999).lines,
            edit("(1X,'a=',F8.4,' b=',F6.5,' n=',I3)", -2.5, 0.99999, 999).lines);
}

TEST(EditResult, AValueTooWideKeepsItsValueInSight) {
  // Generated: for every width and sign the overflowing value reads back
  // within its printed digits, and stays in w columns wherever an E form
  // of two significant digits fits (7 columns, 8 with a sign).
  const double magnitudes[] = {1.0, 12.5, 2410.1234, 123456.789, 3.3e9, 2.5e12, 1.0e21, 6.02e45};
  for (int w = 1; w <= 14; ++w) {
    for (int d = 0; d < w; ++d) {
      for (double m : magnitudes) {
        for (double v : {m, -m}) {
          if (format_F(v, w, d) != std::string(static_cast<std::size_t>(w), '*')) continue;
          SCOPED_TRACE(std::to_string(w) + "." + std::to_string(d) + " " + std::to_string(v));
          const std::string s = format_F_result(v, w, d);
          EXPECT_EQ(s.find('*'), std::string::npos);
          const double back = std::strtod(s.c_str(), nullptr);
          EXPECT_NEAR(back, v, std::fabs(v) * 0.05);  // two significant digits at the least
          if (w >= (v < 0 ? 8 : 7)) {
            EXPECT_EQ(static_cast<int>(s.size()), w);
          }
        }
      }
    }
  }
  // By hand: the most significant digits that fit in the field's columns.
  struct Case {
    double v;
    int w, d;
    const char* printed;
  };
  const Case cases[] = {
      {1.0, 6, 5, "1.00000"},             // F6.5: a probability of 1; ".1E+01" would hold one digit
      {12345678.9, 10, 4, ".12346E+08"},  // 1.23457E7 to five digits
      {-12345678.9, 10, 4, "-.1235E+08"},
      {1.0e21, 12, 6, ".1000000E+22"},
      {2410.1234, 8, 4, ".241E+04"},
      {-2410.1234, 8, 4, "-.24E+04"},
      {-1234.5, 8, 4, "-.12E+04"},
      {1.0e20, 5, 2, "0.10E+21"},  // the fixed form would take 24 columns
      {12.5, 3, 1, "12.5"},        // the fixed form is the shorter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(format_F(c.v, c.w, c.d), std::string(static_cast<std::size_t>(c.w), '*'));
    EXPECT_EQ(format_F_result(c.v, c.w, c.d), c.printed);
  }
  // A lone value keeps every decimal in a field widened by at most
  // WIDEN_LIMIT columns; beyond that it is written as in a table column.
  const Case lone[] = {
      {1.0, 6, 5, "1.00000"},
      {-1234.56789, 10, 5, "-1234.56789"},
      {12345678.9, 10, 4, "12345678.9000"},  // 13 columns: 3 more
      {1.0e21, 12, 6, ".1000000E+22"},       // 29 columns in fixed form
      {-3.3e9, 8, 4, "-.33E+10"},
  };
  for (const Case& c : lone) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(format_F(c.v, c.w, c.d), std::string(static_cast<std::size_t>(c.w), '*'));
    EXPECT_EQ(format_F_widened(c.v, c.w, c.d), c.printed);
  }
  EXPECT_EQ(edit_widened("(1X,'Chi: ',F10.5,' at ',I3,' df.')", 12345.678901, 1234).lines,
            std::vector<std::string>{" Chi: 12345.67890 at 1234 df."});
  // Integers print in full; an E field too narrow is widened.
  EXPECT_EQ(format_I_result(1234, 3), "1234");
  EXPECT_EQ(format_I_result(-12, 2), "-12");
  EXPECT_EQ(format_I_result(120, 2, 0), "120");
  EXPECT_EQ(format_E_result(123.0, 5, 2), "0.12E+03");
  EXPECT_EQ(edit_result("(1X,I2,F6.5)", 100, 1.0).lines, std::vector<std::string>{" 1001.00000"});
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
