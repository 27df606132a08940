/*
 * Converts integers to digit strings, ordinals and arrays of bits, digits or category codes, and
 * packs such arrays back into integers. The packers use wrapping arithmetic, so a sum too large
 * for an int wraps around. ORDVRT takes its digits from FRQVRT, which keeps in the shared dialogue
 * memory whether its usage note was shown.
 */
#include "console/numtext.h"

#include <cstdint>

#include "console/dialogue_memory.h"
#include "console/messages.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// 4-byte integer arithmetic that wraps instead of overflowing.
int wrap(std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }
int wrap_add(int a, int b) { return wrap(static_cast<std::int64_t>(a) + b); }
int wrap_mul(int a, int b) { return wrap(static_cast<std::int64_t>(a) * b); }

void put(std::string& s, int pos, char c) {
  if (pos >= 1 && pos <= static_cast<int>(s.size())) s[pos - 1] = c;
}

}  // namespace

int DIGIT(int N, int K) {
  std::int64_t p = 1;
  for (int i = 1; i < K; ++i) p *= 10;
  return static_cast<int>((N % (p * 10)) / p);
}

void FRQVRT(int N, std::string& FRQCHR, int& ND) {
  for (char& c : FRQCHR) c = '0';
  if (N == 0) return;
  // The request is saved first, because ND is overwritten below with the digit count minus 1.
  bool left = ND < 0;
  int width = ND;
  if (ND == 0) {
    if (!DIALOGUE_MEMORY.frqvrt_noted) {
      con().screen(free_form("NOTE TO PROGRAMMER: UPDATE USAGE OF FRQVRT ROUTINE"));
      ERRBEEP();
      DIALOGUE_MEMORY.frqvrt_noted = true;
      left = true;
    }
  }
  if (N < 0) {
    ND = -1;
    return;
  }
  std::string digits = std::to_string(N);
  const int d = static_cast<int>(digits.size());
  ND = d - 1;
  if (left) {
    for (int i = 1; i <= d; ++i) put(FRQCHR, i, digits[i - 1]);
  } else if (d > width) {
    std::string nan = "NaN";
    for (std::size_t i = 0; i < FRQCHR.size(); ++i) FRQCHR[i] = i < nan.size() ? nan[i] : ' ';
  } else {
    // For N = 42 in width 5, d is 2, so the digits go to positions 4 and 5 and the zeros set at
    // the start remain: 00042.
    for (int i = 1; i <= d; ++i) put(FRQCHR, width - d + i, digits[i - 1]);
  }
}

void ORDVRT(int N, std::string& STRING, int& LEN) {
  static const char* const words[] = {"zeroth",  "first",  "second", "third", "fourth",   "fifth",  "sixth",
                                      "seventh", "eighth", "ninth",  "tenth", "eleventh", "twelfth"};
  std::string text;
  if (N < 0) {
    int len = 0;
    std::string rest;
    // INT32_MIN has no positive counterpart in an int, so INT32_MAX is used to avoid overflow.
    ORDVRT(N == INT32_MIN ? INT32_MAX : -N, rest, len);
    text = "negative " + rest.substr(0, static_cast<std::size_t>(len));
  } else if (N <= 12) {
    text = words[N];
  } else {
    std::string work(11, ' ');
    int nd = -1;
    FRQVRT(N, work, nd);
    text = work.substr(0, static_cast<std::size_t>(nd + 1));
    int last2 = N % 100;
    int last = N % 10;
    // The last two digits are tested first: 112 gives 112th, while 122 goes on to its last digit
    // and gives 122nd.
    if (last2 >= 11 && last2 <= 13) {
      text += "th";
    } else if (last == 1) {
      text += "st";
    } else if (last == 2) {
      text += "nd";
    } else if (last == 3) {
      text += "rd";
    } else {
      text += "th";
    }
  }
  LEN = static_cast<int>(text.size());
  if (STRING.size() < text.size()) STRING.resize(text.size(), ' ');
  STRING.replace(0, text.size(), text);
}

// Subtracts each place value that fits: 5 in 3 bits gives 1, 0, 1. N must lie in 0 to 2^NB - 1; a
// larger one yields all ones and a negative one all zeros.
void UNPACK(int N, std::span<int> IN, int NB) {
  if (NB < 1) return;
  std::int64_t v = N;
  std::int64_t p = std::int64_t{1} << (NB - 1);
  for (int i = 0; i < NB && p > 0; ++i) {
    if (v >= p) {
      IN[i] = 1;
      v -= p;
    } else {
      IN[i] = 0;
    }
    p /= 2;
  }
}

// Doubles the running value before adding each entry: 1, 0, 1 runs through 1, 2 and 5.
int IPACK(std::span<const int> IN, int NB) {
  int v = 0;
  for (int i = 0; i < NB; ++i) v = wrap_add(wrap_mul(2, v), IN[i]);
  return v;
}

int LPACK(std::span<const int> IN, int NB) {
  int v = 0;
  for (int i = NB - 1; i >= 0; --i) v = wrap_add(wrap_mul(2, v), IN[i]);
  return v;
}

void LNPACK(int N, std::span<int> IN, int NB) {
  int bits[20] = {};
  UNPACK(N, bits, NB);
  for (int i = 0; i < NB; ++i) IN[i] = bits[NB - 1 - i];
}

int TENPACK(std::span<const int> IN, int N) {
  int v = 0;
  for (int i = 0; i < N; ++i) v = wrap_add(wrap_mul(10, v), IN[i]);
  return v;
}

int RTENPACK(std::span<const int> IN, int N) {
  int v = 0;
  int p = 1;
  for (int i = N - 1; i >= 0; --i) {
    v = wrap_add(v, wrap_mul(IN[i], p));
    p = wrap_mul(p, 10);
  }
  return v;
}

// With HIGH = 2, 3 the pattern 2, 1 gives 1 + 1*3 + 0*1 = 4. The first entry of HIGH is not used,
// since p multiplies only the later ones.
int POLYPACK(std::span<const int> IN, int N, std::span<const int> HIGH) {
  int pos = 1;
  for (int i = 0; i < N; ++i) {
    int p = 1;
    for (int j = i + 1; j < N; ++j) p = wrap_mul(p, HIGH[j]);
    pos = wrap_add(pos, wrap_mul(IN[i] - 1, p));
  }
  return pos;
}

void UNPOLY(int K, std::span<int> IN, int N, std::span<const int> HIGH) {
  int r = K;
  for (int i = 0; i < N; ++i) {
    int p = 1;
    for (int j = i + 1; j < N; ++j) p = wrap_mul(p, HIGH[j]);
    // For K = 4 and HIGH = 2, 3, (4 - 1) / 3 + 1 gives 2 and leaves r = 1, from which the last
    // item is 1.
    IN[i] = (r - 1) / p + 1;
    r -= (IN[i] - 1) * p;
  }
}

// ND = 2 stores 100, 10, 1 and lowers N by 111, even when IN is shorter, since only the store
// depends on its length.
void UNTENPAK(int& N, std::span<int> IN, int ND) {
  int power = 1;
  for (int i = 0; i < ND; ++i) power = wrap_mul(power, 10);
  for (int i = ND; i >= 0; --i) {
    std::size_t entry = static_cast<std::size_t>(ND - i);
    if (entry < IN.size()) IN[entry] = power;
    N = wrap_add(N, -power);
    power /= 10;
  }
}

void CHRVRT(std::span<const int> IN, int N, std::string& INTCHR) {
  if (INTCHR.size() < static_cast<std::size_t>(2 * N)) INTCHR.resize(static_cast<std::size_t>(2 * N), ' ');
  for (int i = 1; i <= N; ++i) {
    INTCHR[2 * i - 2] = IN[i - 1] == 1 ? '1' : '0';
    INTCHR[2 * i - 1] = ' ';
  }
}

}  // namespace kebo
