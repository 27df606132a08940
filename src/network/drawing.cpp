/*
 * Draws networks in a world window of 0..100 each way, and handles the window's preparation,
 * restoration and bitmap saving around the picture. DRAWLINES sets up its own viewport and world
 * window and hands the ties to DRAWMAT, whereas DRAWMAT, DRAWDOTS and DRAWGRID draw on whatever
 * surface is current, so their caller must set it first. Colour stays set between calls, which is
 * why each of these routines selects its own before drawing. Node positions are read with x in row
 * 2 and y in row 1.
 */
#include "network/drawing.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "console/messages.h"
#include "data/output_name.h"
#include "matrix/view.h"
#include "network/screeninfo.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/terminal.h"
#include "platform/text_tokens.h"
#include "platform/files/write_outcome.h"

namespace kebo {

namespace {

constexpr int LEFT_STRIP = 20;    // pixels left of the drawing viewport
constexpr int BOTTOM_STRIP = 20;  // pixels below it
constexpr double DASH = 3.0;      // world units of a dash, and of a gap
constexpr int CONFIG_ATTEMPTS = 100;
constexpr int TITLE_WIDTH = 80;
constexpr const char* FONT_FILE = "helvb.fon";

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// px and py only take what MOVETO_W hands back; no caller needs it.
void move_to(double x, double y) {
  double px, py;
  MOVETO_W(x, y, px, py);
}

void segment(double x1, double y1, double x2, double y2) {
  move_to(x1, y1);
  LINETO_W(x2, y2);
}

void dot(double x, double y, double r) { ELLIPSE_W(GFILLINTERIOR, x - r, y - r, x + r, y + r); }

// The radius shrinks with the root of N, so the dots together cover the same area whatever N is: 4
// nodes give 1.0, 100 nodes give 0.2. N must be above 0.
double dot_radius(int N) { return std::sqrt(100.0 / N) / 5.0; }

// The pictures' viewport and world window.
void picture_surface() {
  SETVIEWPORT(LEFT_STRIP, 0, SCREEN.XPIXELS, SCREEN.YPIXELS - BOTTOM_STRIP);
  SETWINDOW(true, 0.0, 0.0, 100.0, 100.0);
}

}  // namespace

// DRAWLINES uses the size twice, to shift a label left of its node and to keep the tie ends clear
// of it, so changing a row moves both.
LabelFont label_font(int N) {
  if (N < 5) return {"h28", 3.0};
  if (N < 10) return {"h22", 2.5};
  if (N < 15) return {"h18", 2.0};
  if (N < 22) return {"h15", 1.5};
  if (N < 35) return {"h12", 1.0};
  return {"h10", 0.5};
}

void DRAWLINES(const int* POSMAT, std::span<const std::string> NAMES, const int* MATRIX, int N, bool& IERR,
               std::string_view TITLE, double ARROWLEN, double ARROWWID, int LD, int TENTH, bool SHOWAXES,
               std::string_view XNAME, std::string_view YNAME, const int* MATRIX2, bool SHOW2) {
  (void)TENTH;
  picture_surface();
  SETCOLOR(FRAME_COLOUR);
  RECTANGLE_W(GBORDER, 0.0, 0.0, 100.0, 100.0);
  // The frame is already drawn here, so a failure leaves an empty frame on the window.
  if (REGISTERFONTS(FONT_FILE) < 0) {
    con().both(free_form("ERROR--can't find fonts."));
    IERR = true;
    return;
  }
  SETFONT("h18");
  move_to(5.0, 10.0);
  SETCOLOR(LABEL_COLOUR);
  OUTGTEXT(padded(TITLE, 12));
  if (SHOWAXES) {
    SETFONT("h12");
    move_to(40.0, 5.0);
    OUTGTEXT(padded(XNAME, 8));
    move_to(5.0, 50.0);
    OUTGTEXT(padded(YNAME, 8));
  }
  const LabelFont label = label_font(N);
  SETFONT(label.font);
  MatrixView<const int> pos(POSMAT, 2, 2, N);
  for (int i = 1; i <= N; ++i) {
    double x = pos(2, i);
    // Only the label moves; DRAWMAT reads POSMAT itself, so the ties still run to the true
    // position.
    if (x > 95.0) x = 90.0;
    SETCOLOR(LABEL_COLOUR);
    // Size 3.0 shifts the label 1.2 units to the left.
    move_to(x - label.size / 2.5, pos(1, i));
    // A node beyond the end of NAMES gets a blank label instead of an access past the span.
    OUTGTEXT(padded(static_cast<std::size_t>(i) <= NAMES.size() ? std::string_view(NAMES[i - 1]) : "", 12));
  }
  DRAWMAT(MATRIX, N, POSMAT, FRAME_COLOUR, ARROWWID, ARROWLEN, LD, /*DASHED=*/false, label.size, /*DOTS=*/false,
          UNUSED_DOT_COLOUR);
  if (SHOW2) {
    // Drawn after the solid ties, so where both networks tie a pair the first colour shows through
    // the gaps.
    DRAWMAT(MATRIX2, N, POSMAT, SECOND_COLOUR, ARROWWID, ARROWLEN, LD, /*DASHED=*/true, label.size,
            /*DOTS=*/false, UNUSED_DOT_COLOUR);
  }
}

void DRAWMAT(const int* MATRIX, int N, const int* POSMAT, int COLOR, double ARROWWID, double ARROWLEN, int LD,
             bool DASHED, double SIZE, bool DOTS, int DOTCOLOR) {
  MatrixView<const int> m(MATRIX, LD, N, N);
  MatrixView<const int> pos(POSMAT, 2, 2, N);
  // Guards the division in dot_radius; with N of 0 the loop below does not run.
  const double r = N > 0 ? dot_radius(N) : 0.0;
  for (int i = 1; i <= N; ++i) {
    const double xi = pos(2, i), yi = pos(1, i);
    if (DOTS) {
      SETCOLOR(DOTCOLOR);
      dot(xi, yi, r);
    }
    // Has to be set again for each node, since its dot may have changed the colour.
    SETCOLOR(COLOR);
    for (int j = i + 1; j <= N; ++j) {
      const bool to_j = m(i, j) > 0, to_i = m(j, i) > 0;
      if (!to_j && !to_i) continue;
      const double xj = pos(2, j), yj = pos(1, j);
      // Equal x would divide by zero. Positions are integers, so a y difference is at least 1 and
      // the substitute slope at least 100, within 0.6 degrees of vertical. Its sign is reversed
      // because SX is 1 here, which makes uy point from i to j.
      const double s = xi == xj ? 100.0 * (yi - yj) : (yj - yi) / (xj - xi);
      const double SX = xi < xj ? -1.0 : 1.0;
      const double SY = yi < yj ? -1.0 : 1.0;
      const double theta = std::atan(s);  // in radians; ARROWWID comes in degrees
      // Unit vector from i to j. atan only covers -90 to 90 degrees, so SX supplies the side. From
      // (10, 10) to (40, 50) the slope is 4/3 and the vector (0.6, 0.8); with SIZE 2 the line runs
      // from (11.2, 11.6) to (38.8, 48.4).
      const double ux = -SX * std::cos(theta), uy = -SX * std::sin(theta);
      const double Sx = xi + SIZE * ux, Sy = yi + SIZE * uy;
      const double Ex = xj - SIZE * ux, Ey = yj - SIZE * uy;
      if (!DASHED) {
        segment(Sx, Sy, Ex, Ey);
      } else {
        double Dx = xi + 2.0 * SIZE * ux, Dy = yi + 2.0 * SIZE * uy;
        // The end test uses the axis with the larger difference, because the step along the other
        // one can be zero and would never reach the end.
        const bool along_x = std::fabs(xj - xi) > std::fabs(yj - yi);
        for (;;) {
          segment(Dx, Dy, Dx + DASH * ux, Dy + DASH * uy);
          Dx += 2.0 * DASH * ux;
          Dy += 2.0 * DASH * uy;
          // The comparison turns round with the direction of travel. From (0, 50) to (30, 50) with
          // SIZE 1, Ex is 29 and dashes start at 2, 8, 14, 20 and 26; the next start, 32, is not
          // below 28 and ends the loop.
          const bool more =
              along_x ? (SX > 0 ? Dx > Ex + SIZE : Dx < Ex - SIZE) : (SY > 0 ? Dy > Ey + SIZE : Dy < Ey - SIZE);
          if (!more) break;
        }
      }
      const double w = radians(ARROWWID);
      // Draws the triangle from its tip (tx, ty) through both corners and back. The sign must make
      // the corners lie back along the tie: SX points from j towards i, -SX from i towards j. With
      // ARROWLEN 0 it collapses onto the tip.
      auto head = [&](double tx, double ty, double sign) {
        const double c1x = tx + ARROWLEN * sign * std::cos(theta + w), c1y = ty + ARROWLEN * sign * std::sin(theta + w);
        const double c2x = tx + ARROWLEN * sign * std::cos(theta - w), c2y = ty + ARROWLEN * sign * std::sin(theta - w);
        move_to(tx, ty);
        LINETO_W(c1x, c1y);
        LINETO_W(c2x, c2y);
        LINETO_W(tx, ty);
      };
      if (to_i) head(Sx, Sy, -SX);
      if (to_j) head(Ex, Ey, SX);
    }
  }
}

void DRAWDOTS(const int* POSMAT, int N, int LD, int COLOR) {
  (void)LD;
  // dot_radius divides by N.
  if (N < 1) return;
  MatrixView<const int> pos(POSMAT, 2, 2, N);
  const double r = dot_radius(N);
  SETCOLOR(COLOR);
  for (int i = 1; i <= N; ++i) dot(pos(2, i), pos(1, i), r);
}

void GRAPHICSMODE(bool& IERR, std::int16_t& CELL1, std::int16_t& CELL2, std::int16_t& XMAX, std::int16_t& YMAX) {
  (void)CELL1;
  (void)CELL2;
  if (IERR) {
    WindowConfig wc;
    if (GETWINDOWCONFIG(wc)) {
      XMAX = static_cast<std::int16_t>(wc.numxpixels - 1);
      YMAX = static_cast<std::int16_t>(wc.numypixels - 1);
      IERR = false;
    }
  }
  // Still set only when the size could not be read, since a successful read has cleared it.
  if (IERR) {
    con().screen(free_form("Error:  cannot set graphics mode"));
    return;
  }
  DISPLAYCURSOR(0);
}

void ENDPROGRAM(bool WAIT, std::string_view NAME, double VERSION, bool KEEP, WindowConfig& WC) {
  PictureWait view;  // the picture stays up through the wait and is left at the end
  if (WAIT) {
    show_picture(window_picture());
    con().read_line();
  }
  if (!KEEP) {
    WC.numtextrows = -1;
    WC.numtextcols = -1;
    WC.mode = 128;
  }
  WC.title = padded(padded(NAME, 4) + " " + format_F(VERSION, 4, 2), TITLE_WIDTH);
  bool applied = false;
  // Stops at the first success; a lasting refusal writes 100 log lines before the error is
  // reported.
  for (int attempt = 1; attempt <= CONFIG_ATTEMPTS && !applied; ++attempt) {
    applied = SETWINDOWCONFIG(WC);
    if (!applied) con().log(free_form("At least one setwindowconfig failure...."));
  }
  if (!applied) {
    // ENDPROGRAM has no error argument, so this flag is dropped and the caller learns of the
    // failure from the message alone.
    bool ierr = false;
    ERRMESS(249, ierr);
    return;
  }
  DISPLAYCURSOR(1);
}

// Claims a free name first, then saves the rectangle and reports either the name or the reason for
// failure. The viewport is left on the saved rectangle, so a caller that draws on must set its own
// again.
void DO_CAPTURE(std::string_view NAME, int X1, int Y1, int X2, int Y2) {
  std::string name;
  NameClaim claim;  // held until the bitmap has its name
  ResolvedName look;  // the look that found the name free: the bitmap is written through it
  if (!CLAIMNONLOG(padded(NAME, 8), "bmp", name, claim, &look)) return;
  SETVIEWPORT(X1, Y1, X2, Y2);
  // The look is given away here; the messages below rely on the separate name.
  const int saved = SAVEIMAGE(std::move(look), X1, Y1, X2, Y2);
  if (saved >= 0) {
    con().both(free_form("Bitmap written to " + name + "."));
    for (const std::string& line : given_lines(WINDOW.written)) con().both(free_form(line));
    return;
  }
  // Stays 240 for a status without a case of its own.
  int message = 240;
  switch (GRSTATUS()) {
    case -16:
      message = 241;
      break;
    case -17:
      message = 242;
      break;
    case -10:
      message = 243;
      break;
    case -9:
      message = 244;
      break;
    case -8:
      message = 245;
      break;
    case 1:
      message = 246;
      break;
    case 2:
      message = 247;
      break;
    case -4:
      message = 248;
      break;
    default:
      break;
  }
  bool ierr = false;
  ERRMESS(message, ierr);
  // The file the message is about: no file of that name was made (and where
  // another program changed the name during the write, where the bitmap is).
  WriteReport written = WINDOW.written;
  // The window's last report is used only if it concerns this name and tells of an unfinished
  // write; otherwise a blank report carrying just the name takes its place.
  if (written.name != name || written.done == WholeWrite::Done) {
    written = WriteReport{};
    written.name = name;
  }
  for (const std::string& line : outcome_lines(written, Writer::Bitmap)) con().both(free_form(line));
}

void DRAWGRID() {
  constexpr std::uint16_t DOTTED = 0x1111, SOLID = 0xFFFF;
  SETCOLOR(FRAME_COLOUR);
  RECTANGLE_W(GBORDER, 0.0, 0.0, 100.0, 100.0);
  SETLINESTYLE(DOTTED);
  // Eleven lines each way, at 0, 10 and so on to 100; the outermost fall on the frame.
  for (int k = 0; k <= 10; ++k) segment(10.0 * k, 0.0, 10.0 * k, 100.0);
  for (int k = 0; k <= 10; ++k) segment(0.0, 10.0 * k, 100.0, 10.0 * k);
  // The line style outlasts the call, so without this later ties would come out dotted.
  SETLINESTYLE(SOLID);
}

// Adding 0.5 before the cast, which truncates, rounds to the nearest pixel: with 1024 pixels, 300
// becomes 307.7 and gives 307.
std::int16_t NEWX(std::int16_t V) {
  return static_cast<std::int16_t>(static_cast<float>(SCREEN.XPIXELS) / 1000.0f * static_cast<float>(V) + 0.5f);
}

std::int16_t NEWY(std::int16_t V) {
  return static_cast<std::int16_t>(static_cast<float>(SCREEN.YPIXELS) / 1000.0f * static_cast<float>(V) + 0.5f);
}

}  // namespace kebo
