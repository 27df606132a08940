// The packed list of a data file's lines past its table's bound: every
// line read back as it was added, whatever it holds and however far apart
// the lines lie, over several blocks; the texts given kept, and only
// those; and a reading that takes the lines gives each block back as it
// reads through it.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/beyond_lines.h"

namespace kebo {
namespace {

void expect_same(const BeyondLine& got, const BeyondLine& want) {
  EXPECT_EQ(got.number, want.number);
  ASSERT_EQ(got.count, want.count);
  for (int c = 0; c < want.count; ++c) EXPECT_EQ(got.ids[static_cast<std::size_t>(c)], want.ids[static_cast<std::size_t>(c)]);
  EXPECT_EQ(got.items, want.items);
}

// Lines of every shape: 0 to 3 first items kept, each a whole number of
// any size and sign or none; as many items as the line one, two or three
// before or another count; a step from the line before of 1 to 3 or more.
std::vector<BeyondLine> drawn_lines(unsigned seed, int n) {
  std::mt19937 draw(seed);
  std::vector<BeyondLine> lines;
  int number = 0;
  const int edges[] = {0, 1, -1, 63, -64, 64, 8191, -8192, 2147483647, -2147483647 - 1, 10000, 15000};
  for (int k = 0; k < n; ++k) {
    BeyondLine b;
    b.count = static_cast<std::uint8_t>(draw() % 4);
    for (int c = 0; c < b.count; ++c) {
      const unsigned kind = draw() % 4;
      b.ids[static_cast<std::size_t>(c)] = kind == 0   ? BeyondLine::NOT_WHOLE
                                           : kind == 1 ? edges[draw() % std::size(edges)]
                                                       : static_cast<int>(draw() % 20000) - 2000;
    }
    const unsigned back = draw() % 5;
    b.items = back >= 1 && back <= 3 && static_cast<int>(lines.size()) >= static_cast<int>(back)
                  ? lines[lines.size() - back].items
                  : 1 + static_cast<int>(draw() % 1002);
    const unsigned step = draw() % 6;
    number += step < 4 ? 1 + static_cast<int>(step) : 4 + static_cast<int>(draw() % 100000);
    b.number = number;
    lines.push_back(b);
  }
  return lines;
}

TEST(BeyondLines, EveryLineReadsBackAsItWasAdded) {
  const std::vector<BeyondLine> lines = drawn_lines(7121, 5000);
  BeyondLines packed;
  std::map<int, std::size_t> counts;  // lines by their count of items
  for (const BeyondLine& b : lines) {
    packed.push_back(b);
    ++counts[b.items];
  }
  ASSERT_EQ(packed.size(), lines.size());
  EXPECT_EQ(packed.item_counts(), counts);
  BeyondLines::Reader reader(packed);
  BeyondLine got;
  for (const BeyondLine& want : lines) {
    ASSERT_TRUE(reader.next(got));
    expect_same(got, want);
  }
  EXPECT_FALSE(reader.next(got));
  EXPECT_FALSE(packed.taken());

  // Lines as far apart as a file's numbers go.
  BeyondLines far;
  far.push_back({{1, 2, 3}, 3, 1, 5});
  far.push_back({{4, 5, 6}, 3, 2147483647, 5});
  BeyondLines::Reader back(far);
  ASSERT_TRUE(back.next(got));
  EXPECT_EQ(got.number, 1);
  ASSERT_TRUE(back.next(got));
  EXPECT_EQ(got.number, 2147483647);
  EXPECT_EQ(got.ids[2], 6);
}

// Lines that fill several blocks read back as they were added; a reading
// that takes them gives each block back once it has read through it, and
// leaves the list empty and taken at its end; a reading that does not take
// them leaves them whole.
TEST(BeyondLines, ABlockReadThroughIsGivenBackWhenTheLinesAreTaken) {
  // 600 000 lines of records on one line (a group of one byte, an ego and
  // an alter of two or three, the line's byte): 3.6 MB at least, four
  // blocks.
  constexpr int LINES = 600000;
  auto line = [](int k) {
    BeyondLine b;
    b.count = 3;
    b.ids = {1 + k / 14280, 1000 + k % 9000, 1000 + (k * 7) % 9000};
    b.number = k + 100;
    b.items = 5;
    return b;
  };
  for (const bool take : {false, true}) {
    SCOPED_TRACE(take);
    BeyondLines lines;
    for (int k = 0; k < LINES; ++k) lines.push_back(line(k));
    const std::size_t whole = lines.bytes();
    ASSERT_GE(whole, 4 * BeyondLines::BLOCK);
    BeyondLines::Reader reader = take ? BeyondLines::Reader(lines, BeyondLines::Reader::Take{}) : BeyondLines::Reader(lines);
    BeyondLine got;
    int k = 0;
    for (; reader.next(got); ++k) {
      ASSERT_EQ(got.number, k + 100) << k;
      ASSERT_EQ(got.ids, line(k).ids) << k;
      if (k == LINES * 3 / 4) {
        // Three quarters read (2.7 MB at least): two blocks read through.
        if (take) {
          EXPECT_LE(lines.bytes(), whole - 2 * BeyondLines::BLOCK);
        } else {
          EXPECT_EQ(lines.bytes(), whole);
        }
      }
    }
    EXPECT_EQ(k, LINES);
    EXPECT_EQ(lines.empty(), take);
    EXPECT_EQ(lines.taken(), take);
    EXPECT_EQ(lines.bytes() == 0, take);
    // Taken lines are read no more.
    BeyondLines::Reader again(lines);
    EXPECT_EQ(again.next(got), !take);
  }
}

// A line keeps its text where it is given one, and no other does.
TEST(BeyondLines, ATextIsKeptWhereItIsGiven) {
  BeyondLines lines;
  const std::vector<BeyondLine> drawn = drawn_lines(4242, 300);
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    lines.push_back(drawn[k], k % 7 == 3 ? "text " + std::to_string(drawn[k].number) : std::string());
  }
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    SCOPED_TRACE(k);
    const std::string* text = lines.text_of(drawn[k].number);
    ASSERT_EQ(text != nullptr, k % 7 == 3);
    if (text != nullptr) {
      EXPECT_EQ(*text, "text " + std::to_string(drawn[k].number));
    }
  }
  EXPECT_EQ(lines.text_of(drawn.back().number + 1), nullptr);
}

}  // namespace
}  // namespace kebo
