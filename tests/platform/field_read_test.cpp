/*
 * Tables of texts and the values wanted from three number readers, two for fixed-width fields and
 * one for free words; std::nullopt marks a text that must be refused.
 */
#include "platform/field_read.h"

#include <gtest/gtest.h>

namespace kebo {
namespace {

TEST(FieldRead, IntegerFields) {
  struct Case {
    const char* field;
    std::optional<int> want;
  };
  // Blanks inside a field are skipped ("1 2" is 12) and a blank field is 0, not a refusal. The
  // lowest int is written as a difference because 2147483648 does not fit an int.
  const Case cases[] = {
      {"42", 42},
      {"-7", -7},
      {"+3", 3},
      {"   ", 0},
      {"1 2", 12},
      {" -5", -5},
      {"2.5", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"1e3", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(read_I_field(c.field), c.want);
  }
}

TEST(FieldRead, RealFields) {
  struct Case {
    const char* field;
    // Decimals implied when the field has no point: "125" with 2 gives 1.25, but "12.5" with 3
    // stays 12.5.
    int d;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"12.5", 3, 12.5},          {".5", 2, 0.5},         {"1.5E3", 3, 1500.0},
      {"1.5e-2", 3, 0.015},       {"1.5D2", 3, 150.0},    {"1.5+2", 3, 150.0},
      {"125", 2, 1.25},           {"-3.", 2, -3.0},       {"  ", 2, 0.0},
      {"1.2.3", 3, std::nullopt}, {"x", 1, std::nullopt}, {"1.5E", 3, std::nullopt},
      {"1E999", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Compared exactly, without tolerance: "1.5e-2" must give the same double as the literal
    // 0.015.
    EXPECT_EQ(read_F_field(c.field, c.d), c.want);
  }
}

TEST(FieldRead, FreeValues) {
  struct Case {
    const char* word;
    std::optional<double> want;
  };
  // Stricter than a real field: "1.5+3" is no exponent here, and an empty word is refused.
  const Case cases[] = {
      {"0.05", 0.05},          {"2.5E-3", 0.0025},      {"-4", -4.0},          {"+.5", 0.5},        {"7.", 7.0},
      {"1e3", 1000.0},         {"3*1.5", std::nullopt}, {"1,2", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt},
      {"1.5+3", std::nullopt}, {"exit", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(read_free_value(c.word), c.want);
  }
}

}  // namespace
}  // namespace kebo
