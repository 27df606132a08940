// The terminal behind the screen: whether there is one, and its size.
#pragma once

#include <optional>

namespace kebo {

struct WindowSize {
  int rows;
  int columns;
  int xpixels;  // pixels across, 0 when the terminal does not tell
  int ypixels;  // pixels down, 0 when the terminal does not tell
};

// True when standard output is a terminal.
bool screen_is_terminal();

// The text rows and columns of the terminal; nothing when the screen is not a
// terminal or its size cannot be read.
std::optional<WindowSize> window_size();

// Switches the text cursor on. A terminal shows its cursor already, so this
// only keeps the start-up order readable.
void cursor_on();

}  // namespace kebo
