#include "network/screeninfo.h"

#include "platform/terminal.h"

namespace kebo {

ScreenSize SCREEN;

namespace {
constexpr int CELL_WIDTH = 8;    // pixels across one character cell
constexpr int CELL_HEIGHT = 16;  // pixels down one character cell
}  // namespace

void SCREENINFO(std::int16_t& NTROWS, std::int16_t& NTCOLS, std::int16_t& XMAX, std::int16_t& YMAX, bool& IERR) {
  std::optional<WindowSize> w = window_size();
  if (!w) {
    IERR = true;
    return;
  }
  IERR = false;
  NTROWS = static_cast<std::int16_t>(w->rows);
  NTCOLS = static_cast<std::int16_t>(w->columns);
  int across = w->xpixels > 0 ? w->xpixels : w->columns * CELL_WIDTH;
  int down = w->ypixels > 0 ? w->ypixels : w->rows * CELL_HEIGHT;
  XMAX = static_cast<std::int16_t>(across - 1);
  YMAX = static_cast<std::int16_t>(down - 1);
}

}  // namespace kebo
