#include "textwin/text_window.h"

#include <algorithm>
#include <new>

#include "platform/console/console.h"
#include "textwin/frame_chars.h"

namespace zam::textwin {

namespace {

using platform::Console;

constexpr std::uint8_t dim_shadow_attr = 0x07;

bool is_mono_mode(int mode) {
  return mode == 0 || mode == 2 || mode == 7;
}

bool is_colour_mode(int mode) {
  return mode == 1 || mode == 3 || mode == 64;
}

// The two bytes of an area cell; col and row are screen positions inside the area.
std::uint8_t* image_cell(TextWindow& window, int col, int row) {
  // With left 5, top 3 and an area 10 wide, cell (7, 4) has index 10 + 2 = 12 and bytes 24 and 25.
  const std::size_t index =
      static_cast<std::size_t>(row - window.top) * static_cast<std::size_t>(window.area_width()) +
      static_cast<std::size_t>(col - window.left);
  return window.image.get() + 2 * index;
}

void put_on_screen(const TextWindow& window, const std::uint8_t* buffer) {
  platform::console().restore_rect(window.left, window.top, window.right, window.bottom, buffer);
}

void release_buffers(TextWindow& window) {
  window.image.reset();
  window.save.reset();
  window.buffer_bytes = 0;
}

// The adapter that the video mode tells of; on a monochrome one the colours
// become what it can show.  Differs from mono_colours: dark text on black
// becomes white, not grey.
void set_adapter(TextWindow& window,
                 int mode,
                 std::int16_t& background,
                 std::int16_t& text_colour) {
  if (is_mono_mode(mode)) {
    window.adapter = 1;
    background = background > 4 ? 7 : 0;
    if (text_colour >= 8) {
      text_colour = 15;
    } else {
      text_colour = background == 7 ? 0 : 15;
    }
  } else if (is_colour_mode(mode)) {
    window.adapter = 2;
  } else {
    window.adapter = 0;
  }
}

// The window's own rectangle, as asked for (screen positions).
struct Rect {
  int x1, y1, x2, y2;
};

// Where the shadow's cells are.
struct ShadowShape {
  int row = 0;  // R: the first window row (1-based) with shadow cells to its right
  int col = 0;  // C: the bottom shadow starts C - 1 columns right of x1
};

// The area the window takes: its rectangle, and two columns right and one
// row below for a shadow, which is dropped where the screen has no room for
// it.  Sets the frame and the shadow kept.
ShadowShape place_window(TextWindow& window,
                         const Rect& body,
                         std::int16_t frame,
                         std::int16_t shadow,
                         const Console& con) {
  window.left = static_cast<std::int16_t>(body.x1);
  window.top = static_cast<std::int16_t>(body.y1);
  window.right = static_cast<std::int16_t>(body.x2);
  window.bottom = static_cast<std::int16_t>(body.y2);
  if (shadow != 0 && (body.x2 > con.screen_width() - 2 || body.y2 > con.screen_height() - 1)) {
    shadow = 0;
  }
  ShadowShape shape;
  if (shadow != 0) {
    window.right = static_cast<std::int16_t>(body.x2 + 2);
    window.bottom = static_cast<std::int16_t>(body.y2 + 1);
    shape.row = std::max(2, (body.y2 - body.y1) / 5);
    // Three twentieths of the width, one less on a multiple of 20 (the -1).
    shape.col = std::max(2, (3 * (body.x2 - body.x1) - 1) / 20);
  }
  window.frame = (frame == 1 || frame == 2) ? frame : -1;
  window.shadow = shadow;
  return shape;
}

// The image and the save buffer for the window's area; false, with none
// kept, when there is no memory for them.
bool make_buffers(TextWindow& window) {
  const std::size_t bytes = 2 * static_cast<std::size_t>(window.area_width()) *
                            static_cast<std::size_t>(window.area_height());
  window.image.reset(new (std::nothrow) std::uint8_t[bytes]);
  window.save.reset(new (std::nothrow) std::uint8_t[bytes]);
  if (!window.image || !window.save) {
    release_buffers(window);
    return false;
  }
  window.buffer_bytes = bytes;
  return true;
}

// The frame (or blanks) in attr over the window's rectangle in its image.
void draw_body(TextWindow& window, const Rect& body, std::uint8_t attr) {
  const int width = body.x2 - body.x1 + 1;
  const int height = body.y2 - body.y1 + 1;
  for (int r = 1; r <= height; ++r) {
    const FrameRow edges = frame_row(window.frame, r, height);
    for (int c = 0; c < width; ++c) {
      std::uint8_t* cell = image_cell(window, body.x1 + c, body.y1 + r - 1);
      cell[0] = c == 0 ? edges.left : c == width - 1 ? edges.right : edges.middle;
      cell[1] = attr;
    }
  }
}

// The shadow: what lies under it, dimmed, in the two columns right of the
// window from its row R, and in the row below it from column C.
void draw_shadow(TextWindow& window, const Rect& body, const ShadowShape& shape) {
  auto dim = [&](int col, int row) { image_cell(window, col, row)[1] = dim_shadow_attr; };
  const int height = body.y2 - body.y1 + 1;
  for (int r = 1; r <= height; ++r) {
    if (r >= shape.row || r == height) {
      dim(body.x2 + 1, body.y1 + r - 1);
      dim(body.x2 + 2, body.y1 + r - 1);
    }
  }
  for (int col = body.x1 + shape.col - 1; col <= body.x2 + 2; ++col) {
    dim(col, body.y2 + 1);
  }
}

}  // namespace

bool TextWindow::has_buffers() const {
  // The corners are checked before the sizes are multiplied, as a negative size would become a
  // huge unsigned one.
  if (!image || !save || left < 1 || top < 1 || right < left || bottom < top) {
    return false;
  }
  const std::size_t cells =
      static_cast<std::size_t>(area_width()) * static_cast<std::size_t>(area_height());
  return buffer_bytes == 2 * cells;
}

int window_create(TextWindow& window,
                  std::int16_t x1,
                  std::int16_t y1,
                  std::int16_t x2,
                  std::int16_t y2,
                  std::int16_t background,
                  std::int16_t text_colour,
                  std::int16_t frame,
                  std::int16_t shadow) {
  Console& con = platform::console();
  release_buffers(window);
  window.shown = 0;
  set_adapter(window, con.video_mode(), background, text_colour);
  if (x1 < 1 || y1 < 1 || x2 > con.screen_width() || y2 > con.screen_height() || x1 > x2 ||
      y1 > y2) {
    return 1;
  }
  const Rect body{x1, y1, x2, y2};
  const ShadowShape shape = place_window(window, body, frame, shadow, con);
  if (!make_buffers(window)) {
    return 1;
  }
  con.save_rect(window.left, window.top, window.right, window.bottom, window.image.get());
  draw_body(window, body, static_cast<std::uint8_t>(text_colour + 16 * (background & 7)));
  if (window.shadow != 0) {
    draw_shadow(window, body, shape);
  }
  con.save_rect(window.left, window.top, window.right, window.bottom, window.save.get());
  return 0;
}

void window_show(TextWindow& window) {
  if (!window.has_buffers()) {
    return;
  }
  // Saving again while shown would capture the window's own cells.
  if (window.shown == 0) {
    platform::console().save_rect(window.left, window.top, window.right, window.bottom,
                                  window.save.get());
  }
  put_on_screen(window, window.image.get());
  window.shown = 1;
}

void window_hide(TextWindow& window) {
  if (!window.has_buffers()) {
    return;
  }
  put_on_screen(window, window.save.get());
  window.shown = 0;
}

void window_destroy(TextWindow& window) {
  if (window.shown == 1) {
    // Cleared first because window_hide returns early, leaving shown as it was, when the buffers
    // are missing.
    window.shown = 0;
    window_hide(window);
  }
  release_buffers(window);
}

void window_clear(TextWindow& window) {
  if (!window.has_buffers()) {
    return;
  }
  int first_col = window.left;
  int first_row = window.top;
  int last_col = window.proper_right();
  int last_row = window.proper_bottom();
  // A framed window at most two cells wide or high has no interior, and the loops then do nothing.
  if (window.frame != -1) {
    ++first_col;
    ++first_row;
    --last_col;
    --last_row;
  }
  for (int row = first_row; row <= last_row; ++row) {
    for (int col = first_col; col <= last_col; ++col) {
      image_cell(window, col, row)[0] = ' ';
    }
  }
  if (window.shown == 1) {
    put_on_screen(window, window.image.get());
  }
}

void mono_colours(const TextWindow& window, std::int16_t& background, std::int16_t& text_colour) {
  if (window.adapter != 1) {
    return;
  }
  background = background > 4 ? 7 : 0;
  // Map a text colour only once: 2 on background 0 becomes 8, and a second pass would turn that 8
  // into 15.
  if (text_colour >= 8) {
    text_colour = 15;
  } else {
    text_colour = background == 7 ? 0 : 8;
  }
}

}  // namespace zam::textwin
