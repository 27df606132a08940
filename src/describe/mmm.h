// MMM: mean, median and mode of a vector, with the routine's message.
#pragma once

namespace kebo {

// MMM(X, N, XMEAN, XMEDIAN, XMODE, XMISS, USEMISS)
// mmm_of_list (describe/mmm_stats.h) on X(1..N). With no value left it reports
// error 224 ("Divide by zero problem.") through ERRMESS and writes no output;
// when its work copy cannot be had, ALLERR with the tag "MMM".
void MMM(const double* X, int N, double& XMEAN, double& XMEDIAN, double& XMODE, double XMISS, bool USEMISS);

}  // namespace kebo
