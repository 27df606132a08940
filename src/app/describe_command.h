// The DESCRIBE command: the DESCRIPTIVES MENU, with the frequency table and
// moments of one variable over the chosen groups, and its chain lengths group
// by group.
#pragma once

#include <string>

#include "data/dyadstore.h"
#include "data/loader.h"
#include "qap/group_arrays.h"

namespace kebo {

// The command's own choices, kept from one DESCRIBE to the next and apart
// from the groups of the QAP and PECK analyses.
struct DescribeState {
  GroupFlags DOGROUP{};
  GroupList GPSTACK{};
  int NGPDO = 0;
  bool SOMEGPS = false;  // the last answer to "Do only some groups?" (no at the first use)
  void reset() { *this = DescribeState{}; }
};
extern DescribeState DESCRIBE_STATE;

// DESCRIPT(GROUPIN, BYNAME): the DESCRIPTIVES MENU until X (or until the chain
// lengths meet a group without persons). Each pass: the letter (F, M, A, C or
// X; another gives error 110), the groups (OUTERCHOOSE, an empty answer
// choosing none; leaving it returns to the menu), one variable (CHOOSE1VO;
// leaving it returns to the menu; its logged form describes its own values),
// then the frequency table (F, A), the moments (M, A) or the chain lengths
// (C). GROUPIN (in): the usable groups; BYNAME (in): groups typed as a list.
// The missing-value code DATAOPTS.MISSVAL is read and left as it is.
void DESCRIPT(const GroupFlags& GROUPIN, bool BYNAME);

// The chain-length run of variable IVAR over the groups set in DOGROUP (by
// group number) of STORE, loaded with OPTS (cells equal to OPTS.MISSVAL
// become 0; the diagonal takes no part). Names the time-stamped "KEBODESC"
// .DAT file, writes per group the log's counts per length, the summary line
// (log and screen) and the file record (g, n, longest, mean, median, mode),
// each record going to the file's open temporary as it is made; at the end
// the file takes its name, named in a line (or error 181 and its name); a run
// cut short keeps the groups described ("DESCRIBE ended early; <name> holds
// the records of groups 1 to 2."). FILENAME (out): the file's name ("" when no free name could be made,
// and nothing is run). Returns true when a group without persons ends the
// DESCRIBE command.
bool chain_length_run(const DyadStor& STORE, const LoadOptions& OPTS, const GroupFlags& DOGROUP, int IVAR,
                      std::string& FILENAME);

// The main menu's DESCRIBE: DESCRIPT over the data set's usable groups.
void describe_command();

}  // namespace kebo
