#include "data/beyond_lines.h"

#include <algorithm>

#include "platform/free_memory.h"

namespace kebo {

namespace {

// A packed line's first byte: its shape (4 bits: its count of first items
// and which of them are no whole number, as one number, SHAPE_BASE[count]
// plus the mask of those items), whether it holds as many items as the
// line one, two or three before (2 bits; 0: the count follows as a number)
// and the step from the line before where it is below 4 (2 bits; 0: the
// step follows as a number).
constexpr unsigned SHAPE_MASK = 0xF;
constexpr std::array<unsigned, 4> SHAPE_BASE = {0, 1, 3, 7};  // (1 << count) - 1
constexpr unsigned BACK_SHIFT = 4;
constexpr unsigned BACK_MASK = 0x3;
constexpr unsigned STEP_SHIFT = 6;
constexpr unsigned SMALL_STEPS = 4;
// A variable-length number: 7 bits a byte, the high bit set on every byte
// but the last.
constexpr unsigned VARINT_BITS = 7;
constexpr std::uint8_t VARINT_MORE = 0x80;

// The count of first items of SHAPE.
unsigned shape_count(unsigned shape) {
  unsigned count = 0;
  while (count < 3 && shape >= SHAPE_BASE[count + 1]) ++count;
  return count;
}

// Zigzag: small numbers of either sign take few bytes.
std::uint32_t zigzag(int v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u);
}
int unzigzag(std::uint32_t z) { return static_cast<int>((z >> 1) ^ (0u - (z & 1u))); }

}  // namespace

void BeyondLines::put(std::uint32_t value) {
  std::vector<std::uint8_t>& bytes = blocks_.back();
  while (value >= VARINT_MORE) {
    bytes.push_back(static_cast<std::uint8_t>(value | VARINT_MORE));
    value >>= VARINT_BITS;
  }
  bytes.push_back(static_cast<std::uint8_t>(value));
}

void BeyondLines::push_back(const BeyondLine& LINE, std::string_view TEXT) {
  // A line's bytes: its first byte, its step, its count of items and its
  // three numbers, five bytes each at most. A block that cannot take them
  // is closed.
  constexpr std::size_t MOST_LINE_BYTES = 1 + 5 + 5 + 3 * 5;
  if (blocks_.empty() || blocks_.back().size() + MOST_LINE_BYTES > BLOCK) {
    blocks_.emplace_back();
    blocks_.back().reserve(BLOCK);
  }
  const unsigned count = std::min<unsigned>(LINE.count, 3);
  unsigned mask = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (LINE.ids[i] == BeyondLine::NOT_WHOLE) mask |= 1u << i;
  }
  unsigned head = SHAPE_BASE[count] + mask;
  // Lines come in file order: each number above the last.
  const std::uint32_t step = static_cast<std::uint32_t>(LINE.number) - static_cast<std::uint32_t>(last_);
  const bool small = step > 0 && step < SMALL_STEPS;
  if (small) head |= step << STEP_SHIFT;
  unsigned back = 0;  // the line as many items before (items_[3 - back])
  for (unsigned k = 1; k <= 3 && back == 0; ++k) {
    if (items_[3 - k] == LINE.items) back = k;
  }
  head |= back << BACK_SHIFT;
  blocks_.back().push_back(static_cast<std::uint8_t>(head));
  if (!small) put(step);
  if (back == 0) put(static_cast<std::uint32_t>(LINE.items));
  for (unsigned i = 0; i < count; ++i) {
    if (LINE.ids[i] != BeyondLine::NOT_WHOLE) put(zigzag(LINE.ids[i]));
  }
  if (!TEXT.empty()) texts_.emplace_back(LINE.number, std::string(TEXT));
  ++item_counts_[LINE.items];
  items_ = {items_[1], items_[2], LINE.items};
  last_ = LINE.number;
  ++count_;
}

const std::string* BeyondLines::text_of(int NUMBER) const {
  const auto at = std::lower_bound(texts_.begin(), texts_.end(), NUMBER,
                                   [](const std::pair<int, std::string>& o, int n) { return o.first < n; });
  return at != texts_.end() && at->first == NUMBER ? &at->second : nullptr;
}

std::size_t BeyondLines::bytes() const {
  std::size_t n = blocks_.capacity() * sizeof(blocks_[0]) + texts_.capacity() * sizeof(texts_[0]);
  for (const auto& b : blocks_) n += b.capacity();
  for (const auto& t : texts_) n += t.second.capacity();
  return n;
}

std::uint32_t BeyondLines::Reader::number() {
  std::uint32_t value = 0;
  for (unsigned shift = 0;; shift += VARINT_BITS) {
    const std::uint8_t b = byte();
    value |= static_cast<std::uint32_t>(b & ~VARINT_MORE) << shift;
    if ((b & VARINT_MORE) == 0) return value;
  }
}

bool BeyondLines::Reader::next(BeyondLine& LINE) {
  // The block of the next line: a block read through is given back when the
  // lines are taken.
  while (block_ < lines_.blocks_.size() && at_ >= lines_.blocks_[block_].size()) {
    if (taken_ != nullptr) {
      std::vector<std::uint8_t>().swap(taken_->blocks_[block_]);
      give_back_free_memory();
    }
    ++block_;
    at_ = 0;
  }
  if (block_ >= lines_.blocks_.size()) {
    if (taken_ != nullptr && !taken_->taken_) {
      *taken_ = BeyondLines{};
      taken_->taken_ = true;
    }
    return false;
  }
  const unsigned head = byte();
  LINE = BeyondLine{};
  const unsigned shape = head & SHAPE_MASK;
  const unsigned count = shape_count(shape);
  const unsigned mask = shape - SHAPE_BASE[count];
  LINE.count = static_cast<std::uint8_t>(count);
  std::uint32_t step = head >> STEP_SHIFT;
  if (step == 0) step = number();
  last_ = static_cast<int>(static_cast<std::uint32_t>(last_) + step);
  LINE.number = last_;
  const unsigned back = (head >> BACK_SHIFT) & BACK_MASK;
  LINE.items = back != 0 ? items_[3 - back] : static_cast<int>(number());
  items_ = {items_[1], items_[2], LINE.items};
  for (unsigned i = 0; i < count; ++i) {
    LINE.ids[i] = (mask & (1u << i)) != 0 ? BeyondLine::NOT_WHOLE : unzigzag(number());
  }
  return true;
}

}  // namespace kebo
