#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace kebo {

bool screen_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

std::optional<WindowSize> window_size() {
  if (!screen_is_terminal()) return std::nullopt;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return std::nullopt;
  return WindowSize{ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

void cursor_on() {}

}  // namespace kebo
