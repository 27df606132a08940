/*
 * Reads a file of item patterns with their frequencies, in one of six layouts, into the tables of
 * up to PAT_MAXGROUPS groups. DATAIN opens the file and chooses the path for the layout; Reader
 * turns text into a Record, a packing function turns the items into one integer code, and Store
 * checks the place and writes code, frequency and group total. Reader and Store report failure
 * through the caller's IERR, which they hold by reference. Where a first record is only looked at,
 * or POLYSCAN has gone over the stream, the reader must be rewound before the records are stored.
 */
#include "data/pattern_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/messages.h"
#include "console/numtext.h"
#include "data/data_internal.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/field_read.h"
#include "platform/files/files.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

using data_detail::FreeRecords;

// A typed format longer than this is cut before it is parsed.
constexpr int FORMAT_WIDTH = 80;
constexpr int START_HIGH = 0;       // highest group number before any record (grouped layout 4)
constexpr int START_LOW = 1000;     // lowest group number before any record
constexpr double ITEM_LIMIT = 1e9;  // a real item beyond this cannot be truncated to a category

// Converts an int index for the containers; a negative one would become a huge number, so callers
// pass only indexes from 0 up.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// One record as the layouts hand it on: the item values (from 1), the group
// (0 without groups) and the frequency.
struct Record {
  std::vector<int> items;
  int group = 0;
  double freq = 0.0;
};

// How one read ended.
enum class Got { Record, End, Bad };

// Takes one record at a time from a stream it does not own, so the stream and the IERR flag must
// outlive it. End is an ordinary result without a message; Bad has already been reported and has
// set IERR.
class Reader {
 public:
  Reader(std::istream& in, int dataform, int nitems, bool& ierr)
      : in_(in), records_(in), form_(dataform), n_(nitems), ierr_(ierr) {}

  // A free-form record of layouts 4, 5 and 6 (with a group when `grouped`);
  // layout 6 hands its real item values on as read, truncated in `reals`.
  Got free_record(bool grouped, Record& r, std::vector<double>* reals = nullptr) {
    const bool spss = form_ == 5 || form_ == 6;
    // Layout 4 holds the items, the group if any, then the frequency. Layouts 5 and 6 hold two
    // whole numbers, the frequency, the items, then the group if any. With 3 items and a group
    // that makes 3+1+1 = 5 fields in layout 4 and 3+1+3 = 7 in the others.
    const int fields = n_ + (grouped ? 1 : 0) + (spss ? 3 : 1);
    std::vector<std::string> items;
    if (records_.next(fields, items) == FreeRecords::Read::End) return Got::End;
    // Counted before the fields are converted, so that a message about a bad field names this
    // record.
    ++count_;
    r.items.assign(at(n_ + 1), 0);
    if (reals) reals->assign(at(n_ + 1), 0.0);
    const int first = spss ? 3 : 0;
    for (int i = 1; i <= n_; ++i) {
      const std::string& item = items[at(first + i - 1)];
      if (form_ == 6) {
        std::optional<double> v = data_detail::real_item(item);
        // The size is tested before the cast, because converting a double outside the range of int
        // is undefined. Truncation goes toward zero, so -2.7 becomes -2.
        if (!v || std::fabs(*v) > ITEM_LIMIT) return bad();
        if (reals) (*reals)[at(i)] = *v;
        r.items[at(i)] = static_cast<int>(std::trunc(*v));
      } else {
        std::optional<int> v = data_detail::whole_item(item);
        if (!v) return bad();
        r.items[at(i)] = *v;
      }
    }
    // The frequency is field 2 (from 0) in layouts 5 and 6. In layout 4 it is the last field: with
    // 3 items, field 3 without a group and field 4 with one.
    std::optional<double> freq = data_detail::real_item(items[at(spss ? 2 : n_ + (grouped ? 1 : 0))]);
    if (!freq) return bad();
    r.freq = *freq;
    if (spss) {
      // The two leading numbers are checked to be whole but not kept, so a record out of step with
      // the layout can be noticed here.
      for (int k = 0; k < 2; ++k) {
        if (!data_detail::whole_item(items[at(k)])) return bad();
      }
    }
    r.group = 0;
    if (grouped) {
      // The group of layouts 5 and 6 is not used; layout 4's must be a whole number.
      const std::string& g = items[at(spss ? 3 + n_ : n_)];
      if (spss) {
        if (!data_detail::real_item(g)) return bad();
      } else {
        std::optional<int> v = data_detail::whole_item(g);
        if (!v) return bad();
        r.group = *v;
      }
    }
    return Got::Record;
  }

  // A record of layout 3 under its format.
  Got format_record(const std::vector<FormatField>& fields, bool grouped, Record& r) {
    std::string line;
    if (!read_text_line(in_, line)) return Got::End;
    ++count_;
    r.items.assign(at(n_ + 1), 0);
    r.group = 0;
    int col = 0, item = 0;
    const int ints = n_ + (grouped ? 1 : 0);
    for (const FormatField& f : fields) {
      // A line may end before the format does: a field starting past its end is empty, and one
      // that straddles the end is cut short. The readers below judge what such a field is worth.
      const std::string field = col < static_cast<int>(line.size()) ? line.substr(at(col), at(f.width)) : "";
      col += f.width;
      if (f.kind == 'X') continue;
      if (f.kind == 'I') {
        std::optional<int> v = read_I_field(field);
        if (!v) return bad();
        ++item;
        if (item <= n_) {
          r.items[at(item)] = *v;
        } else {
          r.group = *v;
        }
      } else {
        std::optional<double> v = read_F_field(field, f.decimals);
        if (!v || item != ints) return bad();
        r.freq = *v;
      }
    }
    return Got::Record;
  }

  // Starts the count again too, so that record numbers in messages still run from the start of the
  // file after a second pass.
  void rewind() {
    records_.rewind();
    count_ = 0;
  }

 private:
  Got bad() {
    con().both(free_form("Record " + std::to_string(count_) + " of the file cannot be read in this layout."));
    ierr_ = true;
    return Got::Bad;
  }

  std::istream& in_;
  FreeRecords records_;
  int form_, n_;
  bool& ierr_;
  int count_ = 0;  // records read since the start of the file
};

// The tables being filled, with the order test.
class Store {
 public:
  Store(PatternTables& t, bool& descending, bool& ierr) : t_(t), descending_(descending), ierr_(ierr) {}

  // Stores the record at position k of group g; false (with IERR) outside the tables.
  bool put(int g, int k, double freq, int code, bool order_test) {
    // The range of the group is tested before anything is indexed by it; the position is tested
    // next, and only then are the tables written.
    if (g < 1 || g > PAT_MAXGROUPS) {
      con().both(free_form("Group number " + std::to_string(g) + " lies outside 1 to 3; reading stopped."));
      ierr_ = true;
      return false;
    }
    if (k < 1 || k > PAT_MAXPATTERNS) {
      con().both(edit("(1X,'More than ',I4,' records for group ',I1,'; reading stopped.')", PAT_MAXPATTERNS, g));
      ierr_ = true;
      return false;
    }
    t_.FREQ(g, k) = freq;
    t_.INPAT(g, k) = code;
    // Adds to what is there, so DATAIN must clear the totals before the first record.
    t_.TOTAL(g) += freq;
    if (order_test) {
      // Each group is compared with its own previous frequency, so groups may be interleaved.
      // Equal neighbours still count as descending: 9, 7, 7 keeps the flag and a following 8
      // clears it. Nothing here sets it again.
      if (k > 1 && freq > rr_[at(g)]) descending_ = false;
      rr_[at(g)] = freq;
    }
    return true;
  }

 private:
  PatternTables& t_;
  bool& descending_;
  bool& ierr_;
  // The last frequency stored in each group, indexed by group number with slot 0 unused.
  std::array<double, PAT_MAXGROUPS + 1> rr_{};
};

int binary_code(const Record& r, int nitems) {
  // Items are kept from index 1, so the span starts one past the front of the vector to leave out
  // the unused slot.
  return IPACK(std::span<const int>(r.items.data() + 1, at(nitems)), nitems);
}

int poly_code(const Record& r, int nitems, const std::vector<int>& maxj) {
  // MAXJ is indexed from 1 like the items and must hold nitems + 1 elements by now; POLYSCAN has
  // to run first.
  return POLYPACK(std::span<const int>(r.items.data() + 1, at(nitems)), nitems,
                  std::span<const int>(maxj.data() + 1, at(nitems)));
}

// The layout-3 format typed by the user: asked until it is one we read.
std::vector<FormatField> ask_format(bool grouped, int nitems) {
  if (grouped) {
    con().screen(free_form("INPUT DATA FORMAT SHOULD DESCRIBE PATTERN VECTOR"));
    con().screen(free_form("(I FORMAT), THEN GROUP VARIABLE (I FORMAT), AND"));
    con().screen(free_form("FINALLY FREQUENCY (F FORMAT)."));
  } else {
    con().screen(free_form("INPUT DATA FORMAT SHOULD DESCRIBE PATTERN VECTOR"));
    con().screen(free_form("(I FORMAT) FOLLOWED BY FREQUENCY (F FORMAT)."));
  }
  con().screen(free_form("INPUT FORMAT"));
  for (;;) {
    con().log_open(" INPUT FORMAT:  ");
    con().screen_open(" ?  ");
    std::string answer = trimmed(con().read_line());
    std::size_t start = answer.find_first_not_of(' ');
    std::string text;
    // A quoted format runs to the matching quote, or to the end of the line if there is none.
    if (start != std::string::npos && (answer[start] == '\'' || answer[start] == '"')) {
      const std::size_t close = answer.find(answer[start], start + 1);
      text = answer.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
    } else if (start != std::string::npos) {
      // An unquoted answer ends at the first blank or comma. (3I1,F5.0) is thus cut to (3I1, which
      // lacks its closing parenthesis and is asked for again, so a format with several descriptors
      // has to be typed in quotes.
      const std::size_t end = answer.find_first_of(" ,", start);
      text = answer.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    if (text.size() > FORMAT_WIDTH) text.resize(FORMAT_WIDTH);
    con().log(text);
    std::vector<FormatField> fields;
    int ints = 0, reals = 0;
    bool order = true;
    if (parse_record_format(text, fields)) {
      for (const FormatField& f : fields) {
        if (f.kind == 'I') {
          order = order && reals == 0;
          ++ints;
        } else if (f.kind == 'F') {
          ++reals;
        }
      }
      // Repeats are already expanded, so 3I1 counts as three integers and 2F5.0 as two
      // frequencies, which is refused.
      if (order && ints == nitems + (grouped ? 1 : 0) && reals == 1) return fields;
    }
    con().both(free_form("This format cannot be read: use I, F and X descriptors for the items, " +
                         std::string(grouped ? "the group, " : "") + "and one F for the frequency."));
    con().screen(free_form("INPUT FORMAT"));
  }
}

}  // namespace

bool parse_record_format(const std::string& FORMAT, std::vector<FormatField>& FIELDS) {
  FIELDS.clear();
  std::string f;
  for (char c : FORMAT) {
    if (c != ' ') f += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (!f.empty() && f.front() == '(') {
    // The first and last characters differ once this test is passed, so there are at least two and
    // the subtraction below cannot wrap.
    if (f.back() != ')') return false;
    f = f.substr(1, f.size() - 2);
  }
  if (f.empty()) return false;
  std::size_t pos = 0;
  auto number = [&](int& v) {
    const std::size_t s = pos;
    v = 0;
    // Stops once the value reaches 1000, which keeps it far from overflow. 1234 is accepted whole;
    // 12345 leaves a digit unread and is refused.
    while (pos < f.size() && std::isdigit(static_cast<unsigned char>(f[pos])) && v < 1000)
      v = v * 10 + (f[pos++] - '0');
    return pos > s && (pos >= f.size() || !std::isdigit(static_cast<unsigned char>(f[pos])));
  };
  for (;;) {
    int repeat = 1;
    if (pos < f.size() && std::isdigit(static_cast<unsigned char>(f[pos])) && !number(repeat)) return false;
    // Also catches a comma at the end of the format, since the loop comes back here with nothing
    // left to read.
    if (pos >= f.size() || repeat < 1) return false;
    const char kind = f[pos++];
    FormatField field{kind, 0, 0};
    if (kind == 'X') {
      // The number before X is its width and not a repeat: 5X becomes one field of five columns.
      field.width = repeat;
      repeat = 1;
    } else if (kind == 'I' || kind == 'F') {
      if (!number(field.width) || field.width < 1) return false;
      if (kind == 'F') {
        if (pos >= f.size() || f[pos] != '.') return false;
        ++pos;
        // Digits must follow the point, so F5.0 is accepted and F5. is not.
        if (!number(field.decimals)) return false;
      }
    } else {
      return false;
    }
    for (int k = 0; k < repeat; ++k) FIELDS.push_back(field);
    if (pos >= f.size()) return true;
    if (f[pos++] != ',') return false;
  }
}

// Fewer records than NPATTERNS are not an error: the end of the file ends the loading, and what
// was stored stays. DATAIN itself does not clear IERR. Only the totals are cleared at the start,
// so FREQ and INPAT keep their former contents wherever no record is stored.
void DATAIN(const std::string& FILENAME, int DATAFORM, bool& DESCENDING, bool& LEFTFAST, PatternTables& TABLES,
            bool& IERR, int& NPATTERNS, int NITEMS, bool POLY, bool GROUPS, int NGRP, std::vector<int>& MAXJ,
            int MODE, const ResolvedName* LOOK) {
  LEFTFAST = false;
  for (int g = 1; g <= PAT_MAXGROUPS; ++g) TABLES.TOTAL(g) = 0.0;
  // Opened without waiting: a FIFO, a device or a folder is refused. On
  // the look that found it where its name was chosen, when given.
  ReadFile in;
  const ReadOpen opened = LOOK != nullptr ? in.open(*LOOK) : in.open(trimmed(FILENAME));
  if (opened != ReadOpen::Opened) {
    if (opened == ReadOpen::NotAFile) con().both(free_form(not_a_file_line(trimmed(FILENAME), in.why())));
    if (opened == ReadOpen::Failed) con().both(free_form(cannot_read_line(trimmed(FILENAME), in.why())));
    if (opened == ReadOpen::Missing) con().both(free_form("Could not find " + trimmed(FILENAME)));
    IERR = true;
    return;
  }
  if (DATAFORM == 2 || DATAFORM == 5 || DATAFORM == 6) LEFTFAST = true;
  // Layouts 3 and 4 start from true so that the order test in Store can disprove it; in the other
  // layouts the flag stays as the caller passed it.
  if (DATAFORM == 3 || DATAFORM == 4) DESCENDING = true;
  // The clamped counts keep the loops and the shift below within the limits of the tables.
  const int ngrp = std::clamp(NGRP, 1, PAT_MAXGROUPS);
  const int nitems = std::clamp(NITEMS, 0, PAT_MAXITEMS);
  Reader reader(in, DATAFORM, nitems, IERR);
  Store store(TABLES, DESCENDING, IERR);
  Record r;

  // Polytomous records of layouts 4, 5 and 6, after the scan, in group 1.
  auto read_polytomous = [&](bool order_test) -> bool {
    // The scan works on the same stream and comes first because the packing needs MAXJ; the reader
    // then has to go back to the first record.
    POLYSCAN(MAXJ, nitems, IERR, NPATTERNS, DATAFORM, MODE, in);
    if (IERR) return false;
    reader.rewind();
    for (int k = 1; k <= NPATTERNS; ++k) {
      const Got got = reader.free_record(false, r);
      if (got == Got::End) return true;
      if (got == Got::Bad) return false;
      if (!store.put(1, k, r.freq, poly_code(r, nitems, MAXJ), order_test)) return false;
    }
    return true;
  };

  // Returns false when reading must stop at once (an error).
  auto read_layout = [&]() -> bool {
    switch (DATAFORM) {
      case 1:
      case 2: {
        // These layouts give frequencies only, a pattern being known by its place, so every one of
        // the 2^nitems patterns must be there: 4 items need NPATTERNS = 16.
        const long long all = 1LL << nitems;
        if (NPATTERNS != all) {
          con().both(free_form("Error--must read in all patterns in this format,"));
          con().both(free_form("and polytymous data not currently supported."));
          IERR = true;
          return false;
        }
        FreeRecords block(in);
        std::vector<std::string> items;
        std::vector<int> bits(at(nitems));
        for (int g = 1; g <= ngrp; ++g) {
          if (block.next(NPATTERNS, items) == FreeRecords::Read::End) return true;
          std::vector<double> tmpfrq;
          // The whole block is converted before any of it is stored, so an unreadable frequency
          // leaves nothing of its own group in the tables.
          for (const std::string& item : items) {
            std::optional<double> v = data_detail::real_item(item);
            if (!v) {
              con().both(free_form("The frequencies of group " + std::to_string(g) + " cannot be read."));
              IERR = true;
              return false;
            }
            tmpfrq.push_back(*v);
          }
          for (int k = 1; k <= NPATTERNS; ++k) {
            // In layout 1 the code is the place less one: the third frequency gets code 2. Layout
            // 2 spreads that number into item values with LNPACK and packs them again with IPACK.
            int code = k - 1;
            if (DATAFORM == 2) {
              LNPACK(k - 1, bits, nitems);
              code = IPACK(bits, nitems);
            }
            if (!store.put(g, k, tmpfrq[at(k - 1)], code, false)) return false;
          }
        }
        return true;
      }
      case 3: {
        if (POLY || NPATTERNS < 0) return true;
        const std::vector<FormatField> fields = ask_format(GROUPS, nitems);
        std::array<int, PAT_MAXGROUPS + 1> count{};
        const int records = GROUPS ? ngrp * NPATTERNS : NPATTERNS;
        for (int k = 1; k <= records; ++k) {
          const Got got = reader.format_record(fields, GROUPS, r);
          if (got == Got::End) return true;
          if (got == Got::Bad) return false;
          const int g = GROUPS ? r.group : 1;
          // Each group fills its own places in the order of the file: groups 1, 2, 1 get places 1,
          // 1, 2. A group outside the tables must not index the counter; it gets place 1, and put
          // then refuses it.
          const int pos = GROUPS ? (g >= 1 && g <= PAT_MAXGROUPS ? ++count[at(g)] : 1) : k;
          if (!store.put(g, pos, r.freq, binary_code(r, nitems), true)) return false;
        }
        return true;
      }
      case 4: {
        if (POLY) return read_polytomous(/*order_test=*/true);
        if (!GROUPS) {
          for (int k = 1; k <= NPATTERNS; ++k) {
            const Got got = reader.free_record(false, r);
            if (got == Got::End) return true;
            if (got == Got::Bad) return false;
            if (!store.put(1, k, r.freq, binary_code(r, nitems), true)) return false;
          }
          return true;
        }
        // Grouped: the first record says whether the groups count from 0.
        Got got = reader.free_record(true, r);
        // An empty file ends the reading without an error; a bad first record has already been
        // reported.
        if (got != Got::Record) return got == Got::End;
        int increase = 0;
        // The first record alone decides. If it has group 0, then 0, 1, 2 are stored as 1, 2, 3; a
        // 0 that first appears later is refused by put.
        if (r.group == 0) {
          con().both(free_form("Group numbers incremented by 1."));
          increase = 1;
        }
        reader.rewind();
        std::array<int, PAT_MAXGROUPS + 1> count{};
        int high = START_HIGH, low = START_LOW;
        // Widened before multiplying, so that the product cannot overflow an int.
        const long long records = static_cast<long long>(ngrp) * NPATTERNS;
        for (long long k = 1; k <= records; ++k) {
          got = reader.free_record(true, r);
          if (got == Got::Bad) return false;
          if (got == Got::End) break;
          const int g = r.group + increase;
          const int pos = g >= 1 && g <= PAT_MAXGROUPS ? ++count[at(g)] : 1;
          if (!store.put(g, pos, r.freq, binary_code(r, nitems), true)) return false;
          high = std::max(high, g);
          low = std::min(low, g);
        }
        // Compares the span of group numbers with the count asked for, not the number of different
        // groups: groups 1 and 3 alone span 3 and pass for NGRP = 3. The message goes with a flag
        // of its own, so IERR stays clear and the data are kept.
        if (high - low + 1 != NGRP && in.read_error() == 0) {  // (a failed read is said alone)
          bool own = false;
          ERRMESS(81, own);
        }
        return true;
      }
      default: {  // 5 and 6
        if (POLY) return read_polytomous(/*order_test=*/false);
        std::vector<double> reals;
        // Codes counted from 1: the first record's first item is 1.
        Got got = reader.free_record(GROUPS, r, &reals);
        if (got != Got::Record) return got == Got::End;
        const bool one_based = nitems >= 1 && r.items[1] == 1;
        // Must run once for each record after it is read and before it is packed, since every read
        // fills the items afresh.
        auto shift = [&]() {
          if (!one_based) return;
          for (int i = 1; i <= nitems; ++i) {
            // Layout 6 without groups takes the 1 off before truncating.
            r.items[at(i)] =
                DATAFORM == 6 && !GROUPS ? static_cast<int>(std::trunc(reals[at(i)] - 1.0)) : r.items[at(i)] - 1;
          }
        };
        if (!GROUPS) {
          for (int k = 1; k <= NPATTERNS; ++k) {
            // The first record is still in r from the look above, so without groups there is no
            // rewind and reading goes on with the second.
            if (k > 1) {
              got = reader.free_record(false, r, &reals);
              if (got == Got::End) return true;
              if (got == Got::Bad) return false;
            }
            shift();
            if (!store.put(1, k, r.freq, binary_code(r, nitems), false)) return false;
          }
          return true;
        }
        reader.rewind();
        // The group comes from the place in the file, not from the group field: with NPATTERNS = 8
        // the ninth record is the first of group 2. A group with fewer records would pull in those
        // of the next.
        for (int g = 1; g <= ngrp; ++g) {
          for (int k = 1; k <= NPATTERNS; ++k) {
            got = reader.free_record(true, r, &reals);
            if (got == Got::End) return true;
            if (got == Got::Bad) return false;
            shift();
            if (!store.put(g, k, r.freq, binary_code(r, nitems), false)) return false;
          }
        }
        return true;
      }
    }
  };

  const bool read = read_layout();
  // Tested before the result of the layout, because a failed read looks like End and may have
  // returned true.
  if (const int error = in.read_error(); error != 0) {
    // A read that failed ended the records as the end of the file would:
    // the line says the cause, and nothing of the file is kept.
    std::fill(TABLES.freq.begin(), TABLES.freq.end(), 0.0);
    std::fill(TABLES.inpat.begin(), TABLES.inpat.end(), 0);
    TABLES.total.fill(0.0);
    con().both(free_form(cannot_read_line(trimmed(FILENAME), std::strerror(error))));
    IERR = true;
    return;
  }
  // IERR is already set on this path. Records stored before the fault remain in the tables, so the
  // caller must go by IERR.
  if (!read) return;
  in.close();
  con().screen(free_form("INPUT FILE LOADED"));
  con().screen(free_form());
  // In these two modes the notice goes to the log as well as to the screen.
  if (MODE == 1 || MODE == 2) {
    con().log("   ");
    con().log(free_form("INPUT FILE LOADED"));
    con().log("  ");
  }
}

}  // namespace kebo
