// Numbered warnings and errors, the allocation-failure reporter, and the two
// alarm sounds.
#pragma once

#include <string>
#include <string_view>

namespace kebo {

// The status that ALLERR reports for an allocation that failed with
// std::bad_alloc ("Out of heap space to allocate array.").
constexpr int ALLOC_FAILED = 6018;

// The text of message N in its 80-character slot, trailing blanks included;
// "Miscellaneous Error." (padded) for a number without a text.
std::string message_text(int n);

// ERRMESS(N, IERR): sounds the error buzz, then writes the numbered line to
// the screen and then to the log:
//   (1X,'WARNING #',I3,': ',A) for N up to 99 (IERR is left alone),
//   (1X,'ERROR #',I3,': ',A)   for N from 100 (IERR is set true).
void ERRMESS(int N, bool& IERR);

// ERRMESS(N, NAME, IERR): the same line with the name of the file concerned
// after the text, e.g. "File not found. (kebo.mnu)"; an empty NAME adds nothing.
void ERRMESS(int N, std::string_view NAME, bool& IERR);

// ERRBEEP: the error buzz, ten pairs of 100 Hz and 80 Hz tones of 10 ms.
void ERRBEEP();

// CUTEBEEP: the falling sweep, tones of 5 ms from 50 Hz down to 20 Hz.
void CUTEBEEP();

// ALLERR(ISTAT, IERR, ROUTINE): reports a failed allocation or release. Sounds
// the buzz; writes the error line chosen by the status (6700: 323; 6316 to
// 6325: the status minus 6000; 6018: 324; any other: 325) to the screen only;
// then " Routine <ROUTINE without trailing blanks> may be skipped or
// impaired." to the screen and the log. IERR is set true.
void ALLERR(int ISTAT, bool& IERR, std::string_view ROUTINE);

}  // namespace kebo
