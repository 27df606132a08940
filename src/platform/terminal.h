// The terminal behind the screen: whether there is one, its size, and the
// picture view that shows a drawing on it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kebo {

struct WindowSize {
  int rows;
  int columns;
  int xpixels;  // pixels across, 0 when the terminal does not tell
  int ypixels;  // pixels down, 0 when the terminal does not tell
};

// Pixels of one character cell, counted for a terminal that does not tell
// its size in pixels.
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;

// True when standard output is a terminal.
bool screen_is_terminal();

// The text rows and columns of the terminal; nothing when the screen is not a
// terminal or its size cannot be read.
std::optional<WindowSize> window_size();

// The pixels across and down of a terminal window: what it tells, otherwise
// its character cells times CELL_WIDTH and CELL_HEIGHT.
int pixels_across(const WindowSize& w);
int pixels_down(const WindowSize& w);

// Switches the text cursor on. A terminal shows its cursor already, so this
// only keeps the start-up order readable.
void cursor_on();

// ---------------------------------------------------------------------------
// The picture view.
//
// On a terminal a complete picture is shown on the alternate screen with the
// cursor hidden: the pixels as braille cells of 2 x 4 dots, the texts over them
// as plain characters. The view lasts until the dialogue uses the screen
// again: the next screen output, bell or read (the console flushes the screen
// before it reads) first leaves the view, which brings back the dialogue as it
// was, shows the cursor and gives the window its title. End of the run and an
// interrupt leave it too. Where the console is not a terminal, nothing is
// shown and no byte is written.

struct Rgb {
  std::uint8_t r, g, b;
};

// A text written on a picture: its upper-left pixel, its height in pixels,
// its palette colour and its characters.
struct PictureText {
  int x, y;
  int height;
  int colour;
  std::string text;
};

// A picture to show: width x height palette indices, row by row from the top
// (0 is black), the texts, and the palette's colours.
struct Picture {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;
  std::span<const PictureText> texts;
  std::span<const Rgb> palette;
};

// One terminal cell of a picture: a character (a braille pattern, a text's
// character, or a blank) and its palette colour (-1 for a blank).
struct PictureCell {
  char32_t ch = U' ';
  int colour = -1;
};

// The rows x cols cells of a picture, row by row. The dots of all cells form a
// grid of 2*cols x 4*rows over the picture; a dot is lit when a pixel under it
// is not black, and a cell without a lit dot is a blank. A cell takes the
// colour most of the lit pixels under it have (the lower index on a tie).
// Each text's characters follow one another from the cell under its first
// pixel column and its middle row; its blanks leave the cells as they are.
std::vector<PictureCell> picture_cells(const Picture& picture, int rows, int cols);

// The bytes that draw the cells: each row from its first column, colours as
// 24-bit foreground colours, characters in UTF-8, colours reset at the end.
std::string picture_bytes(std::span<const PictureCell> cells, int rows, int cols, std::span<const Rgb> palette);

// Shows the picture when the console is a terminal: enters the view (the
// alternate screen, cursor hidden) unless it is up already, and draws the
// picture. Returns true when it was shown.
bool show_picture(const Picture& picture);

// Whether the view is up.
bool picture_shown();

// The window's title, given when the view is left (nothing for an empty one).
void set_window_title(std::string_view title);

// Leaves the view when it is up; nothing otherwise.
void leave_picture();

// For an end by a signal (an end at once, an abort): when the view is up on
// the program's own terminal, writes straight to it what leaving the view
// writes (the dialogue's screen back, the cursor shown, the title), with
// async-signal-safe calls only. The view's state is not changed.
void leave_picture_now();

// While one lives, a read of the console keeps the view up (the wait for Enter
// under a picture). When it ends, the view is left.
class PictureWait {
 public:
  PictureWait();
  ~PictureWait();
  PictureWait(const PictureWait&) = delete;
  PictureWait& operator=(const PictureWait&) = delete;
};

// For tests: a simulated terminal of `rows` x `cols` cells writing to `out`,
// which should be the screen stream of the current console, in place of the
// real one, for the lifetime of this object. Its window starts without a title.
class ScopedTerminal {
 public:
  ScopedTerminal(std::ostream& out, int rows, int cols);
  ~ScopedTerminal();
  ScopedTerminal(const ScopedTerminal&) = delete;
  ScopedTerminal& operator=(const ScopedTerminal&) = delete;

 private:
  std::string title_;
};

}  // namespace kebo
