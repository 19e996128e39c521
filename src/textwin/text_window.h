// Off-screen framed windows that restore what they cover, and colour-coded
// text written into them.
#pragma once

#include <cstdint>
#include <memory>

namespace zam::textwin {

struct TextWindow {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;   // x2, or x2 + 2 with a shadow
  std::int16_t bottom = 0;  // y2, or y2 + 1 with a shadow
  std::unique_ptr<std::uint8_t[]> image;  // cells of the whole area
  std::unique_ptr<std::uint8_t[]> save;   // screen cells under the whole area
  std::int16_t shadow = 0;   // 0 none, 1 dim
  std::int16_t frame = -1;   // 1 single, 2 double, -1 none
  std::int16_t shown = 0;
  std::int16_t adapter = 0;  // 1 monochrome, 2 colour, 0 other
};

// 0 on success, 1 when the rectangle is off the screen or memory fails.  A
// window whose creation failed holds no buffers, and every other operation on
// it does nothing.
int window_create(TextWindow& window, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                  std::int16_t y2, std::int16_t background, std::int16_t text_colour,
                  std::int16_t frame, std::int16_t shadow);
void window_show(TextWindow& window);
void window_hide(TextWindow& window);
void window_destroy(TextWindow& window);
void window_clear(TextWindow& window);
void mono_colours(const TextWindow& window, std::int16_t& background, std::int16_t& text_colour);

// Placement codes for window_write's x.
inline constexpr std::int16_t place_bar = 200;
inline constexpr std::int16_t place_centre = 202;

void window_write(TextWindow& window, std::int16_t x, std::int16_t y, std::int16_t background,
                  std::int16_t text_colour, const char* text);
void window_printf(TextWindow& window, std::int16_t x, std::int16_t y, std::int16_t background,
                   std::int16_t text_colour, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

}  // namespace zam::textwin
