// The file layer: every file KEBO reads or writes goes through this folder.
// A name is looked at once, component by component at descriptors, and every
// later step (the read, the lock, the write, the backup, the lines) acts on
// that one look. Each job has its own header; this one gathers them and is
// the map a maintainer starts from.
//
// To do this                                  call                                   header
// ------------------------------------------  -------------------------------------  ----------------
// look at a name once (the file, its folder,   resolve_name; resolve_again,           file_names.h
//   the links on the way, under the link rule)   resolve_beside from that look
// find a name without regard to letter case    resolve_found; find_file for a name    file_names.h,
//                                                alone                                typed_names.h
// say what a name is that holds no file        ResolvedName::shape, shape_wording     file_names.h
//   (a folder, a FIFO, a link to a device...)
// judge another user's link                    link_followed                          file_names.h
// read a name KEBO picks or a user typed       ReadFile::open(name) or                read_file.h
//                                                ReadFile::open(look); the refusal
//                                                line: not_a_file_line,
//                                                cannot_read_line
// read text lines of an open file              read_text_line, read_bounded_line      line_read.h
// keep what file a load read, and tell later   file_identity, moved_since             file_names.h
//   whether the name still leads there
// write a whole file (temporary, backup,       write_whole (on a name or a look),     whole_file.h
//   checked rename)                              WholeFile; outcome_lines says the    write_outcome.h
//                                                outcome
// write a result file of a command, kept       ResultFile (it is of the data          data/result_file.h
//   when the command is cut short                folder, built on WholeFile)
// make a file only where nothing has the name  NewFile (the log)                      new_file.h
// take a lock on a file (menus, SAVE)          FileLock (LockMark::take_at beneath)   file_lock.h,
//                                                                                     lock_mark.h
// claim a numbered result name between runs    NameClaim                              name_claim.h
// keep a text that could not be written        keep_text, WholeFile::keep_beside_name write_steps.h,
//                                                                                     whole_file.h
// name what a cut run left (temporaries, kept  leftover_temporaries, kept_texts,      leftovers.h
//   texts, a menu swap's scratch name)           swap_scratch_line
// a private folder beside a file, and a        PrivateFolder, place, make_backup      private_folder.h
//   checked rename out of it
// keep what the run writes no more readable    note_file_read (ReadFile calls it),    source_mode.h,
//   than what it read (mode bits and ACLs);      allowed_access, take_owner_and_mode,   write_steps.h,
//   read the run's own choices without           give_new_access (WholeFile, NewFile),
//   narrowing                                    ReadFile(ReadHolds::Choices)
// read or give a file's mode and ACL on its    access_of, new_file_access,            file_acl.h
//   descriptor                                   give_access
// say what a replaced file was given less       given_lines                            write_outcome.h
// check a name a user typed before it is       file_exists, name_in_use,              typed_names.h
//   taken (a door check, no read or write)       folder_problem
// the tests' seams                             set_after_resolve, set_reopen,         file_names.h,
//                                                set_proc_root (no /proc),            read_file.h,
//                                                set_read_call (a read that fails),
//                                                set_file_calls (FileCalls::write, a  write_steps.h
//                                                write that fails), set_renamer
#pragma once

#include "platform/files/file_acl.h"
#include "platform/files/file_lock.h"
#include "platform/files/file_names.h"
#include "platform/files/leftovers.h"
#include "platform/files/line_read.h"
#include "platform/files/lock_mark.h"
#include "platform/files/name_claim.h"
#include "platform/files/new_file.h"
#include "platform/files/private_folder.h"
#include "platform/files/read_file.h"
#include "platform/files/source_mode.h"
#include "platform/files/typed_names.h"
#include "platform/files/whole_file.h"
#include "platform/files/write_outcome.h"
#include "platform/files/write_steps.h"
#include "platform/run_command.h"
