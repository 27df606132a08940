/*
 * Draws a random relabelling of persons inside each chosen group and turns it into a map of dyad
 * records. draw_permutation walks the records, checks a group's extents at its first record, has
 * draw_group fill PERMLIST with the images, and computes each record's target from the images of
 * its ego and alter. PermWork is reused from call to call, and REPORT keeps the values of the
 * place where the walk stopped.
 */
#include "qap/permute.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>

#include "matrix/sort.h"
#include "platform/random.h"

namespace kebo {

namespace {

// Draws group g's relabelling of persons f..f+n-1 into WORK.PERMLIST.
bool draw_group(PermWork& WORK, const PermInput& IN, int first, int f, int n) {
  std::vector<int>& image = WORK.PERMLIST;
  const int l = f + n - 1;
  if (!IN.FASTPERM && !IN.CONSTRAIN) {
    // PERMLIST still holds the last permutation. Without this clearing every slot would look
    // occupied and the bumping loop, which ends only at a negative slot, would never stop.
    for (int k = f; k <= l; ++k) image[k] = PERM_EMPTY;
    for (int p = f; p <= l; ++p) {
      int moving = p;
      for (;;) {
        // With f = 11, n = 5 and u = 0.63 the slot is 11 + 3 = 14. A deviate of exactly 1 would
        // give l + 1, so the next line draws again.
        int k = f + static_cast<int>(static_cast<double>(n) * static_cast<double>(runtime_uniform()));
        if (k > l) continue;
        if (image[k] < 0) {
          image[k] = moving;
          break;
        }
        // The newcomer keeps the slot and the person it held is placed next. Each p fills one more
        // empty slot, so everybody ends up in exactly one.
        std::swap(moving, image[k]);
      }
    }
    return true;
  }
  // The tables used from here on hold MAXGPSIZE persons; bumping uses none of them and has no such
  // limit.
  if (n > MAXGPSIZE) return false;
  double* list = WORK.REALIST.data();
  for (int i = 1; i <= n; ++i) {
    list[2 * (i - 1)] = i;
    list[2 * (i - 1) + 1] = static_cast<double>(runtime_uniform());
  }
  REALSORT2(list, n);
  auto index_at = [&](int j) { return static_cast<int>(list[2 * (j - 1)]); };
  if (!IN.CONSTRAIN) {
    // With f = 11 and sorted indices 2, 3, 1, persons 11, 12, 13 go to 12, 13, 11.
    for (int p = f; p <= l; ++p) image[p] = f - 1 + index_at(p - f + 1);
    return true;
  }
  for (int i = 1; i <= n; ++i) {
    // Each ego has n - 1 records, so with first = 101 and n = 4 person 3 is read at record 107,
    // the first of its own.
    const int d = first + (i - 1) * (n - 1);
    WORK.GPSAVE[i] = static_cast<int>(
        IN.VARS[static_cast<std::size_t>(IN.BLOCKVAR - 1) + static_cast<std::size_t>(d - 1) * MAXVARS]);
    WORK.taken[i] = false;
  }
  for (int i = 1; i <= n; ++i) {
    int j = 1;
    while (j < n && index_at(j) != i) ++j;
    // As i rises, j jumps about in random order, which makes the choice random although the lowest
    // free person is taken. One is always free, because a block has as many takers as members.
    for (int k = 1; k <= n; ++k) {
      if (!WORK.taken[k] && WORK.GPSAVE[k] == WORK.GPSAVE[j]) {
        image[f - 1 + j] = f - 1 + k;
        WORK.taken[k] = true;
        break;
      }
    }
  }
  return true;
}

}  // namespace

bool draw_permutation(PermWork& WORK, const PermInput& IN, int* PERMKEY, double* DVPERM, PermReport& REPORT) {
  REPORT = PermReport{};
  if (IN.CONSTRAIN && (IN.BLOCKVAR < 1 || IN.BLOCKVAR > IN.NVARS || IN.NVARS > MAXVARS)) {
    REPORT.failure = PermFailure::block_variable_outside;
    REPORT.key = IN.BLOCKVAR;
    REPORT.n = IN.NVARS;
    return false;
  }
  (void)runtime_uniform();
  int previous = 0;
  for (int d0 = 1; d0 <= IN.NDYADS; ++d0) {
    const int g = IN.COMID[d0];
    // A group is drawn at its first record only. Its records must be adjacent, or the group would
    // be drawn again.
    if (g == previous) continue;
    previous = g;
    if (g < 1 || g > MAXGROUPS || !(*IN.DOGROUP)[g]) continue;
    const int first = d0;
    const int f = IN.EGO[d0];
    const int n = IN.COMTOT[g];
    const int l = f + n - 1;
    REPORT.f = f;
    REPORT.n = n;
    REPORT.g = g;
    // The group's persons and records must lie inside the tables.
    const long long records_end = first + static_cast<long long>(n) * (n - 1) - 1;
    // A group of 0 or 1 persons passes with an empty record range, and the record walk below then
    // does nothing.
    if (n < 0 || (n > 0 && (f < 1 || static_cast<std::size_t>(l) >= WORK.PERMLIST.size())) ||
        records_end > IN.NDYADS) {
      REPORT.failure = PermFailure::group_outside;
      REPORT.d = first;
      REPORT.key = static_cast<int>(std::min<long long>(records_end, INT_MAX));
      return false;
    }
    if (!draw_group(WORK, IN, first, f, n)) {
      REPORT.failure = PermFailure::group_too_large;
      REPORT.d = first;
      return false;
    }
    const int last = first + n * (n - 1) - 1;
    // The report is written only where the walk stops, so that the loop
    // keeps its values in registers.
    auto stop = [&](int d, int key, int e, int a, int pe, int pa, PermFailure why) {
      REPORT.d = d;
      REPORT.key = key;
      REPORT.e = e;
      REPORT.a = a;
      REPORT.pe = pe;
      REPORT.pa = pa;
      REPORT.failure = why;
      return false;
    };
    const int* permlist = WORK.PERMLIST.data();
    for (int d = first; d <= last; ++d) {
      const int e = IN.EGO[d];
      const int a = IN.ALTER[d];
      const bool inside = e >= f && e <= l && a >= f && a <= l;
      const int pe = inside ? permlist[e] : 0;
      const int pa = inside ? permlist[a] : 0;
      // A person has no record with itself, so alters above the ego sit one place lower. With
      // first = 1, f = 1 and n = 4, images (3, 1) give 1 + 6 + 0 - 1 + 1 = 7 and (3, 4) give 1 + 6
      // + 3 - 1 = 9.
      const int key = inside ? first + (pe - f) * (n - 1) + (pa - f) - 1 + (pa < pe ? 1 : 0) : 0;
      // Key 0 also stands for a person outside the group's range, so this one test covers both
      // cases.
      if (key < 1) return stop(d, key, e, a, pe, pa, PermFailure::negative_record);
      PERMKEY[d] = key;
      if (IN.DVMODEL) {
        if (d > MAXDYADS) return stop(d, key, e, a, pe, pa, PermFailure::record_above_limit);
        if (key > MAXDYADS) return stop(d, key, e, a, pe, pa, PermFailure::key_above_limit);
        DVPERM[d] = IN.DV[key];
      }
    }
    if (last >= first) {
      // As the walk left it: the group's last record.
      const int e = IN.EGO[last], a = IN.ALTER[last];
      REPORT.d = last;
      REPORT.key = PERMKEY[last];
      REPORT.e = e;
      REPORT.a = a;
      REPORT.pe = permlist[e];
      REPORT.pa = permlist[a];
    }
  }
  return true;
}

std::string permutation_file_name(int NPERM) {
  std::string name = "QAP--x.DAT";
  const std::string digits = std::to_string(NPERM);
  // 7 gives QAP--7.DAT, 42 gives QAP-42.DAT and 123 gives QAP123.DAT; a fourth digit would
  // overwrite the P.
  name.replace(6 - digits.size(), digits.size(), digits);
  return name;
}

}  // namespace kebo
