// The statistics library's Pearson correlation routine, with its log trace.
#pragma once

#include "describe/correlations.h"

namespace kebo {

// DOCORRS(X, LDX, NVDIM, LISTWISE, NCASE, NVAR, CORR, CORVEC, XMISS, DEBUG)
// Correlations of every pair of columns 1..NVAR of X (in; LDX rows by NVDIM
// columns, cases 1..NCASE) by pearson_pairs with one column per variable:
// CORR (out; NVDIM x NVDIM) gets r(j, k) in (j, k) and (k, j) and 1 in
// (v, v), v = 1..NVAR; CORVEC (out) the pairs in pair order. A correlation
// over no case or with a variable constant over the cases used is undefined
// and holds XMISS (the printers show it as missing). With DEBUG the trace
// goes to the log (correlation_trace). WORK (optional): the caller's sums,
// kept from call to call; without it the call has its own.
void DOCORRS(const double* X, int LDX, int NVDIM, bool LISTWISE, int NCASE, int NVAR, double* CORR, double* CORVEC,
             double XMISS, bool DEBUG, CorrWork* WORK = nullptr);

// The log trace of one pearson_pairs call (free-form lines): listwise, one
// "LW toss case #" i "cause of variable " v line per dropped row, then "var,vsum,
// vsumsq, num" and per variable its x sum, x sum of squares and the kept
// count; the pair sums under "var1, var2, vsumj(j,k), vsumk, vsumsqj,
// vsumsqk,num2,SXY" (pairwise) or "var1, var2, sxy" (listwise); then
// "corr between j and k is:" j k r per pair.
void correlation_trace(const CorrWork& WORK, int NOBS, int NVAR, bool LISTWISE, const double* CORVEC);

}  // namespace kebo
