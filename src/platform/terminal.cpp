/*
 * Turns a picture of palette indices into braille cells and escape sequences, and shows it on the
 * terminal's alternate screen. show_picture passes the picture through picture_cells and
 * picture_bytes and writes the result to the stream's original buffer. Meanwhile a guard buffer
 * sits on the stream, so the next ordinary output first calls leave_picture, which puts the
 * original buffer back. One static View holds the state that the guard, the signal handlers,
 * PictureWait and ScopedTerminal share.
 */
#include "platform/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "platform/console.h"

namespace kebo {

bool screen_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

std::optional<WindowSize> window_size() {
  if (!screen_is_terminal()) return std::nullopt;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return std::nullopt;
  return WindowSize{ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

int pixels_across(const WindowSize& w) { return w.xpixels > 0 ? w.xpixels : w.columns * CELL_WIDTH; }

int pixels_down(const WindowSize& w) { return w.ypixels > 0 ? w.ypixels : w.rows * CELL_HEIGHT; }

void cursor_on() {}

// ---------------------------------------------------------------------------
// Cells of a picture.

namespace {

constexpr char32_t BRAILLE_BLANK = 0x2800;  // the braille pattern without dots
// The bit of each dot of a braille cell, by column (0 left) and row (0 top).
constexpr std::uint8_t DOT_BIT[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

// Encodes at most three bytes, enough for ASCII and the braille block: U+2801 becomes E2 A0 81.
void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::vector<PictureCell> picture_cells(const Picture& p, int rows, int cols) {
  std::vector<PictureCell> cells(static_cast<std::size_t>(std::max(rows, 0)) *
                                 static_cast<std::size_t>(std::max(cols, 0)));
  if (rows < 1 || cols < 1 || p.width < 1 || p.height < 1 || !p.pixels) return cells;
  const long long W = p.width, H = p.height;
  // Dot C covers pixel columns C*W/across up to, not including, (C+1)*W/across, and rows work
  // alike. Neighbouring dots share a boundary, so no pixel is missed or counted twice. With W =
  // 100 and cols = 40, dot 3 covers columns 3 and 4 (300/80 to 400/80). Where the grid is finer
  // than the picture a range can be empty, and its dot stays dark.
  const long long across = 2LL * cols, down = 4LL * rows;
  std::array<int, 256> count{};
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      count.fill(0);
      unsigned bits = 0;
      for (int dy = 0; dy < 4; ++dy) {
        const long long R = 4LL * r + dy;
        const long long y0 = R * H / down, y1 = (R + 1) * H / down;
        for (int dx = 0; dx < 2; ++dx) {
          const long long C = 2LL * c + dx;
          const long long x0 = C * W / across, x1 = (C + 1) * W / across;
          bool lit = false;
          for (long long y = y0; y < y1; ++y) {
            const std::uint8_t* row = p.pixels + y * W;
            for (long long x = x0; x < x1; ++x) {
              if (row[x] != 0) {
                lit = true;
                ++count[row[x]];
              }
            }
          }
          if (lit) bits |= DOT_BIT[dx][dy];
        }
      }
      if (bits == 0) continue;
      // Some index from 1 up has a count here, since a dot is lit. The strict comparison keeps the
      // lower index on a tie: three pixels each of colours 2 and 5 give 2.
      int best = 1;
      for (int k = 2; k < 256; ++k) {
        if (count[k] > count[best]) best = k;
      }
      cells[static_cast<std::size_t>(r) * cols + c] = PictureCell{BRAILLE_BLANK + bits, best};
    }
  }
  for (const PictureText& t : p.texts) {
    const long long middle = static_cast<long long>(t.y) + t.height / 2;
    if (middle < 0 || middle >= H) continue;
    const long long r = middle * rows / H;
    // Rounds down for a negative x too, where plain division would round towards zero and shift
    // the text right. With x = -3, cols = 80 and W = 640, the text starts in column -1, so its
    // first character is clipped and the second lands in column 0.
    const long long first =
        t.x >= 0 ? static_cast<long long>(t.x) * cols / W : -((-static_cast<long long>(t.x) * cols + W - 1) / W);
    for (std::size_t k = 0; k < t.text.size(); ++k) {
      const unsigned char ch = static_cast<unsigned char>(t.text[k]);
      const long long c = first + static_cast<long long>(k);
      // A skipped byte still uses up its column, because c is counted from k.
      if (ch <= ' ' || ch > '~' || c < 0 || c >= cols) continue;
      cells[static_cast<std::size_t>(r * cols + c)] = PictureCell{static_cast<char32_t>(ch), t.colour};
    }
  }
  return cells;
}

// Needs at least rows * cols cells, as the index is not checked. A colour sequence is written only
// when a non-blank cell's colour differs from the one in force, which carries over from row to
// row. An index past the palette is drawn white.
std::string picture_bytes(std::span<const PictureCell> cells, int rows, int cols, std::span<const Rgb> palette) {
  std::string out;
  int current = -1;
  for (int r = 0; r < rows; ++r) {
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    for (int c = 0; c < cols; ++c) {
      const PictureCell& cell = cells[static_cast<std::size_t>(r) * cols + c];
      if (cell.colour >= 0 && cell.ch != U' ' && cell.colour != current) {
        Rgb rgb = cell.colour < static_cast<int>(palette.size()) ? palette[cell.colour] : Rgb{255, 255, 255};
        out += "\x1b[38;2;" + std::to_string(rgb.r) + ";" + std::to_string(rgb.g) + ";" + std::to_string(rgb.b) + "m";
        current = cell.colour;
      }
      put_utf8(out, cell.ch);
    }
  }
  out += "\x1b[0m";
  return out;
}

// ---------------------------------------------------------------------------
// The view.

namespace {

constexpr const char* ENTER_VIEW = "\x1b[?1049h\x1b[?25l\x1b[2J";  // alternate screen, cursor off, clear
constexpr const char* LEAVE_VIEW = "\x1b[0m\x1b[?1049l\x1b[?25h";  // main screen back, cursor on

// A non-null out is what marks a simulated terminal as installed.
struct Simulated {
  std::ostream* out = nullptr;
  int rows = 0, cols = 0;
};

// The stream the view is on: it stands between that stream and its buffer,
// and any output or flush through it leaves the view first (unless a wait
// holds it for a read).
class ViewGuard final : public std::streambuf {
 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;
};

struct View {
  bool up = false;
  // The number of PictureWait objects alive; above zero, a flush does not leave the view.
  int holds = 0;
  bool real = false;  // on the program's own terminal (signals are watched)
  std::ostream* stream = nullptr;
  std::streambuf* inner = nullptr;
  std::string title;
  ViewGuard guard;
  Simulated simulated;
  // What an interrupt writes: LEAVE_VIEW and the title, ready in advance.
  char leave_bytes[160] = {};
  std::size_t leave_len = 0;
  struct sigaction old_int {
  }, old_term{}, old_abort{};
};

View& view() {
  static View v;
  return v;
}

std::string leave_sequence(const std::string& title) {
  std::string s = LEAVE_VIEW;
  if (!title.empty()) s += "\x1b]0;" + title + "\x07";
  return s;
}

// Built ahead of time because a signal handler must not allocate memory, as building a string may.
void prepare_leave_bytes(View& v) {
  std::string s = leave_sequence(v.title);
  v.leave_len = std::min(s.size(), sizeof v.leave_bytes);
  std::memcpy(v.leave_bytes, s.data(), v.leave_len);
}

void on_signal(int sig) {
  View& v = view();
  // A handler of the program's own (Ctrl-C stops a command) goes on as
  // before: the command unwinds and leaves the picture on its way.
  const struct sigaction& before = sig == SIGINT ? v.old_int : v.old_term;
  // A handler set with SA_SIGINFO takes three arguments, so it cannot be called through
  // sa_handler.
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
    return;
  }
  // The screen is given back first, since the default action raised next ends the process. Raising
  // the signal again lets the parent see that a signal ended it.
  leave_picture_now();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void leave_at_exit() { leave_picture(); }

// An abort while the view is up (a failed check, an exception nothing
// caught): the terminal is given back its screen and cursor first.
void on_abort(int sig) {
  // The earlier action goes back before the raise, so that the second SIGABRT does not come here
  // again.
  leave_picture_now();
  sigaction(sig, &view().old_abort, nullptr);
  ::raise(sig);
}

// The guard has no put area, so a single character put through it arrives here. leave_picture
// takes the guard off the stream, so this character must be handed to the inner buffer directly.
int ViewGuard::overflow(int c) {
  View& v = view();
  std::streambuf* inner = v.inner;
  leave_picture();
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  return inner->sputc(traits_type::to_char_type(c));
}

std::streamsize ViewGuard::xsputn(const char* s, std::streamsize n) {
  View& v = view();
  std::streambuf* inner = v.inner;
  leave_picture();
  return inner->sputn(s, n);
}

int ViewGuard::sync() {
  View& v = view();
  std::streambuf* inner = v.inner;
  // Only a flush respects holds; real output leaves the view even during a wait.
  if (v.holds == 0) leave_picture();
  return inner->pubsync();
}

}  // namespace

bool show_picture(const Picture& picture) {
  if (!con().is_terminal()) return false;
  View& v = view();
  int rows = v.simulated.rows, cols = v.simulated.cols;
  if (!v.simulated.out) {
    std::optional<WindowSize> w = window_size();
    rows = w ? w->rows : 24;
    cols = w ? w->columns : 80;
  }
  // Runs only on entry. Repeating it while the view is up would save the guard as the inner buffer
  // and on_signal as the earlier handler, and each would then call itself.
  if (!v.up) {
    v.stream = v.simulated.out ? v.simulated.out : &std::cout;
    // Pending dialogue text must reach the main screen before the switch to the alternate one.
    v.stream->flush();
    v.inner = v.stream->rdbuf();
    if (!v.inner) return false;
    v.inner->sputn(ENTER_VIEW, static_cast<std::streamsize>(std::strlen(ENTER_VIEW)));
    v.stream->rdbuf(&v.guard);
    v.up = true;
    v.real = v.simulated.out == nullptr;
    if (v.real) {
      static bool exit_hook = false;
      // view() has built its static object by now, so this exit hook runs before that object is
      // destroyed.
      if (!exit_hook) exit_hook = std::atexit(leave_at_exit) == 0;
      // Must come before the handlers are installed, because they write these bytes.
      prepare_leave_bytes(v);
      struct sigaction sa {};
      sa.sa_handler = on_signal;
      sigemptyset(&sa.sa_mask);
      sigaction(SIGINT, &sa, &v.old_int);
      sigaction(SIGTERM, &sa, &v.old_term);
      struct sigaction abort_action {};
      abort_action.sa_handler = on_abort;
      sigemptyset(&abort_action.sa_mask);
      sigaction(SIGABRT, &abort_action, &v.old_abort);
    }
  }
  std::vector<PictureCell> cells = picture_cells(picture, rows, cols);
  std::string bytes = picture_bytes(cells, rows, cols, picture.palette);
  // Goes to the inner buffer, since writing through the stream would meet the guard and leave the
  // view. Every cell is drawn, blanks included, so a new picture covers the last one without a
  // clear.
  v.inner->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  v.inner->pubsync();
  return true;
}

bool picture_shown() { return view().up; }

void set_window_title(std::string_view title) {
  View& v = view();
  v.title = std::string(title);
  if (v.up && v.real) prepare_leave_bytes(v);
}

void leave_picture() {
  View& v = view();
  if (!v.up) return;
  // Cleared first, so that a further call finds nothing to do.
  v.up = false;
  v.stream->rdbuf(v.inner);
  std::string s = leave_sequence(v.title);
  v.inner->sputn(s.data(), static_cast<std::streamsize>(s.size()));
  v.inner->pubsync();
  if (v.real) {
    sigaction(SIGINT, &v.old_int, nullptr);
    sigaction(SIGTERM, &v.old_term, nullptr);
    sigaction(SIGABRT, &v.old_abort, nullptr);
  }
}

void leave_picture_now() {
  View& v = view();
  // A simulated view is skipped, as its bytes must not reach the real standard output.
  if (!v.up || !v.real) return;
  ssize_t ignored = ::write(STDOUT_FILENO, v.leave_bytes, v.leave_len);
  (void)ignored;
}

PictureWait::PictureWait() { ++view().holds; }

PictureWait::~PictureWait() {
  --view().holds;
  leave_picture();
}

ScopedTerminal::ScopedTerminal(std::ostream& out, int rows, int cols) : title_(view().title) {
  // A view still up is closed on its own stream and with its own title, before either is replaced.
  leave_picture();
  view().simulated = Simulated{&out, rows, cols};
  view().title.clear();
}

ScopedTerminal::~ScopedTerminal() {
  // The view must be left while out still exists and before the saved title returns, so the
  // simulated terminal gets the title set during its lifetime.
  leave_picture();
  view().simulated = Simulated{};
  view().title = title_;
}

}  // namespace kebo
