/*
 * Converts between the named parameters of a status model and the flat vector that the minimisers
 * work on. Packing and unpacking branch on the same layout choice, so the model switches, NPERS
 * and the group data in PECKCOM must not change between the two. A first-call packing also sets
 * PECKCOM.NFREE, which later calls read back to find entries in models 1 and 4. Statuses that are
 * fixed get no entry of their own in the vector and come back as 1.0 on unpacking.
 */
#include "status/paramvec.h"

#include <array>
#include <cstddef>

#include "matrix/sort.h"

namespace kebo {

namespace {

constexpr const char* OPENING_SYMMETRIC = "Fitting Symmetric Model....";
constexpr const char* OPENING_GROUP_B = "Fitting group-differential b model....";
constexpr const char* OPENING_GROUP_BC = "Fitting group-differential b and c model....";
constexpr const char* OPENING_WITHIN_BETWEEN = "Fitting within/between group-differential b model";

// The ascending copy of LASTGP(1..G).
std::array<int, NETDIM> sorted_lastgp(int G) {
  // LASTGP is indexed by group, so its positions need not rise, while both model 4 loops depend on
  // ascending group ends. Entries past G stay 0.
  std::array<int, NETDIM> sorted{};
  if (G > 0) INTSORT(PECKCOM.LASTGP.data(), sorted.data(), G);
  return sorted;
}

}  // namespace

// PORDFLG is not tested here, nor is BFIXFLG, so models 3 and 5 fall through to M0.
StatusLayout status_layout() {
  const PeckCom& pc = PECKCOM;
  if (pc.ASYMFLG) return StatusLayout::M1;
  if (pc.INDBFLG) return StatusLayout::M2;
  if (pc.WBFLG) return StatusLayout::M4;
  if (pc.GSLPFLG) return StatusLayout::M6;
  if (pc.GPBFLG) return StatusLayout::M7;
  if (pc.WBGPBFLG) return StatusLayout::M9;
  if (pc.GPBCFLG) return StatusLayout::M8;
  return StatusLayout::M0;
}

void PARAMFOLD(const double* APARAM, double* BTWNPARAM, double* GPM, double BINT, double& CASYM, const double* BPARAM,
               double* OUTPARAM, bool FIRSTCALL, double* GPB, double* GPC, double* WINGPB, FoldDialogue* DIALOGUE) {
  PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int G = pc.NUMGP;
  auto out = [&](int k) -> double& { return OUTPARAM[k - 1]; };
  auto opening = [&](const char* text) {
    if (DIALOGUE != nullptr) DIALOGUE->opening_line(text);
  };

  // This also puts person N's fixed status into entry N. The layout cases below then overwrite
  // that entry, usually with the first b, so the copy has to come before the switch.
  for (int i = 1; i <= N; ++i) out(i) = APARAM[i - 1];

  switch (status_layout()) {
    case StatusLayout::M1:
      if (FIRSTCALL) {
        pc.NFREE = N + 1;
        CASYM = 1.0;
      }
      out(pc.NFREE) = CASYM;
      out(pc.NFREE - 1) = BINT;
      break;
    case StatusLayout::M2:
      if (FIRSTCALL) pc.NFREE = 2 * N - 1;
      for (int i = 1; i <= N; ++i) out(N - 1 + i) = BPARAM[i - 1];
      break;
    case StatusLayout::M4: {
      if (FIRSTCALL) {
        pc.NFREE = 2 * N - G;
        // A first call overwrites the caller's between statuses, so values that must survive need
        // a call on a copy first.
        for (int i = 1; i <= N; ++i) BTWNPARAM[i - 1] = APARAM[i - 1];
      }
      const std::array<int, NETDIM> last = sorted_lastgp(G);
      int k = 0;
      int next_last = 0;  // index into `last` of the next group end not yet passed
      // Persons and sorted group ends are walked together, and each group's last person is
      // skipped. With N = 5 and group ends 2 and 5, persons 1, 3 and 4 go to entries 1 to 3, BINT
      // to entry 4 and the between statuses of persons 1 to 4 to entries 5 to 8, which makes NFREE
      // = 2*5 - 2 = 8.
      for (int i = 1; i <= N; ++i) {
        while (next_last < G && last[static_cast<std::size_t>(next_last)] < i) ++next_last;
        if (next_last < G && last[static_cast<std::size_t>(next_last)] == i) continue;
        out(++k) = APARAM[i - 1];
      }
      out(N - G + 1) = BINT;
      for (int i = 1; i <= N - 1; ++i) out(N - G + 1 + i) = BTWNPARAM[i - 1];
      break;
    }
    case StatusLayout::M6:
      if (FIRSTCALL) {
        pc.NFREE = N + G - 1;
        for (int g = 1; g <= G - 1; ++g) GPM[g - 1] = 1.0;
      }
      out(N) = BINT;
      for (int g = 1; g <= G - 1; ++g) out(N + g) = GPM[g - 1];
      break;
    case StatusLayout::M7:
      if (FIRSTCALL) {
        pc.NFREE = N - 1 + G;
        for (int g = 1; g <= G; ++g) GPB[g - 1] = BINT;
        opening(OPENING_GROUP_B);
      }
      for (int g = 1; g <= G; ++g) out(N - 1 + g) = GPB[g - 1];
      break;
    case StatusLayout::M8:
      if (FIRSTCALL) {
        pc.NFREE = N - 1 + 2 * G;
        for (int g = 1; g <= G; ++g) {
          GPB[g - 1] = BINT;
          GPC[g - 1] = CASYM;
        }
        opening(OPENING_GROUP_BC);
      }
      for (int g = 1; g <= G; ++g) out(N - 1 + g) = GPB[g - 1];
      for (int g = 1; g <= G; ++g) out(N - 1 + G + g) = GPC[g - 1];
      break;
    case StatusLayout::M9:
      if (FIRSTCALL) {
        pc.NFREE = N - 1 + 2 * G;
        for (int g = 1; g <= G; ++g) {
          GPB[g - 1] = BINT;
          WINGPB[g - 1] = BINT;
        }
        opening(OPENING_WITHIN_BETWEEN);
      }
      for (int g = 1; g <= G; ++g) out(N - 1 + g) = GPB[g - 1];
      for (int g = 1; g <= G; ++g) out(N - 1 + G + g) = WINGPB[g - 1];
      break;
    case StatusLayout::M0:
      if (FIRSTCALL) {
        pc.NFREE = N;
        opening(OPENING_SYMMETRIC);
      }
      out(N) = BINT;
      break;
  }

  // Model 3 shares model 0's layout, where b is entry N, so this replaces the BINT just written
  // there. Only the vector gets the fixed value; the named BINT follows at the next unpacking.
  if (FIRSTCALL && pc.BFIXFLG && DIALOGUE != nullptr) out(N) = DIALOGUE->fixed_b();
}

void PARAMUNFOLD(double* APARAM, double* BTWNPARAM, double* GPM, double& BINT, double& CASYM, double* BPARAM,
                 const double* INPARAM, double* GPB, int* PLACE, double* GPC, double* WINGPB) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int G = pc.NUMGP;
  auto in = [&](int k) { return INPARAM[k - 1]; };

  for (int i = 1; i <= N; ++i) APARAM[i - 1] = in(i);

  switch (status_layout()) {
    case StatusLayout::M0:
      BINT = in(N);
      break;
    case StatusLayout::M1:
      CASYM = in(pc.NFREE);
      BINT = in(N);
      break;
    case StatusLayout::M2:
      for (int i = 1; i <= N; ++i) BPARAM[i - 1] = in(N - 1 + i);
      break;
    case StatusLayout::M6:
      BINT = in(N);
      for (int g = 1; g <= G - 1; ++g) GPM[g - 1] = in(N + g);
      // The last group's slope is the fixed reference and has no entry in the vector.
      if (G >= 1) GPM[G - 1] = 1.0;
      break;
    case StatusLayout::M7:
      for (int g = 1; g <= G; ++g) GPB[g - 1] = in(N - 1 + g);
      break;
    case StatusLayout::M8:
      for (int g = 1; g <= G; ++g) GPB[g - 1] = in(N - 1 + g);
      for (int g = 1; g <= G; ++g) GPC[g - 1] = in(N - 1 + G + g);
      break;
    case StatusLayout::M9:
      for (int g = 1; g <= G; ++g) GPB[g - 1] = in(N - 1 + g);
      for (int g = 1; g <= G; ++g) WINGPB[g - 1] = in(N - 1 + G + g);
      break;
    case StatusLayout::M4: {
      for (int i = 1; i <= N; ++i) PLACE[i - 1] = i;
      BINT = in(N - G + 1);
      // The bound comes to (2N - G) - (N - G + 1) = N - 1, one entry for each person but the last.
      for (int k = 1; k <= pc.NFREE - (N - G + 1); ++k) BTWNPARAM[k - 1] = in(N - G + 1 + k);
      BTWNPARAM[N - 1] = 1.0;
      const std::array<int, NETDIM> last = sorted_lastgp(G);
      // Each pass opens a gap at a group end by moving the later entries up one place. With group
      // ends 2 and 5, packed statuses a, b, c become a, 1, b, c, 1 and PLACE becomes 1, 0, 2, 3,
      // 0. The ends must be taken in ascending order, because a later insertion at a lower
      // position would push an already placed 1.0 out of its place.
      for (int g = 1; g <= G; ++g) {
        const int L = last[static_cast<std::size_t>(g - 1)];
        if (L < 1 || L > N) continue;  // the group check keeps every position in 1..N
        for (int i = N; i > L; --i) {
          APARAM[i - 1] = APARAM[i - 2];
          PLACE[i - 1] = PLACE[i - 2];
        }
        APARAM[L - 1] = 1.0;
        PLACE[L - 1] = 0;
      }
      return;  // every group's last person, person N among them, is fixed above
    }
  }
  // Until here this element holds vector entry N, a b parameter that the opening copy brought
  // along.
  APARAM[N - 1] = 1.0;
}

void PARAMFOLD(StatusParams& p, double* OUTPARAM, bool FIRSTCALL, FoldDialogue* DIALOGUE) {
  PARAMFOLD(p.APARAM.data(), p.BTWNPARAM.data(), p.GPM.data(), p.BINT, p.CASYM, p.BPARAM.data(), OUTPARAM, FIRSTCALL,
            p.GPB.data(), p.GPC.data(), p.WINGPB.data(), DIALOGUE);
}

void PARAMUNFOLD(StatusParams& p, const double* INPARAM) {
  PARAMUNFOLD(p.APARAM.data(), p.BTWNPARAM.data(), p.GPM.data(), p.BINT, p.CASYM, p.BPARAM.data(), INPARAM,
              p.GPB.data(), p.PLACE.data(), p.GPC.data(), p.WINGPB.data());
}

}  // namespace kebo
