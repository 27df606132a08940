#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/interrupt_note.h"

namespace kebo {
namespace {

const std::array<Rgb, 16> COLOURS = {{{0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}}};

// A 4 x 8 picture shown in 1 row of 2 cells: the 4 x 4 dots of the two cells
// are 1 pixel wide and 2 pixels high.
struct Small {
  std::vector<std::uint8_t> px = std::vector<std::uint8_t>(32, 0);
  std::vector<PictureText> texts;
  void set(int x, int y, int c) { px[static_cast<std::size_t>(y * 4 + x)] = static_cast<std::uint8_t>(c); }
  Picture picture() const {
    Picture p;
    p.width = 4;
    p.height = 8;
    p.pixels = px.data();
    p.texts = texts;
    p.palette = COLOURS;
    return p;
  }
};

TEST(PictureCells, BrailleDotsAndTheMostFrequentColour) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 3>> pixels;  // x, y, colour
    std::vector<PictureText> texts;
    PictureCell left, right;  // by hand
  } cases[] = {
      {"empty", {}, {}, {U' ', -1}, {U' ', -1}},
      // (0, 0): left cell, dot 1 (bit 0x01).
      {"top left dot", {{0, 0, 2}}, {}, {U'\u2801', 2}, {U' ', -1}},
      // (1, 7): left cell's right column, bottom row: dot 8 (0x80).
      // (0, 3): left column, second row (pixels 2..3): dot 2 (0x02).
      {"dots 2 and 8", {{1, 7, 3}, {0, 3, 3}}, {}, {U'\u2882', 3}, {U' ', -1}},
      // (3, 6) red and (2, 2) green in the right cell: dots 8 and 2; one pixel
      // each, so the lower index wins.
      {"tie of colours", {{3, 6, 4}, {2, 2, 2}}, {}, {U' ', -1}, {U'\u2882', 2}},
      // A second red pixel under the same dot makes red the most frequent.
      {"most frequent", {{3, 6, 4}, {3, 7, 4}, {2, 2, 2}}, {}, {U' ', -1}, {U'\u2882', 4}},
      // Dot 3 (0x04, rows 4..5) and dot 6 (0x20) both lit: 0x24.
      {"one row", {{0, 5, 1}, {1, 4, 1}}, {}, {U'\u2824', 1}, {U' ', -1}},
      // Text from pixel (2, 0), 8 high: middle row 4 -> row 0, column 2*2/4 = 1;
      // "A" covers the right cell, the blank and "B" fall beyond the picture.
      {"text over dots", {{3, 0, 2}}, {{2, 0, 8, 14, "A B"}}, {U' ', -1}, {U'A', 14}},
      // A blank leaves the dots under it.
      {"blank is clear", {{1, 0, 2}}, {{0, 0, 8, 14, " "}}, {U'\u2808', 2}, {U' ', -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Small s;
    for (const auto& p : c.pixels) s.set(p[0], p[1], p[2]);
    s.texts = c.texts;
    std::vector<PictureCell> cells = picture_cells(s.picture(), 1, 2);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].ch, c.left.ch);
    EXPECT_EQ(cells[0].colour, c.left.colour);
    EXPECT_EQ(cells[1].ch, c.right.ch);
    EXPECT_EQ(cells[1].colour, c.right.colour);
  }
}

TEST(PictureCells, BytesPlaceRowsAndChangeColourOnlyWhenItChanges) {
  std::vector<PictureCell> cells = {{U'\u2801', 2}, {U'\u2802', 2}, {U' ', -1}, {U'A', 4}};
  EXPECT_EQ(picture_bytes(cells, 2, 2, COLOURS),
            "\x1b[1;1H\x1b[38;2;0;170;0m\xE2\xA0\x81\xE2\xA0\x82"
            "\x1b[2;1H \x1b[38;2;170;0;0mA\x1b[0m");
}

// A console over strings that counts as a terminal, and the simulated
// terminal on its screen stream.
struct FakeTerminal {
  std::istringstream in;
  std::ostringstream screen;
  Console console;
  ScopedConsole scope;
  ScopedTerminal terminal;
  explicit FakeTerminal(const std::string& input, bool is_terminal = true)
      : in(input), console(in, screen, is_terminal), scope(console), terminal(screen, 1, 2) {}
};

const std::string ENTER = "\x1b[?1049h\x1b[?25l\x1b[2J";
const std::string LEAVE = "\x1b[0m\x1b[?1049l\x1b[?25h";

std::string drawn(const Small& s) { return picture_bytes(picture_cells(s.picture(), 1, 2), 1, 2, COLOURS); }

TEST(PictureView, EnteredOnceAndLeftBeforeTheNextDialogueByte) {
  Small s;
  s.set(0, 0, 2);
  FakeTerminal t("answer\n");
  t.console.screen("before");
  const std::string first = drawn(s);
  ASSERT_TRUE(show_picture(s.picture()));
  EXPECT_TRUE(picture_shown());
  s.set(3, 7, 4);
  ASSERT_TRUE(show_picture(s.picture()));  // redrawn in the same view
  EXPECT_EQ(t.screen.str(), "before\n" + ENTER + first + drawn(s));
  t.console.screen("after");
  EXPECT_FALSE(picture_shown());
  EXPECT_EQ(t.screen.str(), "before\n" + ENTER + first + drawn(s) + LEAVE + "after\n");
}

TEST(PictureView, ReadsBellsAndWaits) {
  Small s;
  s.set(0, 0, 2);
  {
    SCOPED_TRACE("a read leaves the view before it reads");
    FakeTerminal t("line\n");
    show_picture(s.picture());
    EXPECT_EQ(t.console.read_line(), "line");
    EXPECT_FALSE(picture_shown());
    EXPECT_EQ(t.screen.str(), ENTER + drawn(s) + LEAVE);
  }
  {
    SCOPED_TRACE("a bell leaves it too");
    FakeTerminal t("");
    show_picture(s.picture());
    const Tone tone[] = {{100, 10}};
    t.console.play(tone);
    EXPECT_EQ(t.screen.str(), ENTER + drawn(s) + LEAVE + "\a");
  }
  {
    SCOPED_TRACE("the wait under a picture reads with the view up, then leaves with the title");
    FakeTerminal t("\n");
    show_picture(s.picture());
    set_window_title("KEBO 2.54");
    {
      PictureWait wait;
      t.console.read_line();
      EXPECT_TRUE(picture_shown());
    }
    EXPECT_FALSE(picture_shown());
    EXPECT_TRUE(t.screen.str().ends_with(drawn(s) + LEAVE + "\x1b]0;KEBO 2.54\x07"));
    set_window_title("");
  }
  {
    SCOPED_TRACE("end of input in the wait leaves the view");
    FakeTerminal t("");
    show_picture(s.picture());
    try {
      PictureWait wait;
      t.console.read_line();
    } catch (const InputEnded&) {
    }
    EXPECT_FALSE(picture_shown());
    EXPECT_TRUE(t.screen.str().ends_with(LEAVE));
  }
}

TEST(PictureView, WithoutATerminalNothingIsWritten) {
  Small s;
  s.set(0, 0, 2);
  FakeTerminal t("", /*is_terminal=*/false);
  EXPECT_FALSE(show_picture(s.picture()));
  EXPECT_FALSE(picture_shown());
  leave_picture();
  EXPECT_EQ(t.screen.str(), "");
}

// In a child whose screen is a pipe taken for a terminal: a picture shown on
// the program's own screen, then what ENDING does. The screen's bytes and how
// the child ended.
struct ChildEnd {
  std::string shown;
  int status = 0;
};
ChildEnd picture_then(const std::function<void()>& ENDING) {
  int screen[2];
  if (pipe(screen) != 0) return {};
  std::cout.flush();
  const pid_t child = fork();
  if (child == 0) {
    dup2(screen[1], STDOUT_FILENO);
    close(screen[0]);
    Console console(std::cin, std::cout, /*terminal=*/true);
    ScopedConsole scope(console);
    InterruptWatch watch;
    Small s;
    s.set(0, 0, 2);
    show_picture(s.picture());
    ENDING();
    _exit(0);  // not reached
  }
  close(screen[1]);
  ChildEnd end;
  char buffer[512];
  for (ssize_t n; (n = ::read(screen[0], buffer, sizeof buffer)) > 0;)
    end.shown.append(buffer, static_cast<std::size_t>(n));
  close(screen[0]);
  waitpid(child, &end.status, 0);
  return end;
}

TEST(PictureView, AnEndAtOnceOrAnAbortGivesTheScreenAndTheCursorBack) {
  {
    SCOPED_TRACE("an end asked (SIGTERM), then Ctrl-C: the end at once");
    const ChildEnd end = picture_then([] {
      raise(SIGTERM);
      raise(SIGINT);
    });
    EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGINT);
    const std::size_t entered = end.shown.find(ENTER);
    ASSERT_NE(entered, std::string::npos);
    const std::size_t left = end.shown.find(LEAVE, entered);
    ASSERT_NE(left, std::string::npos) << end.shown;
    // The picture left first: the end's line is on the dialogue's screen.
    EXPECT_GT(end.shown.find("KEBO ended at once"), left);
  }
  {
    SCOPED_TRACE("an abort");
    const ChildEnd end = picture_then([] { std::abort(); });
    EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGABRT);
    const std::size_t entered = end.shown.find(ENTER);
    ASSERT_NE(entered, std::string::npos);
    EXPECT_NE(end.shown.find(LEAVE, entered), std::string::npos) << end.shown;
  }
}

}  // namespace
}  // namespace kebo
