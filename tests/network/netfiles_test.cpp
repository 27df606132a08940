#include "network/netfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kebo {
namespace {

TEST(Netfiles, NamesAndTitles) {
  struct Case {
    const char* word;
    int g;
    const char* raw;
    const char* dl;
    const char* kp;
    const char* title;
  };
  const Case cases[] = {
      {"SALES", 3, "SALES3.dat", "SALES3.dl", "SALES3.kp", "G3: SALES"},
      {"SALES", 12, "SALES12.dat", "SALES12.dl", "SALES12.kp", "G12: SALES"},
      {"ABCDEFGH", 12, "ABCDEFGH12.dat", "ABCDEFGH12.dl", "ABCDEFGH12.kp", "G12: ABCDEFG"},  // cut to 12
      {"ABCDEFGH", 100, "ABCDEFGH100.dat", "ABCDEFGH100.dl", "ABCDEFGH100.kp", "G100: ABCDEF"},
      {"sales", 1, "sales1.dat", "sales1.dl", "sales1.kp", "G1: sales"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    GroupFileNames n = group_file_names(c.word, c.g);
    EXPECT_EQ(n.raw, c.raw);
    EXPECT_EQ(n.dl, c.dl);
    EXPECT_EQ(n.kp, c.kp);
    EXPECT_EQ(n.title, c.title);
  }
}

// A 3 x 3 group in a matrix of leading dimension 4 (the fourth row unused).
std::vector<int> three(int d) { return {d, 1, 0, 7, 1, d, 1, 7, 1, 0, d, 7}; }

TEST(Netfiles, FieldWidths) {
  // A group of 3 whose cell (2,1) holds LARGEST and whose diagonal holds
  // DIAGONAL: the field width the rows are written in, by hand. Below 90:
  // (largest div 10) + 1, at least the digits and sign of every value; from
  // 90 on: the widest value's digits and sign, whatever the value.
  struct Case {
    int largest;
    int diagonal;
    int width;
  };
  const Case cases[] = {
      {1, 0, 1},           {9, 0, 1},           {10, 0, 2},          {19, 0, 2},         {25, 0, 3},
      {89, 0, 9},          {90, 0, 2},          {99, 0, 2},          {123, 0, 3},        {200000000, 0, 9},
      {999999999, 0, 9},   {2000000000, 0, 10}, {2147483647, 0, 10}, {9, -99, 3},        {89, -99, 9},
      {90, -99, 3},        {123, -9999, 5},     {5, -2147483647 - 1, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.largest) + " with " + std::to_string(c.diagonal));
    std::vector<int> m = three(c.diagonal);
    m[1] = c.largest;
    const int w = written_field_width(m.data(), 4, 3, net_field_width(c.largest));
    EXPECT_EQ(w, c.width);
    std::ostringstream out;
    write_net_rows(out, m.data(), 4, 3, w, -99);
    EXPECT_EQ(out.str().size(), 3u * (3u * (static_cast<std::size_t>(c.width) + 1) + 1));  // no cell wider
  }
  // The group without non-missing cells (the loader reports -1).
  EXPECT_EQ(net_field_width(-1), 1);
}

TEST(Netfiles, NoValueMakesAFieldWiderThanItsDigitsOrNine) {
  // Generated groups of 4 with values of every size: each field is the
  // wider of (largest div 10) + 1 below 90 and the widest value's digits.
  for (unsigned seed : {7u, 1234u}) {
    std::mt19937 gen(seed);
    for (int round = 0; round < 400; ++round) {
      const int digits = std::uniform_int_distribution<int>(1, 10)(gen);
      const long long top = digits == 10 ? 2147483647LL : [&] {
        long long p = 1;
        for (int d = 0; d < digits; ++d) p *= 10;
        return p - 1;
      }();
      std::uniform_int_distribution<long long> value(0, top);
      std::vector<int> m(16);
      int largest = -1;
      std::size_t widest = 1;
      for (int& v : m) {
        v = static_cast<int>(value(gen));
        largest = std::max(largest, v);
        widest = std::max(widest, std::to_string(v).size());
      }
      const int w = written_field_width(m.data(), 4, 4, net_field_width(largest));
      const int expected = largest < 90 ? std::max<int>(largest / 10 + 1, static_cast<int>(widest))
                                        : static_cast<int>(widest);
      ASSERT_EQ(w, expected) << largest;
      ASSERT_LE(w, std::max(9, static_cast<int>(widest)));
    }
  }
}

TEST(Netfiles, RowsAndWidening) {
  struct Case {
    const char* name;
    std::vector<int> m;
    int width;
    int written;
    const char* rows;
    int missing;
  };
  std::vector<int> gap = three(0);
  gap[4] = -99;  // cell (1,2) missing
  std::vector<int> big = three(0);
  big[1] = 12;  // cell (2,1) is 12
  const Case cases[] = {
      // The worked example: 0 1 1 / 1 0 0 / 0 1 0.
      {"binary", three(0), 1, 1, "0 1 1 \n1 0 0 \n0 1 0 \n", 0},
      {"missing diagonal", three(-99), 1, 3, "-99   1   1 \n  1 -99   0 \n  0   1 -99 \n", 0},
      {"missing cell", gap, 1, 3, "  0 -99   1 \n  1   0   0 \n  0   1   0 \n", 1},
      {"value 12 in fields of 2", big, 2, 2, " 0  1  1 \n12  0  0 \n 0  1  0 \n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int w = written_field_width(c.m.data(), 4, 3, c.width);
    EXPECT_EQ(w, c.written);
    std::ostringstream out;
    EXPECT_EQ(write_net_rows(out, c.m.data(), 4, 3, w, -99), c.missing);
    EXPECT_EQ(out.str(), c.rows);
  }
}

TEST(Netfiles, LabelsFromTheFirstRecords) {
  // Store arrays from index 1; group starts at record 4: ego 7 with alters 9, 8.
  const int ego[] = {0, 1, 1, 2, 7, 7, 9};
  const int alter[] = {0, 2, 3, 1, 9, 8, 7};
  EXPECT_EQ(node_labels(ego, alter, 4, 3), (std::vector<std::string>{"P7", "P9", "P8"}));
  // Identifiers of 1000 or more get the digits they need.
  const int ego2[] = {0, 1000, 1000};
  const int alter2[] = {0, 12345, 7};
  EXPECT_EQ(node_labels(ego2, alter2, 1, 3), (std::vector<std::string>{"P1000", "P12345", "P7"}));
}

TEST(Netfiles, DlHeader) {
  std::ostringstream small;
  write_dl_header(small, 3, {"P1", "P2", "P3"});
  EXPECT_EQ(small.str(), " dl n= 3\n format=fullmatrix\n labels:\n P1 P2 P3\n data:\n");

  // 30 persons: P1..P20 reach column 72 and close the first line.
  std::vector<std::string> labels;
  for (int i = 1; i <= 30; ++i) labels.push_back("P" + std::to_string(i));
  std::ostringstream wide;
  write_dl_header(wide, 30, labels);
  EXPECT_EQ(wide.str(),
            " dl n=30\n format=fullmatrix\n labels:\n"
            " P1 P2 P3 P4 P5 P6 P7 P8 P9 P10 P11 P12 P13 P14 P15 P16 P17 P18 P19 P20\n"
            " P21 P22 P23 P24 P25 P26 P27 P28 P29 P30\n data:\n");

  // 100 persons: the count gets the digits it needs.
  std::ostringstream hundred;
  write_dl_header(hundred, 100, std::vector<std::string>(100, "P1"));
  EXPECT_TRUE(hundred.str().starts_with(" dl n=100\n format=fullmatrix\n")) << hundred.str();

  // The last label closes a line: no blank line before " data:".
  std::vector<std::string> twenty(labels.begin(), labels.begin() + 20);
  std::ostringstream exact;
  write_dl_header(exact, 20, twenty);
  EXPECT_EQ(exact.str(),
            " dl n=20\n format=fullmatrix\n labels:\n"
            " P1 P2 P3 P4 P5 P6 P7 P8 P9 P10 P11 P12 P13 P14 P15 P16 P17 P18 P19 P20\n data:\n");
}

}  // namespace
}  // namespace kebo
