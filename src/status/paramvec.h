// The parameter vector of the status models: packing the named parameters of
// a model into the flat vector that the minimisers and the derivative routines
// work on (PARAMFOLD), and unpacking it again (PARAMUNFOLD).
//
// Layouts (entries 1..NFREE; N persons, G groups; person N's status is 1.0):
//   models 0, 3, 5, 10, 12  A(1..N-1), BINT                         NFREE N
//   model 1                 A(1..N-1), BINT, CASYM                  N+1
//   model 2                 A(1..N-1), BPARAM(1..N)                 2N-1
//   model 4                 A of every person not last of a group,
//                           BINT, BTWNPARAM(1..N-1)                 2N-G
//   model 6                 A(1..N-1), BINT, GPM(1..G-1)            N+G-1
//   model 7                 A(1..N-1), GPB(1..G)                    N-1+G
//   model 8                 A(1..N-1), GPB(1..G), GPC(1..G)         N-1+2G
//   model 9                 A(1..N-1), GPB(1..G), WINGPB(1..G)      N-1+2G
// The layout is chosen by the first model switch of PECKCOM set, in the order
// ASYMFLG, INDBFLG, WBFLG, GSLPFLG, GPBFLG, WBGPBFLG, GPBCFLG; none set gives
// model 0's. BFIXFLG does not change the layout.
//
// All arrays are passed as pointers to their element 1.
#pragma once

#include <array>
#include <string_view>

#include "status/stores.h"

namespace kebo {

// Persons' entries of the named status vector (APARAM): 200.
inline constexpr int APARAM_DIM = 200;

// The layouts, by the model whose switch selects them.
enum class StatusLayout { M0, M1, M2, M4, M6, M7, M8, M9 };

// The layout of the model switches now set in PECKCOM.
StatusLayout status_layout();

// The named parameters of the status models, as one set: the pair odds, the
// gradient and the probability rows each keep one of their own.
struct StatusParams {
  std::array<double, APARAM_DIM> APARAM{};  // status of each person (model 4: within group)
  std::array<double, NETDIM> BTWNPARAM{};   // model 4: between-group status
  std::array<double, NETDIM> GPM{};         // model 6: slope of each group
  double BINT = 0.0;                        // the b parameter
  double CASYM = 0.0;                       // model 1: the c parameter
  std::array<double, NETDIM> BPARAM{};      // model 2: individual b
  std::array<double, NETDIM> GPB{};         // models 7-9: b of each group
  std::array<double, NETDIM> GPC{};         // model 8: c of each group
  std::array<double, NETDIM> WINGPB{};      // model 9: b within each group
  std::array<int, NETDIM> PLACE{};          // model 4: entry of each within status (0: fixed)
};

// What a first-call packing tells and asks through its caller.
class FoldDialogue {
 public:
  virtual ~FoldDialogue() = default;
  // The model's opening line, for the log.
  virtual void opening_line(std::string_view text) = 0;
  // Model 3: the value b is fixed at (asked of the user in the dialogue).
  virtual double fixed_b() = 0;
};

// PARAMFOLD(APARAM, BTWNPARAM, GPM, BINT, CASYM, BPARAM, OUTPARAM, FIRSTCALL,
//           GPB, GPC, WINGPB, DIALOGUE)
// Writes OUTPARAM(1..NFREE) (out) from the named parameters (in) in the
// layout of the model switches. With FIRSTCALL set it first sets NFREE and
// the model's starting values (model 1: CASYM = 1; model 4: BTWNPARAM = APARAM;
// model 6: GPM(1..G-1) = 1; model 7: GPB = BINT; model 8: GPB = BINT,
// GPC = CASYM; model 9: GPB = WINGPB = BINT), gives DIALOGUE the model's
// opening line (models 0/3/5/10/12, 7, 8, 9) and, in model 3 (BFIXFLG), puts
// DIALOGUE->fixed_b() into the b entry. DIALOGUE may be null (nothing told or
// asked; the b entry keeps BINT). Without FIRSTCALL only OUTPARAM is written.
// Model 4 reads NUMGP and LASTGP(1..NUMGP), which must hold NUMGP distinct
// positions in 1..N.
void PARAMFOLD(const double* APARAM, double* BTWNPARAM, double* GPM, double BINT, double& CASYM, const double* BPARAM,
               double* OUTPARAM, bool FIRSTCALL, double* GPB, double* GPC, double* WINGPB,
               FoldDialogue* DIALOGUE = nullptr);

// PARAMUNFOLD(APARAM, BTWNPARAM, GPM, BINT, CASYM, BPARAM, INPARAM, GPB,
//             PLACE, GPC, WINGPB)
// Reads INPARAM(1..NFREE) (in) and writes the named parameters of the
// current layout with its fixed values (APARAM(N) = 1; model 4: each group's
// last person's APARAM = 1 with PLACE 0, BTWNPARAM(N) = 1, PLACE(i) = entry
// of person i's within status; model 6: GPM(G) = 1). Models 7-9 leave BINT
// and CASYM alone. PLACE is written in model 4 only.
void PARAMUNFOLD(double* APARAM, double* BTWNPARAM, double* GPM, double& BINT, double& CASYM, double* BPARAM,
                 const double* INPARAM, double* GPB, int* PLACE, double* GPC, double* WINGPB);

// The same two on one set of named parameters.
void PARAMFOLD(StatusParams& p, double* OUTPARAM, bool FIRSTCALL, FoldDialogue* DIALOGUE = nullptr);
void PARAMUNFOLD(StatusParams& p, const double* INPARAM);

}  // namespace kebo
