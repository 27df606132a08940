// Text helpers on fixed-length, blank-padded texts. Positions count from 1;
// each helper treats the first N characters. A printable character has a code
// from 33 to 126; upper-casing changes only the letters a to z. A count beyond
// the length of its text treats the missing positions as blanks.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kebo {

// The position before the first character of STRING(1:N) that is not
// printable; N when all are printable; N itself when N is 0 or less.
int TRUELEN(std::string_view STRING, int N);

// The position of the last printable character of STRING(1:N); the text is
// taken to end before its first NUL when that NUL stands at position 2 or
// later (a NUL at position 1 is ignored, and then so are later ones). 0 when
// there is no printable character.
int RTRUELEN(std::string_view STRING, int N);

// The first position among 1 to N holding CH exactly; 0 when none does.
int FIRSTCHAR(std::string_view STRING, int N, char CH);

// Each NUL among positions 1 to N becomes a blank.
void FIXSTRING(std::string& BIGSTRING, int N);

// Each CH among positions 1 to N becomes a blank.
void BLANKOUT(std::string& BIGSTRING, int N, char CH);

// Each "-" among positions 1 to N becomes a blank.
void DASHOUT(std::string& BIGSTRING, int N);

// OUTBUF(1:N) becomes INBUF(1:N) upper-cased; OUTBUF beyond N keeps what it
// held. INBUF may be OUTBUF itself.
void UPCASE(std::string_view INBUF, std::string& OUTBUF, int N);

// Upper-cases positions IFROM to ITO of INBUF into OUTBUF; ITO is first
// lowered to N (and written back) when it exceeds N.
void UPSOMECASE(std::string_view INBUF, std::string& OUTBUF, int N, int IFROM, int& ITO);

// Removes the leading blanks (code 32 only) of TEXT(1:N), blanking the freed
// tail; NEWN = N minus the blanks removed (trailing blanks are counted).
void SHIFTTEXT(std::string& TEXT, int N, int& NEWN);

// Removes every blank of TEXT(1:N); NEWN is the number of characters left,
// and positions NEWN+1 to N become blanks.
void NOSPACE(std::string& TEXT, int N, int& NEWN);

// Replaces every occurrence of OUTIE(1:OUTLEN) in STRING(1:N), compared
// without regard to case, by INNIE(1:INLEN) as passed, and sets N to the new
// length. After a replacement the search resumes one position after where
// the occurrence began. A text that shrinks is blanked behind its new end.
// The rebuilt text is held to 1055 characters: a replacement that would make
// it longer is not made. An empty pattern replaces nothing.
void SWAPSTRING(std::string& STRING, int& N, std::string_view OUTIE, int OUTLEN, std::string_view INNIE, int INLEN);

// OUTBUF(1:N1) becomes INBUF1(1:N1) and the next N2 positions INBUF2(1:N2);
// NOUT is the number of characters copied. OUTBUF may be INBUF1 itself.
void JOINSTRING(std::string_view INBUF1, std::string_view INBUF2, std::string& OUTBUF, int N1, int N2, int& NOUT);

// Splits off the first word of STRING(1:N) (after its leading blanks): WORD
// receives it and WLEN its length; STRING keeps the rest, left-justified, and
// NEWN its length. The incoming WLEN is the longest word allowed when the
// word is the whole text: a longer one gives WLEN -1 and leaves the text as
// shifted. A text of a single character is that word; an empty one gives
// WLEN 0.
void GRABWORD(std::string& STRING, int& N, int& NEWN, std::string& WORD, int& WLEN);

// Splits BUFFER(1:N) (at most 120 characters) into words: a word starts at
// any non-blank character and goes on over letters and underscores. WORDS
// and WLEN have MAXW entries; NWORDS counts the words. A word longer than
// MAXLEN stops the splitting with a message; no word at all, unless EMPTYOK,
// gives "Serious Input Error. Try again." and sets IERR (never cleared here).
void SPLITWORDS(std::string_view BUFFER, int N, std::span<std::string> WORDS, int MAXW, std::span<int> WLEN,
                int& NWORDS, int MAXLEN, bool& IERR, bool EMPTYOK);

}  // namespace kebo
