#include "qap/design.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "matrix/reduce.h"
#include "matrix/view.h"
#include "numlib/rank.h"

namespace kebo {

void ADDFIXED(double* X, int LDX, int MAXCOL, int& NGP, GroupList& GPSTACK, int NROW, int COLSTART, const int* GPLIST,
              const GroupFlags& VALID, int& COL) {
  int kept = 0;
  for (int k = 1; k <= NGP; ++k) {
    int g = GPSTACK[k];
    if (g >= 1 && g <= MAXGROUPS && VALID[g]) GPSTACK[++kept] = g;
  }
  NGP = kept;
  MatrixView<double> x(X, LDX, LDX, MAXCOL);
  for (int k = 1; k <= NGP - 1; ++k) {
    int c = COLSTART + k;
    if (c > MAXCOL) break;
    int g = GPSTACK[k];
    for (int r = 1; r <= NROW; ++r) x(r, c) = GPLIST[r - 1] == g ? 1.0 : 0.0;
  }
  COL = COLSTART + std::max(NGP - 1, 0);
}

namespace {

// The columns a model's design holds beside its coefficients: the response of
// the models whose fitter reads it from the design, and the negative
// binomial's distribution constant when it is not 1.
int added_columns(const DesignInput& IN) {
  int n = 0;
  if (IN.DVMODEL && IN.MODEL != MODEL_OLS && IN.MODEL != MODEL_NEGBIN && IN.MODEL != MODEL_POISSON_ALT) ++n;
  if (IN.MODEL == MODEL_NEGBIN_DIST && IN.DISTPARM != 1.0) ++n;
  return n;
}

// The positions of the special columns while a design is built (0: none).
struct Layout {
  int nivcol = 0;
  int constant = 0;
  int offset = 0;
  int weight = 0;
  int ncol = 0;  // columns built so far
  // A column at `pos` was taken out: the later ones move one place left.
  void removed(int pos) {
    for (int* p : {&constant, &offset, &weight}) {
      if (*p > pos) --*p;
    }
    --ncol;
  }
};

// Copies columns 1..m of X, except `skip` (0: none), over rows 1..NOBS into
// WORK.XCOP and returns the rank the Gram-Schmidt test gives, or -1 when it fails. K (out)
// is the number of columns tested.
int rank_of(DesignWork& WORK, const DesignOutput& OUT, int m, int skip, int& K) {
  K = m - (skip >= 1 && skip <= m ? 1 : 0);
  std::size_t need = static_cast<std::size_t>(OUT.NOBS) * static_cast<std::size_t>(std::max(K, 1));
  if (WORK.XCOP.size() < need) WORK.XCOP.resize(need);
  MatrixView<const double> x(OUT.X, OUT.LDX, OUT.LDX, OUT.MAXCOL);
  int k = 0;
  for (int c = 1; c <= m; ++c) {
    if (c == skip) continue;
    double* dst = WORK.XCOP.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(OUT.NOBS);
    for (int r = 1; r <= OUT.NOBS; ++r) dst[r - 1] = x(r, c);
    ++k;
  }
  int rank = 0;
  const RankStatus status = gram_rank(WORK.XCOP.data(), std::max(OUT.NOBS, 1), OUT.NOBS, K, rank);
  return status == RankStatus::OK ? rank : -1;
}

}  // namespace

void build_design(DesignWork& WORK, const DesignInput& IN, DesignOutput& OUT, int& WTVAR, int& OFFVAR, int& NGPDO,
                  GroupList& GPSTACK, VarFlags& IVFLAG, bool& IERR, DesignReport& REPORT) {
  // 1. Start.
  REPORT = DesignReport{};
  const bool first = IERR;
  REPORT.first_build = first;
  IERR = false;
  OUT.PARMCOL = 0;
  const int offvar_in = OFFVAR;
  const int wtvar_in = WTVAR;
  const VarFlags& ivdo = *IN.IVDO;
  if (IN.DROP_VAR) {
    for (int v = 1; v <= IN.NVARS; ++v) {
      WORK.IVCHGD[v] = false;
      IVFLAG[v] = false;
    }
  }
  WORK.VALGROUP.fill(false);

  // The column layout of an accepted row is the same for every row.
  Layout lay;
  for (int v = 1; v <= IN.NVARS; ++v) {
    if (ivdo[v]) ++lay.nivcol;
  }
  lay.ncol = lay.nivcol;
  if (IN.CONSTANT) lay.constant = ++lay.ncol;
  if (offvar_in >= 1 && IN.MODEL != MODEL_NEGBIN) lay.offset = ++lay.ncol;
  if (wtvar_in >= 1) lay.weight = ++lay.ncol;
  const int c0 = lay.ncol;

  // 2. Row pass.
  MatrixView<double> x(OUT.X, OUT.LDX, OUT.LDX, OUT.MAXCOL);
  auto put = [&](int r, int c, double v) {
    if (c <= OUT.MAXCOL) x(r, c) = v;
  };
  auto value = [&](int v, int d) {
    return IN.VARS[static_cast<std::size_t>(v - 1) + static_cast<std::size_t>(d - 1) * MAXVARS];
  };
  int nrow = 0;
  for (int i = 1; i <= IN.NDYADS; ++i) {
    if (IN.DVMODEL && IN.DV[i] == IN.MISSVAL) continue;
    if (IN.SYMMETRIC && !(IN.EGO[i] < IN.ALTER[i])) continue;
    const int g = IN.COMID[i];
    const bool g_ok = g >= 1 && g <= MAXGROUPS;
    if (!(g_ok && (*IN.DOGROUP)[g])) continue;
    // Listwise deletion: the chosen variables (at the reverse record where
    // asked; a record without a reverse record counts as missing), the offset
    // and the weight.
    bool missing = offvar_in >= 1 && value(offvar_in, i) == IN.MISSVAL;
    missing = missing || (wtvar_in >= 1 && value(wtvar_in, i) == IN.MISSVAL);
    for (int v = 1; v <= IN.NVARS && !missing; ++v) {
      if (!ivdo[v]) continue;
      int src = (*IN.REVERSE)[v] ? IN.REVLIST[i] : i;
      missing = src < 1 || src > IN.NDYADS || value(v, src) == IN.MISSVAL;
    }
    if (missing) continue;
    if (nrow >= OUT.LDX) {
      REPORT.rows_needed = std::max(REPORT.rows_needed, OUT.LDX) + 1;
      continue;
    }
    const int r = ++nrow;
    int c = 0;
    for (int v = 1; v <= IN.NVARS; ++v) {
      if (!ivdo[v]) continue;
      put(r, ++c, value(v, (*IN.REVERSE)[v] ? IN.REVLIST[i] : i));
    }
    if (lay.constant) put(r, lay.constant, 1.0);
    if (offvar_in >= 1) {
      if (IN.MODEL == MODEL_NEGBIN) {
        OUT.OFFSET[r - 1] = value(offvar_in, i);
      } else {
        put(r, lay.offset, value(offvar_in, i));
      }
    } else {
      OUT.OFFSET[r - 1] = 0.0;
    }
    if (lay.weight) put(r, lay.weight, value(wtvar_in, i));
    if (IN.DVMODEL) OUT.Y[r - 1] = IN.DV[i];
    OUT.GPLIST[r - 1] = g;
    if (OUT.ROWREC != nullptr) OUT.ROWREC[r - 1] = i;
    if (g_ok) WORK.VALGROUP[g] = true;
  }
  if (nrow >= 1) {
    if (lay.offset) OFFVAR = lay.offset;
    if (lay.weight) {
      if (IN.AGGREGATED) {
        OUT.PARMCOL = lay.weight;
      } else {
        WTVAR = lay.weight;
      }
    }
  }
  OUT.NOBS = nrow;
  OUT.NIVCOL = lay.nivcol;

  // The columns the whole layout needs, for the column-limit check.
  auto needed = [&](int ncol_now) { return ncol_now + added_columns(IN); };

  // 3. Empty-group report and fixed-effect dummies.
  if (first) {
    for (int k = 1; k <= NGPDO; ++k) {
      int g = GPSTACK[k];
      if (g >= 1 && g <= MAXGROUPS && !WORK.VALGROUP[g]) REPORT.empty_groups[++REPORT.n_empty] = g;
    }
  }
  int ngp = NGPDO;
  if (IN.FIXEFF) {
    if (!first && IN.SAMEPAR && WORK.have_saved) {
      GPSTACK = WORK.saved_gpstack;
      ngp = WORK.saved_ngp;
    }
    ADDFIXED(OUT.X, OUT.LDX, OUT.MAXCOL, ngp, GPSTACK, nrow, c0, OUT.GPLIST, WORK.VALGROUP, lay.ncol);
  }
  auto finish_group_list = [&] {
    if (IN.FIXEFF) NGPDO = ngp;
    if (first && IN.SAMEPAR) {
      WORK.saved_gpstack = GPSTACK;
      WORK.saved_ngp = NGPDO;
      WORK.have_saved = true;
    }
  };
  if (needed(lay.ncol) > OUT.MAXCOL || REPORT.rows_needed > 0) {
    if (needed(lay.ncol) > OUT.MAXCOL) {
      // Counted in coefficients: the response and distribution columns
      // share the room with them.
      REPORT.columns_needed = lay.ncol;
      REPORT.columns_held = OUT.MAXCOL - (needed(lay.ncol) - lay.ncol);
    }
    IERR = true;
    OUT.NCOL = std::min(needed(lay.ncol), OUT.MAXCOL);
    OUT.NCOLBUILT = OUT.NCOL;
    finish_group_list();
    return;
  }

  // 4. Variables without variance (over the accepted rows).
  if (IN.DROP_VAR) {
    IERR = false;
    int pos = 0;
    std::array<int, MAXVARS + 1> flagged_pos{};
    int nflagged = 0;
    for (int v = 1; v <= IN.NVARS; ++v) {
      if (!ivdo[v]) continue;
      ++pos;
      bool changed = false;
      for (int r = 2; r <= nrow && !changed; ++r) changed = x(r, pos) != x(r - 1, pos);
      WORK.IVCHGD[v] = changed;
      if (!changed) {
        IVFLAG[v] = true;
        IERR = true;
        flagged_pos[++nflagged] = pos;
      }
    }
    if (IERR && first) REPORT.flagged_variance = true;
    if (IERR && !first) {
      for (int k = nflagged; k >= 1; --k) {
        int p = flagged_pos[k];
        for (int c = p; c < lay.ncol; ++c) {
          for (int r = 1; r <= nrow; ++r) x(r, c) = x(r, c + 1);
        }
        lay.removed(p);
        if (OUT.PARMCOL > p) --OUT.PARMCOL;
        --lay.nivcol;
      }
      if (lay.offset) OFFVAR = lay.offset;
      if (lay.weight && !IN.AGGREGATED) WTVAR = lay.weight;
      OUT.NIVCOL = lay.nivcol;
      IERR = false;
    }
  }
  const int cdum = lay.ncol - std::max(ngp - 1, 0);  // the last column before the dummies

  // 5. No rows.
  if (nrow == 0) {
    IERR = true;
    OUT.NCOL = 0;
    OUT.NIVCOL = 0;
    OUT.NCOLBUILT = 0;
    REPORT.no_rows = true;
    finish_group_list();
    return;
  }

  // 6. Rank test and repair of the fixed effects. The aggregated-weight
  // column is the one left out of the test.
  const int skip = IN.AGGREGATED ? OUT.PARMCOL : 0;
  if (IN.DVMODEL && (first || !IN.SAMEPAR)) {
    const bool err_before = IERR;
    int K = 0;
    int r0 = 0;
    try {
      REPORT.rank_tested = true;
      r0 = rank_of(WORK, OUT, lay.ncol, skip, K);
      if (r0 < 0) REPORT.rank_failed = true;
      if (r0 < K) {
        REPORT.rank_deficient = true;
        IERR = true;
        if (IN.AUTODROP && IN.FIXEFF) {
          REPORT.repair_tried = true;
          // A failed first test keeps a drop only when it gives full rank.
          if (r0 < 0) r0 = K;
          bool deficient = true;
          for (int k = ngp - 1; k >= 1 && deficient; --k) {
            GroupFlags keep;
            keep.fill(true);
            keep[GPSTACK[k]] = false;
            const GroupList saved = GPSTACK;
            const int ngp_saved = ngp;
            ADDFIXED(OUT.X, OUT.LDX, OUT.MAXCOL, ngp, GPSTACK, nrow, cdum, OUT.GPLIST, keep, lay.ncol);
            int Kt = 0;
            int r = rank_of(WORK, OUT, lay.ncol, skip, Kt);
            if (r >= 0 && r >= r0) {
              REPORT.dropped_groups[++REPORT.n_dropped] = saved[k];
              K = Kt;
              if (r == Kt) deficient = false;
            } else {
              GPSTACK = saved;
              ngp = ngp_saved;
              GroupFlags all;
              all.fill(true);
              ADDFIXED(OUT.X, OUT.LDX, OUT.MAXCOL, ngp, GPSTACK, nrow, cdum, OUT.GPLIST, all, lay.ncol);
            }
          }
          if (deficient) {
            REPORT.repair_failed = true;
          } else {
            REPORT.rank_deficient = false;
            IERR = err_before;
          }
        }
      }
    } catch (const std::bad_alloc&) {
      REPORT.alloc_failed = true;
      IERR = true;
      finish_group_list();
      return;
    }
  }
  finish_group_list();

  // 7. The logit model's constant last under ALTLOG; the columns after it
  // move one place left, and so do their positions.
  if (IN.ALTLOG && IN.CONSTANT && IN.MODEL == MODEL_LOGIT && lay.constant) {
    const int p = lay.constant;
    for (int c = p; c < lay.ncol; ++c) {
      for (int r = 1; r <= nrow; ++r) x(r, c) = x(r, c + 1);
    }
    for (int r = 1; r <= nrow; ++r) x(r, lay.ncol) = 1.0;
    if (lay.offset > p) OFFVAR = --lay.offset;
    if (lay.weight > p) {
      --lay.weight;
      if (IN.AGGREGATED) {
        OUT.PARMCOL = lay.weight;
      } else {
        WTVAR = lay.weight;
      }
    }
    lay.constant = lay.ncol;
  }

  // 8. Response column.
  if (IN.DVMODEL && IN.MODEL != MODEL_OLS && IN.MODEL != MODEL_NEGBIN && IN.MODEL != MODEL_POISSON_ALT) {
    if (IN.YFIRST) {
      for (int c = lay.ncol; c >= 1; --c) {
        for (int r = 1; r <= nrow; ++r) x(r, c + 1) = x(r, c);
      }
      for (int r = 1; r <= nrow; ++r) x(r, 1) = OUT.Y[r - 1];
      ++lay.ncol;
    } else {
      ++lay.ncol;
      for (int r = 1; r <= nrow; ++r) x(r, lay.ncol) = OUT.Y[r - 1];
    }
  }

  // 9. Distribution parameter.
  if (IN.MODEL == MODEL_NEGBIN_DIST && IN.DISTPARM != 1.0) {
    ++lay.ncol;
    for (int r = 1; r <= nrow; ++r) x(r, lay.ncol) = IN.DISTPARM;
    OUT.PARMCOL = lay.ncol;
  }

  // 10. Column count.
  OUT.NCOLBUILT = lay.ncol;
  OUT.NCOL = IN.DVMODEL ? lay.ncol : lay.nivcol;
}

void compress_design(DesignWork& WORK, const DesignInput& IN, DesignOutput& OUT, int& WTVAR, bool& IERR,
                     DesignReport& REPORT) {
  if (OUT.NOBS == 0) return;
  const int m = OUT.NCOLBUILT;
  if (m >= OUT.MAXCOL) {
    // The frequency column takes one more place beside the coefficients'.
    REPORT.columns_needed = m - added_columns(IN);
    REPORT.columns_held = OUT.MAXCOL - added_columns(IN) - 1;
    IERR = true;
    return;
  }
  // The key of a row: its built columns, response, group and offset; the
  // weight column CRUNCH adds comes after them.
  const int n = OUT.NOBS;
  int kcol = m + 3;
  WORK.packed.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(kcol + 1));
  MatrixView<double> p(WORK.packed.data(), n, n, kcol + 1);
  MatrixView<double> x(OUT.X, OUT.LDX, OUT.LDX, OUT.MAXCOL);
  for (int c = 1; c <= m; ++c) {
    for (int r = 1; r <= n; ++r) p(r, c) = x(r, c);
  }
  for (int r = 1; r <= n; ++r) {
    p(r, m + 1) = IN.DVMODEL ? OUT.Y[r - 1] : 0.0;
    p(r, m + 2) = OUT.GPLIST[r - 1];
    p(r, m + 3) = OUT.OFFSET[r - 1];
  }
  int nout = n;
  CRUNCH(WORK.packed.data(), n, n, kcol, /*ADDWT=*/true, nout, /*DEBUG=*/false);
  for (int r = 1; r <= nout; ++r) {
    for (int c = 1; c <= m; ++c) x(r, c) = p(r, c);
    x(r, m + 1) = p(r, m + 4);
    if (IN.DVMODEL) OUT.Y[r - 1] = p(r, m + 1);
    OUT.GPLIST[r - 1] = static_cast<int>(p(r, m + 2));
    OUT.OFFSET[r - 1] = p(r, m + 3);
  }
  if (OUT.ROWREC != nullptr) std::fill(OUT.ROWREC, OUT.ROWREC + nout, 0);
  OUT.NOBS = nout;
  WTVAR = m + 1;
}

bool same_design_columns(const DesignOutput& OBSERVED, int NGP_OBSERVED, const GroupList& GP_OBSERVED,
                         const DesignOutput& REBUILT, int NGP_REBUILT, const GroupList& GP_REBUILT) {
  if (OBSERVED.NCOL != REBUILT.NCOL || OBSERVED.NIVCOL != REBUILT.NIVCOL || NGP_OBSERVED != NGP_REBUILT) return false;
  for (int k = 1; k <= NGP_OBSERVED; ++k) {
    if (GP_OBSERVED[k] != GP_REBUILT[k]) return false;
  }
  return true;
}

void CHECKIV(double* X, int LDX, int MAXCOL, int NOBS, int NCOL, double MISSVAL, bool& IERR, bool* BAD_IV, int& NCOLOUT,
             int SKIPCOL) {
  IERR = false;
  NCOLOUT = NCOL;
  MatrixView<double> x(X, LDX, LDX, MAXCOL);
  for (int j = 1; j <= NCOL && j <= MAXCOL; ++j) {
    BAD_IV[j - 1] = false;
    if (j == SKIPCOL) continue;
    int present = 0;
    double low = INFINITY, high = -INFINITY;
    for (int r = 1; r <= NOBS; ++r) {
      const double v = x(r, j);
      if (v == MISSVAL) continue;
      ++present;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    BAD_IV[j - 1] = present < 2 || low == high;
  }
  int kept = 0;
  for (int j = 1; j <= NCOL && j <= MAXCOL; ++j) {
    if (BAD_IV[j - 1]) {
      --NCOLOUT;
      continue;
    }
    ++kept;
    if (kept != j) {
      for (int r = 1; r <= NOBS; ++r) x(r, kept) = x(r, j);
    }
  }
}

}  // namespace kebo
