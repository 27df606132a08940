/*
 * Measures, cuts, joins and recases fixed-length text held in std::string. Positions count from 1,
 * and the used length travels beside the string as its own argument, so a text may be longer than
 * the part in use. Routines that write first grow the target with blanks to the length they need,
 * then blank what a shorter result leaves behind. GRABWORD takes one word off the front and relies
 * on SHIFTTEXT to bring the next to position 1; SPLITWORDS leaves its input alone and fills a list
 * instead.
 */
#include "console/text.h"

#include <algorithm>
#include <vector>

#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int SWAP_WIDTH = 1055;  // working length of SWAPSTRING
constexpr int SPLIT_WIDTH = 120;  // working length of SPLITWORDS

// A blank (32) is not printable here, which is what makes TRUELEN stop at the first blank.
bool printable(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 33 && u <= 126;
}

// Makes room for positions up to n.
void ensure(std::string& s, int n) {
  if (n > static_cast<int>(s.size())) s.resize(static_cast<std::size_t>(n), ' ');
}

// Stores `word` into a fixed-length text: cut or blank-padded to its length;
// an empty text takes the word at its own length.
void store_word(std::string& dest, std::string_view word) {
  // A target that already holds text sets the length: with four characters in it, "ABCDEF" is
  // stored as "ABCD" and "AB" as "AB" plus two blanks. Clear the target first to keep a longer
  // word whole.
  std::size_t len = dest.empty() ? word.size() : dest.size();
  dest.assign(word.substr(0, std::min(len, word.size())));
  dest.resize(len, ' ');
}

}  // namespace

int TRUELEN(std::string_view STRING, int N) {
  if (N <= 0) return N;
  for (int i = 1; i <= N; ++i) {
    if (!printable(char_at(STRING, i))) return i - 1;
  }
  return N;
}

int RTRUELEN(std::string_view STRING, int N) {
  int last = 0;
  int first_nul = 0;
  for (int i = N; i >= 1; --i) {
    char c = char_at(STRING, i);
    if (last == 0 && printable(c)) last = i;
    // The scan runs downward, so the last assignment leaves the lowest NUL. For "AB", NUL, "CD"
    // with N = 5, last is 5 and first_nul 3, giving 2.
    if (c == '\0') first_nul = i;
  }
  if (first_nul >= 2) return std::min(last, first_nul - 1);
  return last;
}

int FIRSTCHAR(std::string_view STRING, int N, char CH) {
  int n = std::min(N, static_cast<int>(STRING.size()));
  for (int i = 1; i <= n; ++i) {
    if (STRING[i - 1] == CH) return i;
  }
  return 0;
}

void FIXSTRING(std::string& BIGSTRING, int N) { BLANKOUT(BIGSTRING, N, '\0'); }

void BLANKOUT(std::string& BIGSTRING, int N, char CH) {
  int n = std::min(N, static_cast<int>(BIGSTRING.size()));
  for (int i = 0; i < n; ++i) {
    if (BIGSTRING[i] == CH) BIGSTRING[i] = ' ';
  }
}

void DASHOUT(std::string& BIGSTRING, int N) { BLANKOUT(BIGSTRING, N, '-'); }

void UPCASE(std::string_view INBUF, std::string& OUTBUF, int N) {
  if (N <= 0) return;
  // The copy is taken before OUTBUF can grow, so INBUF may be a view of OUTBUF itself.
  const std::string in = padded(INBUF, N);
  ensure(OUTBUF, N);
  for (int i = 0; i < N; ++i) OUTBUF[i] = upper_char(in[i]);
}

void UPSOMECASE(std::string_view INBUF, std::string& OUTBUF, int N, int IFROM, int& ITO) {
  // The caller's ITO is lowered to N even when the next test returns without writing.
  if (ITO > N) ITO = N;
  if (ITO < IFROM || ITO <= 0) return;
  std::string in(INBUF);
  ensure(in, ITO);
  ensure(OUTBUF, ITO);
  for (int i = std::max(IFROM, 1); i <= ITO; ++i) OUTBUF[i - 1] = upper_char(in[i - 1]);
}

// N is taken by value, so a caller may pass one variable as both N and NEWN, as GRABWORD does.
// Trailing blanks still count: two blanks, "AB" and a blank with N = 5 give NEWN = 3; an all-blank
// text gives 0.
void SHIFTTEXT(std::string& TEXT, int N, int& NEWN) {
  if (N <= 0) {
    NEWN = N < 0 ? N : 0;
    return;
  }
  ensure(TEXT, N);
  int k = 0;
  while (k < N && TEXT[k] == ' ') ++k;
  for (int j = 0; j < N - k; ++j) TEXT[j] = TEXT[k + j];
  for (int j = N - k; j < N; ++j) TEXT[j] = ' ';
  NEWN = N - k;
}

void NOSPACE(std::string& TEXT, int N, int& NEWN) {
  if (N <= 0) {
    NEWN = 0;
    return;
  }
  ensure(TEXT, N);
  std::string copy = TEXT.substr(0, static_cast<std::size_t>(N));
  int k = 0;
  for (char c : copy) {
    if (c != ' ') TEXT[k++] = c;
  }
  for (int j = k; j < N; ++j) TEXT[j] = ' ';
  NEWN = k;
}

void SWAPSTRING(std::string& STRING, int& N, std::string_view OUTIE, int OUTLEN, std::string_view INNIE, int INLEN) {
  if (OUTLEN <= 0 || N <= 0) return;
  INLEN = std::max(INLEN, 0);
  // Both sides are compared in capitals, while the inserted text keeps its own case.
  const std::string pattern = upper(padded(OUTIE, OUTLEN));
  const std::string insert = padded(INNIE, INLEN);

  ensure(STRING, N);
  int cur = N;
  const int diff = INLEN - OUTLEN;
  std::string upcopy = upper(std::string_view(STRING).substr(0, static_cast<std::size_t>(cur)));
  for (int i = 1; i <= cur + 1 - OUTLEN; ++i) {
    if (upcopy.compare(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(OUTLEN), pattern) != 0) {
      continue;
    }
    int newlen = cur + diff;
    // Stopping here keeps the replacements already made, and N reports the length they reached.
    if (newlen > SWAP_WIDTH) break;  // the working text would overflow
    std::string rebuilt =
        STRING.substr(0, static_cast<std::size_t>(i - 1)) + insert +
        STRING.substr(static_cast<std::size_t>(i - 1 + OUTLEN), static_cast<std::size_t>(cur - (i - 1 + OUTLEN)));
    ensure(STRING, newlen);
    STRING.replace(0, rebuilt.size(), rebuilt);
    // When the insert is shorter than the pattern, the old tail would otherwise remain after the
    // new end.
    for (int j = newlen; j < cur; ++j) STRING[j] = ' ';
    cur = newlen;
    // The capital copy must follow STRING, since later positions have moved and cur has changed.
    upcopy = upper(std::string_view(STRING).substr(0, static_cast<std::size_t>(cur)));
  }
  N = cur;
}

void JOINSTRING(std::string_view INBUF1, std::string_view INBUF2, std::string& OUTBUF, int N1, int N2, int& NOUT) {
  // Blanks within N1 are kept, so the second text starts at position N1 + 1.
  const std::string joined = padded(INBUF1, N1) + padded(INBUF2, N2);
  NOUT = static_cast<int>(joined.size());
  ensure(OUTBUF, NOUT);
  OUTBUF.replace(0, joined.size(), joined);
}

void GRABWORD(std::string& STRING, int& N, int& NEWN, std::string& WORD, int& WLEN) {
  // WLEN brings in the longest length allowed and is overwritten with the length taken or -1, so a
  // caller taking several words must set it again before each call.
  const int longest = WLEN;
  SHIFTTEXT(STRING, N, N);
  if (N <= 1) {
    // A single character is the whole word; nothing at all is an empty word.
    WLEN = N > 0 ? 1 : 0;
    if (WLEN > longest) {
      WLEN = -1;
      NEWN = N;
      return;
    }
    if (WLEN == 1) store_word(WORD, STRING.substr(0, 1));
    NEWN = 0;
    return;
  }
  for (int i = 2;; ++i) {
    if (i < N && STRING[i - 1] == ' ') {
      store_word(WORD, std::string_view(STRING).substr(0, static_cast<std::size_t>(i - 1)));
      WLEN = i - 1;
      std::string rest = STRING.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(N - i));
      // Padding back to the old size keeps the caller's text at its fixed length.
      rest.resize(STRING.size(), ' ');
      STRING = rest;
      NEWN = N - WLEN;
      SHIFTTEXT(STRING, NEWN, NEWN);
      return;
    }
    if (i >= N) {
      if (N > longest) {
        WLEN = -1;
        NEWN = N;
      } else {
        store_word(WORD, STRING);
        WLEN = N;
        NEWN = 0;
      }
      return;
    }
  }
}

void SPLITWORDS(std::string_view BUFFER, int N, std::span<std::string> WORDS, int MAXW, std::span<int> WLEN,
                int& NWORDS, int MAXLEN, bool& IERR, bool EMPTYOK) {
  NWORDS = 0;
  const int n = std::min({N, SPLIT_WIDTH, static_cast<int>(BUFFER.size())});
  // WORDS and WLEN are filled in step, so the smallest of the three capacities bounds the index.
  const int maxw = std::min({MAXW, static_cast<int>(WORDS.size()), static_cast<int>(WLEN.size())});
  const std::string up = upper(BUFFER.substr(0, static_cast<std::size_t>(std::max(n, 0))));
  int i = 1;
  while (i <= n) {
    if (BUFFER[i - 1] == ' ') {
      ++i;
      continue;
    }
    int j = i + 1;
    while (j <= n && ((up[j - 1] >= 'A' && up[j - 1] <= 'Z') || up[j - 1] == '_')) ++j;
    // The first character may be anything but a blank; only letters and underscores extend it.
    // "AB12" therefore splits into "AB", "1" and "2".
    int len = j - i;
    if (len > MAXLEN) {
      std::vector<EditValue> values(WLEN.begin(), WLEN.begin() + maxw);
      EditOutput out = edit("(1X,'A word exceeds the maximum number of characters, ',I3)", values);
      con().log_then_screen(out);
      break;
    }
    if (NWORDS >= maxw) break;  // no room for more words
    store_word(WORDS[NWORDS], BUFFER.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(len)));
    WLEN[NWORDS] = len;
    ++NWORDS;
    i = j;
  }
  if (NWORDS == 0 && !EMPTYOK) {
    con().both(free_form("Serious Input Error. Try again."));
    // IERR is only set here, not cleared on success, so the caller must clear it beforehand.
    IERR = true;
  }
}

}  // namespace kebo
