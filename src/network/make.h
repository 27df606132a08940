// The MAKE command (SPITFILE): raw, DL and KrackPlot files, matrix listings
// and pictures of the chosen groups' networks.
#pragma once

#include <array>
#include <set>
#include <string>

#include "data/dyadstore.h"
#include "options.h"

namespace kebo {

// What MAKE keeps from one MAKE to the next during a run; nothing of it is
// saved.
struct MakeMemory {
  bool DORAW = false, DODL = false, DOKP = false, DOPIC = false, DOSCREEN = false;
  bool BYVARS = false;      // position the nodes by two variables
  bool SECONDPLOT = false;  // draw a second matrix in the pictures
  int XVAR = 0, YVAR = 0;
  std::string XNAME, YNAME;
  std::string LAB8;                   // the last file-name word
  int MAXITER = 300;                  // the spring embedder's iteration limit, for the run
  std::string LASTCOM;                // the last object command parsed
  std::array<int, 2 * 120> POSMAT{};  // the last network's positions
  std::set<std::string> MADE;         // the raw, DL and KrackPlot files made in this run
  void reset() { *this = MakeMemory{}; }
};
extern MakeMemory MAKEMEM;

// SETTRANDEF(A, B, C): the dialogue of one rule F(x) = a + b*x^c.
void SETTRANDEF(double& A, double& B, double& C);

// SPITFILE: the whole MAKE command. OPTS holds the saved settings it reads and
// changes; BYNAME chooses groups by number; VERSION titles the picture window;
// NODETABLE supplies node names. HASTAIL and COMTAIL are the words typed after
// MAKE on the main-menu line: HASTAIL is switched off when they do not parse.
// The files go to the current folder: a file-name word holding '/', '\' or
// ".." is refused and asked again. A file of the data in use
// (protected_name) is never written; any other name already in use is
// replaced only when MAKE made that file in this run (MEM.MADE), and
// otherwise refused with one line (not_written_over_line: the file is there
// already and was not made in this run), so that the matrix files the data
// were imported from, files of earlier runs and other data files stay as
// they are. EXIT at the file-name word leaves with no file made. The
// raw and DL files are written whole (write_whole_file): a failed write is
// error 181 with the name and leaves the file as it was.
void SPITFILE(MakeMemory& MEM, MainOpts& OPTS, bool BYNAME, double VERSION, const DataSet& NODETABLE, bool& HASTAIL,
              const std::string& COMTAIL);

}  // namespace kebo
