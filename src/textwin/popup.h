// Framed pop-up windows drawn straight onto the console, and centred lines.
// Neither keeps a copy of the screen: what they draw stays until overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zam::textwin {

// Draws the box x1..x2 by y1..y2 (screen columns and rows, 1-based, inclusive)
// in the given colours with frame 1 (single), 2 (double) or any other value
// (blanks only), and, unless shadow_colour is -1, a solid shadow of 0xDB cells
// in shadow_colour on the box's background to its right and below it.
// Afterwards the console's output window is the interior (the whole rectangle
// when there is no frame, or when the interior would be empty), the colours are
// the given ones, the cursor is at the window's top-left cell and output wraps
// normally.  The last cell of the screen is filled without scrolling.
// A rectangle reaching off the screen is clipped to the screen first, and
// shadow cells off the screen are not drawn; a rectangle with no cell on the
// screen draws nothing and leaves the console as it was.
// Without working memory: "Error Mallocing\n" on the console, end_process(0).
void popup_window(std::int16_t x1,
                  std::int16_t y1,
                  std::int16_t x2,
                  std::int16_t y2,
                  std::int16_t background,
                  std::int16_t text_colour,
                  std::int16_t frame,
                  std::int16_t shadow_colour);

// Writes text centred on the cursor's row of the current output window, in the
// current colours, after clearing the target row (the next row when the text
// begins with a line feed) from column 1.  The cursor is left where the text
// output leaves it.  A null text is treated as empty.
void centred_line(const char* text);
// The same for a text that need not end with a NUL: its bytes up to its end,
// or up to a NUL within it.
void centred_line(std::string_view text);

// Whether centred_line(text) in a window `width` columns wide changes nothing
// but the cursor's row, which it fills from edge to edge, and the cursor's
// column.  Another such line on the same row and in the same colours then
// leaves no trace of it, so of a run of such lines only the last one need be
// drawn.  A line that wraps, scrolls, starts with a line feed or holds a
// control character is not one of them.  Looks at no console, so any thread
// may ask.
bool centred_line_keeps_to_its_row(std::string_view text, int width);

}  // namespace zam::textwin
