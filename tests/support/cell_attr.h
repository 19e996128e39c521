// Screen cell attributes as the tests write them.
#pragma once

#include <cstdint>

namespace zam::test {

// The attribute byte of a text colour (0-15, 128 added for blink) on a background (0-7).
constexpr std::uint8_t attr(int text_colour, int background) {
  return static_cast<std::uint8_t>((text_colour & 0x8F) | (background & 7) << 4);
}

}  // namespace zam::test
