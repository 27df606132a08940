/*
 * Reads a whole pattern file once without storing its frequencies, keeping for each item the
 * lowest and highest category and the set of distinct ones. After the last record these decide the
 * outcome: a product of ranges that differs from the record count only warns, while a range that
 * does not start at 1 or has a gap sets IERR. The stream is then rewound so that its records can
 * be read again from the start.
 */
#include "data/polyscan.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "data/data_internal.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/read_file.h"

namespace kebo {

namespace {

// With no records at all an item keeps 1000 as its lowest and 0 as its highest category, so it
// fails the test for a lowest category of 1 and the empty file is refused.
constexpr int START_MIN = 1000;       // the lowest category before any record
constexpr double SHOWN_LIMIT = 1e12;  // a product beyond this shows as asterisks

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void POLYSCAN(std::vector<int>& MAXJ, int NITEMS, bool& IERR, int& NPATTERNS, int DATAFORM, int MODE,
              std::istream& FILE) {
  using data_detail::FreeRecords;
  IERR = false;
  con().screen(free_form("Scanning data....."));
  NPATTERNS = 0;
  const int n = std::max(NITEMS, 0);
  std::vector<int> minj(at(n + 1), START_MIN);
  if (static_cast<int>(MAXJ.size()) < n + 1) MAXJ.resize(at(n + 1));
  std::fill(MAXJ.begin(), MAXJ.end(), 0);
  std::vector<std::set<int>> seen(at(n + 1));

  FreeRecords records(FILE);
  // With 4 items, layout 4 has five fields, the categories at 0 to 3 and the frequency at 4;
  // layouts 5 and 6 have seven, the frequency at 2 and the categories at 3 to 6.
  const int lead = DATAFORM == 4 ? 0 : 3;  // items before the categories
  const int fields = n + (DATAFORM == 4 ? 1 : 3);
  std::vector<std::string> items;
  while (records.next(fields, items) == FreeRecords::Read::Record) {
    std::vector<int> cats(at(n + 1));
    bool ok = true;
    for (int i = 1; i <= n && ok; ++i) {
      const std::string& item = items[at(lead + i - 1)];
      if (DATAFORM == 6) {
        std::optional<double> r = data_detail::real_item(item);
        // The bound is tested before the conversion because a real beyond the range of int cannot
        // be converted. Truncation is toward zero, so 2.9 counts as category 2 and 0.7 as 0.
        ok = r && std::fabs(*r) < 1e9;
        if (ok) cats[at(i)] = static_cast<int>(std::trunc(*r));
      } else {
        std::optional<int> v = data_detail::whole_item(item);
        ok = v.has_value();
        if (ok) cats[at(i)] = *v;
      }
    }
    if (ok) {
      // The frequency, and in layouts 5 and 6 the two leading integers, are only checked for being
      // readable; their values are not used here.
      const std::string& freq = items[at(DATAFORM == 4 ? n : 2)];
      ok = data_detail::real_item(freq).has_value();
      for (int k = 0; k < 2 && ok && DATAFORM != 4; ++k) ok = data_detail::whole_item(items[at(k)]).has_value();
    }
    if (!ok) {
      con().screen(free_form("ERROR reading data!!!"));
      IERR = true;
      return;
    }
    // The record is counted before the test, so 3072 records pass and the next one stops the scan.
    if (++NPATTERNS > PAT_MAXPATTERNS) {
      con().both(edit("(1X,'Too Many Patterns for Current Version (<',I4,')')", PAT_MAXPATTERNS));
      IERR = true;
      return;
    }
    for (int i = 1; i <= n; ++i) {
      minj[at(i)] = std::min(minj[at(i)], cats[at(i)]);
      MAXJ[at(i)] = std::max(MAXJ[at(i)], cats[at(i)]);
      seen[at(i)].insert(cats[at(i)]);
    }
  }
  // A read that failed ended the records as the end of the file would: no
  // scan of part of the file is reported (the reader says the cause).
  if (read_error_of(FILE) != 0) {
    IERR = true;
    return;
  }

  double product = 1.0;
  for (int i = 1; i <= n; ++i) {
    const EditOutput line =
        edit("(1X,'Variable ',I2,' read as going from ',I3,' to ',I3,'.')", i, minj[at(i)], MAXJ[at(i)]);
    con().screen(line);
    if (MODE == 2 || MODE == 3) con().log(line);
    product *= static_cast<double>(MAXJ[at(i)] - minj[at(i)] + 1);
  }
  if (product != static_cast<double>(NPATTERNS)) {
    // Capped before the conversion, since the product over many items can exceed what a long long
    // holds. The absolute value matters because an item without records has a negative range, 0 -
    // 1000 + 1 = -999.
    const long long shown =
        std::fabs(product) > SHOWN_LIMIT ? static_cast<long long>(SHOWN_LIMIT) : static_cast<long long>(product);
    con().screen(edit("(1X,I10,' possible combinations; only ',I10,' lines read.')", shown, NPATTERNS));
    con().screen(free_form("Zero cells not included, or need for recode.."));
    con().screen(free_form("Check results carefully"));
    if (MODE == 3) {
      con().screen(free_form("VINTRAL assumes that ommitted cells are zero freq."));
      con().screen(free_form("Convert to square table will fail."));
    } else {
      con().log(free_form("Zero cells not included, or need for recode.."));
      con().log(free_form("Look out for problems!!!"));
    }
  }
  for (int i = 1; i <= n; ++i) {
    // Every category from 1 to the highest must have been seen.
    const bool gap = static_cast<int>(seen[at(i)].size()) != MAXJ[at(i)] - minj[at(i)] + 1;
    // Both tests are needed: categories 2 and 3 have no gap but start too high, while 1, 2 and 4
    // start at 1 but give three distinct values over a range of four. The loop goes on after a
    // refusal so that every such item is named.
    if (minj[at(i)] != 1 || gap) {
      con().screen(edit("(1X,'Need to recode variable ',I3,'--this routine not made')", i));
      IERR = true;
    }
  }
  records.rewind();
}

}  // namespace kebo
