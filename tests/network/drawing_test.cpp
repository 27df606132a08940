/*
 * Draws small networks and captures them from a 640 x 480 window held in memory, then compares
 * single pixels, recorded texts, console lines and files with values worked out by hand. WINDOW
 * and SCREEN are globals that the fixture sets up and clears around each test, while node
 * positions and tie matrices belong to the fixture object. DRAWLINES goes through a whole picture;
 * the tests that call DRAWMAT, DRAWDOTS or DRAWGRID directly call solid_surface first, so that
 * world points land on the expected pixels. Faults set on WINDOW stand in for failing fonts,
 * configuration calls and saves.
 */
#include "network/drawing.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "network/screeninfo.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "platform/terminal.h"
#include "support/after_look.h"
#include "support/file_text.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo {
namespace {

// The 640 x 480 window; the pictures' viewport is (20, 0)-(639, 459), so a
// world point goes to px = 20 + round(wx * 6.19), py = 459 - round(wy * 4.59).
class DrawingTest : public ::testing::Test {
 protected:
  // SCREEN holds the highest pixel indices, so its values are one less than the window's width and
  // height.
  void SetUp() override {
    WINDOW.reset(640, 480);
    SCREEN.XPIXELS = 639;
    SCREEN.YPIXELS = 479;
  }
  void TearDown() override {
    WINDOW.reset();
    SCREEN.reset();
  }
  // Positions (x, y) of up to 4 nodes and a 4 x 4 tie matrix.
  std::vector<int> pos = std::vector<int>(8, 0);
  // Cell (i, j) is the tie i -> j, stored by columns with 4 rows whatever N is; hence the two 4s
  // handed to DRAWLINES.
  std::vector<int> ties = std::vector<int>(16, 0);
  std::vector<int> ties2 = std::vector<int>(16, 0);
  // Nodes count from 1 and each takes two neighbouring cells, y first and then x: place(2, 60, 50)
  // stores 50 in pos[2] and 60 in pos[3].
  void place(int i, int x, int y) {
    pos[2 * (i - 1)] = y;
    pos[2 * (i - 1) + 1] = x;
  }
  // Only sets a tie; nothing clears one again, so later blocks of the same test still see it.
  void tie(std::vector<int>& m, int i, int j) { m[(i - 1) + 4 * (j - 1)] = 1; }
  // Needed before a direct call of DRAWMAT, DRAWDOTS or DRAWGRID, and again after WINDOW.reset,
  // because the expected pixels assume this viewport and a world of 0..100 with y upward.
  static void solid_surface() {
    SETVIEWPORT(20, 0, 639, 459);
    SETWINDOW(true, 0, 0, 100, 100);
  }
};

// Positions count from the window's top left corner; colour 0 means that nothing was drawn there.
struct Pixel {
  int x, y, colour;
};

// EXPECT rather than ASSERT, so one wrong pixel does not hide the others in the list.
void expect_pixels(std::initializer_list<Pixel> pixels) {
  for (const Pixel& p : pixels) {
    EXPECT_EQ(WINDOW.pixel(p.x, p.y), p.colour) << "pixel " << p.x << "," << p.y;
  }
}

// Both nodes have y = 50, so the lines lie on row 459 - round(229.5) = 229. A line stops SIZE = 3
// short of its nodes, which gives the ends 10 + 3 = 13 and 60 - 3 = 57.
TEST_F(DrawingTest, APictureOfTwoNodesWithASolidAndADashedTie) {
  ScriptConsole console;
  // Node 1 at (10, 50), node 2 at (60, 50); a tie 1 -> 2, and 2 -> 1 in the
  // second network. N = 2: font "h28", SIZE 3; arrows 1.5 long at 20 degrees.
  place(1, 10, 50);
  place(2, 60, 50);
  tie(ties, 1, 2);
  tie(ties2, 2, 1);
  const std::vector<std::string> names = {"ANN", "BOB"};
  bool ierr = false;
  // The last argument asks for the second network too. Its dashes lie over the solid tie, so
  // colour 4 shows where there is a dash and colour 2 in the gaps.
  DRAWLINES(pos.data(), names, ties.data(), 2, ierr, "G3: SALES", 1.5, 20.0, 4, 4, false, "", "", ties2.data(), true);
  EXPECT_FALSE(ierr);
  expect_pixels({
      // The frame.
      {20, 459, 2},
      {639, 459, 2},
      {20, 0, 2},
      {639, 0, 2},
      {300, 459, 2},
      // The solid tie runs from S = (13, 50) to E = (57, 50): pixels 100..373 on row 229.
      {145, 229, 2},
      {373, 229, 2},
      {374, 229, 0},
      {99, 229, 0},
      // Its head at E: corners (57 - 1.5 cos 20, 50 -+ 1.5 sin 20) = (55.59, 49.49 / 50.51)
      // go to (364, 232) and (364, 227); the back side is column 364.
      {364, 227, 2},
      {364, 230, 2},
      {364, 232, 2},
      {364, 233, 0},
      {363, 227, 0},
      // Dashes of the second network from D = 16: 16..19 is pixels 119..138, the
      // gap to 22 (pixel 156) shows the solid tie; the last dash is 52..55.
      {119, 229, 4},
      {138, 229, 4},
      {139, 229, 2},
      {155, 229, 2},
      {156, 229, 4},
      {20 + 322, 229, 4},
      {20 + 340, 229, 4},
      {20 + 341, 229, 2},
      // Its head at S = (13, 50) points at node 1: back side at 14.41 -> pixel 109.
      {109, 227, 4},
      {109, 232, 4},
      {100, 229, 4},
  });
  // The columns left of the viewport and the rows below it must stay background. ASSERT stops at
  // the first stray pixel instead of reporting thousands.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(WINDOW.pixel(x, y), 0) << x << "," << y;
  }
  for (int y = 460; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(WINDOW.pixel(x, y), 0) << x << "," << y;
  }
  // Title at (5, 10) in h18; labels at (x - 3/2.5, y) in h28, 12 characters.
  ASSERT_EQ(WINDOW.texts.size(), 3u);
  // Texts are recorded in drawing order: the title, then one label for each node. With the axis
  // flag false no axis labels come between them.
  const PictureText& title = WINDOW.texts[0];
  // 20 + round(5 * 6.19) = 20 + 31 = 51, and 459 - round(10 * 4.59) = 459 - 46 = 413.
  EXPECT_EQ(title.x, 51);
  EXPECT_EQ(title.y, 413);
  EXPECT_EQ(title.height, 18);
  EXPECT_EQ(title.colour, 14);
  EXPECT_EQ(title.text, "G3: SALES   ");
  EXPECT_EQ(WINDOW.texts[1].x, 74);  // 8.8 * 6.19 = 54.47
  EXPECT_EQ(WINDOW.texts[1].y, 229);
  EXPECT_EQ(WINDOW.texts[1].height, 28);
  EXPECT_EQ(WINDOW.texts[1].text, "ANN         ");
  EXPECT_EQ(WINDOW.texts[2].x, 384);  // 58.8 * 6.19 = 363.97
  EXPECT_EQ(WINDOW.pixel(51 + 4, 413), 14) << "the title is drawn in pixels too";
  EXPECT_EQ(console.screen_text(), "") << "not a terminal: no byte for the picture";
}

// The blocks share one fixture object: the tie 1 -> 2 set in the vertical block is still there for
// the blocks after it, so their order matters.
TEST_F(DrawingTest, EdgeCases) {
  {
    SCOPED_TRACE("font and SIZE by N");
    struct Case {
      int n;
      const char* font;
      double size;
    } cases[] = {{1, "h28", 3.0},  {4, "h28", 3.0},  {5, "h22", 2.5},  {9, "h22", 2.5},
                 {10, "h18", 2.0}, {14, "h18", 2.0}, {15, "h15", 1.5}, {21, "h15", 1.5},
                 {22, "h12", 1.0}, {34, "h12", 1.0}, {35, "h10", 0.5}, {120, "h10", 0.5}};
    // N is tried on either side of each change of font, so a limit that shifts by one is caught: 4
    // still gets h28 and 5 already h22.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.n);
      EXPECT_STREQ(label_font(c.n).font, c.font);
      EXPECT_EQ(label_font(c.n).size, c.size);
    }
  }
  {
    SCOPED_TRACE("a label at x 96 is drawn from 90 - SIZE/2.5, one at 95 from 95 - SIZE/2.5");
    ScriptConsole console;
    place(1, 96, 30);
    place(2, 95, 70);
    bool ierr = false;
    const std::vector<std::string> names = {"A", "B"};
    DRAWLINES(pos.data(), names, ties.data(), 2, ierr, "", 0, 0, 4, 4, true, "X", "Y", ties2.data(), false);
    // With the axis flag true the two axis labels come between the title and the node labels; the
    // empty title still counts as a text.
    ASSERT_EQ(WINDOW.texts.size(), 5u);
    EXPECT_EQ(WINDOW.texts[1].text, "X       ");
    EXPECT_EQ(WINDOW.texts[1].x, 268);  // (40, 5)
    EXPECT_EQ(WINDOW.texts[1].y, 436);
    EXPECT_EQ(WINDOW.texts[1].height, 12);
    EXPECT_EQ(WINDOW.texts[2].y, 229);  // (5, 50)
    // x = 96 is first pulled back to 90, then 3 / 2.5 = 1.2 is taken off, giving 88.8. Node 2 at
    // 95 is not pulled back, so its label lands further right, at 93.8.
    EXPECT_EQ(WINDOW.texts[3].x, 570);  // 88.8 * 6.19 = 549.67
    EXPECT_EQ(WINDOW.texts[4].x, 601);  // 93.8 * 6.19 = 580.62
    // The axis labels use height 12, so the node labels' font has to be chosen after them and is
    // the one left at the end.
    EXPECT_EQ(WINDOW.font_height, 28);
  }
  {
    SCOPED_TRACE("vertical pair: direction atan(100 * (20 - 80)), shortened by 3, head at node 2");
    WINDOW.reset(640, 480);
    solid_surface();
    place(1, 50, 20);
    place(2, 50, 80);
    tie(ties, 1, 2);
    // atan(-6000) is a hair off vertical, so going 3 along the line also shifts x by 3 / 6000 =
    // 0.0005. That shows here: x = 50 falls on 309.5 before rounding, so S goes to column 329 and
    // E to column 330.
    DRAWMAT(ties.data(), 2, pos.data(), 2, 20.0, 10.0, 4, false, 3.0, false, 0);
    // S = (49.9995, 23) -> (329, 353); E = (50.0005, 77) -> (330, 106); the
    // corners E + 10 (cos(t +- 20), sin(t +- 20)) = (53.42, 67.60), (46.58, 67.60)
    // -> (351, 149), (308, 149).
    expect_pixels({{329, 353, 2},
                   {329, 354, 0},
                   {330, 106, 2},
                   {330, 105, 0},
                   {351, 149, 2},
                   {308, 149, 2},
                   {352, 149, 0},
                   {307, 149, 0},
                   {329, 380, 0}});
  }
  {
    SCOPED_TRACE("coincident pair: a horizontal segment x - SIZE .. x + SIZE");
    WINDOW.reset(640, 480);
    solid_surface();
    place(1, 50, 50);
    place(2, 50, 50);
    // Two nodes at one point give no direction to follow, so the tie is shown as a level segment
    // reaching SIZE = 2 to each side, one pixel row high.
    DRAWMAT(ties.data(), 2, pos.data(), 2, 20.0, 0.0, 4, false, 2.0, false, 0);
    // 48 -> 317, 52 -> 342.
    expect_pixels({{317, 229, 2}, {342, 229, 2}, {316, 229, 0}, {343, 229, 0}, {330, 228, 0}});
  }
  {
    SCOPED_TRACE("mutual tie: one line, a head at each end");
    WINDOW.reset(640, 480);
    solid_surface();
    place(1, 10, 50);
    place(2, 60, 50);
    tie(ties, 2, 1);  // with 1 -> 2 from above
    // The head at node 1 has its back side at 13 + 1.5 cos 20 = 14.41, column 109, and the one at
    // node 2 at 55.59, column 364. Each is checked at its two back corners.
    DRAWMAT(ties.data(), 2, pos.data(), 2, 20.0, 1.5, 4, false, 3.0, false, 0);
    expect_pixels({{109, 227, 2}, {109, 232, 2}, {364, 227, 2}, {364, 232, 2}});
  }
  {
    SCOPED_TRACE("close nodes still show the first dash, from 2 * SIZE on");
    WINDOW.reset(640, 480);
    solid_surface();
    place(1, 50, 50);
    place(2, 52, 50);
    // The dash starts at 50 + 2 * 3 = 56, already past node 2 at 52. A second one would start at
    // 62, column 404, which must stay empty.
    DRAWMAT(ties.data(), 2, pos.data(), 4, 20.0, 0.0, 4, true, 3.0, false, 0);
    // D = 56: the dash 56..59 is pixels 367..385, and no further dash.
    expect_pixels({{366, 229, 0}, {367, 229, 4}, {385, 229, 4}, {386, 229, 0}, {404, 229, 0}});
  }
  {
    SCOPED_TRACE("dots: radius sqrt(100/N)/5");
    WINDOW.reset(640, 480);
    solid_surface();
    std::vector<int> ten(20, 0);
    // All ten nodes lie on one point, so the dots coincide and N only sets the radius: sqrt(10) /
    // 5 = 0.632 spans columns 326..333 and rows 227..232, and the filled dot stays one pixel
    // inside that box.
    for (int i = 0; i < 10; ++i) {
      ten[2 * i] = 50;
      ten[2 * i + 1] = 50;
    }
    DRAWDOTS(ten.data(), 10, 10, 3);
    // As the canvas test works out: pixels 327..332 x 228..231.
    expect_pixels({{327, 228, 3}, {332, 231, 3}, {326, 229, 0}, {333, 229, 0}, {330, 227, 0}, {330, 232, 0}});
  }
}

// The frame is drawn before the fonts are needed, so it is there, but no text follows. The caller
// learns of the failure through ierr, the user through the same line on the screen and in the log.
TEST_F(DrawingTest, FontsThatCannotBeRegisteredStopThePicture) {
  ScriptConsole console;
  WINDOW.faults.fonts_missing = true;
  place(1, 10, 10);
  bool ierr = false;
  const std::vector<std::string> names = {"A"};
  DRAWLINES(pos.data(), names, ties.data(), 1, ierr, "T", 0, 0, 4, 4, false, "", "", ties2.data(), false);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(console.screen_lines(), testing::Lines{" ERROR--can't find fonts."});
  EXPECT_EQ(console.log_lines(), testing::Lines{" ERROR--can't find fonts."});
  EXPECT_TRUE(WINDOW.texts.empty());
  EXPECT_EQ(WINDOW.pixel(20, 459), 2) << "the frame is drawn";
}

// ierr is an input as well: false leaves x and y as they were, true asks for the window's highest
// pixel indices and comes back false on success.
TEST_F(DrawingTest, GraphicsModeReadsTheWindowOnlyWhenAsked) {
  ScriptConsole console;
  std::int16_t c1 = 1, c2 = 2, x = 7, y = 8;
  bool ierr = false;
  GRAPHICSMODE(ierr, c1, c2, x, y);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_FALSE(WINDOW.cursor);
  ierr = true;
  GRAPHICSMODE(ierr, c1, c2, x, y);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  EXPECT_EQ(c1, 1);
  EXPECT_EQ(c2, 2);
  // The cursor is switched on first, so that the failing call can be seen to leave it alone.
  WINDOW.cursor = true;
  WINDOW.faults.config_unreadable = true;
  // The assignment yields ierr itself, so the call receives true and reports back into the same
  // variable.
  GRAPHICSMODE(ierr = true, c1, c2, x, y);
  EXPECT_TRUE(ierr);
  EXPECT_TRUE(WINDOW.cursor);
  EXPECT_EQ(console.screen_lines(), testing::Lines{" Error:  cannot set graphics mode"});
  EXPECT_EQ(console.log_text(), "");
}

// Three refusals give three log lines and then success. A hundred give a hundred lines and ERROR
// #249, and the window keeps its old title and its hidden cursor.
TEST_F(DrawingTest, EndProgramWaitsRetitlesAndRetries) {
  struct Case {
    int refusals;
    bool keep;
    int log_lines;  // "At least one setwindowconfig failure...."
    bool error249;
  } cases[] = {{0, true, 0, false}, {0, false, 0, false}, {3, true, 3, false}, {100, true, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    // The empty line answers the wait; "next" must still be unread afterwards.
    ScriptConsole console("\nnext\n");
    WINDOW.reset(640, 480);
    WINDOW.cursor = false;
    WINDOW.faults.config_refusals = c.refusals;
    WindowConfig wc;
    GETWINDOWCONFIG(wc);
    ENDPROGRAM(true, "KEBO", 2.54, c.keep, wc);
    EXPECT_EQ(console.console().read_line(), "next") << "exactly one line was read";
    // wc is filled in even when the window refuses it, so it is checked in each case, and the
    // window's own title separately below.
    EXPECT_EQ(wc.title, testing::padded("KEBO 2.54", 80));
    EXPECT_EQ(wc.numtextrows, c.keep ? 30 : -1);
    EXPECT_EQ(wc.numtextcols, c.keep ? 80 : -1);
    EXPECT_EQ(wc.mode, c.keep ? 0 : 128);
    testing::Lines log = console.log_lines();
    const int failures =
        static_cast<int>(std::count(log.begin(), log.end(), " At least one setwindowconfig failure...."));
    EXPECT_EQ(failures, c.log_lines);
    EXPECT_EQ(console.screen_text().find("ERROR #249") != std::string::npos, c.error249);
    EXPECT_EQ(WINDOW.cursor, !c.error249);
    EXPECT_EQ(WINDOW.config.title, c.error249 ? "" : wc.title);
  }
}

TEST_F(DrawingTest, CaptureSavesTheViewportOrReportsTheStatus) {
  testing::TempFolder folder("drawing");
  {
    ScriptConsole console;
    DO_CAPTURE("G3", 20, 0, 639, 459);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      ++files;
      EXPECT_EQ(e.path().extension(), ".bmp");
      // The name passed in is filled up with blanks to 9 characters.
      EXPECT_EQ(e.path().filename().string().substr(0, 9), "G3       ");
      // The viewport is 639 - 20 + 1 = 620 by 459 - 0 + 1 = 460 pixels with one byte each, after
      // 118 bytes in front: 285318 in all.
      EXPECT_EQ(std::filesystem::file_size(e.path()), 118u + 620u * 460u);
      // The bitmap written is named once, on the screen and in the log.
      const std::string said = " Bitmap written to " + e.path().filename().string() + ".";
      EXPECT_EQ(console.screen_lines(), testing::Lines{said});
      EXPECT_EQ(console.log_lines(), testing::Lines{said});
    }
    EXPECT_EQ(files, 1);
  }
  // Status 3 is none of the codes listed before it and gets the general message #240.
  struct Case {
    int status;
    const char* line;
  } cases[] = {
      {-16, " ERROR #241: Error opening bitmap file."},
      {-17, " ERROR #242: Error writing to bitmap file."},
      {-10, " ERROR #243: No bitmap file found."},
      {-9, " ERROR #244: Image data inconsistent; file not saved."},
      {-8, " ERROR #245: Insufficient memory to save file."},
      {1, " ERROR #246: No action taken to save file--sorry!"},
      {2, " ERROR #247: Out to viewport clipped; this is a problem."},
      {-4, " ERROR #248: Invalid parameter means no output saved."},
      {3, " ERROR #240: Unable to save graphics file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ScriptConsole console;
    WINDOW.faults.save_fails = true;
    WINDOW.faults.save_status = c.status;
    DO_CAPTURE("G3", 20, 0, 639, 459);
    // The message, then the file it is about (the name the first capture left free).
    const testing::Lines lines = console.screen_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], testing::numbered(c.line));
    EXPECT_TRUE(lines[1].starts_with(" G3       ") && lines[1].ends_with(".bmp is not written.")) << lines[1];
    EXPECT_EQ(console.log_lines(), lines);
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 1);  // nothing made beside the first bitmap, no claim left
  // Another program puts a link in place of the bitmap's temporary: error
  // 241, and the line says where the bitmap was kept.
  WINDOW.faults.save_fails = false;
  FileCalls calls{};
  // Called after steps of the write but acts at one: when the temporary exists, it is swapped for
  // a symbolic link of the same name in the same directory, so the save meets something it did not
  // create.
  calls.after_step = [](WriteStep step, int dir, const char* name) {
    if (step != WriteStep::Temporary) return;
    unlinkat(dir, name, 0);
    symlinkat("elsewhere", dir, name);
  };
  set_file_calls(calls);
  ScriptConsole console;
  DO_CAPTURE("G4", 20, 0, 639, 459);
  // Put back before the first ASSERT below, since a failed ASSERT leaves the test at once and the
  // hook would stay in place for later tests.
  set_file_calls(FileCalls{});
  const testing::Lines lines = console.log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], testing::numbered(" ERROR #241: Error opening bitmap file."));
  const std::size_t kept = lines[1].find(" the new bitmap is in ");
  ASSERT_NE(kept, std::string::npos) << lines[1];
  EXPECT_TRUE(lines[1].starts_with(" Not saved: G4       ")) << lines[1];
  EXPECT_NE(lines[1].find(".bmp was changed by another program during the save;"), std::string::npos) << lines[1];
  // The phrase searched for is 22 characters long, so the path starts at kept + 22; taking one
  // character less than the rest drops the full stop that ends the line.
  const std::string where = lines[1].substr(kept + 22, lines[1].size() - kept - 23);
  EXPECT_NE(where.find(".bmp.kept-"), std::string::npos) << where;
  EXPECT_EQ(std::filesystem::file_size(where), 118u + 620u * 460u);
}

TEST_F(DrawingTest, ABitmapIsWrittenThroughTheLookThatFoundItsNameFree) {
  // Another program puts a file at the name right after the look that found
  // it free: that file stays, and the lines say where the bitmap went.
  testing::TempFolder folder("drawing-look");
  // The file name carries date and time, so a fixed clock makes it known in advance; hour 14
  // appears in it as 2 PM.
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  const std::string name = "G5       05-Mar-09--- 2-07 PM.bmp";
  ScriptConsole console;
  {
    // The file is written from inside DO_CAPTURE, so the name is free when it is looked at and
    // taken by the time the bitmap is due there.
    testing::ChangeAtLook put(name, [&name] { std::ofstream(name) << "theirs\n"; });
    DO_CAPTURE("G5", 20, 0, 639, 459);
    EXPECT_TRUE(put.done());
  }
  // Released before the first ASSERT, which could leave the test early with the clock still fixed.
  set_clock(std::nullopt);
  EXPECT_EQ(testing::text_of(name), "theirs\n");
  const testing::Lines lines = console.log_lines();
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], testing::numbered(" ERROR #241: Error opening bitmap file."));
  const std::string kept = " Not saved: " + name + " was changed by another program during the save; the new bitmap is in ";
  ASSERT_TRUE(lines[1].starts_with(kept)) << lines[1];
  EXPECT_EQ(std::filesystem::file_size(lines[1].substr(kept.size(), lines[1].size() - kept.size() - 1)),
            118u + 620u * 460u);
}

TEST_F(DrawingTest, GridAndTheThousandScale) {
  solid_surface();
  DRAWGRID();
  // Dotted: pixels 3, 7, 11, ... of each line; the line x = 50 (pixel 330)
  // runs from row 459 up, so rows 456, 452, ... are lit.
  expect_pixels({{330, 456, 2}, {330, 455, 0}, {330, 452, 2}, {20, 459, 2}});
  EXPECT_EQ(NEWX(500), 320);  // 0.639 * 500 + 0.5 = 320.0
  // 0.479 * 1000 + 0.5 = 479.5 is cut to 479, not rounded; 480 would lie below the last row.
  EXPECT_EQ(NEWY(1000), 479);
  EXPECT_EQ(NEWX(1), 1);  // 1.139
}

TEST_F(DrawingTest, OnATerminalThePictureIsShownUntilEnterAndLeftWithTheTitle) {
  std::istringstream in("\n");
  std::ostringstream screen;
  // The last argument marks the console as a terminal; without it the picture sends no bytes to
  // the screen.
  Console terminal_console(in, screen, true);
  ScopedConsole scope(terminal_console);
  ScopedTerminal terminal(screen, 24, 80);
  std::int16_t c1, c2, x, y;
  bool ierr = true;
  GRAPHICSMODE(ierr, c1, c2, x, y);
  CLEARSCREEN(0);
  place(1, 10, 50);
  place(2, 60, 50);
  tie(ties, 1, 2);
  const std::vector<std::string> names = {"ANN", "BOB"};
  DRAWLINES(pos.data(), names, ties.data(), 2, ierr, "G3: SALES", 1.5, 20.0, 4, 4, false, "", "", ties2.data(), false);
  EXPECT_EQ(screen.str(), "") << "nothing is shown before the picture is complete";
  WindowConfig wc;
  GETWINDOWCONFIG(wc);
  // The single Enter in the input ends the wait in this call.
  ENDPROGRAM(true, "KEBO", 2.54, true, wc);
  const std::string out = screen.str();
  // The picture opens on the alternate screen with the cursor hidden. The ending checked below
  // resets the colours, returns to the normal screen, shows the cursor and only then sets the
  // window title, without the blanks that pad wc.title.
  EXPECT_TRUE(out.starts_with("\x1b[?1049h\x1b[?25l"));
  EXPECT_NE(out.find("G3: SALES"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[?1049l\x1b[?25h\x1b]0;KEBO 2.54\x07"));
  EXPECT_FALSE(picture_shown());
}

}  // namespace
}  // namespace kebo
