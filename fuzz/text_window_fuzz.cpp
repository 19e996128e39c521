// Buffered text windows and centred lines with fuzzed rectangles, placements,
// rows, colours and texts.  Every operation must stay inside its rectangle:
// a window's operations change only the cells of its whole area and no other
// console state, a hidden window leaves the screen alone, hiding restores
// what showing covered, and centred_line writes only inside the output window.
// Plain text written at a column lands there: in the window's image, and on
// the screen while the window is shown, cut at the right frame.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "memory_console.h"
#include "platform/backend/end_process.h"
#include "platform/console/console.h"
#include "textwin/colour_text.h"
#include "textwin/popup.h"
#include "textwin/text_window.h"

namespace {

using zam::fuzz::FuzzInput;
using zam::platform::Cell;
using zam::platform::Console;
using zam::platform::screen_cols;
using zam::platform::screen_rows;
using zam::textwin::TextWindow;

// The whole screen as the console saves it: two bytes a cell, row by row.
struct Screen {
  std::array<std::uint8_t, 2 * screen_cols * screen_rows> bytes{};
};

Screen snapshot(const Console& c) {
  Screen s;
  c.save_rect(1, 1, screen_cols, screen_rows, s.bytes.data());
  return s;
}

struct Box {
  int left = 1;
  int top = 1;
  int right = 0;  // empty unless set
  int bottom = 0;
  bool contains(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
};

// Every changed cell lies inside the box.
FUZZ_NO_COVERAGE bool changes_inside(const Screen& before, const Screen& after, const Box& box) {
  if (before.bytes == after.bytes) {
    return true;
  }
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = 1; col <= screen_cols; ++col) {
      const std::size_t at = static_cast<std::size_t>(2 * ((row - 1) * screen_cols + col - 1));
      if ((before.bytes[at] != after.bytes[at] || before.bytes[at + 1] != after.bytes[at + 1]) &&
          !box.contains(col, row)) {
        std::fprintf(stderr, "cell (%d,%d) changed outside (%d,%d)-(%d,%d)\n", col, row, box.left,
                     box.top, box.right, box.bottom);
        return false;
      }
    }
  }
  return true;
}

// Text with no colour code and no dropped control, up to its first NUL: each
// character takes one cell.
FUZZ_NO_COVERAGE bool is_plain(const std::string& text) {
  for (const char ch : text) {
    if (ch == '\0') {
      break;
    }
    if (ch == '/' || zam::textwin::is_dropped_control(ch)) {
      return false;
    }
  }
  return true;
}

// Where window_write(win, x, y, ...) of plain text put its characters: area
// column x + 1 on, up to the column before the right frame.
FUZZ_NO_COVERAGE void check_written_text(const TextWindow& win,
                                         const Console& con,
                                         std::int16_t x,
                                         std::int16_t y,
                                         const std::string& text) {
  const int interior_width = win.proper_right() - win.left - 1;
  const std::size_t length = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
  const auto width = static_cast<std::size_t>(win.area_width());
  for (std::size_t i = 0; i < length && x + 1 + static_cast<int>(i) <= interior_width; ++i) {
    const std::size_t col = static_cast<std::size_t>(x) + 1 + i;
    const std::uint8_t glyph = win.image[2 * (static_cast<std::size_t>(y) * width + col)];
    FUZZ_CHECK(glyph == static_cast<std::uint8_t>(text[i]),
               "written text is in the window's image where it was put");
    if (win.shown == 1) {
      std::uint8_t cell[2] = {};
      const int screen_col = win.left + static_cast<int>(col);
      con.save_rect(screen_col, win.top + y, screen_col, win.top + y, cell);
      FUZZ_CHECK(cell[0] == glyph, "a shown window shows the text where it was put");
    }
  }
}

bool same_screen(const Screen& a, const Screen& b) {
  return changes_inside(a, b, Box{});
}

struct ConsoleState {
  zam::platform::Rect window;
  std::uint8_t attr = 0;
  int x = 0;
  int y = 0;
  bool operator==(const ConsoleState&) const = default;
};

ConsoleState state_of(const Console& c) {
  return {c.window(), c.attribute(), c.cursor_x(), c.cursor_y()};
}

std::int16_t column(FuzzInput& in) {
  std::uint8_t b = in.u8();
  if (b >= 250) {
    return static_cast<std::int16_t>(in.i16());
  }
  return static_cast<std::int16_t>(b % 90 - 3);
}

std::int16_t row(FuzzInput& in) {
  std::uint8_t b = in.u8();
  if (b >= 250) {
    return static_cast<std::int16_t>(in.i16());
  }
  return static_cast<std::int16_t>(b % 32 - 3);
}

std::int16_t colour(FuzzInput& in) {
  std::uint8_t b = in.u8();
  return b >= 250 ? static_cast<std::int16_t>(249 - b) : b;
}

std::int16_t placement(FuzzInput& in) {
  std::uint8_t b = in.u8();
  switch (b % 4) {
    case 0:
      return zam::textwin::place_bar;
    case 1:
      return zam::textwin::place_centre;
    case 2:
      return static_cast<std::int16_t>(b / 4 - 8);
    default:
      return in.i16();
  }
}

void run(FuzzInput& in) {
  zam::test::use_memory_backend();
  Console& con = zam::platform::console();
  static const int modes[] = {3, 7, 0, 2, 1, 64, 5};
  con.set_video_mode(modes[in.u8() % 7]);
  // A patterned screen, so that every change shows.
  for (int r = 1; r <= screen_rows; ++r) {
    for (int c = 1; c <= screen_cols; ++c) {
      con.set_cell(
          c, r,
          Cell{static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r * 7 + c * 3)});
    }
  }

  TextWindow win;
  std::int16_t x1 = column(in), y1 = row(in), x2 = column(in), y2 = row(in);
  std::int16_t bg = colour(in), fg = colour(in);
  std::int16_t frame = static_cast<std::int16_t>(in.u8() % 4 - 1);
  std::int16_t shadow = in.u8() % 2;
  Screen before = snapshot(con);
  int failed = zam::textwin::window_create(win, x1, y1, x2, y2, bg, fg, frame, shadow);
  FUZZ_CHECK(same_screen(before, snapshot(con)), "creating a window draws nothing");
  if (failed != 0) {
    FUZZ_CHECK(!win.image && !win.save, "a failed window holds no buffers");
  } else {
    FUZZ_CHECK(win.image && win.save, "a window holds its buffers");
    FUZZ_CHECK(win.left >= 1 && win.top >= 1 && win.right <= screen_cols &&
                   win.bottom <= screen_rows && win.left <= win.right && win.top <= win.bottom,
               "the whole area lies on the screen");
  }
  Box area = failed != 0 ? Box{} : Box{win.left, win.top, win.right, win.bottom};

  bool shown = false;
  bool drawn_since_show = false;
  Screen before_show = snapshot(con);
  for (int step = 0; step < 24 && in.left() > 0; ++step) {
    const Screen prior = snapshot(con);
    Screen after;
    ConsoleState prior_state = state_of(con);
    std::uint8_t op = in.u8() % 8;
    bool window_op = true;
    switch (op) {
      case 0:
      case 1: {
        std::int16_t x = placement(in), y = row(in), b = colour(in), f = colour(in);
        std::string text = in.text(120);
        zam::textwin::window_write(win, x, y, b, f, text.c_str());
        after = snapshot(con);
        if (failed == 0 && x >= 0 && x != zam::textwin::place_bar &&
            x != zam::textwin::place_centre && y >= 0 && y <= win.proper_bottom() - win.top &&
            is_plain(text)) {
          check_written_text(win, con, x, y, text);
        }
        if (!shown) {
          FUZZ_CHECK(same_screen(prior, after), "writing a hidden window draws nothing");
        } else {
          Box one_row = area;
          one_row.top = one_row.bottom = area.top + y;
          FUZZ_CHECK(changes_inside(prior, after, one_row),
                     "writing changes only its row of the window");
        }
        break;
      }
      case 2: {
        // Arguments taken one by one: their order of evaluation is unspecified.
        std::string text = in.text(120);
        std::int16_t x = placement(in), y = row(in), b = colour(in), f = colour(in);
        int number = in.i16();
        zam::textwin::window_printf(win, x, y, b, f, "%s|%d", text.c_str(), number);
        after = snapshot(con);
        if (!shown) {
          FUZZ_CHECK(same_screen(prior, after), "printf into a hidden window draws nothing");
        }
        break;
      }
      case 3:
        if (!shown) {
          before_show = prior;
          drawn_since_show = false;
        }
        zam::textwin::window_show(win);
        after = snapshot(con);
        shown = failed == 0;
        break;
      case 4:
        zam::textwin::window_hide(win);
        after = snapshot(con);
        if (shown && !drawn_since_show) {
          FUZZ_CHECK(same_screen(before_show, after), "hiding restores what showing covered");
        }
        shown = false;
        break;
      case 5:
        zam::textwin::window_clear(win);
        after = snapshot(con);
        if (!shown) {
          FUZZ_CHECK(same_screen(prior, after), "clearing a hidden window draws nothing");
        }
        break;
      case 6: {
        // centred_line in an arbitrary output window, from an arbitrary cursor.
        window_op = false;
        int left = column(in), top = row(in), right = column(in), bottom = row(in);
        con.set_window(left, top, right, bottom);
        int x = column(in), y = row(in);
        con.go_to(x, y);
        con.set_text_colour(colour(in));
        con.set_background(colour(in));
        std::string text = in.text(200);
        zam::platform::Rect out = con.window();
        zam::textwin::centred_line(text.c_str());
        after = snapshot(con);
        FUZZ_CHECK(changes_inside(prior, after, Box{out.left, out.top, out.right, out.bottom}),
                   "centred_line writes only inside the output window");
        drawn_since_show = true;
        break;
      }
      default: {
        // A pop-up drawn straight onto the screen; only its survival is checked.
        window_op = false;
        std::int16_t px1 = column(in), py1 = row(in), px2 = column(in), py2 = row(in);
        std::int16_t b = colour(in), f = colour(in);
        std::int16_t style = static_cast<std::int16_t>(in.u8() % 4 - 1);
        std::int16_t shadow_colour = static_cast<std::int16_t>(in.u8() % 3 == 0 ? -1 : 8);
        try {
          zam::textwin::popup_window(px1, py1, px2, py2, b, f, style, shadow_colour);
        } catch (const zam::test::ProcessEnded&) {
        }
        after = snapshot(con);
        drawn_since_show = true;
        break;
      }
    }
    if (window_op) {
      FUZZ_CHECK(changes_inside(prior, after, area), "a window's operations stay inside its area");
      FUZZ_CHECK(state_of(con) == prior_state,
                 "a window's operations leave the console's window, colours and cursor");
    }
  }
  zam::textwin::window_destroy(win);
  FUZZ_CHECK(!win.image && !win.save, "destroying releases both buffers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  try {
    run(in);
  } catch (const zam::test::ProcessEnded&) {
    // "Error Mallocing" ends the process; nothing else may.
  }
  return 0;
}
