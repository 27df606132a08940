// Helpers shared by the files of the lines-of-power partitioning.
#pragma once

#include <string>
#include <vector>

namespace kebo::lines_detail {

// An integer right-aligned in w columns, or in its own width when it does not
// fit (line, person and count numbers of 100 and more).
std::string num(long long v, int w);

// A real in Fw.d, as the edit lists write it.
std::string real(double v, int w, int d);

// The listing pause: " Press <CR> to continue...." on the screen, one line
// read and ignored.
void listing_pause();

// The closing pause: " Press CR to continue" on the screen, the prompt "->",
// one line read and ignored.
void closing_pause();

// Answers: only the first character counts, y or Y for yes, n or N for no.
inline bool is_yes(char c) { return c == 'y' || c == 'Y'; }
inline bool is_no(char c) { return c == 'n' || c == 'N'; }

// The quiet rule: progress lines and listings are written only outside a
// Monte Carlo run or when verbose.
bool loud();

// The print lines of one union search's members (t the tested line): a
// union line for each eight members as they are listed, and at the end a
// union line with the rest when two or more are left, or the leftover line
// (screen only) when one is.
void print_union_members(int t, const std::vector<int>& members);

}  // namespace kebo::lines_detail
