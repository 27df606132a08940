#include "network/fake.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "console/messages.h"
#include "console/questions.h"
#include "console/readers.h"
#include "data/output_name.h"
#include "data/result_file.h"
#include "kebo_limits.h"
#include "matrix/printers.h"
#include "matrix/storage.h"
#include "network/drawing.h"
#include "network/posmat.h"
#include "network/screeninfo.h"
#include "network/simulation.h"
#include "network/springs.h"
#include "platform/canvas.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

FakeCounts FAKECOUNTS;

namespace {

constexpr int FIRST_NODES = 100;
constexpr int FIRST_DIMS = 2;
constexpr int FIRST_CYCLES = 5;
constexpr int MAXFAKECYCLES = 999;  // the log's " Iteration: " line numbers a cycle in 3 columns
constexpr int POSMAT_COLUMNS = 999;
constexpr int LEFT_STRIP = 20;
constexpr int BOTTOM_STRIP = 20;
constexpr int TIE_COLOUR = 2;
constexpr int DOT_COLOUR = 3;
const char* const TAG = "simulation";

// The answers of one FAKE command.
struct FakeAnswers {
  int nodes = 0, dims = 0, cycles = 0;
  double dissolve = static_cast<double>(0.3F);
  double basis = 10.0;
  double variability = 0.0;
  bool dump = true;
  bool pajek = true;
  double a_param = 1.0;                        // asked, not used
  double tension = static_cast<double>(0.3F);  // asked, not used
  int nmove = 1;
  int maxiter = 300;
  double minmove = 2.0;
  bool plotint = true;
  double slowing = 6.0;  // asked, not used
};

bool yes_no(const char* question, bool flag) {
  const std::string line[] = {question};
  CHGDFLT(line, 1, flag);
  return flag;
}

// A count asked until it lies in 1..most. A refused answer does not become
// the current value: the question offers the count it offered before, so
// that Enter takes a count that can be used.
int ask_count(const char* question, int offered, int most, const char* too_many) {
  const int kept = std::clamp(offered, 1, most);
  int value = kept;
  for (;;) {
    CHANGEINTDEF(question, value, NumberRange{1.0, HUGE_VAL});
    if (value <= most) return value;
    con().both(free_form(too_many));
    value = kept;
  }
}

FakeAnswers ask_questions() {
  FakeAnswers a;
  FakeCounts& c = FAKECOUNTS;
  a.nodes = ask_count("Current number of nodes: ", c.NNODES != 0 ? c.NNODES : FIRST_NODES, MAXFAKENODES,
                      "Current version can only handle 999.");
  c.NNODES = a.nodes;
  a.dims = ask_count("Current number of dimensions: ", c.NDIMS != 0 ? c.NDIMS : FIRST_DIMS, MAXFAKEDIMS,
                     "Current version can only handle 5.");
  c.NDIMS = a.dims;
  // Every answer lies where the simulation can honour it: cycles that the
  // log numbers in its three columns, a probability, exponents of a
  // probability (b = basis + variability x a deviate of 0 or more), no more
  // nodes moved than there are, and a pass limit that ends.
  a.cycles = c.NCYCLES != 0 ? c.NCYCLES : FIRST_CYCLES;
  CHANGEINTDEF("Current number of iterations: ", a.cycles, NumberRange{0.0, MAXFAKECYCLES});
  c.NCYCLES = a.cycles;
  CHANGEREALDEF("Current dissolution probability: ", a.dissolve, PROBABILITY);
  CHANGEREALDEF("Current b-basis parameter: ", a.basis, NOT_NEGATIVE);
  CHANGEREALDEF("Variability in b parameter: ", a.variability, NOT_NEGATIVE);
  a.dump = yes_no("Print matrices to log file?", a.dump);
  a.pajek = yes_no("Write final matrix to pajek?", a.pajek);
  CHANGEREALDEF("Current a parameter: ", a.a_param);
  CHANGEREALDEF("Spring tension?", a.tension);
  CHANGEINTDEF("Number of nodes to move at once?", a.nmove, NumberRange{0.0, static_cast<double>(a.nodes)});
  CHANGEINTDEF("Maximum number of iterations?", a.maxiter, COUNT_FROM_ZERO);
  CHANGEREALDEF("Minimum move?", a.minmove);
  a.plotint = yes_no("Plot intermediate solutions?", a.plotint);
  if (a.plotint) CHANGEREALDEF("Slowing factor?", a.slowing);
  return a;
}

void log_dump(const Simulation& sim, int cycle) {
  LINES(2);
  con().log(edit("(' Iteration: ',I3)", cycle));
  LINES(1);
  BIMATDUMP(sim.MATRIX.data(), sim.N, sim.N, sim.N, /*WIDE=*/false);
}

void write_pajek_file(const Simulation& sim) {
  std::string name;
  NameClaim claim;  // held until the file is written
  ResolvedName look;  // the look that found the name free: the file is written through it
  if (!CLAIMNONLOG("fake    ", "net", name, claim, &look)) return;
  long long edges = 0;
  for (int i = 1; i <= sim.N; ++i)
    for (int j = i + 1; j <= sim.N; ++j)
      if (sim.tie(i, j) == 1) ++edges;
  write_result_file(
      std::move(look), [&](std::ostream& out) { write_pajek(out, sim.MATRIX.data(), sim.N, sim.N); }, "Network",
      count_of(sim.N, "vertex", "vertices") + ", " + count_of(edges, "edge", "edges"));
}

}  // namespace

void draw_cycle(const int* POSMAT, const int* MATRIX, int N) {
  CLEARSCREEN(0);
  SETVIEWPORT(LEFT_STRIP, 0, SCREEN.XPIXELS, SCREEN.YPIXELS - BOTTOM_STRIP);
  SETWINDOW(true, 0.0, 0.0, 100.0, 100.0);
  SETCOLOR(TIE_COLOUR);
  RECTANGLE_W(GBORDER, 0.0, 0.0, 100.0, 100.0);
  DRAWDOTS(POSMAT, N, POSMAT_COLUMNS, DOT_COLOUR);
  DRAWMAT(MATRIX, N, POSMAT, TIE_COLOUR, /*ARROWWID=*/0.0, /*ARROWLEN=*/0.0, /*LD=*/N, /*DASHED=*/false,
          /*SIZE=*/0.0, /*DOTS=*/true, DOT_COLOUR);
}

void GETRAND(double A, double B, double UPPER, double& R, int ITYPE, bool& IERR) {
  double last = A;
  const DrawOutcome outcome = typed_draw(A, B, UPPER, R, ITYPE, last);
  IERR = outcome != DrawOutcome::Accepted;
  if (outcome == DrawOutcome::TooMany) {
    con().both(free_form("Too many screw ups in Choose"));
    con().log(free_form("last r2", last));
  }
}

void FAKEME(bool& IERR) {
  IERR = false;
  const FakeAnswers a = ask_questions();
  Simulation sim;
  std::vector<double> x2, cfl;
  std::vector<int> posmat;
  try {
    size_simulation(sim, a.nodes, a.dims);
    x2.assign(static_cast<std::size_t>(a.nodes) * a.nodes, 0.0);
    cfl.assign(static_cast<std::size_t>(a.nodes) * 2, 0.0);
    posmat.assign(2 * static_cast<std::size_t>(POSMAT_COLUMNS), 0);
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, TAG);
    return;
  }
  start_simulation(sim, a.basis, a.variability);
  WindowConfig wc;
  GETWINDOWCONFIG(wc);

  const int N = sim.N;
  bool circle = true;
  for (int cycle = 1; cycle <= a.cycles; ++cycle) {
    pair_nodes(sim);
    if (a.dump) log_dump(sim, cycle);
    INT2REAL(sim.MATRIX.data(), x2.data(), N, N, N);
    POSMAT2CFL(cfl.data(), posmat.data(), POSMAT_COLUMNS, N);
    bool ierr = false;
    BOING(x2.data(), N, cfl.data(), ierr, circle, a.plotint, a.minmove, a.nmove, a.maxiter);
    circle = false;
    CFL2POSMAT(cfl.data(), posmat.data(), POSMAT_COLUMNS, N);
    draw_cycle(posmat.data(), sim.MATRIX.data(), N);
    ENDPROGRAM(/*WAIT=*/true, "KEBO", VERSION, /*KEEP=*/true, wc);
    dissolve_pairs(sim, a.dissolve);
  }
  if (a.pajek) write_pajek_file(sim);
}

}  // namespace kebo
