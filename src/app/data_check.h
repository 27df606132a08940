// The check and repair of a newly read data file: what the reader brought is
// reported; the groups of the whole table are judged before the first
// question by the kernel of data/group_judge.h (persons by the record the
// file first has them in, records that hold another group's person, numbers
// used for two groups, groups with records past a stop), and this says and
// asks about its plans: a group short of records can be made square by
// inserting missing pairs, groups that stay mis-shaped or that exceed 120
// persons are eliminated; the store is rebuilt at one point after the last
// answer, the persons are numbered consecutively over the store (EGOFIX,
// ALTERFIX) and each record is paired with its reverse record (REVLIST).
// Then the node names file is read.
#pragma once

#include <string_view>
#include <vector>

#include "app/app_internal.h"
#include "data/datafile.h"

namespace kebo {

// The check after GETDATA returned with its error flag IERR and end status
// ISTAT (in). Returns where the run goes next: the main menu (after the
// node names file when the check ran to its end), or the data-file question
// (no variables asked for, with KNOWN cleared so that the question is asked;
// or an identifier outside 1..10000, after forget_data_set).
// A load starts unmarked: the data are marked as changed when a group was
// squared, gathered or put in order; a load that stopped early (a read error, a group number out of
// range, the asked-for count reached or the store filled with records left)
// or that brought no records leaves them marked unchanged.
// SOURCE (in): the data file read, named in the line that tells what was
// read (" KEBO read 2820 dyads from  7 groups of emon.dat."); empty for data
// that came from elsewhere (IMPORT), whose line names no file. The line
// counts the groups that hold records, and NGROUPS becomes that count.
// WHERE (in, may be null): where the records stand in the file (a record
// carrying another group's person, and the places of a number used for two
// groups, are named by their lines) and which groups the file has records
// of past a stop (each such group short of pairs is not made square);
// without it, records are named by their place in the store, and the group
// of the last record read is the one a stop cut.
Next check_data(bool IERR, int ISTAT, std::string_view SOURCE = {}, const RecordsRead* WHERE = nullptr);

// The arithmetic of the walk, free of dialogue; both work on DYADSTOR and
// DATASET, records indexed from 1.

// Sets EGOFIX and ALTERFIX of records s..e to the case number of their ego
// and alter in EGOPTR (by identifier 1..MAXID; another identifier gets case
// 0) plus OFFSET (in/out), which then grows by the group's PERSONS, so that
// the next group's case numbers follow on whatever the order of this
// group's records.
void renumber_group(int s, int e, const std::vector<int>& EGOPTR, int PERSONS, int& OFFSET);

// For each record k of s..e, the first later record l of s..e holding the
// reverse pair (ALTERFIX(l) = EGOFIX(k), EGOFIX(l) = ALTERFIX(k)) gives
// REVLIST(k) = l and REVLIST(l) = k; other entries are left as they are.
void pair_reverse_records(int s, int e);

}  // namespace kebo
