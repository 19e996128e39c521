// Framed pop-up windows drawn straight onto the console, and centred lines.
#pragma once

#include <cstdint>

namespace zam::textwin {

// Draws a framed box (frame 1 single, 2 double, -1 none) with an optional
// solid shadow (shadow_colour -1 for none), then leaves the console's output
// window on the interior (the whole rectangle for frame -1), the colours set
// and the cursor at its top-left cell.
void popup_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int16_t background, std::int16_t text_colour, std::int16_t frame,
                  std::int16_t shadow_colour);

// Writes text centred on the cursor's row of the current output window.
void centred_line(const char* text);

}  // namespace zam::textwin
