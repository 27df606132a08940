// The lines of a data file past its table's bound, packed: a file may hold
// millions of them. Each keeps its number in the file, its count of items,
// the first items that may be a record's group, ego and alter (whole
// numbers, or none), and, where its reader asks, its text, for the fault
// that may lie at it. Read back in file order, as they were added; the one
// reading that makes the records past a stop takes them, and gives each
// block back to the system as it is read through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kebo {

// A line past the table's bound (more records than the store can take):
// what is known of it once it is read.
struct BeyondLine {
  static constexpr int NOT_WHOLE = -1;  // an item that is no whole number of an int's range, or no number
  std::array<int, 3> ids{};             // its first items (group, ego and alter of a record on one line)
  std::uint8_t count = 0;               // how many of them are kept, at most 3
  int number = 0;                       // the line's number in the file
  int items = 0;                        // the items it holds
};

// The lines past the bound, in file order, packed. Each line is a byte of
// what it holds (its count of first items kept and which of them are no
// whole number; whether it holds as many items as the line one, two or
// three before; the step from the number of the line before, when it is
// below 4), then a larger step, its count of items where it differs, and
// its whole numbers as variable-length integers: about 8 bytes a record of
// small numbers on one line, 1 byte a line of values alone. The bytes lie
// in blocks of BLOCK bytes, a line never split between two, so that the
// list grows without copying itself and can be given back block by block
// as it is read (Reader with Take). The texts kept are few (the reader
// keeps a line's text only where the line may be at fault).
class BeyondLines {
 public:
  static constexpr std::size_t BLOCK = std::size_t{1} << 20;

  // LINE added after the lines added before it (its number above theirs);
  // TEXT, its text as the file has it, kept where it is not empty.
  void push_back(const BeyondLine& LINE, std::string_view TEXT = {});
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The text kept of line NUMBER (nullptr: none kept, or not here).
  const std::string* text_of(int NUMBER) const;
  // How many lines hold each count of items.
  const std::map<int, std::size_t>& item_counts() const { return item_counts_; }
  // The bytes the list holds in memory: its blocks and its texts.
  std::size_t bytes() const;
  // The lines were taken by a Reader: they are read no more.
  bool taken() const { return taken_; }

  // The lines from the first, one by one.
  class Reader {
   public:
    explicit Reader(const BeyondLines& LINES) : lines_(LINES) {}
    // As the lines are read, each block read through is given back to the
    // system, and TAKE is left empty once the last line is read: for the
    // one reading that makes the records past a stop, which would
    // otherwise lie in memory twice.
    struct Take {};
    Reader(BeyondLines& TAKE, Take) : lines_(TAKE), taken_(&TAKE) {}
    // The next line into LINE (out); false at the end.
    bool next(BeyondLine& LINE);

   private:
    std::uint8_t byte() { return lines_.blocks_[block_][at_++]; }
    std::uint32_t number();
    const BeyondLines& lines_;
    BeyondLines* taken_ = nullptr;
    std::size_t block_ = 0;
    std::size_t at_ = 0;
    int last_ = 0;
    std::array<int, 3> items_{};  // the items of the three lines before (the one three before first)
  };

 private:
  void put(std::uint32_t value);
  std::vector<std::vector<std::uint8_t>> blocks_;
  std::vector<std::pair<int, std::string>> texts_;  // the numbers and texts kept, in file order
  std::map<int, std::size_t> item_counts_;
  std::size_t count_ = 0;
  int last_ = 0;                // the number of the last line added
  std::array<int, 3> items_{};  // the items of the last three lines added (the one three before last first)
  bool taken_ = false;
};

}  // namespace kebo
