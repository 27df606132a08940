/*
 * Parses the score text back into numbers, recomputes the likelihood there and compares it with
 * the printed one. A cursor into the text passes by reference through the word readers, so each
 * read starts where the last one stopped. Network size, dimensions and model come from the shared
 * PECKCOM, which must still describe the fitted network when the check runs.
 */
#include "spatial/space_ind_check.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "status/stores.h"

namespace kebo {

namespace {

// The next blank-separated word of TEXT from AT (empty at the end).
std::string_view next_word(std::string_view TEXT, std::size_t& AT) {
  while (AT < TEXT.size() && std::isspace(static_cast<unsigned char>(TEXT[AT]))) ++AT;
  const std::size_t start = AT;
  while (AT < TEXT.size() && !std::isspace(static_cast<unsigned char>(TEXT[AT]))) ++AT;
  return TEXT.substr(start, AT - start);
}

template <typename T>
bool read_word(std::string_view TEXT, std::size_t& AT, T& VALUE) {
  const std::string_view w = next_word(TEXT, AT);
  if (w.empty()) return false;
  const std::from_chars_result r = std::from_chars(w.data(), w.data() + w.size(), VALUE);
  // The whole word must be used up: "12x", or "1.5" read as an integer, fails.
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

}  // namespace

bool read_score_records(std::string_view TEXT, int N, int NDIM, bool HORIZONTAL_ONLY, SpaceParams& PRM) {
  std::size_t at = 0;
  for (int i = 1; i <= N; ++i) {
    long long net = 0, person = 0, id = 0;
    double alpha = 0.0, single = 0.0, normed = 0.0;
    if (!read_word(TEXT, at, net) || !read_word(TEXT, at, person) || !read_word(TEXT, at, id)) return false;
    // Records must run 1..N without gaps; network and id need only parse as integers.
    if (person != i || !read_word(TEXT, at, alpha)) return false;
    if (!HORIZONTAL_ONLY && (!read_word(TEXT, at, single) || !read_word(TEXT, at, normed))) return false;
    PRM.alpha(i) = alpha;
    if (!HORIZONTAL_ONLY) PRM.a(i) = single;
    for (int d = 1; d <= NDIM; ++d) {
      double b = 0.0;
      if (!read_word(TEXT, at, b)) return false;
      PRM.b(i, d) = b;
    }
  }
  // Text after the Nth record is not looked at.
  return true;
}

IndFileCheck ind_file_verdict(double FILE_VALUE, double PRINTED) {
  IndFileCheck c;
  c.evaluated = true;
  c.value = FILE_VALUE;
  c.gap = FILE_VALUE - PRINTED;
  // Negated so that a NaN gap, for which every comparison is false, counts as differing.
  c.differs = !(std::fabs(c.gap) <= IND_FILE_TOLERANCE);
  return c;
}

IndFileCheck check_ind_file(std::string_view TEXT, const SpaceParams& FITTED, double PRINTED) {
  PeckCom& pc = PECKCOM;
  auto W = std::make_unique<SpaceWork>();
  // Starting from a copy keeps the fitted values the records do not carry and leaves FITTED
  // unchanged.
  W->prm = FITTED;
  if (!read_score_records(TEXT, pc.NPERS, pc.NDIM, pc.GSLPFLG, W->prm)) return {};
  const bool overflow = pc.OVERFLOW;
  // Cleared first, so a flag left by earlier work is not taken for this evaluation's; the caller's
  // value goes back before either return.
  pc.OVERFLOW = false;
  const double value = space_value(*W);
  const bool guarded = pc.OVERFLOW;
  pc.OVERFLOW = overflow;
  if (guarded) return {};
  return ind_file_verdict(value, PRINTED);
}

}  // namespace kebo
