/*
 * Draws one permutation through draw_permutation, then replays the result for people to read. The
 * drawing is finished before anything is listed, so the walk over the records only reads PERMLIST,
 * PERMKEY and DVPERM and uses the failure report to know where to stop. The log listings and the
 * permutation file share that single walk, group by group and record by record. Failure messages
 * come last, after the file has been closed, and end in error 139, which reports the failure to
 * the caller through IERR.
 */
#include "qap/doperm.h"

#include <optional>
#include <string>

#include "console/messages.h"
#include "data/result_file.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

void DOPERM(PermWork& WORK, const PermInput& IN, double* DVPERM, bool DEBUG, bool LISTDYADS, bool& WRITEPERM, int NPERM,
            int* PERMKEY, bool& IERR) {
  IERR = false;
  // The permutation file is written whole by the one writer (its records
  // stream into a temporary that takes the name when it is complete) and is
  // named in a line; it is made only when asked for, so a permutation
  // without one costs nothing.
  std::optional<ResultFile> file;
  if (WRITEPERM) {
    if (NPERM > MAXPERMFILES) {
      con().log(free_form("No longer making permutation files past 999"));
      WRITEPERM = false;
    } else {
      // A negative NPERM passes the limit test above, so it is clamped and takes the name and
      // label of permutation 0.
      const int number = NPERM < 0 ? 0 : NPERM;
      file.emplace(permutation_file_name(number), "Permutation " + std::to_string(number));
    }
  }
  PermReport rep;
  const bool ok = draw_permutation(WORK, IN, PERMKEY, DVPERM, rep);
  const bool to_file = file.has_value();
  const bool listings = DEBUG || LISTDYADS || to_file;

  // The listings and the file, walked group by group up to a failure.
  auto block = [&](int first, int person) {
    // GPSAVE is indexed by place within the group, from 1, while PERMLIST is indexed by person
    // number. In a group whose first person is 5, person 7 has its block at GPSAVE[3].
    const int f = IN.EGO[first];
    return WORK.GPSAVE[person - f + 1];
  };
  int previous = 0;
  // With a refused block variable PERMLIST was not filled for this call, so nothing may be listed
  // from it.
  const bool drawn = ok || rep.failure != PermFailure::block_variable_outside;
  for (int d0 = 1; listings && drawn && d0 <= IN.NDYADS; ++d0) {
    const int g = IN.COMID[d0];
    // Only the first record of a run of equal COMID values gets past this test; previous is set
    // before the DOGROUP check, so the records of a group not chosen are skipped too.
    if (g == previous) continue;
    previous = g;
    if (g < 1 || g > MAXGROUPS || !(*IN.DOGROUP)[g]) continue;
    const int first = d0;
    const int f = IN.EGO[d0];
    const int n = IN.COMTOT[g];
    // These two failures concern a whole group, and rep.d is compared with its first record: the
    // walk ends before the pattern or any record of that group is listed.
    if (!ok && (rep.failure == PermFailure::group_too_large || rep.failure == PermFailure::group_outside) &&
        first == rep.d)
      break;
    if (DEBUG) {
      con().log(edit_line("(1X,'Group #',I3)", g));
      con().log(free_form("Permutation pattern "));
      for (int p = f; p <= f + n - 1; ++p) {
        const int q = WORK.PERMLIST[p];
        if (IN.CONSTRAIN) {
          con().log(edit_line("(1X,'Person #',I4,' from gp ',I2,'--> Person #',I4,' from gp ',I2)", p, block(first, p),
                              q, block(first, q)));
        } else {
          con().log(edit_line("(1X,'Person #',I4,'--> Person #',I4)", p, q));
        }
      }
      if (LISTDYADS) con().log(free_form("Hence...."));
    }
    bool stop = false;
    // A group of n persons takes n*(n-1) consecutive records, one per ordered pair: 4 persons
    // starting at record 13 use records 13 to 24.
    for (int d = first; d <= first + n * (n - 1) - 1; ++d) {
      // This failure stops ahead of the Dyad line, as the switch below reports the record in
      // detail.
      if (!ok && d == rep.d && rep.failure == PermFailure::negative_record) {
        stop = true;
        break;
      }
      const int e = IN.EGO[d], a = IN.ALTER[d];
      const int pe = WORK.PERMLIST[e], pa = WORK.PERMLIST[a];
      if (LISTDYADS) {
        con().log(edit_line("(1X,'Dyad ',I4,' (',I3,I3,')-->(',I3,I3,') or Dyad ',I4)", d, e, a, pe, pa, PERMKEY[d]));
      }
      // Other failures at a record stop after its Dyad line but before the file line, so the file
      // holds only records mapped before the failure.
      if (!ok && d == rep.d) {
        stop = true;
        break;
      }
      if (to_file) file->out() << free_form(d, e, a, pe, pa, PERMKEY[d], DVPERM[d]) << '\n';
    }
    if (stop) break;
  }
  // A file that cannot be written has been said with its name; the next
  // ones would most likely fail alike (a full disk), so no further one is
  // tried in this analysis.
  if (to_file && !file->finish(count_of(file->lines(), "record", "records"))) {
    con().both(free_form("No further permutation files are written in this analysis."));
    WRITEPERM = false;
  }
  if (ok) return;

  // The fields of rep change meaning with the failure: key is a new record number, the last record
  // of a group or a variable number, and n is a person count or the number of variables in the
  // store.
  switch (rep.failure) {
    case PermFailure::negative_record: {
      const std::string lines[] = {
          edit_line("(1X,'ERROR!  Newdyad for permlist went <0 for person j=',I5,'. It was ',I12,'.')", rep.d, rep.key),
          edit_line("(1X,'This mapped ego#',I5,' and alter#',I5,' to newego#',I5,' and newalt#',I5,'.')", rep.e, rep.a,
                    rep.pe, rep.pa),
          edit_line("(1X,'KEBO identifies the first person as ',I5,' out of ',I3,' people in group ',I3,'.')", rep.f,
                    rep.n, rep.g)};
      for (const std::string& l : lines) con().log(l);
      for (const std::string& l : lines) con().screen(l);
      con().log(free_form("Permutation List for this Group:"));
      for (int p = rep.f; p <= rep.f + rep.n - 1; ++p) {
        con().log(edit_line("(1X,'Person #',I5,' maps to #',I5)", p, WORK.PERMLIST[p]));
      }
      break;
    }
    case PermFailure::record_above_limit:
      con().both(edit_line("(1X,'J index exceeded dyadmax in DOPERM with value ',I6)", rep.d));
      break;
    case PermFailure::key_above_limit:
      con().both(edit_line("(1X,'newdyad exceeded dyadmax in DOPERM with value ',I6)", rep.key));
      break;
    case PermFailure::group_too_large:
      con().both(edit_line("(1X,'Group #',I3,' has ',I5,' persons; at most ',I3,' can be permuted by this method.')",
                           rep.g, rep.n, MAXGPSIZE));
      break;
    case PermFailure::group_outside:
      con().both(edit_line("(1X,'Group #',I3,' (persons ',I6,' to ',I6,', records ',I6,' to ',I6,') lies outside the tables of the permutation.')",
                           rep.g, rep.f, rep.f + rep.n - 1, rep.d, rep.key));
      break;
    case PermFailure::block_variable_outside:
      con().both(edit_line("(1X,'Block variable ',I4,' of the constraint is not among the ',I3,' variables in the store.')",
                           rep.key, rep.n));
      break;
    case PermFailure::none:
      break;
  }
  ERRMESS(139, IERR);
}

}  // namespace kebo
