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

// Restores every option group to its built-in values.
void reset_all_options();

}  // namespace kebo
