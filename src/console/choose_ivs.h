// Choosing the independent variables of a model one variable at a time.
#pragma once

#include <span>
#include <string>

namespace kebo {

// Names per line when the repeated model is listed.
constexpr int CHOOSEIVS_NAMES_PER_LINE = 8;

// CHOOSEIVS(IVDO, NVARS, HAVENAMES, VARNAME, IERR, IDV, REVERSE, NPICK,
// MAXIV): chooses the independent variables. Entry I (from 1) is [I-1].
//   IVDO (in/out, NVARS): in, the previous model's choice; out, the new one.
//   HAVENAMES (in): questions and confirmations show VARNAME (A8); otherwise
//     the variable's number (I2, "**" from 100 on).
//   VARNAME (in, NVARS texts of 8 characters).
//   IERR (in/out): in, true adds the hint line about R; out, true when the
//     user typed X (capital), false otherwise.
//   IDV (in): the dependent variable, which can be included only reversed.
//   REVERSE (in/out, NVARS): written for each variable included (true when
//     reversed).
//   NPICK (out): the number of variables included.
//   MAXIV (in): one more than the most independent variables allowed.
// With a previous choice, "Repeat last model done (<CR>=Yes)?" is asked
// (ASK, default yes); a repeat lists the variables (" Adding the following
// variables:", then the names, 8 to a line, each in 8 columns and two
// blanks) and never includes the dependent variable unless it was included
// reversed. Otherwise each variable is asked in turn (screen only; the log
// gets " Including ... in analysis." for each inclusion): y includes, r
// includes reversed, b goes back one variable (at the first it asks the
// first again), d leaves this and every later variable out and ends the
// choice, X abandons at once (at the dependent variable's question it ends
// through the closing lines), anything else leaves the variable out. MAXIV
// or more inclusions give " Too many IVs for current version which can
// handle <MAXIV-1>" and the choice again.
void CHOOSEIVS(std::span<bool> IVDO, int NVARS, bool HAVENAMES, std::span<const std::string> VARNAME, bool& IERR,
               int IDV, std::span<bool> REVERSE, int& NPICK, int MAXIV);

}  // namespace kebo
