#include "create/matrix_commands.h"

#include <cmath>
#include <new>
#include <string>

#include "matrix/arith.h"
#include "matrix/invert.h"
#include "matrix/products.h"
#include "matrix/sort.h"
#include "matrix/storage.h"

namespace kebo {

namespace {

constexpr int NEEDS_TWO = 201;       // "You need two matrices on stack for binary oper."
constexpr int NOTHING_TO_DUP = 202;  // "Nothing to duplicate."
constexpr int NEEDS_CONSTANT = 203;  // "A constant must have been previously stored for this command."
constexpr int NEEDS_ONE = 204;       // "You need a matrix on stack for this operation."
constexpr int SINGULAR_LU = 159;     // "Singular matrix resulted, perhaps from permutation."
constexpr int NO_INVERSE = 221;      // "Unable to invert matrix."

void say(RunHost& host, int number, RunMessage::Buzz buzz = RunMessage::Buzz::NONE) {
  host.message(RunMessage{number, "", buzz});
}

// The stack holds at least `need` matrices; otherwise message `number`.
bool needs(StackMachine& M, RunHost& host, int need, int number, bool buzz_first = false) {
  if (M.NSTACK >= need) return true;
  say(host, number, buzz_first ? RunMessage::Buzz::BEFORE : RunMessage::Buzz::NONE);
  return false;
}

void fill(MatrixView<double> a, int n, double v) {
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) a(i, j) = v;
  }
}

// ROW (by_row) or COL: the stored constant k picks the row or column of 1s.
bool row_or_column(StackMachine& M, const RunInput& in, RunHost& host, bool by_row) {
  if (!M.HAVEMEM) {
    say(host, NEEDS_CONSTANT);
    return false;
  }
  M.HAVEMEM = false;
  const int k = M.MEMVALUE;
  if (!push_matrix(M, host)) return false;
  const int n = in.NPERS;
  MatrixView<double> top = M.view(M.NSTACK);
  // A row or column outside 1..N has no cells: every cell is missing.
  if (k < 1 || k > n) {
    fill(top, n, in.MISSVAL);
    return true;
  }
  fill(top, n, 0.0);
  for (int m = 1; m <= n; ++m) {
    if (by_row)
      top(k, m) = 1.0;
    else
      top(m, k) = 1.0;
  }
  return true;
}

// The inverse of the top; a singular matrix becomes missing codes.
void inverse(StackMachine& M, const RunInput& in, RunHost& host) {
  const int n = in.NPERS;
  double* top = M.matrix(M.NSTACK);
  MatrixView<double> y(M.WORKMAT.data(), STACKDIM, n, n);
  LuOutcome outcome = LuOutcome::SINGULAR;
  double d = 0.0;
  try {
    outcome = lu_factor(top, n, STACKDIM, M.PIVOTS.data(), d);
  } catch (const std::bad_alloc&) {
    outcome = LuOutcome::SINGULAR;
  }
  if (outcome != LuOutcome::OK) {
    if (in.WARN) say(host, SINGULAR_LU);
    if (!in.INVQUIET) say(host, NO_INVERSE);
    fill(M.view(M.NSTACK), n, in.MISSVAL);
    return;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) y(i, j) = i == j ? 1.0 : 0.0;
    LUBKSB(top, n, STACKDIM, M.PIVOTS.data(), &y(1, j));
  }
  SQUARECOPY(M.WORKMAT.data(), top, STACKDIM, n);
}

// QUANT: the stored constant is the number of classes.
bool quant(StackMachine& M, const RunInput& in, RunHost& host) {
  if (!M.HAVEMEM) {
    say(host, NEEDS_CONSTANT);
    return false;
  }
  if (!needs(M, host, 1, NEEDS_ONE)) return false;
  M.HAVEMEM = false;
  const int k = M.MEMVALUE;
  if (k < 1) {
    host.message(RunMessage{0, "QUANT needs at least one class; the stored constant is " + std::to_string(k) + "."});
    return false;
  }
  const int n = in.NPERS;
  MatrixView<double> top = M.view(M.NSTACK);
  MatrixView<double> e(M.EARRAY.data(), 2, 2, static_cast<int>(M.EARRAY.size() / 2));
  int t = 0;
  for (int i = 1; i <= n; ++i) {
    // The row's value: its first off-diagonal cell.
    const int col = i == 1 ? 2 : 1;
    const bool missing = col > n || top(i, col) == in.MISSVAL;
    M.IS_MISS[static_cast<std::size_t>(i)] = missing;
    if (!missing) {
      ++t;
      e(1, t) = t;
      e(2, t) = top(i, col);
    }
  }
  QUANTILES(M.EARRAY.data(), t, in.MISSVAL, k);
  int m = 0;
  for (int i = 1; i <= n; ++i) {
    const bool missing = M.IS_MISS[static_cast<std::size_t>(i)];
    if (!missing) ++m;
    for (int j = 1; j <= n; ++j) top(i, j) = (i == j || missing) ? in.MISSVAL : e(2, m);
  }
  return true;
}

// ">", "<" and "=": off the diagonal, the second becomes 1 where the relation
// holds between it and the top, 0 elsewhere; its diagonal stays.
void compare(StackMachine& M, int n, char c) {
  MatrixView<double> a = M.view(M.NSTACK - 1), b = M.view(M.NSTACK);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      if (i == j) continue;
      const bool holds = c == '>' ? a(i, j) > b(i, j) : c == '<' ? a(i, j) < b(i, j) : a(i, j) == b(i, j);
      a(i, j) = holds ? 1.0 : 0.0;
    }
  }
}

}  // namespace

bool push_matrix(StackMachine& M, RunHost& host) {
  if (M.NSTACK >= MAXSTACK) {
    host.message(RunMessage{0, "Overflow of stack--you may only have six matrices stacked."});
    return false;
  }
  ++M.NSTACK;
  return true;
}

bool is_matrix_command(char c) {
  return std::string_view("DOSQINGEARLBFCTVYZ%*&+-/><=").find(c) != std::string_view::npos;
}

bool matrix_command(char c, StackMachine& M, const RunInput& in, RunHost& host) {
  const int n = in.NPERS;
  const double miss = in.MISSVAL;
  constexpr int LD = STACKDIM;
  switch (c) {
    case 'D':
      if (!needs(M, host, 1, NOTHING_TO_DUP) || !push_matrix(M, host)) return false;
      SQUARECOPY(M.matrix(M.NSTACK - 1), M.matrix(M.NSTACK), LD, n);
      return true;
    case 'O':
      if (!needs(M, host, 2, NOTHING_TO_DUP) || !push_matrix(M, host)) return false;
      SQUARECOPY(M.matrix(M.NSTACK - 2), M.matrix(M.NSTACK), LD, n);
      return true;
    case 'S':
      if (!needs(M, host, 2, NEEDS_TWO, /*buzz_first=*/true)) return false;
      SQUARECOPY(M.matrix(M.NSTACK), M.WORKMAT.data(), LD, n);
      SQUARECOPY(M.matrix(M.NSTACK - 1), M.matrix(M.NSTACK), LD, n);
      SQUARECOPY(M.WORKMAT.data(), M.matrix(M.NSTACK - 1), LD, n);
      return true;
    case 'Q':
      // The third becomes the top, the top the second, the second the third.
      if (!needs(M, host, 3, NEEDS_TWO, /*buzz_first=*/true)) return false;
      SQUARECOPY(M.matrix(M.NSTACK - 2), M.WORKMAT.data(), LD, n);
      SQUARECOPY(M.matrix(M.NSTACK - 1), M.matrix(M.NSTACK - 2), LD, n);
      SQUARECOPY(M.matrix(M.NSTACK), M.matrix(M.NSTACK - 1), LD, n);
      SQUARECOPY(M.WORKMAT.data(), M.matrix(M.NSTACK), LD, n);
      return true;
    case 'I': {
      if (!push_matrix(M, host)) return false;
      MatrixView<double> top = M.view(M.NSTACK);
      for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) top(i, j) = i == j ? 1.0 : 0.0;
      }
      return true;
    }
    case 'N':
      if (!push_matrix(M, host)) return false;
      fill(M.view(M.NSTACK), n, n);
      return true;
    case 'G':
      if (!push_matrix(M, host)) return false;
      fill(M.view(M.NSTACK), n, in.IGROUP);
      return true;
    case 'E':
    case 'A':
      // EGO: cell (i, j) holds i; ALT: it holds j.
      if (!push_matrix(M, host)) return false;
      RCNUM(M.matrix(M.NSTACK), n, n, LD, /*BYROW=*/c == 'E');
      return true;
    case 'R':
    case 'L':
      return row_or_column(M, in, host, c == 'R');
    case '%':
      return quant(M, in, host);
    default:
      break;
  }

  if (std::string_view("BFCTVYZ").find(c) != std::string_view::npos) {
    if (!needs(M, host, 1, NEEDS_ONE)) return false;
    MatrixView<double> top = M.view(M.NSTACK);
    switch (c) {
      case 'B':
        for (int j = 1; j <= n; ++j) {
          for (int i = 1; i <= n; ++i) top(i, j) = top(i, j) != 0.0 ? 1.0 : 0.0;
        }
        break;
      case 'F':
        for (int j = 1; j <= n; ++j) {
          for (int i = 1; i <= n; ++i) top(i, j) = std::fabs(top(i, j));
        }
        break;
      case 'C':
        for (int j = 1; j <= n; ++j) {
          for (int i = 1; i <= n; ++i) top(i, j) = top(i, j) == 0.0 ? 1.0 : 0.0;
        }
        break;
      case 'T':
        for (int j = 2; j <= n; ++j) {
          for (int i = 1; i < j; ++i) std::swap(top(i, j), top(j, i));
        }
        break;
      case 'V':
        inverse(M, in, host);
        break;
      case 'Y':
        RMATSYM(M.matrix(M.NSTACK), n, n, LD, miss, /*USEMISS=*/true);
        break;
      case 'Z':
        RMATZ(M.matrix(M.NSTACK), n, n, LD);
        break;
    }
    return true;
  }

  // The two-operand commands write over the second and drop the top.
  if (!needs(M, host, 2, NEEDS_TWO)) return false;
  double* second = M.matrix(M.NSTACK - 1);
  const double* top = M.matrix(M.NSTACK);
  switch (c) {
    case '*':
      MATMISSMULT(second, n, n, LD, top, n, LD, M.WORKMAT.data(), miss, /*USEMISS=*/true);
      SQUARECOPY(M.WORKMAT.data(), second, LD, n);
      break;
    case '&':
      RMATELMULT(second, n, n, LD, top, second, miss, true);
      break;
    case '+':
      RMATADD(second, n, n, LD, top, second, miss, true);
      break;
    case '-':
      RMATSUB(second, n, n, LD, top, second, miss, true);
      break;
    case '/':
      RMATDIV(second, n, n, LD, top, second, miss, true);
      break;
    default:
      compare(M, n, c);
      break;
  }
  --M.NSTACK;
  return true;
}

void QUANTILES(double* LIST, int N, double SPARE, int NCLASS) {
  (void)SPARE;
  if (N < 1 || NCLASS < 1) return;
  MatrixView<double> list(LIST, 2, 2, N);
  REALSORT2(LIST, N);
  const int K = NCLASS;
  int q = N / K;
  if (q == 0) q = 1;
  const int r = N % K;
  bool spreading = r > 0;
  const int step = spreading ? K / r : 0;
  int g = 1, u = 0;
  bool extra = false, hold = false;
  for (int j = 1; j <= N; ++j) {
    if (j > 1 && j >= q && (j - 1 - u) % q == 0 && !hold) {
      ++g;
      extra = false;
    }
    int cls = g;
    if (spreading && g > 1) {
      hold = false;
      if (!extra && g % step == 0) {
        // This member goes to the class below as its extra one.
        extra = true;
        --g;
        ++u;
        if (u == r) spreading = false;
        hold = true;
      }
      cls = g;
      if (hold) ++g;
    } else {
      hold = false;
    }
    list(2, j) = cls;
  }
  REALSORT2A(LIST, N);
}

}  // namespace kebo
