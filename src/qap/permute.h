// One QAP permutation: the persons of each chosen group relabelled at random
// within the group, and the map of dyad records that the relabelling gives.
// draw_permutation is the silent kernel; DOPERM (qap/doperm.h) adds the
// listings, the permutation file and the failure messages.
//
// Per-record arrays (COMID, EGO, ALTER, DV, DVPERM, PERMKEY) are indexed by
// record from 1 with element 0 unused. EGO and ALTER are the persons numbered
// consecutively over the whole store (the first group's persons 1..n, the
// next group's on from there). Each chosen group of n persons occupies the
// n(n-1) records first..first+n(n-1)-1, ego by ego with alters ascending, its
// persons f..f+n-1, f the ego of its first record; the record of the pair
// (i, j) is first + (i-f)(n-1) + (j-f) - 1, plus 1 when j < i.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kebo_limits.h"
#include "qap/group_arrays.h"

namespace kebo {

// A slot of the bumping method that holds nobody yet.
constexpr int PERM_EMPTY = -99;

// The work tables of the permutations, owned by the caller (one per
// analysis): nothing is allocated per permutation.
struct PermWork {
  // PERMLIST: the image of each person (by store-wide person number) in the
  // current permutation; the groups' person ranges do not overlap, so one
  // table serves all groups. Only the chosen groups' entries are meaningful.
  std::vector<int> PERMLIST = std::vector<int>(MAXDYADS + 1, 0);
  std::array<double, 2 * MAXGPSIZE> REALIST{};  // sort method: (index, key) pairs
  std::array<int, MAXGPSIZE + 1> GPSAVE{};      // constrained mode: block code of each person
  std::array<bool, MAXGPSIZE + 1> taken{};      // constrained mode: person already an image
};

// What went wrong, for the messages of error 139.
enum class PermFailure {
  none,
  negative_record,
  record_above_limit,
  key_above_limit,
  group_too_large,
  block_variable_outside,
  group_outside  // a chosen group's persons lie outside PERMLIST, or its records past NDYADS
};

struct PermReport {
  PermFailure failure = PermFailure::none;
  int d = 0;                         // the record being mapped
  int key = 0;                       // its permuted record
  int e = 0, a = 0, pe = 0, pa = 0;  // its ego, alter and their images
  int f = 0, n = 0, g = 0;           // its group's first person, size and number
};

// The arguments of a permutation that the kernel only reads.
struct PermInput {
  const int* COMTOT = nullptr;  // persons per group, by group number (element 0 unused)
  const int* COMID = nullptr;
  const int* EGO = nullptr;
  const int* ALTER = nullptr;
  const double* DV = nullptr;  // column carried along (read when DVMODEL)
  int NDYADS = 0;
  const GroupFlags* DOGROUP = nullptr;
  bool FASTPERM = false;         // sort method instead of bumping
  bool DVMODEL = true;           // fill DVPERM
  bool CONSTRAIN = false;        // within blocks (always by the sort method)
  int BLOCKVAR = 0;              // variable whose value (truncated) is a person's block
  int NVARS = 0;                 // variables in VARS: BLOCKVAR must be one of 1..NVARS
  const double* VARS = nullptr;  // the store's values, leading dimension MAXVARS
};

// draw_permutation(WORK, IN, PERMKEY, DVPERM, REPORT): draws one permutation
// from the run time's generator (platform/random): one deviate discarded, then
// per chosen group in record order either
// - bumping (FASTPERM off): persons f..l placed in ascending order, each in
//   slot f + trunc(n*u); a person landing on an occupied slot takes it and the
//   holder draws again, until someone lands on an empty slot; the image of
//   person k is the person in slot k (n or more deviates);
// - sort (FASTPERM on): keys u for indices 1..n, REALSORT2 by key; the person
//   of index k goes to the person whose key ranks k-th (n deviates);
// - constrained (CONSTRAIN, whatever FASTPERM says): keys drawn and sorted
//   as for the sort method; block code of person i = trunc(VARS(BLOCKVAR, first +
//   (i-1)(n-1))); in the order of the sorted positions' persons i = 1..n, the
//   position j holding i gets the lowest-numbered person of j's block not yet
//   taken (taken persons are marked apart from the codes, so any code, 0
//   included, works and the result is always a permutation).
// Then, for the group's records d: PERMKEY(d) = the record of (image of ego,
// image of alter), and with DVMODEL DVPERM(d) = DV(PERMKEY(d)). Records of
// other groups keep what PERMKEY and DVPERM held.
// Returns false at the first failure (REPORT says which and where; PERMKEY and
// DVPERM then hold the records mapped so far): with CONSTRAIN a BLOCKVAR
// outside 1..NVARS (before any deviate is drawn; REPORT.key holds BLOCKVAR,
// REPORT.n NVARS), a permuted record below 1 (or
// a record whose persons lie outside its group's range), with DVMODEL a record
// or permuted record above 15000, a group of more than 120 persons for the
// sort methods, or a chosen group whose persons f..f+n-1 lie outside
// PERMLIST or whose n(n-1) records run past NDYADS (before the group is
// drawn: nothing is written outside the tables; REPORT.d holds its first
// record).
bool draw_permutation(PermWork& WORK, const PermInput& IN, int* PERMKEY, double* DVPERM, PermReport& REPORT);

// The name of the permutation file of permutation NPERM (0..999): "QAP--x.DAT"
// with NPERM written right-aligned over its sixth character and leftwards.
std::string permutation_file_name(int NPERM);

}  // namespace kebo
