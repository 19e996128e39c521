// Off-screen framed windows that restore what they cover, and colour-coded
// text written into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zam::textwin {

// A framed window composed off-screen.  The whole area is (left, top) to
// (right, bottom): the window proper plus, with a shadow, two columns to its
// right and one row below it.  The caller owns the object; the object owns its
// two cell buffers (two bytes a cell, row by row, over the whole area) from a
// successful window_create until window_destroy or its own destruction.
struct TextWindow {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;                 // x2, or x2 + 2 with a shadow
  std::int16_t bottom = 0;                // y2, or y2 + 1 with a shadow
  std::unique_ptr<std::uint8_t[]> image;  // cells of the whole area
  std::unique_ptr<std::uint8_t[]> save;   // screen cells under the whole area
  std::int16_t shadow = 0;                // 0 none, 1 dim
  std::int16_t frame = -1;                // 1 single, 2 double, -1 none
  std::int16_t shown = 0;
  std::int16_t adapter = 0;  // 1 monochrome, 2 colour, 0 other
  // Size of each buffer in bytes, 0 while none is held.
  std::size_t buffer_bytes = 0;

  // The window proper's right column and bottom row.
  int proper_right() const {
    return shadow != 0 ? right - 2 : right;
  }
  int proper_bottom() const {
    return shadow != 0 ? bottom - 1 : bottom;
  }
  int area_width() const {
    return right - left + 1;
  }
  int area_height() const {
    return bottom - top + 1;
  }
  // True when both buffers are held and match the area.  Every operation
  // checks this first and does nothing on a window without buffers.
  bool has_buffers() const;
};

// Builds the image (the screen under the area, with the frame drawn over the
// window proper in text_colour on background, and the dim shadow) and the save
// buffer; the window is not shown.  In a monochrome video mode (0, 2, 7) the
// colours are mapped first and adapter becomes 1; in 1, 3, 64 adapter is 2.
// A shadow without room next to the screen's right or bottom edge is dropped.
// Returns 0 on success, 1 when the rectangle is off the screen (or its corners
// are crossed) or memory fails; a failed window holds no buffers.
int window_create(TextWindow& window,
                  std::int16_t x1,
                  std::int16_t y1,
                  std::int16_t x2,
                  std::int16_t y2,
                  std::int16_t background,
                  std::int16_t text_colour,
                  std::int16_t frame,
                  std::int16_t shadow);
// Saves the screen under the area (only when not already shown, so the first
// save is kept) and puts the image on the screen.
void window_show(TextWindow& window);
// Puts the saved cells back on the screen, shown or not, and marks it hidden.
void window_hide(TextWindow& window);
// Hides a shown window, then releases both buffers.
void window_destroy(TextWindow& window);
// Blanks the characters of the interior (of the whole window proper for
// frame -1) in the image, keeping attributes; refreshes the screen when shown.
void window_clear(TextWindow& window);
// For a monochrome window: background 7 if above 4, else 0; text 8 and above
// becomes 15, below 8 it becomes 0 on background 7 and 8 on background 0.
// Leaves both unchanged for any other window.
void mono_colours(const TextWindow& window, std::int16_t& background, std::int16_t& text_colour);

// Placement codes for window_write's x.
inline constexpr std::int16_t place_bar = 200;
inline constexpr std::int16_t place_centre = 202;

// Writes text with colour codes into row y of the window (0 is the top frame
// row) at column x (x cells right of the first interior cell), or from the
// first interior column with place_bar (then blanks to the end of the row), or
// centred with place_centre.  Line feed, carriage return, bell and backspace
// are dropped; the text is cut at the right frame.  A row outside the window
// or a negative column writes nothing.  When the window is shown, the changed
// row is copied to the screen.
void window_write(TextWindow& window,
                  std::int16_t x,
                  std::int16_t y,
                  std::int16_t background,
                  std::int16_t text_colour,
                  const char* text);
// window_write of the printf-formatted text.  The text is formatted into one
// 4096-byte buffer shared by all windows (cut safely when longer), so colour
// codes in the values act like those in the format.  Not re-entrant.
void window_printf(TextWindow& window,
                   std::int16_t x,
                   std::int16_t y,
                   std::int16_t background,
                   std::int16_t text_colour,
                   const char* format,
                   ...) __attribute__((format(printf, 6, 7)));

}  // namespace zam::textwin
