// The saved settings and option groups that routines read directly. Each
// struct has reset(), which restores its built-in values; the settings file
// reads and writes them here, so no subsystem reaches upward for a setting.
#pragma once

namespace kebo {

// Overflow handling, largest allowed value, automatic constant, page length.
struct ModOpts {
  int PAGELEN = 25;  // lines per screen page of every paged listing (not saved)
  void reset() { *this = ModOpts{}; }
};
extern ModOpts MODOPTS;

// Settings of the simplex minimiser. (Its vertex table is work storage, not a
// setting: it is the store SIMPLEX of fit/simplex.h.)
struct SimpOpts {
  int DS_ITER = 3000;                             // largest number of objective evaluations of the simplex
  double DS_TOL = static_cast<double>(1.0E-11f);  // tolerance of the simplex and conjugate gradients
  bool SIMPTRC = false;                           // "Print out simplex every 20 iterations?"
  bool FOLLOW = false;                            // "Print beginning and ending simplex?" (read by nothing)
  bool SIMPQUIET = false;  // the p* module's "Suppress printout of extra simplex information?" (not saved)
  void reset() { *this = SimpOpts{}; }
};
extern SimpOpts SIMPOPTS;

// Restores every option group to its built-in values.
void reset_all_options();

}  // namespace kebo
