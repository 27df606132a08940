/*
 * Measures the window in two ways: SCREENINFO asks the terminal and hands the figures to its
 * caller, while screen_from_window asks the canvas and stores them in the shared SCREEN.
 */
#include "network/screeninfo.h"

#include "platform/canvas.h"
#include "platform/terminal.h"

namespace kebo {

ScreenSize SCREEN;

void SCREENINFO(std::int16_t& NTROWS, std::int16_t& NTCOLS, std::int16_t& XMAX, std::int16_t& YMAX, bool& IERR) {
  std::optional<WindowSize> w = window_size();
  if (!w) {
    IERR = true;
    return;
  }
  IERR = false;
  NTROWS = static_cast<std::int16_t>(w->rows);
  NTCOLS = static_cast<std::int16_t>(w->columns);
  int across = pixels_across(*w);
  int down = pixels_down(*w);
  XMAX = static_cast<std::int16_t>(across - 1);
  YMAX = static_cast<std::int16_t>(down - 1);
}

void screen_from_window() {
  WindowConfig wc;
  // On failure SCREEN keeps its former values.
  if (!GETWINDOWCONFIG(wc)) return;
  SCREEN.XPIXELS = static_cast<std::int16_t>(wc.numxpixels - 1);
  SCREEN.YPIXELS = static_cast<std::int16_t>(wc.numypixels - 1);
}

}  // namespace kebo
