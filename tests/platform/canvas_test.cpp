#include "platform/canvas.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

// The 640 x 480 window with the pictures' viewport (20, 0)-(639, 459) and the
// world 0..100 with y upward: px = 20 + round(wx * 6.19), py = 459 - round(wy * 4.59).
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WINDOW.reset(640, 480);
    SETVIEWPORT(20, 0, 639, 459);
    SETWINDOW(true, 0, 0, 100, 100);
  }
  void TearDown() override { WINDOW.reset(); }
  static void line(double x1, double y1, double x2, double y2) {
    double px, py;
    MOVETO_W(x1, y1, px, py);
    LINETO_W(x2, y2);
  }
};

TEST_F(CanvasTest, WorldPointsGoToPixelsByTheRule) {
  struct Case {
    double w;
    int px, py;  // by hand
  } cases[] = {
      {0, 20, 459},    {100, 639, 0}, {50, 330, 229},  // 309.5 rounds up to 310; 229.5 to 230
      {10, 82, 413},                                   // 61.9 -> 62; 45.9 -> 46
      {-10, -42, 505},                                 // outside the viewport, still mapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(WINDOW.to_px(c.w), c.px);
    EXPECT_EQ(WINDOW.to_py(c.w), c.py);
  }
}

TEST_F(CanvasTest, FrameAndLinesStayInTheViewport) {
  SETCOLOR(2);
  RECTANGLE_W(GBORDER, 0, 0, 100, 100);
  SETCOLOR(4);
  line(-50, 50, 150, 50);  // across the whole window at py 229
  line(50, -10, 50, 10);   // from below the viewport up to py 413
  struct Point {
    int x, y, colour;
  } points[] = {
      {20, 459, 2},
      {639, 459, 2},
      {20, 0, 2},
      {639, 0, 2},
      {331, 459, 2},
      {330, 459, 4},
      {20, 300, 2},
      {639, 1, 2},
      {21, 458, 0},
      {330, 300, 0},
      {21, 229, 4},
      {638, 229, 4},
      {20, 229, 4},  // the red line crosses
                     // the frame's column
      {330, 413, 4},
      {330, 458, 4},
      {330, 412, 0},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(WINDOW.pixel(p.x, p.y), p.colour);
  }
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(WINDOW.pixel(x, y), 0) << x << "," << y;
  }
  for (int y = 460; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(WINDOW.pixel(x, y), 0) << x << "," << y;
  }
}

TEST_F(CanvasTest, FilledEllipseSetsThePixelsWhoseCentresLieInside) {
  // A dot of radius sqrt(10)/5 = 0.6325 about (50, 50): its box goes to the
  // pixels 326..333 across (305.59 -> 306, 313.41 -> 313) and 227..232 down
  // (226.60 -> 227, 232.40 -> 232): centre (329.5, 229.5), half-axes 3.5 and
  // 2.5. Rows 227 and 232 lie on the rim, where only a pixel at dx 0 would
  // count; rows 228..231 hold dx up to 2.5 (3.5 fails).
  const double r = std::sqrt(10.0) / 5.0;
  SETCOLOR(3);
  ELLIPSE_W(GFILLINTERIOR, 50 - r, 50 - r, 50 + r, 50 + r);
  for (int y = 224; y <= 235; ++y) {
    for (int x = 322; x <= 337; ++x) {
      const bool inside = x >= 327 && x <= 332 && y >= 228 && y <= 231;
      ASSERT_EQ(WINDOW.pixel(x, y), inside ? 3 : 0) << x << "," << y;
    }
  }
  // A box smaller than a pixel still sets its centre.
  WINDOW.reset(640, 480);
  SetUp();
  ELLIPSE_W(GFILLINTERIOR, 9.99, 9.99, 10.01, 10.01);
  int set = 0;
  for (int y = 400; y < 430; ++y) {
    for (int x = 70; x < 95; ++x) set += WINDOW.pixel(x, y) != 0;
  }
  EXPECT_EQ(set, 1);
  EXPECT_EQ(WINDOW.pixel(82, 413), 15);
}

TEST_F(CanvasTest, TextInTheBuiltInFontFromItsUpperLeftCorner) {
  EXPECT_EQ(SETFONT("h8"), -1) << "no font before registering";
  EXPECT_EQ(REGISTERFONTS("helvb.fon"), 1);
  struct Case {
    const char* option;
    int height, width;  // width = round(height * 6 / 8)
  } fonts[] = {{"h28", 28, 21}, {"h22", 22, 17}, {"h18", 18, 14}, {"h15", 15, 11}, {"h12", 12, 9}, {"h10", 10, 8}};
  for (const Case& f : fonts) {
    SCOPED_TRACE(f.option);
    EXPECT_EQ(SETFONT(f.option), 0);
    EXPECT_EQ(WINDOW.font_height, f.height);
    EXPECT_EQ(glyph_width(f.height), f.width);
  }
  EXPECT_EQ(SETFONT("x"), -1);
  // At h16 each unit of the 6 x 8 cell is 2 x 2 pixels. "A" has the rows
  // .###. / #...# / ... so its top row lights columns 2..7 of the cell on rows
  // 0 and 1, its second row columns 0..1 and 8..9 on rows 2 and 3.
  SETFONT("h16");
  SETCOLOR(14);
  double px, py;
  MOVETO_W(50, 50, px, py);  // pixel (330, 229)
  OUTGTEXT("A A");
  for (int x = 326; x < 370; ++x) {
    const int c = x - 330;
    const bool top = (c >= 2 && c <= 7) || (c >= 26 && c <= 31);
    EXPECT_EQ(WINDOW.pixel(x, 229), top ? 14 : 0) << x;
    EXPECT_EQ(WINDOW.pixel(x, 230), top ? 14 : 0) << x;
    const bool second = c == 0 || c == 1 || c == 8 || c == 9 || c == 24 || c == 25 || c == 32 || c == 33;
    EXPECT_EQ(WINDOW.pixel(x, 231), second ? 14 : 0) << x;
  }
  EXPECT_EQ(WINDOW.pixel(331, 228), 0);
  EXPECT_EQ(WINDOW.px, 330 + 3 * 12);  // the position moves on by the text's width
  ASSERT_EQ(WINDOW.texts.size(), 1u);
  EXPECT_EQ(WINDOW.texts[0].x, 330);
  EXPECT_EQ(WINDOW.texts[0].y, 229);
  EXPECT_EQ(WINDOW.texts[0].height, 16);
  EXPECT_EQ(WINDOW.texts[0].colour, 14);
  EXPECT_EQ(WINDOW.texts[0].text, "A A");
  EXPECT_EQ(WINDOW.shapes[229 * 640 + 332], 0) << "texts stay out of the shapes";
  CLEARSCREEN(0);
  EXPECT_TRUE(WINDOW.texts.empty());
  EXPECT_EQ(WINDOW.pixel(332, 229), 0);
}

TEST_F(CanvasTest, LineStyleMaskRunsFromItsTopBit) {
  SETVIEWPORT(0, 0, 639, 479);  // world = pixels
  SETLINESTYLE(0x1111);
  line(0, 0, 15, 0);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(WINDOW.pixel(x, 0), x % 4 == 3 ? 15 : 0) << x;
}

TEST_F(CanvasTest, WindowConfigurationAndItsFailures) {
  if (!screen_is_terminal()) {
    WINDOW.reset();
    EXPECT_EQ(WINDOW.width, 640) << "without a terminal the window is 640 x 480";
    EXPECT_EQ(WINDOW.height, 480);
    SetUp();
  }
  WindowConfig wc;
  ASSERT_TRUE(GETWINDOWCONFIG(wc));
  EXPECT_EQ(wc.numxpixels, 640);
  EXPECT_EQ(wc.numypixels, 480);
  EXPECT_EQ(wc.numtextrows, 30);
  EXPECT_EQ(wc.numtextcols, 80);
  wc.numtextrows = -1;
  wc.numtextcols = -1;
  wc.mode = 128;
  wc.title = "KEBO 2.54";
  WINDOW.faults.config_refusals = 2;
  EXPECT_FALSE(SETWINDOWCONFIG(wc));
  EXPECT_FALSE(SETWINDOWCONFIG(wc));
  EXPECT_TRUE(SETWINDOWCONFIG(wc));
  WindowConfig now;
  GETWINDOWCONFIG(now);
  EXPECT_EQ(now.numtextrows, 30) << "-1 keeps the window's own rows";
  EXPECT_EQ(now.mode, 128);
  EXPECT_EQ(now.title, "KEBO 2.54");
  WINDOW.faults.config_unreadable = true;
  EXPECT_FALSE(GETWINDOWCONFIG(now));
  WINDOW.faults.fonts_missing = true;
  EXPECT_LT(REGISTERFONTS("helvb.fon"), 0);
}

// --- Bitmaps ---

using testing::text_of;

std::string le32(unsigned v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// A 10 x 6 window, world = pixels: a green pixel at (1, 1), a red line on
// row 3 from column 2 to 5, a yellow pixel at (5, 2).
void small_picture() {
  WINDOW.reset(10, 6);
  double px, py;
  SETCOLOR(2);
  MOVETO_W(1, 1, px, py);
  LINETO_W(1, 1);
  SETCOLOR(4);
  MOVETO_W(2, 3, px, py);
  LINETO_W(5, 3);
  SETCOLOR(14);
  MOVETO_W(5, 2, px, py);
  LINETO_W(5, 2);
}

TEST(CanvasBitmap, HeaderTableAndRowsBottomUp) {
  testing::TempFolder folder("canvas");
  small_picture();
  ASSERT_EQ(SAVEIMAGE("pic.bmp", 1, 1, 5, 3), 0);
  EXPECT_EQ(GRSTATUS(), 0);
  const std::string b = text_of("pic.bmp");
  // 5 x 3 pixels, rows of 8 bytes: 24 bytes after 14 + 40 + 64 = 118.
  std::string header = "BM" + le32(142) + le32(0) + le32(118) + le32(40) + le32(5) + le32(3) +
                       std::string("\x01\x00\x08\x00", 4) + le32(0) + le32(24) + le32(3780) + le32(3780) + le32(16) +
                       le32(0);
  ASSERT_EQ(b.size(), 142u);
  EXPECT_EQ(b.substr(0, 54), header);
  EXPECT_EQ(b.substr(54, 4), std::string("\x00\x00\x00\x00", 4));           // 0 black
  EXPECT_EQ(b.substr(54 + 2 * 4, 4), std::string("\x00\xAA\x00\x00", 4));   // 2 green
  EXPECT_EQ(b.substr(54 + 4 * 4, 4), std::string("\x00\x00\xAA\x00", 4));   // 4 red (blue, green, red)
  EXPECT_EQ(b.substr(54 + 14 * 4, 4), std::string("\x55\xFF\xFF\x00", 4));  // 14 yellow
  // Bottom row first: window row 3, then 2, then 1; columns 1..5 and 3 pad bytes.
  EXPECT_EQ(b.substr(118, 8), std::string("\x00\x04\x04\x04\x04\x00\x00\x00", 8));
  EXPECT_EQ(b.substr(126, 8), std::string("\x00\x00\x00\x00\x0E\x00\x00\x00", 8));
  EXPECT_EQ(b.substr(134, 8), std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8));
}

TEST(CanvasBitmap, AnIndependentDecoderSeesThePaletteColours) {
  if (std::system("command -v bmptopnm >/dev/null 2>&1") != 0) GTEST_SKIP() << "bmptopnm (netpbm) is not installed";
  testing::TempFolder folder("canvas");
  small_picture();
  ASSERT_EQ(SAVEIMAGE("pic.bmp", 1, 1, 5, 3), 0);
  ASSERT_EQ(std::system("bmptopnm pic.bmp > pic.ppm 2>/dev/null"), 0);
  std::istringstream in(text_of("pic.ppm"));
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(w, 5);
  ASSERT_EQ(h, 3);
  ASSERT_EQ(maxval, 255);
  std::string rgb(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(rgb.size(), 45u);
  auto at = [&](int x, int y) {  // capture coordinates, top row 0
    const std::size_t k = static_cast<std::size_t>(3 * (y * 5 + x));
    return std::vector<int>{static_cast<unsigned char>(rgb[k]), static_cast<unsigned char>(rgb[k + 1]),
                            static_cast<unsigned char>(rgb[k + 2])};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{0x00, 0xAA, 0x00}));  // window (1, 1)
  EXPECT_EQ(at(1, 2), (std::vector<int>{0xAA, 0x00, 0x00}));  // window (2, 3)
  EXPECT_EQ(at(4, 2), (std::vector<int>{0xAA, 0x00, 0x00}));  // window (5, 3)
  EXPECT_EQ(at(4, 1), (std::vector<int>{0xFF, 0xFF, 0x55}));  // window (5, 2)
  EXPECT_EQ(at(2, 1), (std::vector<int>{0, 0, 0}));
}

TEST(CanvasBitmap, Statuses) {
  testing::TempFolder folder("canvas");
  small_picture();
  struct Case {
    const char* name;
    std::string file;
    int x1, y1, x2, y2;
    int result;
  } cases[] = {
      {"inverted", "a.bmp", 5, 1, 1, 3, -4},
      {"outside the window", "b.bmp", 20, 20, 30, 30, -4},
      {"cut to the window", "c.bmp", 5, 3, 20, 20, 2},
      {"not created", "no/such/folder/d.bmp", 0, 0, 4, 4, -16},
      {"a device is never written through", "/dev/full", 0, 0, 4, 4, -16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file == "/dev/full" && !std::filesystem::exists("/dev/full")) continue;
    EXPECT_EQ(SAVEIMAGE(c.file, c.x1, c.y1, c.x2, c.y2), c.result);
    EXPECT_EQ(GRSTATUS(), c.result);
  }
  // The cut rectangle holds columns 5..9 of rows 3..5: 5 x 3 pixels.
  EXPECT_EQ(text_of("c.bmp").size(), 118u + 8u * 3u);
  WINDOW.faults.save_fails = true;
  WINDOW.faults.save_status = 3;
  EXPECT_LT(SAVEIMAGE("e.bmp", 0, 0, 4, 4), 0);
  EXPECT_EQ(GRSTATUS(), 3);
  EXPECT_FALSE(std::filesystem::exists("e.bmp"));
  WINDOW.reset();
}

// A bitmap whose write fails part way (a file-size limit stands for a full
// disk) leaves no cut file: a new name stays unused, an older file of that
// name keeps its bytes, and no temporary file stays beside them.
TEST(CanvasBitmap, AWriteCutShortLeavesNoCutFile) {
  testing::TempFolder folder("canvas");
  small_picture();
  std::ofstream("old.bmp") << "an older picture\n";
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 100;  // below the 158 bytes of the 5 x 5 picture (118 + 8 x 5, by hand)
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int fresh = SAVEIMAGE("new.bmp", 0, 0, 4, 4);
  const int fresh_status = GRSTATUS();
  const int older = SAVEIMAGE("old.bmp", 0, 0, 4, 4);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(fresh, -17);
  EXPECT_EQ(fresh_status, -17);
  EXPECT_EQ(older, -17);
  EXPECT_FALSE(std::filesystem::exists("new.bmp"));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"old.bmp"});
  EXPECT_EQ(text_of("old.bmp"), "an older picture\n");
  // Without the limit the same picture is written whole: 158 bytes.
  EXPECT_EQ(SAVEIMAGE("new.bmp", 0, 0, 4, 4), 0);
  EXPECT_EQ(text_of("new.bmp").size(), 158u);
  WINDOW.reset();
}

}  // namespace
}  // namespace kebo
