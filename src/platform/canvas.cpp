/*
 * Draws lines, rectangles, ellipses and text on an in-memory canvas of palette indices held in the
 * one global WINDOW. A drawing call turns world coordinates into pixels with to_px and to_py, and
 * lines then pass through line and raster_line, where clipping to the viewport takes place. Text
 * goes into pixels and the texts list but not into shapes, because window_picture hands the
 * picture view shapes and texts separately, while SAVEIMAGE writes pixels, text included.
 * Viewport, world window, colour, line style, font and current position persist between calls.
 * reset() must have made the pixels before anything is drawn, and a font must be registered before
 * SETFONT accepts a height.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <utility>

#include "platform/files/files.h"

namespace kebo {

// Pixels store indices into this table, and SAVEIMAGE writes it in this order as the bitmap's
// colour table, so reordering it recolours everything drawn.
const std::array<Rgb, 16> PALETTE = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

GraphicsWindow WINDOW{NO_STORAGE};  // the start-up gives it its pixels

namespace {

// The built-in font: characters 32 to 126, each 7 rows of 5 pixels (bit 4 the
// leftmost), drawn in a cell of 6 x 8 units that is scaled to the height asked.
constexpr int GLYPH_COLUMNS = 5, GLYPH_ROWS = 7;
// The glyph fills 5 of the 6 columns and 7 of the 8 rows; the spare column and row keep
// neighbouring characters and lines of text apart.
constexpr int CELL_UNITS_ACROSS = 6, CELL_UNITS_DOWN = 8;
// Indexed by character code minus 32, so 'A' (65) is entry 33. In a row, 0x11 sets bits 4 and 0,
// the leftmost and the rightmost pixel.
constexpr std::uint8_t FONT[95][GLYPH_ROWS] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // ' '
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},  // '!'
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00},  // '"'
    {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},  // '#'
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04},  // '$'
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},  // '%'
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D},  // '&'
    {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00},  // '\''
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02},  // '('
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},  // ')'
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00},  // '*'
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},  // '+'
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08},  // ','
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // '-'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // '.'
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},  // '/'
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // '0'
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // '1'
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // '2'
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // '3'
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // '4'
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // '5'
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // '6'
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // '7'
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // '8'
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // '9'
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},  // ':'
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},  // ';'
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02},  // '<'
    {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},  // '='
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08},  // '>'
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // '?'
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E},  // '@'
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // 'A'
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // 'B'
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // 'C'
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // 'D'
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // 'E'
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // 'F'
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // 'G'
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // 'H'
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 'I'
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},  // 'J'
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // 'K'
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // 'L'
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // 'M'
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},  // 'N'
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // 'O'
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // 'P'
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // 'Q'
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // 'R'
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // 'S'
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // 'T'
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // 'U'
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // 'V'
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // 'W'
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // 'X'
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},  // 'Y'
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},  // 'Z'
    {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},  // '['
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00},  // '\\'
    {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},  // ']'
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00},  // '^'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},  // '_'
    {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00},  // '`'
    {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},  // 'a'
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E},  // 'b'
    {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E},  // 'c'
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F},  // 'd'
    {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},  // 'e'
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08},  // 'f'
    {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E},  // 'g'
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11},  // 'h'
    {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E},  // 'i'
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C},  // 'j'
    {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12},  // 'k'
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 'l'
    {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11},  // 'm'
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11},  // 'n'
    {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E},  // 'o'
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10},  // 'p'
    {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01},  // 'q'
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10},  // 'r'
    {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E},  // 's'
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06},  // 't'
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},  // 'u'
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04},  // 'v'
    {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A},  // 'w'
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11},  // 'x'
    {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E},  // 'y'
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F},  // 'z'
    {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02},  // '{'
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // '|'
    {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08},  // '}'
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00},  // '~'
};

// Pixel coordinates are kept within this bound, so that a point far outside
// the window still maps to an integer.
constexpr double PIXEL_LIMIT = 1 << 28;
// A line longer than this many pixels is first cut to the viewport.
constexpr long long LONG_LINE = 1 << 16;

// Rounds halves away from zero. NaN is caught first because it would pass through the clamp
// unchanged, and converting it to int is undefined.
int round_pixel(double v) {
  if (std::isnan(v)) return 0;
  // The clamp must come before the conversion: infinities and huge values become plus or minus
  // 2^28, which leaves room in an int for adding a viewport edge.
  v = std::clamp(v, -PIXEL_LIMIT, PIXEL_LIMIT);
  return static_cast<int>(std::round(v));
}

// Gives the unrounded distance in pixels from the viewport's left edge. It needs wx1 != wx2, which
// reset, SETVIEWPORT and SETWINDOW each maintain. With a viewport of 0 to 639 and a world window
// of 0 to 1, x = 0.5 gives 319.5, which to_px rounds to 320.
double map_x(const GraphicsWindow& w, double x) {
  return (x - w.wx1) / (w.wx2 - w.wx1) * static_cast<double>(w.vx2 - w.vx1);
}
// The distance grows away from wy1; to_py decides whether it is counted down from the top edge or
// up from the bottom one.
double map_y(const GraphicsWindow& w, double y) {
  return (y - w.wy1) / (w.wy2 - w.wy1) * static_cast<double>(w.vy2 - w.vy1);
}

// The canvas bounds are tested as well as the viewport because SETVIEWPORT accepts rectangles that
// reach beyond the canvas; without that test plot would index outside the pixel vectors.
bool in_viewport(const GraphicsWindow& w, long long x, long long y) {
  return x >= w.vx1 && x <= w.vx2 && y >= w.vy1 && y <= w.vy2 && x >= 0 && y >= 0 && x < w.width && y < w.height;
}

// Sets one pixel in the current colour, ignoring points outside the viewport. With text set,
// shapes keeps whatever was drawn beneath the character.
void plot(GraphicsWindow& w, long long x, long long y, bool text = false) {
  if (!in_viewport(w, x, y)) return;
  const std::size_t k = static_cast<std::size_t>(y) * static_cast<std::size_t>(w.width) + static_cast<std::size_t>(x);
  w.pixels[k] = static_cast<std::uint8_t>(w.colour);
  if (!text) w.shapes[k] = static_cast<std::uint8_t>(w.colour);
}

// Bresenham's line between two pixels, both ends included, in the line style.
void raster_line(GraphicsWindow& w, long long x0, long long y0, long long x1, long long y1) {
  // dy is held as a negative number, so err can carry both axes in one sum. From (0,0) to (3,1),
  // dx = 3, dy = -1 and err starts at 2; the pixels set are (0,0), (1,0), (2,1) and (3,1).
  const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
  const long long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long long err = dx + dy;
  // The line stays within the box spanned by its ends, so two ends inside the viewport mean that
  // every pixel between them is inside too, and the test per pixel can be dropped.
  if (w.line_style == 0xFFFF && in_viewport(w, x0, y0) && in_viewport(w, x1, y1)) {
    // A solid line inside the viewport: every pixel is set, none is clipped.
    const std::uint8_t c = static_cast<std::uint8_t>(w.colour);
    const long long width = w.width;
    for (;;) {
      const std::size_t k = static_cast<std::size_t>(y0 * width + x0);
      w.pixels[k] = c;
      w.shapes[k] = c;
      // The end test follows the drawing, so a line whose ends coincide still sets its one pixel.
      if (x0 == x1 && y0 == y1) return;
      const long long e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  // Position in the 16-pixel pattern, counted from the line's first pixel. A mask of 0xF0F0 draws
  // pixels 0 to 3 and 8 to 11, then repeats.
  int k = 0;
  for (;;) {
    if (w.line_style & (0x8000u >> (k % 16))) plot(w, x0, y0);
    // Advances for skipped and clipped pixels as well, so the visible part of a dashed line keeps
    // its pattern wherever the viewport cuts it.
    ++k;
    if (x0 == x1 && y0 == y1) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Cuts the segment to the rectangle (Liang-Barsky); false when nothing is left.
bool cut_to(double& x0, double& y0, double& x1, double& y1, double xl, double yl, double xh, double yh) {
  // The part of the segment kept so far, as fractions of its length from the first end; each side
  // of the rectangle can only narrow it.
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  // For the left, right, low and high sides in turn, p tells the direction of travel (negative
  // enters, positive leaves) and q the distance from the start to that side, negative when
  // outside. For (-10,5) to (30,5) and x limits 0 and 20, the left side gives -10/-40 = 0.25 and
  // the right 30/40 = 0.75, so x runs from 0 to 20.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - xl, xh - x0, y0 - yl, yh - y0};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this side never crosses it: it is either wholly outside, or unaffected
    // by it. This also avoids dividing by zero, as for a segment of no length.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
    } else {
      const double t = q[i] / p[i];
      if (p[i] < 0.0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  // The new start is held aside because the new end is still computed from the old x0 and y0.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

// Drops a line whose bounding box misses the viewport, then draws it whole or cuts it first. The
// bounds are long long so that their differences cannot overflow an int.
void line(GraphicsWindow& w, int x0, int y0, int x1, int y1) {
  const long long lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
  if (hx < w.vx1 || lx > w.vx2 || hy < w.vy1 || ly > w.vy2) return;
  // Shorter lines are not cut, because cutting rounds the ends, which can shift pixels, and starts
  // the line pattern afresh at the cut. Beyond the limit, stepping through distant unseen pixels
  // would cost too much.
  if (hx - lx <= LONG_LINE && hy - ly <= LONG_LINE) {
    raster_line(w, x0, y0, x1, y1);
    return;
  }
  double ax = x0, ay = y0, bx = x1, by = y1;
  // The rectangle is one pixel larger than the viewport on each side, so a cut end rounds to a
  // pixel just outside, and plot discards it.
  if (!cut_to(ax, ay, bx, by, w.vx1 - 1.0, w.vy1 - 1.0, w.vx2 + 1.0, w.vy2 + 1.0)) return;
  raster_line(w, std::llround(ax), std::llround(ay), std::llround(bx), std::llround(by));
}

}  // namespace

GraphicsWindow::GraphicsWindow() { reset(); }

// Starts afresh with a black canvas of at least 1 x 1 and a viewport covering all of it. One world
// unit is one pixel until the mapping is changed.
void GraphicsWindow::reset(int w, int h, int rows, int cols) {
  width = std::max(w, 1);
  height = std::max(h, 1);
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixels.assign(n, 0);
  shapes.assign(n, 0);
  texts.clear();
  vx1 = vy1 = 0;
  vx2 = width - 1;
  vy2 = height - 1;
  invert = false;
  wx1 = wy1 = 0.0;
  // A canvas one pixel wide has vx2 = 0; the minimum of 1 keeps the world window from having no
  // extent, by which map_x would divide.
  wx2 = std::max(vx2, 1);
  wy2 = std::max(vy2, 1);
  colour = 15;
  line_style = 0xFFFF;
  px = py = 0;
  wx = wy = 0.0;
  fonts_registered = false;
  font_height = 0;
  status = 0;
  cursor = true;
  // Requested failures are cleared too, so a test has to set them after the reset.
  faults = WindowFaults{};
  config = WindowConfig{};
  config.numxpixels = static_cast<std::int16_t>(w);
  config.numypixels = static_cast<std::int16_t>(h);
  config.numtextrows = static_cast<std::int16_t>(rows);
  config.numtextcols = static_cast<std::int16_t>(cols);
}

void GraphicsWindow::reset() {
  if (std::optional<WindowSize> t = window_size()) {
    reset(pixels_across(*t), pixels_down(*t), t->rows, t->columns);
  } else {
    reset(DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT);
  }
}

int GraphicsWindow::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

int GraphicsWindow::to_px(double x) const { return vx1 + round_pixel(map_x(*this, x)); }

// With invert, wy1 lies on the bottom edge. For a viewport of 0 to 479 and a world window of 0 to
// 1, y = 0.25 is 119.75 pixels, rounded to 120, hence pixel 359. The result is not limited to the
// viewport.
int GraphicsWindow::to_py(double y) const {
  return invert ? vy2 - round_pixel(map_y(*this, y)) : vy1 + round_pixel(map_y(*this, y));
}

Picture window_picture() {
  Picture p;
  p.width = WINDOW.width;
  p.height = WINDOW.height;
  // Points into WINDOW.shapes rather than copying it, so the picture must not be used after a
  // reset has reassigned that storage.
  p.pixels = WINDOW.shapes.data();
  p.texts = WINDOW.texts;
  p.palette = PALETTE;
  return p;
}

bool GETWINDOWCONFIG(WindowConfig& WC) {
  if (WINDOW.faults.config_unreadable) {
    WINDOW.status = -1;
    return false;
  }
  WINDOW.status = 0;
  WC = WINDOW.config;
  return true;
}

bool SETWINDOWCONFIG(const WindowConfig& WC) {
  if (WINDOW.faults.config_refusals > 0) {
    // Counts down once per refused call, so a test can make the first few calls fail and a later
    // one succeed.
    --WINDOW.faults.config_refusals;
    WINDOW.status = -1;
    return false;
  }
  WINDOW.status = 0;
  WindowConfig& c = WINDOW.config;
  // The pixel counts and the number of colours in WC are not taken over, so the canvas keeps its
  // size whatever they say.
  if (WC.numtextrows != -1) c.numtextrows = WC.numtextrows;
  if (WC.numtextcols != -1) c.numtextcols = WC.numtextcols;
  c.mode = WC.mode;
  c.title = WC.title;
  std::string title = WC.title;
  // Removes the blanks that pad the title. For a title of blanks alone the search gives npos, and
  // npos + 1 wraps to 0, so the whole string is erased.
  title.erase(title.find_last_not_of(' ') + 1);
  set_window_title(title);
  leave_picture();
  return true;
}

int DISPLAYCURSOR(int ON) {
  const int previous = WINDOW.cursor ? 1 : 0;
  WINDOW.cursor = ON != 0;
  return previous;
}

void CLEARSCREEN(int AREA) {
  (void)AREA;
  // Pixels, shapes and texts are cleared together, since a saved bitmap and the picture view draw
  // on different ones. The viewport does not limit the clearing, and position, colour and font
  // stay as they were.
  std::fill(WINDOW.pixels.begin(), WINDOW.pixels.end(), 0);
  std::fill(WINDOW.shapes.begin(), WINDOW.shapes.end(), 0);
  WINDOW.texts.clear();
  WINDOW.status = 0;
}

void SETVIEWPORT(int X1, int Y1, int X2, int Y2) {
  GraphicsWindow& w = WINDOW;
  // The corners may come in either order; they are sorted here because the clipping tests need vx1
  // <= vx2 and vy1 <= vy2.
  w.vx1 = std::min(X1, X2);
  w.vx2 = std::max(X1, X2);
  w.vy1 = std::min(Y1, Y2);
  w.vy2 = std::max(Y1, Y2);
  w.invert = false;
  w.wx1 = 0.0;
  w.wy1 = 0.0;
  // World (0,0) becomes the viewport's upper-left corner, not the canvas's. After SETVIEWPORT(100,
  // 50, 299, 149) the world window ends at (199, 99), and world (10, 10) is pixel (110, 60).
  w.wx2 = w.vx2 - w.vx1;
  w.wy2 = w.vy2 - w.vy1;
  // A viewport one pixel wide or high would otherwise give a zero divisor in the mapping.
  if (w.wx2 == 0.0) w.wx2 = 1.0;
  if (w.wy2 == 0.0) w.wy2 = 1.0;
  w.status = 0;
}

void SETWINDOW(bool INVERT, double WX1, double WY1, double WX2, double WY2) {
  GraphicsWindow& w = WINDOW;
  // A world window without extent is refused and the previous one stays in force. Reversed bounds
  // are accepted and mirror the axis.
  if (WX1 == WX2 || WY1 == WY2) {
    w.status = -4;
    return;
  }
  // The current position is not mapped again: px and py keep their old pixel, so a MOVETO_W is
  // needed before a line that should start at a point of the new window.
  w.invert = INVERT;
  w.wx1 = WX1;
  w.wy1 = WY1;
  w.wx2 = WX2;
  w.wy2 = WY2;
  w.status = 0;
}

int SETCOLOR(int I) {
  const int previous = WINDOW.colour;
  // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 15,
  // and 17 becomes 1.
  WINDOW.colour = ((I % 16) + 16) % 16;  // the palette has 16 colours
  WINDOW.status = 0;
  return previous;
}

void SETLINESTYLE(std::uint16_t MASK) { WINDOW.line_style = MASK; }

void RECTANGLE_W(int CONTROL, double WX1, double WY1, double WX2, double WY2) {
  GraphicsWindow& w = WINDOW;
  const int x1 = w.to_px(WX1), x2 = w.to_px(WX2), y1 = w.to_py(WY1), y2 = w.to_py(WY2);
  if (CONTROL == GFILLINTERIOR) {
    // The fill is made of horizontal lines, so the line style applies to it and its pattern
    // restarts at x1 on each row. line() drops the rows outside the viewport.
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
      line(w, x1, y, x2, y);
    }
  } else {
    // The sides follow one another round the rectangle, each starting the line pattern afresh. Any
    // CONTROL other than GFILLINTERIOR comes here.
    line(w, x1, y1, x2, y1);
    line(w, x2, y1, x2, y2);
    line(w, x2, y2, x1, y2);
    line(w, x1, y2, x1, y1);
  }
  w.status = 0;
}

void ELLIPSE_W(int CONTROL, double WX1, double WY1, double WX2, double WY2) {
  GraphicsWindow& w = WINDOW;
  w.status = 0;
  const int ax = w.to_px(WX1), bx = w.to_px(WX2), ay = w.to_py(WY1), by = w.to_py(WY2);
  const int x1 = std::min(ax, bx), x2 = std::max(ax, bx), y1 = std::min(ay, by), y2 = std::max(ay, by);
  // Centre and half-axes can be halves: a box from pixel 10 to 13 has its centre at 11.5 and a
  // half-axis of 1.5.
  const double cx = (static_cast<double>(x1) + x2) / 2.0, cy = (static_cast<double>(y1) + y2) / 2.0;
  const double a = (static_cast<double>(x2) - x1) / 2.0, b = (static_cast<double>(y2) - y1) / 2.0;
  auto inside = [&](long long x, long long y) {
    const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
    // A box one pixel wide has a half-axis of 0. Only pixels exactly on the axis then count; 2.0
    // puts the others beyond the limit of 1 without a division by zero.
    const double u = a > 0.0 ? (dx / a) * (dx / a) : (dx == 0.0 ? 0.0 : 2.0);
    const double v = b > 0.0 ? (dy / b) * (dy / b) : (dy == 0.0 ? 0.0 : 2.0);
    return u + v <= 1.0;
  };
  // Scanning only the part of the box within the viewport bounds the work for an ellipse much
  // larger than the window.
  const long long lx = std::max<long long>(x1, w.vx1), hx = std::min<long long>(x2, w.vx2);
  const long long ly = std::max<long long>(y1, w.vy1), hy = std::min<long long>(y2, w.vy2);
  for (long long y = ly; y <= hy; ++y) {
    for (long long x = lx; x <= hx; ++x) {
      if (!inside(x, y)) continue;
      // For an outline, a pixel is skipped when its four direct neighbours are all inside the
      // ellipse. The neighbours are tested against the ellipse and not the viewport, so no false
      // edge appears where the viewport cuts it.
      if (CONTROL != GFILLINTERIOR && inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)) {
        continue;
      }
      plot(w, x, y);
    }
  }
  // A small ellipse may contain no pixel centre: in the box (0,0)-(1,1) each corner gives u + v =
  // 2. The centre (0.5, 0.5) then rounds to pixel (1,1), so something is still drawn.
  plot(w, std::llround(cx), std::llround(cy));
}

void MOVETO_W(double WX, double WY, double& PX, double& PY) {
  GraphicsWindow& w = WINDOW;
  // The previous position is returned in world coordinates, and must be read before it is replaced
  // below.
  PX = w.wx;
  PY = w.wy;
  w.wx = WX;
  w.wy = WY;
  w.px = w.to_px(WX);
  w.py = w.to_py(WY);
  w.status = 0;
}

void LINETO_W(double WX, double WY) {
  GraphicsWindow& w = WINDOW;
  const int x = w.to_px(WX), y = w.to_py(WY);
  // Starts from the stored pixel rather than mapping wx and wy again, so successive segments share
  // their joining pixel even if the mapping has changed in between.
  line(w, w.px, w.py, x, y);
  w.px = x;
  w.py = y;
  w.wx = WX;
  w.wy = WY;
  w.status = 0;
}

int REGISTERFONTS(std::string_view FILE) {
  (void)FILE;
  if (WINDOW.faults.fonts_missing) {
    WINDOW.status = -1;
    return -1;
  }
  WINDOW.fonts_registered = true;
  WINDOW.status = 0;
  return 1;
}

int SETFONT(std::string_view OPTIONS) {
  GraphicsWindow& w = WINDOW;
  int height = 0;
  // The last h followed by digits decides: "h8 h16" gives 16. An h without digits, as within a
  // name, is passed over.
  for (std::size_t k = 0; k < OPTIONS.size(); ++k) {
    if (OPTIONS[k] != 'h' && OPTIONS[k] != 'H') continue;
    int n = 0;
    std::size_t j = k + 1;
    while (j < OPTIONS.size() && OPTIONS[j] >= '0' && OPTIONS[j] <= '9' && n < 1000) n = n * 10 + (OPTIONS[j++] - '0');
    if (j > k + 1) height = n;
  }
  // A refused request leaves the font height chosen earlier. Digit reading stops once the number
  // reaches 1000, so a long run of digits cannot overflow and is refused here.
  if (!w.fonts_registered || height < 1 || height > 255) {
    w.status = -1;
    return -1;
  }
  w.font_height = height;
  w.status = 0;
  return 0;
}

int glyph_width(int height) {
  // Three quarters of the height, rounded: 8 gives 6, and 10 gives 7.5, hence 8. The minimum of 1
  // keeps the divisor in OUTGTEXT from being zero.
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * CELL_UNITS_ACROSS / CELL_UNITS_DOWN)));
}

void OUTGTEXT(std::string_view TEXT) {
  GraphicsWindow& w = WINDOW;
  w.status = 0;
  if (w.font_height < 1) return;
  const int h = w.font_height, cw = glyph_width(h);
  // Recorded before px moves on, so the entry holds the text's starting corner. The whole text is
  // kept, even where the viewport clips its pixels.
  w.texts.push_back(PictureText{w.px, w.py, h, w.colour, std::string(TEXT)});
  for (std::size_t k = 0; k < TEXT.size(); ++k) {
    const unsigned char ch = static_cast<unsigned char>(TEXT[k]);
    // The cell follows from the character's index, so blanks and characters outside the font take
    // up a cell although they draw nothing.
    const long long left = static_cast<long long>(w.px) + static_cast<long long>(k) * cw;
    if (ch <= ' ' || ch > '~') continue;
    const std::uint8_t* glyph = FONT[ch - ' '];
    for (int y = 0; y < h; ++y) {
      // Each pixel takes the font row its cell position falls in. At height 16, y = 0 and 1 both
      // show row 0, while 14 and 15 fall in the spare row 7 and stay empty.
      const int row = y * CELL_UNITS_DOWN / h;
      if (row >= GLYPH_ROWS) continue;
      for (int x = 0; x < cw; ++x) {
        const int col = x * CELL_UNITS_ACROSS / cw;
        if (col >= GLYPH_COLUMNS) continue;
        if (glyph[row] & (0x10 >> col)) plot(w, left + x, static_cast<long long>(w.py) + y, true);
      }
    }
  }
  const long long advanced = static_cast<long long>(w.px) + static_cast<long long>(TEXT.size()) * cw;
  w.px = static_cast<int>(std::clamp<long long>(advanced, -PIXEL_LIMIT, PIXEL_LIMIT));
  // Undoes the mapping of to_px so that the world position agrees with the new px; wy is unchanged
  // because text advances only across. In a viewport one pixel wide there is nothing to divide by,
  // and wx stays.
  if (w.vx2 != w.vx1) {
    w.wx = w.wx1 + (w.px - w.vx1) * (w.wx2 - w.wx1) / static_cast<double>(w.vx2 - w.vx1);
  }
}

namespace {

constexpr int BMP_FILE_HEADER = 14;
constexpr int BMP_INFO_HEADER = 40;
constexpr int BMP_TABLE = 16 * 4;
constexpr int BMP_PIXELS_PER_METRE = 3780;  // 96 dots an inch

// Appends the low byte first, as the BMP format requires, whatever the byte order of the machine:
// 0x1234 becomes 34 12.
void put16(std::string& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

}  // namespace

int SAVEIMAGE(const std::string& FILE, int ULX, int ULY, int LRX, int LRY) {
  return SAVEIMAGE(resolve_name(FILE), ULX, ULY, LRX, LRY);
}

int SAVEIMAGE(ResolvedName LOOK, int ULX, int ULY, int LRX, int LRY) {
  // Copied out now because LOOK is moved into write_whole below, while the name is still needed
  // before that.
  const std::string FILE = LOOK.name();
  GraphicsWindow& w = WINDOW;
  auto done = [&](int s) {
    w.status = s;
    return s;
  };
  if (w.faults.save_fails) {
    // This bypasses done() because the returned value and the recorded status are allowed to
    // differ here.
    w.status = w.faults.save_status;
    return -1;
  }
  if (LRX < ULX || LRY < ULY) return done(-4);
  const int x1 = std::max(ULX, 0), y1 = std::max(ULY, 0);
  const int x2 = std::min(LRX, w.width - 1), y2 = std::min(LRY, w.height - 1);
  if (x2 < x1 || y2 < y1) return done(-4);
  // Remembered now but reported only after a successful write; a failure code takes precedence
  // over 2.
  const bool clipped = x1 != ULX || y1 != ULY || x2 != LRX || y2 != LRY;
  const std::uint32_t width = static_cast<std::uint32_t>(x2 - x1 + 1), height = static_cast<std::uint32_t>(y2 - y1 + 1);
  // Rounds the row up to a multiple of 4 bytes: a width of 5 gives 8, so three zero bytes follow
  // each row.
  const std::uint32_t row_size = (width + 3) & ~3u;
  const std::uint32_t image = row_size * height;
  // 14 + 40 + 64 = 118 bytes come before the first pixel; the fields and table written below must
  // add up to exactly this.
  const std::uint32_t offset = BMP_FILE_HEADER + BMP_INFO_HEADER + BMP_TABLE;
  std::string b;
  b.reserve(offset + image);
  b += "BM";
  put32(b, offset + image);
  put32(b, 0);  // two reserved words
  put32(b, offset);
  put32(b, BMP_INFO_HEADER);
  put32(b, width);
  put32(b, height);  // positive: rows bottom-up
  put16(b, 1);       // planes
  put16(b, 8);       // bits a pixel
  put32(b, 0);       // no compression
  put32(b, image);
  put32(b, BMP_PIXELS_PER_METRE);
  put32(b, BMP_PIXELS_PER_METRE);
  put32(b, 16);  // colours in the table
  put32(b, 0);   // all of them important
  // BMP table entries run blue, green, red and a zero byte, the reverse of the order in Rgb.
  for (const Rgb& c : PALETTE) {
    b += static_cast<char>(c.b);
    b += static_cast<char>(c.g);
    b += static_cast<char>(c.r);
    b += '\0';
  }
  for (int y = y2; y >= y1; --y) {
    for (int x = x1; x <= x2; ++x) b += static_cast<char>(w.pixel(x, y));
    b.append(row_size - width, '\0');
  }
  // Written as every file of the program is: whole under a temporary name
  // that takes the file's name only once written, so that a full disk
  // leaves no cut bitmap under the name.
  w.written = WriteReport{};
  // Set before the folder check so that the report names the file even if nothing gets written.
  // The earlier returns for a bad rectangle leave the previous report in place.
  w.written.name = FILE;
  if (!folder_problem(FILE).empty()) return done(-16);
  w.written = write_whole(std::move(LOOK), [&](std::ostream& out) { out.write(b.data(), static_cast<std::streamsize>(b.size())); });
  // Only a completed write gives 0 or 2, and only NotWritten gives -17; the other outcomes fall
  // through to -16. Leaving out a default lets a compiler's switch warnings point to an outcome
  // added later.
  switch (w.written.done) {
    case WholeWrite::Done:
      return done(clipped ? 2 : 0);
    case WholeWrite::NotWritten:
      return done(-17);
    case WholeWrite::NotRenamed:
    case WholeWrite::BackupOnly:
    case WholeWrite::NotAFile:
    case WholeWrite::OwnBackup:
    case WholeWrite::Changed:
    case WholeWrite::Moved:
    case WholeWrite::BackupChanged:
    case WholeWrite::ForeignLink:
    case WholeWrite::NoPrivateFolder:
    case WholeWrite::ReadUnknown:
    case WholeWrite::BackupNotAFile:
      break;
  }
  return done(-16);
}

// Reading the status does not clear it. SETLINESTYLE and DISPLAYCURSOR do not set it, so after
// them it still describes an earlier call.
int GRSTATUS() { return WINDOW.status; }

}  // namespace kebo
