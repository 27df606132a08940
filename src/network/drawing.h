// Network drawing: pictures of one network on the graphics window (a frame,
// a title, labels, ties with arrowheads, a second network dashed, node dots),
// the switch into and out of a picture, and bitmap saving.
//
// A picture: GRAPHICSMODE, CLEARSCREEN, DRAWLINES (or the caller's own
// viewport, world window, frame, DRAWDOTS and DRAWMAT), optionally
// DO_CAPTURE, then ENDPROGRAM, which shows the picture on a terminal, waits
// for Enter and gives the dialogue back.
//
// Positions: POSMAT is 2 x LD, POSMAT(2, i) the x and POSMAT(1, i) the y of
// node i on 0..100. Ties: a matrix of LD rows (the first N used) by N
// columns; cell (i, j) above 0 is a tie from node i to node j.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace kebo {

// Palette indices of the pictures.
constexpr int FRAME_COLOUR = 2;   // frame and the first network's ties
constexpr int SECOND_COLOUR = 4;  // the second network's ties
constexpr int LABEL_COLOUR = 14;  // title, axis names and labels
constexpr int UNUSED_DOT_COLOUR = 10;

// The label font and the tie shortening SIZE (world units) for N nodes:
// below 5 "h28" 3.0; 5-9 "h22" 2.5; 10-14 "h18" 2.0; 15-21 "h15" 1.5;
// 22-34 "h12" 1.0; 35 and more "h10" 0.5.
struct LabelFont {
  const char* font;
  double size;
};
LabelFont label_font(int N);

// DRAWLINES(POSMAT, NAMES, MATRIX, N, IERR, TITLE, ARROWLEN, ARROWWID, LD,
// TENTH, SHOWAXES, XNAME, YNAME, MATRIX2, SHOW2): one complete picture on the
// viewport (20, 0)-(XPIXELS, YPIXELS - 20) of SCREEN with the world 0..100, y
// upward: the frame in colour 2; the font file is registered (on failure
// "ERROR--can't find fonts." to the screen and the log, IERR set, nothing
// more drawn); TITLE (12 characters) in "h18" at (5, 10); with SHOWAXES the
// axis names (8 characters) in "h12" at (40, 5) and (5, 50); each node's
// 12-character name (NAMES, one per node) in the label font at
// (x - SIZE/2.5, y), x above 95 taken as 90; the ties of MATRIX solid in
// colour 2 and, with SHOW2, those of MATRIX2 dashed in colour 4. IERR is
// otherwise left alone; TENTH is not used.
void DRAWLINES(const int* POSMAT, std::span<const std::string> NAMES, const int* MATRIX, int N, bool& IERR,
               std::string_view TITLE, double ARROWLEN, double ARROWWID, int LD, int TENTH, bool SHOWAXES,
               std::string_view XNAME, std::string_view YNAME, const int* MATRIX2, bool SHOW2);

// DRAWMAT(MATRIX, N, POSMAT, COLOR, ARROWWID, ARROWLEN, LD, DASHED, SIZE,
// DOTS, DOTCOLOR): the ties of MATRIX (LD rows) between the nodes at POSMAT,
// one line for each pair i < j tied either way, shortened by SIZE at both ends
// (solid, or dashes of 3 world units with gaps of 3 from 2*SIZE on, the first
// always drawn, stopping about SIZE short of the far end); an arrowhead
// (a closed triangle with sides ARROWLEN long at ARROWWID degrees to the tie)
// at the receiving end of each direction tied. With DOTS every node gets a
// dot of radius sqrt(100/N)/5 in DOTCOLOR, drawn before its ties with later
// nodes.
void DRAWMAT(const int* MATRIX, int N, const int* POSMAT, int COLOR, double ARROWWID, double ARROWLEN, int LD,
             bool DASHED, double SIZE, bool DOTS, int DOTCOLOR);

// DRAWDOTS(POSMAT, N, LD, COLOR): every node as a filled dot of radius
// sqrt(100/N)/5 in COLOR.
void DRAWDOTS(const int* POSMAT, int N, int LD, int COLOR);

// GRAPHICSMODE(IERR, CELL1, CELL2, XMAX, YMAX): prepares the window for a
// picture. With IERR set on entry the window's size is read: XMAX and YMAX
// receive its highest pixel indices and IERR is cleared, or, when it cannot
// be read, "Error:  cannot set graphics mode" goes to the screen and IERR
// stays set. With IERR clear nothing is read. The text cursor goes off when
// IERR ends clear. CELL1 and CELL2 are not used.
void GRAPHICSMODE(bool& IERR, std::int16_t& CELL1, std::int16_t& CELL2, std::int16_t& XMAX, std::int16_t& YMAX);

// ENDPROGRAM(WAIT, NAME, VERSION, KEEP, WC): ends a picture. With WAIT the
// picture is shown on a terminal and one typed line is read and dropped (no
// prompt). Without KEEP the text rows and columns of WC become -1 and its mode
// 128. WC's title becomes NAME (4 characters), a blank and VERSION as F4.2
// ("KEBO 2.54"), and WC is applied: each refusal logs "At least one
// setwindowconfig failure....", and after the 100th error 249 is reported and
// the cursor stays off; otherwise the cursor goes on. The picture view is
// left in any case.
void ENDPROGRAM(bool WAIT, std::string_view NAME, double VERSION, bool KEEP, WindowConfig& WC);

// DO_CAPTURE(NAME, X1, Y1, X2, Y2): saves the pixel rectangle as a bitmap
// under a unique time-stamped name with NAME (8 characters) as its leading
// word and the extension "bmp"; when no free name can be made, nothing is
// saved. A failed save reports one of the errors 240 to 248 by the window's
// status: -16 241, -17 242, -10 243, -9 244, -8 245, 1 246, 2 247, -4 248,
// any other 240.
void DO_CAPTURE(std::string_view NAME, int X1, int Y1, int X2, int Y2);

// DRAWGRID(): a dotted 10 x 10 grid over the world window, with its frame.
void DRAWGRID();

// NEWX(V), NEWY(V): a coordinate on 0..1000 as a pixel index,
// trunc(XPIXELS/1000 * V + 0.5) (YPIXELS for NEWY) in single precision.
std::int16_t NEWX(std::int16_t V);
std::int16_t NEWY(std::int16_t V);

}  // namespace kebo
