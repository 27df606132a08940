// The size of the console window.
#pragma once

#include <cstdint>

namespace kebo {

// The window's highest pixel indices across and down, read at start-up.
struct ScreenSize {
  std::int16_t XPIXELS = 0;
  std::int16_t YPIXELS = 0;
  void reset() { *this = ScreenSize{}; }
};
extern ScreenSize SCREEN;

// SCREENINFO(NTROWS, NTCOLS, XMAX, YMAX, IERR): the window's text rows and
// columns and its highest pixel indices across and down (pixels less one; a
// terminal that does not tell its pixels counts 8 across and 16 down per
// character cell). When the size cannot be read (the screen is not a
// terminal) IERR is true and the outputs are unchanged.
void SCREENINFO(std::int16_t& NTROWS, std::int16_t& NTCOLS, std::int16_t& XMAX, std::int16_t& YMAX, bool& IERR);

// SCREEN from the graphics window's size (its pixels less one), for a run
// whose screen is not a terminal: pictures are still drawn, on the window's
// default size.
void screen_from_window();

}  // namespace kebo
