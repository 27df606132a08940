// The check and repair of a newly read data file: what the reader brought is
// reported; the groups of the whole table are judged before the first
// question by the kernel of data/group_judge.h, from the records as a set
// (persons held under two group numbers, numbers whose persons fall into
// sets no record joins, groups with records past a stop), and this says and
// asks about its plans: the persons held under two numbers are named before
// any question, a group short of records can be made square by inserting
// missing pairs, groups that stay mis-shaped or that exceed 120 persons are
// eliminated; the store is rebuilt at one point after the last answer, the
// persons of the kept groups are numbered consecutively over the store
// (EGOFIX, ALTERFIX) and each of their records is paired with its reverse
// record (REVLIST). Then the node names file is read.
#pragma once

#include <string_view>
#include <vector>

#include "app/app_internal.h"
#include "data/datafile.h"

namespace kebo {

// The check after a load (LOAD, in: the outcome GETDATA reported). The
// load has put its picture of the file in place (put_loaded_file: where its
// records stand, its self records, the records past the stop of a load in
// part) as DATASET.LOADED, which the check takes (check_data_set); the
// check only checks.
Next check_data(const LoadReport& LOAD, std::string_view SOURCE = {});

// The check of the data set against FILE, its picture of its file (the
// load's, or IMPORT's of the data set in memory). Returns where the run goes
// next: the main menu (after the node names file when the check ran to its
// end), or the data-file question (no variables asked for, with KNOWN
// cleared so that the question is asked; or an identifier outside 1..10000,
// after forget_data_set). A load that read nothing to keep (no variables,
// or refused) changes nothing here.
// A load starts unmarked: the data are marked as changed when a group was
// squared, gathered or put in order; a load in part (OUTCOME Part: the
// asked-for count reached, the store filled, a group number out of range)
// or one that brought no records leaves them marked unchanged.
// SOURCE (in): the data file read, named in the line that tells what was
// read (" KEBO read 2820 dyads from  7 groups of emon.dat."); empty for data
// that came from elsewhere (IMPORT), whose line names no file. The line
// counts the groups that hold records, and NGROUPS becomes that count.
// FILE.LINES names the records in the lines (a record of a person held
// under two group numbers, the records of a number that stands for two
// groups); without them, records are named by their place in the store.
// FILE's self records are judged with the store's records, each named by
// its line. FILE.PAST gives the records the file holds past the stop of a
// load in part: judged with the rest (a person they hold under another
// number is disputed), and a number with records among them, or among
// FILE.CUT, is cut (never kept, split or squared). FILE.LINES follow the
// records through the rebuild, so that a later check names the file's
// lines.
Next check_data_set(LoadOutcome OUTCOME, LoadedFile& FILE, std::string_view SOURCE = {});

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
