// The graphics window: an in-memory canvas of palette-indexed pixels on which
// pictures are drawn in world coordinates (lines, rectangles, filled ellipses
// and text in a built-in fixed-width font). It is shown on a terminal by the
// picture view of platform/terminal.h and saved as a BMP file. The calls carry
// the names the drawing code uses.
//
// Pixel rule: over the viewport (x1, y1)-(x2, y2) and the world window
// (wx1, wy1)-(wx2, wy2), a point (wx, wy) lies on pixel
//   px = x1 + round((wx - wx1) / (wx2 - wx1) * (x2 - x1)),
//   py = y2 - round((wy - wy1) / (wy2 - wy1) * (y2 - y1))  (y upward; y1 + ... otherwise),
// halves rounded away from zero. Drawing is limited to the viewport.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/no_storage.h"
#include "platform/terminal.h"
#include "platform/files/whole_file.h"

namespace kebo {

// The window used when there is no terminal to take the size from.
constexpr int DEFAULT_WINDOW_WIDTH = 640;
constexpr int DEFAULT_WINDOW_HEIGHT = 480;
constexpr int DEFAULT_WINDOW_ROWS = 30;
constexpr int DEFAULT_WINDOW_COLUMNS = 80;

// The 16 colours by palette index: 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8 dark grey, 9 light blue, 10 light green,
// 11 light cyan, 12 light red, 13 light magenta, 14 yellow, 15 white.
extern const std::array<Rgb, 16> PALETTE;

// The window-configuration record.
struct WindowConfig {
  std::int16_t numxpixels = 0;   // pixels across
  std::int16_t numypixels = 0;   // pixels down
  std::int16_t numtextcols = 0;  // text columns (-1: the window's own choice)
  std::int16_t numtextrows = 0;  // text rows (-1: the window's own choice)
  std::int16_t numcolors = 16;
  std::int16_t mode = 0;
  std::string title;  // 80 characters
};

// Failures of the window calls, which happen only when a test asks for them.
struct WindowFaults {
  bool config_unreadable = false;  // GETWINDOWCONFIG returns false
  int config_refusals = 0;         // SETWINDOWCONFIG refuses this many calls
  bool fonts_missing = false;      // REGISTERFONTS returns -1
  bool save_fails = false;         // SAVEIMAGE returns -1 and GRSTATUS then gives save_status
  int save_status = 0;
};

// The window's state.
struct GraphicsWindow {
  int width = DEFAULT_WINDOW_WIDTH;
  int height = DEFAULT_WINDOW_HEIGHT;
  std::vector<std::uint8_t> pixels;                   // width x height, row by row from the top
  std::vector<std::uint8_t> shapes;                   // the same without the texts (for the picture view)
  std::vector<PictureText> texts;                     // every text written since the last clearing
  int vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;             // viewport
  bool invert = false;                                // world y upward
  double wx1 = 0.0, wy1 = 0.0, wx2 = 0.0, wy2 = 0.0;  // world window
  int colour = 15;
  std::uint16_t line_style = 0xFFFF;
  int px = 0, py = 0;         // current position in pixels
  double wx = 0.0, wy = 0.0;  // and in world coordinates
  bool fonts_registered = false;
  int font_height = 0;  // pixels; 0 before a font is chosen
  int status = 0;       // of the last call
  WriteReport written;  // how the last SAVEIMAGE's write of its file went (its name, where a text was kept)
  bool cursor = true;
  WindowConfig config;
  WindowFaults faults;

  // A window of the terminal's size, or of the default size without one.
  GraphicsWindow();
  // The global window's form before main: no pixels (no_storage.h);
  // reset() makes them.
  constexpr explicit GraphicsWindow(NoStorage) {}
  // A blank window of the given size (tests), or of the terminal's size.
  void reset(int w, int h, int rows = DEFAULT_WINDOW_ROWS, int cols = DEFAULT_WINDOW_COLUMNS);
  void reset();
  // The palette index of a pixel; 0 outside the window.
  int pixel(int x, int y) const;
  // The pixel of a world point by the pixel rule.
  int to_px(double x) const;
  int to_py(double y) const;
};
extern GraphicsWindow WINDOW;  // made without pixels: the start-up gives them

// The picture the window holds, for the picture view.
Picture window_picture();

// GETWINDOWCONFIG(WC): the window's configuration; false when unreadable.
bool GETWINDOWCONFIG(WindowConfig& WC);
// SETWINDOWCONFIG(WC): applies the record: its title, and its text rows and
// columns unless -1, and its mode. The picture view is left and the window
// takes the title. False when not applied.
bool SETWINDOWCONFIG(const WindowConfig& WC);
// DISPLAYCURSOR(ON): the text cursor on (1) or off (0); returns the previous setting.
int DISPLAYCURSOR(int ON);
// CLEARSCREEN(AREA): clears the whole canvas (pixels and texts); never the dialogue.
void CLEARSCREEN(int AREA);
// SETVIEWPORT(X1, Y1, X2, Y2): the pixel rectangle drawn in; the world window
// becomes its own pixels until SETWINDOW.
void SETVIEWPORT(int X1, int Y1, int X2, int Y2);
// SETWINDOW(INVERT, WX1, WY1, WX2, WY2): the world window over the viewport.
void SETWINDOW(bool INVERT, double WX1, double WY1, double WX2, double WY2);
// SETCOLOR(I): palette index (taken modulo 16) of later drawing; returns the previous one.
int SETCOLOR(int I);
// SETLINESTYLE(MASK): the 16-bit pattern of lines, its top bit for a line's first pixel.
void SETLINESTYLE(std::uint16_t MASK);

// Fill flags of RECTANGLE_W and ELLIPSE_W.
constexpr int GBORDER = 2;
constexpr int GFILLINTERIOR = 3;

// RECTANGLE_W(CONTROL, WX1, WY1, WX2, WY2): outline (GBORDER) or filled rectangle.
void RECTANGLE_W(int CONTROL, double WX1, double WY1, double WX2, double WY2);
// ELLIPSE_W(CONTROL, WX1, WY1, WX2, WY2): the ellipse inscribed in the box: its
// corners go to pixels by the pixel rule, and the pixels whose centres lie
// inside the ellipse over those pixels are set, at least its centre pixel.
void ELLIPSE_W(int CONTROL, double WX1, double WY1, double WX2, double WY2);
// MOVETO_W(WX, WY, PX, PY): the current position; PX, PY receive the previous one.
void MOVETO_W(double WX, double WY, double& PX, double& PY);
// LINETO_W(WX, WY): a line from the current position, which moves to its end.
void LINETO_W(double WX, double WY);
// REGISTERFONTS(FILE): makes the built-in font available whatever the file;
// returns the number of fonts, negative on failure.
int REGISTERFONTS(std::string_view FILE);
// SETFONT(OPTIONS): "hN" asks for characters N pixels high (N from 1 to 255);
// returns 0, or -1 when no font is registered or N is not given.
int SETFONT(std::string_view OPTIONS);
// OUTGTEXT(TEXT): the text with its upper-left corner at the current position,
// in the current font and colour; blanks draw nothing; the position moves on.
void OUTGTEXT(std::string_view TEXT);
// The width in pixels of one character of a font N pixels high.
int glyph_width(int height);
// SAVEIMAGE(FILE, ULX, ULY, LRX, LRY): writes the pixels of the rectangle as
// an uncompressed BMP file (40-byte header, 8 bits a pixel, the 16 colours as
// its table, rows bottom-up padded to 4 bytes), written whole under a
// temporary name that takes FILE only once written (write_whole_file), so a
// failed write leaves no cut file and any file of that name as it was.
// Returns 0; 2 when the rectangle was cut to the window; -4 when it is empty
// or inverted (or lies outside the window); -16 when the file cannot be made
// (a folder that cannot be written, a name that is no regular file, a
// rename that failed); -17 when writing it failed.
int SAVEIMAGE(const std::string& FILE, int ULX, int ULY, int LRX, int LRY);
// The same through LOOK, the one look that judged the name (its name is
// FILE): the file written is the one judged, and a file that appeared at a
// name judged free is kept (-16, WINDOW.written says where the bitmap is).
int SAVEIMAGE(ResolvedName LOOK, int ULX, int ULY, int LRX, int LRY);
// WINDOW.written: how the last SAVEIMAGE's write went, for the lines that say
// it (outcome_lines).
// GRSTATUS(): the status of the last call.
int GRSTATUS();

}  // namespace kebo
